// The row of an ID: each domain's map from a clip's ID to its row, kept beside the rows (entered
// as a row is stored, taken out as it is deleted, made anew as it fills), so that an ID stands in
// at most one row, also while a full list or a bulk file loads.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vozavivav/vozavivav_store.h"

namespace qvx {

namespace {

// The hash the ID lookup places a ClipID8 by: the texts' own, eight bytes at a time.
uint64_t IdHash(std::string_view id) { return ClipTexts::Hash(id); }
constexpr int32_t kIdTakenOut = -1;

// An ID slot's parts: the row in the low row_bits bits, above them (below the sign bit, which
// marks a taken-out row) a tag of the ID's hash. The tag is taken from the hash's top bits and
// the slot from its low bits, so the two are apart.
uint32_t IdRowMask(int row_bits) { return row_bits >= 31 ? 0x7FFFFFFFu : (uint32_t{1} << row_bits) - 1; }
uint32_t IdTag(uint64_t hash, int row_bits) {
    return static_cast<uint32_t>(hash >> 32) & 0x7FFFFFFFu & ~IdRowMask(row_bits);
}

}  // namespace

int32_t VozavIvavStore::LookUpId(const VozavIvavTable& t, std::string_view id) {
    return LookUpId(t, id, IdHash(id));
}

int32_t VozavIvavStore::LookUpId(const VozavIvavTable& t, std::string_view id, uint64_t id_hash) {
    if (t.RowOfIdSlots == 0) return 0;
    const auto* slots = reinterpret_cast<const int32_t*>(t.RowOfId.data());
    const size_t mask = t.RowOfIdSlots - 1;
    const uint32_t rows = IdRowMask(t.IdRowBits);
    const uint32_t want = IdTag(id_hash, t.IdRowBits);
    for (size_t i = id_hash & mask;; i = (i + 1) & mask) {
        const int32_t s = slots[i];
        if (s == 0) return 0;
        // Another ID's tag (or a taken-out mark) is passed without reading its row.
        if (s == kIdTakenOut || (static_cast<uint32_t>(s) & ~rows) != want) continue;
        const auto r = static_cast<int32_t>(static_cast<uint32_t>(s) & rows);
        if (t.Texts.Text(t.Rows[static_cast<size_t>(r)].KeyID) == id) return r;
    }
}

void VozavIvavStore::PrefetchId(const VozavIvavTable& t, uint64_t id_hash) {
    if (t.RowOfIdSlots != 0) __builtin_prefetch(t.RowOfId.data() + (id_hash & (t.RowOfIdSlots - 1)) * sizeof(int32_t));
}

void VozavIvavStore::EnterEveryId(VozavIvavTable& t) {
    // Twice the rows it holds (taken-out marks left behind), and every stored row entered again
    // in row order, which reads the rows and their IDs (stored in the same order) one after
    // another rather than where the old slots sent it.
    size_t size = 64;
    while (size < (static_cast<size_t>(t.RowCount) + 1) * 2) size *= 2;
    t.RowOfId.Fresh(size * sizeof(int32_t), size >= 4096);
    t.RowOfIdSlots = size;
    t.RowOfIdUsed = 0;
    auto* slots = reinterpret_cast<int32_t*>(t.RowOfId.data());
    const size_t mask = size - 1;
    for (size_t r = 1; r < t.Rows.size(); ++r) {
        const VozavIvavRow& row = t.Rows[r];
        if (!row.InUse) continue;
        const uint64_t h = IdHash(t.Texts.Text(row.KeyID));
        size_t i = h & mask;
        while (slots[i] != 0) i = (i + 1) & mask;
        slots[i] = static_cast<int32_t>(IdTag(h, t.IdRowBits) | static_cast<uint32_t>(r));
        ++t.RowOfIdUsed;
    }
}

void VozavIvavStore::EnterId(VozavIvavTable& t, int32_t row, uint64_t id_hash) {
    if ((t.RowOfIdUsed + 1) * 4 > t.RowOfIdSlots * 3) {
        // The row is stored already: the map made anew holds it.
        EnterEveryId(t);
        return;
    }
    auto* slots = reinterpret_cast<int32_t*>(t.RowOfId.data());
    const size_t mask = t.RowOfIdSlots - 1;
    size_t i = id_hash & mask;
    while (slots[i] > 0) i = (i + 1) & mask;
    if (slots[i] == 0) ++t.RowOfIdUsed;
    slots[i] = static_cast<int32_t>(IdTag(id_hash, t.IdRowBits) | static_cast<uint32_t>(row));
}

void VozavIvavStore::TakeOutId(VozavIvavTable& t, int32_t row) {
    if (t.RowOfIdSlots == 0) return;
    auto* slots = reinterpret_cast<int32_t*>(t.RowOfId.data());
    const size_t mask = t.RowOfIdSlots - 1;
    const uint32_t rows = IdRowMask(t.IdRowBits);
    for (size_t i = IdHash(t.Texts.Text(t.Rows[static_cast<size_t>(row)].KeyID)) & mask;; i = (i + 1) & mask) {
        const int32_t s = slots[i];
        if (s == 0) return;
        if (s > 0 && (static_cast<uint32_t>(s) & rows) == static_cast<uint32_t>(row)) {
            slots[i] = kIdTakenOut;
            return;
        }
    }
}

}  // namespace qvx
