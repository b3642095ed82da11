// The time code settings that commands count by, read one way: a text that is no time code reads
// as its key's default, whichever window or timer asks.
#include "core/timecode_settings.h"

#include <gtest/gtest.h>

#include <string>

namespace qvx {
namespace {

TEST(TimecodeSettings, ATextThatIsNoTimecodeReadsAsTheKeysDefault) {
    struct Row { const char* text; const char* want; };
    const Row rows[] = {
        {"", "00:00:10;00"},               // a key left blank in the file
        {"   ", "00:00:10;00"},
        {"5", "00:00:10;00"},              // a slip of the pen
        {"00:00:05", "00:00:10;00"},
        {"00:00:05;00", "00:00:05;00"},
        {" 00:00:05;00 ", "00:00:05;00"},
        {"00:00:00;00", "00:00:00;00"},    // no distance at all is a setting too
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string("\"") + r.text + "\"");
        GeneralSettings g;
        g.CueBackTime = r.text;
        EXPECT_EQ(CueBackTimeOf(g, VideoStandard::Ntsc).Text(), r.want);
    }
    // Each key has its own default.
    GeneralSettings g;
    EXPECT_EQ(EndBackTimeOf(g, VideoStandard::Pal).Text(), "00:00:00;00");
    EXPECT_EQ(PreCueOf(g, VideoStandard::Pal).Text(), "00:00:15;00");
    EXPECT_EQ(GangPrerollOf(g, VideoStandard::Ntsc).Text(), "00:00:15;00");
    EXPECT_EQ(GangPrerollOf(g, VideoStandard::Ntsc).Frames(), 15 * 30);
}

}  // namespace
}  // namespace qvx
