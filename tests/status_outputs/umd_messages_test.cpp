// The UMD messages: the bytes of a tally and of a line, the widths of the protocols, the texts of
// the line sources, and no display command smuggled in through a clip's text.
#include "status_outputs/umd_messages.h"

#include <gtest/gtest.h>

#include "tests/status_outputs/status_rig.h"

namespace {

using qvx::UmdDisplaySettings;
using status_test::MadeUpChannel;
// A view of no channel: an empty channel.
using NoChannel = qvx::ChannelView;

// Fields not set here keep the defaults of UmdDisplaySettings, and the expected messages below
// lean on them: address 1, colour code 85, alignment 1. A changed default shows up as failures
// across these tests.
UmdDisplaySettings Display(int16_t line1, int16_t protocol = qvx::kUmdTarsel) {
    UmdDisplaySettings d;
    d.IPAddress = "10.0.0.9";
    d.Line[0] = line1;
    d.Protocol = protocol;
    return d;
}

// A channel that is playing with a clip loaded, filled so that every line source has a text of its
// own to give.
MadeUpChannel Loaded() {
    MadeUpChannel c;
    c.config.label = "Record Server Twelve";   // 20 characters
    // The explicit length keeps the four zero bytes; built from the literal alone, the string
    // would end at the first of them and no longer look like a padded 8-byte field.
    c.record.ChannelLoadedID = std::string("AB12\0\0\0\0", 8);
    c.record.ChannelLoadedID32 = "AB12-LONG-IDENTIFIER";
    // The blanks at both ends are deliberate: TheLineSources expects them trimmed off.
    c.clip.ClipInfoDescription = " Evening news ";
    c.state.StatusText = "Playing";
    c.record.ChannelTimecode = qvx_test::TcValue("10:15:30;12");
    c.state.Playing = true;
    return c;
}

}  // namespace

TEST(UmdMessages, TheExamplesOfTheDisplaysManual) {
    UmdDisplaySettings d = Display(qvx::kLineStatus);
    d.VirtualGPI = 12;
    d.TallyType = qvx::kTallyPlaying;
    // The temporary channel lives until the end of the full expression, so its view is valid for
    // this call but must not be kept beyond it.
    EXPECT_EQ(qvx::BuildUmdTallyMessage(d, Loaded().View()), "%16S12=1%Z");
    d.TallyType = qvx::kTallyRecording;
    EXPECT_EQ(qvx::BuildUmdTallyMessage(d, Loaded().View()), "%16S12=0%Z");

    // Line 2 of display "3", green, centred, showing the status.
    d.Address = "3";
    d.Line[1] = qvx::kLineStatus;
    d.LineColor[1] = 1;
    EXPECT_EQ(qvx::BuildUmdLineMessage(d, Loaded().View(), 2, 16), "%3D%2S%170C%1JPlaying%Z");
    // No ID loaded: "ID" goes as 16 blanks, red and centred by default.
    EXPECT_EQ(qvx::BuildUmdLineMessage(Display(qvx::kLineId), NoChannel{}, 1, 16),
              "%1D%1S%85C%1J" + std::string(16, ' ') + "%Z");
}

TEST(UmdMessages, LineCodesColoursAndAlignments) {
    struct Case {
        int line;
        int16_t colour, alignment;
        std::string head;
    };
    const Case cases[] = {
        {1, 0, 0, "%1D%1S%85C%0J"}, {2, 1, 1, "%1D%2S%170C%1J"}, {3, 2, 2, "%1D%4S%255C%2J"},
        {3, 0, 3, "%1D%4S%85C%3J"}, {1, 5, 9, "%1D%1S"},         {1, -1, -1, "%1D%1S"},
    };
    for (const Case& c : cases) {
        UmdDisplaySettings d = Display(qvx::kLineStatus);
        d.Line = {qvx::kLineStatus, qvx::kLineStatus, qvx::kLineStatus};
        d.LineColor[static_cast<size_t>(c.line - 1)] = c.colour;
        d.LineAlignment[static_cast<size_t>(c.line - 1)] = c.alignment;
        EXPECT_EQ(qvx::BuildUmdLineMessage(d, Loaded().View(), c.line, 16), c.head + "Playing%Z") << c.line;
    }
}

