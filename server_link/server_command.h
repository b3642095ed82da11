// The commands the station sends to a video server channel, each named once with its bytes.
//
// A command is CMD1, CMD2 and the data bytes that belong to the command itself (C1 C7 05 asks for
// the remaining record time, C1 C7 02 for the disk space); what a sender adds after it (an ID, a
// time code, levels) it appends with `+`: kRecordCueUp + id8. Every sender (panels, menus,
// dialogs, the link's polls, the conversations, the automation) takes its bytes from here, so a
// command is spelled in one place. The answers are reply_code's (reply_dispatcher.h); an entry
// names the reply it draws where it has one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/timecode.h"

namespace qvx {

class ServerCommand {
public:
    static constexpr size_t kMaxBytes = 10;

    constexpr ServerCommand(std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) bytes_[size_++] = static_cast<char>(b);
    }

    constexpr std::string_view Bytes() const { return {bytes_.data(), size_}; }
    constexpr operator std::string_view() const { return Bytes(); }
    // CMD1 << 8 | CMD2, the form reply codes take.
    constexpr int Code() const {
        return static_cast<uint8_t>(bytes_[0]) << 8 | static_cast<uint8_t>(bytes_[1]);
    }
    // The command alone, as a block to send or to build on.
    std::string Block() const { return std::string(Bytes()); }
    // The command followed by its data.
    std::string operator+(std::string_view data) const {
        std::string block;
        block.reserve(size_ + data.size());
        block.append(bytes_.data(), size_);
        block.append(data);
        return block;
    }
    std::string operator+(char data) const {
        std::string block = Block();
        block.push_back(data);
        return block;
    }

private:
    std::array<char, kMaxBytes> bytes_{};
    size_t size_ = 0;
};

