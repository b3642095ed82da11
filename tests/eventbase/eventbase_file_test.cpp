// EventBase files: the round trip of every field, the older server-line layouts chosen by the
// header's version, the byte-coded texts, the once-a-day guards set at load, and damaged files
// refused without touching the table in use or the file on disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "core/text_utils.h"
#include "eventbase/eventbase_file.h"
#include "tests/eventbase/event_fixtures.h"
#include "tests/support/temp_folder.h"
#include "text/utf8.h"

using namespace qvx;
using namespace eventbase_test;

namespace {

const LoadMoment kAt14 = {DateSerial(2024, 6, 5), At(14, 0, 0)};

const ParallelRead kOnePass{1};
const ParallelRead kSideBySide{3, 1};   // every file large enough to be cut

void ExpectSameParse(const EventBaseParse& p, const EventBaseParse& whole) {
    EXPECT_EQ(p.version, whole.version);
    EXPECT_EQ(p.events, whole.events);
    EXPECT_EQ(p.line, whole.line);
    EXPECT_EQ(p.error.number, whole.error.number);
    EXPECT_EQ(p.error.description, whole.error.description);
    ASSERT_EQ(p.table.has_value(), whole.table.has_value());
    if (p.table) {
        EXPECT_EQ(p.table->UBound(), whole.table->UBound());
        EXPECT_TRUE(p.table->Records() == whole.table->Records());
    }
}

// The fields a file does not carry, as a load leaves them.
EventRecord AsLoaded(EventRecord e, const LoadMoment& m) {
    e.overall.Status = 0;
    auto guard = [&](SubEventHead& h) {
        h.LastStartDate = static_cast<float>(m.now_seconds) > static_cast<float>(h.StartSeconds) ? m.today : NeverDate();
        h.LastEndDate = static_cast<float>(m.now_seconds) > static_cast<float>(h.EndSeconds) ? m.today : NeverDate();
    };
    for (int code = 1; code <= kSlotCodeCount; ++code) guard(*e.Head(code));
    for (ServerPart& s : e.server) {
        s.EjectSent = false;
        if (Trim(s.PresetTimecode).empty()) s.PresetTimecode = "00:00:00;00";
    }
    // A plain (not byte-coded) text cannot hold a double quote in the file: it is written as an
    // apostrophe.
    auto plain = [](std::string& t) { std::replace(t.begin(), t.end(), '"', '\''); };
    for (std::string* t : {&e.overall.StartTime, &e.overall.EndTime, &e.overall.Duration, &e.overall.Sort}) plain(*t);
    for (int code = 1; code <= kSlotCodeCount; ++code) {
        plain(e.Head(code)->StartTime);
        plain(e.Head(code)->Duration);
    }
    for (ServerPart& s : e.server) plain(s.PresetTimecode);
    for (VtrPart& v : e.vtr) {
        plain(v.StartCueTC);
        plain(v.EndCueTC);
    }
    for (RouterPart& r : e.router) {
        plain(r.SourceName);
        plain(r.DestinationName);
    }
    return e;
}

EventTable TableOf(std::initializer_list<EventRecord> events) {
    EventTable t;
    for (const EventRecord& e : events) t.Store(e, 0);
    return t;
}

const char* kHead = "#TRUE#,0,\"12:00:00;00\",\"04:00:00;00\",43200,57600,#FALSE#,#TRUE#,#TRUE#,#TRUE#,#TRUE#,#TRUE#,#FALSE#";
const char* kOffHead = "#FALSE#,0,\"\",\"\",0,0,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#";

// One event in a file of the given header, its server lines carrying `server_tail` after the
// oldest layout's items.
std::string OldFile(const std::string& header, const std::string& server_tail, const std::string& description) {
    std::string f;
    if (!header.empty()) f += header + "\r\n";
    f += "#2024-03-01#,#2024-12-31#,\"12:00:00;00\",\"16:00:00;00\",\"04:00:00;00\",#FALSE#,#TRUE#,#TRUE#,"
         "#TRUE#,#TRUE#,#TRUE#,#FALSE#,1,1,\"2024030112:00:00;00\",\"" + description + "\"\r\n";
    // IDs, channel, command, texts, expire days, increment, audio levels 1..4.
    const std::string ids = "\"78-0-69-0-87-0-83-0\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"";
    for (int s = 0; s < 2; ++s)
        f += std::string(s == 0 ? kHead : kOffHead) + "," + ids + ",7,2,\"67-0\",\"\",\"\",30,#FALSE#,-1,-2,-3,-4" +
             server_tail + "\r\n";
    for (int s = 0; s < 2; ++s) f += std::string(kOffHead) + ",1,11,11,\"\",\"\"\r\n";
    for (int s = 0; s < 4; ++s) f += std::string(kOffHead) + ",1,0,0,\"\",\"\",#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#\r\n";
    f += std::string(kOffHead) + ",3,\"\",3,\"\"\r\n";
    f += std::string(kOffHead) + ",1,1,1\r\n";
    for (int s = 0; s < 2; ++s)
        f += std::string(kOffHead) +
             ",1,#FALSE#,#FALSE#,#FALSE#,#FALSE#,0,0,0,0,0,#FALSE#,#FALSE#,#FALSE#,0,0,0,0,0,0,#FALSE#,0,0,0,0\r\n";
    return f;
}

}  // namespace

