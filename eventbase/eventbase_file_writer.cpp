#include "eventbase/eventbase_file.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/text_utils.h"
#include "eventbase/eventbase_file_items.h"
#include "platform/file_replace.h"
#include "text/utf8.h"
#include "vozavivav/large_pages.h"

namespace qvx {

namespace {

// --- Writing ---------------------------------------------------------------------------------

// Where a file's bytes go, a buffer-full at a time: the file itself on a save (so that a save of
// tens of megabytes never holds them all in memory), or a string for the callers that want the
// bytes. False when the bytes could not be taken: the writer stops.
class ByteSink {
public:
    virtual bool Take(std::string_view bytes) = 0;
    // About how many bytes the whole file will take, told once its first event is written.
    virtual void Expect(size_t bytes) { (void)bytes; }

protected:
    ~ByteSink() = default;
};

// The line being written: items are formatted straight into a buffer that is handed to the sink
// whenever the next item would not fit.
class OutBuffer {
public:
    static constexpr size_t kChunk = size_t{1} << 18;

    explicit OutBuffer(ByteSink& sink) : sink_(sink), buf_(kChunk) { Rewind(); }
    // Room for n more bytes at the returned position; Commit() where the writing ended.
    char* Room(size_t n) {
        if (static_cast<size_t>(end_ - p_) < n) MakeRoom(n);
        return p_;
    }
    void Commit(char* to) { p_ = to; }
    size_t Pending() const { return static_cast<size_t>(p_ - buf_.data()); }
    bool Ok() const { return ok_; }
    bool Flush() {
        if (ok_ && Pending() > 0) ok_ = sink_.Take({buf_.data(), Pending()});
        Rewind();
        return ok_;
    }

private:
    void Rewind() {
        p_ = buf_.data();
        end_ = p_ + buf_.size();
    }
    void MakeRoom(size_t n) {
        Flush();
        if (buf_.size() < n) {
            buf_.resize(n);   // one item longer than a buffer-full: a text of megabytes
            Rewind();
        }
    }

    ByteSink& sink_;
    std::vector<char> buf_;
    char* p_ = nullptr;
    char* end_ = nullptr;
    bool ok_ = true;
};

// The decimal text of every byte value, for the byte codes: a save writes hundreds of thousands.
struct ByteCodeTexts {
    std::array<std::array<char, 3>, 256> text{};
    std::array<uint8_t, 256> size{};
    constexpr ByteCodeTexts() {
        for (int b = 0; b < 256; ++b) {
            const int digits = b >= 100 ? 3 : b >= 10 ? 2 : 1;
            size[static_cast<size_t>(b)] = static_cast<uint8_t>(digits);
            int v = b;
            for (int d = digits - 1; d >= 0; --d) {
                text[static_cast<size_t>(b)][static_cast<size_t>(d)] = static_cast<char>('0' + v % 10);
                v /= 10;
            }
        }
    }
};
constexpr ByteCodeTexts kByteCodeTexts;

class LineWriter {
public:
    explicit LineWriter(OutBuffer& out) : out_(out) {}
    void Text(std::string_view utf8) {
        // Plain ASCII (byte codes, time codes, sort keys) is the same in Windows-1252.
        const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x80 && c != '"';
        });
        if (ascii) {
            char* p = Item(utf8.size() + 2);
            *p++ = '"';
            p = std::copy(utf8.begin(), utf8.end(), p);
            *p++ = '"';
            out_.Commit(p);
            return;
        }
        // A quoted item runs to the next double quote, so a text cannot carry one: it is
        // written as an apostrophe. (The texts that must keep every character are byte codes.)
        const std::string bytes = Utf8ToWindows1252(utf8);
        char* p = Item(bytes.size() + 2);
        *p++ = '"';
        for (char c : bytes) *p++ = c == '"' ? '\'' : c;
        *p++ = '"';
        out_.Commit(p);
    }
    // The text's UTF-16LE bytes as decimal codes joined by '-' (EncodeByteCodes), each character
    // turned into its code units in place.
    void Codes(std::string_view utf8, std::string_view prefix = {}) {
        // At most "255-" twice for each byte of the text, the quotes, and two bytes that the last
        // code's copy may run over.
        char* p = Item(prefix.size() + 4 + 8 * utf8.size());
        *p++ = '"';
        p = std::copy(prefix.begin(), prefix.end(), p);
        bool first = true;
        auto code = [&](unsigned b) {
            if (!first) *p++ = '-';
            first = false;
            std::memcpy(p, kByteCodeTexts.text[b].data(), 3);
            p += kByteCodeTexts.size[b];
        };
        auto unit = [&](char32_t u) {
            code(static_cast<unsigned>(u & 0xFF));
            code(static_cast<unsigned>(u >> 8));
        };
        for (size_t i = 0; i < utf8.size();) {
            if (static_cast<unsigned char>(utf8[i]) < 0x80) {
                unit(static_cast<unsigned char>(utf8[i++]));
                continue;
            }
            const char32_t c = NextChar(utf8, i);
            if (c < 0x10000) {
                unit(c);
            } else {
                unit(0xD800 + ((c - 0x10000) >> 10));
                unit(0xDC00 + ((c - 0x10000) & 0x3FF));
            }
        }
        *p++ = '"';
        out_.Commit(p);
    }
    void Int(int16_t v) {
        char* p = Item(6);
        out_.Commit(std::to_chars(p, p + 6, v).ptr);
    }
    void Dbl(double v) {
        if (!std::isfinite(v)) v = 0;
        if (v == 0) v = 0;   // no "-0"
        char* p = Item(40);
        out_.Commit(std::to_chars(p, p + 40, v).ptr);
    }
    void Bool(bool b) {
        const std::string_view t = b ? "#TRUE#" : "#FALSE#";
        char* p = Item(t.size());
        std::memcpy(p, t.data(), t.size());
        out_.Commit(p + t.size());
    }
    void Date(DateValue d) {
        if (!d.IsFinite()) d = DateValue{};
        const platform::Date c = DayOf(d);
        char buf[48];
        int n = std::snprintf(buf, sizeof buf, "#%04d-%02d-%02d", c.Year(), c.Month(), c.Day());
        const double frac = d.Serial() - std::trunc(d.Serial());
        if (frac != 0) {
            const long secs = std::lround(std::fabs(frac) * 86400.0) % 86400;
            n += std::snprintf(buf + n, sizeof buf - static_cast<size_t>(n), " %02ld:%02ld:%02ld", secs / 3600,
                               secs / 60 % 60, secs % 60);
        }
        char* p = Item(static_cast<size_t>(n) + 1);
        std::memcpy(p, buf, static_cast<size_t>(n));
        p[n] = '#';
        out_.Commit(p + n + 1);
    }
    void Days(const DayFlags& days) {
        for (bool b : days) Bool(b);
    }
    void End() {
        char* p = out_.Room(kCrLf.size());
        std::memcpy(p, kCrLf.data(), kCrLf.size());
        out_.Commit(p + kCrLf.size());
        first_ = true;
    }

private:
    // Room for the separator and an item of at most n bytes; the separator written.
    char* Item(size_t n) {
        char* p = out_.Room(n + 1);
        if (!first_) *p++ = ',';
        first_ = false;
        return p;
    }
    OutBuffer& out_;
    bool first_ = true;
};

