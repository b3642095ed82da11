/*
 * Pins the exact bytes of the named server commands and of the blocks built from them. A command
 * behaves as a byte string that may hold zeros: it joins with data to form a block, and Code()
 * gives two of its bytes as one number. One test compares the listed commands with each other, and
 * the others check the helpers that choose a command by audio count or append a clip ID or a BCD
 * time code.
 */
#include "server_link/server_command.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/byte_text.h"

namespace qvx {
namespace {

namespace sc = server_command;
using qvx_test::Bytes;

TEST(ServerCommand, CarriesItsBytesAndItsData) {
    // Zero bytes are part of a command (the unload's four) and of its data (a ClipID8's padding).
    EXPECT_EQ(std::string(sc::kUnload), Bytes({0xA4, 0x02, 0x00, 0x00, 0x00, 0x00}));
    // The length 8 is given because a std::string made from the bare literal would end at the
    // first zero, leaving four bytes.
    EXPECT_EQ(sc::kRecordCueUp + std::string("NEWS\0\0\0\0", 8), Bytes({0xA8, 0x02}) + std::string("NEWS\0\0\0\0", 8));
    EXPECT_EQ(sc::kList + '\x21', Bytes({0xC1, 0x4C, 0x21}));
    EXPECT_EQ(sc::kUnicodeMode.Block(), Bytes({0xC8, 0xB1, 0, 0, 0, 2, 0, 0, 0, 2}));
    // The first byte goes in the high half, so the play command's 20 01 reads as 0x2001.
    EXPECT_EQ(sc::kPlay.Code(), 0x2001);
    EXPECT_EQ(sc::kIdExistence.Code(), 0xA818);
}

// Two names for one byte string would be two commands a server cannot tell apart.
TEST(ServerCommand, EveryNameHasBytesOfItsOwn) {
    // This list is kept by hand: a new command is checked for duplicate bytes only once it has a
    // row here. The names serve the failure messages alone.
    const std::vector<std::pair<const char*, ServerCommand>> all = {
        {"Stop", sc::kStop}, {"Play", sc::kPlay}, {"Record", sc::kRecord}, {"Eject", sc::kEject},
        {"FastForward", sc::kFastForward}, {"Rewind", sc::kRewind}, {"CueToStart", sc::kCueToStart},
        {"EeOff", sc::kEeOff}, {"JogStill", sc::kJogStill}, {"VarStill", sc::kVarStill},
        {"ShuttleStill", sc::kShuttleStill}, {"ReversePlay", sc::kReversePlay},
        {"ReversePlayPoll", sc::kReversePlayPoll}, {"FrameForward", sc::kFrameForward},
        {"FrameReverse", sc::kFrameReverse}, {"CueAt", sc::kCueAt}, {"OutPoint", sc::kOutPoint},
        {"EndTimecode", sc::kEndTimecode}, {"TimedStart", sc::kTimedStart}, {"InPointReset", sc::kInPointReset},
        {"OutPointReset", sc::kOutPointReset}, {"AutoModeOff", sc::kAutoModeOff}, {"Unload", sc::kUnload},
        {"PrepareLoad", sc::kPrepareLoad}, {"LoadId", sc::kLoadId}, {"RecordCueUp", sc::kRecordCueUp},
        {"RecordCueUpAt", sc::kRecordCueUpAt}, {"LoopCue", sc::kLoopCue}, {"LoopPlay", sc::kLoopPlay},
        {"LoopEnd", sc::kLoopEnd}, {"IdExistence", sc::kIdExistence}, {"DeleteId", sc::kDeleteId},
        {"DeleteLongId", sc::kDeleteLongId}, {"Trim", sc::kTrim}, {"ReStripe", sc::kReStripe},
        {"ClipProperty", sc::kClipProperty}, {"SubClip", sc::kSubClip}, {"InputSelect", sc::kInputSelect},
        {"AutoInput", sc::kAutoInput}, {"TimecodeMode", sc::kTimecodeMode}, {"RecordSettings", sc::kRecordSettings},
        {"RecordSettingsCounted", sc::kRecordSettingsCounted}, {"StatusSense", sc::kStatusSense},
        {"TimecodeSense", sc::kTimecodeSense}, {"LoadedIdRequest", sc::kLoadedIdRequest},
        {"AudioCount", sc::kAudioCount}, {"ServerClock", sc::kServerClock}, {"FormatClass", sc::kFormatClass},
        {"IdSizes", sc::kIdSizes}, {"RecordCueStatus", sc::kRecordCueStatus},
        {"LevelsFastInput", sc::kLevelsFastInput}, {"LevelsFast", sc::kLevelsFast},
        {"LevelsSlowInput", sc::kLevelsSlowInput}, {"LevelsSlow", sc::kLevelsSlow},
        {"RemainingTime", sc::kRemainingTime}, {"DiskSpace", sc::kDiskSpace}, {"StorageCounts", sc::kStorageCounts},
        {"ServerIdSizes", sc::kServerIdSizes}, {"ServerUnicode", sc::kServerUnicode},
        {"ServerBulkSupport", sc::kServerBulkSupport}, {"OperationStatus", sc::kOperationStatus},
        {"NextNewId", sc::kNextNewId}, {"UnicodeMode", sc::kUnicodeMode}, {"ClipInformation", sc::kClipInformation},
        {"IdStatus", sc::kIdStatus}, {"LongIdOf", sc::kLongIdOf}, {"Attribute", sc::kAttribute},
        {"ClipFields", sc::kClipFields}, {"LongIdLookup", sc::kLongIdLookup}, {"LongIdCreation", sc::kLongIdCreation},
        {"Rename", sc::kRename}, {"TextAttribute", sc::kTextAttribute}, {"List", sc::kList},
        {"NextListId", sc::kNextListId}, {"BulkFile", sc::kBulkFile},
    };
    std::map<std::string, const char*> seen;
    for (const auto& [name, command] : all) {
        SCOPED_TRACE(name);
        EXPECT_GE(command.Bytes().size(), 2u);
        // The key is the whole byte string, so commands that merely begin alike stay distinct. For
        // a repeated key emplace keeps the earlier entry and returns it, so the failure can name
        // both commands.
        const auto [it, fresh] = seen.emplace(std::string(command), name);
        EXPECT_TRUE(fresh) << "same bytes as " << it->second;
    }
}

TEST(AudioLevelsCommand, FollowsTheChannelsAudioCount) {
    struct Row { int count; bool input; std::string want; };
    // In the non-empty rows one number is twice the channel count: 2 gives the 4 in C4, and 4
    // gives the 8 in C8. For 8 and 16 the double does not fit in half a byte, so the first byte is
    // CF and a third byte carries it, 0x10 or 0x20. Counts 0, 6 and 32 yield an empty command, not
    // the nearest size.
    const Row rows[] = {
        {2, true, Bytes({0xC4, 0x52})},        {4, true, Bytes({0xC8, 0x52})},
        {8, true, Bytes({0xCF, 0x52, 0x10})},  {16, true, Bytes({0xCF, 0x52, 0x20})},
        {2, false, Bytes({0xC4, 0x53})},       {16, false, Bytes({0xCF, 0x53, 0x20})},
        {0, true, ""},                         {6, true, ""},
        {32, false, ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.count) + (r.input ? " input" : " output"));
        EXPECT_EQ(std::string(sc::AudioLevelsCommand(r.count, r.input)), r.want);
    }
}

// The protect flag's block names the clip by eight bytes, as the server keeps its IDs.
TEST(ProtectFlagBlock, NamesTheClipByEightBytesAndSetsOrClearsTheFlag) {
    struct Row { std::string id; bool protect; std::string want; };
    // The ID field stays eight bytes so that the flag bytes after it keep their place: LONG1 gains
    // three zeros, ABCDEFGHIJ loses its last two characters, and an empty ID becomes eight zeros.
    // Only the last byte tells setting (01) from clearing (00).
    const std::vector<Row> rows = {
        {"LONG1", true, Bytes({0xCC, 0x84}) + std::string("LONG1\0\0\0", 8) + Bytes({0x00, 0x01, 0x00, 0x01})},
        {"LONG1", false, Bytes({0xCC, 0x84}) + std::string("LONG1\0\0\0", 8) + Bytes({0x00, 0x01, 0x00, 0x00})},
        {"ABCDEFGHIJ", true, Bytes({0xCC, 0x84}) + "ABCDEFGH" + Bytes({0x00, 0x01, 0x00, 0x01})},
        {"", false, Bytes({0xCC, 0x84}) + std::string(8, '\0') + Bytes({0x00, 0x01, 0x00, 0x00})},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id + (r.protect ? " protect" : " unprotect"));
        EXPECT_EQ(sc::ProtectFlagBlock(r.id, r.protect), r.want);
    }
    // Joining adds bytes just as they are, so here the ID is padded by hand; ProtectFlagBlock pads
    // its own.
    EXPECT_EQ(sc::kAttribute + std::string("LONG1\0\0\0", 8) + sc::kTrimmedClipItem,
              Bytes({0xC9, 0xC3}) + std::string("LONG1\0\0\0", 8) + Bytes({0x0B}));
}