TEST(EventBaseFile, EveryFieldReadsBackAsWritten) {
    EventTable t = TableOf({FullEvent(0), FullEvent(1), FullEvent(2)});
    // Edge dates: the zero date, the first and last days a date may hold, a leap day.
    t.Event(1)->overall.FromDate = DateValue{};
    t.Event(1)->overall.ToDate = DateSerial(9999, 12, 31);
    t.Event(2)->overall.FromDate = DateSerial(100, 1, 1);
    t.Event(2)->overall.ToDate = DateSerial(2024, 2, 29);
    t.Event(3)->overall.Description.clear();
    t.Event(3)->server[1].PresetTimecode = "23:59:59;24";
    // Run state that no file keeps.
    t.Event(1)->overall.Status = kStatusStarted;
    t.Event(1)->server[0].EjectSent = true;
    t.Event(1)->server[0].head.LastStartDate = DateValue::FromSerial(12345);

    const EventBaseParse back = ParseEventBaseBytes(WriteEventBaseBytes(t), kAt14);
    ASSERT_TRUE(back.table) << back.error.description << " line " << back.line;
    EXPECT_EQ(back.version, 370);
    ASSERT_EQ(back.table->UBound(), 3);
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(*back.table->Event(i) == AsLoaded(*t.Event(i), kAt14));
        EXPECT_EQ(back.table->Event(i)->overall.Description, t.Event(i)->overall.Description);
        EXPECT_EQ(back.table->Event(i)->router[2].SourceName, "CAM '2'");
    }
    // Element 0 is never written; a second round trip gives the same bytes.
    EXPECT_EQ(WriteEventBaseBytes(*back.table), WriteEventBaseBytes(t));
}

TEST(EventBaseFile, WritesTheHeaderAndTheItemsInTheirForms) {
    EXPECT_EQ(WriteEventBaseBytes(EventTable{}), "QVX370\r\n");
    EventTable t;
    EventRecord e = PlainEvent(DateSerial(2024, 3, 1), DateSerial(2024, 3, 9), Weekdays());
    e.overall.Description = "A";
    t.Store(e, 0);
    const std::string bytes = WriteEventBaseBytes(t);
    EXPECT_NE(bytes.find("\r\n#2024-03-01#,#2024-03-09#,\"00:00:00;00\",\"00:00:00;00\",\"00:00:00;00\",#FALSE#,"
                         "#TRUE#,#TRUE#,#TRUE#,#TRUE#,#TRUE#,#FALSE#,1,0,\"2024030100:00:00;00\",\"UnIcOdE 65-0\"\r\n"),
              std::string::npos);
    // 13 lines per event after the header; an empty description is the marker alone.
    size_t lines = 0;
    for (size_t p = 0; (p = bytes.find("\r\n", p)) != std::string::npos; p += 2) ++lines;
    EXPECT_EQ(lines, 14u);
    t.Event(1)->overall.Description.clear();
    EXPECT_NE(WriteEventBaseBytes(t).find(",\"UnIcOdE \"\r\n"), std::string::npos);
    // Whole numbers without a point, the current server layout of 47 items.
    t.Event(1)->server[0].head.StartSeconds = 3600;
    t.Event(1)->server[0].head.EndSeconds = 3600.5;
    const std::string s = WriteEventBaseBytes(t);
    const size_t line2 = s.find("\r\n", s.find("\r\n") + 2) + 2;
    const std::string server = s.substr(line2, s.find("\r\n", line2) - line2);
    EXPECT_EQ(server.rfind("#FALSE#,0,\"\",\"\",3600,3600.5,", 0), 0u) << server;
    EXPECT_EQ(std::count(server.begin(), server.end(), ',') + 1, 47);
}

TEST(EventBaseFile, FreeSlotsAreLeftOutAndLaterEventsMoveDown) {
    EventTable t = TableOf({FullEvent(0), FullEvent(1), FullEvent(2)});
    t.Free(2);
    const EventBaseParse back = ParseEventBaseBytes(WriteEventBaseBytes(t), kAt14);
    ASSERT_TRUE(back.table);
    ASSERT_EQ(back.table->UBound(), 2);
    EXPECT_EQ(back.table->Event(2)->overall.Sort, t.Event(3)->overall.Sort);
    // A file of the empty table loads as element 0 alone.
    const EventBaseParse empty = ParseEventBaseBytes(WriteEventBaseBytes(EventTable{}), kAt14);
    ASSERT_TRUE(empty.table);
    EXPECT_EQ(empty.table->UBound(), 0);
}