void WriteHead(LineWriter& w, const SubEventHead& h) { HeadItems(w, h); }

void WriteEvent(OutBuffer& out, const EventRecord& e) {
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

void WriteHeader(OutBuffer& out) {
    LineWriter w(out);
    const std::string header = "QVX" + std::to_string(kEventBaseFileVersion);
    char* p = out.Room(header.size());
    std::memcpy(p, header.data(), header.size());
    out.Commit(p + header.size());
    w.End();
}

// The one writer of the file: the header, then every stored event (free slots left out), while
// the sink takes them. Once the first event is written the sink hears about how many bytes the
// whole file will take.
void WriteEventBaseFile(const EventTable& table, ByteSink& sink) {
    OutBuffer out(sink);
    WriteHeader(out);
    const EventRecords& events = table.Records();
    size_t i = 1;
    while (i < events.size() && events[i].IsFree()) ++i;
    if (i < events.size()) {
        const size_t before = out.Pending();
        WriteEvent(out, events[i]);
        const size_t per_event = out.Pending() - before;
        sink.Expect(before + (events.size() - i) * (per_event + per_event / 4));
        for (++i; i < events.size() && out.Ok(); ++i) {
            if (!events[i].IsFree()) WriteEvent(out, events[i]);
        }
    }
    out.Flush();
}

// Into a string.
class StringSink final : public ByteSink {
public:
    explicit StringSink(std::string& out) : out_(out) {}
    bool Take(std::string_view bytes) override {
        out_ += bytes;
        return true;
    }
    // Room for every event at the first one's size and a margin: growing a string of tens of
    // megabytes by doubling moves it over and over.
    void Expect(size_t bytes) override {
        out_.reserve(bytes);
        AdviseLargePages(out_.data(), out_.capacity());
    }

private:
    std::string& out_;
};

// Straight into the file, a buffer-full at a time; the first error stops the writing.
class FileSink final : public ByteSink {
public:
    explicit FileSink(int fd) : fd_(fd) {}
    bool Take(std::string_view bytes) override {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                error_ = errno;
                return false;
            }
            done += static_cast<size_t>(n);
        }
        return true;
    }
    int Error() const { return error_; }

private:
    int fd_;
    int error_ = 0;
};

}  // namespace

std::string WriteEventBaseBytes(const EventTable& table) {
    std::string bytes;
    StringSink sink(bytes);
    WriteEventBaseFile(table, sink);
    return bytes;
}

std::optional<EventBaseFileError> SaveEventBase(const EventTable& table, const std::string& path) {
    if (path.empty()) return EventBaseFileError{52, "Bad file name or number"};
    // Through the one safe replace: links, owner and mode kept, the old file whole on a failure.
    const int err = platform::ReplaceFileContent(path, [&table](int fd) {
        FileSink sink(fd);
        WriteEventBaseFile(table, sink);
        return sink.Error();
    });
    if (err != 0) return FileErrorOf(err == ENOENT ? ENOTDIR : err);   // the folder is missing
    return std::nullopt;
}

}  // namespace qvx
