/*
 * Packs two time codes into one trim block and sends it on the given channel; the two senders
 * differ only in how they convert the second time code.
 */
#include "server_link/trim_senders.h"

#include "server_link/server_command.h"
#include "server_link/server_link.h"

namespace qvx {

std::string BuildTrimBlock(const TimecodeBcd& first, const TimecodeBcd& second) {
    std::string block = server_command::kTrim.Block();
    for (uint8_t b : first) block.push_back(static_cast<char>(b));
    for (uint8_t b : second) block.push_back(static_cast<char>(b));
    return block;
}

void SendTrimFront(ServerLink& link, int channel, const Timecode& first, const Timecode& second) {
    const VideoStandard vs = StandardOf(link.StationConfig().video_standard_pal);
    // The second time code goes out one frame early: in PAL, a mark at 00:00:10:00 is sent as
    // 00:00:09:24, so the marked frame is not kept.
    link.SendChannelCommand(channel, BuildTrimBlock(TimecodeToBcd(first, false), TimecodeToBcdLessOneFrame(vs, second)),
                            0, false);
}

void SendInOut(ServerLink& link, int channel, const Timecode& first, const Timecode& second) {
    link.SendChannelCommand(channel, BuildTrimBlock(TimecodeToBcd(first, false), TimecodeToBcd(second, false)), 0,
                            false);
}

}  // namespace qvx
