#include "eventbase/eventbase_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "eventbase/eventbase_item_reader.h"
#include "eventbase/table_memory.h"
#include "vozavivav/side_by_side.h"

namespace qvx {

namespace {

// The once-a-day guards: a start or end whose time has passed today counts as run today.
void SetSlotDates(SubEventHead& h, const LoadMoment& m) {
    h.LastStartDate = NeverDate();
    h.LastEndDate = NeverDate();
    const float now = static_cast<float>(m.now_seconds);
    if (now > static_cast<float>(h.StartSeconds)) h.LastStartDate = m.today;
    if (now > static_cast<float>(h.EndSeconds)) h.LastEndDate = m.today;
}

}  // namespace

void StampLoadMoment(EventTable& table, const LoadMoment& moment) {
    // Tens of thousands of records, each slot on a cache line of its own: shared out among the
    // threads, a stretch of records each (every stored element may change).
    EventRecords& records = table.Records();
    constexpr size_t kStretch = 512;
    const size_t count = records.size();
    RunSideBySide((count + kStretch - 1) / kStretch, SideBySideThreads(8), [&](size_t k) {
        for (size_t i = std::max<size_t>(1, k * kStretch), end = std::min(count, (k + 1) * kStretch); i < end; ++i) {
            EventRecord& e = records[i];
            for (ServerPart& s : e.server) SetSlotDates(s.head, moment);
            for (VtrPart& v : e.vtr) SetSlotDates(v.head, moment);
            for (RouterPart& rt : e.router) SetSlotDates(rt.head, moment);
            SetSlotDates(e.alarm.head, moment);
            SetSlotDates(e.gpi.head, moment);
            for (ProcPart& p : e.proc) SetSlotDates(p.head, moment);
        }
    });
}

namespace {

void ReadServer(ItemReader& r, ServerPart& s, ServerLayout layout, bool decode, const LoadMoment& m) {
    ReadHead(r, s.head);
    auto id = [&](std::string& into) {
        if (decode) {
            r.CodesText(into);
        } else {
            r.Text(into);
        }
    };
    id(s.EveryDayID);
    for (std::string& d : s.DayIDs) id(d);
    s.Server = r.Int();
    s.Command = r.Int();
    id(s.Description);
    id(s.Agency);
    id(s.Type);
    s.ExpireDays = r.Int();
    s.Increment = r.Bool();
    for (int i = 0; i < 4; ++i) s.AudioLevels[static_cast<size_t>(i)] = r.Dbl();
    if (layout >= ServerLayout::Aspect) s.Aspect = r.Int();
    if (layout >= ServerLayout::TimecodeType) s.TimecodeType = r.Int();
    if (layout >= ServerLayout::Preset) r.Text(s.PresetTimecode);
    if (layout >= ServerLayout::Audio8) {
        const int last = layout >= ServerLayout::Audio16 ? 16 : 8;
        for (int i = 4; i < last; ++i) s.AudioLevels[static_cast<size_t>(i)] = r.Dbl();
    }
    SetSlotDates(s.head, m);
    if (Trim(s.PresetTimecode).empty()) s.PresetTimecode = std::string(kEmptyTimecode);
}

void ReadEvent(ItemReader& r, EventRecord& e, ServerLayout layout, bool& decode, const LoadMoment& m) {
    OverallPart& o = e.overall;
    o.FromDate = r.Date();
    o.ToDate = r.Date();
    r.Text(o.StartTime);
    r.Text(o.EndTime);
    r.Text(o.Duration);
    r.Days(o.Days);
    o.Active = r.Int();
    o.LastDevice = r.Int();
    r.Text(o.Sort);
    // The description is read raw: its marker and byte codes are plain characters.
    std::string_view description = r.RawText();
    o.Status = kStatusWaiting;
    if (description.substr(0, kUnicodeMarker.size()) == kUnicodeMarker) {
        description.remove_prefix(kUnicodeMarker.size());
        decode = true;   // for this and every later event of the file
    }
    if (decode) {
        r.CodesText(o.Description, description);
    } else {
        AssignText(o.Description, description);
    }
    for (ServerPart& s : e.server) ReadServer(r, s, layout, decode, m);
    for (VtrPart& v : e.vtr) {
        VtrItems(r, v);
        SetSlotDates(v.head, m);
    }
    for (RouterPart& rt : e.router) {
        RouterItems(r, rt);
        SetSlotDates(rt.head, m);
    }
    AlarmPart& a = e.alarm;
    ReadHead(r, a.head);
    a.StartAlarmType = r.Int();
    if (decode) {
        r.CodesText(a.StartMsg);
    } else {
        r.Text(a.StartMsg);
    }
    a.EndAlarmType = r.Int();
    if (decode) {
        r.CodesText(a.EndMsg);
    } else {
        r.Text(a.EndMsg);
    }
    SetSlotDates(a.head, m);
    GpiItems(r, e.gpi);
    SetSlotDates(e.gpi.head, m);
    for (ProcPart& p : e.proc) {
        ProcItems(r, p);
        SetSlotDates(p.head, m);
    }
}

// Where each event of the rest of a file would begin (every 13th line), counted from the rest's
// first byte, and the rest's size. Lines are taken a stretch of bytes at a time (`take` with the
// next stretch, until it gives an empty one); a line runs to its LF or to the end.
struct EventStarts {
    std::vector<size_t> starts;
    size_t lines = 0;
    size_t size = 0;
    bool open = false;   // the last stretch ended inside a line