// A cue or an out point carries the fields the time code shows as four BCD bytes (frames first),
// never the drop-frame flag, whether the value was counted or read from a cell as it stands.
TEST(TimecodeBlocks, CarryTheFieldsTheValueShowsWithoutTheDropFrameFlag) {
    struct Row { const char* name; Timecode tc; std::string data; };
    // The counted row is 109,863 frames, which is 3,662 seconds at 30 frames plus 3, or 01:01:02
    // frame 3. BCD keeps the decimal digits, so ten seconds is 0x10, not 0x0A. Fields read from
    // text are not brought into range: hour 25, minute 61 and a PAL frame 29 go out as written.
    const std::vector<Row> rows = {
        {"counted", Timecode(VideoStandard::Ntsc, 3600LL * 30 + 62 * 30 + 3), Bytes({0x03, 0x02, 0x01, 0x01})},
        {"cell", Timecode::FromTextFields(VideoStandard::Ntsc, "00:00:10;00"), Bytes({0x00, 0x10, 0x00, 0x00})},
        {"fields past a day", Timecode::FromTextFields(VideoStandard::Pal, "25:61:59;29"), Bytes({0x29, 0x59, 0x61, 0x25})},
        {"blank", Timecode::Blank(VideoStandard::Ntsc), Bytes({0x00, 0x00, 0x00, 0x00})},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(sc::CueAtBlock(r.tc), Bytes({0x24, 0x31}) + r.data);
        EXPECT_EQ(sc::OutPointBlock(r.tc), Bytes({0x44, 0x15}) + r.data);
    }
}

}  // namespace
}  // namespace qvx
