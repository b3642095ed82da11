#include "eventbase/eventbase_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>

#include "core/number_reading.h"
#include "core/text_utils.h"
#include "text/utf8.h"

namespace qvx {

namespace {

constexpr std::string_view kUnicodeMarker = "UnIcOdE ";
constexpr std::string_view kCrLf = "\r\n";

// --- Errors, numbered as the station's error box numbers them --------------------------------

EventBaseFileError TypeMismatch() { return {13, "Type mismatch"}; }
EventBaseFileError Overflow() { return {6, "Overflow"}; }
EventBaseFileError PastEnd() { return {62, "Input past end of file"}; }

EventBaseFileError FromErrno(int err) {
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

// --- Writing ---------------------------------------------------------------------------------

class LineWriter {
public:
    explicit LineWriter(std::string& out) : out_(out) {}
    void Text(std::string_view utf8) {
        Sep();
        out_ += '"';
        // Plain ASCII (byte codes, time codes, sort keys) is the same in Windows-1252.
        const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x80 && c != '"';
        });
        if (ascii) {
            out_ += utf8;
        } else {
            // A quoted item runs to the next double quote, so a text cannot carry one: it is
            // written as an apostrophe. (The texts that must keep every character are byte codes.)
            for (char c : Utf8ToWindows1252(utf8)) out_ += c == '"' ? '\'' : c;
        }
        out_ += '"';
    }
    // The text's UTF-16 bytes as decimal codes joined by '-' (EncodeByteCodes), written straight
    // into the line: a save writes tens of thousands of them.
    void Codes(std::string_view utf8, std::string_view prefix = {}) {
        Sep();
        out_ += '"';
        out_ += prefix;
        const std::string bytes = Utf8ToUtf16LeBytes(utf8);
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (i) out_ += '-';
            AppendNumber(static_cast<unsigned char>(bytes[i]));
        }
        out_ += '"';
    }
    void Int(int16_t v) {
        Sep();
        AppendNumber(v);
    }
    void Dbl(double v) {
        Sep();
        if (!std::isfinite(v)) v = 0;
        if (v == 0) v = 0;   // no "-0"
        char buf[40];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        out_.append(buf, r.ptr);
    }
    void Bool(bool b) {
        Sep();
        out_ += b ? "#TRUE#" : "#FALSE#";
    }
    void Date(DateValue d) {
        Sep();
        if (!d.IsFinite()) d = DateValue{};
        const platform::Date c = DayOf(d);
        char buf[48];
        std::snprintf(buf, sizeof buf, "#%04d-%02d-%02d", c.Year(), c.Month(), c.Day());
        out_ += buf;
        const double frac = d.Serial() - std::trunc(d.Serial());
        if (frac != 0) {
            const long secs = std::lround(std::fabs(frac) * 86400.0) % 86400;
            std::snprintf(buf, sizeof buf, " %02ld:%02ld:%02ld", secs / 3600, secs / 60 % 60, secs % 60);
            out_ += buf;
        }
        out_ += '#';
    }
    void Days(const DayFlags& days) {
        for (bool b : days) Bool(b);
    }
    void End() {
        out_ += kCrLf;
        first_ = true;
    }

private:
    void Sep() {
        if (!first_) out_ += ',';
        first_ = false;
    }
    void AppendNumber(int v) {
        char buf[12];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        out_.append(buf, r.ptr);
    }
    std::string& out_;
    bool first_ = true;
};

// --- The items of a part's line ----------------------------------------------------------------
// One list per part, in file order, for both directions: the writer writes each item, the reader
// reads into it (Part is const for the writer), so that what is written is what is read back.

template <class IO, class Head>
void HeadItems(IO& io, Head& h) {
    io.Bool(h.Enabled);
    io.Int(h.SubStatus);
    io.Text(h.StartTime);
    io.Text(h.Duration);
    io.Dbl(h.StartSeconds);
    io.Dbl(h.EndSeconds);
    io.Days(h.Days);
}

template <class IO, class Vtr>
void VtrItems(IO& io, Vtr& v) {
    HeadItems(io, v.head);
    io.Int(v.VTR);
    io.Int(v.StartCommand);
    io.Int(v.EndCommand);
    io.Text(v.StartCueTC);
    io.Text(v.EndCueTC);
}

