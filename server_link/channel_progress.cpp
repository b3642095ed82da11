/*
 * Turns a channel's start, position and end time codes into a whole percentage from 0 to 100, and
 * a percentage into a count of bar segments. ChannelProgress picks the end from the channel's
 * state, and ComputeProgress does the arithmetic in frames. Missing state or a time code of the
 * wrong length gives 0.
 */
#include "server_link/channel_progress.h"

#include <cstdint>

#include "server_link/reply_decoders.h"
#include "server_link/server_datagram.h"
#include "server_link/server_link.h"

namespace qvx {

namespace {

constexpr size_t kTimecodeLength = 11;

}  // namespace

int ComputeProgress(VideoStandard standard, std::string_view start, std::string_view position,
                    std::string_view end) {
    if (start.size() != kTimecodeLength || position.size() != kTimecodeLength || end.size() != kTimecodeLength)
        return 0;
    return ComputeProgress(standard, Timecode::FromTextFields(standard, start),
                           Timecode::FromTextFields(standard, position), Timecode::FromTextFields(standard, end));
}

int ComputeProgress(VideoStandard standard, const Timecode& start, const Timecode& position, const Timecode& end) {
    if (start.TextLength() != kTimecodeLength || position.TextLength() != kTimecodeLength ||
        end.TextLength() != kTimecodeLength)
        return 0;
    int64_t s = start.FramesAt(standard);
    int64_t p = position.FramesAt(standard);
    int64_t e = end.FramesAt(standard);
    if (s > e) {
        // Across midnight: measured on the next day's clock.
        e += FramesPerDay(standard);
        // A position before the start belongs to the next day: 23:59:00:00 to 00:01:00:00 at
        // 00:00:00:00 gives 50. One outside the clip is cut to the end and gives 100.
        if (s > p) p += FramesPerDay(standard);
        if (p > e) p = e;
    } else {
        if (s == e || p <= s) return 0;
        if (p >= e) return 100;
    }
    // The whole percentage, halves up, in integers so that an exact half is not lost to binary
    // fractions; e > s here.
    const int64_t num = p - s;
    const int64_t den = e - s;
    // One frame of eight is 12.5: (200 + 8) / 16 gives 13.
    return static_cast<int>((200 * num + den) / (2 * den));
}

// Scales 0..100 to 0..90 segments, with exact halves going to the even count: 5 gives 4.5 and so
// 4, 15 gives 13.5 and so 14.
int ProgressSegments(int percent) {
    const int tenths = percent * 9;
    int n = tenths / 10;
    const int rest = tenths % 10;
    if (rest > 5 || (rest == 5 && n % 2 != 0)) ++n;
    return n;
}

int ChannelProgress(ServerLink& link, ReplyDecoders& decoders, int channel) {
    const ChannelLinkRecord* c = link.Channel(channel);
    const ChannelState* state = link.ChannelStates(channel);
    const ClipInfoSlot* clip = decoders.ClipInfo(channel);
    if (!c || !state || !clip) return 0;
    const VideoStandard vs = StandardOf(link.StationConfig().video_standard_pal);
    if (state->Recording) {
        // A recording without a set duration has no end to measure against, so it shows as full.
        const std::string_view duration = TrimBlankEnds(c->ChannelRecordDuration);
        if (duration.empty() || duration == kEmptyTimecode) return 100;
        const Timecode end =
            CalcTimecodeWrap(vs, clip->ClipInfoSOM, TimecodeOperand(vs, c->ChannelRecordDuration), TimecodeOp::Add, true);
        return ComputeProgress(vs, clip->ClipInfoSOM, c->ChannelTimecode, end);
    }
    return ComputeProgress(vs, clip->ClipInfoSOM, c->ChannelTimecode, clip->ClipInfoEOM);
}

}  // namespace qvx