TEST(EventBaseFile, OlderLayoutsLoadByTheirVersion) {
    struct Row {
        const char* header;
        std::string tail;
        int16_t aspect, tc_type;
        const char* preset;
        double level5, level16;
        bool decodes;
    };
    const Row rows[] = {
        {"", "", 0, 0, "00:00:00;00", 0, 0, false},                                      // no header: 32 items
        {"QVX233", ",2", 2, 0, "00:00:00;00", 0, 0, true},
        {"QVX339", ",2", 2, 0, "00:00:00;00", 0, 0, true},
        {"QVX340", ",2,3", 2, 3, "00:00:00;00", 0, 0, true},                            // 34 items
        {"QVX345", ",2,1,\"01:02:03;04\"", 2, 1, "01:02:03;04", 0, 0, true},
        {"QVX346", ",2,1,\"\",-5,-6,-7,-8", 2, 1, "00:00:00;00", -5, 0, true},           // 39 items
        {"QVX366", ",2,1,\"01:00:00;00\",-5,-6,-7,-8", 2, 1, "01:00:00;00", -5, 0, true},
        {"QVX367", ",2,1,\"01:00:00;00\",-5,-6,-7,-8,1,2,3,4,5,6,7,-16", 2, 1, "01:00:00;00", -5, -16, true},
        {"QVX400", ",2,1,\"01:00:00;00\",-5,-6,-7,-8,1,2,3,4,5,6,7,-16", 2, 1, "01:00:00;00", -5, -16, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string("header '") + r.header + "'");
        const std::string description = r.decodes ? "UnIcOdE 65-0-98-0" : "Ab";
        const EventBaseParse p = ParseEventBaseBytes(OldFile(r.header, r.tail, description), kAt14);
        ASSERT_TRUE(p.table) << p.error.description << " line " << p.line;
        ASSERT_EQ(p.table->UBound(), 1);
        const EventRecord& e = *p.table->Event(1);
        EXPECT_EQ(e.overall.Description, "Ab");
        const ServerPart& s = e.server[0];
        EXPECT_EQ(s.EveryDayID, r.decodes ? "NEWS" : "78-0-69-0-87-0-83-0");
        EXPECT_EQ(s.Description, r.decodes ? "C" : "67-0");
        EXPECT_EQ(s.Server, 7);
        EXPECT_EQ(s.AudioLevels[3], -4);
        EXPECT_EQ(s.Aspect, r.aspect);
        EXPECT_EQ(s.TimecodeType, r.tc_type);
        EXPECT_EQ(s.PresetTimecode, r.preset);
        EXPECT_EQ(s.AudioLevels[4], r.level5);
        EXPECT_EQ(s.AudioLevels[15], r.level16);
        // The items after the server lines land where they belong.
        EXPECT_EQ(e.vtr[1].EndCommand, 11);
        EXPECT_EQ(e.alarm.EndAlarmType, 3);
        EXPECT_FALSE(e.proc[1].head.Enabled);
    }
}

TEST(EventBaseFile, TheMarkerSwitchesDecodingOnForTheRestOfTheFile) {
    // The first event has no marker (read plainly); the second has it; a third without it is
    // still decoded.
    std::string one = OldFile("QVX370", ",2,1,\"\",0,0,0,0,0,0,0,0,0,0,0,0", "plain");
    std::string two = OldFile("", ",2,1,\"\",0,0,0,0,0,0,0,0,0,0,0,0", "UnIcOdE 66-0");
    std::string three = OldFile("", ",2,1,\"\",0,0,0,0,0,0,0,0,0,0,0,0", "67-0");
    const EventBaseParse p = ParseEventBaseBytes(one + two + three, kAt14);
    ASSERT_TRUE(p.table) << p.error.description << " line " << p.line;
    ASSERT_EQ(p.table->UBound(), 3);
    EXPECT_EQ(p.table->Event(1)->overall.Description, "plain");
    EXPECT_EQ(p.table->Event(1)->server[0].EveryDayID, "78-0-69-0-87-0-83-0");
    EXPECT_EQ(p.table->Event(2)->overall.Description, "B");
    EXPECT_EQ(p.table->Event(3)->overall.Description, "C");
    EXPECT_EQ(p.table->Event(3)->server[0].EveryDayID, "NEWS");
}

