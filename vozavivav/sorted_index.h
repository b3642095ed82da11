// VozavIvavIndex: one sorted index of a domain's clip table, the row numbers of every stored row
// in the order of one row field, so that the SpotBase view lists a domain in any column order by
// walking one index, with no sorting at view time.
//
// The order a row takes is fixed by the station's halving search over positions 1 .. count (see
// PlaceRow): a newcomer whose key equals others goes in front of whichever equal entry the search
// meets, so the order inside a run of equal keys is not the order of arrival, and operators see
// that order. To keep exactly that order at catalogue sizes of 250,000 rows, the index is not one
// flat array (which needs a block move of every later entry on each insert): it is a list of
// small blocks with a counted tree over them, so that reaching position p, inserting at p and
// removing a row each cost O(log n) plus a move inside one block of at most 128 entries.
//
// Each entry carries an order-preserving prefix of its row's key (IndexKey), so most probes of
// the search compare two integers and never touch the row; only keys that share a long prefix
// are compared in full, through the caller's comparison.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <string_view>
#include <vector>

namespace qvx {

// An order-preserving prefix of a key: texts keep their first 15 bytes (in the comparison's own
// byte form) and their length up to 16 in the last byte; numbers are held whole. Two keys that
// differ order their values as the full comparison does; equal keys whose length byte is below
// 16 are equal values; equal keys of two long texts need the full comparison.
struct IndexKey {
    // No member initialisers: the blocks hold 128 keys each, and new blocks need not be zeroed.
    // Write IndexKey{} for a zero key.
    uint64_t hi;
    uint64_t lo;
    bool Complete() const { return (lo & 0xFF) < 16; }
    friend bool operator==(const IndexKey&, const IndexKey&) = default;
};

// Asks the kernel to back a large table with 2 MB pages where it can: a catalogue of 100,000
// clips otherwise takes tens of thousands of separate first-touch page faults while it loads.
// Only the whole 2 MB stretches inside [data, data + bytes) are advised; no effect elsewhere.
void AdviseLargePages(const void* data, size_t bytes);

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

    // Empties the index for rows 1 .. max_row.
    void Reset(int32_t max_row);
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

    // Walks positions 1 .. Count() (ascending) or Count() .. 1; stops when visit returns false.
    void Walk(bool ascending, const std::function<bool(int32_t row)>& visit) const;
    std::vector<int32_t> Rows() const;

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
                size = counts_[static_cast<size_t>(at.order)];
            } else {
                at.offset = mid - start;
            }
            const size_t o = static_cast<size_t>(at.order);
            int c = block_probe(first_keys_[o], last_keys_[o]);
            if (c == 0) {
                const Block& b = *at.block;
                c = probe(b.rows[static_cast<size_t>(at.offset)], b.keys[static_cast<size_t>(at.offset)]);
            }
            if (c < 0) {
                hi = mid;
                if (hi - lo > 1) {
                    mid = lo + (hi - lo) / 2;
                } else {
                    break;
                }
            } else if (c == 0) {
                break;
            } else {
                lo = mid;
                if (hi - lo > 1) {
                    mid = lo + (hi - lo) / 2;
                } else {
                    mid = hi;
                    break;
                }
            }
            if (++probes > 24) break;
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
    // only on where that run starts and ends. The run is found block by block from the
    // side-by-side end keys and then inside one block, and the station's probes are replayed
    // against it without reading any entry. Very large counts, where the probe limit could
    // stop the search short, take the probing search itself.
    template <typename Full>
    int32_t PlaceInOrder(int32_t row, const IndexKey& key, Full&& full) {
        if (row < 0 || static_cast<size_t>(row) >= block_of_row_.size()) return 0;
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
        auto entry = [&](size_t o, int32_t k) {
            const Block& b = *blocks_[o];
            return cmp(b.rows[static_cast<size_t>(k)], b.keys[static_cast<size_t>(k)]);
        };
        auto last = [&](size_t o) { return cmp(last_rows_[o], last_keys_[o]); };
        // The first entry from (block o, offset k) on whose comparison `stop` accepts: its block
        // (blocks_.size() when there is none), offset and comparison. `stop` turns true once and
        // stays true.
        struct Found {
            size_t block;
            int32_t offset;
            int c;
        };
        auto first_where = [&](size_t o, int32_t k, auto&& stop) -> Found {
            const size_t n = blocks_.size();
            int c_hi = 0;   // the comparison with the entry the search below ends on
            if (o < n && k > 0) {
                c_hi = last(o);
                if (!stop(c_hi)) {
                    ++o;
                    k = 0;
                }
            }
            if (k == 0) {
                size_t lo = o, hi = n;   // first block whose last entry stops
                while (lo < hi) {
                    const size_t m = lo + (hi - lo) / 2;
                    const int c = last(m);
                    if (stop(c)) {
                        hi = m;
                        c_hi = c;
                    } else {
                        lo = m + 1;
                    }
                }
                o = lo;
                if (o == n) return {n, 0, 0};
                // A value before the block's first key stops at its first entry.
                const IndexKey& f = first_keys_[o];
                if (key.hi < f.hi || (key.hi == f.hi && key.lo < f.lo)) return {o, 0, -1};
            }
            int32_t lo = k, hi = counts_[o] - 1;   // the last entry is known to stop
            while (lo < hi) {
                const int32_t m = lo + (hi - lo) / 2;
                const int c = entry(o, m);
                if (stop(c)) {
                    hi = m;
                    c_hi = c;
                } else {
                    lo = m + 1;
                }
            }
            return {o, lo, c_hi};
        };
        auto position = [&](const Found& at) {
            return at.block == blocks_.size()
                       ? count
                       : BlockStart(static_cast<int32_t>(at.block)) + at.offset + 1;
        };
        Found run;
        int32_t run_first = 0;
        int32_t run_end = 0;   // the first position after the run
        if (key.Complete()) {
            // A whole key decides every comparison: the run's ends are bounds of the key itself,
            // found without a branch per halving (which the processor cannot foresee).
            const size_t n = blocks_.size();
            const size_t o = KeyBound<false>(last_keys_.data(), n, key);
            if (o == n) {
                run = {n, 0, 1};   // every entry is below the value
            } else {
                const Block& b = *blocks_[o];
                const size_t k = KeyBound<false>(b.keys.data(), static_cast<size_t>(b.count), key);
                run = {o, static_cast<int32_t>(k), b.keys[k] == key ? 0 : -1};
            }
            run_first = position(run);
            run_end = run_first;
            if (run.c == 0) {
                const Block& b = *blocks_[o];
                const size_t k = KeyBound<true>(b.keys.data(), static_cast<size_t>(b.count), key);
                if (k < static_cast<size_t>(b.count)) {
                    run_end = run_first + static_cast<int32_t>(k) - run.offset;
                } else {
                    const size_t o2 = o + 1 + KeyBound<true>(last_keys_.data() + o + 1, n - o - 1, key);
                    if (o2 == n) {
                        run_end = count;
                    } else {
                        const Block& b2 = *blocks_[o2];
                        const size_t k2 = KeyBound<true>(b2.keys.data(), static_cast<size_t>(b2.count), key);
                        run_end = position(Found{o2, static_cast<int32_t>(k2), -1});
                    }
                }
            }
        } else {
            run = first_where(0, 0, [](int c) { return c <= 0; });
            run_first = position(run);
            run_end = run_first;
            if (run.block < blocks_.size() && run.c == 0) {
                const size_t o = run.block;
                const int32_t k = run.offset + 1;
                run_end = k < counts_[o] ? position(first_where(o, k, [](int c) { return c < 0; }))
                                         : position(first_where(o + 1, 0, [](int c) { return c < 0; }));
            }
        }
        // The station's halving search, its probes answered from the run.
        int32_t lo = 0, hi = count, mid = count / 2;
        for (int probes = 0;;) {
            const int c = mid < run_first ? 1 : (mid < run_end ? 0 : -1);
            if (c < 0) {
                hi = mid;
                if (hi - lo > 1) {
                    mid = lo + (hi - lo) / 2;
                } else {
                    break;
                }
            } else if (c == 0) {
                break;
            } else {
                lo = mid;
                if (hi - lo > 1) {
                    mid = lo + (hi - lo) / 2;
                } else {
                    mid = hi;
                    break;
                }
            }
            if (++probes > 24) break;
        }
        // Most rows go just before the run (no equal key): that entry's block is known.
        if (mid == run_first && run.block < blocks_.size()) {
            InsertInBlock(static_cast<int32_t>(run.block), run.offset, row, key);
        } else if (!InsertAt(mid, row, key)) {
            return 0;
        }
        return mid;
    }

