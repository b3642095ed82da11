// How far a channel is through its clip or its recording, for the progress bars of the channel
// panels and the QC view (90 segments each).
#pragma once

#include <string_view>

#include "core/timecode.h"

namespace qvx {

class ServerLink;
class ReplyDecoders;

// Where `position` lies between `start` and `end`, as a whole percentage 0..100 (halves round
// up). 0 when any of the three is not eleven characters, when start equals end or when the
// position is not after the start; 100 when it is at or after the end. A span whose start lies
// after its end crosses midnight: the end, and a position before the start, are taken a day
// later, and a position beyond the end counts as the end.
int ComputeProgress(VideoStandard standard, std::string_view start, std::string_view position,
                    std::string_view end);
// The same of values, read as their texts (a blank value is not eleven characters).
int ComputeProgress(VideoStandard standard, const Timecode& start, const Timecode& position, const Timecode& end);

// The lit segments of a 90-segment progress bar for a percentage: percent x 0.9, halves to the
// even neighbour (45 % lights 40, 55 % lights 50).
int ProgressSegments(int percent);

// The channel's progress as its views show it: while it records, the share of the planned
// record duration recorded so far (100 when no duration was set); otherwise the position of its
// time code in the loaded clip. 0 for a channel outside 0..96.
int ChannelProgress(ServerLink& link, ReplyDecoders& decoders, int channel);

}  // namespace qvx