// A large file is cut where its events begin and its pieces read side by side; where a piece
// does not end where the next begins as the one pass would have it (a text with line ends, blank
// lines, an error, byte-coding turned on inside a piece), the one pass reads it, so the table, the
// error and its line are always the one pass's.
TEST(EventBaseFile, PiecesReadSideBySideGiveWhatOnePassGives) {
    std::vector<EventRecord> events;
    for (int n = 0; n < 40; ++n) events.push_back(FullEvent(n));
    EventTable t;
    for (const EventRecord& e : events) *t.Event(t.Append()) = e;
    const std::string good = WriteEventBaseBytes(t);
    // The 13 lines of event n (1-based) begin after the header and 13 (n - 1) lines.
    auto event_at = [](const std::string& bytes, int n) {
        size_t at = bytes.find('\n') + 1;
        for (int line = 0; line < 13 * (n - 1); ++line) at = bytes.find('\n', at) + 1;
        return at;
    };
    auto with = [&](int n, const std::string& from, const std::string& to) {
        std::string bytes = good;
        const size_t at = bytes.find(from, event_at(bytes, n));
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) bytes.replace(at, from.size(), to);
        return bytes;
    };
    // A text holding 13 line ends (an event's worth) and, further on, 13 line ends made commas
    // (which separate items as well): the cuts between them fall on the starts of the wrong events.
    std::string shifted = with(17, ",\"CAM ", ",\"CAM" + std::string(13, '\n'));
    for (size_t at = event_at(shifted, 30), joined = 0; joined < 13; ++joined) {
        at = shifted.find("\r\n", at);
        shifted.replace(at, 2, ",");
    }
    std::string blank_lines = good;
    blank_lines.insert(event_at(good, 21), "\r\n\r\n");
    // An event whose first line ends in a lone CR and one of whose texts holds an LF: it still
    // takes 13 LF-ended lines, so the cuts fall on the starts of events and the pieces join.
    std::string lone_cr = good;
    {
        const size_t first_end = lone_cr.find("\r\n", event_at(lone_cr, 17));
        lone_cr.erase(first_end + 1, 1);
        const size_t text = lone_cr.find(",\"CAM ", first_end);
        lone_cr.insert(text + 5, "\n");
    }
    // Cut at the end of the last event's twelfth line.
    std::string cut_at_line_end = good.substr(0, good.size() - 2);
    cut_at_line_end = cut_at_line_end.substr(0, cut_at_line_end.rfind("\r\n") + 2);
    // Byte-coding turned on by the eighth of twelve events of an older file: the pieces before it
    // are read plainly, those after it decoded.
    const std::string tail = ",2,1,\"\",0,0,0,0,0,0,0,0,0,0,0,0";
    std::string late_marker = OldFile("QVX370", tail, "plain");
    for (int n = 2; n <= 12; ++n) late_marker += OldFile("", tail, n == 8 ? "UnIcOdE 66-0" : n > 8 ? "67-0" : "plain");

    struct Row {
        const char* name;
        std::string bytes;
        bool in_pieces;   // read side by side, not again in one pass
    };
    const Row rows[] = {
        {"forty events", good, true},
        {"lone LF line ends", [&] {
             std::string b = good;
             for (size_t at = b.find("\r\n"); at != std::string::npos; at = b.find("\r\n", at)) b.erase(at, 1);
             return b;
         }(), true},
        {"line ends inside a text", with(17, ",\"CAM ", ",\"CAM\r\n1\r\n"), false},
        {"blank lines between two events", blank_lines, false},
        {"a blank line at the end", good + "\r\n", false},
        {"a lone CR balanced by an LF inside a text", lone_cr, true},
        {"cut at a line end of the last event", cut_at_line_end, false},
        {"cuts on the starts of the wrong events", shifted, false},
        {"a damaged item in a later event", with(33, "#TRUE#", "#MAYBE"), false},
        {"cut in the middle of the last event", good.substr(0, good.size() - 40), false},
        {"byte-coding turned on by a later event", late_marker, false},
    };
    qvx_test::TempFolder dir("eventbase_file");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const EventBaseParse whole = ParseEventBaseBytes(r.bytes, kAt14, kOnePass);
        EXPECT_EQ(whole.pieces, 0);
        for (unsigned threads : {2u, 3u, 8u}) {
            SCOPED_TRACE(std::to_string(threads) + " threads");
            const EventBaseParse p = ParseEventBaseBytes(r.bytes, kAt14, ParallelRead{threads, 1});
            ExpectSameParse(p, whole);
            EXPECT_EQ(p.pieces > 1, r.in_pieces);
        }
        // From disk a buffer-full at a time, the file's lines counted in stretches side by side
        // (stretch and buffer ends falling inside lines, between a CR and its LF, on an LF).
        const std::string path = (dir / "cut.ebf").string();
        qvx_test::WriteBytes(path, r.bytes);
        for (size_t chunk : {size_t{7}, size_t{4096}, size_t{1} << 16}) {
            for (unsigned threads : {2u, 3u, 8u}) {
                SCOPED_TRACE(std::to_string(chunk) + " bytes a read, " + std::to_string(threads) + " threads");
                const EventBaseParse p = LoadEventBase(path, kAt14, chunk, ParallelRead{threads, 1});
                ExpectSameParse(p, whole);
                EXPECT_EQ(p.pieces > 1, r.in_pieces);
            }
        }
    }
    // What one pass reads of them in the first place: cut into six pieces a thread (fewer where
    // two cuts fall in one event).
    const EventBaseParse forty = ParseEventBaseBytes(good, kAt14, ParallelRead{4, 1});
    ASSERT_TRUE(forty.table);
    EXPECT_EQ(forty.pieces, 24);
    for (int n = 1; n <= 40; ++n) EXPECT_EQ(*forty.table->Event(n), AsLoaded(events[static_cast<size_t>(n - 1)], kAt14)) << n;
    // A load from disk holds the file whole to cut it.
    const std::string path = (dir / "forty.ebf").string();
    qvx_test::WriteBytes(path, good);
    const EventBaseParse loaded = LoadEventBase(path, kAt14, kEventBaseReadChunk, ParallelRead{4, 1});
    EXPECT_EQ(loaded.pieces, 24);
    ExpectSameParse(loaded, forty);
    const EventBaseParse late = ParseEventBaseBytes(late_marker, kAt14, ParallelRead{4, 1});
    ASSERT_TRUE(late.table);
    EXPECT_EQ(late.table->Event(7)->overall.Description, "plain");
    EXPECT_EQ(late.table->Event(12)->overall.Description, "C");
}

TEST(EventBaseFile, PassedStartsAndEndsCountAsRunOnTheDayOfTheLoad) {
    // Server slot 1 of the fixture runs 12:00 to 16:00; loaded at 14:00.
    const EventBaseParse p =
        ParseEventBaseBytes(OldFile("QVX370", ",2,1,\"\",0,0,0,0,0,0,0,0,0,0,0,0", "UnIcOdE "), kAt14);
    ASSERT_TRUE(p.table);
    const SubEventHead& h = p.table->Event(1)->server[0].head;
    EXPECT_EQ(h.LastStartDate, kAt14.today);
    EXPECT_EQ(h.LastEndDate, NeverDate());
    EXPECT_EQ(p.table->Event(1)->vtr[0].head.LastStartDate, kAt14.today);   // 0 s: long passed
    EXPECT_EQ(p.table->Event(1)->overall.Status, 0);
}

