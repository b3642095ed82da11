/*
 * Converts an event record into section texts and back. BuildEventSection puts a section's fields
 * through a Writer, fixed-width ones first and separator-ended values last; ParseEventSection
 * hands the same bytes to a Reader and to the parse function for that kind of slot. Nothing in a
 * text names its fields or gives their widths, so the two sides agree purely by order: a field
 * added, dropped or moved on one side must change on the other as well. Parsing writes straight
 * into the target record, so a text that breaks off leaves the fields read so far in place.
 */
#include "eventbase/event_sections.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "core/dates.h"
#include "core/number_reading.h"
#include "core/text_utils.h"

namespace qvx {

namespace {

// The blank at the end belongs to the marker: SectionTextIn cuts off all eight characters before
// decoding.
constexpr std::string_view kWideMarker = "UnIcOdE ";
// The length of a full time text such as 00:00:00;00; Writer::Time and Reader::Time must use the
// same width.
constexpr size_t kTimeTextLength = 11;

// Looks up a settings entry by device number. A negative number or one past the end falls back to
// element 0, so an unset or odd device number in an event cannot index outside the array; the
// array must have at least one element.
template <typename Array>
auto Entry(const Array& a, int index) -> decltype(a[0]) {
    const size_t i = index >= 0 && static_cast<size_t>(index) < a.size() ? static_cast<size_t>(index) : 0;
    return a[i];
}

// Collects the bytes of one section in call order. Flag, Byte, Date, Time and Days have fixed
// widths and must come before the first Value, because the reader finds them by position.
class Writer {
public:
    void Flag(bool on) { s_ += on ? '\x01' : '\x00'; }
    // Keeps the low eight bits, and Reader::Byte gives them back as 0..255: 300 goes out as byte
    // 44, and -1 comes back as 255.
    void Byte(int value) { s_ += static_cast<char>(static_cast<unsigned>(value) & 0xFFu); }
    // Always eight positions: a year before 1000 is written with leading zeros, and a date that
    // cannot take eight digits travels as the zero date.
    void Date(DateValue d) {
        std::string t = FormatDateYmd(d);
        if (t.size() < 8 && !t.empty() && t[0] != '-') t.insert(0, 8 - t.size(), '0');
        if (t.size() != 8) t = FormatDateYmd(DateValue{});
        s_ += t;
    }
    // Always eleven positions: a blank or short time text is filled with blanks, so the fields
    // behind it stay where the other station reads them.
    void Time(std::string_view t) {
        // Converted before it is sized, so that the eleven positions count code page bytes and not
        // UTF-8 bytes. The resize also cuts a longer text.
        std::string b = Utf8ToWindows1252(t);
        b.resize(kTimeTextLength, ' ');
        s_ += b;
    }
    void Days(const DayFlags& days) {
        for (bool d : days) Flag(d);
    }
    void Raw(std::string_view bytes) { s_ += bytes; }
    // The separator follows the last value too, so Reader::Tail finds one part more than there
    // were values: two values split into three parts, the third empty.
    void Value(std::string_view bytes) {
        s_ += bytes;
        s_ += kSectionSeparator;
    }
    void Text(std::string_view text) { Value(SectionTextOut(text)); }
    void Number(double v) { Value(NumberText(v)); }
    void Integer(long long v) { Value(NumberText(v)); }
    // Moves the text out, so it is the last call on a Writer.
    std::string Take() { return std::move(s_); }

private:
    std::string s_;
};

// A decimal number and nothing else ("12", "-0.5", "1E+20").
bool StrictNumber(std::string_view text, double& out) {
    // Leaves out untouched on failure, so a caller's field keeps its earlier value. An empty part,
    // such as the one behind the last separator, is not a number here.
    if (text.empty() || text.size() > 64) return false;
    for (char c : text) {
        // strtod alone would also take leading blanks, hexadecimal, "inf" and "nan"; this filter
        // keeps them out.
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'E' || c == 'e')) return false;
    }
    const std::string s(text);
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    // The filter lets through texts like "1-2", where strtod stops after the 1 and the end check
    // refuses it. "1E400" is refused by ERANGE.
    if (end != s.c_str() + s.size() || errno == ERANGE) return false;
    out = v;
    return true;
}