template <class IO, class Router>
void RouterItems(IO& io, Router& r) {
    HeadItems(io, r.head);
    io.Int(r.Router);
    io.Int(r.Source);
    io.Int(r.Destination);
    io.Text(r.SourceName);
    io.Text(r.DestinationName);
    for (auto& b : r.Levels) io.Bool(b);
}

template <class IO, class Gpi>
void GpiItems(IO& io, Gpi& g) {
    HeadItems(io, g.head);
    io.Int(g.GPI);
    io.Int(g.StartOutput);
    io.Int(g.EndOutput);
}

template <class IO, class Proc>
void ProcItems(IO& io, Proc& p) {
    HeadItems(io, p.head);
    io.Int(p.Proc);
    io.Bool(p.Default);
    io.Bool(p.EndUnity);
    io.Bool(p.LockKeys);
    io.Bool(p.GimmeBars);
    for (auto* v : {&p.VideoSource, &p.Luma, &p.Black, &p.Chroma, &p.Hue}) io.Int(*v);
    io.Bool(p.KelvoLink);
    io.Bool(p.NoiseReduction);
    io.Bool(p.VideoAgc);
    for (auto* v : {&p.Audio1Source, &p.Audio2Source, &p.Gain1Right, &p.Gain1Left, &p.Gain2Right, &p.Gain2Left})
        io.Int(*v);
    io.Bool(p.BrevoSync);
    for (auto* v : {&p.Delay1A, &p.Delay1B, &p.Delay2A, &p.Delay2B}) io.Int(*v);
}

void WriteHead(LineWriter& w, const SubEventHead& h) { HeadItems(w, h); }

void WriteEvent(std::string& out, const EventRecord& e) {
    LineWriter w(out);
    const OverallPart& o = e.overall;
    w.Date(o.FromDate);
    w.Date(o.ToDate);
    w.Text(o.StartTime);
    w.Text(o.EndTime);
    w.Text(o.Duration);
    w.Days(o.Days);
    w.Int(o.Active);
    w.Int(o.LastDevice);
    w.Text(o.Sort);
    w.Codes(o.Description, kUnicodeMarker);
    w.End();
    for (const ServerPart& s : e.server) {
        WriteHead(w, s.head);
        w.Codes(s.EveryDayID);
        for (const std::string& id : s.DayIDs) w.Codes(id);
        w.Int(s.Server);
        w.Int(s.Command);
        w.Codes(s.Description);
        w.Codes(s.Agency);
        w.Codes(s.Type);
        w.Int(s.ExpireDays);
        w.Bool(s.Increment);
        for (int i = 0; i < 4; ++i) w.Dbl(s.AudioLevels[static_cast<size_t>(i)]);
        w.Int(s.Aspect);
        w.Int(s.TimecodeType);
        w.Text(s.PresetTimecode);
        for (int i = 4; i < 16; ++i) w.Dbl(s.AudioLevels[static_cast<size_t>(i)]);
        w.End();
    }
    for (const VtrPart& v : e.vtr) {
        VtrItems(w, v);
        w.End();
    }
    for (const RouterPart& r : e.router) {
        RouterItems(w, r);
        w.End();
    }
    WriteHead(w, e.alarm.head);
    w.Int(e.alarm.StartAlarmType);
    w.Codes(e.alarm.StartMsg);
    w.Int(e.alarm.EndAlarmType);
    w.Codes(e.alarm.EndMsg);
    w.End();
    GpiItems(w, e.gpi);
    w.End();
    for (const ProcPart& p : e.proc) {
        ProcItems(w, p);
        w.End();
    }
}

// --- Reading ---------------------------------------------------------------------------------

// The server line's items after the head, by the header's version.
enum class ServerLayout { None, V0, Aspect, TimecodeType, Preset, Audio8, Audio16 };

ServerLayout LayoutFor(int version) {
    if (version == 0) return ServerLayout::V0;
    if (version < 233) return ServerLayout::None;
    if (version <= 339) return ServerLayout::Aspect;
    if (version == 340) return ServerLayout::TimecodeType;
    if (version <= 345) return ServerLayout::Preset;
    if (version <= 366) return ServerLayout::Audio8;
    return ServerLayout::Audio16;
}

struct ReadFailure {
    EventBaseFileError error;
};

