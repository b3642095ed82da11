// The VozavIvav: the station's in-memory catalogue of the clips (IDs) every server domain holds,
// rebuilt from the servers at every start and never saved.
//
// Each domain 1..8 has one VozavIvavTable: the clip rows, 21 sorted indexes (one per column the
// SpotBase view sorts on), the parsed filter and the filtered and sorted view the SpotBase grid
// pages through. Rows arrive through AddOrUpdateVozavIvavId (the clip-list paging's information
// replies and the bulk clip file), leave through DeleteVozavIvavId (IDs the paging finds gone)
// and all at once through ClearVozavIvavDomain (the list channel lost on a domain set to reload).
// The store also keeps each domain's agency and type lists, which the SpotBase tree and the
// editing windows offer.
//
// Every ID stands in at most one row of its domain: rows are found by their ID through a keyed
// map, also while a full list or a bulk file is loading, so a server that lists an ID twice
// gives one row, and a repeated or restarted full load updates rows in place.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <queue>
#include <string>
#include <string_view>
#include <vector>

#include "core/dates.h"
#include "core/timecode.h"
#include "platform/clock.h"
#include "server_link/server_domain.h"
#include "vozavivav/clip_record.h"
#include "vozavivav/clip_texts.h"
#include "vozavivav/sorted_index.h"

namespace platform {
class Services;
}

namespace qvx {

class FilterMemo;

inline constexpr int kVozavIvavDomains = 8;
inline constexpr int kVozavIvavIndexCount = 21;
inline constexpr int kMaxSizeCode = 15;

// One clip of a domain's table, as its values: what a row is stored from and what a reader may
// take a copy of (VozavIvavRowView::Values).
struct VozavIvavClip {
    bool InUse = false;
    bool MatchesFilter = false;
    std::string KeyID;          // the clip's ClipID8 (wire bytes): the key the store finds it by
    std::string Code;           // ExtID on domains with long IDs, else the ID
    std::string Description;
    std::string Duration;
    DateValue KillDate;
    std::string Start;
    uint8_t Status = 0;         // 1: the kill date had passed when the row was stored
    std::string Family;
    uint8_t IDType = 0;         // 1: a sub clip
    double IDTypeFlags = 0;
    std::string Agency;
    std::string ClipType;
    DateValue RecordDate;
    std::string VideoFormat;
    std::string Link;
    std::string CodecRecorded;
    std::string UserName;
    std::string UF1, UF2, UF3, UF4;
    std::string Department;
    std::string Title;
};

// One clip of a domain's table as the table stores it: its texts are references into the
// domain's ClipTexts (read them through VozavIvavRowView), so that a row takes about a hundred
// bytes however long its texts are.
struct VozavIvavRow {
    ClipText KeyID = 0, Code = 0, Description = 0, Duration = 0, Start = 0, Family = 0, Agency = 0,
             ClipType = 0, VideoFormat = 0, Link = 0, CodecRecorded = 0, UserName = 0, UF1 = 0,
             UF2 = 0, UF3 = 0, UF4 = 0, Department = 0, Title = 0;
    DateValue KillDate;
    DateValue RecordDate;
    double IDTypeFlags = 0;
    uint8_t Status = 0;
    uint8_t IDType = 0;
    bool InUse = false;
    bool MatchesFilter = false;
};

// A stored row read through its domain's texts, or a clip's values read as they stand (the same
// accessors either way, so the grid's rules read both alike). Valid while the table is unchanged.
class VozavIvavRowView {
public:
    VozavIvavRowView(const VozavIvavRow& row, const ClipTexts& texts) : row_(&row), texts_(&texts) {}
    explicit VozavIvavRowView(const VozavIvavClip& clip) : clip_(&clip) {}