    void Take(std::string_view bytes) {
        for (size_t i = 0; i < bytes.size();) {
            if (!open) {
                if (lines % kEventLines == 0) starts.push_back(size + i);
                ++lines;
                open = true;
            }
            const void* nl = std::memchr(bytes.data() + i, '\n', bytes.size() - i);
            if (nl == nullptr) break;
            i = static_cast<size_t>(static_cast<const char*>(nl) - bytes.data()) + 1;
            open = false;
        }
        size += bytes.size();
    }
};

// The buffer-full a thread reads at a time where a file is read in pieces side by side.
constexpr size_t kPieceBuffer = size_t{256} << 10;
// How many pieces a thread is given, about, where a file is read side by side.
constexpr size_t kPiecesPerThread = 6;

// The event starts of the rest of an open file from `offset` on (about `left` bytes, the file's
// size as looked at), as EventStarts takes them from the whole rest; nothing where the file cannot
// be read (the one pass then reads it, and reports what it meets). The rest is cut into
// stretches, one a thread: each reads its stretch a buffer-full at a time (no copy of the file is
// held; a small buffer, used over and over, stays in the cache) and notes its line ends, and the
// lines are then counted over the stretches in order. The last stretch reads to the file's end.
std::optional<EventStarts> FileEventStarts(int fd, off_t offset, size_t left, size_t chunk, unsigned threads) {
    const size_t buffer = std::min(chunk, kPieceBuffer);
    // Four stretches at most: the file's bytes are copied faster than more threads start.
    const size_t parts = std::clamp<size_t>(left / buffer, 1, std::clamp(threads, 1u, 4u));
    struct Stretch {
        size_t begin = 0, end = 0;      // in the rest; the last one's end is where the file ends
        std::vector<size_t> line_ends;  // where its LFs are, in the rest
        bool read = false;              // read whole
    };
    std::vector<Stretch> stretches(parts);
    for (size_t k = 0; k < parts; ++k) {
        stretches[k].begin = left * k / parts;
        stretches[k].end = k + 1 == parts ? static_cast<size_t>(-1) : left * (k + 1) / parts;
    }
    RunSideBySide(parts, threads, [&](size_t k) {
        Stretch& s = stretches[k];
        std::unique_ptr<char[]> buf = std::make_unique_for_overwrite<char[]>(buffer);
        for (size_t at = s.begin; at < s.end;) {
            const ssize_t n = ::pread(fd, buf.get(), std::min(buffer, s.end - at), offset + static_cast<off_t>(at));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return;
            if (n == 0) {
                // The file ended early: only the last stretch may end so.
                if (k + 1 < parts) return;
                s.end = at;
                break;
            }
            for (const char *p = buf.get(), *end = buf.get() + n;
                 (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) != nullptr; ++p) {
                s.line_ends.push_back(at + static_cast<size_t>(p - buf.get()));
            }
            at += static_cast<size_t>(n);
        }
        s.read = true;
    });
    EventStarts found;
    for (const Stretch& s : stretches) {
        if (!s.read) return std::nullopt;
    }
    found.size = stretches.back().end;
    // A line begins at the first byte and after every LF but one that ends the rest.
    auto line_at = [&found](size_t at) {
        if (found.lines % kEventLines == 0) found.starts.push_back(at);
        ++found.lines;
    };
    if (found.size > 0) line_at(0);
    for (const Stretch& s : stretches) {
        for (size_t at : s.line_ends) {
            if (at + 1 < found.size) line_at(at + 1);
        }
    }
    return found;
}

// The header and every event the reader holds, into a new table.
// After the file's first event: the rest of the file, cut where its events begin and read in
// pieces side by side into a new table that takes the place of `table`. The rest is the bytes the
// reader holds where it holds the whole file; where it reads an open file a buffer-full at a time,
// each piece reads its part of the file the same way (so the file is never held whole). The
// number of pieces read, or 0 (table, reader and decode untouched) where the rest is too small,
// cannot be cut at 13 lines an event, or a piece did not end where the next begins in the same
// state, or met an error: then the one pass reads on.
int ReadPiecesSideBySide(const ItemReader& reader, EventTable& table, ServerLayout layout, bool decode,
                         const LoadMoment& m, const ParallelRead& how) {
    if (!reader.AtLineStart() || table.UBound() != 1) return 0;
    const std::optional<std::string_view> held = reader.Rest();
    const std::optional<ItemReader::FilePlace> file = held ? std::nullopt : reader.InFile();
    if (held ? !how.Cuts(held->size()) : !file || !how.Cuts(file->left)) return 0;
    EventStarts found;
    if (held) {
        found.Take(*held);
    } else if (std::optional<EventStarts> read =
                   FileEventStarts(file->fd, file->offset, file->left, reader.Chunk(), how.threads)) {
        found = std::move(*read);
    } else {
        return 0;
    }
    const std::vector<size_t>& starts = found.starts;
    if (found.lines % kEventLines != 0) return 0;
    const size_t events = starts.size();
    if (events + 1 > static_cast<size_t>(EventTable::kMaxStoredEvents)) return 0;
    const size_t rest_size = found.size;
    // Pieces of about equal bytes (events differ much in size), several a thread: a thread that
    // comes free takes the next, so none is left reading a long piece alone at the end.
    const size_t wanted = std::min({rest_size / how.piece_bytes, size_t{how.threads} * kPiecesPerThread, events});
    std::vector<size_t> cuts;   // the event each piece begins with, ascending, the first 0
    cuts.reserve(wanted);
    for (size_t j = 0; j < wanted; ++j) {
        const size_t at = rest_size * j / std::max<size_t>(wanted, 1);
        const size_t first = static_cast<size_t>(std::lower_bound(starts.begin(), starts.end(), at) - starts.begin());
        if (first < events && (cuts.empty() || first > cuts.back())) cuts.push_back(first);
    }
    const size_t count = cuts.size();
    if (count < 2) return 0;

    struct Piece {
        size_t begin = 0, end = 0;     // in the rest of the file
        size_t first = 0, events = 0;  // the records it fills
        bool joined = false;           // read whole, and ended where the next piece begins
        bool decode = false;           // whether texts are byte-coded after it
    };
    std::vector<Piece> pieces(count);
    for (size_t j = 0; j < count; ++j) {
        const size_t first = cuts[j], next = j + 1 < count ? cuts[j + 1] : events;
        pieces[j].begin = starts[first];
        pieces[j].end = next < events ? starts[next] : rest_size;
        pieces[j].first = 2 + first;
        pieces[j].events = next - first;
    }
    EventTable read;
    read.Reserve(static_cast<int>(events + 2));
    *read.Event(read.Append()) = *table.Event(1);
    // The records are built on the threads, each piece's by the thread that fills it: their
    // memory is first written there (the kernel clears it a page at a time as it is), not all on
    // this one. A piece no thread came to (a thread failed) is built here before `read` goes.
    std::vector<char> built(count, 0);
    read.AppendUnbuilt(events);
    EventRecords& records = read.Records();
    struct BuildTheRest {
        const std::vector<Piece>& pieces;
        std::vector<char>& built;
        EventRecords& records;
        ~BuildTheRest() {
            for (size_t j = 0; j < pieces.size(); ++j) {
                if (built[j]) continue;
                for (size_t k = 0; k < pieces[j].events; ++k) EventTable::BuildBlank(records[pieces[j].first + k]);
            }
        }
    } build_the_rest{pieces, built, records};
    RunSideBySide(count, how.threads, [&](size_t j) {
        Piece& p = pieces[j];
        for (size_t k = 0; k < p.events; ++k) EventTable::BuildBlank(records[p.first + k]);
        built[j] = 1;
        std::optional<ItemReader> held_reader, file_reader;
        if (held) {
            held_reader.emplace(held->substr(p.begin));
        } else {
            // A buffer of a quarter of a megabyte each: from the heap, used again by the thread's
            // next piece, and in the cache while its items are taken.
            file_reader.emplace(file->fd, rest_size - p.begin, std::min(reader.Chunk(), kPieceBuffer),
                                file->offset + static_cast<off_t>(p.begin));
        }
        ItemReader& r = held ? *held_reader : *file_reader;
        bool coded = decode;
        try {
            for (size_t k = 0; k < p.events; ++k) {
                if (r.AtEnd()) return;
                ReadEvent(r, records[p.first + k], layout, coded, m);
            }
            p.joined = j + 1 == count ? r.AtEnd() : r.Offset() == p.end - p.begin && r.AtLineStart();
            p.decode = coded;
        } catch (const ReadFailure&) {
            // Read again in one pass, which finds the error and its line.
        } catch (const ReadError&) {
            // The file could not be read here: the one pass reads it again and reports it.
        }
    });
    for (size_t j = 0; j < count; ++j) {
        // Each piece began as if no text before it turned byte-coding on.
        if (!pieces[j].joined || (j > 0 && pieces[j - 1].decode != decode)) return 0;
    }
    table = std::move(read);
    return static_cast<int>(count);
}

EventBaseParse ReadEventBase(ItemReader& reader, const LoadMoment& moment, const ParallelRead& how) {
    EventBaseParse result;
    const std::optional<std::string_view> first = reader.FirstLine();
    if (!first) {
        result.error = PastEnd();
        result.line = 1;
        return result;
    }
    if (first->size() >= 6 && first->substr(0, 3) == "QVX") {
        // A version beyond the integer range is no version any station wrote: -1 is refused below.
        result.version = CInt32(Val(first->substr(3, 4))).value_or(-1);
    }
    if (result.version != 0) {
        if (result.version < 0 || LayoutFor(result.version) == ServerLayout::None) {
            // No station wrote such a header: reading it in any layout would misread every item.
            result.error = {13, "Unknown EventBase file version " + std::string(*first)};
            result.line = 1;
            return result;
        }
        reader.TakeHeader(first->size());
    }
    const ServerLayout layout = LayoutFor(result.version);
    EventTable table;
    // An event takes 13 lines: room for them all, so that the records are not moved while
    // growing (with an eighth more where the lines were reckoned from the first part of a file).
    auto make_room = [&] {
        size_t events = reader.LinesLeft() / kEventLines + 2;
        if (!reader.Whole()) events += events / 8;
        table.Reserve(static_cast<int>(std::min<size_t>(events, EventTable::kMaxStoredEvents + 1)));
    };
    // A file that may be read in pieces gets its room there (in a table of its own).
    const std::optional<std::string_view> held = reader.Rest();
    const std::optional<ItemReader::FilePlace> file = held ? std::nullopt : reader.InFile();
    const bool may_cut = held ? how.Cuts(held->size()) : file && how.Cuts(file->left);
    if (!may_cut) make_room();
    bool decode = false;
    try {
        // The first event alone tells whether the file's texts are byte-coded; the rest of a
        // large file held whole may then be read in pieces side by side.
        if (!reader.AtEnd()) {
            ReadEvent(reader, *table.Event(table.Append()), layout, decode, moment);
            ++result.events;
        }
        if (may_cut) {
            if (const int pieces = ReadPiecesSideBySide(reader, table, layout, decode, moment, how)) {
                result.pieces = pieces;
                result.events = table.UBound();
                result.table = std::move(table);
                return result;
            }
            make_room();
        }
        while (!reader.AtEnd()) {
            const int index = table.Append();
            if (index == 0) throw ReadFailure{{7, "Out of memory: more than 32767 events"}};
            ReadEvent(reader, *table.Event(index), layout, decode, moment);
            ++result.events;
        }
    } catch (const ReadFailure& f) {
        result.error = f.error;
        result.line = reader.Line();
        return result;
    }
    result.table = std::move(table);
    return result;
}

}  // namespace

EventBaseFileError FileErrorOf(int err) {
    switch (err) {
        case ENOENT: return {53, "File not found"};
        case ENOTDIR: return {76, "Path not found"};
        case EACCES:
        case EPERM:
        case EROFS: return {70, "Permission denied"};
        case ENOSPC:
        case EDQUOT: return {61, "Disk full"};
        case ENAMETOOLONG: return {52, "Bad file name or number"};
        case EISDIR: return {75, "Path/File access error"};
        default: return {57, std::string("Device I/O error: ") + std::strerror(err)};
    }
}

std::string ErrorBoxText(const std::string& error_word, const EventBaseFileError& error) {
    return error_word + "! ( " + error.description + " ) ( " + std::to_string(error.number) + " )";
}

ParallelRead DefaultParallelRead() { return ParallelRead{SideBySideThreads(8)}; }

EventBaseParse ParseEventBaseBytes(std::string_view bytes, const LoadMoment& moment, ParallelRead how) {
    ItemReader reader(bytes);
    return ReadEventBase(reader, moment, how);
}

size_t ReckonEventBaseEvents(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st{};
    std::string head(size_t{256} << 10, '\0');
    ssize_t got = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) got = ::pread(fd, head.data(), head.size(), 0);
    ::close(fd);
    if (got <= 0) return 0;
    const auto lines = static_cast<size_t>(std::count(head.data(), head.data() + got, '\n'));
    if (lines == 0) return 0;
    const double per_byte = static_cast<double>(lines) / static_cast<double>(got);
    return static_cast<size_t>(per_byte * static_cast<double>(st.st_size)) / kEventLines + 1;
}

EventBaseParse LoadEventBase(const std::string& path, const LoadMoment& moment, size_t chunk, ParallelRead how) {
    EventBaseParse result;
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) {
        result.error = FileErrorOf(errno);
        return result;
    }
    if (S_ISDIR(st.st_mode)) {
        result.error = FileErrorOf(EISDIR);
        return result;
    }
    // Opened without waiting, and read only as the regular file it was found to be: a FIFO named
    // as the file would hold the station until something wrote to it (and its schedule would be
    // what came through it), a device would never end.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        result.error = FileErrorOf(errno);
        return result;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        result.error = FileErrorOf(EISDIR);
        return result;
    }
    const size_t size = static_cast<size_t>(std::max<off_t>(st.st_size, 0));
    // Read a buffer-full at a time while the items are taken (ItemReader); a file large enough to
    // be read in pieces side by side has each piece read so too.
    try {
        ItemReader reader(fd, size, chunk);
        result = ReadEventBase(reader, moment, how);
    } catch (const ReadError& e) {
        result = EventBaseParse{};
        result.error = FileErrorOf(e.err);
    }
    return result;
}

}  // namespace qvx
