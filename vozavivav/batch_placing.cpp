// Placing a full load's rows in the indexes: the rows a full load stores wait, and are placed in
// each index at once when the load ends (or a reader, change or deletion comes first). The
// batch's distinct values are numbered and sorted, and each row takes the place the index's own
// search would have given it, so the order is exactly that of placing the rows one by one.
#include <algorithm>
#include <array>
#include <cstdint>
#include <atomic>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "vozavivav/index_orders.h"
#include "vozavivav/side_by_side.h"
#include "vozavivav/vozavivav_store.h"

namespace qvx {

namespace {

// The distinct values of one column among a batch of rows, numbered as they are met (open
// addressing over the values).
template <typename Value>
class DistinctValues {
public:
    // The value's number, and whether it is met for the first time.
    std::pair<uint32_t, bool> Find(Value value) {
        // A column often holds one value row after row (an empty user field, a common format).
        if (count_ > 0 && value == last_value_) return {last_id_, false};
        return Look(value);
    }
    uint32_t Count() const { return count_; }
    // Forgets the values; the table keeps its size for the next column.
    void Clear() {
        for (size_t i : used_) slots_[i] = Slot{};
        used_.clear();
        count_ = 0;
    }

private:
    [[gnu::noinline]] std::pair<uint32_t, bool> Look(Value value) {
        last_value_ = value;
        if ((count_ + 1) * 2 > slots_.size()) Grow();
        const size_t mask = slots_.size() - 1;
        for (size_t i = Hash(value) & mask;; i = (i + 1) & mask) {
            Slot& s = slots_[i];
            if (s.id == kFree) {
                s = Slot{value, count_};
                used_.push_back(static_cast<uint32_t>(i));
                last_id_ = count_;
                return {count_++, true};
            }
            if (s.value == value) {
                last_id_ = s.id;
                return {s.id, false};
            }
        }
    }
    static constexpr uint32_t kFree = ~uint32_t{0};
    struct Slot {
        Value value = 0;
        uint32_t id = kFree;
    };
    static size_t Hash(uint64_t v) {
        v ^= v >> 33;
        v *= 0xff51afd7ed558ccdULL;
        v ^= v >> 33;
        return static_cast<size_t>(v);
    }
    void Grow() {
        // A column of a large catalogue numbers millions of values at random places of the
        // table: large pages spare most of the address-cache misses and page faults.
        WorkVector<Slot> old(std::max<size_t>(slots_.size() * 2, 1024));
        old.swap(slots_);
        used_.clear();
        const size_t mask = slots_.size() - 1;
        for (const Slot& s : old) {
            if (s.id == kFree) continue;
            size_t i = Hash(s.value) & mask;
            while (slots_[i].id != kFree) i = (i + 1) & mask;
            slots_[i] = s;
            used_.push_back(static_cast<uint32_t>(i));
        }
    }
    WorkVector<Slot> slots_;
    WorkVector<uint32_t> used_;   // slots taken
    uint32_t count_ = 0;
    Value last_value_ = 0;   // the value last asked for and its number (while count_ > 0)
    uint32_t last_id_ = 0;
};

// A batch of a full load is placed at once from this many rows on.
constexpr size_t kBatchAtOnce = 64;
// A batch from this many rows on (a large catalogue's full load) is placed in several indexes at
// a time, each index's work memory in an arena of large pages. Below it, threads and large pages
// would cost more memory than they save time.
constexpr size_t kLargeBatch = 32768;

// The indexes in the order a batch is placed in them: text indexes first (their distinct values
// are many and are numbered and sorted), dates and bytes last.
constexpr std::array<int, kVozavIvavIndexCount> kPlacingOrder = [] {
    std::array<int, kVozavIvavIndexCount> order{};
    size_t k = 0;
    for (int text = 1; text >= 0; --text) {
        for (int i = 1; i <= kVozavIvavIndexCount; ++i) {
            const IndexOrder o = kIndexOrders[static_cast<size_t>(i)].order;
            if ((o == IndexOrder::IgnoringCase || o == IndexOrder::CodeUnits) == (text == 1)) order[k++] = i;
        }
    }
    return order;
}();

// Threads placing a large batch: the calling one and up to two more. Each holds one index's work
// memory at a time (a few bytes a row, a few dozen for an index of distinct texts), which a
// load's peak counts.
unsigned PlacingThreads() { return SideBySideThreads(3); }

}  // namespace

void VozavIvavStore::FlushPendingRows(int domain) {
    if (domain < 1 || domain > kVozavIvavDomains) return;
    Flush(tables_[static_cast<size_t>(domain)]);
}

void VozavIvavStore::Flush(VozavIvavTable& t) {
    if (t.PendingRows.empty()) return;
    const size_t n = t.PendingRows.size();
    auto place = [&](int i) {
        VozavIvavIndex& ix = t.Index[static_cast<size_t>(i)];
        std::optional<WorkArena> work;
        if (n >= kLargeBatch) work.emplace();
        // Placing at once rewrites the whole index: worth it when the batch is not small beside
        // what the index already holds.
        if (n >= kBatchAtOnce && n * 8 >= static_cast<size_t>(ix.Count()) && PlaceBatch(t, i)) {
            indexes_placed_at_once_.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        ix.BeginBatch();
        for (int32_t row : t.PendingRows) PlaceKeyInIndex(t, i, row, KeyOf(t, i, t.Rows[static_cast<size_t>(row)]));
    };
    // Each index takes the batch on its own, reading only the stored rows and texts: a large
    // batch (a full load) shares the indexes out among a few threads, the text indexes, which
    // take the most work and memory, first.
    const unsigned threads = n >= kLargeBatch ? PlacingThreads() : 1;
    RunSideBySide(kPlacingOrder.size(), threads, [&](size_t k) { place(kPlacingOrder[k]); });
    t.PendingRows.clear();
    t.PendingRows.shrink_to_fit();
}

namespace {
// A value's key and, for a long text, the next 16 bytes of its comparison form and its length up
// to 28 (when its first 27 bytes are plain ASCII, which is that form folded), so that two long
// texts sharing a key are mostly ordered without reading them again.
struct SortedValue {
    uint64_t hi;
    uint32_t lo;
    uint32_t id;
    uint64_t next_hi = 0, next_lo = 0;
    uint32_t length = 0;
    bool ascii = false;
};

// What a long text adds to its key (SortedValue's second part).
struct TextTail {
    uint64_t next_hi = 0, next_lo = 0;
    uint32_t length = 0;
    bool ascii = false;
};

TextTail TailOf(std::string_view v, bool fold) {
    TextTail o;
    const size_t head = std::min<size_t>(v.size(), 27);
    o.ascii = true;
    for (size_t i = 0; i < head; ++i) {
        char c = v[i];
        if (c & 0x80) {
            o.ascii = false;
            break;
        }
        if (fold && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (i < 11) continue;
        const uint64_t byte = static_cast<uint8_t>(c);
        if (i < 19) {
            o.next_hi |= byte << (56 - 8 * (i - 11));
        } else {
            o.next_lo |= byte << (56 - 8 * (i - 19));
        }
    }
    o.length = static_cast<uint32_t>(std::min<size_t>(v.size(), 28));
    return o;
}

// A value's key and its number, to be put in key order.
struct KeyedValue {
    uint64_t hi;
    uint32_t lo;
    uint32_t id;
};

// Puts values in key order (hi, then lo, as unsigned numbers; equal keys in any order). A large
// column is sorted a byte at a time from the key's last byte (a stable pass per byte that
// differs between values), which costs a few steps a value instead of a comparison sort's
// dozens of unforeseeable branches; a small one is sorted by comparison.
// Puts values in the order of their keys of `bytes` bytes (byte_of(v, b): byte 0 the lowest), a
// byte at a time from the lowest, each pass stable; a byte every value shares is passed over. The
// passes go back and forth between the values and a spare row of the same size (left unfilled
// until a pass writes it).
template <typename T, typename ByteOf>
void SortByBytes(WorkVector<T>& values, int bytes, ByteOf&& byte_of) {
    const size_t n = values.size();
    std::vector<std::array<uint32_t, 256>> counts(static_cast<size_t>(bytes));
    for (auto& c : counts) c.fill(0);
    for (const T& v : values) {
        for (int b = 0; b < bytes; ++b) ++counts[static_cast<size_t>(b)][byte_of(v, b)];
    }
    struct Spare {
        T* data;
        size_t n;
        ~Spare() { WorkAllocator<T>().deallocate(data, n); }
    } spare{WorkAllocator<T>().allocate(n), n};
    T* from = values.data();
    T* to = spare.data;
    for (int b = 0; b < bytes; ++b) {
        std::array<uint32_t, 256>& c = counts[static_cast<size_t>(b)];
        if (std::find(c.begin(), c.end(), static_cast<uint32_t>(n)) != c.end()) continue;
        uint32_t at = 0;
        for (uint32_t& k : c) {
            const uint32_t here = k;
            k = at;
            at += here;
        }
        for (size_t i = 0; i < n; ++i) to[c[byte_of(from[i], b)]++] = from[i];
        std::swap(from, to);
    }
    if (from != values.data()) std::copy_n(from, n, values.data());
}

void SortByKey(WorkVector<KeyedValue>& values) {
    if (values.size() < 2048) {
        std::sort(values.begin(), values.end(),
                  [](const KeyedValue& a, const KeyedValue& b) { return a.hi != b.hi ? a.hi < b.hi : a.lo < b.lo; });
        return;
    }
    // Byte 0 is the key's lowest (lo's low byte), byte 11 its highest (hi's high byte).
    SortByBytes(values, 12, [](const KeyedValue& v, int b) {
        return static_cast<uint8_t>(b < 4 ? v.lo >> (8 * b) : v.hi >> (8 * (b - 4)));
    });
}
}  // namespace

namespace {

// Whether a text column of the batch holds many distinct texts: more than half of the first 1,024
// rows' texts differ. Such a column (IDs, descriptions) is numbered by sorting its references,
// which reads and writes memory in order, where a hash table of millions of values is met at
// random; a column of few values keeps the hash table, which then stays in the nearest caches.
bool ManyTexts(const VozavIvavTable& t, ClipText VozavIvavRow::*text) {
    constexpr size_t kSample = 1024;
    if (t.PendingRows.size() < 2 * kSample) return false;
    DistinctValues<uint32_t> seen;
    for (size_t k = 0; k < kSample; ++k) seen.Find(t.Rows[static_cast<size_t>(t.PendingRows[k])].*text);
    return seen.Count() > kSample / 2;
}

// A text reference and where it was met: the held entries' walk first, then the batch.
struct TextAt {
    uint32_t ref;
    uint32_t at;
};

// Puts the references in order, a byte at a time from the lowest (bytes every reference shares
// are skipped).
void SortByRef(WorkVector<TextAt>& values) {
    SortByBytes(values, 4, [](const TextAt& v, int b) { return static_cast<uint8_t>(v.ref >> (8 * b)); });
}

}  // namespace

void VozavIvavStore::NumberTextsBySorting(const VozavIvavTable& t, ClipText VozavIvavRow::*text, int index,
                                          const VozavIvavIndex& ix, WorkVector<int32_t>& holder,
                                          WorkVector<IndexKey>& keys, WorkVector<uint32_t>& held_ids,
                                          WorkVector<uint32_t>& batch_ids) const {
    const VozavIvavRow* rows = t.Rows.data();
    const size_t held = static_cast<size_t>(ix.Count());
    const size_t n = t.PendingRows.size();
    WorkVector<TextAt> refs;
    refs.reserve(held + n);
    WorkVector<int32_t> held_rows;
    held_rows.reserve(held);
    ix.Walk(true, [&](int32_t row) {
        refs.push_back(TextAt{rows[row].*text, static_cast<uint32_t>(held_rows.size())});
        held_rows.push_back(row);
        return true;
    });
    for (size_t k = 0; k < n; ++k) {
        refs.push_back(TextAt{rows[t.PendingRows[k]].*text, static_cast<uint32_t>(held + k)});
    }
    SortByRef(refs);
    // Each reference once, in the order the text buffer holds them (so their keys are read in
    // order too); every entry takes its text's number.
    held_ids.resize(held);
    batch_ids.resize(n);
    auto row_at = [&](uint32_t at) { return at < held ? held_rows[at] : t.PendingRows[at - held]; };
    for (size_t k = 0; k < refs.size();) {
        const uint32_t ref = refs[k].ref;
        const auto id = static_cast<uint32_t>(holder.size());
        const int32_t row = row_at(refs[k].at);
        holder.push_back(row);
        keys.push_back(KeyOf(t, index, rows[row]));
        for (; k < refs.size() && refs[k].ref == ref; ++k) {
            const uint32_t at = refs[k].at;
            (at < held ? held_ids[at] : batch_ids[at - held]) = id;
        }
    }
}

bool VozavIvavStore::PlaceBatch(VozavIvavTable& t, int index) {
    VozavIvavIndex& ix = t.Index[static_cast<size_t>(index)];
    const IndexOrdering& s = kIndexOrders[static_cast<size_t>(index)];
    // Each distinct value once: rows with the same text hold the same reference, rows with the
    // same date or byte the same number. The working memory is given back stage by stage, so
    // that a large load's peak stays near what the store holds.
    ClipText VozavIvavRow::*text = IndexTextField(index);
    WorkVector<int32_t> holder;     // a row holding each value
    WorkVector<IndexKey> keys;      // each value's key
    WorkVector<uint32_t> held_ids, batch_ids;
    const size_t n = t.PendingRows.size();
    auto number_values = [&](auto& values, auto&& value_of) {
        const VozavIvavRow* rows = t.Rows.data();
        // A value met for the first time keeps a row that holds it and its key (rarely, beside
        // the rows that only look their value up).
        auto first_met = [&](int32_t row) {
            holder.push_back(row);
            keys.push_back(KeyOf(t, index, rows[row]));
        };
        held_ids.reserve(static_cast<size_t>(ix.Count()));
        ix.Walk(true, [&](int32_t row) {
            const auto [id, fresh] = values.Find(value_of(rows[row]));
            if (fresh) first_met(row);
            held_ids.push_back(id);
            return true;
        });
        batch_ids.resize(n);
        const int32_t* pending = t.PendingRows.data();
        for (size_t k = 0; k < n; ++k) {
            const int32_t row = pending[k];
            const auto [id, fresh] = values.Find(value_of(rows[row]));
            if (fresh) first_met(row);
            batch_ids[k] = id;
        }
    };
    WorkVector<TextTail> tails;   // what each long text adds to its key, when worked out in order
    if (text && ManyTexts(t, text)) {
        NumberTextsBySorting(t, text, index, ix, holder, keys, held_ids, batch_ids);
        // Long texts that share a key are told apart by their tails: read now, in the order the
        // texts lie, rather than later in the scattered order of their keys.
        const bool fold = s.order == IndexOrder::IgnoringCase;
        tails.resize(keys.size());
        for (size_t id = 0; id < keys.size(); ++id) {
            if (!keys[id].Complete()) tails[id] = TailOf(t.Texts.Text(t.Rows[static_cast<size_t>(holder[id])].*text), fold);
        }
    } else if (text) {
        DistinctValues<uint32_t> values;
        number_values(values, [&](const VozavIvavRow& r) { return r.*text; });
    } else {
        DistinctValues<uint64_t> values;
        number_values(values, [&](const VozavIvavRow& r) -> uint64_t {
            return s.order == IndexOrder::Date ? OrderedDouble(IndexDateField(index, r).Serial()) : IndexByteField(index, r);
        });
    }

    // The values in the keeper's order: by key, and in full where two long texts share a key.
    auto compare = [&](const SortedValue& a, const SortedValue& b) {
        if (a.hi != b.hi) return a.hi < b.hi ? -1 : 1;
        if (a.lo != b.lo) return a.lo < b.lo ? -1 : 1;
        if ((a.lo & 0xFF) < IndexKey::kTextKeyBytes) return 0;
        if (a.ascii && b.ascii) {
            if (a.next_hi != b.next_hi) return a.next_hi < b.next_hi ? -1 : 1;
            if (a.next_lo != b.next_lo) return a.next_lo < b.next_lo ? -1 : 1;
            if (a.length != b.length) return a.length < b.length ? -1 : 1;
            if (a.length < 28) return 0;
        }
        const int full = CompareInFull(t, index, t.Rows[static_cast<size_t>(holder[a.id])],
                                       t.Rows[static_cast<size_t>(holder[b.id])]);
        return s.descending ? -full : full;
    };
    const size_t distinct = keys.size();
    WorkVector<uint32_t> rank(distinct);
    WorkVector<IndexKey> rank_keys;
    {
        // The values by key first (sixteen bytes each, compared as two numbers), then each run of
        // long texts that share their key in full.
        WorkVector<KeyedValue> order;
        order.reserve(distinct);
        for (uint32_t id = 0; id < distinct; ++id) order.push_back(KeyedValue{keys[id].hi, keys[id].lo, id});
        SortByKey(order);
        const bool fold = s.order == IndexOrder::IgnoringCase;
        auto sorted_value = [&](const KeyedValue& v) {
            const TextTail tail =
                tails.empty() ? TailOf(t.Texts.Text(t.Rows[static_cast<size_t>(holder[v.id])].*text), fold) : tails[v.id];
            return SortedValue{v.hi, v.lo, v.id, tail.next_hi, tail.next_lo, tail.length, tail.ascii};
        };
        // Equal values share a rank, and their key.
        std::vector<SortedValue> tie;
        const VozavIvavRow* rows = t.Rows.data();
        for (size_t k = 0; k < distinct;) {
            size_t e = k + 1;
            while (e < distinct && order[e].hi == order[k].hi && order[e].lo == order[k].lo) ++e;
            const IndexKey key{order[k].hi, order[k].lo};
            if (e - k == 1 || !text || key.Complete()) {
                rank_keys.push_back(key);
                for (size_t j = k; j < e; ++j) rank[order[j].id] = static_cast<uint32_t>(rank_keys.size() - 1);
            } else {
                tie.clear();
                for (size_t j = k; j < e; ++j) {
                    // The members lie scattered: what they add to their key is asked for ahead
                    // (without the tails worked out in order, their rows and then their texts,
                    // each step once the one before it has had time to arrive).
                    if (!tails.empty()) {
                        if (j + 8 < e) __builtin_prefetch(&tails[order[j + 8].id]);
                    } else {
                        if (j + 16 < e) __builtin_prefetch(&holder[order[j + 16].id]);
                        if (j + 8 < e) __builtin_prefetch(&(rows[holder[order[j + 8].id]].*text));
                        if (j + 4 < e) __builtin_prefetch(t.Texts.Head(rows[holder[order[j + 4].id]].*text));
                    }
                    tie.push_back(sorted_value(order[j]));
                }
                std::sort(tie.begin(), tie.end(), [&](const SortedValue& a, const SortedValue& b) { return compare(a, b) < 0; });
                for (size_t m = 0; m < tie.size(); ++m) {
                    if (m == 0 || compare(tie[m - 1], tie[m]) != 0) rank_keys.push_back(key);
                    rank[tie[m].id] = static_cast<uint32_t>(rank_keys.size() - 1);
                }
            }
            k = e;
        }
    }
    const auto ranks = static_cast<uint32_t>(rank_keys.size());
    // Values an end rule sends to the end keep the order they came in only while they are the
    // greatest; otherwise (a kill date after the one kept last) the index is not in plain order.
    IndexKey end_key{};
    bool has_end = true;
    switch (s.end) {
        case IndexEndRule::None: has_end = false; break;
        case IndexEndRule::EmptyText: end_key = kEmptyTextKey; break;
        case IndexEndRule::KillDateUnset: end_key = NumberKey(OrderedDouble(DateSerial(2027, 12, 31).Serial())); break;
        case IndexEndRule::ByteZero: end_key = IndexByteKey(s, 0); break;
        case IndexEndRule::ByteOne: end_key = IndexByteKey(s, 1); break;
    }
    bool last_at_end = false;
    if (has_end) {
        for (uint32_t r = 0; r < ranks; ++r) {
            if (rank_keys[r] != end_key) continue;
            if (r != ranks - 1) return false;
            last_at_end = true;
        }
    }
    for (uint32_t& id : batch_ids) id = rank[id];
    for (uint32_t& id : held_ids) id = rank[id];
    WorkVector<int32_t>().swap(holder);
    WorkVector<IndexKey>().swap(keys);
    WorkVector<uint32_t>().swap(rank);
    return ix.PlaceBatch(t.PendingRows, batch_ids, rank_keys, held_ids, last_at_end);
}

}  // namespace qvx
