#include "vozavivav/sorted_index.h"

#include "vozavivav/large_pages.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>

namespace qvx {

namespace {
// n rounded up to a whole number of units.
constexpr size_t RoundUpTo(size_t n, size_t unit) { return (n + unit - 1) / unit * unit; }

thread_local WorkArena* current_arena = nullptr;
// Address space a work arena reserves: a full load of a million clips takes about 100 MB at
// most in one index; a larger one takes the rest from the heap and mapped memory.
constexpr size_t kArenaReserve = size_t{1} << 30;
constexpr size_t kArenaAlign = 64;
// The piece of an arena that holds a request (never empty, so that each piece has its own place).
size_t PieceSize(size_t bytes) { return std::max(RoundUpTo(bytes, kArenaAlign), kArenaAlign); }
}  // namespace

WorkArena::WorkArena() : outer_(current_arena) {
    // Reserved only: the kernel gives pages where the work first touches them.
    base_ = static_cast<char*>(MapLargePages(kArenaReserve, MAP_NORESERVE));
    if (base_) reserved_ = kArenaReserve;
    current_arena = this;
}

WorkArena::~WorkArena() {
    current_arena = outer_;
    if (base_) munmap(base_, reserved_);
}

WorkArena* WorkArena::Current() { return current_arena; }

void* WorkArena::Allocate(size_t bytes) {
    if (!base_) return nullptr;
    const size_t size = PieceSize(bytes);
    // The first gap the piece fits in; else the end.
    for (size_t i = 0; i < gaps_.size(); ++i) {
        Gap& g = gaps_[i];
        if (g.bytes < size) continue;
        const size_t at = g.offset;
        g.offset += size;
        g.bytes -= size;
        if (g.bytes == 0) gaps_.erase(gaps_.begin() + static_cast<long>(i));
        return base_ + at;
    }
    if (size > reserved_ - top_) return nullptr;
    char* p = base_ + top_;
    top_ += size;
    high_water_ = std::max(high_water_, top_);
    return p;
}

bool WorkArena::Free(void* p, size_t bytes) {
    char* c = static_cast<char*>(p);
    // Memory of an arena this one stands inside goes back to that arena.
    if (!base_ || c < base_ || c >= base_ + reserved_) return outer_ && outer_->Free(p, bytes);
    size_t offset = static_cast<size_t>(c - base_);
    size_t n = PieceSize(bytes);
    // Joined with the gaps either side of it.
    auto after = std::lower_bound(gaps_.begin(), gaps_.end(), offset,
                                  [](const Gap& g, size_t o) { return g.offset < o; });
    if (after != gaps_.end() && after->offset == offset + n) {
        n += after->bytes;
        after = gaps_.erase(after);
    }
    if (after != gaps_.begin() && std::prev(after)->offset + std::prev(after)->bytes == offset) {
        --after;
        offset = after->offset;
        n += after->bytes;
        after = gaps_.erase(after);
    }
    if (offset + n == top_) {
        top_ = offset;   // the end comes back
    } else {
        gaps_.insert(after, Gap{offset, n});
    }
    return true;
}

// Large work memory is mapped for itself (not taken from the heap), so that it goes back to
// the system the moment it is freed and a load's peak holds only the tables in use.
void* AllocateWorkMemory(size_t bytes) {
    if (current_arena) {
        if (void* p = current_arena->Allocate(bytes)) return p;
    }
    if (bytes < kLargePage) return ::operator new(bytes);
    void* p = MapLargePages(RoundUpTo(bytes, kLargePage), 0);
    if (!p) throw std::bad_alloc();
    return p;
}

void FreeWorkMemory(void* p, size_t bytes) {
    if (current_arena && current_arena->Free(p, bytes)) return;
    if (bytes < kLargePage) {
        ::operator delete(p);
    } else {
        munmap(p, RoundUpTo(bytes, kLargePage));
    }
}

IndexKey TextKey(std::string_view form) {
    IndexKey k{0, 0};
    for (size_t i = 0; i + 1 < IndexKey::kTextKeyBytes; ++i) {
        const uint64_t b = i < form.size() ? static_cast<uint8_t>(form[i]) : 0;
        if (i < 8) {
            k.hi |= b << (56 - 8 * i);
        } else {
            k.lo |= static_cast<uint32_t>(b << (24 - 8 * (i - 8)));
        }
    }
    k.lo |= static_cast<uint32_t>(std::min<size_t>(form.size(), IndexKey::kTextKeyBytes));
    return k;
}

IndexKey NumberKey(uint64_t ordered) { return IndexKey{ordered, 0}; }

uint64_t OrderedDouble(double v) {
    if (v == 0) v = 0;   // -0 and +0 are one date
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (bits & 0x8000000000000000ULL) ? ~bits : bits | 0x8000000000000000ULL;
}

VozavIvavIndex::VozavIvavIndex() = default;
VozavIvavIndex::~VozavIvavIndex() = default;
VozavIvavIndex::VozavIvavIndex(VozavIvavIndex&&) noexcept = default;
VozavIvavIndex& VozavIvavIndex::operator=(VozavIvavIndex&&) noexcept = default;

void VozavIvavIndex::ChunkFree::operator()(void* p) const { std::free(p); }

VozavIvavIndex::Block* VozavIvavIndex::NewBlock() {
    if (!spare_blocks_.empty()) {
        Block* b = spare_blocks_.back();
        spare_blocks_.pop_back();
        const uint32_t number = b->number;
        new (b) Block;
        b->number = number;
        return b;
    }
    Chunks& c = *chunks_;
    const std::lock_guard<std::mutex> hold(c.lock);
    if (c.current < c.memory.size() && c.used == c.blocks[c.current]) {
        ++c.current;
        c.used = 0;
    }
    if (c.current >= c.memory.size()) {
        c.current = c.memory.size();
        // Small indexes take small chunks, doubling up to 2 MB; an index sized for a large
        // catalogue starts at 2 MB, which the kernel may back with one large page.
        constexpr size_t kLargeBlocks = kLargePage / sizeof(Block);
        const size_t blocks = c.large || c.blocks.empty()
                                  ? (c.large ? kLargeBlocks : size_t{8})
                                  : std::min(c.blocks.back() * 2, kLargeBlocks);
        const size_t bytes = blocks == kLargeBlocks ? kLargePage : blocks * sizeof(Block);
        const size_t align = blocks == kLargeBlocks ? kLargePage : alignof(std::max_align_t);
        void* p = std::aligned_alloc(align, (bytes + align - 1) / align * align);
        if (!p) throw std::bad_alloc();
        c.memory.emplace_back(p);
        c.blocks.push_back(blocks);
        if (blocks == kLargeBlocks) AdviseLargePages(p, bytes);
        c.used = 0;
    }
    auto* base = static_cast<Block*>(c.memory[c.current].get());
    Block* b = new (base + c.used++) Block;
    b->number = static_cast<uint32_t>(block_numbered_.size());
    block_numbered_.push_back(b);
    return b;
}

void VozavIvavIndex::Reset(int32_t max_row) {
    rows_unmapped_ = false;
    groups_.clear();
    spare_blocks_.clear();
    chunks_->current = 0;
    chunks_->used = 0;
    // A domain sized for tens of thousands of clips fills several 2 MB chunks per index.
    chunks_->large = max_row >= 32768;
    group_counts_.clear();
    group_first_keys_.clear();
    group_last_keys_.clear();
    group_last_rows_.clear();
    fenwick_.clear();
    // The row map is taken as rows arrive, not all at once for a capacity that may never fill.
    block_of_row_.clear();
    block_numbered_.clear();
    max_row_ = std::max(max_row, 0);
    count_ = 0;
    fill_ = nullptr;
}

void VozavIvavIndex::ShareChunksWith(VozavIvavIndex& other) {
    if (&other == this) return;
    chunks_ = other.chunks_;
    owns_chunks_ = false;
}

void VozavIvavIndex::FenwickAdd(size_t group, int32_t delta) {
    group_counts_[group] += delta;
    for (size_t i = group + 1; i < fenwick_.size(); i += i & (~i + 1)) fenwick_[i] += delta;
}

void VozavIvavIndex::RebuildCounts() {
    // Only when groups are added or dropped (once per many block splits); the groups' order
    // numbers are refreshed when a removal next needs them.
    const size_t n = groups_.size();
    fenwick_.assign(n + 1, 0);
    for (size_t i = 0; i < n; ++i) {
        fenwick_[i + 1] += group_counts_[i];
        const size_t parent = (i + 1) + ((i + 1) & (~(i + 1) + 1));
        if (parent <= n) fenwick_[parent] += fenwick_[i + 1];
    }
    order_stale_ = true;
}

VozavIvavIndex::Ref VozavIvavIndex::RefOf(const Block* b) const {
    if (order_stale_) {
        for (size_t i = 0; i < groups_.size(); ++i) groups_[i]->order = static_cast<int32_t>(i);
        order_stale_ = false;
    }
    const Group& g = *b->group;
    size_t i = 0;
    while (g.blocks[i] != b) ++i;
    return Ref{static_cast<size_t>(g.order), i};
}

int32_t VozavIvavIndex::GroupStart(size_t group) const {
    int32_t sum = 0;
    for (size_t i = group; i > 0; i -= i & (~i + 1)) sum += fenwick_[i];
    return sum;
}

int32_t VozavIvavIndex::BlockStart(const Ref& r) const {
    const Group& g = *groups_[r.group];
    int32_t sum = GroupStart(r.group);
    for (size_t i = 0; i < r.index; ++i) sum += g.counts[i];
    return sum;
}

VozavIvavIndex::Located VozavIvavIndex::Locate(int32_t position) const {
    // The group holding the position-th entry: descend the counted tree.
    size_t idx = 0;
    int32_t rest = position;
    size_t step = 1;
    while (step * 2 < fenwick_.size()) step *= 2;
    for (; step > 0; step /= 2) {
        const size_t next = idx + step;
        if (next < fenwick_.size() && fenwick_[next] < rest) {
            idx = next;
            rest -= fenwick_[next];
        }
    }
    // idx groups lie wholly before; then the blocks of group idx.
    const Group& g = *groups_[idx];
    size_t i = 0;
    while (rest > g.counts[i]) rest -= g.counts[i++];
    return Located{g.blocks[i], rest - 1, idx, i};
}

int32_t VozavIvavIndex::At(int32_t position) const {
    if (position < 1 || position > count_) return 0;
    const Located at = Locate(position);
    return at.block->rows[static_cast<size_t>(at.offset)];
}

const IndexKey* VozavIvavIndex::KeyAt(int32_t position) const {
    if (position < 1 || position > count_) return nullptr;
    const Located at = Locate(position);
    return &at.block->keys[static_cast<size_t>(at.offset)];
}

void VozavIvavIndex::MapRows() const {
    if (!rows_unmapped_) return;
    rows_unmapped_ = false;
    std::fill(block_of_row_.begin(), block_of_row_.end(), 0);
    for (const auto& g : groups_) {
        for (int32_t k = 0; k < g->n; ++k) {
            Block* b = g->blocks[static_cast<size_t>(k)];
            for (int32_t i = 0; i < b->count; ++i) MapRow(b->rows[static_cast<size_t>(i)], b);
        }
    }
}

bool VozavIvavIndex::Contains(int32_t row) const {
    MapRows();
    return row >= 0 && static_cast<size_t>(row) < block_of_row_.size() &&
           block_of_row_[static_cast<size_t>(row)] != 0;
}

int32_t VozavIvavIndex::PositionOf(int32_t row) const {
    if (!Contains(row)) return 0;
    const Block* b = BlockOfRow(row);
    for (int32_t i = 0; i < b->count; ++i) {
        if (b->rows[static_cast<size_t>(i)] == row) return BlockStart(RefOf(b)) + i + 1;
    }
    return 0;
}

void VozavIvavIndex::SetGroupEnds(size_t group) {
    const Group& g = *groups_[group];
    if (g.n == 0) return;
    group_first_keys_[group] = g.first_keys[0];
    group_last_keys_[group] = g.last_keys[static_cast<size_t>(g.n - 1)];
    group_last_rows_[group] = g.last_rows[static_cast<size_t>(g.n - 1)];
}

void VozavIvavIndex::SetEnds(const Ref& r) {
    Group& g = *groups_[r.group];
    const Block& b = *g.blocks[r.index];
    g.counts[r.index] = b.count;
    if (b.count == 0) return;
    g.first_keys[r.index] = b.keys[0];
    g.last_keys[r.index] = b.keys[static_cast<size_t>(b.count - 1)];
    g.last_rows[r.index] = b.rows[static_cast<size_t>(b.count - 1)];
    if (r.index == 0 || r.index + 1 == static_cast<size_t>(g.n)) SetGroupEnds(r.group);
}

VozavIvavIndex::Ref VozavIvavIndex::SplitGroup(Ref r) {
    Group& old = *groups_[r.group];
    auto fresh = std::make_unique<Group>();
    const int32_t keep = old.n / 2;
    fresh->n = old.n - keep;
    const size_t k = static_cast<size_t>(keep), m = static_cast<size_t>(fresh->n);
    std::copy_n(old.blocks.begin() + keep, m, fresh->blocks.begin());
    std::copy_n(old.counts.begin() + keep, m, fresh->counts.begin());
    std::copy_n(old.first_keys.begin() + keep, m, fresh->first_keys.begin());
    std::copy_n(old.last_keys.begin() + keep, m, fresh->last_keys.begin());
    std::copy_n(old.last_rows.begin() + keep, m, fresh->last_rows.begin());
    old.n = keep;
    int32_t moved = 0;
    for (size_t i = 0; i < m; ++i) {
        fresh->blocks[i]->group = fresh.get();
        moved += fresh->counts[i];
    }
    const size_t at = r.group + 1;
    groups_.insert(groups_.begin() + static_cast<long>(at), std::move(fresh));
    group_counts_[r.group] -= moved;
    group_counts_.insert(group_counts_.begin() + static_cast<long>(at), moved);
    group_first_keys_.insert(group_first_keys_.begin() + static_cast<long>(at), IndexKey{});
    group_last_keys_.insert(group_last_keys_.begin() + static_cast<long>(at), IndexKey{});
    group_last_rows_.insert(group_last_rows_.begin() + static_cast<long>(at), 0);
    SetGroupEnds(r.group);
    SetGroupEnds(at);
    RebuildCounts();
    return r.index < k ? r : Ref{at, r.index - k};
}

VozavIvavIndex::Ref VozavIvavIndex::SplitBlock(Ref r) {
    if (groups_[r.group]->n == kGroupBlocks) r = SplitGroup(r);
    Group& g = *groups_[r.group];
    Block& old = *g.blocks[r.index];
    Block* fresh = NewBlock();
    fresh->group = &g;
    const int32_t keep = old.count / 2;
    fresh->count = old.count - keep;
    std::copy_n(old.keys.begin() + keep, fresh->count, fresh->keys.begin());
    std::copy_n(old.rows.begin() + keep, fresh->count, fresh->rows.begin());
    old.count = keep;
    if (!rows_unmapped_) {
        for (int32_t i = 0; i < fresh->count; ++i) MapRow(fresh->rows[static_cast<size_t>(i)], fresh);
    }
    // Room in the group's side-by-side arrays after the block.
    const size_t at = r.index + 1;
    const size_t tail = static_cast<size_t>(g.n) - at;
    std::copy_backward(g.blocks.begin() + at, g.blocks.begin() + at + tail, g.blocks.begin() + at + tail + 1);
    std::copy_backward(g.counts.begin() + at, g.counts.begin() + at + tail, g.counts.begin() + at + tail + 1);
    std::copy_backward(g.first_keys.begin() + at, g.first_keys.begin() + at + tail, g.first_keys.begin() + at + tail + 1);
    std::copy_backward(g.last_keys.begin() + at, g.last_keys.begin() + at + tail, g.last_keys.begin() + at + tail + 1);
    std::copy_backward(g.last_rows.begin() + at, g.last_rows.begin() + at + tail, g.last_rows.begin() + at + tail + 1);
    g.blocks[at] = fresh;
    ++g.n;
    SetEnds(r);
    SetEnds(Ref{r.group, at});
    return r;
}

void VozavIvavIndex::DropBlock(Ref r) {
    Group& g = *groups_[r.group];
    FreeBlock(g.blocks[r.index]);
    const size_t from = r.index + 1, n = static_cast<size_t>(g.n);
    std::copy(g.blocks.begin() + from, g.blocks.begin() + n, g.blocks.begin() + r.index);
    std::copy(g.counts.begin() + from, g.counts.begin() + n, g.counts.begin() + r.index);
    std::copy(g.first_keys.begin() + from, g.first_keys.begin() + n, g.first_keys.begin() + r.index);
    std::copy(g.last_keys.begin() + from, g.last_keys.begin() + n, g.last_keys.begin() + r.index);
    std::copy(g.last_rows.begin() + from, g.last_rows.begin() + n, g.last_rows.begin() + r.index);
    --g.n;
    if (g.n > 0) {
        SetGroupEnds(r.group);
        return;
    }
    const long at = static_cast<long>(r.group);
    groups_.erase(groups_.begin() + at);
    group_counts_.erase(group_counts_.begin() + at);
    group_first_keys_.erase(group_first_keys_.begin() + at);
    group_last_keys_.erase(group_last_keys_.begin() + at);
    group_last_rows_.erase(group_last_rows_.begin() + at);
    RebuildCounts();
}

VozavIvavIndex::Ref VozavIvavIndex::AppendBlock() {
    if (groups_.empty() || groups_.back()->n == kGroupBlocks) {
        groups_.push_back(std::make_unique<Group>());
        group_counts_.push_back(0);
        group_first_keys_.emplace_back();
        group_last_keys_.emplace_back();
        group_last_rows_.push_back(0);
        RebuildCounts();
    }
    Group& g = *groups_.back();
    Block* b = NewBlock();
    b->group = &g;
    const size_t i = static_cast<size_t>(g.n++);
    g.blocks[i] = b;
    g.counts[i] = 0;
    return Ref{groups_.size() - 1, i};
}

void VozavIvavIndex::BeginRefill() {
    for (const auto& g : groups_) {
        for (int32_t k = 0; k < g->n; ++k) FreeBlock(g->blocks[static_cast<size_t>(k)]);
    }
    groups_.clear();
    group_counts_.clear();
    group_first_keys_.clear();
    group_last_keys_.clear();
    group_last_rows_.clear();
    fenwick_.clear();
    count_ = 0;
    fill_ = nullptr;
}

void VozavIvavIndex::CloseFillBlock() {
    if (!fill_) return;
    const size_t g = groups_.size() - 1;
    group_counts_[g] += fill_->count;
    count_ += fill_->count;
    SetEnds(Ref{g, static_cast<size_t>(groups_.back()->n - 1)});
    fill_ = nullptr;
}

void VozavIvavIndex::NextFillBlock() {
    CloseFillBlock();
    const Ref r = AppendBlock();
    fill_ = groups_[r.group]->blocks[r.index];
}

void VozavIvavIndex::EndRefill() {
    CloseFillBlock();
    RebuildCounts();
    // The row map is built again the first time a row is looked up.
    rows_unmapped_ = true;
}

namespace {

// Whether each of a run's a_n batch rows (their offsets from a_first, by rank) went after all
// its run held.
bool Appended(const WorkVector<int32_t>& offset, size_t a_first, size_t a_n, size_t h_n) {
    for (size_t k = 0; k < a_n; ++k) {
        if (static_cast<size_t>(offset[a_first + k]) != h_n + k) return false;
    }
    return true;
}

// The free places 0 .. n - 1 of a run, taken one at a time by their order among the places still
// free. The places are bits of 64-place words, and a Fenwick tree over the words counts the free
// places: a run of a million places keeps a tree of 15,625 counts, which stays in a near cache
// for the whole descent, where a tree over single places would be 64 times larger.
class FreePlaces {
public:
    FreePlaces(WorkVector<uint64_t>& bits, WorkVector<int32_t>& tree, size_t n) : bits_(bits), t_(tree) {
        const size_t words = (n + 63) / 64;
        bits_.assign(words, ~uint64_t{0});
        if (n % 64 != 0) bits_.back() = (uint64_t{1} << (n % 64)) - 1;
        while (top_ < words) top_ *= 2;
        t_.assign(top_ + 1, 0);
        for (size_t i = 1; i <= top_; ++i) {
            if (i <= words) t_[i] += std::popcount(bits_[i - 1]);
            const size_t parent = i + (i & (~i + 1));
            if (parent <= top_) t_[parent] += t_[i];
        }
    }
    // The place of the k-th free place (k >= 1, at most the places still free), taken. The tree
    // nodes the descent passes over without stepping on are exactly the nodes that count that
    // place's word, so the search takes the place out on its way down.
    size_t TakeKth(int32_t k) {
        size_t at = 0;
        for (size_t step = top_; step > 0; step /= 2) {
            const size_t next = at + step;
            if (t_[next] < k) {
                at = next;
                k -= t_[next];
            } else {
                --t_[next];
            }
        }
        uint64_t& word = bits_[at];
        const unsigned bit = KthBit(word, k);
        word &= ~(uint64_t{1} << bit);
        return at * 64 + bit;
    }

private:
    // The place of the k-th set bit of w, lowest first (w holds at least k).
    static unsigned KthBit(uint64_t w, int32_t k) {
        unsigned base = 0;
        for (unsigned width = 32; width >= 8; width /= 2) {
            const int32_t low = std::popcount(w & ((uint64_t{1} << width) - 1));
            if (k > low) {
                k -= low;
                w >>= width;
                base += width;
            }
        }
        while (--k > 0) w &= w - 1;
        return base + static_cast<unsigned>(std::countr_zero(w));
    }
    WorkVector<uint64_t>& bits_;
    WorkVector<int32_t>& t_;
    size_t top_ = 1;   // the words rounded up to a power of two: every node of a descent exists
};

// The entries of each rank (the caller's counts, which it raises itself as entries come), with the
// sums of every 64 ranks, of every 64 of those sums, and so on: an entry added raises one sum a
// level, and the entries below a rank are at most 63 neighbouring numbers a level. A catalogue's
// columns mostly take a value seen before only now and then, so adding must cost least.
class RankCounts {
public:
    explicit RankCounts(const WorkVector<int32_t>& count) : count_(count.data()) {
        size_t n = count.size();
        size_t total = 0;
        for (size_t m = n; m > kSpan; m = (m + kSpan - 1) / kSpan) total += (m + kSpan - 1) / kSpan;
        sums_.assign(total, 0);
        const int32_t* below = count_;
        int32_t* level = sums_.data();
        while (n > kSpan && levels_ < kLevels) {
            const size_t m = (n + kSpan - 1) / kSpan;
            for (size_t i = 0; i < n; ++i) level[i / kSpan] += below[i];
            level_[levels_++] = level;
            below = level;
            level += m;
            n = m;
        }
    }
    void Add(size_t rank) {
        for (size_t l = 0; l < levels_; ++l) ++level_[l][rank >> (kShift * (l + 1))];
    }
    int32_t Before(size_t rank) const {
        int32_t sum = Sum(count_, rank);
        for (size_t l = 0; l < levels_; ++l) {
            rank >>= kShift;
            sum += Sum(level_[l], rank);
        }
        return sum;
    }

private:
    static constexpr size_t kShift = 6;
    static constexpr size_t kSpan = size_t{1} << kShift;
    // A batch holds fewer than 2^24 entries, so fewer ranks than 64^4.
    static constexpr size_t kLevels = 4;
    // The counts from the start of place's span of 64 up to place.
    static int32_t Sum(const int32_t* counts, size_t place) {
        int32_t sum = 0;
        for (size_t i = place & ~(kSpan - 1); i < place; ++i) sum += counts[i];
        return sum;
    }
    const int32_t* count_;
    std::vector<int32_t> sums_;   // every level's sums, one level after another
    std::array<int32_t*, kLevels> level_{};
    size_t levels_ = 0;
};

}  // namespace

bool VozavIvavIndex::PlaceBatch(std::span<const int32_t> rows, std::span<const uint32_t> row_ranks,
                                std::span<const IndexKey> rank_keys, std::span<const uint32_t> held_ranks,
                                bool last_rank_at_end) {
    const size_t held = static_cast<size_t>(count_);
    const size_t n = rows.size();
    const auto ranks = static_cast<uint32_t>(rank_keys.size());
    if (held_ranks.size() != held || row_ranks.size() != n) return false;
    if (n == 0) return true;
    // From 2^24 entries on the keeper's probe limit can stop a search short of the run.
    if (held + n >= (size_t{1} << 24)) return false;
    for (size_t i = 1; i < held; ++i) {
        if (held_ranks[i] < held_ranks[i - 1]) return false;
    }
    if (held > 0 && held_ranks.back() >= ranks) return false;
    for (size_t i = 0; i < n; ++i) {
        if (row_ranks[i] >= ranks || rows[i] < 0 || rows[i] > max_row_) return false;
    }
    const uint32_t end_rank = last_rank_at_end ? ranks - 1 : ranks;

    // Entries of each rank; a row whose value meets equal entries needs its run's place.
    WorkVector<int32_t> held_count(ranks, 0);
    for (uint32_t r : held_ranks) ++held_count[r];
    WorkVector<int32_t> count = held_count;
    WorkVector<int32_t> offset(n);   // each row's place inside its run when it came
    {
        RankCounts before(count);   // entries of the lower ranks, as rows come
        int32_t total = static_cast<int32_t>(held);
        for (size_t i = 0; i < n; ++i) {
            const uint32_t r = row_ranks[i];
            int32_t off = count[r];
            if (r != end_rank && off > 0) {
                // The end rank stands after every other: no search meets its entries.
                const int32_t first = 1 + before.Before(r);
                off = HalvingStop(total + 1, first, first + count[r]) - first;
                if (off < 0 || off > count[r]) return false;
            }
            offset[i] = off;
            ++count[r];
            before.Add(r);
            ++total;
        }
    }

    // The batch by rank, in the order the rows came (a counting sort).
    WorkVector<int32_t>& first_of_rank = count;
    first_of_rank.assign(static_cast<size_t>(ranks) + 1, 0);
    for (uint32_t r : row_ranks) ++first_of_rank[r + 1];
    for (size_t r = 0; r < ranks; ++r) first_of_rank[r + 1] += first_of_rank[r];
    // by_rank holds the rows themselves and offset is put in the same order, so that each run
    // below reads both in order instead of at a batch row's scattered place.
    WorkVector<int32_t> by_rank(n);
    {
        WorkVector<int32_t> ranked_offset(n);
        WorkVector<int32_t> next(first_of_rank.begin(), first_of_rank.end() - 1);
        for (size_t i = 0; i < n; ++i) {
            const auto at = static_cast<size_t>(next[row_ranks[i]]++);
            by_rank[at] = rows[i];
            ranked_offset[at] = offset[i];
        }
        offset.swap(ranked_offset);
    }

    // The held entries as they stand, then every rank's run in order: held entries where the
    // rows placed after them left them, each row of the batch where its later peers pushed it.
    WorkVector<int32_t> held_rows;
    WorkVector<IndexKey> held_keys;
    held_rows.reserve(held);
    held_keys.reserve(held);
    for (const auto& g : groups_) {
        for (int32_t k = 0; k < g->n; ++k) {
            const Block& b = *g->blocks[static_cast<size_t>(k)];
            held_rows.insert(held_rows.end(), b.rows.begin(), b.rows.begin() + b.count);
            held_keys.insert(held_keys.end(), b.keys.begin(), b.keys.begin() + b.count);
        }
    }
    BeginRefill();
    WorkVector<int32_t> run;   // a run's members: held entry j as j, a batch row as ~row
    WorkVector<int32_t> tree;
    WorkVector<uint64_t> free_bits;
    size_t h = 0;
    for (uint32_t r = 0; r < ranks; ++r) {
        const size_t h_n = static_cast<size_t>(held_count[r]);
        const size_t a_first = static_cast<size_t>(first_of_rank[r]);
        const size_t a_n = static_cast<size_t>(first_of_rank[r + 1]) - a_first;
        const size_t size = h_n + a_n;
        const IndexKey& key = rank_keys[r];
        if (a_n == 0 || Appended(offset, a_first, a_n, h_n)) {
            // Held entries first, then the rows in the order they came, each put after the last.
            for (size_t j = h; j < h + h_n; ++j) AppendEntry(held_rows[j], held_keys[j]);
            for (size_t k = 0; k < a_n; ++k) AppendEntry(by_rank[a_first + k], key);
        } else if (size <= 64) {
            // A short run: each row put in where it came.
            run.clear();
            for (size_t j = 0; j < h_n; ++j) run.push_back(static_cast<int32_t>(h + j));
            for (size_t k = 0; k < a_n; ++k) run.insert(run.begin() + offset[a_first + k], ~by_rank[a_first + k]);
            for (int32_t m : run) {
                if (m < 0) {
                    AppendEntry(~m, key);
                } else {
                    AppendEntry(held_rows[static_cast<size_t>(m)], held_keys[static_cast<size_t>(m)]);
                }
            }
        } else {
            // A long run, from its last row back: the last row to come stands where it was put;
            // each earlier one takes the free place its offset names among those its successors
            // left; the held entries fill the places left over, in their order.
            FreePlaces free_places(free_bits, tree, size);
            run.assign(size, 0);   // place -> ~batch row, or 0 for a held entry
            for (size_t k = a_n; k-- > 0;) run[free_places.TakeKth(offset[a_first + k] + 1)] = ~by_rank[a_first + k];
            size_t j = h;
            for (size_t at = 0; at < size; ++at) {
                if (run[at] < 0) {
                    AppendEntry(~run[at], key);
                } else {
                    AppendEntry(held_rows[j], held_keys[j]);
                    ++j;
                }
            }
        }
        h += h_n;
    }
    EndRefill();
    return true;
}

bool VozavIvavIndex::InsertAt(int32_t position, int32_t row, const IndexKey& key) {
    if (position < 1 || position > count_ + 1) return false;
    if (row < 0 || row > max_row_) return false;
    if (!rows_unmapped_ && Contains(row)) return false;

    const bool last_full = !groups_.empty() &&
                           groups_.back()->blocks[static_cast<size_t>(groups_.back()->n - 1)]->count == kBlockEntries;
    if (groups_.empty() || (position == count_ + 1 && last_full)) {
        // Appending past a full last block starts a new block, so a catalogue arriving in order
        // fills its blocks instead of leaving them half empty.
        InsertInBlock(AppendBlock(), 0, row, key);
    } else if (position == count_ + 1) {
        const Ref r{groups_.size() - 1, static_cast<size_t>(groups_.back()->n - 1)};
        InsertInBlock(r, groups_[r.group]->blocks[r.index]->count, row, key);
    } else {
        const Located at = Locate(position);
        InsertInBlock(Ref{at.group, at.index}, at.offset, row, key);
    }
    return true;
}

void VozavIvavIndex::ShiftEntries(Block& from, int32_t first, int32_t n, Block& to, int32_t at) {
    std::memmove(&to.keys[static_cast<size_t>(at + n)], &to.keys[static_cast<size_t>(at)],
                 static_cast<size_t>(to.count - at) * sizeof(IndexKey));
    std::memmove(&to.rows[static_cast<size_t>(at + n)], &to.rows[static_cast<size_t>(at)],
                 static_cast<size_t>(to.count - at) * sizeof(int32_t));
    std::copy_n(from.keys.begin() + first, n, to.keys.begin() + at);
    std::copy_n(from.rows.begin() + first, n, to.rows.begin() + at);
    to.count += n;
    std::memmove(&from.keys[static_cast<size_t>(first)], &from.keys[static_cast<size_t>(first + n)],
                 static_cast<size_t>(from.count - first - n) * sizeof(IndexKey));
    std::memmove(&from.rows[static_cast<size_t>(first)], &from.rows[static_cast<size_t>(first + n)],
                 static_cast<size_t>(from.count - first - n) * sizeof(int32_t));
    from.count -= n;
    if (!rows_unmapped_) {
        for (int32_t i = at; i < at + n; ++i) MapRow(to.rows[static_cast<size_t>(i)], &to);
    }
}

void VozavIvavIndex::InsertInBlock(Ref r, int32_t offset, int32_t row, const IndexKey& key) {
    if (groups_[r.group]->blocks[r.index]->count == kBlockEntries) {
        // A neighbour in the group with room takes a share of the full block first: blocks then
        // stay about four fifths full instead of two thirds, and splits are fewer.
        Group& g = *groups_[r.group];
        Block& full = *g.blocks[r.index];
        constexpr int32_t kRoom = kBlockEntries / 8;
        Block* next = r.index + 1 < static_cast<size_t>(g.n) ? g.blocks[r.index + 1] : nullptr;
        Block* prev = r.index > 0 ? g.blocks[r.index - 1] : nullptr;
        if (next && kBlockEntries - next->count >= kRoom) {
            const int32_t n = (kBlockEntries - next->count) / 2;
            ShiftEntries(full, kBlockEntries - n, n, *next, 0);
            const Ref after{r.group, r.index + 1};
            SetEnds(r);
            SetEnds(after);
            if (offset > full.count) {
                r = after;
                offset -= full.count;
            }
        } else if (prev && kBlockEntries - prev->count >= kRoom) {
            const int32_t n = (kBlockEntries - prev->count) / 2;
            const int32_t prev_count = prev->count;
            ShiftEntries(full, 0, n, *prev, prev_count);
            const Ref before{r.group, r.index - 1};
            SetEnds(before);
            SetEnds(r);
            if (offset < n) {
                r = before;
                offset += prev_count;
            } else {
                offset -= n;
            }
        } else {
            const int32_t keep = kBlockEntries / 2;
            r = SplitBlock(r);
            if (offset > keep) {
                ++r.index;
                offset -= keep;
            }
        }
    }
    Block* block = groups_[r.group]->blocks[r.index];
    const size_t o = static_cast<size_t>(offset);
    const size_t tail = static_cast<size_t>(block->count - offset);
    std::memmove(&block->keys[o + 1], &block->keys[o], tail * sizeof(IndexKey));
    std::memmove(&block->rows[o + 1], &block->rows[o], tail * sizeof(int32_t));
    block->keys[o] = key;
    block->rows[o] = row;
    ++block->count;
    if (!rows_unmapped_) MapRow(row, block);
    FenwickAdd(r.group, 1);
    SetEnds(r);
    ++count_;
}

bool VozavIvavIndex::Remove(int32_t row) {
    if (!Contains(row)) return false;
    Block* b = BlockOfRow(row);
    int32_t i = 0;
    while (i < b->count && b->rows[static_cast<size_t>(i)] != row) ++i;
    if (i == b->count) return false;
    const size_t o = static_cast<size_t>(i);
    const size_t tail = static_cast<size_t>(b->count - i - 1);
    std::memmove(&b->keys[o], &b->keys[o + 1], tail * sizeof(IndexKey));
    std::memmove(&b->rows[o], &b->rows[o + 1], tail * sizeof(int32_t));
    --b->count;
    block_of_row_[static_cast<size_t>(row)] = 0;
    --count_;
    const Ref r = RefOf(b);
    FenwickAdd(r.group, -1);
    SetEnds(r);
    Group& g = *groups_[r.group];
    if (b->count == 0) {
        DropBlock(r);
    } else if (r.index + 1 < static_cast<size_t>(g.n)) {
        // Thin neighbours are joined so that deletions do not leave a long tail of near-empty
        // blocks behind.
        Block* next = g.blocks[r.index + 1];
        if (b->count + next->count <= kBlockEntries / 2) {
            std::copy_n(next->keys.begin(), next->count, b->keys.begin() + b->count);
            std::copy_n(next->rows.begin(), next->count, b->rows.begin() + b->count);
            for (int32_t k = 0; k < next->count; ++k) {
                MapRow(next->rows[static_cast<size_t>(k)], b);
            }
            b->count += next->count;
            SetEnds(r);
            next->count = 0;
            DropBlock(Ref{r.group, r.index + 1});
        }
    }
    return true;
}

void VozavIvavIndex::Walk(bool ascending, const std::function<bool(int32_t row)>& visit) const {
    if (ascending) {
        for (const auto& g : groups_) {
            for (int32_t k = 0; k < g->n; ++k) {
                const Block* b = g->blocks[static_cast<size_t>(k)];
                for (int32_t i = 0; i < b->count; ++i) {
                    if (!visit(b->rows[static_cast<size_t>(i)])) return;
                }
            }
        }
    } else {
        for (auto it = groups_.rbegin(); it != groups_.rend(); ++it) {
            for (int32_t k = (*it)->n - 1; k >= 0; --k) {
                const Block* b = (*it)->blocks[static_cast<size_t>(k)];
                for (int32_t i = b->count - 1; i >= 0; --i) {
                    if (!visit(b->rows[static_cast<size_t>(i)])) return;
                }
            }
        }
    }
}

std::vector<int32_t> VozavIvavIndex::Rows() const {
    std::vector<int32_t> out;
    out.reserve(static_cast<size_t>(count_));
    Walk(true, [&](int32_t r) {
        out.push_back(r);
        return true;
    });
    return out;
}

size_t VozavIvavIndex::BytesHeld() const {
    size_t bytes = groups_.size() * sizeof(Group) + block_of_row_.capacity() * sizeof(uint32_t) +
                   block_numbered_.capacity() * sizeof(Block*);
    // Shared chunks are counted once, with the index that owns them.
    if (owns_chunks_)
        for (size_t blocks : chunks_->blocks) bytes += blocks * sizeof(Block);
    return bytes;
}

}  // namespace qvx