    bool InUse() const { return clip_ ? clip_->InUse : row_->InUse; }
    bool MatchesFilter() const { return clip_ ? clip_->MatchesFilter : row_->MatchesFilter; }
    std::string_view KeyID() const { return Get(&VozavIvavClip::KeyID, &VozavIvavRow::KeyID); }
    std::string_view Code() const { return Get(&VozavIvavClip::Code, &VozavIvavRow::Code); }
    std::string_view Description() const { return Get(&VozavIvavClip::Description, &VozavIvavRow::Description); }
    std::string_view Duration() const { return Get(&VozavIvavClip::Duration, &VozavIvavRow::Duration); }
    DateValue KillDate() const { return clip_ ? clip_->KillDate : row_->KillDate; }
    std::string_view Start() const { return Get(&VozavIvavClip::Start, &VozavIvavRow::Start); }
    uint8_t Status() const { return clip_ ? clip_->Status : row_->Status; }
    std::string_view Family() const { return Get(&VozavIvavClip::Family, &VozavIvavRow::Family); }
    uint8_t IDType() const { return clip_ ? clip_->IDType : row_->IDType; }
    double IDTypeFlags() const { return clip_ ? clip_->IDTypeFlags : row_->IDTypeFlags; }
    std::string_view Agency() const { return Get(&VozavIvavClip::Agency, &VozavIvavRow::Agency); }
    std::string_view ClipType() const { return Get(&VozavIvavClip::ClipType, &VozavIvavRow::ClipType); }
    DateValue RecordDate() const { return clip_ ? clip_->RecordDate : row_->RecordDate; }
    std::string_view VideoFormat() const { return Get(&VozavIvavClip::VideoFormat, &VozavIvavRow::VideoFormat); }
    std::string_view Link() const { return Get(&VozavIvavClip::Link, &VozavIvavRow::Link); }
    std::string_view CodecRecorded() const { return Get(&VozavIvavClip::CodecRecorded, &VozavIvavRow::CodecRecorded); }
    std::string_view UserName() const { return Get(&VozavIvavClip::UserName, &VozavIvavRow::UserName); }
    std::string_view UF1() const { return Get(&VozavIvavClip::UF1, &VozavIvavRow::UF1); }
    std::string_view UF2() const { return Get(&VozavIvavClip::UF2, &VozavIvavRow::UF2); }
    std::string_view UF3() const { return Get(&VozavIvavClip::UF3, &VozavIvavRow::UF3); }
    std::string_view UF4() const { return Get(&VozavIvavClip::UF4, &VozavIvavRow::UF4); }
    std::string_view Department() const { return Get(&VozavIvavClip::Department, &VozavIvavRow::Department); }
    std::string_view Title() const { return Get(&VozavIvavClip::Title, &VozavIvavRow::Title); }
    // A copy of every value.
    VozavIvavClip Values() const;

private:
    std::string_view Get(std::string VozavIvavClip::*clip_field, ClipText VozavIvavRow::*row_field) const {
        return clip_ ? std::string_view(clip_->*clip_field) : texts_->Text(row_->*row_field);
    }
    const VozavIvavRow* row_ = nullptr;
    const ClipTexts* texts_ = nullptr;
    const VozavIvavClip* clip_ = nullptr;
};

// The parsed filter's column flags, in the order the station keeps them.
struct VozavIvavFilterFlags {
    bool AllRows = true;
    bool CodeLike = false, DescriptionLike = false, FamilyLike = false, AgencyLike = false,
         AgencyEquals = false, TypeLike = false, TypeEquals = false, RecDateLike = false,
         DurLike = false, UF1Like = false, UF2Like = false, UF3Like = false, UF4Like = false,
         DepLike = false, TitleLike = false;
};

// One term of a filter text: the columns its head names and its own value.
struct VozavIvavFilterTerm {
    VozavIvavFilterFlags flags;   // AllRows false
    std::string value;            // without the closing quote, trimmed; inner quotes kept
    // Worked out from the value once, when the filter is parsed, so that testing a row
    // allocates nothing: a leading "*" asks for a contains test; the value without its "*"s,
    // trimmed, as it is and folded; the calendar day a RECDATE term asks for.
    bool contains = false;
    std::string bare;
    std::string folded;
    platform::Date day = DayOf(DateValue{});
    // Plain ASCII (folded) is matched byte by byte against the row's own text.
    bool plain = false;
    // An "=" term also takes a text in the form the domain's agency and type lists give it (a
    // domain without Unicode lists "Télé" as "T l"), so that a "By Agency" or "By Type" item
    // finds the clips it was listed for.
    bool listed_form = false;
    // The tests the flags ask for, listed once: a row runs through these instead of every flag.
    enum class Test : uint8_t { Like, Equals, RecordDay };
    struct FieldTest {
        Test test;
        ClipText VozavIvavRow::*field;
        uint16_t id = 0;   // its number among the filter's tests, 1 up (0: not remembered)
    };
    std::vector<FieldTest> tests;
};

// The 21 indexes: index n (1..21) orders by the field named here.
enum class VozavIvavColumn {
    Code = 1, Description, Duration, KillDate, Start, Status, Family, IDType, Agency, ClipType,
    RecordDate, VideoFormat, Link, CodecRecorded, UserName, UF1, UF2, UF3, UF4, Department, Title
};

// The index a SpotBase sort key (column number 0..20) walks; 0 for any other key.
int IndexOfSortKey(int sort_key);

struct VozavIvavTable {
    std::vector<VozavIvavRow> Rows;            // grows on demand up to the capacity
    ClipTexts Texts;                           // the rows' texts
    VozavIvavFilterFlags Filter;
    std::vector<VozavIvavFilterTerm> FilterTerms;
    std::vector<int32_t> View;                 // positions 1 .. view count; element 0 unused
    // Each row's MatchesFilter, side by side: a new sort column walks its index over these
    // bytes without reading a row.
    std::vector<uint8_t> Shown;
    std::array<VozavIvavIndex, kVozavIvavIndexCount + 1> Index;   // 1..21