// Falls back to 0 where the number does not fit 16 bits, instead of stopping the parse.
int16_t LenientInt16(std::string_view text) { return CInt16(Val(text)).value_or(0); }

// Walks over a section text with one position that moves forward. It holds a view, and Tail
// returns views into the same bytes, so the text must outlive both.
class Reader {
public:
    explicit Reader(std::string_view t) : t_(t) {}
    // A flag or byte beyond the end ends the reading.
    bool Flag(bool& out) {
        if (pos_ >= t_.size()) return false;
        // Any byte other than 1 reads as false.
        out = t_[pos_++] == '\x01';
        return true;
    }
    bool Byte(int16_t& out) {
        if (pos_ >= t_.size()) return false;
        out = static_cast<int16_t>(static_cast<unsigned char>(t_[pos_++]));
        return true;
    }
    bool Days(DayFlags& days) {
        for (bool& d : days)
            if (!Flag(d)) return false;
        return true;
    }
    // Has no failure result: a piece shorter than eight bytes stores the zero date, and the flag
    // or byte read after it reports the end.
    void Date(DateValue& out) {
        const std::string_view piece = Take(8);
        out = piece.size() == 8 ? ParseDateYmd(piece) : DateValue{};
    }
    void Time(TimecodeText& out) { out = std::string(Trim(Windows1252ToUtf8(Take(kTimeTextLength)))); }
    // May move past the end; the other reads compare the position with the size before they use
    // it.
    void Skip(size_t n) { pos_ += n; }
    // The values of the tail, split at every separator; the part behind the last one counts.
    std::vector<std::string_view> Tail() const {
        std::vector<std::string_view> parts;
        // substr throws when the start lies beyond the size, which Skip and Take can bring about,
        // hence the check. The result then holds a single empty part.
        std::string_view rest = pos_ < t_.size() ? t_.substr(pos_) : std::string_view();
        for (;;) {
            const size_t at = rest.find(kSectionSeparator);
            if (at == std::string_view::npos) {
                parts.push_back(rest);
                return parts;
            }
            parts.push_back(rest.substr(0, at));
            rest.remove_prefix(at + 1);
        }
    }

private:
    std::string_view Take(size_t n) {
        if (pos_ >= t_.size()) return {};
        const std::string_view piece = t_.substr(pos_, n);
        // Advances by the full width even when the piece was cut short, so that later reads see
        // the end and do not pick up bytes of a broken field.
        pos_ += n;
        return piece;
    }
    std::string_view t_;
    size_t pos_ = 0;
};

// Four address bytes and the low byte of the number: always five bytes, the count that ReadHead
// skips.
std::string PrefixOf(std::string_view address, int number) {
    const std::array<uint8_t, 4> b = IpToBytes(address);
    std::string s(b.begin(), b.end());
    s += static_cast<char>(static_cast<unsigned>(number) & 0xFFu);
    return s;
}

// The device address at the front of each slot section, looked up in the sender's settings.
// Section numbers equal the slot codes, so section 6 is router element 1 (6 - 5). Only sections
// 1..12 may come here.
std::string DevicePrefix(const EventRecord& e, const Settings& st, int section) {
    if (section <= 2) {
        const int ch = e.server[static_cast<size_t>(section - 1)].Server;
        return PrefixOf(Entry(st.channels.ChannelAddress, ch), Entry(st.channels.ChannelCodec, ch));
    }
    if (section <= 4) {
        const int d = e.vtr[static_cast<size_t>(section - 3)].VTR;
        return PrefixOf(Entry(st.vtrs.VTRIPAddress, d), Entry(st.vtrs.VTRNumber, d));
    }
    if (section <= 8) {
        const int r = e.router[static_cast<size_t>(section - 5)].Router;
        return PrefixOf(Entry(st.routers.RTRIPAddress, r), Entry(st.routers.RTRNumber, r));
    }
    // The alarm has no device, but the five positions must still be filled to keep the head in its
    // place.
    if (section == 9) return std::string(5, '\0');
    if (section == 10) return PrefixOf(Entry(st.gpis.GpiIPAddress, e.gpi.GPI), Entry(st.gpis.GpiNumber, e.gpi.GPI));
    const int p = e.proc[static_cast<size_t>(section - 11)].Proc;
    // A converter unit (17..32) has no entry in the processing-amplifier table.
    if (p > ProcUnitSettings::N - 1) return std::string(5, '\0');
    return PrefixOf(Entry(st.procs.ProcIPAddress, p), 0);
}