TEST(EventBaseFile, DamagedFilesAreRefusedWithTheirReason) {
    const std::string good = WriteEventBaseBytes(TableOf({FullEvent(0), FullEvent(1)}));
    struct Row {
        const char* name;
        std::string bytes;
        int number;
    };
    std::string cut = good.substr(0, good.size() - 40);
    std::string bad_bool = good;
    bad_bool.replace(bad_bool.find("#TRUE#"), 6, "#MAYBE");
    std::string bad_date = good;
    bad_date.replace(bad_date.find("#2024-03-01#"), 12, "#2024-02-30#");
    std::string big_int = good;
    big_int.replace(big_int.find(",30,"), 4, ",40000,");
    std::string text_for_number = good;
    text_for_number.replace(text_for_number.find(",30,"), 4, ",\"x\",");
    const Row rows[] = {
        {"empty", "", 62},
        {"cut in the middle of an event", cut, 62},
        {"a flag that is none", bad_bool, 13},
        {"a date that is none", bad_date, 13},
        {"a number too big for its field", big_int, 6},
        {"a text where a number belongs", text_for_number, 13},
        {"a version no station wrote", "QVX100\r\n" + good.substr(8), 13},
        {"a version beyond any number", "QVX3e70\r\n" + good.substr(8), 13},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const EventBaseParse p = ParseEventBaseBytes(r.bytes, kAt14);
        EXPECT_FALSE(p.table);
        EXPECT_EQ(p.error.number, r.number) << p.error.description;
        EXPECT_FALSE(p.error.description.empty());
    }
    EXPECT_EQ(ErrorBoxText("Error", {53, "File not found"}), "Error! ( File not found ) ( 53 )");
}

TEST(EventBaseFile, SaveReplacesTheFileOnlyWhenComplete) {
    qvx_test::TempFolder dir("eventbase_file");
    const std::string path = (dir / "day.ebf").string();
    const EventTable t = TableOf({FullEvent(0)});
    ASSERT_FALSE(SaveEventBase(t, path));
    const EventBaseParse loaded = LoadEventBase(path, kAt14);
    ASSERT_TRUE(loaded.table);
    EXPECT_TRUE(*loaded.table->Event(1) == AsLoaded(*t.Event(1), kAt14));
    // A name without extension is used as typed.
    ASSERT_FALSE(SaveEventBase(t, (dir / "plain").string()));
    EXPECT_TRUE(std::filesystem::exists(dir / "plain"));

    // A save that cannot complete leaves what was there and no temporary file.
    std::filesystem::create_directories(dir / "taken.ebf" / "inside");
    const std::optional<EventBaseFileError> e = SaveEventBase(t, (dir / "taken.ebf").string());
    ASSERT_TRUE(e);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "taken.ebf" / "inside"));
    EXPECT_FALSE(std::filesystem::exists(dir / "taken.ebf.saving"));
    EXPECT_TRUE(SaveEventBase(t, (dir / "no" / "such" / "folder.ebf").string()));

    const EventBaseParse missing = LoadEventBase((dir / "missing.ebf").string(), kAt14);
    EXPECT_FALSE(missing.table);
    EXPECT_EQ(missing.error.number, 53);
}

