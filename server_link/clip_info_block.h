// The clip information block: the fixed-position description of one clip that a server sends in
// its clip information reply (DF 5F, the block from payload byte 3) and that every record of a
// domain's bulk clip file carries. The reply decoders spread it over the ClipInfo slots; the clip
// store parses the same block into its clip records, so the field decoding lives here once.
//
// Block layout (1-based byte positions):
//   1-8    family ID (the clip's own ID for a parent clip)
//   9      codec and aspect: 16 and above is 16:9 with the codec code + 16, below 16 is 4:3
//   13-16  start of material, BCD frames, seconds, minutes, hours
//   17-20  duration as a frame count, byte 17 + 256 x byte 18 + 65536 x byte 19 (20 unused)
//   29-30  status word, byte 29 high
//   35     a byte the clip store keeps
//   41-42  record date, 43-44 kill date: server date words, low byte first
//   45     rate code of the duration: 0 30 fps, 1 29.97, 2 25, 3 and 4 24
//   48-72  description (25), 74-88 agency (15), 90-94 type (5)
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/dates.h"
#include "core/timecode.h"

namespace qvx {

inline constexpr size_t kClipInfoBlockSize = 94;

// Whether a block holds every field of the layout. A block cut short leaves the later fields of a
// ClipInfo slot, the sub-clip count among them, as the clip before left them: no ID is deleted or
// replaced on the word of such a block.
inline bool ClipInfoBlockComplete(std::string_view block) { return block.size() >= kClipInfoBlockSize; }

// The duration of a block's bytes 17-20 (at least three bytes are read; missing ones count 0) at
// the clip's rate code; "00:00:00;00" for an unknown rate code. ClipDurationFields gives its
// fields, which a value keeps (hours past 23 included).
TimecodeFields ClipDurationFields(int rate_code, std::string_view bytes);
TimecodeText DecodeClipDuration(int rate_code, std::string_view bytes);

// The server date word, low byte first: bits 0-6 year - 1900, 7-10 month, 11-15 day, with the
// usual roll-over of months and days out of range. A word with year bits 0 stands for 31 December
// 2027 (the server's "never").
DateValue DecodeServerDate(uint8_t low, uint8_t high);

// The station's short date text of a date ("mm/dd/yyyy"), the one form in which clip dates are
// kept as text, and its reader. The reader takes m/d/yyyy, m/d/yy (00-29 the 2000s) and
// yyyy-mm-dd, and refuses anything that is not a real calendar date.
std::string ShortDateText(DateValue date);
std::optional<DateValue> ParseShortDate(std::string_view text);

// The codec name of a codec code (the format byte less 16 for a 16:9 clip); "" outside 0..15.
std::string CodecName(int codec_code, bool wide);
// The clip's video format as shown: "16:9 " or "4:3 " and the codec name; a format byte of 32 or
// more is named by its decimal value ("16:9 38").
std::string VideoFormatText(int format_byte);

// Whether a clip's format byte may be loaded on a channel of the format class (0 any, 1 MPEG
// class, 2 DV class, as the channel reports it). Audio-only clips and the uncompressed formats
// are never loaded; MPEG and DV class channels take no 16:9 clip.
bool ClipFormatAllowed(int format_byte, int format_class);

// The fields of one block. Text fields are cut from what the block has; a number whose bytes are
// missing is absent, and a reader stops at the first absent number in its own order.
struct ClipInfoBlock {
    std::string FamilyID;                  // bytes 1-8, as they stand
    std::optional<int> FormatByte;         // byte 9
    Timecode SOM = Timecode::Blank(VideoStandard::Ntsc);   // bytes 13-16; blank when the block ends before them
    // The texts as display text (UTF-8) of their Windows-1252 bytes, without the field's padding:
    // NULs become blanks and the blanks at both ends go (CleanIDText).
    std::string Description;               // 48-72
    std::string Agency;                    // 74-88
    std::string ClipType;                  // 90-94
    std::optional<uint16_t> StatusWord;    // 29-30
    std::optional<int> BlockByte35;        // 35
    std::optional<DateValue> RecordDate;   // 41-42
    std::optional<DateValue> KillDate;     // 43-44
    std::optional<int> RateCode;           // 45
    Timecode Duration = Timecode::Blank(VideoStandard::Ntsc);   // 17-20 at the rate code (set with RateCode)
    Timecode EOM = Timecode::Blank(VideoStandard::Ntsc);        // SOM + Duration, past midnight wrapped once

    int Aspect() const { return FormatByte ? (*FormatByte >= 16 ? 2 : 1) : 0; }
};

ClipInfoBlock DecodeClipInfoBlock(std::string_view block, VideoStandard standard);

// One ClipInfo slot: 0..96 the clip of channel 0..96, 97 the ID information window, 98 ID
// creation, 99 sub clips, 100 automation jobs, 101 deletion.
inline constexpr int kClipInfoSlots = 102;
inline constexpr int kClipInfoSpotInfo = 97;
inline constexpr int kClipInfoCreation = 98;
inline constexpr int kClipInfoSubClip = 99;
inline constexpr int kClipInfoJob = 100;
inline constexpr int kClipInfoDeletion = 101;

struct ClipInfoSlot {
    std::string ClipInfoRequestedID;   // written by the requester
    int ClipInfoRequestedChannel = -1; // the channel it was asked of (-1: not said)
    // Whether an answer from the channel can be the one asked for: a requester that moved on to
    // another channel's clip takes no late answer of the channel it asked before.
    bool AnswersFrom(int channel) const { return ClipInfoRequestedChannel < 0 || ClipInfoRequestedChannel == channel; }
    std::string ClipInfoID;
    bool ClipInfoMatch = false;
    int ClipInfoAspect = 0;            // 1 4:3, 2 16:9
    Timecode ClipInfoSOM;
    Timecode ClipInfoDuration;
    Timecode ClipInfoEOM;
    uint16_t ClipInfoFlags = 0;
    std::string ClipInfoRecordDate;
    std::string ClipInfoKillDate;
    int ClipInfoRateCode = 0;
    std::string ClipInfoDescription;
    std::string ClipInfoAgency;
    std::string ClipInfoType;
    std::string ClipInfoDepartment;    // filled by the attribute replies
    std::string ClipInfoTitle;
    std::string ClipInfoUserName;
    std::string ClipInfoUserField1, ClipInfoUserField2, ClipInfoUserField3, ClipInfoUserField4;
};

// Spreads a decoded block over a slot in the station's order (ID, aspect, match, start, texts,
// flags, dates, rate code, duration, end); a missing number stops it there, the fields written
// before keep their new values and the later ones their old. True when every field was written:
// only then are the agency and type offered to the domain's lists.
bool ApplyClipInfoBlock(ClipInfoSlot& slot, const ClipInfoBlock& block);

}  // namespace qvx
