// The section texts that carry an event to the other station: byte-exact layouts built by hand
// from the field positions, the round trip of every field, and damaged or unusual texts that
// must neither free an event nor shift fields.
#include <gtest/gtest.h>

#include "core/settings.h"
#include "eventbase/event_sections.h"
#include "tests/eventbase/event_fixtures.h"

using namespace qvx;
using namespace eventbase_test;

namespace {

// Takes each byte as a number, so expected texts can hold zero bytes, which would end a plain
// string literal, and values above 127.
std::string B(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s += static_cast<char>(b);
    return s;
}
// The byte that closes each tail value. As a std::string it lets a literal be joined with +, and
// as a separate piece its hex escape cannot swallow a following letter such as A or B.
const std::string kFF = "\xFF";

// The four devices sit at different indexes with different addresses, so a prefix taken from the
// wrong table or entry shows up. Channel 5, for example, gives the bytes 192, 168, 1, 20 and codec
// 3.
Settings DeviceSettings() {
    Settings s;
    s.channels.ChannelAddress[0] = "10.0.0.9";
    s.channels.ChannelCodec[0] = 0;
    s.channels.ChannelAddress[5] = "192.168.1.20";
    s.channels.ChannelCodec[5] = 3;
    s.procs.ProcIPAddress[2] = "10.1.2.3";
    s.routers.RTRIPAddress[1] = "172.16.0.1";
    s.routers.RTRNumber[1] = 7;
    return s;
}

// Byte fields carry 0..255: what a full event reads back as on the other station.
EventRecord AsMirrored(EventRecord e) {
    // These fields are 16 bits wide in the record but travel as one byte, so -1 comes back as 255
    // and 256 as 0. The expected copy gets the same masking.
    for (ProcPart& p : e.proc) {
        for (int16_t* b : {&p.VideoSource, &p.Luma, &p.Black, &p.Chroma, &p.Hue, &p.Audio1Source, &p.Audio2Source,
                           &p.Gain1Right, &p.Gain1Left, &p.Gain2Right, &p.Gain2Left, &p.Delay1A, &p.Delay1B,
                           &p.Delay2A, &p.Delay2B})
            *b = static_cast<int16_t>(*b & 0xFF);
    }
    for (int code = 1; code <= kSlotCodeCount; ++code) e.Head(code)->SubStatus &= 0xFF;
    // No section carries this flag, so the copy keeps the false of a blank record.
    for (ServerPart& s : e.server) s.EjectSent = false;
    return e;
}

// The fixed part is two dates of 8, three times of 11, seven flag bytes and three number bytes: 16
// + 33 + 7 + 3 = 59. Sort key and description follow, each closed by a separator.
TEST(EventSections, OverallSectionIsByteExact) {
    EventRecord e;
    e.overall.FromDate = DateSerial(2024, 3, 1);
    e.overall.ToDate = DateSerial(2024, 12, 31);
    e.overall.StartTime = "18:00:00;00";
    e.overall.EndTime = "18:30:00;00";
    e.overall.Duration = "00:30:00;00";
    e.overall.Days = {true, false, true, false, false, false, true};
    e.overall.Status = 2;
    e.overall.Active = 4;
    e.overall.LastDevice = 12;
    e.overall.Sort = "2024030118:00:00;00";
    e.overall.Description = "News";
    const std::string expected = "20240301" "20241231" "18:00:00;00" "18:30:00;00" "00:30:00;00" +
                                 B({1, 0, 1, 0, 0, 0, 1}) + B({2, 4, 12}) + "2024030118:00:00;00" + kFF + "News" + kFF;
    const std::string built = BuildEventSection(e, Settings{}, 0);
    EXPECT_EQ(built, expected);
    // The search text includes the hour because the from date alone already matches at offset 0,
    // where it is followed by 2024 of the to date.
    EXPECT_EQ(built.find("2024030118"), 59u);   // the tail begins at position 60
}

// Slot code 2 is server[1]. Its fixed part is 5 prefix bytes, enabled and sub-status, 16 date
// characters, 22 time characters, 7 day flags and 5 number bytes, 57 in all.
TEST(EventSections, ServerSectionIsByteExact) {
    EventRecord e;
    ServerPart& s = e.server[1];
    s.head.Enabled = true;
    s.head.SubStatus = 1;
    s.head.LastStartDate = DateSerial(2024, 6, 5);
    s.head.LastEndDate = NeverDate();
    s.head.StartTime = "18:00:00;00";
    s.head.Duration = "00:01:00;00";
    s.head.Days = {false, true, true, true, true, true, false};
    s.head.StartSeconds = 64800;
    s.head.EndSeconds = 64860.5;
    // Selects channel 5 for the address prefix and also travels itself, as the first of the five
    // number bytes after the day flags.
    s.Server = 5;
    s.Command = 2;
    // Sent twice: as a byte in the fixed part and as decimal text at the end of the tail, which
    // can hold more than 255.
    s.ExpireDays = 30;
    s.Increment = true;
    s.Aspect = 2;
    s.EveryDayID = "NEWS";
    s.DayIDs[3] = "WED";
    s.Description = "Clip";
    s.Agency = "AFP";
    s.Type = "T";
    s.AudioLevels[0] = -20.25;
    s.TimecodeType = 1;
    s.PresetTimecode = "10:00:00;00";
    std::string tail = "64800" + kFF + "64860.5" + kFF + "NEWS" + kFF;
    // Index 3 is Wednesday, counting from Sunday as 0. A day without an ID still adds its
    // separator, otherwise every later value would move up one place.
    for (int d = 0; d < 7; ++d) tail += (d == 3 ? "WED" : "") + kFF;
    tail += "Clip" + kFF + "AFP" + kFF + "T" + kFF + "-20.25" + kFF;
    for (int a = 1; a < 16; ++a) tail += "0" + kFF;
    tail += "1" + kFF + "10:00:00;00" + kFF + "30" + kFF;
    const std::string expected = B({192, 168, 1, 20, 3}) + B({1, 1}) + "20240605" "20010101" "18:00:00;00" "00:01:00;00" +
                                 B({0, 1, 1, 1, 1, 1, 0}) + B({5, 2, 30, 1, 2}) + tail;
    const std::string built = BuildEventSection(e, DeviceSettings(), 2);
    EXPECT_EQ(built, expected);
    EXPECT_EQ(built.find("64800"), 57u);   // the tail begins at position 58
}

TEST(EventSections, DevicePrefixes) {
    EventRecord e;
    const Settings st = DeviceSettings();
    // A slot naming no device carries entry 0 of its table (channel 0 for a server slot).
    EXPECT_EQ(BuildEventSection(e, st, 1).substr(0, 5), B({10, 0, 0, 9, 0}));
    // Section 9, the alarm, has no device address, yet the five prefix bytes stay so that the
    // later positions hold.
    EXPECT_EQ(BuildEventSection(e, st, 9).substr(0, 5), std::string(5, '\0'));
    e.router[0].Router = 1;
    // For a router the fifth byte is its number from the settings, 7 here, where a server slot has
    // the codec.
    EXPECT_EQ(BuildEventSection(e, st, 5).substr(0, 5), B({172, 16, 0, 1, 7}));
    e.proc[0].Proc = 2;
    EXPECT_EQ(BuildEventSection(e, st, 11).substr(0, 5), B({10, 1, 2, 3, 0}));
    e.proc[1].Proc = 20;   // a converter unit
    const std::string conv = BuildEventSection(e, st, 12);
    EXPECT_EQ(conv.substr(0, 5), std::string(5, '\0'));
    // The unit number 20 still travels although the address is zero. It stands right after the
    // header shared by the slots: 5 + 2 + 16 + 22 + 7 = 52.
    EXPECT_EQ(conv[52], '\x14');
}

TEST(EventSections, FixedPartsHaveTheirLengths) {
    const EventRecord e;   // blank: empty times still take their positions
    const Settings st;
    const std::array<size_t, kEventSectionCount> fixed = {59, 57, 57, 77, 77, 61, 61, 61, 61, 54, 55, 76, 76};
    // A server tail has 32 values: two times in seconds, the every-day ID, 7 day IDs, 3 texts, 16
    // audio levels, timecode type, preset timecode and expire days.
    const std::array<size_t, kEventSectionCount> tail_values = {2, 32, 32, 2, 2, 6, 6, 6, 6, 4, 2, 2, 2};
    for (int s = 0; s < kEventSectionCount; ++s) {
        const std::string text = BuildEventSection(e, st, s);
        // Counting starts behind the fixed part, because a number byte of 255 there would look
        // like a separator.
        const size_t separators = static_cast<size_t>(std::count(text.begin() + static_cast<long>(fixed[static_cast<size_t>(s)]), text.end(), '\xFF'));
        EXPECT_EQ(separators, tail_values[static_cast<size_t>(s)]) << "section " << s;
        EXPECT_EQ(text.back(), '\xFF') << "section " << s;
    }
    // Sections run from 0 to 12, and a number on either side gives an empty text.
    EXPECT_EQ(BuildEventSection(e, st, 13), "");
    EXPECT_EQ(BuildEventSection(e, st, -1), "");
    EventTable t;
    // The table overload answers a request on an empty table with one zero byte, which differs
    // from the empty text for an unknown section.
    EXPECT_EQ(BuildEventSection(t, st, 1, 0), std::string(1, '\0'));
}

TEST(EventSections, EveryFieldRoundTrips) {
    const Settings st = DeviceSettings();
    for (int n : {1, 2, 7}) {
        EventRecord original = FullEvent(n);
        original.overall.Status = 1;
        original.server[0].head.LastStartDate = DateSerial(2024, 6, 5);
        original.router[2].head.LastEndDate = NeverDate();
        original.vtr[0].head.LastStartDate = DateSerial(500, 1, 2);   // a year of three digits
        original.overall.Description += "\xC3\xBF";   // the character whose byte is the separator
        original.server[1].ExpireDays = 365;                // more kill days than a byte holds
        EventRecord copy;
        // Every section is parsed into the same blank record, so a field that is not sent or lands
        // in the wrong place breaks the comparison.
        for (int s = 0; s < kEventSectionCount; ++s) ParseEventSection(copy, s, BuildEventSection(original, st, s));
        EXPECT_EQ(copy, AsMirrored(original)) << "event " << n;
    }
}

TEST(EventSections, FreeAndDisabledSlotsArriveBlank) {
    EventTable t;
    t.Store(FullEvent(1));
    t.Free(1);
    EventRecord freed = *t.Event(1);
    freed.server[0] = ServerPart{};   // a disabled slot with empty texts and times
    const Settings st;
    // Starts from a filled event, so blanks must really overwrite old values. An intact empty
    // field clears its target, whereas a missing one leaves it alone.
    EventRecord copy = FullEvent(3);
    for (int s = 0; s < kEventSectionCount; ++s) ParseEventSection(copy, s, BuildEventSection(freed, st, s));
    EXPECT_TRUE(copy.IsFree());
    EXPECT_EQ(copy.overall.StartTime, "");
    EXPECT_EQ(copy.server[0].head.StartTime, "");
    EXPECT_EQ(copy.server[0].head.Duration, "");
    EXPECT_FALSE(copy.server[0].head.Enabled);
    EXPECT_EQ(copy.server[0].Server, 0);
    EXPECT_EQ(copy.server[0].EveryDayID, "");
}

// One way to spoil a well-formed section text. The check gets the target as it was before parsing
// and after, to tell stored fields from kept ones.
struct Damaged {
    const char* name;
    int section;
    std::function<std::string(std::string)> mangle;
    std::function<void(const EventRecord& before, const EventRecord& after)> check;
};

TEST(EventSections, DamagedTextsStoreWhatTheyCan) {
    const Settings st;
    const EventRecord source = FullEvent(2);
    const std::vector<Damaged> cases = {
        {"cut inside the day flags", 0, [](std::string s) { return s.substr(0, 52); },
         [](const EventRecord& b, const EventRecord& a) {
             EXPECT_EQ(a.overall.StartTime, "18:00:00;00");
             EXPECT_TRUE(a.overall.Days[1]);
             EXPECT_EQ(a.overall.Sort, b.overall.Sort);   // the tail is untouched
         }},
        {"a separator inside the sort key", 0,
         [](std::string s) { return s.insert(62, "\xFF"); },
         [](const EventRecord& b, const EventRecord& a) { EXPECT_EQ(a.overall.Sort, b.overall.Sort); }},
        {"a flag that is the digit one", 0, [](std::string s) { s[49] = '1'; s[50] = '\xFF'; return s; },
         [](const EventRecord&, const EventRecord& a) {
             // Offsets 49 and 50 are the first two day flags. The byte 1 means set, but neither
             // the character '1', which is byte 49, nor 255 does.
             EXPECT_FALSE(a.overall.Days[0]);
             EXPECT_FALSE(a.overall.Days[1]);
         }},
        {"end seconds not a number", 10, [](std::string s) { return s.substr(0, 55) + "1.5" + "\xFF" + "x1" + "\xFF"; },
         [](const EventRecord& b, const EventRecord& a) {
             // Here each number stands alone: the good start is stored and the bad end keeps its
             // old value.
             EXPECT_EQ(a.gpi.head.StartSeconds, 1.5);
             EXPECT_EQ(a.gpi.head.EndSeconds, b.gpi.head.EndSeconds);
         }},
        {"a server tail of an older station", 1,
         [](std::string s) {
             size_t at = 57;
             // Steps past 29 separators, 2 + 1 + 7 + 3 + 16, so the text ends right after the last
             // audio level and lacks the timecode type, preset timecode and expire days.
             for (int i = 0; i < 29; ++i) at = s.find('\xFF', at) + 1;
             return s.substr(0, at);
         },
         [](const EventRecord& b, const EventRecord& a) {
             EXPECT_EQ(a.server[0].AudioLevels[15], 0.0 - 20.25 + 15);
             EXPECT_EQ(a.server[0].TimecodeType, b.server[0].TimecodeType);
             EXPECT_EQ(a.server[0].PresetTimecode, b.server[0].PresetTimecode);
         }},
        {"a short server tail stores nothing", 1,
         [](std::string s) { return s.substr(0, 57) + "5" + "\xFF" + "6" + "\xFF"; },
         [](const EventRecord& b, const EventRecord& a) { EXPECT_EQ(a.server[0].head.StartSeconds, b.server[0].head.StartSeconds); }},
        {"router numbers read leniently", 5,
         [](std::string s) { return s.substr(0, 61) + "1" + "\xFF" + "2" + "\xFF" + "33abc" + "\xFF" + "x" + "\xFF" + "A" + "\xFF" + "B" + "\xFF"; },
         [](const EventRecord&, const EventRecord& a) {
             // Leading digits count, so "33abc" gives 33. Text without any gives 0 instead of
             // keeping the old number.
             EXPECT_EQ(a.router[0].Source, 33);
             EXPECT_EQ(a.router[0].Destination, 0);
             EXPECT_EQ(a.router[0].DestinationName, "B");
         }},
        {"empty", 9, [](std::string) { return std::string(); },
         [](const EventRecord& b, const EventRecord& a) { EXPECT_EQ(a, b); }},
    };
    for (const Damaged& c : cases) {
        SCOPED_TRACE(c.name);
        EventRecord target = FullEvent(5);
        const EventRecord before = target;
        EventRecord from = source;
        // With equal sort keys on both sides, the check fails if a key is cut at the inserted
        // separator or emptied by the missing tail.
        if (c.section == 0) from.overall.Sort = before.overall.Sort;
        ParseEventSection(target, c.section, c.mangle(BuildEventSection(from, st, c.section)));
        c.check(before, target);
    }
}

TEST(EventSections, TextsOutsideTheCodePageTravelWhole) {
    // The fourth text is split before its b, since b is a hex digit and would otherwise extend the
    // escape.
    for (const std::string& text : {std::string("plain"), std::string("\xC3\xA9t\xC3\xA9"), std::string("\xE6\x97\xA5 \xF0\x9F\x93\xBA"),
                                   std::string("a\xC3\xBF" "b"), std::string("UnIcOdE 65-0")}) {
        const std::string wire = SectionTextOut(text);
        // A separator byte inside a text would end its tail value early and shift all values
        // behind it.
        EXPECT_EQ(wire.find('\xFF'), std::string::npos) << text;
        EXPECT_EQ(SectionTextIn(wire), text);
    }
    EXPECT_EQ(SectionTextOut("\xC3\xA9"), "\xE9");   // one byte a character where it fits
}

}  // namespace