// The save gives the events to the file the operator named, as that file stands: a symbolic link
// stays a link and its file gets the events, every hard link of a file sees them, and the file
// keeps its mode. (What every EventBase save goes through: Save As, the exit save, the mirror.)
TEST(EventBaseFile, ASaveKeepsTheFilesLinksAndMode) {
    namespace fs = std::filesystem;
    qvx_test::TempFolder dir("eventbase_file");
    const EventTable old_table = TableOf({FullEvent(0)});
    const EventTable new_table = TableOf({FullEvent(1), FullEvent(2)});
    const std::string want = WriteEventBaseBytes(new_table);
    fs::create_directories(dir / "shared");
    struct Row {
        const char* name;
        const char* save_to;               // the name the save is given
        std::vector<const char*> links;    // symbolic links to make: {link, what it names}
        const char* hard_link;             // a second name of the file, or nullptr
        fs::perms mode;
        const char* file;                  // where the events must land
    };
    const Row rows[] = {
        {"a private file keeps its mode", "private.ebf", {}, nullptr, fs::perms(0600), "private.ebf"},
        {"a shared file keeps its mode", "group.ebf", {}, nullptr, fs::perms(0664), "group.ebf"},
        {"a link to a shared file", "day.ebf", {"day.ebf", "shared/master.ebf"}, nullptr, fs::perms(0640),
         "shared/master.ebf"},
        {"a link to a link", "chain.ebf", {"chain.ebf", "day2.ebf", "day2.ebf", "shared/master2.ebf"}, nullptr,
         fs::perms(0644), "shared/master2.ebf"},
        {"a link whose file is missing", "new.ebf", {"new.ebf", "shared/new_master.ebf"}, nullptr,
         fs::perms(0644), "shared/new_master.ebf"},
        {"a file with two names", "one.ebf", {}, "shared/two.ebf", fs::perms(0600), "one.ebf"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const fs::path file = dir / r.file;
        const bool exists = std::string(r.name).find("missing") == std::string::npos;
        if (exists) {
            ASSERT_FALSE(SaveEventBase(old_table, file.string()));
            fs::permissions(file, r.mode);
        }
        for (std::size_t i = 0; i + 1 < r.links.size(); i += 2)
            fs::create_symlink(r.links[i + 1], dir / r.links[i]);   // relative, as a user makes them
        if (r.hard_link) fs::create_hard_link(file, dir / r.hard_link);

        ASSERT_FALSE(SaveEventBase(new_table, (dir / r.save_to).string()));
        EXPECT_EQ(qvx_test::ReadBytes(file.string()), want);
        EXPECT_EQ(qvx_test::ReadBytes((dir / r.save_to).string()), want);
        for (std::size_t i = 0; i < r.links.size(); i += 2)
            EXPECT_TRUE(fs::is_symlink(dir / r.links[i])) << r.links[i];
        if (r.hard_link) {
            EXPECT_EQ(qvx_test::ReadBytes((dir / r.hard_link).string()), want);
            EXPECT_TRUE(fs::equivalent(file, dir / r.hard_link));
        }
        if (exists) EXPECT_EQ(fs::status(file).permissions(), r.mode);
        EXPECT_FALSE(fs::exists(file.string() + ".saving"));
    }
}

// Byte codes are read as DecodeByteCodes reads them, in the form this station writes and in any
// other (a blank, a sign, an empty or too large code, a code that is no number: the text as it
// stands), and their UTF-16 as Utf16LeBytesToUtf8 reads it (pairs, lone halves, an odd byte).
TEST(EventBaseFile, ByteCodesInAnyFormReadAsTheGeneralRuleReadsThem) {
    const char* const codes[] = {
        "65-0-66-0", "", "65-0-", "-65-0", " 65-0", "65-0 ", "065-0", "0065-0", "256-0", "255-255",
        "&H41-0", "65--0", "65-0-1", "61-216-10-222", "0-216-65-0", "10-222", "65-0-x", "1e2-0",
        "65.4-0", "65 -0", "+65-0", "1000-0", "0", "9-0-13-0-10-0",
        // one, two and three bytes a character, either side of each bound, and a NUL
        "233-0-172-32-3-38", "127-0-128-0-255-7-0-8-255-215-0-224", "0-0", "0-216", "255-223-65-0",
    };
    for (const char* c : codes) {
        SCOPED_TRACE(std::string("codes '") + c + "'");
        const std::string tail = ",2,1,\"\",0,0,0,0,0,0,0,0,0,0,0,0";
        const EventBaseParse p = ParseEventBaseBytes(OldFile("QVX370", tail, std::string("UnIcOdE ") + c), kAt14);
        ASSERT_TRUE(p.table) << p.error.description << " line " << p.line;
        EXPECT_EQ(p.table->Event(1)->overall.Description, DecodeByteCodes(c).value_or(c));
    }
}

// A text longer than the writer's buffer (hundreds of kilobytes) and a table larger than it are
// saved whole, the file holding exactly the bytes of the table, and read back.
TEST(EventBaseFile, TextsLongerThanTheWritersBufferSaveAndLoadWhole) {
    qvx_test::TempFolder dir("eventbase_file");
    EventTable t;
    for (int n = 0; n < 120; ++n) t.Store(FullEvent(n), 0);
    std::string long_text;
    while (long_text.size() < 600000) long_text += "Nachrichten \u00e9t\u00e9 \u65e5\u672c \U0001F4FA, \"live\" ";
    t.Event(7)->overall.Description = long_text;
    std::string long_name;   // a plain text: Windows-1252 characters only
    while (long_name.size() < 300000) long_name += "CAM \u00e9t\u00e9 \"1\", ";
    t.Event(7)->router[1].SourceName = long_name;
    t.Event(8)->alarm.EndMsg = long_text.substr(0, 300001);
    const std::string path = (dir / "long.ebf").string();
    ASSERT_FALSE(SaveEventBase(t, path));
    EXPECT_EQ(qvx_test::ReadBytes(path), WriteEventBaseBytes(t));
    const EventBaseParse back = LoadEventBase(path, kAt14);
    ASSERT_TRUE(back.table) << back.error.description << " line " << back.line;
    ASSERT_EQ(back.table->UBound(), 120);
    for (int i = 1; i <= 120; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(*back.table->Event(i) == AsLoaded(*t.Event(i), kAt14));
    }
}

// A save the file system stops part way (here the process's file size limit, as a full disk
// would) reports the error and leaves the EventBase that was there and no temporary file.
TEST(EventBaseFile, ASaveStoppedPartWayLeavesTheFileThatWasThere) {
    qvx_test::TempFolder dir("eventbase_file");
    const std::string path = (dir / "day.ebf").string();
    const EventTable small = TableOf({FullEvent(0)});
    ASSERT_FALSE(SaveEventBase(small, path));
    const std::string before = qvx_test::ReadBytes(path);
    EventTable big;
    for (int n = 0; n < 300; ++n) big.Store(FullEvent(n), 0);   // a megabyte

    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit limited = old;
    limited.rlim_cur = 300000;   // past the first buffer-full, short of the file
    void (*old_handler)(int) = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const std::optional<EventBaseFileError> error = SaveEventBase(big, path);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, old_handler);

    ASSERT_TRUE(error);
    EXPECT_EQ(error->number, 57) << error->description;
    EXPECT_EQ(qvx_test::ReadBytes(path), before);
    EXPECT_FALSE(std::filesystem::exists(path + ".saving"));
}

// --- What a reader that follows the file format sees --------------------------------------------

namespace {

// A file as the format's reading rule takes it, written here apart from the station's reader:
// the header line, then the items of each line. Items are separated by commas and line ends;
// blanks before an item are skipped; an item that begins with a double quote runs to the next
// double quote, any other item to the next comma or line end. Whatever else follows an item is
// no file of the format: the file is refused.
struct RuleFile {
    std::string header;
    std::vector<std::vector<std::string>> lines;
};

std::optional<RuleFile> ReadByTheRule(std::string_view b) {
    RuleFile f;
    size_t p = b.find("\r\n");
    if (p == std::string_view::npos) return std::nullopt;
    f.header = std::string(b.substr(0, p));
    p += 2;
    std::vector<std::string> line;
    while (p < b.size()) {
        while (p < b.size() && b[p] == ' ') ++p;
        std::string item;
        if (p < b.size() && b[p] == '"') {
            const size_t close = b.find('"', p + 1);
            if (close == std::string_view::npos) return std::nullopt;
            item = std::string(b.substr(p + 1, close - p - 1));
            p = close + 1;
        } else {
            const size_t end = b.find_first_of(",\r\n", p);
            item = std::string(b.substr(p, end == std::string_view::npos ? std::string_view::npos : end - p));
            p = end == std::string_view::npos ? b.size() : end;
        }
        line.push_back(item);
        if (p >= b.size()) break;
        if (b[p] == ',') {
            ++p;
        } else if (b.substr(p, 2) == "\r\n") {
            p += 2;
            f.lines.push_back(line);
            line.clear();
        } else {
            return std::nullopt;   // something after a text's closing quote
        }
    }
    if (!line.empty()) f.lines.push_back(line);
    return f;
}

// ByteCodes: the decimal values of a text's UTF-16LE bytes joined by "-", read back to UTF-8.
std::string FromCodes(std::string_view codes) {
    std::string bytes;
    for (size_t p = 0; p < codes.size();) {
        const size_t dash = std::min(codes.find('-', p), codes.size());
        bytes += static_cast<char>(std::stoul(std::string(codes.substr(p, dash - p))));
        p = dash + 1;
    }
    return Utf16LeBytesToUtf8(bytes);
}

}  // namespace