// The part common to the twelve slot kinds: 1 + 1 + 8 + 8 + 11 + 11 + 7 = 47 bytes. With the five
// prefix bytes, a slot's own fields start at offset 52. The start and end seconds are not here;
// they open the tail.
void WriteHead(Writer& w, const SubEventHead& h) {
    w.Flag(h.Enabled);
    w.Byte(h.SubStatus);
    // The once-a-day guards travel along, so the receiving record takes over the sender's dates.
    w.Date(h.LastStartDate);
    w.Date(h.LastEndDate);
    w.Time(h.StartTime);
    w.Time(h.Duration);
    w.Days(h.Days);
}

bool ReadHead(Reader& r, SubEventHead& h) {
    // Passes over the sender's device prefix; nothing of it reaches the record.
    r.Skip(5);
    if (!r.Flag(h.Enabled) || !r.Byte(h.SubStatus)) return false;
    r.Date(h.LastStartDate);
    r.Date(h.LastEndDate);
    r.Time(h.StartTime);
    r.Time(h.Duration);
    // The dates and times above cannot fail, so a text that ends among them is noticed here, after
    // zero dates or blank times have been stored.
    return r.Days(h.Days);
}

// Start and end seconds of a slot's tail; false when a strict one does not convert.
bool ReadSeconds(const std::vector<std::string_view>& parts, SubEventHead& h, bool lenient_start,
                 bool lenient_end) {
    // Needs at least two parts, which callers check first. A lenient value goes through Val and
    // cannot stop the parse. When the end fails, the start has already been stored.
    if (lenient_start) {
        h.StartSeconds = Val(parts[0]);
    } else if (!StrictNumber(parts[0], h.StartSeconds)) {
        return false;
    }
    if (lenient_end) {
        h.EndSeconds = Val(parts[1]);
        return true;
    }
    return StrictNumber(parts[1], h.EndSeconds);
}

// EjectSent is not carried by the section, so the record keeps its own value.
void ParseServer(Reader& r, ServerPart& s) {
    if (!ReadHead(r, s.head) || !r.Byte(s.Server) || !r.Byte(s.Command) || !r.Byte(s.ExpireDays) ||
        !r.Flag(s.Increment) || !r.Byte(s.Aspect)) {
        return;
    }
    const std::vector<std::string_view> parts = r.Tail();
    if (parts.size() < 18) return;
    // The limit of 29 keeps the last audio index at 28 - 13 = 15. When the tail ends sooner, its
    // empty last part fails StrictNumber in the audio range and ends the parse there.
    for (size_t i = 0; i < parts.size() && i < 29; ++i) {
        const std::string_view v = parts[i];
        if (i == 0) {
            s.head.StartSeconds = Val(v);
        } else if (i == 1) {
            if (!StrictNumber(v, s.head.EndSeconds)) return;
        } else if (i == 2) {
            s.EveryDayID = SectionTextIn(v);
        } else if (i <= 9) {
            s.DayIDs[i - 3] = SectionTextIn(v);
        } else if (i == 10) {
            s.Description = SectionTextIn(v);
        } else if (i == 11) {
            s.Agency = SectionTextIn(v);
        } else if (i == 12) {
            s.Type = SectionTextIn(v);
        } else if (!StrictNumber(v, s.AudioLevels[i - 13])) {
            return;
        }
    }
    // The timecode type and preset follow when the other station sends them.
    if (parts.size() >= 32) {
        double type = 0;
        // 31 values and the empty part behind them make the 32 parts asked for, so index 30 is a
        // real value and not the end of the tail.
        if (!StrictNumber(parts[29], type)) return;
        s.TimecodeType = CInt16(type).value_or(0);
        s.PresetTimecode = std::string(Trim(SectionTextIn(parts[30])));
    }
    // The whole kill days follow when the other station sends them.
    if (parts.size() >= 33) {
        double days = 0;
        if (!StrictNumber(parts[31], days)) return;
        // Replaces the count read from the byte; a number outside 16 bits leaves the byte's value
        // standing.
        if (const std::optional<int16_t> d = CInt16(days)) s.ExpireDays = *d;
    }
}