TEST(UmdMessages, WidthsCutLongTextsAndKeepShortOnes) {
    EXPECT_EQ(qvx::UmdTextWidth(qvx::kUmdTarsel), 16);
    EXPECT_EQ(qvx::UmdTextWidth(qvx::kUmdEvertz), 32);
    EXPECT_EQ(qvx::UmdTextWidth(qvx::kUmdImage), 16);
    // A protocol number that is not known has width 0.
    EXPECT_EQ(qvx::UmdTextWidth(7), 0);
    const UmdDisplaySettings d = Display(qvx::kLineLabel);
    // The width argument does the cutting: 16 of the label's 20 characters remain, ending in "Tw".
    EXPECT_EQ(qvx::BuildUmdLineMessage(d, Loaded().View(), 1, 16), "%1D%1S%85C%1JRecord Server Tw%Z");
    // A text shorter than the width is not padded; only an empty one is filled with blanks, as the
    // next check shows.
    EXPECT_EQ(qvx::BuildUmdLineMessage(d, Loaded().View(), 1, 32), "%1D%1S%85C%1JRecord Server Twelve%Z");
    EXPECT_EQ(qvx::BuildUmdLineMessage(d, NoChannel{}, 1, 32), "%1D%1S%85C%1J" + std::string(32, ' ') + "%Z");
}

TEST(UmdMessages, TheLineSources) {
    MadeUpChannel made = Loaded();
    // The view refers to `made` instead of copying it, so the changes made further down are seen
    // through `c` without taking a new view.
    const qvx::ChannelView c = made.View();
    EXPECT_EQ(qvx::UmdLineText(qvx::kLineId, c), "AB12");
    EXPECT_EQ(qvx::UmdLineText(qvx::kLineDescription, c), "Evening news");
    EXPECT_EQ(qvx::UmdLineText(qvx::kLineStatus, c), "Playing");
    EXPECT_EQ(qvx::UmdLineText(qvx::kLineTimecode, c), "10:15:30;12");
    EXPECT_EQ(qvx::UmdLineText(qvx::kLineLabel, c), "Record Server Twelve");
    made.domain.LongIDs = true;
    EXPECT_EQ(qvx::UmdLineText(qvx::kLineId, c), "AB12-LONG-IDENTIFIER");
    // Nothing loaded: no ID and no description, whatever the slot still holds.
    made.record.ChannelLoadedID.clear();
    made.record.ChannelLoadedID32.clear();
    EXPECT_EQ(qvx::UmdLineText(qvx::kLineId, c), "");
    EXPECT_EQ(qvx::UmdLineText(qvx::kLineDescription, c), "");
    EXPECT_EQ(qvx::UmdLineText(qvx::kLineStatus, c), "Playing");
}

TEST(UmdMessages, TheTallyConditions) {
    UmdDisplaySettings d = Display(0);
    d.VirtualGPI = 500;
    MadeUpChannel made;
    const qvx::ChannelView c = made.View();
    struct Case {
        int16_t type;
        bool recording, playing, loaded, on;
    };
    // Type 1 follows recording, 2 playing and 3 a loaded clip, each regardless of the other
    // states. Types 4 and 0 give an off tally even with all three true.
    const Case cases[] = {
        {1, true, false, false, true},  {1, false, true, true, false}, {2, false, true, false, true},
        {2, true, false, false, false}, {3, false, false, true, true},  {3, true, true, false, false},
        {4, true, true, true, false},   {0, true, true, true, false},
    };
    for (const Case& k : cases) {
        d.TallyType = k.type;
        made.state.Recording = k.recording;
        made.state.Playing = k.playing;
        // An empty ID stands for nothing loaded; the other one fills all 8 characters, without
        // zero padding.
        made.record.ChannelLoadedID = k.loaded ? "ABCDEFGH" : "";
        EXPECT_EQ(qvx::BuildUmdTallyMessage(d, c), k.on ? "%16S500=1%Z" : "%16S500=0%Z") << k.type;
    }
}

TEST(UmdMessages, APercentSignFromOutsideNeverReachesADisplay) {
    MadeUpChannel made = Loaded();
    const qvx::ChannelView c = made.View();
    made.clip.ClipInfoDescription = "50%1S%Zoops";
    made.config.label = "100%";
    UmdDisplaySettings d = Display(qvx::kLineDescription, qvx::kUmdEvertz);
    d.Address = "%9";
    // Each percent sign from the address or the text becomes one question mark, so the length is
    // unchanged and the only commands left are the builder's own.
    EXPECT_EQ(qvx::BuildUmdLineMessage(d, c, 1, 32), "%?9D%1S%85C%1J50?1S?Zoops%Z");
    d.Line[0] = qvx::kLineLabel;
    EXPECT_EQ(qvx::BuildUmdLineMessage(d, c, 1, 32), "%?9D%1S%85C%1J100?%Z");
    // Windows-1252 on the wire, one byte a character, so the width counts characters.
    made.config.label = "Caf\xC3\xA9 \xE2\x82\xAC";
    // The label's nine UTF-8 bytes become six on the wire: the two of the accented e turn into E9,
    // the three of the euro sign into 80.
    EXPECT_EQ(qvx::BuildUmdLineMessage(Display(qvx::kLineLabel), c, 1, 16), "%1D%1S%85C%1JCaf\xE9 \x80%Z");
}