private:
    static constexpr int32_t kBlockEntries = 128;
    struct Block {
        int32_t order = 0;   // position of the block in blocks_ (while the order is not stale)
        int32_t count = 0;
        std::array<IndexKey, kBlockEntries> keys;
        std::array<int32_t, kBlockEntries> rows;
    };
    struct Located {
        Block* block = nullptr;
        int32_t offset = 0;   // 0-based inside the block
        int32_t order = 0;    // the block's place in blocks_
    };
    Located Locate(int32_t position) const;   // 1 .. count_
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
    int32_t BlockStart(int32_t order) const;  // positions before block `order`
    void FenwickAdd(int32_t order, int32_t delta);
    void RebuildCounts();          // the counted tree, after blocks were added or dropped
    int32_t OrderOf(Block* b) const;   // renumbers the blocks first when they moved
    void SplitBlock(int32_t order);
    // Puts the entry at offset 0 .. count of block `order`, splitting a full block first.
    void InsertInBlock(int32_t order, int32_t offset, int32_t row, const IndexKey& key);
    void DropBlock(int32_t order);
    void SetEnds(int32_t order, const Block& b);

    // Blocks come from chunks of the index's own, not one heap allocation each: a large index
    // then lies in a few 2 MB stretches the kernel can back with large pages. Chunks are kept
    // across Reset, so a domain loaded again reuses the memory it already holds.
    struct ChunkFree {
        void operator()(void* p) const;
    };
    Block* NewBlock();
    void FreeBlock(Block* b) { spare_blocks_.push_back(b); }
    std::vector<std::unique_ptr<void, ChunkFree>> chunks_;
    std::vector<size_t> chunk_blocks_;   // blocks each chunk holds
    size_t chunk_ = 0;                   // the chunk handing out blocks
    size_t chunk_used_ = 0;              // blocks handed out from it
    bool large_ = false;                 // sized for a large catalogue: 2 MB chunks from the start
    std::vector<Block*> spare_blocks_;   // blocks dropped since, handed out first

    std::vector<Block*> blocks_;                   // in position order
    std::vector<int32_t> counts_;                  // the blocks' counts, side by side
    std::vector<IndexKey> first_keys_, last_keys_; // the blocks' end keys, side by side
    std::vector<int32_t> last_rows_;               // the rows of the blocks' last entries
    std::vector<int32_t> fenwick_;                 // counts of the blocks, 1-based tree
    mutable std::vector<Block*> block_of_row_;     // row -> its block, nullptr when absent
    int32_t count_ = 0;
    mutable bool order_stale_ = false;   // blocks moved since their order numbers were set
    mutable bool rows_unmapped_ = false; // block_of_row_ not kept since a batch
    void MapRows() const;
};

}  // namespace qvx