// Texts holding double quotes and commas in every kind of text field: the byte-coded ones come
// back whole, the plain ones with each double quote an apostrophe, and every line holds its
// layout's items.
TEST(EventBaseFile, AReaderFollowingTheFormatReadsEveryTextBack) {
    EventRecord e = FullEvent(0);
    e.overall.Sort = "2024\"03,01";
    e.overall.Description = "Say \"hi\", then \"";
    e.server[0].PresetTimecode = "\"";
    e.server[0].Description = "\"quoted\", twice\"";
    e.server[0].EveryDayID = "ID\"1";
    e.vtr[0].StartCueTC = "01:00\"";
    e.router[0].SourceName = "CAM \"1\", left";
    e.router[0].DestinationName = "\"SV\"";
    e.alarm.head.StartTime = "12:00:00;00\"";
    e.alarm.StartMsg = "Check \"tape\"";
    const std::string bytes = WriteEventBaseBytes(TableOf({e}));

    const std::optional<RuleFile> f = ReadByTheRule(bytes);
    ASSERT_TRUE(f) << bytes;
    EXPECT_EQ(f->header, "QVX370");
    const std::vector<size_t> items = {16, 47, 47, 18, 18, 26, 26, 26, 26, 17, 16, 37, 37};
    ASSERT_EQ(f->lines.size(), items.size());
    for (size_t l = 0; l < items.size(); ++l) EXPECT_EQ(f->lines[l].size(), items[l]) << "line " << l + 2;

    const std::string description = f->lines[0][15];
    ASSERT_EQ(description.rfind("UnIcOdE ", 0), 0u) << description;
    struct Item { const char* what; std::string got, want; };
    const Item checks[] = {
        {"sort", f->lines[0][14], "2024'03,01"},
        {"description", FromCodes(description.substr(8)), e.overall.Description},
        {"every-day ID", FromCodes(f->lines[1][13]), e.server[0].EveryDayID},
        {"clip description", FromCodes(f->lines[1][23]), e.server[0].Description},
        {"preset time code", f->lines[1][34], "'"},
        {"cue time code", f->lines[3][16], "01:00'"},
        {"router source", f->lines[5][16], "CAM '1', left"},
        {"router destination", f->lines[5][17], "'SV'"},
        {"alarm start time", f->lines[9][2], "12:00:00;00'"},
        {"alarm message", FromCodes(f->lines[9][14]), e.alarm.StartMsg},
    };
    for (const Item& c : checks) EXPECT_EQ(c.got, c.want) << c.what;

    // The station reads the same texts from the file.
    const EventBaseParse back = ParseEventBaseBytes(bytes, kAt14);
    ASSERT_TRUE(back.table) << back.error.description << " line " << back.line;
    EXPECT_TRUE(*back.table->Event(1) == AsLoaded(e, kAt14));
    EXPECT_EQ(back.table->Event(1)->overall.Description, e.overall.Description);
    EXPECT_EQ(back.table->Event(1)->router[0].SourceName, "CAM '1', left");
}

// Files written by earlier stations carry a double quote inside a plain text doubled: they still
// read as they were meant.
TEST(EventBaseFile, DoubledQuotesOfEarlierFilesReadAsOne) {
    EventRecord e = FullEvent(0);
    e.router[0].SourceName = "CAM";
    e.alarm.head.StartTime = "12:00:00;00";
    std::string bytes = WriteEventBaseBytes(TableOf({e}));
    const auto doubled = [&](const std::string& from, const std::string& to) {
        const size_t at = bytes.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        bytes.replace(at, from.size(), to);
    };
    doubled(",\"CAM\",", ",\"CAM \"\"1\"\", left\",");
    doubled(",\"12:00:00;00\",", ",\"12:00:00;00\"\"\",");
    const EventBaseParse p = ParseEventBaseBytes(bytes, kAt14);
    ASSERT_TRUE(p.table) << p.error.description << " line " << p.line;
    EXPECT_EQ(p.table->Event(1)->router[0].SourceName, "CAM \"1\", left");
    EXPECT_EQ(p.table->Event(1)->alarm.head.StartTime, "12:00:00;00\"");
    EXPECT_EQ(p.table->Event(1)->alarm.EndAlarmType, 3);   // the items after them in place
}

