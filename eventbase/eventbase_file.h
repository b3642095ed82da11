// EventBase files (.ebf): the stored events of the EventTable between runs of the station.
//
// A text file of comma-separated items, CR LF line ends, Windows-1252. Line 1 is "QVX" followed
// by the writer's version (this station writes 370); then 13 lines per stored event: the overall
// line, server slots 1-2, tape-deck slots 1-2, router slots 1-4, the alarm slot, the GPI slot and
// processing-amplifier slots 1-2. Texts are quoted, numbers decimal, flags #TRUE# / #FALSE#,
// dates #yyyy-mm-dd#. The event's description ("UnIcOdE " + byte codes), the clip IDs, the clip
// description, agency and type and the alarm messages are byte codes, so that any character
// survives; other texts are written as they stand, except that a double quote, which would end
// the quoted item early, is written as an apostrophe. Files of earlier writers that doubled such
// a quote ("") still read it as one.
//
// Older stations wrote shorter server lines; the reader picks the layout by the header's version
// (no header: the oldest layout). The writer writes the current layout only.
//
// Saving goes to a temporary file beside the target that replaces the target only once it is
// complete, so a failed save never leaves an emptied or half-written EventBase behind. Loading
// reads the whole file into a new table and hands it over only when every event was read: a
// damaged file is refused with the reason and the line it stopped at, and the table in use stays
// as it was.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/dates.h"
#include "eventbase/event_record.h"

namespace qvx {

// The version this station writes in the header line.
inline constexpr int kEventBaseFileVersion = 370;

// What went wrong with an EventBase file, numbered as the station's error box shows it
// ("Error! ( File not found ) ( 53 )").
struct EventBaseFileError {
    int number = 0;
    std::string description;
};
// A failure of the system (an errno value) as the station numbers its file errors.
EventBaseFileError FileErrorOf(int err);
// "Error! ( description ) ( number )" with the station's "Error" text.
std::string ErrorBoxText(const std::string& error_word, const EventBaseFileError& error);

// When the load happens: the once-a-day guards of every slot whose start or end has passed today
// are set to today, so that the scheduler does not run them again on the day of the load.
struct LoadMoment {
    DateValue today;
    double now_seconds = 0;   // seconds since local midnight
};

// Sets the once-a-day guards of every slot of a table read earlier as a load at `moment` sets
// them: a table read ahead of its load is then as if read at the load.
void StampLoadMoment(EventTable& table, const LoadMoment& moment);

// The bytes of a file holding every stored event of the table (free slots left out).
std::string WriteEventBaseBytes(const EventTable& table);

struct EventBaseParse {
    std::optional<EventTable> table;   // set only when the whole file was read
    EventBaseFileError error;          // when not
    int version = 0;                   // the header's version (0: no header)
    int events = 0;                    // events read completely
    int line = 0;                      // the line the reader stopped at, on an error
    int pieces = 0;                    // the pieces read side by side (0: one pass)
};

// How the events of a large file are taken. The file is cut where its events begin (an event
// takes 13 lines), and the pieces are read side by side on up to `threads` threads (the
// caller's among them) for the length of the call. Each piece must end where the next begins, in
// the same state; where one does not (a text holding line ends, blank lines, a damaged item), or
// any piece meets an error, the file is read again in one pass, so the result, the error and its
// line are always those of the one pass.
struct ParallelRead {
    unsigned threads = 1;                   // 1: one pass on the calling thread
    size_t piece_bytes = size_t{1} << 20;   // the least bytes a piece is given (at least 1)

    // Whether this many bytes of events are worth cutting: two pieces at least, and threads.
    bool Cuts(size_t bytes) const { return threads > 1 && piece_bytes > 0 && bytes / piece_bytes >= 2; }
};
// Up to eight threads where the machine has them (a start-up loads the day in a tenth of a second).
ParallelRead DefaultParallelRead();

// Reads a file's bytes into a new table.
EventBaseParse ParseEventBaseBytes(std::string_view bytes, const LoadMoment& moment,
                                   ParallelRead how = DefaultParallelRead());

// SaveEventBase: writes the table to path through a temporary file; nothing on success. A link
// is followed to its file; the file keeps its owner, mode and hard links.
std::optional<EventBaseFileError> SaveEventBase(const EventTable& table, const std::string& path);
// LoadEventBase: the file at path read whole (the caller replaces its table on success), `chunk`
// bytes at a time into one buffer while its items are taken; a file of at least two pieces of
// `how` has its pieces read side by side, each from its own place in the file the same way (the
// file is never held in memory whole). Either gives the same result as ParseEventBaseBytes of the
// file's bytes.
// About how many events the EventBase file at path holds, reckoned from its size and the lines of
// its first part (an event takes 13 lines): a hint for the room of what the file will fill, 0 when
// the file cannot be read or holds no line end there.
size_t ReckonEventBaseEvents(const std::string& path);

inline constexpr size_t kEventBaseReadChunk = size_t{1} << 20;
EventBaseParse LoadEventBase(const std::string& path, const LoadMoment& moment,
                             size_t chunk = kEventBaseReadChunk, ParallelRead how = DefaultParallelRead());

}  // namespace qvx
