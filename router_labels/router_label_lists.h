// Router label lists: the two text files per router that name its sources and destinations, and
// the icons folder their records point into. The label editor writes them; the station reads the
// very same files at start-up with this same reader, so both programs agree on every byte.
//
// The format lives in namespace qvx (not tessary) because the station's device code links this
// library (router_labels) too; it depends on platform/ alone and carries no window code.
//
// File form, one record per line, lines ending CR LF, Windows-1252 bytes, no header:
//   source      #TRUE#,"icon.ICO","Description",12,"Label",#TRUE#,#FALSE#,...   (13 items)
//   destination #FALSE#,"","",0,""                                                 (5 items)
// Booleans are #TRUE# / #FALSE#, texts stand between double quotes without escaping, the physical
// number is plain decimal. The record number is the line's position; it is never written.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/station_limits.h"
#include "platform/large_pages.h"

namespace qvx {

inline constexpr int kRouterRecords = 1280;   // records 1..1280 on each side of each router
inline constexpr int kRouterLevels = 8;       // router levels 1..8 of a source

// One router source: one line of "RT-IN" + router + ".LST". Texts are UTF-8 in memory.
struct RouterInputRecord {
    bool Show = false;            // the station offers this source
    std::string Icon;             // file name in the icons folder; empty when never chosen
    std::string Description;      // long name (the editor allows 25 characters)
    int16_t Number = 0;           // physical router input 1..1280; 0 when never chosen
    std::string Label;            // short name (the editor allows 8 characters)
    std::array<bool, kRouterLevels> Level{};   // Level[0] is router level 1 ... Level[7] level 8

    friend bool operator==(const RouterInputRecord&, const RouterInputRecord&) = default;
};

// One router destination: one line of "RT-OUT" + router + ".LST".
struct RouterOutputRecord {
    bool Show = false;
    std::string Icon;
    std::string Description;
    int16_t Number = 0;           // physical router output 1..1280; 0 when never chosen
    std::string Label;

    friend bool operator==(const RouterOutputRecord&, const RouterOutputRecord&) = default;
};

// Every record of every router, both sides (RouterInputTable and RouterOutputTable). Router and
// record numbers are 1-based; an accessor given a number out of range returns nullptr (or an
// empty span) and touches nothing.
class RouterLabelTables {
public:
    RouterLabelTables();

    RouterInputRecord* Input(int router, int record);
    const RouterInputRecord* Input(int router, int record) const;
    RouterOutputRecord* Output(int router, int record);
    const RouterOutputRecord* Output(int router, int record) const;

    // The 1280 records of one router side, record 1 first.
    std::span<RouterInputRecord> Inputs(int router);
    std::span<const RouterInputRecord> Inputs(int router) const;
    std::span<RouterOutputRecord> Outputs(int router);
    std::span<const RouterOutputRecord> Outputs(int router) const;

    // Every record back to its initial value (hidden, number 0, empty texts, no levels).
    void Clear();