// Blanks around an item, a stray byte after a closing quote and a quote inside a plain item are
// read past as they always were: the table is the one the file held without them.
TEST(EventBaseFile, BlanksAroundItemsReadAsTheItemsAlone) {
    EventRecord e = FullEvent(3);
    e.router[0].SourceName = "CAM";
    const std::string good = WriteEventBaseBytes(TableOf({e, FullEvent(4)}));
    const EventBaseParse want = ParseEventBaseBytes(good, kAt14, kOnePass);
    ASSERT_TRUE(want.table);
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string bytes = good;
        const size_t at = bytes.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) bytes.replace(at, from.size(), to);
        return bytes;
    };
    const struct {
        const char* name;
        std::string bytes;
    } rows[] = {
        {"blanks before a number", replaced(",30,", ", \t30,")},
        {"blanks after a number", replaced(",30,", ",30 \t,")},
        {"blanks before a quoted text", replaced(",\"CAM\",", ",  \"CAM\",")},
        {"blanks after a quoted text", replaced(",\"CAM\",", ",\"CAM\"  ,")},
        {"a stray byte after the closing quote", replaced(",\"CAM\",", ",\"CAM\"x,")},
        {"blanks around a flag", replaced(",#TRUE#,", ", #TRUE# ,")},
        {"blanks before a line's last item", replaced("\r\n#TRUE#", " \r\n#TRUE#")},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const EventBaseParse p = ParseEventBaseBytes(r.bytes, kAt14, kOnePass);
        ASSERT_TRUE(p.table) << p.error.description << " line " << p.line;
        ASSERT_EQ(p.table->UBound(), want.table->UBound());
        for (int i = 1; i <= want.table->UBound(); ++i) EXPECT_TRUE(*p.table->Event(i) == *want.table->Event(i)) << i;
    }
    const EventBaseParse quoted = ParseEventBaseBytes(replaced(",30,", ",3\"0,"), kAt14, kOnePass);
    EXPECT_FALSE(quoted.table);   // a number with a quote inside is no number
    EXPECT_EQ(quoted.error.number, 13);
}

// A load reads the file a buffer-full at a time; whatever the buffer's size, every item, line
// count and refusal comes out as from the file's bytes in one piece, also where a boundary falls
// inside a quoted text, between a doubled quote's two halves or between the CR and LF of a line end.
TEST(EventBaseFile, LoadsInAnyBufferSizeReadAsTheWholeFile) {
    qvx_test::TempFolder dir("eventbase_file");
    EventRecord spaced = FullEvent(7);
    spaced.router[0].SourceName = "CAM";
    const std::string good = WriteEventBaseBytes(TableOf({FullEvent(0), spaced, FullEvent(2)}));
    auto replaced = [&](std::string bytes, const std::string& from, const std::string& to) {
        const size_t at = bytes.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) bytes.replace(at, from.size(), to);
        return bytes;
    };
    auto all_replaced = [](std::string bytes, const std::string& from, const std::string& to) {
        for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size()))
            bytes.replace(at, from.size(), to);
        return bytes;
    };
    // Line ends inside a text count as lines: a damaged item after them is reported in its line.
    const std::string broken_text = replaced(good, ",\"CAM\",", ",\"CAM\r\n1\r2\n3\",");
    std::string broken_after = broken_text;
    broken_after.replace(broken_after.find("#TRUE#", broken_after.find("CAM\r\n")), 6, "#MAYBE");
    struct Row {
        const char* name;
        std::string bytes;
    };
    const Row rows[] = {
        {"three events", good},
        {"doubled quotes", replaced(good, ",\"CAM\",", ",\"CAM \"\"1\"\", left\",")},
        {"line ends inside a text", broken_text},
        {"a damaged item after line ends inside a text", broken_after},
        {"lone LF line ends", all_replaced(good, "\r\n", "\n")},
        {"lone CR line ends", all_replaced(good, "\r\n", "\r")},
        {"blank lines and blanks between the events", all_replaced(good, "\r\n#", "\r\n \r\n\r\n\t #")},
        {"cut in the middle of an event", good.substr(0, good.size() - 40)},
        {"ending on a CR", good.substr(0, good.size() - 1)},
        {"an unclosed text at the end", good + "\"12-0-"},
        {"a flag that is none", replaced(good, "#TRUE#", "#MAYBE")},
        {"a number too big for its field", replaced(good, ",30,", ",40000,")},
        {"no header", good.substr(8)},
        {"a version no station wrote", "QVX100\r\n" + good.substr(8)},
        {"the header alone", "QVX370\r\n"},
        {"the header without its LF", "QVX370\r"},
        {"empty", ""},
    };
    const size_t chunks[] = {1, 2, 3, 7, 64, 4096, kEventBaseReadChunk};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string path = (dir / "chunks.ebf").string();
        qvx_test::WriteBytes(path, r.bytes);
        const EventBaseParse whole = ParseEventBaseBytes(r.bytes, kAt14, kOnePass);
        for (size_t chunk : chunks) {
            SCOPED_TRACE("read " + std::to_string(chunk) + " bytes at a time");
            ExpectSameParse(LoadEventBase(path, kAt14, chunk, kOnePass), whole);
        }
        // Cut at its events and read side by side: the same, and the file read whole to do it.
        ExpectSameParse(ParseEventBaseBytes(r.bytes, kAt14, kSideBySide), whole);
        ExpectSameParse(LoadEventBase(path, kAt14, 1, kSideBySide), whole);
    }
    // The rows read as they should in the first place: whole, and refused in the line they broke.
    EXPECT_EQ(ParseEventBaseBytes(broken_text, kAt14).table->Event(2)->router[0].SourceName, "CAM\r\n1\r2\n3");
    const EventBaseParse after = ParseEventBaseBytes(broken_after, kAt14);
    EXPECT_EQ(after.error.number, 13);
    EXPECT_EQ(after.line, 20 + 3);   // the second event's first router line, and the text's three line ends
}