// Takes items in sequence: commas and line ends both separate items, so a line with too many or
// too few items shifts what follows, as the file format has always behaved.
class ItemReader {
public:
    explicit ItemReader(std::string_view bytes, size_t start, int line) : b_(bytes), pos_(start), line_(line) {}

    // Whether only blanks and line ends are left.
    bool AtEnd() {
        SkipBlankLines();
        return pos_ >= b_.size();
    }
    int Line() const { return line_; }

    std::string Text() { return Windows1252ToUtf8(Raw().text); }
    std::string CodesText() {
        const std::string codes = Text();
        if (std::optional<std::string> t = DecodeByteCodes(codes)) return *t;
        return codes;
    }
    int16_t Int() {
        const double v = Number();
        const double r = RoundHalfEven(v);
        if (r < -32768 || r > 32767) throw ReadFailure{Overflow()};
        return static_cast<int16_t>(r);
    }
    double Dbl() { return Number(); }
    bool Bool() {
        const Item it = Raw();
        const std::string_view t = Trim(it.text);
        if (!it.quoted) {
            if (EqualsNoCase(t, "#TRUE#")) return true;
            if (EqualsNoCase(t, "#FALSE#")) return false;
        }
        if (std::optional<double> v = ParseNumber(t)) return *v != 0;
        throw ReadFailure{TypeMismatch()};
    }
    DateValue Date() {
        const Item it = Raw();
        const std::string_view t = Trim(it.text);
        if (it.quoted || t.size() < 3 || t.front() != '#' || t.back() != '#') throw ReadFailure{TypeMismatch()};
        return ParseDate(t.substr(1, t.size() - 2));
    }
    void Days(DayFlags& days) {
        for (bool& b : days) b = Bool();
    }
    // Reading into an item, for the item lists the writer shares.
    void Text(std::string& into) { into = Text(); }
    void Int(int16_t& into) { into = Int(); }
    void Dbl(double& into) { into = Dbl(); }
    void Bool(bool& into) { into = Bool(); }

private:
    struct Item {
        std::string text;
        bool quoted = false;
    };