    int32_t Capacity = 0;
    int32_t RowCount = 0;
    int32_t ViewCount = 0;
    int32_t AppendCount = 0;
    bool OverflowShown = false;
    std::string FilterValue;
    std::string ViewFilterText;
    int ViewSortKey = -1;
    bool ViewAscending = false;
    bool ViewStale = false;

    // Agency and type lists, elements 1..count (element 0 and those above the count empty).
    std::vector<std::string> Agencies;
    int AgencyCount = 0;
    std::vector<std::string> Types;
    int TypeCount = 0;

    // Counts every store, change and deletion: lets the clip-list paging see a list make progress.
    uint64_t Changes = 0;
    // The full load a row was last stored by, so that a full list fetched again can drop the
    // rows it no longer holds.
    uint32_t LoadGeneration = 0;
    bool FullLoadOpen = false;
    std::vector<uint32_t> RowGeneration;

    // Rows stored by a full load but not yet placed in the indexes, in the order they came (see
    // FlushPendingRows).
    std::vector<int32_t> PendingRows;

    // The row of an ID (open addressing over int32 slots, by the hash of the row's KeyID; 0
    // free, -1 a row taken out, else the row in the low IdRowBits bits and a tag of the hash in
    // the bits above, up to the sign bit: a probe reads another row's ID only when the tags
    // agree), the free rows below the highest row ever handed out.
    PageMemory RowOfId;
    size_t RowOfIdSlots = 0;
    size_t RowOfIdUsed = 0;   // slots not free (rows and taken-out marks)
    int IdRowBits = 31;       // enough for every row below the capacity
    size_t DroppedTexts = 0;  // text references given up by changes and deletions since gathering
    std::priority_queue<int32_t, std::vector<int32_t>, std::greater<>> FreeRows;
    int32_t HighRow = 0;

    const VozavIvavRow* Row(int32_t row) const;
    // A stored row (InUse or not) read through the table's texts; nullopt outside the rows.
    std::optional<VozavIvavRowView> ReadRow(int32_t row) const;
    // A copy of a row's values (empty values outside the rows).
    VozavIvavClip Clip(int32_t row) const;
};

// What the store asks of its surroundings (the clip store on the server link plays it; a test or
// benchmark plays it with domains of its own).
class VozavIvavStoreSite {
public:
    virtual ~VozavIvavStoreSite() = default;
    // The domain's working record (LongID, Extended, Unicode, FullListLoading, size code), or
    // nothing outside the domains.
    virtual ServerDomain* StoreDomain(int domain) = 0;
    // The size code was raised by an overflow: write Max_Records and save the settings. Why the
    // settings could not be saved, or nothing once they were.
    virtual std::optional<std::string> SizeCodeRaised(int /*domain*/, int /*size_code*/) { return std::nullopt; }
    // A node for a listed agency or type under "By Agency" / "By Type" of the SpotBase tree.
    virtual void AddTreeNode(const std::string& /*parent_key*/, const std::string& /*key*/,
                             const std::string& /*text*/) {}
};

class VozavIvavStore {
public:
    VozavIvavStore(const platform::Clock& clock, platform::Services* services,
                   VideoStandard standard, VozavIvavStoreSite& site);
    ~VozavIvavStore();

