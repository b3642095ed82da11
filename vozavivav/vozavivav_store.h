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
#include <cstdint>
#include <functional>
#include <queue>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/dates.h"
#include "core/timecode.h"
#include "platform/clock.h"
#include "server_link/server_domain.h"
#include "vozavivav/clip_record.h"
#include "vozavivav/sorted_index.h"

namespace platform {
class Services;
}

namespace qvx {

inline constexpr int kVozavIvavDomains = 8;
inline constexpr int kVozavIvavIndexCount = 21;
inline constexpr int kMaxSizeCode = 15;
inline constexpr size_t kPendingBatch = 8192;

// One clip of a domain's table.
struct VozavIvavRow {
    bool InUse = false;
    bool MatchesFilter = false;
    std::string KeyID;          // the clip's ClipID8 (wire bytes): the key the store finds it by
    std::string Code;           // ExtID on domains with long IDs, else the ID
    std::string Description;
    std::string Duration;
    DateValue KillDate = 0;
    std::string Start;
    uint8_t Status = 0;         // 1: the kill date had passed when the row was stored
    std::string Family;
    uint8_t IDType = 0;         // 1: a sub clip
    double IDTypeFlags = 0;
    std::string Agency;
    std::string ClipType;
    DateValue RecordDate = 0;
    std::string VideoFormat;
    std::string Link;
    std::string CodecRecorded;
    std::string UserName;
    std::string UF1, UF2, UF3, UF4;
    std::string Department;
    std::string Title;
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
    std::string value;            // quotes turned to blanks and trimmed
    // Worked out from the value once, when the filter is parsed, so that testing a row
    // allocates nothing: a leading "*" asks for a contains test; the value without its "*"s,
    // trimmed, as it is and folded; the calendar day a RECDATE term asks for.
    bool contains = false;
    std::string bare;
    std::string folded;
    CivilDate day{};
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

    // Rows stored by a full load but not yet placed in the indexes (see FlushPendingRows).
    std::vector<int32_t> PendingRows;
    // Their keys, worked out once while each row was being stored: index i's keys stand at
    // (i - 1) * kPendingBatch, in the order of PendingRows.
    std::vector<IndexKey> PendingKeys;

    // The row of an ID, the free rows below the highest row ever handed out.
    std::unordered_map<std::string, int32_t> RowOfId;
    std::priority_queue<int32_t, std::vector<int32_t>, std::greater<>> FreeRows;
    int32_t HighRow = 0;

    const VozavIvavRow* Row(int32_t row) const;
};

// What the store needs of the station.
struct VozavIvavStoreHooks {
    // The domain's working record (LongID, Extended, Unicode, FullListLoading, size code).
    std::function<ServerDomain*(int domain)> domain;
    // The size code was raised by an overflow: write Max_Records and save the settings.
    std::function<void(int domain, int size_code)> save_settings;
    // A node for a listed agency or type under "By Agency" / "By Type" of the SpotBase tree.
    std::function<void(const std::string& parent_key, const std::string& key,
                       const std::string& text)>
        add_tree_node;
};

class VozavIvavStore {
public:
    VozavIvavStore(const platform::Clock& clock, platform::Services* services,
                   VideoStandard standard, VozavIvavStoreHooks hooks);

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

    std::string CleanDomainText(int domain, std::string_view text) const;
    void AddDomainAgency(int domain, std::string_view text);
    void AddDomainType(int domain, std::string_view text);

    void ParseFilterText(int domain, std::string_view text);
    // Sets the row's MatchesFilter by the domain's parsed filter and returns it.
    bool MatchVozavIvavRow(int domain, VozavIvavRow& row) const;
    void BuildVozavIvavView(int domain, std::string_view text, int sort_key, bool ascending);

    // A full load places its new rows in the indexes in batches, one index at a time over the
    // whole batch: each index then stays in the processor's cache while its share of the batch
    // goes in, which is what makes loading a large catalogue fast. Every index receives its rows
    // in the order they arrived, by the same keeper, so the orders are exactly those of placing
    // each row at once. Any reader, change or deletion places the batch first.
    void FlushPendingRows(int domain);

    // Checked access: nullptr for a domain outside 1..8. Places a pending batch first, so the
    // indexes a reader sees always hold every stored row.
    const VozavIvavTable* Table(int domain) const;
    // The view's rows, positions 1 .. ViewCount, as a list.
    std::vector<int32_t> ViewRows(int domain) const;
    // The row of an ID, 0 when it is not stored.
    int32_t FindRow(int domain, std::string_view id) const;

    const platform::Clock& clock() const { return clock_; }
    VideoStandard standard() const { return standard_; }
    // The station's video standard as its settings name it, once they are read.
    void SetStandard(VideoStandard standard) { standard_ = standard; }
    VozavIvavStoreHooks& hooks() { return hooks_; }

    // Cost measure for tests and benchmarks: the rows whose full text was read by index searches
    // (a probe whose key prefix could not decide).
    uint64_t FullComparisons() const { return full_comparisons_; }

private:
    VozavIvavTable* Mutable(int domain);
    ServerDomain* DomainRecord(int domain) const;
    VozavIvavRow BuildRow(int domain, const VozavIvavId& record) const;
    void PlaceInIndex(VozavIvavTable& t, int index, int32_t row, bool new_row);
    void PlaceKeyInIndex(VozavIvavTable& t, int index, int32_t row, const IndexKey& key);
    IndexKey KeyOf(int index, const VozavIvavRow& row) const;
    // Two texts whose key prefixes are equal, compared in full.
    int CompareInFull(int index, const VozavIvavRow& value, const VozavIvavRow& probe) const;
    void Overflow(int domain, VozavIvavTable& t);
    bool MatchTerm(const VozavIvavFilterTerm& term, const VozavIvavRow& row) const;
    void Flush(VozavIvavTable& t);
    static void SetShown(VozavIvavTable& t, int32_t row, bool shown);

    const platform::Clock& clock_;
    platform::Services* services_;
    VideoStandard standard_;
    VozavIvavStoreHooks hooks_;
    std::array<VozavIvavTable, kVozavIvavDomains + 1> tables_;
    mutable uint64_t full_comparisons_ = 0;
    mutable std::string fold_scratch_;   // the row text a filter test folds
};

}  // namespace qvx
