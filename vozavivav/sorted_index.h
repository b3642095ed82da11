// VozavIvavIndex: one sorted index of a domain's clip table, the row numbers of every stored row
// in the order of one row field, so that the SpotBase view lists a domain in any column order by
// walking one index, with no sorting at view time.
//
// The order a row takes is fixed by the station's halving search over positions 1 .. count (see
// PlaceRow): a newcomer whose key equals others goes in front of whichever equal entry the search
// meets, so the order inside a run of equal keys is not the order of arrival, and operators see
// that order. To keep exactly that order at catalogue sizes of 250,000 rows, the index is not one
// flat array (which needs a block move of every later entry on each insert): it is a list of
// small blocks of at most 128 entries, gathered in groups of at most 64 blocks with a counted tree
// over the groups, so that reaching position p, inserting at p and removing a row each cost
// O(log n) plus a move inside one block and one group; a block that fills up splits at a cost
// that does not grow with the number of blocks (only a group's split, once per 32 block splits,
// touches the list of groups).
//
// Each entry carries an order-preserving prefix of its row's key (IndexKey), so most probes of
// the search compare two integers and never touch the row; only keys that share a long prefix
// are compared in full, through the caller's comparison.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <utility>
#include <string_view>
#include <vector>

namespace qvx {

// An order-preserving prefix of a key: texts keep their first 11 bytes (in the comparison's own
// byte form) and their length up to 12 in the last byte; numbers are held whole. Two keys that
// differ order their values as the full comparison does; equal keys whose length byte is below
// 12 are equal values; equal keys of two long texts need the full comparison. Twelve bytes a key
// (packed to 4-byte alignment): 21 indexes of a large catalogue hold millions of them.
#pragma pack(push, 4)
struct IndexKey {
    // No member initialisers: the blocks hold 128 keys each, and new blocks need not be zeroed.
    // Write IndexKey{} for a zero key.
    uint64_t hi;
    uint32_t lo;
    bool Complete() const { return (lo & 0xFF) < kTextKeyBytes; }
    friend bool operator==(const IndexKey&, const IndexKey&) = default;
    static constexpr uint32_t kTextKeyBytes = 12;
};
#pragma pack(pop)
static_assert(sizeof(IndexKey) == 12);

// Memory for working tables of a large load, from 2 MB on taken 2 MB-aligned and advised for
// large pages (one page fault and one address-cache entry per 2 MB instead of per 4 kB); smaller
// sizes come from the heap as usual.
// While a WorkArena stands on the calling thread, the work memory comes from it.
void* AllocateWorkMemory(size_t bytes);
void FreeWorkMemory(void* p, size_t bytes);

// The work memory of one piece of work done at once (placing a batch in one index). While an
// arena stands on a thread, that thread's work memory comes from one stretch of address space
// reserved for it, 2 MB-aligned and advised for large pages, freed pieces taken again first;
// the whole stretch goes back to the system when the arena ends. The work then costs about one
// page fault per 2 MB of the most it held at once and keeps nothing after it (threads that work
// side by side would otherwise each keep what they freed in a heap of their own, and a load's
// peak would count it). For work of a megabyte or more (a large page is taken whole at its first
// touch). Work memory taken while an arena stands is freed before the arena ends;
// arenas on one thread end in the reverse order they were made.
class WorkArena {
public:
    WorkArena();
    ~WorkArena();
    WorkArena(const WorkArena&) = delete;
    WorkArena& operator=(const WorkArena&) = delete;

