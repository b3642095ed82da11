// The text export: one block per stored event, device labels, command and type names, the day
// string, and nothing for GPI slots or free slots.
#include <gtest/gtest.h>

#include "eventbase/text_export.h"
#include "tests/eventbase/event_fixtures.h"

using namespace qvx;
using namespace eventbase_test;

namespace {

// Fills an event table, hands it with a set of labels to BuildEventBaseExport and compares the
// lines of the text that comes back by their position. The labels cover the channels, decks,
// routers and converters that the expected lines name, so a wrong index shows as a missing or
// different name. Lines() splits the text and at the same time checks how it ends. A second test
// calls the name lookups directly, with codes that have a name and codes that have none.
Settings Labels() {
    Settings s;
    s.channels.ChannelLabel[5] = "SV Five";
    s.channels.ChannelLabel[6] = "SV Six";
    s.vtrs.VTRLabel[15] = "Deck 15";
    s.vtrs.VTRLabel[16] = "Deck 16";
    for (int r = 1; r <= 4; ++r) s.routers.RTRLabel[static_cast<size_t>(r)] = "Router " + std::to_string(r);
    s.procs.ProcLabel[16] = "TBX 16";
    s.kv2s.KV2Label[1] = "KV 1";
    return s;
}

// Cuts at each CR LF and drops it, so a block's closing blank line comes back as an empty string.
// After the loop p stands just past the last CR LF, which is the text's size only if no unended
// line follows; for an empty text both are 0.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t p = 0;
    for (size_t q; (q = text.find("\r\n", p)) != std::string::npos; p = q + 2) out.push_back(text.substr(p, q - p));
    EXPECT_EQ(p, text.size()) << "every line ends with CR LF";
    return out;
}

}  // namespace

TEST(TextExport, WritesOneLabelledBlockPerStoredEvent) {
    EventTable t;
    EventRecord full = FullEvent(0);
    full.alarm.StartMsg = "Band \u00fcberpr\u00fcfen!";
    t.Store(full, 0);
    t.Store(FullEvent(1), 0);
    // The second event is freed before the next Store, so it must leave no lines: its block would
    // push the count past 15 and shift the indexes used below.
    t.Free(2);
    EventRecord bare = PlainEvent(DateSerial(2024, 3, 1), DateSerial(2024, 3, 9), {true, false, false, false, false, false, false}, 0);
    bare.overall.Description = "bare";
    t.Store(bare, 0);
    const std::vector<std::string> lines = Lines(BuildEventBaseExport(t, Labels()));
    // Event 1: overall, 2 server, 2 VTR, 4 router, alarm, 2 proc, empty; the bare event: 2 lines.
    ASSERT_EQ(lines.size(), 13u + 2u);
    // From 18:00:00;00 to midnight is 6 hours and 01:30:00;12 follows, so the duration of
    // 07:30:00;12 belongs to an event that runs past midnight.
    EXPECT_EQ(lines[0],
              "Overall Details: \tStartDate=03/01/2024\tEndDate=12/31/2024\tStartTime=18:00:00;00\tEndTime=01:30:00;12\t"
              "Duration=07:30:00;12\tDays=_ M T W T F _ \tActive\tDescription=" + FullEvent(0).overall.Description);
    // rfind from position 0 can match only at the start, so this pins the leading TAB and the
    // first fields.
    EXPECT_EQ(lines[1].rfind("\tServer Details: \tStartTime=18:00:00;00\tDuration=07:30:01;00\tSunID=ID\u00c40,x\t", 0), 0u)
        << lines[1];
    EXPECT_NE(lines[1].find("\tServer=SV Five\tCommand=Record\tDescription=Clip \u2603 \"quoted\"\tAgency=Agence, France\t"
                            "Type=Typ\u00df\tExpireDays=30\tIncrement=False"),
              std::string::npos);
    EXPECT_NE(lines[2].find("\tCommand=Exact Record\t"), std::string::npos);
    EXPECT_NE(lines[3].find("\tVTR=Deck 16\tStartCommand=Cue To TC=01:00:00;00\tEndCommand=Eject"), std::string::npos);
    EXPECT_NE(lines[5].find("\tRouter=Router 1\tSource=CAM \"0\"\tDestination=SV\u00e9 0\tLevel1=True\tLevel2=False\t"),
              std::string::npos);
    EXPECT_NE(lines[9].find("\tStartAlarmType=Audio/Visual\tStartMsg=Band"), std::string::npos);
    EXPECT_NE(lines[9].find("\tEndAlarmType=None\tEndMsg=Fin"), std::string::npos);
    EXPECT_NE(lines[10].find("\tProc=TBX 16\tDefault=True\tEndUnity=True\tLockKeys=False\tGimmeBars=True"), std::string::npos);
    EXPECT_NE(lines[11].find("\tProc=KV 1\t"), std::string::npos);   // 17: converter 1
    EXPECT_EQ(lines[12], "");
    // Sunday only; Active 0 leaves its item empty (two TABs in a row).
    EXPECT_NE(lines[13].find("\tDays=S _ _ _ _ _ _ \t\tDescription=bare"), std::string::npos);
    EXPECT_EQ(lines[14], "");
    EXPECT_EQ(BuildEventBaseExport(EventTable{}, Labels()), "");
}

TEST(TextExport, NamesCommandsAndTypesAndLeavesOthersEmpty) {
    EXPECT_EQ(ServerCommandName(1), "None");
    EXPECT_EQ(ServerCommandName(10), "Fast Forward");
    EXPECT_EQ(ServerCommandName(11), "");
    EXPECT_EQ(VtrCommandName(7), "Cue To TC");
    EXPECT_EQ(VtrCommandName(11), "None");
    EXPECT_EQ(VtrCommandName(0), "");
    EXPECT_EQ(AlarmTypeName(2), "Visual Only");
    EXPECT_EQ(AlarmTypeName(4), "");
}