namespace server_command {

// --- Transport ----------------------------------------------------------------------------------
inline constexpr ServerCommand kStop{0x20, 0x00};
inline constexpr ServerCommand kPlay{0x20, 0x01};
inline constexpr ServerCommand kRecord{0x20, 0x02};
// Ends a recording; a second Stop on a stopped channel sends it too.
inline constexpr ServerCommand kEject{0x20, 0x0F};
inline constexpr ServerCommand kFastForward{0x20, 0x10};
inline constexpr ServerCommand kRewind{0x20, 0x20};
// Cues the loaded clip to its first frame.
inline constexpr ServerCommand kCueToStart{0x20, 0x31};
// The output shows the clip, not the input: sent before every play.
inline constexpr ServerCommand kEeOff{0x20, 0x60};
// The knob's motion modes at speed 0 (pause, and a mode button's stop in its mode).
inline constexpr ServerCommand kJogStill{0x21, 0x11, 0x00};
inline constexpr ServerCommand kVarStill{0x21, 0x12, 0x00};
inline constexpr ServerCommand kShuttleStill{0x21, 0x13, 0x00};
// Variable speed backwards at 1.0: reverse play.
inline constexpr ServerCommand kReversePlay{0x21, 0x22, 0x40};
// Reverse play going on? Draws reply_code::kReversePlay (72 2E).
inline constexpr ServerCommand kReversePlayPoll{0x60, 0x2E};
// One frame forward / back.
inline constexpr ServerCommand kFrameForward{0xC1, 0x01, 0x01};
inline constexpr ServerCommand kFrameReverse{0xC1, 0x02, 0x01};
// + time code (TimecodeBcd: frames, seconds, minutes, hours): cue to that frame.
inline constexpr ServerCommand kCueAt{0x24, 0x31};
// + time code: the out point of the running recording.
inline constexpr ServerCommand kOutPoint{0x44, 0x15};
// + time code: where a recording of the automation ends.
inline constexpr ServerCommand kEndTimecode{0xC4, 0x87};
// + time code: start the armed play or record at that time of day (gang start, timed starts).
inline constexpr ServerCommand kTimedStart{0xC4, 0xCD};
// The in point and the out point back to the clip's own (the out point after a play in to out).
inline constexpr ServerCommand kInPointReset{0x40, 0x20};
inline constexpr ServerCommand kOutPointReset{0x40, 0x21};
// Leaves the loading state that kPrepareLoad enters (eject and the pre-record eject).
inline constexpr ServerCommand kAutoModeOff{0x40, 0x40};
// A cue-up with no ID: the loaded clip is unloaded.
inline constexpr ServerCommand kUnload{0xA4, 0x02, 0x00, 0x00, 0x00, 0x00};

// --- Loading, recording and playing clips -----------------------------------------------------------
// kPrepareLoad, then kLoadId + ClipID8: load a clip.
inline constexpr ServerCommand kPrepareLoad{0x40, 0x41};
inline constexpr ServerCommand kLoadId{0x28, 0x31};
// + ClipID8: the record cue-up of an ID.
inline constexpr ServerCommand kRecordCueUp{0xA8, 0x02};
// + time code + ClipID8: the record cue-up with a preset start time code.
inline constexpr ServerCommand kRecordCueUpAt{0xAC, 0x02};
// Cues the channel to record the ID it was last prepared with (kIdExistence + ClipID8 or
// kLongIdLookup + long ID under the digitizing preparation's tag): the digitizing run's cue.
inline constexpr ServerCommand kRecordCue{0xA0, 0x02};
// + ClipID8: cue a clip at its start to play it to its end (loop playback).
inline constexpr ServerCommand kLoopCue{0xA8, 0x04};
// Play the loaded clip from here to its end; end that play.
inline constexpr ServerCommand kLoopPlay{0xA0, 0x05};
inline constexpr ServerCommand kLoopEnd{0xA0, 0x06};
// + ClipID8: does the ID exist? Draws reply_code::kIdExistence (81 18).
inline constexpr ServerCommand kIdExistence{0xA8, 0x18};
// + ClipID8: delete the clip; kDeleteLongId on a domain of extended IDs.
inline constexpr ServerCommand kDeleteId{0xA8, 0x10};
inline constexpr ServerCommand kDeleteLongId{0xC8, 0x4F};
// + two time codes: cut that range off the loaded clip.
inline constexpr ServerCommand kTrim{0xA8, 0x11};
// + time code + ClipID8: a new start time code for the clip.
inline constexpr ServerCommand kReStripe{0xCC, 0xB6};
// + ClipID8 + property (2 bytes) + value (2 bytes): the protect flag (00 01) and the loop mark
// (00 02) of a clip.
inline constexpr ServerCommand kClipProperty{0xCC, 0x84};
// kClipProperty + ClipID8 + kLoopMark: the clip is a loop recording.
inline constexpr std::string_view kLoopMark{"\x00\x02\x00\x02", 4};
// kClipProperty + ClipID8 + kProtectFlag + 01 (protected) or 00: ProtectFlagBlock below.
inline constexpr std::string_view kProtectFlag{"\x00\x01\x00", 3};
// + the new ID, the parent's ID and the start and end time codes: a sub clip.
inline constexpr ServerCommand kSubClip{0xCF, 0x85};
// The input a recording takes: the one selected on the channel, or the channel's own choice.
inline constexpr ServerCommand kInputSelect{0xC0, 0xC0};
inline constexpr ServerCommand kAutoInput{0xC5, 0xCF, 0x00, 0x00, 0x03, 0xFF, 0xFF};
// + mode byte: the time code a recording takes.
inline constexpr ServerCommand kTimecodeMode{0xC1, 0xB7};
// + eight bytes of record settings (the aspect ratio among them); kRecordSettingsCounted + count +
// kRecordSettingsHead + the settings block on servers that count their settings.
inline constexpr ServerCommand kRecordSettings{0xC8, 0xC1};
inline constexpr ServerCommand kRecordSettingsCounted{0xCF, 0xCF};
inline constexpr std::string_view kRecordSettingsHead{"\x00\x00\x03\xFF\xFF", 5};

// --- Senses and polls -----------------------------------------------------------------------------
// Draws reply_code::kStatus (7B 20).
inline constexpr ServerCommand kStatusSense{0x61, 0x20, 0x0B};
// Draws reply_code::kTimecode (74 04).
inline constexpr ServerCommand kTimecodeSense{0x61, 0x0C, 0x03};
// Draws reply_code::kLoadedId (D8 03) or reply_code::kNothingLoaded (D0 03).
inline constexpr ServerCommand kLoadedIdRequest{0xC0, 0x03};
// An overview's round of one channel: its status, then its time code, then its loaded ID. `step`
// is the channel's place in its round (0 first) and moves on to the next.
inline std::string_view NextOverviewPoll(int& step) {
    if (step == 0) {
        step = 1;
        return kStatusSense;
    }
    if (step == 1) {
        step = 2;
        return kTimecodeSense;
    }
    step = 0;
    return kLoadedIdRequest;
}
// Draws reply_code::kAudioCount (D4 50).
inline constexpr ServerCommand kAudioCount{0xC0, 0x50};
// Draws reply_code::kServerClock (D4 A4).
inline constexpr ServerCommand kServerClock{0xC0, 0xA4};
// Draws reply_code::kFormatClass (D1 C2): asked of a channel coming online.
inline constexpr ServerCommand kFormatClass{0xC0, 0xC2};
// Draws reply_code::kIdSizes (D1 C3).
inline constexpr ServerCommand kIdSizes{0xC0, 0xC3};
// Draws reply_code::kDigitizingStatus (D5 A4).
inline constexpr ServerCommand kRecordCueStatus{0xC1, 0xA4, 0x01};
// The audio levels, drawing reply_code::kLevels2 / kLevels4 / kLevelsCounted: fast and slow, each
// with the even selector while the output shows the input.
inline constexpr ServerCommand kLevelsFastInput{0xC1, 0x51, 0x00};
inline constexpr ServerCommand kLevelsFast{0xC1, 0x51, 0x01};
inline constexpr ServerCommand kLevelsSlowInput{0xC1, 0x51, 0x02};
inline constexpr ServerCommand kLevelsSlow{0xC1, 0x51, 0x03};
// Storage: the record time left (reply_code::kRemainingTime / kRemainingTimeLong), the disk
// space at two bit rates and the storage counts (both reply_code::kStorageCounts, told apart by
// their tags).
inline constexpr ServerCommand kRemainingTime{0xC1, 0xC7, 0x05};
inline constexpr ServerCommand kDiskSpace{0xC1, 0xC7, 0x02};
inline constexpr ServerCommand kStorageCounts{0xC1, 0xC7, 0x00};
// Server information, drawing reply_code::kServerInformation (DF B1): the ID sizes, the Unicode
// support and the bulk download.
inline constexpr ServerCommand kServerIdSizes{0xC4, 0xB1, 0x00, 0x00, 0x00, 0x40};
inline constexpr ServerCommand kServerUnicode{0xC4, 0xB1, 0x00, 0x00, 0x00, 0x80};
inline constexpr ServerCommand kServerBulkSupport{0xC4, 0xB1, 0x00, 0x00, 0x00, 0x02};
// + reference: the status of a pending operation (reply_code::kOperationStatus, D4 B3).
inline constexpr ServerCommand kOperationStatus{0xC4, 0xB3};
// The ID the server gives the next new clip (reply_code::kNewId, D8 B4).
inline constexpr ServerCommand kNextNewId{0xC4, 0xB4};
// A Unicode domain's server takes the texts that follow as UTF-16.
inline constexpr ServerCommand kUnicodeMode{0xC8, 0xB1, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02};

// --- Clips and lists ------------------------------------------------------------------------------
// + ClipID8: the clip's information (reply_code::kClipInformation, DF 5F).
inline constexpr ServerCommand kClipInformation{0xC8, 0x4A};
// + ClipID8: the status flags of an ID (reply_code::kIdStatus, D2 84).
inline constexpr ServerCommand kIdStatus{0xC8, 0x84};
// + ClipID8: the long ID of a clip (reply_code::kAttribute, DF C3).
inline constexpr ServerCommand kLongIdOf{0xC8, 0xC3};
// + ClipID8 + attribute number: one attribute of a clip (reply_code::kAttribute, DF C3).
inline constexpr ServerCommand kAttribute{0xC9, 0xC3};
// + ClipID8 + field mask + the field block: the clip's information fields.
inline constexpr ServerCommand kClipFields{0xCF, 0x44};
// + count + long ID: the ClipID8 the server keeps for a long ID (reply_code::kLongIdLookup, D8 C4).
inline constexpr ServerCommand kLongIdLookup{0xCF, 0xC4};
// + count + ten bytes + long ID: a clip created under a long ID (reply_code::kCreationReference).
inline constexpr ServerCommand kLongIdCreation{0xCF, 0xC2};
// + count + ClipID8 + new long ID: the rename of a clip (reply_code::kRenameReference).
inline constexpr ServerCommand kRename{0xCF, 0xCA};
// + count + ClipID8 + number + text: one text attribute of a clip.
inline constexpr ServerCommand kTextAttribute{0xCF, 0xCC};
// The clip's AFD code as a text attribute: kTextAttribute + kAfdAttributeCount + ClipID8 +
// kAfdAttributeNumber + the 14-byte code. The count covers the ID, the number and the code.
inline constexpr char kAfdAttributeCount = 0x17;
inline constexpr char kAfdAttributeNumber = 0x13;   // attribute 19
// + list kind (01/21 all IDs, 02/22 added, 03/23 removed; 2x with long IDs): the first ID of a
// list (reply_code::kListFirstId and the others of the list).
inline constexpr ServerCommand kList{0xC1, 0x4C};
// The next ID of a list.
inline constexpr ServerCommand kNextListId{0xC0, 0x4D};
// + the station's address and port, 36 and eight zeros: send the clip list as one file over TCP
// (the bulk download).
inline constexpr ServerCommand kBulkFile{0xCF, 0xA0, 0x10, 0x01};

// The audio levels of a channel in its number of audio channels (2, 4, 8 or 16): the input levels
// (selector 52) or the output levels (53) follow the command as two bytes each.
inline constexpr ServerCommand kInputLevels[4] = {{0xC4, 0x52}, {0xC8, 0x52}, {0xCF, 0x52, 0x10}, {0xCF, 0x52, 0x20}};
inline constexpr ServerCommand kOutputLevels[4] = {{0xC4, 0x53}, {0xC8, 0x53}, {0xCF, 0x53, 0x10}, {0xCF, 0x53, 0x20}};
// The levels command for the count; empty for another count.
constexpr std::string_view AudioLevelsCommand(int audio_count, bool input = true) {
    int i = 0;
    switch (audio_count) {
        case 2: i = 0; break;
        case 4: i = 1; break;
        case 8: i = 2; break;
        case 16: i = 3; break;
        default: return {};
    }
    return input ? kInputLevels[i].Bytes() : kOutputLevels[i].Bytes();
}

// --- The data of the commands above, from typed values -----------------------------------------
// The protect flag of a clip: kClipProperty + the clip's ID (cut or padded with NULs to eight
// bytes) + kProtectFlag + 01 to protect it, 00 to take the protection off.
inline std::string ProtectFlagBlock(std::string_view id, bool protect) {
    std::string id8(id.substr(0, 8));
    id8.resize(8, '\0');
    std::string block = kClipProperty + id8 + std::string(kProtectFlag);
    block.push_back(protect ? '\x01' : '\x00');
    return block;
}
// A time code's data: its four BCD bytes (frames, seconds, minutes, hours) of the fields the value
// shows, without the drop-frame flag.
inline std::string TimecodeData(const Timecode& timecode) {
    const TimecodeBcd bcd = TimecodeToBcd(timecode, false);
    return std::string(bcd.begin(), bcd.end());
}
// kCueAt + the time code: the channel cues its clip to that frame.
inline std::string CueAtBlock(const Timecode& timecode) { return kCueAt + TimecodeData(timecode); }
// kOutPoint + the time code: the out point of the running recording.
inline std::string OutPointBlock(const Timecode& timecode) { return kOutPoint + TimecodeData(timecode); }
// kAttribute + ClipID8 + this item: the item of the clip's stored information that the QC view's
// trim asks for once it has cut the clip (its answer, under tag 12, changes nothing).
inline constexpr char kTrimmedClipItem = 0x0B;

}  // namespace server_command

}  // namespace qvx