    // Sizes the tables of domains 1..8 (element 0 unused) once at start-up.
    void AllocateVozavIvav(const std::array<int32_t, kVozavIvavDomains + 1>& capacity);

    void AddOrUpdateVozavIvavId(int domain, const VozavIvavId& record);
    void DeleteVozavIvavId(int domain, std::string_view id);
    void ClearVozavIvavDomain(int domain);
    // A full clip list starts: rows it stores are marked as its own.
    void BeginFullLoad(int domain);
    // The full list ended: rows it did not list again (clips deleted on the server while the
    // station's view of the list was lost) are deleted.
    void DropRowsNotReloaded(int domain);

    // ParseClipInfoBlock on the record, then the agency (not on extended domains) and type offers.
    void ParseClipInfo(int domain, VozavIvavId& record, std::string_view block);

    // The text as a domain's agency and type lists hold it: on a domain without Unicode every
    // character the station's code page places among the control codes, [ \ ] ^ ` or from { up
    // becomes a blank (CleanCodePageText), then the text is trimmed; a Unicode domain's text is
    // taken as it is.
    std::string CleanDomainText(int domain, std::string_view text) const;
    static std::string CleanCodePageText(std::string_view text);
    void AddDomainAgency(int domain, std::string_view text);
    void AddDomainType(int domain, std::string_view text);

    void ParseFilterText(int domain, std::string_view text);
    // Sets the row's MatchesFilter by the domain's parsed filter and returns it.
    bool MatchVozavIvavRow(int domain, VozavIvavRow& row) const;
    void BuildVozavIvavView(int domain, std::string_view text, int sort_key, bool ascending);

    // A full load stores its new rows first and places them in the indexes when the load ends
    // (or a reader, change or deletion comes first), one index at a time. A batch as large as a
    // catalogue's load is placed at once: its distinct values are sorted, and each row takes the
    // place the keeper's search would have given it had the rows been placed one by one in the
    // order they came (VozavIvavIndex::PlaceBatch), so the orders are exactly those of placing
    // each row as it arrives, ties included. A small batch beside a large index, or an index the
    // end rules have left out of order, takes its rows one by one.
    void FlushPendingRows(int domain);

    // Checked access: nullptr for a domain outside 1..8. Places a pending batch first, so the
    // indexes a reader sees always hold every stored row.
    const VozavIvavTable* Table(int domain) const;
    // The domain's change count (VozavIvavTable::Changes) without placing a pending batch: a
    // full list watches its progress by it after every listed ID. 0 outside 1..8.
    uint64_t Changes(int domain) const;
    // The view's rows, positions 1 .. ViewCount, as a list.
    std::vector<int32_t> ViewRows(int domain) const;
    // The row of an ID, 0 when it is not stored.
    int32_t FindRow(int domain, std::string_view id) const;

    const platform::Clock& clock() const { return clock_; }
    VideoStandard standard() const { return standard_; }
    // The station's video standard as its settings name it, once they are read.
    void SetStandard(VideoStandard standard) { standard_ = standard; }
    // The domain's working record through the site; nullptr when it has none.
    ServerDomain* DomainRecord(int domain) const;