void ParseVtr(Reader& r, VtrPart& v) {
    if (!ReadHead(r, v.head) || !r.Byte(v.VTR) || !r.Byte(v.StartCommand) || !r.Byte(v.EndCommand)) return;
    r.Time(v.StartCueTC);
    r.Time(v.EndCueTC);
    const std::vector<std::string_view> parts = r.Tail();
    // Two values make three parts. The result is ignored because nothing is read after the
    // seconds.
    if (parts.size() >= 3) ReadSeconds(parts, v.head, false, false);
}

void ParseRouter(Reader& r, RouterPart& p) {
    if (!ReadHead(r, p.head) || !r.Byte(p.Router)) return;
    for (bool& level : p.Levels)
        if (!r.Flag(level)) return;
    const std::vector<std::string_view> parts = r.Tail();
    // Six values make seven parts. The size is tested first because ReadSeconds indexes the parts;
    // bad seconds also leave the source, destination and names as they were.
    if (parts.size() < 7 || !ReadSeconds(parts, p.head, false, false)) return;
    p.Source = LenientInt16(parts[2]);
    p.Destination = LenientInt16(parts[3]);
    p.SourceName = SectionTextIn(parts[4]);
    p.DestinationName = SectionTextIn(parts[5]);
}

void ParseAlarm(Reader& r, AlarmPart& a) {
    if (!ReadHead(r, a.head) || !r.Byte(a.StartAlarmType) || !r.Byte(a.EndAlarmType)) return;
    const std::vector<std::string_view> parts = r.Tail();
    // Four values and the empty part behind them.
    if (parts.size() < 5 || !ReadSeconds(parts, a.head, false, false)) return;
    a.StartMsg = SectionTextIn(parts[2]);
    a.EndMsg = SectionTextIn(parts[3]);
}

void ParseGpi(Reader& r, GpiPart& g) {
    if (!ReadHead(r, g.head) || !r.Byte(g.GPI) || !r.Byte(g.StartOutput) || !r.Byte(g.EndOutput)) return;
    const std::vector<std::string_view> parts = r.Tail();
    if (parts.size() >= 3) ReadSeconds(parts, g.head, false, false);
}

// The groups below follow the order in which BuildEventSection writes them; flags and numbers
// alternate, so the lists cannot be merged.
void ParseProc(Reader& r, ProcPart& p) {
    if (!ReadHead(r, p.head) || !r.Byte(p.Proc)) return;
    for (bool* f : {&p.Default, &p.EndUnity, &p.LockKeys, &p.GimmeBars})
        if (!r.Flag(*f)) return;
    for (int16_t* b : {&p.VideoSource, &p.Luma, &p.Black, &p.Chroma, &p.Hue})
        if (!r.Byte(*b)) return;
    for (bool* f : {&p.KelvoLink, &p.NoiseReduction, &p.VideoAgc})
        if (!r.Flag(*f)) return;
    for (int16_t* b : {&p.Audio1Source, &p.Audio2Source, &p.Gain1Right, &p.Gain1Left, &p.Gain2Right, &p.Gain2Left})
        if (!r.Byte(*b)) return;
    if (!r.Flag(p.BrevoSync)) return;
    for (int16_t* b : {&p.Delay1A, &p.Delay1B, &p.Delay2A, &p.Delay2B})
        if (!r.Byte(*b)) return;
    const std::vector<std::string_view> parts = r.Tail();
    // Both seconds are lenient here, unlike in the other slots.
    if (parts.size() >= 3) ReadSeconds(parts, p.head, true, true);
}

}  // namespace

