#include "vozavivav/sorted_index.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>

namespace qvx {

namespace {

constexpr size_t kLargePage = size_t{2} << 20;

}  // namespace

void AdviseLargePages(const void* data, size_t bytes) {
#ifdef MADV_HUGEPAGE
    const uintptr_t begin = reinterpret_cast<uintptr_t>(data);
    const uintptr_t first = (begin + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t end = (begin + bytes) & ~(kLargePage - 1);
    // Only advice: where the kernel keeps small pages the table works the same.
    if (end > first) (void)madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}


IndexKey TextKey(std::string_view form) {
    IndexKey k{0, 0};
    for (size_t i = 0; i < 15; ++i) {
        const uint64_t b = i < form.size() ? static_cast<uint8_t>(form[i]) : 0;
        if (i < 8) {
            k.hi |= b << (56 - 8 * i);
        } else {
            k.lo |= b << (56 - 8 * (i - 8));
        }
    }
    k.lo |= std::min<size_t>(form.size(), 16);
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
        return new (b) Block;
    }
    if (chunk_ < chunks_.size() && chunk_used_ == chunk_blocks_[chunk_]) {
        ++chunk_;
        chunk_used_ = 0;
    }
    if (chunk_ >= chunks_.size()) {
        chunk_ = chunks_.size();
        // Small indexes take small chunks, doubling up to 2 MB; an index sized for a large
        // catalogue starts at 2 MB, which the kernel may back with one large page.
        constexpr size_t kLargeBlocks = kLargePage / sizeof(Block);
        const size_t blocks = large_ || chunk_blocks_.empty()
                                  ? (large_ ? kLargeBlocks : size_t{8})
                                  : std::min(chunk_blocks_.back() * 2, kLargeBlocks);
        const size_t bytes = blocks == kLargeBlocks ? kLargePage : blocks * sizeof(Block);
        const size_t align = blocks == kLargeBlocks ? kLargePage : alignof(std::max_align_t);
        void* p = std::aligned_alloc(align, (bytes + align - 1) / align * align);
        if (!p) throw std::bad_alloc();
        chunks_.emplace_back(p);
        chunk_blocks_.push_back(blocks);
        if (blocks == kLargeBlocks) AdviseLargePages(p, bytes);
        chunk_used_ = 0;
    }
    auto* base = static_cast<Block*>(chunks_[chunk_].get());
    return new (base + chunk_used_++) Block;
}

void VozavIvavIndex::Reset(int32_t max_row) {
    rows_unmapped_ = false;
    blocks_.clear();
    spare_blocks_.clear();
    chunk_ = 0;
    chunk_used_ = 0;
    // A domain sized for tens of thousands of clips fills several 2 MB chunks per index.
    large_ = max_row >= 32768;
    counts_.clear();
    first_keys_.clear();
    last_keys_.clear();
    last_rows_.clear();
    fenwick_.clear();
    block_of_row_.assign(static_cast<size_t>(std::max(max_row, 0)) + 1, nullptr);
    count_ = 0;
}

void VozavIvavIndex::FenwickAdd(int32_t order, int32_t delta) {
    counts_[static_cast<size_t>(order)] += delta;
    for (size_t i = static_cast<size_t>(order) + 1; i < fenwick_.size(); i += i & (~i + 1)) {
        fenwick_[i] += delta;
    }
}

void VozavIvavIndex::RebuildCounts() {
    // Only the counts are rebuilt here: renumbering every block on each split would touch every
    // block of a large index, so the numbers are refreshed when a removal next needs them.
    const size_t n = blocks_.size();
    fenwick_.assign(n + 1, 0);
    for (size_t i = 0; i < n; ++i) {
        fenwick_[i + 1] += counts_[i];
        const size_t parent = (i + 1) + ((i + 1) & (~(i + 1) + 1));
        if (parent <= n) fenwick_[parent] += fenwick_[i + 1];
    }
    order_stale_ = true;
}

int32_t VozavIvavIndex::OrderOf(Block* b) const {
    if (order_stale_) {
        for (size_t i = 0; i < blocks_.size(); ++i) blocks_[i]->order = static_cast<int32_t>(i);
        order_stale_ = false;
    }
    return b->order;
}

int32_t VozavIvavIndex::BlockStart(int32_t order) const {
    int32_t sum = 0;
    for (size_t i = static_cast<size_t>(order); i > 0; i -= i & (~i + 1)) sum += fenwick_[i];
    return sum;
}

VozavIvavIndex::Located VozavIvavIndex::Locate(int32_t position) const {
    // The block holding the position-th entry: descend the counted tree.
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
    // idx blocks lie wholly before; the entry is in block idx at offset rest - 1.
    return Located{blocks_[idx], rest - 1, static_cast<int32_t>(idx)};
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
    std::fill(block_of_row_.begin(), block_of_row_.end(), nullptr);
    for (Block* b : blocks_) {
        for (int32_t i = 0; i < b->count; ++i) block_of_row_[static_cast<size_t>(b->rows[static_cast<size_t>(i)])] = b;
    }
}

bool VozavIvavIndex::Contains(int32_t row) const {
    MapRows();
    return row >= 0 && static_cast<size_t>(row) < block_of_row_.size() &&
           block_of_row_[static_cast<size_t>(row)] != nullptr;
}

int32_t VozavIvavIndex::PositionOf(int32_t row) const {
    if (!Contains(row)) return 0;
    const Block* b = block_of_row_[static_cast<size_t>(row)];
    for (int32_t i = 0; i < b->count; ++i) {
        if (b->rows[static_cast<size_t>(i)] == row) return BlockStart(OrderOf(const_cast<Block*>(b))) + i + 1;
    }
    return 0;
}

void VozavIvavIndex::SetEnds(int32_t order, const Block& b) {
    if (b.count == 0) return;
    first_keys_[static_cast<size_t>(order)] = b.keys[0];
    last_keys_[static_cast<size_t>(order)] = b.keys[static_cast<size_t>(b.count - 1)];
    last_rows_[static_cast<size_t>(order)] = b.rows[static_cast<size_t>(b.count - 1)];
}

void VozavIvavIndex::SplitBlock(int32_t order) {
    Block& old = *blocks_[static_cast<size_t>(order)];
    Block* fresh = NewBlock();
    const int32_t keep = old.count / 2;
    fresh->count = old.count - keep;
    std::copy_n(old.keys.begin() + keep, fresh->count, fresh->keys.begin());
    std::copy_n(old.rows.begin() + keep, fresh->count, fresh->rows.begin());
    old.count = keep;
    if (!rows_unmapped_) {
        for (int32_t i = 0; i < fresh->count; ++i) {
            block_of_row_[static_cast<size_t>(fresh->rows[static_cast<size_t>(i)])] = fresh;
        }
    }
    counts_[static_cast<size_t>(order)] = keep;
    counts_.insert(counts_.begin() + order + 1, fresh->count);
    first_keys_.insert(first_keys_.begin() + order + 1, IndexKey{});
    last_keys_.insert(last_keys_.begin() + order + 1, IndexKey{});
    last_rows_.insert(last_rows_.begin() + order + 1, 0);
    SetEnds(order, old);
    SetEnds(order + 1, *fresh);
    blocks_.insert(blocks_.begin() + order + 1, fresh);
    RebuildCounts();
}

void VozavIvavIndex::DropBlock(int32_t order) {
    FreeBlock(blocks_[static_cast<size_t>(order)]);
    blocks_.erase(blocks_.begin() + order);
    counts_.erase(counts_.begin() + order);
    first_keys_.erase(first_keys_.begin() + order);
    last_keys_.erase(last_keys_.begin() + order);
    last_rows_.erase(last_rows_.begin() + order);
    RebuildCounts();
}

bool VozavIvavIndex::InsertAt(int32_t position, int32_t row, const IndexKey& key) {
    if (position < 1 || position > count_ + 1) return false;
    if (row < 0 || static_cast<size_t>(row) >= block_of_row_.size()) return false;
    if (!rows_unmapped_ && Contains(row)) return false;

    if (blocks_.empty() || (position == count_ + 1 && blocks_.back()->count == kBlockEntries)) {
        // Appending past a full last block starts a new block, so a catalogue arriving in order
        // fills its blocks instead of leaving them half empty.
        blocks_.push_back(NewBlock());
        counts_.push_back(0);
        first_keys_.emplace_back();
        last_keys_.emplace_back();
        last_rows_.push_back(0);
        RebuildCounts();
        InsertInBlock(static_cast<int32_t>(blocks_.size()) - 1, 0, row, key);
    } else if (position == count_ + 1) {
        InsertInBlock(static_cast<int32_t>(blocks_.size()) - 1, blocks_.back()->count, row, key);
    } else {
        const Located at = Locate(position);
        InsertInBlock(at.order, at.offset, row, key);
    }
    return true;
}

void VozavIvavIndex::InsertInBlock(int32_t order, int32_t offset, int32_t row, const IndexKey& key) {
    if (blocks_[static_cast<size_t>(order)]->count == kBlockEntries) {
        const int32_t keep = kBlockEntries / 2;
        SplitBlock(order);
        if (offset > keep) {
            ++order;
            offset -= keep;
        }
    }
    Block* block = blocks_[static_cast<size_t>(order)];
    const size_t o = static_cast<size_t>(offset);
    const size_t tail = static_cast<size_t>(block->count - offset);
    std::memmove(&block->keys[o + 1], &block->keys[o], tail * sizeof(IndexKey));
    std::memmove(&block->rows[o + 1], &block->rows[o], tail * sizeof(int32_t));
    block->keys[o] = key;
    block->rows[o] = row;
    ++block->count;
    if (!rows_unmapped_) block_of_row_[static_cast<size_t>(row)] = block;
    FenwickAdd(order, 1);
    SetEnds(order, *block);
    ++count_;
}

bool VozavIvavIndex::Remove(int32_t row) {
    if (!Contains(row)) return false;
    Block* b = block_of_row_[static_cast<size_t>(row)];
    int32_t i = 0;
    while (i < b->count && b->rows[static_cast<size_t>(i)] != row) ++i;
    if (i == b->count) return false;
    const size_t o = static_cast<size_t>(i);
    const size_t tail = static_cast<size_t>(b->count - i - 1);
    std::memmove(&b->keys[o], &b->keys[o + 1], tail * sizeof(IndexKey));
    std::memmove(&b->rows[o], &b->rows[o + 1], tail * sizeof(int32_t));
    --b->count;
    block_of_row_[static_cast<size_t>(row)] = nullptr;
    --count_;
    const int32_t order = OrderOf(b);
    FenwickAdd(order, -1);
    SetEnds(order, *b);
    if (b->count == 0) {
        DropBlock(order);
    } else if (static_cast<size_t>(order) + 1 < blocks_.size()) {
        // Thin neighbours are joined so that deletions do not leave a long tail of near-empty
        // blocks behind.
        Block* next = blocks_[static_cast<size_t>(order) + 1];
        if (b->count + next->count <= kBlockEntries / 2) {
            std::copy_n(next->keys.begin(), next->count, b->keys.begin() + b->count);
            std::copy_n(next->rows.begin(), next->count, b->rows.begin() + b->count);
            for (int32_t k = 0; k < next->count; ++k) {
                block_of_row_[static_cast<size_t>(next->rows[static_cast<size_t>(k)])] = b;
            }
            b->count += next->count;
            counts_[static_cast<size_t>(order)] = b->count;
            SetEnds(order, *b);
            DropBlock(order + 1);
        }
    }
    return true;
}

void VozavIvavIndex::Walk(bool ascending, const std::function<bool(int32_t row)>& visit) const {
    if (ascending) {
        for (const Block* b : blocks_) {
            for (int32_t i = 0; i < b->count; ++i) {
                if (!visit(b->rows[static_cast<size_t>(i)])) return;
            }
        }
    } else {
        for (auto it = blocks_.rbegin(); it != blocks_.rend(); ++it) {
            for (int32_t i = (*it)->count - 1; i >= 0; --i) {
                if (!visit((*it)->rows[static_cast<size_t>(i)])) return;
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

}  // namespace qvx
