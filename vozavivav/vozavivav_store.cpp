#include "vozavivav/vozavivav_store.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <cmath>
#include <memory>
#include <optional>

#include "core/text_utils.h"
#include "platform/services.h"
#include "text/text_order.h"
#include "vozavivav/large_pages.h"
#include "vozavivav/index_specs.h"

namespace qvx {

namespace {

// Sort key (SpotBase column 0..20) -> index.
constexpr std::array<int, 21> kIndexOfSortKey = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                                 12, 13, 20, 21, 14, 15, 16, 17, 18, 19};

// Every text field of a row, the KeyID first.
constexpr std::array<ClipText VozavIvavRow::*, 18> kRowTexts = {
    &VozavIvavRow::KeyID,  &VozavIvavRow::Code,     &VozavIvavRow::Description,  &VozavIvavRow::Duration,
    &VozavIvavRow::Start,  &VozavIvavRow::Family,   &VozavIvavRow::Agency,       &VozavIvavRow::ClipType,
    &VozavIvavRow::VideoFormat, &VozavIvavRow::Link, &VozavIvavRow::CodecRecorded, &VozavIvavRow::UserName,
    &VozavIvavRow::UF1,    &VozavIvavRow::UF2,      &VozavIvavRow::UF3,          &VozavIvavRow::UF4,
    &VozavIvavRow::Department, &VozavIvavRow::Title};
constexpr std::array<std::string VozavIvavClip::*, 18> kClipTexts = {
    &VozavIvavClip::KeyID,  &VozavIvavClip::Code,     &VozavIvavClip::Description,  &VozavIvavClip::Duration,
    &VozavIvavClip::Start,  &VozavIvavClip::Family,   &VozavIvavClip::Agency,       &VozavIvavClip::ClipType,
    &VozavIvavClip::VideoFormat, &VozavIvavClip::Link, &VozavIvavClip::CodecRecorded, &VozavIvavClip::UserName,
    &VozavIvavClip::UF1,    &VozavIvavClip::UF2,      &VozavIvavClip::UF3,          &VozavIvavClip::UF4,
    &VozavIvavClip::Department, &VozavIvavClip::Title};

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

DateValue LocalNowAsDate(const platform::Clock& clock) {
    return DateTimeOf(clock.LocalNow());
}

int KeyOrder(const IndexKey& a, const IndexKey& b) {
    if (a.hi != b.hi) return a.hi < b.hi ? -1 : 1;
    if (a.lo != b.lo) return a.lo < b.lo ? -1 : 1;
    return 0;
}

// A term's value without the apostrophe that closes the term and without blanks at both ends.
// Apostrophes inside the value stay: the clips' texts keep theirs, so "O'Neill" finds "O'Neill"
// and not "O Neill".
std::string CleanFilterValue(std::string_view v) {
    v = Trim(v);
    if (!v.empty() && v.back() == '\'') v.remove_suffix(1);
    return std::string(Trim(v));
}

// Eight plain ASCII bytes with their capitals made small letters (each byte below 0x80, so no
// sum below carries into the next byte).
uint64_t FoldAsciiWord(uint64_t w) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    const uint64_t from_a = w + kOnes * (0x80 - 'A');        // high bit: at least 'A'
    const uint64_t past_z = w + kOnes * (0x80 - 'Z' - 1);    // high bit: past 'Z'
    const uint64_t capitals = from_a & ~past_z & (kOnes * 0x80);
    return w | (capitals >> 2);
}

uint8_t AsciiLower(char c) {
    const auto b = static_cast<uint8_t>(c);
    return b >= 'A' && b <= 'Z' ? static_cast<uint8_t>(b + 32) : b;
}

// Whether text, its capitals A..Z made small, holds the plain (ASCII, folded) pattern at text.
bool PlainSameAt(const char* text, std::string_view folded) {
    for (size_t k = 0; k < folded.size(); ++k) {
        if (AsciiLower(text[k]) != static_cast<uint8_t>(folded[k])) return false;
    }
    return true;
}

// The case-free prefix and contains tests for a plain pattern (already folded): no other
// character folds to a plain one and every plain character is one byte, so the row's text is
// matched as it stands, without folding it into a copy.
bool PlainStartsWith(std::string_view text, std::string_view folded) {
    return text.size() >= folded.size() && PlainSameAt(text.data(), folded);
}

bool PlainContains(std::string_view text, std::string_view folded) {
    if (folded.empty()) return true;
    if (text.size() < folded.size()) return false;
    const size_t last = text.size() - folded.size();
    const auto first = static_cast<uint8_t>(folded[0]);
    const std::string_view rest = folded.substr(1);
    const char* d = text.data();
    size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Eight bytes at a time, looking for the first character in both cases: a byte with the
        // 0x20 bit set equals a small letter only as that letter or its capital.
        constexpr uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
        const uint64_t either = first >= 'a' && first <= 'z' ? kOnes * 0x20 : 0;
        const uint64_t want = kOnes * first;
        for (; i + 8 <= text.size() && i <= last; i += 8) {
            uint64_t w;
            std::memcpy(&w, d + i, 8);
            const uint64_t x = (w | either) ^ want;
            // A zero byte of x marks a candidate (a byte above one may be marked in error: each
            // candidate is tested again).
            for (uint64_t hits = (x - kOnes) & ~x & kHigh; hits != 0; hits &= hits - 1) {
                const size_t at = i + static_cast<size_t>(__builtin_ctzll(hits) >> 3);
                if (at > last) break;
                if (AsciiLower(d[at]) == first && PlainSameAt(d + at + 1, rest)) return true;
            }
        }
    }
    for (; i <= last; ++i) {
        if (AsciiLower(d[i]) == first && PlainSameAt(d + i + 1, rest)) return true;
    }
    return false;
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool AsciiMatchAt(std::string_view text, size_t pos, std::string_view upper_word) {
    if (pos + upper_word.size() > text.size()) return false;
    for (size_t i = 0; i < upper_word.size(); ++i) {
        if (Upper(text[pos + i]) != upper_word[i]) return false;
    }
    return true;
}