std::string SectionTextOut(std::string_view text) {
    // A text that itself starts with the marker is encoded too; sent plainly, it would be decoded
    // on arrival.
    if (text.substr(0, kWideMarker.size()) != kWideMarker) {
        if (std::optional<std::string> b = Utf8ToWindows1252Exact(text)) {
            // In Windows-1252 the separator byte is the letter ÿ, so a text with that letter takes
            // the encoded form.
            if (b->find(kSectionSeparator) == std::string::npos) return *b;
        }
    }
    return std::string(kWideMarker) + EncodeByteCodes(text);
}

std::string SectionTextIn(std::string_view bytes) {
    if (bytes.substr(0, kWideMarker.size()) == kWideMarker) {
        if (std::optional<std::string> t = DecodeByteCodes(bytes.substr(kWideMarker.size()))) return *t;
    }
    // Also reached when the codes behind a marker do not decode; the text is then kept as it came,
    // marker included.
    return Windows1252ToUtf8(bytes);
}

std::string BuildEventSection(const EventRecord& e, const Settings& settings, int section) {
    if (section < 0 || section >= kEventSectionCount) return {};
    Writer w;
    if (section == 0) {
        const OverallPart& o = e.overall;
        w.Date(o.FromDate);
        w.Date(o.ToDate);
        w.Time(o.StartTime);
        w.Time(o.EndTime);
        w.Time(o.Duration);
        w.Days(o.Days);
        w.Byte(o.Status);
        w.Byte(o.Active);
        w.Byte(o.LastDevice);
        w.Text(o.Sort);
        w.Text(o.Description);
        return w.Take();
    }
    // The overall part has returned above without a prefix, which is why its parser does not skip
    // any bytes.
    w.Raw(DevicePrefix(e, settings, section));
    if (section <= 2) {
        const ServerPart& s = e.server[static_cast<size_t>(section - 1)];
        WriteHead(w, s.head);
        w.Byte(s.Server);
        w.Byte(s.Command);
        // Kill days above 255 do not fit their byte: it says 255, and the whole number follows
        // the preset at the end of the tail.
        w.Byte(s.ExpireDays >= 0 && s.ExpireDays <= 255 ? s.ExpireDays : 255);
        w.Flag(s.Increment);
        w.Byte(s.Aspect);
        w.Number(s.head.StartSeconds);
        w.Number(s.head.EndSeconds);
        w.Text(s.EveryDayID);
        for (const std::string& id : s.DayIDs) w.Text(id);
        w.Text(s.Description);
        w.Text(s.Agency);
        w.Text(s.Type);
        for (double level : s.AudioLevels) w.Number(level);
        w.Integer(s.TimecodeType);
        w.Text(s.PresetTimecode);
        // The byte above also says 255 for a negative count, and this value corrects it: 300 days
        // travel as byte 255 and then as "300". Further values belong behind this one, so that the
        // earlier indexes stay put.
        w.Integer(s.ExpireDays);
    } else if (section <= 4) {
        const VtrPart& v = e.vtr[static_cast<size_t>(section - 3)];
        WriteHead(w, v.head);
        w.Byte(v.VTR);
        w.Byte(v.StartCommand);
        w.Byte(v.EndCommand);
        w.Time(v.StartCueTC);
        w.Time(v.EndCueTC);
        w.Number(v.head.StartSeconds);
        w.Number(v.head.EndSeconds);
    } else if (section <= 8) {
        const RouterPart& r = e.router[static_cast<size_t>(section - 5)];
        WriteHead(w, r.head);
        w.Byte(r.Router);
        for (bool level : r.Levels) w.Flag(level);
        w.Number(r.head.StartSeconds);
        w.Number(r.head.EndSeconds);
        w.Integer(r.Source);
        w.Integer(r.Destination);
        w.Text(r.SourceName);
        w.Text(r.DestinationName);
    } else if (section == 9) {
        const AlarmPart& a = e.alarm;
        WriteHead(w, a.head);
        w.Byte(a.StartAlarmType);
        w.Byte(a.EndAlarmType);
        w.Number(a.head.StartSeconds);
        w.Number(a.head.EndSeconds);
        w.Text(a.StartMsg);
        w.Text(a.EndMsg);
    } else if (section == 10) {
        const GpiPart& g = e.gpi;
        WriteHead(w, g.head);
        w.Byte(g.GPI);
        w.Byte(g.StartOutput);
        w.Byte(g.EndOutput);
        w.Number(g.head.StartSeconds);
        w.Number(g.head.EndSeconds);
    } else {
        const ProcPart& p = e.proc[static_cast<size_t>(section - 11)];
        WriteHead(w, p.head);
        w.Byte(p.Proc);
        for (bool f : {p.Default, p.EndUnity, p.LockKeys, p.GimmeBars}) w.Flag(f);
        for (int16_t b : {p.VideoSource, p.Luma, p.Black, p.Chroma, p.Hue}) w.Byte(b);
        for (bool f : {p.KelvoLink, p.NoiseReduction, p.VideoAgc}) w.Flag(f);
        for (int16_t b : {p.Audio1Source, p.Audio2Source, p.Gain1Right, p.Gain1Left, p.Gain2Right, p.Gain2Left})
            w.Byte(b);
        w.Flag(p.BrevoSync);
        for (int16_t b : {p.Delay1A, p.Delay1B, p.Delay2A, p.Delay2B}) w.Byte(b);
        w.Number(p.head.StartSeconds);
        w.Number(p.head.EndSeconds);
    }
    return w.Take();
}