    friend bool operator==(const RouterLabelTables&, const RouterLabelTables&) = default;

private:
    // kRouterCount * kRouterRecords each side, a megabyte or more: in blocks of their own.
    std::vector<RouterInputRecord, platform::LargeBlockAllocator<RouterInputRecord>> inputs_;
    std::vector<RouterOutputRecord, platform::LargeBlockAllocator<RouterOutputRecord>> outputs_;
};

// "RT-IN3.LST", "RT-OUT3.LST": the router number in decimal, no blank, no leading zero.
std::string RouterInputListName(int router);
std::string RouterOutputListName(int router);
// The icons folder under the program folder.
inline constexpr std::string_view kRouterIconsFolder = "ICONS";

// How the reading of one list ended. Whatever the end, the records before it are kept and the
// records after it keep their initial values.
enum class ListReadEnd {
    EndOfFile,        // the whole file was read
    TooManyRecords,   // something followed the 1280th record; the rest is ignored
    BadItem,          // an item could not be taken into its field (a text where a Boolean or the
                      // number belongs, a number outside -32768..32767, a broken quoted text)
    EndInsideRecord,  // the file ended part-way through a record
    Missing,          // no such file (not an error: the side starts empty)
    Unreadable,       // the file exists but could not be read (not a regular file, I/O error)
};

struct ListReadResult {
    int records = 0;                  // records taken, 0..1280
    ListReadEnd end = ListReadEnd::EndOfFile;
    friend bool operator==(const ListReadResult&, const ListReadResult&) = default;
};

// Pure decoders of one list file's bytes. Records are read in order into records[0], [1], ...
// until the end of the bytes; reading stops at the first record that would not fit in `records`
// (TooManyRecords) or at the first item that cannot be taken (BadItem, EndInsideRecord). A record
// whose reading stops part-way is left as it was: only whole records are stored.
ListReadResult ParseRouterInputList(std::string_view bytes, std::span<RouterInputRecord> records);
ListReadResult ParseRouterOutputList(std::string_view bytes, std::span<RouterOutputRecord> records);

// Pure encoders: one line per record, CR LF after each, Windows-1252 bytes.
std::string FormatRouterInputRecord(const RouterInputRecord& record);
std::string FormatRouterOutputRecord(const RouterOutputRecord& record);
std::string FormatRouterInputList(std::span<const RouterInputRecord> records);
std::string FormatRouterOutputList(std::span<const RouterOutputRecord> records);

// A side is worth writing when at least one of its records is shown.
bool AnyShown(std::span<const RouterInputRecord> records);
bool AnyShown(std::span<const RouterOutputRecord> records);

// What LoadRouterLabelLists found, file by file in reading order (RT-IN1..8, then RT-OUT1..8).
struct ListFileReport {
    std::string file;                 // "RT-IN1.LST"
    ListReadResult result;
};
struct LoadReport {
    std::vector<ListFileReport> files;
};

// Fills the tables from the 16 list files of the program folder. Every record starts from its
// initial value; a missing file leaves its side empty; a damaged or overlong file is read up to
// the point where it fails, and the remaining files are read all the same. Nothing is reported to
// the operator; the report is for logs and tests.
LoadReport LoadRouterLabelLists(const std::filesystem::path& program_folder, RouterLabelTables& tables);

// What WriteRouterLabelLists did.
struct WriteFailure {
    std::string file;                 // "RT-OUT2.LST"
    std::string reason;               // the system's error text
};
struct WriteReport {
    std::vector<std::string> written;       // files replaced or created
    std::vector<WriteFailure> failed;       // files that could not be written (left unchanged)
    bool ok() const { return failed.empty(); }
};

// Writes every list worth writing (a side with at least one shown record), all 1280 records,
// shown and hidden alike; a side with no shown record leaves its file on disk untouched. Each file
// is written to a temporary file in the same folder, flushed to disk and then renamed over the
// list, so a crash or a full disk leaves either the old list or the new one, never half of one.
// A file that fails is left as it was and reported; the other files are still written.
//
// `keep_first` names the list files whose content the tables do not hold in full (a reading that
// stopped at a damaged item, a cut record or the 1281st record, or a file that could not be read):
// before such a file is replaced, its bytes are kept as they are in the file of the same name
// followed by ".BAK" (an older one replaced the safe way, so a copy cut short leaves it whole). When that copy cannot be made, the list is not
// replaced and is reported failed, so that no save loses what the editor could not read.
WriteReport WriteRouterLabelLists(const std::filesystem::path& program_folder,
                                  const RouterLabelTables& tables,
                                  const std::vector<std::string>& keep_first = {});

// Whether a file's reading stopped before its end (or never began) with its content still on
// disk: a save must keep a copy of it before replacing it.
bool ListNotReadWhole(ListReadEnd end);

// The icon files of the icons folder: every regular file whose name ends in ".ICO" (any letter
// case), sorted by name without regard to letter case, as the names go into the lists. A missing
// or empty folder gives an empty list; names that cannot be stored in a list file as they are
// (not valid UTF-8, not Windows-1252 text, holding a double quote or a line break, or blanks at
// either end, which the editor strips) are left out.
std::vector<std::string> ListRouterIcons(const std::filesystem::path& program_folder);

// The path of an icon named in a record (the Icon field, without a folder). Empty when the name is
// empty or is not a plain file name (a record must not reach outside the icons folder).
std::filesystem::path RouterIconPath(const std::filesystem::path& program_folder,
                                     std::string_view icon);

// A file or folder of `folder` by name: the exact name when it exists, else the one entry whose
// name matches without regard to letter case (list folders copied from Windows keep their own
// spelling), else the exact name.
std::filesystem::path FindInFolder(const std::filesystem::path& folder, std::string_view name);

}  // namespace qvx