bool AsciiContains(std::string_view text, std::string_view upper_word) {
    for (size_t p = 0; p + upper_word.size() <= text.size(); ++p) {
        if (AsciiMatchAt(text, p, upper_word)) return true;
    }
    return false;
}

// The column flags a term head (column word and joiner) names: every flag whose word and joiner
// the head contains, as the station reads filter texts ("IDTYPE LIKE '" names TYPE LIKE).
VozavIvavFilterFlags FlagsOfHead(std::string_view head) {
    VozavIvavFilterFlags f;
    f.AllRows = false;
    auto has = [&](std::string_view word, std::string_view joiner) {
        return AsciiContains(head, std::string(word) + std::string(joiner));
    };
    constexpr std::string_view like = " LIKE '", eq = " = '";
    f.CodeLike = has("CODE", like);
    f.DescriptionLike = has("DESCRIPTION", like);
    f.FamilyLike = has("FAMILY", like);
    f.AgencyLike = has("AGENCY", like);
    f.AgencyEquals = has("AGENCY", eq);
    f.TypeLike = has("TYPE", like);
    f.TypeEquals = has("TYPE", eq);
    f.RecDateLike = has("RECDATE", like);
    f.DurLike = has("DUR", like);
    f.UF1Like = has("UF1", like);
    f.UF2Like = has("UF2", like);
    f.UF3Like = has("UF3", like);
    f.UF4Like = has("UF4", like);
    f.DepLike = has("DEP", like);
    f.TitleLike = has("TITLE", like);
    return f;
}

void MergeFlags(VozavIvavFilterFlags& into, const VozavIvavFilterFlags& f) {
    into.CodeLike |= f.CodeLike;
    into.DescriptionLike |= f.DescriptionLike;
    into.FamilyLike |= f.FamilyLike;
    into.AgencyLike |= f.AgencyLike;
    into.AgencyEquals |= f.AgencyEquals;
    into.TypeLike |= f.TypeLike;
    into.TypeEquals |= f.TypeEquals;
    into.RecDateLike |= f.RecDateLike;
    into.DurLike |= f.DurLike;
    into.UF1Like |= f.UF1Like;
    into.UF2Like |= f.UF2Like;
    into.UF3Like |= f.UF3Like;
    into.UF4Like |= f.UF4Like;
    into.DepLike |= f.DepLike;
    into.TitleLike |= f.TitleLike;
}

// A term head at pos: a column word (no blanks) followed by " LIKE '" or " = '". Returns the
// length of the head, 0 when there is none.
size_t HeadAt(std::string_view text, size_t pos) {
    size_t p = pos;
    while (p < text.size() && text[p] != ' ') ++p;
    if (p == pos) return 0;
    if (AsciiMatchAt(text, p, " LIKE '")) return p + 7 - pos;
    if (AsciiMatchAt(text, p, " = '")) return p + 4 - pos;
    return 0;
}

}  // namespace

int IndexOfSortKey(int sort_key) {
    if (sort_key < 0 || sort_key > 20) return 0;
    return kIndexOfSortKey[static_cast<size_t>(sort_key)];
}

const VozavIvavRow* VozavIvavTable::Row(int32_t row) const {
    if (row < 0 || static_cast<size_t>(row) >= Rows.size()) return nullptr;
    return &Rows[static_cast<size_t>(row)];
}

std::optional<VozavIvavRowView> VozavIvavTable::ReadRow(int32_t row) const {
    const VozavIvavRow* r = Row(row);
    if (!r) return std::nullopt;
    return VozavIvavRowView(*r, Texts);
}

VozavIvavClip VozavIvavTable::Clip(int32_t row) const {
    const auto view = ReadRow(row);
    return view ? view->Values() : VozavIvavClip{};
}

VozavIvavClip VozavIvavRowView::Values() const {
    if (clip_) return *clip_;
    VozavIvavClip c;
    c.InUse = row_->InUse;
    c.MatchesFilter = row_->MatchesFilter;
    for (size_t f = 0; f < kRowTexts.size(); ++f) c.*kClipTexts[f] = std::string(texts_->Text(row_->*kRowTexts[f]));
    c.KillDate = row_->KillDate;
    c.RecordDate = row_->RecordDate;
    c.Status = row_->Status;
    c.IDType = row_->IDType;
    c.IDTypeFlags = row_->IDTypeFlags;
    return c;
}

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

DateValue VozavIvavStore::NowAsDate() const {
    // A full load stores thousands of rows within one millisecond of the clock: the local time
    // (a time-zone conversion on the station's clock) is read once for all of them, and is what
    // reading it for each row would give within that millisecond.
    const int64_t ms = clock_.NowMs();
    if (!now_read_once_ || ms != now_read_ms_) {
        now_read_ = LocalNowAsDate(clock_);
        now_read_ms_ = ms;
        now_read_once_ = true;
    }
    return now_read_;
}

VozavIvavStore::VozavIvavStore(const platform::Clock& clock, platform::Services* services,
                               VideoStandard standard, VozavIvavStoreSite& site)
    : clock_(clock), services_(services), standard_(standard), site_(site) {}

VozavIvavStore::~VozavIvavStore() = default;

VozavIvavTable* VozavIvavStore::Mutable(int domain) {
    if (domain < 1 || domain > kVozavIvavDomains) return nullptr;
    return &tables_[static_cast<size_t>(domain)];
}