    // 64-byte aligned; nullptr when the reserved stretch has no room (the caller then takes the
    // memory elsewhere) or none could be reserved.
    void* Allocate(size_t bytes);
    // False when p lies neither in the arena nor in one it stands inside.
    bool Free(void* p, size_t bytes);
    // The bytes from the start of the stretch up to its last piece in use or freed into a gap
    // (what the work has touched at most, tests).
    size_t HighWater() const { return high_water_; }
    // The arena standing on the calling thread, nullptr when none.
    static WorkArena* Current();

private:
    char* base_ = nullptr;
    size_t reserved_ = 0;
    size_t top_ = 0;          // bytes handed out from the start, gaps included
    size_t high_water_ = 0;
    struct Gap {
        size_t offset, bytes;
    };
    std::vector<Gap> gaps_;   // freed pieces below top_, by offset, none adjacent
    WorkArena* outer_;
};
template <typename T>
struct WorkAllocator {
    using value_type = T;
    WorkAllocator() = default;
    template <typename U>
    WorkAllocator(const WorkAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(AllocateWorkMemory(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { FreeWorkMemory(p, n * sizeof(T)); }
    // Elements made without a value are default-initialised: a table of plain numbers sized
    // with resize(n) or (n) is not cleared first, since every use writes each element before
    // reading it (a value given, as in (n, 0) or assign, is written as usual).
    template <typename U>
    void construct(U* p) {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <typename U>
    bool operator==(const WorkAllocator<U>&) const { return true; }
};
template <typename T>
using WorkVector = std::vector<T, WorkAllocator<T>>;

// Builds keys from text already in the comparison's byte form (folded for case-free indexes).
IndexKey TextKey(std::string_view form);
IndexKey NumberKey(uint64_t ordered);
// A real number as an unsigned integer of the same order.
uint64_t OrderedDouble(double v);

class VozavIvavIndex {
public:
    VozavIvavIndex();
    ~VozavIvavIndex();
    VozavIvavIndex(VozavIvavIndex&&) noexcept;
    VozavIvavIndex& operator=(VozavIvavIndex&&) noexcept;

    // Empties the index for rows 1 .. max_row. Indexes that share their chunks are reset together,
    // before any of them takes a row again.
    void Reset(int32_t max_row);
    // Takes its blocks from the chunks of other from now on (the index is empty): the indexes of
    // one table then fill their 2 MB chunks one after another, and at most one chunk stands
    // partly used instead of one per index.
    void ShareChunksWith(VozavIvavIndex& other);
    int32_t Count() const { return count_; }
    // The row at position 1 .. Count(); 0 at any other position (as the station's arrays hold).
    int32_t At(int32_t position) const;
    const IndexKey* KeyAt(int32_t position) const;
    // The position of a row, 0 when it stands in no position.
    int32_t PositionOf(int32_t row) const;
    bool Contains(int32_t row) const;

    // Inserts row at position 1 .. Count() + 1 (others move up). False when out of range or when
    // the row already stands in the index.
    bool InsertAt(int32_t position, int32_t row, const IndexKey& key);
    // Removes the row's entry (later entries move down); false when it stands in no position.
    bool Remove(int32_t row);
    // Inserts a batch without keeping the row-to-block map (one random write per insert less);
    // the map is rebuilt the first time a row is looked up again. The caller guarantees that no
    // row of the batch already stands in the index.
    void BeginBatch() { rows_unmapped_ = true; }

    // Places a batch of rows (in the order they arrived) at once, each where placing the rows one
    // after another would have put it: by the keeper's halving search (PlaceInOrder), or at the
    // end for the rows of the last rank when last_rank_at_end (an end rule's values, which an
    // index keeps last in the order they come). A row's rank is the place of its value in the
    // index's order (equal values, as the keeper compares them, share a rank, and a key);
    // rank_keys holds each rank's key, held_ranks the rank of each entry already held, position
    // 1 first. The work is a count per rank and a replay of each search on those counts, and
    // the blocks are then filled in one pass: no entry is moved more than once. False (and the
    // index unchanged) when the held entries are not in rank order, where only one placement
    // after another can keep the keeper's order.
    bool PlaceBatch(std::span<const int32_t> rows, std::span<const uint32_t> row_ranks,
                    std::span<const IndexKey> rank_keys, std::span<const uint32_t> held_ranks,
                    bool last_rank_at_end);

    // One step of the station's halving search after a probe at mid gave c (< 0 the value goes
    // before the entry, 0 equal, > 0 after): narrows lo..hi and moves mid; true when the search
    // stops at mid.
    static bool HalvingStep(int c, int32_t& lo, int32_t& hi, int32_t& mid) {
        if (c == 0) return true;
        if (c < 0) {
            hi = mid;
        } else {
            lo = mid;
        }
        if (hi - lo > 1) {
            mid = lo + (hi - lo) / 2;
            return false;
        }
        if (c > 0) mid = hi;
        return true;
    }

    // Where the station's halving search over positions 1 .. count - 1 stops for a value whose
    // equal entries stand at positions [run_first, run_end) (an empty run when they are equal):
    // before an entry of the run, or at run_first when the run is empty.
    // The same steps as HalvingStep, written so that the side each probe takes is a selection
    // rather than a branch: a batch replays millions of these searches, and which side a probe
    // takes cannot be foreseen.
    static int32_t HalvingStop(int32_t count, int32_t run_first, int32_t run_end) {
        int32_t lo = 0, hi = count, mid = count / 2;
        for (int probes = 0; probes <= 24; ++probes) {
            if (mid >= run_first && mid < run_end) return mid;
            const bool after = mid < run_first;
            lo = after ? mid : lo;
            hi = after ? hi : mid;
            if (hi - lo <= 1) return hi;
            mid = lo + (hi - lo) / 2;
        }
        return mid;
    }

    // Walks positions 1 .. Count() (ascending) or Count() .. 1; stops when visit returns false.
    void Walk(bool ascending, const std::function<bool(int32_t row)>& visit) const;
    std::vector<int32_t> Rows() const;
    // Memory the index holds (benchmarks).
    size_t BytesHeld() const;

    // The station's keeper search: the position the value takes in an index that will hold
    // count entries once it is in (count >= 1; positions 1 .. count - 1 are searched). At most
    // 25 probes are made; equal keys stop the search where it stands.
    //   probe(row, key): the value's order against the entry at a position: < 0 the value goes
    //     before it, 0 equal, > 0 after.
    //   block_probe(first, last): the value's order against a whole block from the keys of its
    //     first and last entry: < 0 before all, > 0 after all, 0 when only the entry can tell.
    //     For an index kept in order throughout; it spares reading blocks far from the value.
    template <typename Probe, typename BlockProbe>
    int32_t SearchPosition(int32_t count, Probe&& probe, BlockProbe&& block_probe) const {
        if (count <= 1) return 1;
        int32_t lo = 0, hi = count, mid = count / 2;
        int probes = 0;
        Located at;
        int32_t start = 0;   // position of the cached block's first entry; 0 = none cached
        int32_t size = 0;    // its entry count
        for (;;) {
            // Only the side-by-side arrays (counts, end keys) are read until a probe needs its
            // entry: most probes of a search never touch the block itself.
            if (start == 0 || mid < start || mid >= start + size) {
                at = Locate(mid);
                start = mid - at.offset;
                size = groups_[at.group]->counts[at.index];
            } else {
                at.offset = mid - start;
            }
            const Group& g = *groups_[at.group];
            int c = block_probe(g.first_keys[at.index], g.last_keys[at.index]);
            if (c == 0) {
                const Block& b = *at.block;
                c = probe(b.rows[static_cast<size_t>(at.offset)], b.keys[static_cast<size_t>(at.offset)]);
            }
            if (HalvingStep(c, lo, hi, mid) || ++probes > 24) break;
        }
        return mid;
    }

    // Places a row in an index kept in order throughout (every entry before an equal or greater
    // one), at the position the station's halving search (SearchPosition) gives, and returns
    // that position (0 when the row cannot be placed). Keys order as unsigned numbers, high
    // half first; the caller folds its own order into them (descending columns inverted, empty
    // texts made greatest). full(row) compares the value with that row in full and is called
    // only for two equal keys of long texts.
    //
    // The entries equal to the value form one run, and where the halving search ends depends
    // only on where that run starts and ends. The run is found group by group and block by block
    // from the side-by-side end keys and then inside one block, and the station's probes are
    // replayed against it without reading any entry. Very large counts, where the probe limit
    // could stop the search short, take the probing search itself.
    template <typename Full>
    int32_t PlaceInOrder(int32_t row, const IndexKey& key, Full&& full) {
        if (row < 0 || row > max_row_) return 0;
        if (!rows_unmapped_ && Contains(row)) return 0;
        const int32_t count = count_ + 1;
        auto cmp = [&](const int32_t& entry_row, const IndexKey& entry_key) {
            if (key.hi != entry_key.hi) return key.hi < entry_key.hi ? -1 : 1;
            if (key.lo != entry_key.lo) return key.lo < entry_key.lo ? -1 : 1;
            return key.Complete() ? 0 : full(entry_row);
        };
        if (count <= 1 || count >= (int32_t{1} << 24)) {
            const int32_t position = SearchPosition(
                count, cmp, [](const IndexKey&, const IndexKey&) { return 0; });
            return InsertAt(position, row, key) ? position : 0;
        }
        const size_t ng = groups_.size();
        auto block_at = [&](const Ref& r) -> const Block& { return *groups_[r.group]->blocks[r.index]; };
        auto entry = [&](const Ref& r, int32_t k) {
            const Block& b = block_at(r);
            return cmp(b.rows[static_cast<size_t>(k)], b.keys[static_cast<size_t>(k)]);
        };
        auto last = [&](size_t g, size_t i) {
            const Group& gr = *groups_[g];
            return cmp(gr.last_rows[i], gr.last_keys[i]);
        };
        auto group_last = [&](size_t g) { return cmp(group_last_rows_[g], group_last_keys_[g]); };
        // The first entry from (block r, offset k) on whose comparison `stop` accepts: its block
        // (group ng when there is none), offset and comparison. `stop` turns true once and stays
        // true.
        auto first_where = [&](Ref r, int32_t k, auto&& stop) -> Found {
            int c_hi = 0;   // the comparison with the entry the search below ends on
            if (r.group < ng && k > 0) {
                c_hi = last(r.group, r.index);
                if (!stop(c_hi)) {
                    r = Next(r);
                    k = 0;
                }
            }
            if (k == 0) {
                bool in_group = false;
                if (r.group < ng && r.index > 0) {
                    // The rest of a group: its last entry tells whether the search ends there.
                    const int c = group_last(r.group);
                    if (stop(c)) {
                        in_group = true;
                        c_hi = c;
                    } else {
                        r = Ref{r.group + 1, 0};
                    }
                }
                if (!in_group) {
                    size_t lo = r.group, hi = ng;   // first group whose last entry stops
                    while (lo < hi) {
                        const size_t m = lo + (hi - lo) / 2;
                        const int c = group_last(m);
                        if (stop(c)) {
                            hi = m;
                            c_hi = c;
                        } else {
                            lo = m + 1;
                        }
                    }
                    if (lo == ng) return Found{Ref{ng, 0}, 0, 0};
                    r = Ref{lo, 0};
                }
                // The first block of the group from r.index on whose last entry stops; the
                // group's last block is known to stop.
                const Group& gr = *groups_[r.group];
                size_t lo = r.index, hi = static_cast<size_t>(gr.n) - 1;
                while (lo < hi) {
                    const size_t m = lo + (hi - lo) / 2;
                    const int c = last(r.group, m);
                    if (stop(c)) {
                        hi = m;
                        c_hi = c;
                    } else {
                        lo = m + 1;
                    }
                }
                r.index = lo;
                // A value before the block's first key stops at its first entry.
                const IndexKey& f = gr.first_keys[r.index];
                if (key.hi < f.hi || (key.hi == f.hi && key.lo < f.lo)) return Found{r, 0, -1};
            }
            const Group& gr = *groups_[r.group];
            int32_t lo = k, hi = gr.counts[r.index] - 1;   // the last entry is known to stop
            while (lo < hi) {
                const int32_t m = lo + (hi - lo) / 2;
                const int c = entry(r, m);
                if (stop(c)) {
                    hi = m;
                    c_hi = c;
                } else {
                    lo = m + 1;
                }
            }
            return Found{r, lo, c_hi};
        };
        auto position = [&](const Found& at) {
            return at.at.group == ng ? count : BlockStart(at.at) + at.offset + 1;
        };
        Found run;
        int32_t run_first = 0;
        int32_t run_end = 0;   // the first position after the run
        if (key.Complete()) {
            // A whole key decides every comparison: the run's ends are bounds of the key itself,
            // found without a branch per halving (which the processor cannot foresee).
            const size_t g = KeyBound<false>(group_last_keys_.data(), ng, key);
            if (g == ng) {
                run = Found{Ref{ng, 0}, 0, 1};   // every entry is below the value
            } else {
                const Group& gr = *groups_[g];
                const size_t i = KeyBound<false>(gr.last_keys.data(), static_cast<size_t>(gr.n), key);
                const Block& b = *gr.blocks[i];
                const size_t k = KeyBound<false>(b.keys.data(), static_cast<size_t>(b.count), key);
                run = Found{Ref{g, i}, static_cast<int32_t>(k), b.keys[k] == key ? 0 : -1};
            }
            run_first = position(run);
            run_end = run_first;
            if (run.c == 0) {
                const Block& b = block_at(run.at);
                const size_t k = KeyBound<true>(b.keys.data(), static_cast<size_t>(b.count), key);
                if (k < static_cast<size_t>(b.count)) {
                    run_end = run_first + static_cast<int32_t>(k) - run.offset;
                } else {
                    // The first later block whose last key is above the value.
                    const Group& gr = *groups_[run.at.group];
                    const size_t from = run.at.index + 1;
                    Ref r{run.at.group, from + KeyBound<true>(gr.last_keys.data() + from,
                                                              static_cast<size_t>(gr.n) - from, key)};
                    if (r.index == static_cast<size_t>(gr.n)) {
                        const size_t g2 = run.at.group + 1 +
                                          KeyBound<true>(group_last_keys_.data() + run.at.group + 1,
                                                         ng - run.at.group - 1, key);
                        r = Ref{g2, 0};
                        if (g2 < ng) {
                            const Group& gr2 = *groups_[g2];
                            r.index = KeyBound<true>(gr2.last_keys.data(), static_cast<size_t>(gr2.n), key);
                        }
                    }
                    if (r.group == ng) {
                        run_end = count;
                    } else {
                        const Block& b2 = block_at(r);
                        const size_t k2 = KeyBound<true>(b2.keys.data(), static_cast<size_t>(b2.count), key);
                        run_end = position(Found{r, static_cast<int32_t>(k2), -1});
                    }
                }
            }
        } else {
            run = first_where(Ref{0, 0}, 0, [](int c) { return c <= 0; });
            run_first = position(run);
            run_end = run_first;
            if (run.at.group < ng && run.c == 0) {
                const int32_t k = run.offset + 1;
                run_end = k < groups_[run.at.group]->counts[run.at.index]
                              ? position(first_where(run.at, k, [](int c) { return c < 0; }))
                              : position(first_where(Next(run.at), 0, [](int c) { return c < 0; }));
            }
        }
        // The station's halving search, its probes answered from the run.
        const int32_t mid = HalvingStop(count, run_first, run_end);
        // Most rows go just before the run (no equal key): that entry's block is known.
        if (mid == run_first && run.at.group < ng) {
            InsertInBlock(run.at, run.offset, row, key);
        } else if (!InsertAt(mid, row, key)) {
            return 0;
        }
        return mid;
    }

private:
    static constexpr int32_t kBlockEntries = 128;
    static constexpr int32_t kGroupBlocks = 64;
    struct Group;
    struct Block {
        Group* group = nullptr;   // the group that holds the block
        uint32_t number = 0;      // its place in block_numbered_
        int32_t count = 0;
        std::array<IndexKey, kBlockEntries> keys;
        std::array<int32_t, kBlockEntries> rows;
    };
    // Up to kGroupBlocks blocks in position order, with their counts and end keys side by side.
    struct Group {
        int32_t n = 0;       // blocks
        int32_t order = 0;   // place in groups_ (while the order is not stale)
        std::array<Block*, kGroupBlocks> blocks;
        std::array<int32_t, kGroupBlocks> counts;
        std::array<IndexKey, kGroupBlocks> first_keys, last_keys;
        std::array<int32_t, kGroupBlocks> last_rows;
    };
    // A block by its group's place in groups_ and its own place in the group.
    struct Ref {
        size_t group = 0;
        size_t index = 0;
    };
    struct Found {
        Ref at;
        int32_t offset = 0;
        int c = 0;
    };
    struct Located {
        Block* block = nullptr;
        int32_t offset = 0;   // 0-based inside the block
        size_t group = 0;
        size_t index = 0;
    };
    Located Locate(int32_t position) const;   // 1 .. count_
    Ref Next(Ref r) const {
        return ++r.index < static_cast<size_t>(groups_[r.group]->n) ? r : Ref{r.group + 1, 0};
    }
    // The first of n keys in order that is not below the key (After: that is above it); n when
    // there is none.
    template <bool After>
    static size_t KeyBound(const IndexKey* keys, size_t n, const IndexKey& key) {
        if (n == 0) return 0;
        const IndexKey* base = keys;
        while (n > 1) {
            const size_t half = n / 2;
            const IndexKey& e = base[half - 1];
            const bool below = After ? (e.hi < key.hi) | ((e.hi == key.hi) & (e.lo <= key.lo))
                                     : (e.hi < key.hi) | ((e.hi == key.hi) & (e.lo < key.lo));
            base = below ? base + half : base;
            n -= half;
        }
        const bool below = After ? (base->hi < key.hi) | ((base->hi == key.hi) & (base->lo <= key.lo))
                                 : (base->hi < key.hi) | ((base->hi == key.hi) & (base->lo < key.lo));
        return static_cast<size_t>(base - keys) + (below ? 1 : 0);
    }
    int32_t GroupStart(size_t group) const;   // positions before the group
    int32_t BlockStart(const Ref& r) const;   // positions before the block
    void FenwickAdd(size_t group, int32_t delta);
    void RebuildCounts();   // the counted tree, after groups were added or dropped
    Ref RefOf(const Block* b) const;   // renumbers the groups first when they moved
    // Splits a full block in two halves; returns where the first half now stands.
    Ref SplitBlock(Ref r);
    // Makes room for one more block in a full group by moving its second half to a new group;
    // returns where block r now stands.
    Ref SplitGroup(Ref r);
    // Puts the entry at offset 0 .. count of the block, splitting a full block first.
    void InsertInBlock(Ref r, int32_t offset, int32_t row, const IndexKey& key);
    // Moves n entries from `first` on of one block to offset `at` of a neighbour (the entries
    // keep their order: the neighbour is the block just before or just after).
    void ShiftEntries(Block& from, int32_t first, int32_t n, Block& to, int32_t at);
    // Adds an empty block after the last one.
    Ref AppendBlock();
    // Empties the index (its blocks kept for reuse) to be filled again entry by entry in order
    // (AppendEntry), blocks and groups full, then closed by EndRefill.
    void BeginRefill();
    void AppendEntry(int32_t row, const IndexKey& key) {
        if (fill_ == nullptr || fill_->count == kBlockEntries) NextFillBlock();
        const auto k = static_cast<size_t>(fill_->count++);
        fill_->keys[k] = key;
        fill_->rows[k] = row;
    }
    void EndRefill();
    // The block a refill writes into (its entries not yet counted), closed when it is full.
    Block* fill_ = nullptr;
    void NextFillBlock();
    void CloseFillBlock();
    void DropBlock(Ref r);
    void SetEnds(const Ref& r);
    void SetGroupEnds(size_t group);

    // Blocks come from chunks of the index's own, not one heap allocation each: a large index
    // then lies in a few 2 MB stretches the kernel can back with large pages. Chunks are kept
    // across Reset, so a domain loaded again reuses the memory it already holds.
    struct ChunkFree {
        void operator()(void* p) const;
    };
    struct Chunks {
        // The indexes sharing the chunks may take blocks from threads of their own (a large
        // batch is placed in several indexes at a time).
        std::mutex lock;
        std::vector<std::unique_ptr<void, ChunkFree>> memory;
        std::vector<size_t> blocks;   // blocks each chunk holds
        size_t current = 0;           // the chunk handing out blocks
        size_t used = 0;              // blocks handed out from it
        bool large = false;           // sized for a large catalogue: 2 MB chunks from the start
    };
    Block* NewBlock();
    void FreeBlock(Block* b) { spare_blocks_.push_back(b); }
    std::shared_ptr<Chunks> chunks_ = std::make_shared<Chunks>();
    bool owns_chunks_ = true;   // false: they are another index's
    std::vector<Block*> spare_blocks_;   // blocks dropped since, handed out first

    std::vector<std::unique_ptr<Group>> groups_;   // in position order
    std::vector<int32_t> group_counts_;            // entries of each group, side by side
    std::vector<IndexKey> group_first_keys_, group_last_keys_;
    std::vector<int32_t> group_last_rows_;
    std::vector<int32_t> fenwick_;                 // counts of the groups, 1-based tree
    // row -> its block, nullptr when absent; grows with the highest row placed.
    // Blocks are named there by their number plus one (0: absent), half the size of a pointer.
    mutable std::vector<uint32_t> block_of_row_;
    std::vector<Block*> block_numbered_;   // block number -> block
    int32_t max_row_ = 0;
    void MapRow(int32_t row, const Block* b) const {
        if (block_of_row_.size() <= static_cast<size_t>(row)) {
            block_of_row_.resize(std::max(static_cast<size_t>(row) + 1, block_of_row_.size() * 3 / 2), 0);
        }
        block_of_row_[static_cast<size_t>(row)] = b->number + 1;
    }
    Block* BlockOfRow(int32_t row) const {
        return block_numbered_[block_of_row_[static_cast<size_t>(row)] - 1];
    }
    int32_t count_ = 0;
    mutable bool order_stale_ = false;   // groups moved since their order numbers were set
    mutable bool rows_unmapped_ = false; // block_of_row_ not kept since a batch
    void MapRows() const;
};

}  // namespace qvx