    static bool EqualsNoCase(std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i) {
            char x = a[i], y = b[i];
            if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
            if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
            if (x != y) return false;
        }
        return true;
    }

    static std::optional<double> ParseNumber(std::string_view t) {
        if (!t.empty() && t.front() == '+') t.remove_prefix(1);
        if (t.empty()) return std::nullopt;
        // Only digits, one point, a sign and an exponent: no "inf" or "nan".
        for (char c : t) {
            if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E' || c == '+'))
                return std::nullopt;
        }
        double v = 0;
        const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
        if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
        return v;
    }

    double Number() {
        const Item it = Raw();
        const std::string_view t = Trim(it.text);
        if (t.empty() && !it.quoted) return 0;   // an empty item reads as zero
        if (std::optional<double> v = ParseNumber(t)) return *v;
        throw ReadFailure{TypeMismatch()};
    }

    static DateValue ParseDate(std::string_view t) {
        // yyyy-mm-dd, optionally followed by a time of day hh:mm:ss.
        auto digits = [&](size_t at, size_t n) -> int {
            if (at + n > t.size()) throw ReadFailure{TypeMismatch()};
            int v = 0;
            for (size_t i = at; i < at + n; ++i) {
                if (t[i] < '0' || t[i] > '9') throw ReadFailure{TypeMismatch()};
                v = v * 10 + (t[i] - '0');
            }
            return v;
        };
        if (t.size() < 10 || t[4] != '-' || t[7] != '-') throw ReadFailure{TypeMismatch()};
        const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
        if (y < 100 || m < 1 || m > 12 || d < 1 || d > 31) throw ReadFailure{TypeMismatch()};
        const std::optional<platform::Date> day = platform::Date::FromExact(y, m, d);
        if (!day) throw ReadFailure{TypeMismatch()};   // 31 April
        const DateValue date = DateValueOf(*day);
        if (t.size() == 10) return date;
        if (t.size() != 19 || t[10] != ' ' || t[13] != ':' || t[16] != ':') throw ReadFailure{TypeMismatch()};
        const int hh = digits(11, 2), mm = digits(14, 2), ss = digits(17, 2);
        if (hh > 23 || mm > 59 || ss > 59) throw ReadFailure{TypeMismatch()};
        const DateValue::Days time{(hh * 3600 + mm * 60 + ss) / 86400.0};
        return date >= DateValue{} ? date + time : date - time;
    }

    void SkipBlanks() {
        while (pos_ < b_.size() && (b_[pos_] == ' ' || b_[pos_] == '\t')) ++pos_;
    }
    void SkipBlankLines() {
        for (;;) {
            SkipBlanks();
            if (pos_ < b_.size() && (b_[pos_] == '\r' || b_[pos_] == '\n')) {
                SkipLineEnd();
                continue;
            }
            return;
        }
    }
    void SkipLineEnd() {
        if (b_[pos_] == '\r') {
            ++pos_;
            if (pos_ < b_.size() && b_[pos_] == '\n') ++pos_;
        } else {
            ++pos_;
        }
        ++line_;
    }
    // Past the separator that ends an item: a comma or a line end (or the end of the file).
    void SkipSeparator() {
        while (pos_ < b_.size() && b_[pos_] != ',' && b_[pos_] != '\r' && b_[pos_] != '\n') ++pos_;
        if (pos_ >= b_.size()) return;
        if (b_[pos_] == ',') {
            ++pos_;
        } else {
            SkipLineEnd();
        }
    }

    Item Raw() {
        // An item is never taken from an empty line: the line ends before it were separators.
        if (at_line_start_) SkipBlankLines();
        SkipBlanks();
        if (pos_ >= b_.size()) throw ReadFailure{PastEnd()};
        Item it;
        if (b_[pos_] == '"') {
            it.quoted = true;
            ++pos_;
            for (;;) {
                if (pos_ >= b_.size()) break;   // an unclosed text runs to the end of the file
                const char c = b_[pos_];
                if (c == '"') {
                    // Earlier writers doubled a double quote inside a text; read as one.
                    if (pos_ + 1 < b_.size() && b_[pos_ + 1] == '"') {
                        it.text += '"';
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                if (c == '\n' || (c == '\r' && !(pos_ + 1 < b_.size() && b_[pos_ + 1] == '\n'))) ++line_;
                it.text += c;
                ++pos_;
            }
        } else {
            const size_t start = pos_;
            while (pos_ < b_.size() && b_[pos_] != ',' && b_[pos_] != '\r' && b_[pos_] != '\n') ++pos_;
            it.text.assign(b_.substr(start, pos_ - start));
            while (!it.text.empty() && (it.text.back() == ' ' || it.text.back() == '\t')) it.text.pop_back();
        }
        const int before = line_;
        SkipSeparator();
        at_line_start_ = line_ != before;
        return it;
    }

    std::string_view b_;
    size_t pos_;
    int line_;
    bool at_line_start_ = true;
};

void ReadHead(ItemReader& r, SubEventHead& h) { HeadItems(r, h); }

// The once-a-day guards: a start or end whose time has passed today counts as run today.
void SetSlotDates(SubEventHead& h, const LoadMoment& m) {
    h.LastStartDate = NeverDate();
    h.LastEndDate = NeverDate();
    const float now = static_cast<float>(m.now_seconds);
    if (now > static_cast<float>(h.StartSeconds)) h.LastStartDate = m.today;
    if (now > static_cast<float>(h.EndSeconds)) h.LastEndDate = m.today;
}

void ReadServer(ItemReader& r, ServerPart& s, ServerLayout layout, bool decode, const LoadMoment& m) {
    ReadHead(r, s.head);
    auto id = [&](std::string& into) { into = decode ? r.CodesText() : r.Text(); };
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
    if (layout >= ServerLayout::Preset) s.PresetTimecode = r.Text();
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
    o.StartTime = r.Text();
    o.EndTime = r.Text();
    o.Duration = r.Text();
    r.Days(o.Days);
    o.Active = r.Int();
    o.LastDevice = r.Int();
    o.Sort = r.Text();
    // The description is read raw: its marker and byte codes are plain characters.
    o.Description = r.Text();
    o.Status = kStatusWaiting;
    if (o.Description.rfind(kUnicodeMarker, 0) == 0) {
        o.Description.erase(0, kUnicodeMarker.size());
        decode = true;   // for this and every later event of the file
    }
    if (decode) {
        if (std::optional<std::string> t = DecodeByteCodes(o.Description)) o.Description = *t;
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
    a.StartMsg = decode ? r.CodesText() : r.Text();
    a.EndAlarmType = r.Int();
    a.EndMsg = decode ? r.CodesText() : r.Text();
    SetSlotDates(a.head, m);
    GpiItems(r, e.gpi);
    SetSlotDates(e.gpi.head, m);
    for (ProcPart& p : e.proc) {
        ProcItems(r, p);
        SetSlotDates(p.head, m);
    }
}

}  // namespace

std::string ErrorBoxText(const std::string& error_word, const EventBaseFileError& error) {
    return error_word + "! ( " + error.description + " ) ( " + std::to_string(error.number) + " )";
}

std::string WriteEventBaseBytes(const EventTable& table) {
    std::string out = "QVX" + std::to_string(kEventBaseFileVersion);
    out += kCrLf;
    const std::vector<EventRecord>& events = table.Records();
    bool reserved = false;
    for (size_t i = 1; i < events.size(); ++i) {
        const EventRecord& e = events[i];
        if (e.IsFree()) continue;
        const size_t before = out.size();
        WriteEvent(out, e);
        if (!reserved) {
            // Room for every event at the first one's size and a margin: growing a string of tens
            // of megabytes by doubling moves it over and over.
            reserved = true;
            const size_t per_event = out.size() - before;
            out.reserve(out.size() + (events.size() - i) * (per_event + per_event / 4));
        }
    }
    return out;
}

EventBaseParse ParseEventBaseBytes(std::string_view bytes, const LoadMoment& moment) {
    EventBaseParse result;
    if (bytes.empty()) {
        result.error = PastEnd();
        result.line = 1;
        return result;
    }
    const size_t eol = bytes.find_first_of("\r\n");
    const std::string_view first = bytes.substr(0, eol == std::string_view::npos ? bytes.size() : eol);
    size_t start = 0;
    int line = 1;
    if (first.size() >= 6 && first.substr(0, 3) == "QVX") {
        // A version beyond the integer range is no version any station wrote: -1 is refused below.
        result.version = CInt32(Val(first.substr(3, 4))).value_or(-1);
    }
    if (result.version != 0) {
        if (result.version < 0 || LayoutFor(result.version) == ServerLayout::None) {
            // No station wrote such a header: reading it in any layout would misread every item.
            result.error = {13, "Unknown EventBase file version " + std::string(first)};
            result.line = 1;
            return result;
        }
        start = first.size();
        if (start < bytes.size() && bytes[start] == '\r') ++start;
        if (start < bytes.size() && bytes[start] == '\n') ++start;
        line = 2;
    }
    const ServerLayout layout = LayoutFor(result.version);
    EventTable table;
    // An event takes 13 lines: room for them all, so that the records are not moved while growing.
    const auto lines = std::count(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end(), '\n');
    table.Reserve(static_cast<int>(std::min<std::ptrdiff_t>(lines / 13 + 2, EventTable::kMaxStoredEvents + 1)));
    ItemReader reader(bytes, start, line);
    bool decode = false;
    try {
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

std::optional<EventBaseFileError> SaveEventBase(const EventTable& table, const std::string& path) {
    const std::string bytes = WriteEventBaseBytes(table);
    if (path.empty()) return EventBaseFileError{52, "Bad file name or number"};
    // The temporary file sits beside the target so that the rename never crosses file systems.
    std::string temp = path + ".saving";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return FromErrno(errno == ENOENT ? ENOTDIR : errno);   // the folder is missing
    size_t done = 0;
    int err = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(temp.c_str());
        return FromErrno(err);
    }
    return std::nullopt;
}

EventBaseParse LoadEventBase(const std::string& path, const LoadMoment& moment) {
    EventBaseParse result;
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) {
        result.error = FromErrno(errno);
        return result;
    }
    if (S_ISDIR(st.st_mode)) {
        result.error = FromErrno(EISDIR);
        return result;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.error = FromErrno(errno);
        return result;
    }
    std::string bytes;
    bytes.reserve(static_cast<size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            result.error = FromErrno(err);
            return result;
        }
        if (n == 0) break;
        bytes.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return ParseEventBaseBytes(bytes, moment);
}

}  // namespace qvx