const VozavIvavTable* VozavIvavStore::Table(int domain) const {
    if (domain < 1 || domain > kVozavIvavDomains) return nullptr;
    // Placing a pending batch changes no stored row, only completes the indexes.
    const_cast<VozavIvavStore*>(this)->FlushPendingRows(domain);
    return &tables_[static_cast<size_t>(domain)];
}

uint64_t VozavIvavStore::Changes(int domain) const {
    if (domain < 1 || domain > kVozavIvavDomains) return 0;
    return tables_[static_cast<size_t>(domain)].Changes;
}

ServerDomain* VozavIvavStore::DomainRecord(int domain) const {
    return site_.StoreDomain(domain);
}

void VozavIvavStore::AllocateVozavIvav(
    const std::array<int32_t, kVozavIvavDomains + 1>& capacity) {
    for (int d = 1; d <= kVozavIvavDomains; ++d) {
        VozavIvavTable& t = tables_[static_cast<size_t>(d)];
        t.Capacity = std::max(capacity[static_cast<size_t>(d)], 0);
        t.Rows.clear();
        // Room for the whole capacity is set aside once (the memory is only taken as rows are
        // stored), so a full load never moves the rows it has stored.
        t.Rows.reserve(static_cast<size_t>(t.Capacity) + 1);
        // A large catalogue's rows take tens of megabytes, first touched while a full list
        // loads: large pages spare the load most of its page faults.
        AdviseLargePages(t.Rows.data(), t.Rows.capacity() * sizeof(VozavIvavRow));
        t.RowGeneration.reserve(static_cast<size_t>(t.Capacity) + 1);
        t.View.assign(1, 0);
        t.Shown.clear();
        t.Shown.reserve(static_cast<size_t>(t.Capacity) + 1);
        for (int i = 2; i <= kVozavIvavIndexCount; ++i) t.Index[static_cast<size_t>(i)].ShareChunksWith(t.Index[1]);
        for (int i = 1; i <= kVozavIvavIndexCount; ++i) t.Index[static_cast<size_t>(i)].Reset(t.Capacity);
        t.RowCount = t.ViewCount = t.AppendCount = 0;
        t.RowOfId.Release();
        t.RowOfIdSlots = 0;
        t.RowOfIdUsed = 0;
        // An ID slot keeps the bits above the highest row for a tag of the ID's hash.
        t.IdRowBits = std::bit_width(static_cast<uint32_t>(t.Capacity));
        t.Texts.Clear();
        t.DroppedTexts = 0;
        t.FreeRows = {};
        t.HighRow = 0;
        t.ViewSortKey = -1;
    }
}

void VozavIvavStore::ReadRecordTexts(int domain, const VozavIvavTable& t, const VozavIvavId& rec,
                                     RecordTexts& out) const {
    const ServerDomain* sd = DomainRecord(domain);
    const bool long_id = sd && sd->LongIDs;
    // A plain ASCII ID reads the same in the station's code page and as UTF-8.
    auto as_utf8 = [](const std::string& bytes, std::string& converted) -> std::string_view {
        if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; })) return bytes;
        converted = Windows1252ToUtf8(bytes);
        return converted;
    };
    out.text = {rec.ID,
                long_id ? std::string_view(rec.ExtID) : as_utf8(rec.ID, out.code),
                rec.Description,
                rec.Duration,
                rec.SOM,
                long_id ? std::string_view(rec.ExtFamilyID) : as_utf8(rec.FamilyID, out.family),
                rec.Agency,
                rec.ClipType,
                rec.VideoFormat,
                rec.Link,
                rec.CodecRecorded,
                rec.UserName,
                rec.UF1,
                rec.UF2,
                rec.UF3,
                rec.UF4,
                rec.Department,
                rec.Title};
    for (size_t f = 0; f < out.text.size(); ++f) {
        // The ID is hashed even when empty: the ID map finds it by that hash.
        if (f > 0 && out.text[f].empty()) continue;
        out.hash[f] = IdHash(out.text[f]);
        t.Texts.Prefetch(out.hash[f]);
    }
    PrefetchId(t, out.hash[0]);
}

VozavIvavRow VozavIvavStore::BuildRow(VozavIvavTable& t, const VozavIvavId& rec, const RecordTexts& texts) const {
    VozavIvavRow r;
    r.InUse = true;
    // The texts are entered in the order of the row's fields.
    for (size_t f = 0; f < kRowTexts.size(); ++f) {
        if (!texts.text[f].empty()) r.*kRowTexts[f] = t.Texts.Intern(texts.text[f], texts.hash[f]);
    }
    r.KillDate = rec.KillDate;
    r.Status = r.KillDate < NowAsDate() ? 1 : 0;
    r.IDType = rec.OwnParent ? 0 : 1;
    r.IDTypeFlags = rec.IDTypeFlags;
    r.RecordDate = rec.RecordDate;
    return r;
}

void VozavIvavStore::GatherTexts(VozavIvavTable& t) {
    // Texts no row refers to any more (changed or deleted clips) are dropped by copying the live
    // ones into a fresh store; the indexes hold keys and row numbers only, so they stay as they are.
    ClipTexts fresh;
    for (VozavIvavRow& r : t.Rows) {
        if (!r.InUse) continue;
        for (ClipText VozavIvavRow::*f : kRowTexts) r.*f = fresh.Intern(t.Texts.Text(r.*f));
    }
    t.Texts = std::move(fresh);
    t.DroppedTexts = 0;
}

void VozavIvavStore::NoteDroppedTexts(VozavIvavTable& t, size_t n) {
    t.DroppedTexts += n;
    // Gathering costs a pass over the rows; it comes only once as many references were given up
    // as the rows hold, so each change pays a fixed share of it.
    if (t.DroppedTexts > static_cast<size_t>(t.RowCount) * kRowTexts.size() + 1024) GatherTexts(t);
}