    // Cost measure for tests and benchmarks: the rows whose full text was read by index searches
    // (a probe whose key prefix could not decide).
    uint64_t FullComparisons() const { return full_comparisons_.load(std::memory_order_relaxed); }
    // Indexes that took a batch of a full load at once (tests: the rows-one-by-one fallback is
    // the exception).
    uint64_t IndexesPlacedAtOnce() const { return indexes_placed_at_once_.load(std::memory_order_relaxed); }

private:
    VozavIvavTable* Mutable(int domain);
    // The row a record is stored as, its texts entered in the table's texts.
    // A record's texts as its row stores them, in the order of the row's text fields (the KeyID
    // first), and their hashes.
    struct RecordTexts {
        std::array<std::string_view, 18> text{};
        std::array<uint64_t, 18> hash{};
        std::string code, family;   // the ID and the family ID read in the code page, where not ASCII
    };
    // The record's texts and their hashes, and their places in the table asked for ahead (a
    // large catalogue's table is far larger than the processor's caches: the row's dozen lookups
    // then wait for memory side by side instead of one after another).
    void ReadRecordTexts(int domain, const VozavIvavTable& t, const VozavIvavId& record, RecordTexts& out) const;
    VozavIvavRow BuildRow(VozavIvavTable& t, const VozavIvavId& record, const RecordTexts& texts) const;
    static int32_t LookUpId(const VozavIvavTable& t, std::string_view id, uint64_t id_hash);
    static int32_t LookUpId(const VozavIvavTable& t, std::string_view id);
    // The row's KeyID is stored; id_hash is its hash.
    static void EnterId(VozavIvavTable& t, int32_t row, uint64_t id_hash);
    // The ID map's slot for an ID asked for ahead of its lookup.
    static void PrefetchId(const VozavIvavTable& t, uint64_t id_hash);
    // The ID map made anew from the stored rows, sized for them.
    static void EnterEveryId(VozavIvavTable& t);
    static void TakeOutId(VozavIvavTable& t, int32_t row);
    // The local date and time as a date value, read from the clock once per clock millisecond.
    DateValue NowAsDate() const;
    static void GatherTexts(VozavIvavTable& t);
    // n texts of changed or deleted rows may no longer be referred to: gathers the live texts
    // once the store may hold more dropped texts than live ones.
    static void NoteDroppedTexts(VozavIvavTable& t, size_t n);
    void PlaceInIndex(VozavIvavTable& t, int index, int32_t row, bool new_row);
    void PlaceKeyInIndex(VozavIvavTable& t, int index, int32_t row, const IndexKey& key);
    // The pending rows placed in one index at once; false when that index must take them one by
    // one (its order not a plain order of its values).
    bool PlaceBatch(VozavIvavTable& t, int index);
    // Numbers the distinct texts of a text index's column among its held entries and the batch
    // by sorting their references: each text's holder row and key, and each entry's number.
    void NumberTextsBySorting(const VozavIvavTable& t, ClipText VozavIvavRow::*text, int index,
                              const VozavIvavIndex& ix, WorkVector<int32_t>& holder,
                              WorkVector<IndexKey>& keys, WorkVector<uint32_t>& held_ids,
                              WorkVector<uint32_t>& batch_ids) const;
    IndexKey KeyOf(const VozavIvavTable& t, int index, const VozavIvavRow& row) const;
    // Two texts whose key prefixes are equal, compared in full.
    int CompareInFull(const VozavIvavTable& t, int index, const VozavIvavRow& value,
                      const VozavIvavRow& probe) const;
    void Overflow(int domain, VozavIvavTable& t);
    // memo (may be null) keeps each text's answer to each test while a new filter tests the rows.
    bool MatchTerm(const VozavIvavFilterTerm& term, const ClipTexts& texts, const VozavIvavRow& row,
                   FilterMemo* memo) const;
    bool MatchRow(const VozavIvavTable& t, VozavIvavRow& row, FilterMemo* memo) const;
    void Flush(VozavIvavTable& t);
    static void SetShown(VozavIvavTable& t, int32_t row, bool shown);

    const platform::Clock& clock_;
    platform::Services* services_;
    VideoStandard standard_;
    VozavIvavStoreSite& site_;
    std::array<VozavIvavTable, kVozavIvavDomains + 1> tables_;
    // The clock millisecond NowAsDate last read the local time in, and what it read.
    mutable int64_t now_read_ms_ = 0;
    mutable DateValue now_read_;
    mutable bool now_read_once_ = false;
    // Counted by the threads that place a large batch.
    mutable std::atomic<uint64_t> full_comparisons_{0};
    std::atomic<uint64_t> indexes_placed_at_once_{0};
    mutable std::string fold_scratch_;   // the row text a filter test folds
    std::unique_ptr<FilterMemo> filter_memo_;   // a new filter's answers by text (BuildVozavIvavView)
};

}  // namespace qvx
