// The clip store's tables: each domain's rows stored, changed and deleted, their texts kept once,
// and every changed row placed in the 21 sorted indexes.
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
#include "vozavivav/filter_memo.h"
#include "vozavivav/index_orders.h"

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

DateValue LocalNowAsDate(const platform::Clock& clock) {
    return DateTimeOf(clock.LocalNow());
}

int KeyOrder(const IndexKey& a, const IndexKey& b) {
    if (a.hi != b.hi) return a.hi < b.hi ? -1 : 1;
    if (a.lo != b.lo) return a.lo < b.lo ? -1 : 1;
    return 0;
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
        // The ID is hashed even when empty: the ID map finds it by that hash (the texts' own).
        if (f > 0 && out.text[f].empty()) continue;
        out.hash[f] = ClipTexts::Hash(out.text[f]);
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
    const IndexOrdering& s = kIndexOrders[static_cast<size_t>(index)];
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
    const bool fold = kIndexOrders[static_cast<size_t>(index)].order == IndexOrder::IgnoringCase;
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
    const IndexOrdering& s = kIndexOrders[static_cast<size_t>(index)];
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
        switch (kIndexOrders[static_cast<size_t>(i)].order) {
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

}  // namespace qvx