IndexKey VozavIvavStore::KeyOf(const VozavIvavTable& t, int index, const VozavIvavRow& row) const {
    const IndexSpec& s = kIndexSpecs[static_cast<size_t>(index)];
    switch (s.order) {
        case IndexOrder::IgnoringCase:
        case IndexOrder::CodeUnits: {
            // Plain ASCII (nearly every key) is folded in place, eight bytes at a time, without
            // building a string.
            const std::string_view text = t.Texts.Text(row.*IndexTextField(index));
            const bool fold = s.order == IndexOrder::IgnoringCase;
            const size_t n = std::min<size_t>(text.size(), 16);
            // Empty texts of an index that keeps them last take the greatest key.
            if (n == 0 && s.end == IndexEndRule::EmptyText) return kEmptyTextKey;
            if constexpr (std::endian::native == std::endian::little) {
                uint64_t w[2] = {0, 0};
                if (n > 0) std::memcpy(w, text.data(), n);
                if (((w[0] | w[1]) & 0x8080808080808080ULL) == 0) {
                    if (fold) {
                        w[0] = FoldAsciiWord(w[0]);
                        w[1] = FoldAsciiWord(w[1]);
                    }
                    // The key's bytes in order, high first: the first eight, then three more and
                    // the length.
                    return IndexKey{__builtin_bswap64(w[0]),
                                    (__builtin_bswap32(static_cast<uint32_t>(w[1])) & 0xFFFFFF00u) |
                                        static_cast<uint32_t>(std::min<size_t>(n, IndexKey::kTextKeyBytes))};
                }
            }
            char buf[16];
            size_t i = 0;
            for (; i < n && !(text[i] & 0x80); ++i) {
                const char c = text[i];
                buf[i] = fold && c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
            }
            if (i == n) return TextKey(std::string_view(buf, n));
            return TextKey(fold ? FoldForOrder(text, 16) : CodeUnitForm(text, 16));
        }
        case IndexOrder::Date: return NumberKey(OrderedDouble(IndexDateField(index, row).Serial()));
        case IndexOrder::Byte: return IndexByteKey(s, IndexByteField(index, row));
    }
    return {};
}