std::string BuildEventSection(const EventTable& table, const Settings& settings, int event, int section) {
    // The const table selects the Event overload that does not touch the element, so building a
    // section does not move the table's revision. Index 0 gives the editor's working copy.
    const EventRecord* e = table.Event(event);
    if (!e) return std::string(1, '\0');
    return BuildEventSection(*e, settings, section);
}

void ParseEventSection(EventRecord& e, int section, std::string_view text) {
    if (section < 0 || section >= kEventSectionCount) return;
    Reader r(text);
    if (section == 0) {
        OverallPart& o = e.overall;
        r.Date(o.FromDate);
        r.Date(o.ToDate);
        r.Time(o.StartTime);
        r.Time(o.EndTime);
        r.Time(o.Duration);
        if (!r.Days(o.Days) || !r.Byte(o.Status) || !r.Byte(o.Active) || !r.Byte(o.LastDevice)) return;
        const std::vector<std::string_view> parts = r.Tail();
        // The fixed fields take 8 + 8 + 33 + 7 + 3 = 59 bytes, and two blank texts add their two
        // separators, so the shortest full section has 61. Unlike in the slot sections, extra
        // values are refused.
        if (parts.size() != 3 || text.size() <= 60) return;
        o.Sort = SectionTextIn(parts[0]);
        o.Description = SectionTextIn(parts[1]);
        return;
    }
    if (section <= 2) return ParseServer(r, e.server[static_cast<size_t>(section - 1)]);
    if (section <= 4) return ParseVtr(r, e.vtr[static_cast<size_t>(section - 3)]);
    if (section <= 8) return ParseRouter(r, e.router[static_cast<size_t>(section - 5)]);
    if (section == 9) return ParseAlarm(r, e.alarm);
    if (section == 10) return ParseGpi(r, e.gpi);
    // Only 11 and 12 are left here, thanks to the range check at the top.
    ParseProc(r, e.proc[static_cast<size_t>(section - 11)]);
}

}  // namespace qvx