int VozavIvavStore::CompareInFull(const VozavIvavTable& t, int index, const VozavIvavRow& value,
                                  const VozavIvavRow& probe) const {
    // One text is held once: the same reference is the same text, read or not.
    ClipText VozavIvavRow::*f = IndexTextField(index);
    if (value.*f == probe.*f) return 0;
    full_comparisons_.fetch_add(1, std::memory_order_relaxed);
    const std::string_view a = t.Texts.Text(value.*f), b = t.Texts.Text(probe.*f);
    const bool fold = kIndexSpecs[static_cast<size_t>(index)].order == IndexOrder::IgnoringCase;
    // Plain ASCII (nearly every clip text) orders by its bytes, capitals folded for the case-free
    // order; the first other character hands the whole comparison to the full rules.
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if ((x | y) & 0x80) return fold ? CompareIgnoringCase(a, b) : CompareCodeUnits(a, b);
        if (fold) {
            if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
            if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        }
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

void VozavIvavStore::PlaceInIndex(VozavIvavTable& t, int index, int32_t row, bool new_row) {
    if (!new_row && row > 0) t.Index[static_cast<size_t>(index)].Remove(row);
    PlaceKeyInIndex(t, index, row, KeyOf(t, index, t.Rows[static_cast<size_t>(row)]));
}

void VozavIvavStore::PlaceKeyInIndex(VozavIvavTable& t, int index, int32_t row, const IndexKey& key) {
    VozavIvavIndex& ix = t.Index[static_cast<size_t>(index)];
    const int32_t count = ix.Count() + 1;
    const IndexSpec& s = kIndexSpecs[static_cast<size_t>(index)];
    // The end rules are read from the key, so that the row itself is read only when a long text
    // must be compared in full.
    bool to_end = count == 1;
    switch (s.end) {
        case IndexEndRule::None: break;
        case IndexEndRule::EmptyText: to_end |= key == kEmptyTextKey; break;
        case IndexEndRule::KillDateUnset:
            to_end |= key == NumberKey(OrderedDouble(DateSerial(2027, 12, 31).Serial()));
            break;
        case IndexEndRule::ByteZero: to_end |= key == IndexByteKey(s, 0); break;
        case IndexEndRule::ByteOne: to_end |= key == IndexByteKey(s, 1); break;
    }
    if (to_end) {
        ix.InsertAt(count, row, key);
        return;
    }
    if (index == 4) {
        // The kill-date index is not in order throughout: the end rule appends 31 December 2027
        // behind any later date, so the keeper's probes are made one by one there.
        const int32_t position = ix.SearchPosition(
            count, [&](const int32_t&, const IndexKey& probe_key) { return KeyOrder(key, probe_key); },
            [](const IndexKey&, const IndexKey&) { return 0; });
        ix.InsertAt(position, row, key);
        return;
    }
    // The probe's row is read only when two long texts share their key prefix.
    const VozavIvavRow& r = t.Rows[static_cast<size_t>(row)];
    ix.PlaceInOrder(row, key, [&](int32_t probe_row) {
        const int c = CompareInFull(t, index, r, t.Rows[static_cast<size_t>(probe_row)]);
        return s.descending ? -c : c;
    });
}

void VozavIvavStore::AddOrUpdateVozavIvavId(int domain, const VozavIvavId& record) {
    VozavIvavTable* t = Mutable(domain);
    if (!t) return;
    const ServerDomain* sd = DomainRecord(domain);
    const bool full_load = sd && sd->ListInProgress;

    // The ID's hash serves the lookup, the row's KeyID text and the ID map's entry.
    RecordTexts texts;
    ReadRecordTexts(domain, *t, record, texts);
    const uint64_t id_hash = texts.hash[0];
    int32_t number = LookUpId(*t, record.ID, id_hash);
    const bool is_new = number == 0;
    if (is_new) {
        number = t->FreeRows.empty() ? t->HighRow + 1 : t->FreeRows.top();
        if (number >= t->Capacity) {
            Overflow(domain, *t);
            return;
        }
        if (full_load) t->AppendCount = std::max(t->AppendCount, number);
    }
    VozavIvavRow row = BuildRow(*t, record, texts);

    if (t->RowGeneration.size() == static_cast<size_t>(number)) {
        t->RowGeneration.push_back(t->LoadGeneration);   // the next row of a load, nearly always
    } else {
        if (t->RowGeneration.size() < static_cast<size_t>(number)) t->RowGeneration.resize(static_cast<size_t>(number) + 1);
        t->RowGeneration[static_cast<size_t>(number)] = t->LoadGeneration;
    }

    MatchVozavIvavRow(domain, row);
    const bool was_shown = !is_new && t->Rows[static_cast<size_t>(number)].MatchesFilter;
    if (row.MatchesFilter || was_shown) t->ViewStale = true;
    ++t->Changes;

    if (is_new) {
        if (!t->FreeRows.empty() && t->FreeRows.top() == number) {
            t->FreeRows.pop();
        } else {
            t->HighRow = number;
        }
        if (t->Rows.size() < static_cast<size_t>(number)) t->Rows.resize(static_cast<size_t>(number));
        if (t->Rows.size() == static_cast<size_t>(number)) {
            t->Rows.push_back(row);
        } else {
            t->Rows[static_cast<size_t>(number)] = row;
        }
        ++t->RowCount;
        EnterId(*t, number, id_hash);
        SetShown(*t, number, t->Rows[static_cast<size_t>(number)].MatchesFilter);
        if (full_load) {
            // A catalogue's load has room for all its rows set aside once it is seen to be large
            // (taken as it is written; placing the batch gives it back).
            if (t->PendingRows.size() == 4096) t->PendingRows.reserve(static_cast<size_t>(t->Capacity));
            t->PendingRows.push_back(number);
        } else {
            Flush(*t);
            for (int i = 1; i <= kVozavIvavIndexCount; ++i) PlaceInIndex(*t, i, number, true);
        }
        return;
    }

    Flush(*t);

    VozavIvavRow& stored = t->Rows[static_cast<size_t>(number)];
    size_t dropped = 0;
    for (ClipText VozavIvavRow::*f : kRowTexts) dropped += stored.*f != row.*f ? 1 : 0;
    for (int i = 1; i <= kVozavIvavIndexCount; ++i) {
        bool changed = false;
        switch (kIndexSpecs[static_cast<size_t>(i)].order) {
            case IndexOrder::IgnoringCase:
            case IndexOrder::CodeUnits: {
                // One text is held once: a changed text is a changed reference.
                ClipText VozavIvavRow::*f = IndexTextField(i);
                if (stored.*f != row.*f) {
                    stored.*f = row.*f;
                    changed = true;
                }
                break;
            }
            case IndexOrder::Date:
                if (IndexDateField(i, stored) != IndexDateField(i, row)) {
                    (i == 4 ? stored.KillDate : stored.RecordDate) = IndexDateField(i, row);
                    changed = true;
                }
                break;
            case IndexOrder::Byte:
                if (IndexByteField(i, stored) != IndexByteField(i, row)) {
                    (i == 6 ? stored.Status : stored.IDType) = IndexByteField(i, row);
                    changed = true;
                }
                break;
        }
        if (changed) PlaceInIndex(*t, i, number, false);
    }
    stored = row;
    SetShown(*t, number, stored.MatchesFilter);
    if (dropped > 0) NoteDroppedTexts(*t, dropped);
}

void VozavIvavStore::SetShown(VozavIvavTable& t, int32_t row, bool shown) {
    const uint8_t value = shown ? 1 : 0;
    if (t.Shown.size() == static_cast<size_t>(row)) {
        t.Shown.push_back(value);
        return;
    }
    if (t.Shown.size() < static_cast<size_t>(row)) t.Shown.resize(static_cast<size_t>(row) + 1);
    t.Shown[static_cast<size_t>(row)] = value;
}

void VozavIvavStore::Overflow(int domain, VozavIvavTable& t) {
    if (t.OverflowShown) return;
    t.OverflowShown = true;
    int code = 0;
    if (ServerDomain* sd = DomainRecord(domain)) {
        sd->MaxRecords = std::min(sd->MaxRecords + 1, kMaxSizeCode);
        code = sd->MaxRecords;
    }
    const std::optional<std::string> not_saved = site_.SizeCodeRaised(domain, code);
    if (services_) {
        // A larger size that could not be saved would not be there after the restart the box
        // asks for: the operator is told so instead.
        const std::string what =
            not_saved ? "QVX could not save a larger VozavIvav in QVX.INI (" + *not_saved +
                            "): a restart would not make it larger.  Make QVX.INI writable, then set a larger "
                            "VozavIvav size for this domain in the server settings."
                      : "QVX has automatically reconfigured for a larger VozavIvav.  You must restart QVX now for "
                        "these changes to be applied.";
        services_->MsgBox("The VozavIvav has gone over the allowed ID count.  No new ID's will be added.  " + what,
                          platform::MsgButtons::OK, platform::MsgIcon::None, "VozavIvav Overflow!!!");
    }
}

void VozavIvavStore::DeleteVozavIvavId(int domain, std::string_view id) {
    VozavIvavTable* t = Mutable(domain);
    if (!t) return;
    const int32_t number = LookUpId(*t, id);
    if (number == 0) return;
    Flush(*t);
    for (int i = 1; i <= kVozavIvavIndexCount; ++i) t->Index[static_cast<size_t>(i)].Remove(number);
    t->RowCount = std::max(t->RowCount - 1, 0);
    VozavIvavRow& row = t->Rows[static_cast<size_t>(number)];
    if (row.MatchesFilter) t->ViewStale = true;
    TakeOutId(*t, number);
    row = VozavIvavRow{};
    SetShown(*t, number, false);
    t->FreeRows.push(number);
    ++t->Changes;
    NoteDroppedTexts(*t, kRowTexts.size());
}

void VozavIvavStore::ClearVozavIvavDomain(int domain) {
    VozavIvavTable* t = Mutable(domain);
    if (!t) return;
    t->ViewSortKey = -1;
    t->ViewStale = true;
    t->ViewCount = 0;
    t->AppendCount = 0;
    t->RowCount = 0;
    t->Rows.clear();
    t->Shown.clear();
    t->View.assign(1, 0);
    for (int i = 1; i <= kVozavIvavIndexCount; ++i) t->Index[static_cast<size_t>(i)].Reset(t->Capacity);
    t->RowOfId.Release();
    t->RowOfIdSlots = 0;
    t->RowOfIdUsed = 0;
    t->Texts.Clear();
    t->DroppedTexts = 0;
    t->FreeRows = {};
    t->HighRow = 0;
    t->PendingRows.clear();
    ++t->Changes;
}

void VozavIvavStore::BeginFullLoad(int domain) {
    VozavIvavTable* t = Mutable(domain);
    if (!t) return;
    ++t->LoadGeneration;
    t->FullLoadOpen = true;
}

void VozavIvavStore::DropRowsNotReloaded(int domain) {
    VozavIvavTable* t = Mutable(domain);
    if (!t || !t->FullLoadOpen) return;
    t->FullLoadOpen = false;
    std::vector<std::string> gone;
    for (size_t r = 1; r < t->Rows.size(); ++r) {
        if (t->Rows[r].InUse && t->RowGeneration[r] != t->LoadGeneration)
            gone.emplace_back(t->Texts.Text(t->Rows[r].KeyID));
    }
    for (const std::string& id : gone) DeleteVozavIvavId(domain, id);
}

int32_t VozavIvavStore::FindRow(int domain, std::string_view id) const {
    const VozavIvavTable* t = Table(domain);
    if (!t) return 0;
    return LookUpId(*t, id);
}

void VozavIvavStore::ParseClipInfo(int domain, VozavIvavId& record, std::string_view block) {
    if (!ParseClipInfoBlock(record, block, standard_).complete) return;
    const ServerDomain* sd = DomainRecord(domain);
    if (!(sd && sd->ExtendedIDs)) AddDomainAgency(domain, record.Agency);
    AddDomainType(domain, record.ClipType);
}

// --- Agency and type lists -----------------------------------------------------------------

namespace {

// Whether CleanCodePageText could change the text beyond trimming it: a control code, one of
// [ \ ] ^ `, or anything from { up (every byte of a letter outside ASCII).
bool HasCodePageBlanks(std::string_view text) {
    for (char ch : text) {
        const auto b = static_cast<uint8_t>(ch);
        if (b <= 31 || (b >= 91 && b <= 94) || b == 96 || b >= 123) return true;
    }
    return false;
}

}  // namespace

std::string VozavIvavStore::CleanDomainText(int domain, std::string_view text) const {
    const ServerDomain* sd = DomainRecord(domain);
    if (sd && sd->Unicode) return std::string(text);
    return CleanCodePageText(text);
}

std::string VozavIvavStore::CleanCodePageText(std::string_view text) {
    // Each character by its code in the station's code page: control codes, [ \ ] ^, the
    // backquote and everything from { up become blanks. A character the code page lacks reads
    // as "?" there and stays.
    std::string out;
    for (char32_t c : ToChars(text)) {
        int code = 63;
        if (c < 0x80) {
            code = static_cast<int>(c);
        } else {
            const std::string one = FromChars(std::u32string(1, c));
            const std::string cp = Utf8ToWindows1252(one);
            if (cp.size() == 1 && cp != "?") code = static_cast<uint8_t>(cp[0]);
        }
        const bool blank = code <= 31 || (code >= 91 && code <= 94) || code == 96 || code >= 123;
        if (blank) {
            out += ' ';
        } else {
            out += FromChars(std::u32string(1, c));
        }
    }
    return std::string(Trim(out));
}

namespace {
void AddToList(std::vector<std::string>& list, int& count, const std::string& s) {
    ++count;
    if (list.empty() || static_cast<int>(list.size()) - 1 < count) {
        list.resize(static_cast<size_t>(count) + 101);
    }
    list[static_cast<size_t>(count)] = s;
}
bool Listed(const std::vector<std::string>& list, const std::string& s) {
    for (size_t i = 1; i < list.size(); ++i) {
        if (list[i] == s) return true;
    }
    return false;
}
}  // namespace

void VozavIvavStore::AddDomainType(int domain, std::string_view text) {
    VozavIvavTable* t = Mutable(domain);
    if (!t) return;
    const std::string s = CleanDomainText(domain, text);
    if (s.empty() || Listed(t->Types, s)) return;
    AddToList(t->Types, t->TypeCount, s);
    const std::string d = std::to_string(domain);
    site_.AddTreeNode("P0" + d + "C08I0", "P0" + d + "C08I" + std::to_string(t->TypeCount), s);
}

void VozavIvavStore::AddDomainAgency(int domain, std::string_view text) {
    VozavIvavTable* t = Mutable(domain);
    if (!t) return;
    const std::string s = CleanDomainText(domain, text);
    if (s.empty() || s[0] == '@' || Listed(t->Agencies, s)) return;
    AddToList(t->Agencies, t->AgencyCount, s);
    const std::string d = std::to_string(domain);
    site_.AddTreeNode("P0" + d + "C04I0", "P0" + d + "C04I" + std::to_string(t->AgencyCount), s);
}

// --- Filters and views -------------------------------------------------------------------------

void VozavIvavStore::ParseFilterText(int domain, std::string_view text) {
    VozavIvavTable* t = Mutable(domain);
    if (!t) return;
    t->Filter = VozavIvavFilterFlags{};
    t->FilterTerms.clear();
    t->FilterValue.clear();
    if (text.empty()) return;
    t->Filter.AllRows = false;

    // Terms are column word + joiner + value + "'", joined by " OR ". A term head is found at the
    // start of the text or right after " OR "; a value runs to the " OR " before the next head,
    // so a value may itself hold " OR " or quotes. Each term keeps its own value: the filter
    // text is matched as text, column by column, and never handed to a query language.
    struct Head {
        size_t pos, len;
    };
    std::vector<Head> heads;
    uint16_t test_count = 0;   // numbers every column test of the filter (the memo's keys)
    const ServerDomain* domain_record = DomainRecord(domain);
    for (size_t p = 0; p < text.size(); ++p) {
        if (p != 0 && !(p >= 4 && AsciiMatchAt(text, p - 4, " OR "))) continue;
        if (const size_t len = HeadAt(text, p)) {
            heads.push_back({p, len});
            p += len - 1;
        }
    }
    for (size_t k = 0; k < heads.size(); ++k) {
        const size_t from = heads[k].pos + heads[k].len;
        const size_t to = k + 1 < heads.size() ? heads[k + 1].pos - 4 : text.size();
        VozavIvavFilterTerm term;
        term.flags = FlagsOfHead(text.substr(heads[k].pos, heads[k].len));
        term.value = CleanFilterValue(text.substr(from, to > from ? to - from : 0));
        term.contains = !term.value.empty() && term.value[0] == '*';
        std::string v = term.value;
        std::replace(v.begin(), v.end(), '*', ' ');
        term.bare = std::string(Trim(v));
        term.folded = FoldForOrder(term.bare);
        term.day = DayOf(ParseClipDate(term.bare).value_or(DateValue{}));
        term.plain = std::all_of(term.folded.begin(), term.folded.end(),
                                 [](char c) { return (static_cast<uint8_t>(c) & 0x80) == 0; });
        term.listed_form = !(domain_record && domain_record->Unicode);
        using Test = VozavIvavFilterTerm::Test;
        const VozavIvavFilterFlags& f = term.flags;
        const std::pair<bool, VozavIvavFilterTerm::FieldTest> tests[] = {
            {f.CodeLike, {Test::Like, &VozavIvavRow::Code}},
            {f.DescriptionLike, {Test::Like, &VozavIvavRow::Description}},
            {f.FamilyLike, {Test::Like, &VozavIvavRow::Family}},
            {f.AgencyLike, {Test::Like, &VozavIvavRow::Agency}},
            {f.AgencyEquals, {Test::Equals, &VozavIvavRow::Agency}},
            {f.TypeLike, {Test::Like, &VozavIvavRow::ClipType}},
            {f.TypeEquals, {Test::Equals, &VozavIvavRow::ClipType}},
            {f.DurLike, {Test::Like, &VozavIvavRow::Duration}},
            {f.RecDateLike, {Test::RecordDay, nullptr}},
            {f.UF1Like, {Test::Like, &VozavIvavRow::UF1}},
            {f.UF2Like, {Test::Like, &VozavIvavRow::UF2}},
            {f.UF3Like, {Test::Like, &VozavIvavRow::UF3}},
            {f.UF4Like, {Test::Like, &VozavIvavRow::UF4}},
            {f.DepLike, {Test::Like, &VozavIvavRow::Department}},
            {f.TitleLike, {Test::Like, &VozavIvavRow::Title}},
        };
        for (const auto& [on, test] : tests) {
            if (!on) continue;
            term.tests.push_back(test);
            // Past 65,535 tests (no filter the grid builds) the rest go without the memo.
            term.tests.back().id = test_count < 0xFFFF ? ++test_count : 0;
        }
        MergeFlags(t->Filter, term.flags);
        t->FilterValue = term.value;
        t->FilterTerms.push_back(std::move(term));
    }
}

// The answers a new filter's tests gave for the texts met so far, by text reference and test: rows
// share their texts (a catalogue repeats its agencies, types, user fields and many descriptions),
// so such a text is tested once per filter, not once per row. A fixed table of recent answers (a
// newer answer takes the place of an older one), kept for one pass over the rows. A test whose
// texts hardly repeat (IDs) stops asking it after its first thousand rows.
class FilterMemo {
public:
    // Whether test (1 up) asks the memo at all.
    bool Asks(uint16_t test) const { return test != 0 && test < kTests && !tests_[test].off; }
    // The answer for (ref, test) into answer if it is held.
    bool Find(ClipText ref, uint16_t test, bool& answer) {
        const uint64_t key = Key(ref, test);
        const uint64_t e = entries_[Slot(key)];
        Test& st = tests_[test];
        ++st.asked;
        if ((e >> 1) == key) {
            ++st.found;
            answer = (e & 1) != 0;
            return true;
        }
        if (st.asked == kTrial && st.found * 4 < st.asked) st.off = true;
        return false;
    }
    void Keep(ClipText ref, uint16_t test, bool answer) {
        const uint64_t key = Key(ref, test);
        entries_[Slot(key)] = key << 1 | (answer ? 1 : 0);
    }
    // Forgets every answer (a new filter, or texts gathered anew since).
    void Forget() {
        std::fill_n(entries_.get(), kSlots, 0);
        tests_ = {};
    }

private:
    static constexpr size_t kShift = 13;
    static constexpr size_t kSlots = size_t{1} << kShift;
    static constexpr uint16_t kTests = 64;
    static constexpr uint32_t kTrial = 1024;
    // Test numbers start at 1, so no key is 0 (a free entry).
    static uint64_t Key(ClipText ref, uint16_t test) { return static_cast<uint64_t>(ref) << 16 | test; }
    static size_t Slot(uint64_t key) { return static_cast<size_t>((key * 0x9e3779b97f4a7c15ULL) >> (64 - kShift)); }
    struct Test {
        uint32_t asked = 0, found = 0;
        bool off = false;
    };
    std::unique_ptr<uint64_t[]> entries_ = std::make_unique<uint64_t[]>(kSlots);
    std::array<Test, kTests> tests_{};
};

bool VozavIvavStore::MatchTerm(const VozavIvavFilterTerm& term, const ClipTexts& texts,
                               const VozavIvavRow& row, FilterMemo* memo) const {
    const bool contains = term.contains;
    std::string& scratch = fold_scratch_;
    for (const VozavIvavFilterTerm::FieldTest& ft : term.tests) {
        if (ft.test == VozavIvavFilterTerm::Test::RecordDay) {
            if (DayOf(row.RecordDate) == term.day) return true;
            continue;
        }
        if (ft.test == VozavIvavFilterTerm::Test::Like && term.folded.empty()) return true;
        const ClipText ref = row.*ft.field;
        const bool ask = memo && memo->Asks(ft.id);
        if (ask) {
            bool known = false;
            if (memo->Find(ref, ft.id, known)) {
                if (known) return true;
                continue;
            }
        }
        const std::string_view field = texts.Text(ref);
        bool hit = false;
        if (ft.test == VozavIvavFilterTerm::Test::Like) {
            if (term.plain) {
                hit = contains ? PlainContains(field, term.folded) : PlainStartsWith(field, term.folded);
            } else {
                hit = contains ? ContainsFolded(field, term.folded, scratch)
                               : StartsWithFolded(field, term.folded, scratch);
            }
        } else if (contains) {
            hit = term.plain ? PlainContains(field, term.folded) : ContainsFolded(field, term.folded, scratch);
        } else {
            hit = EqualsIgnoringCase(Trim(field), term.bare);
            if (!hit && term.listed_form && HasCodePageBlanks(field)) {
                hit = EqualsIgnoringCase(CleanCodePageText(field), term.bare);
            }
        }
        if (ask) memo->Keep(ref, ft.id, hit);
        if (hit) return true;
    }
    return false;
}

bool VozavIvavStore::MatchVozavIvavRow(int domain, VozavIvavRow& row) const {
    // Only the parsed filter is read: the table is taken without placing a pending batch, which
    // would otherwise be placed one row at a time as a full load stores each row.
    if (domain < 1 || domain > kVozavIvavDomains) return false;
    return MatchRow(tables_[static_cast<size_t>(domain)], row, nullptr);
}

bool VozavIvavStore::MatchRow(const VozavIvavTable& t, VozavIvavRow& row, FilterMemo* memo) const {
    bool result = false;
    if (row.InUse) {
        if (t.Filter.AllRows) {
            result = true;
        } else {
            for (const VozavIvavFilterTerm& term : t.FilterTerms) {
                if (MatchTerm(term, t.Texts, row, memo)) {
                    result = true;
                    break;
                }
            }
        }
    }
    row.MatchesFilter = result;
    return result;
}

void VozavIvavStore::BuildVozavIvavView(int domain, std::string_view text, int sort_key,
                                        bool ascending) {
    VozavIvavTable* t = Mutable(domain);
    if (!t) return;
    Flush(*t);
    bool changed = false;
    bool filter_changed = false;
    if (text != t->ViewFilterText) {
        ParseFilterText(domain, text);
        t->ViewFilterText = std::string(text);
        filter_changed = changed = true;
    }
    if (sort_key != t->ViewSortKey) {
        t->ViewSortKey = sort_key;
        changed = true;
    }
    if (ascending != t->ViewAscending) {
        t->ViewAscending = ascending;
        changed = true;
    }
    if (t->ViewStale) {
        t->ViewStale = false;
    } else if (!changed) {
        return;
    }
    int32_t count = 0;
    const int index = IndexOfSortKey(sort_key);
    if (index > 0) {
        if (filter_changed) {
            // A new filter tests the rows in table order, which reads them one after another.
            t->Shown.assign(t->Rows.size(), 0);
            // The memo's table is kept from one filter to the next (a fresh pass forgets it).
            if (!filter_memo_) filter_memo_ = std::make_unique<FilterMemo>();
            filter_memo_->Forget();
            for (size_t r = 1; r < t->Rows.size(); ++r) t->Shown[r] = MatchRow(*t, t->Rows[r], filter_memo_.get()) ? 1 : 0;
        }
        if (t->View.size() < static_cast<size_t>(t->RowCount) + 1) {
            t->View.resize(static_cast<size_t>(t->RowCount) + 1);
        }
        const uint8_t* shown = t->Shown.data();
        const size_t shown_size = t->Shown.size();
        int32_t* view = t->View.data();
        t->Index[static_cast<size_t>(index)].Walk(ascending, [&](int32_t r) {
            if (static_cast<size_t>(r) < shown_size && shown[r]) view[++count] = r;
            return true;
        });
    }
    t->ViewCount = count;
}

std::vector<int32_t> VozavIvavStore::ViewRows(int domain) const {
    const VozavIvavTable* t = Table(domain);
    if (!t) return {};
    return std::vector<int32_t>(t->View.begin() + 1, t->View.begin() + 1 + t->ViewCount);
}

}  // namespace qvx
