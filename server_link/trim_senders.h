// Trimming a clip on its server: the trim block A8 11 names the part of the clip to keep with two
// time codes. The Trim page of a channel panel's menu and the QC view's copy of it send it; the
// block goes to the channel alone, never to its protect partner (the partner's clip is a copy the
// operator did not look at).
#pragma once

#include <string>

#include "core/timecode.h"

namespace qvx {

class ServerLink;

// server_command::kTrim (A8 11), then the two time codes as BCD (frames, seconds, minutes, hours), no drop-frame flag.
std::string BuildTrimBlock(const TimecodeBcd& first, const TimecodeBcd& second);

// Keeps the clip from `first` up to the frame before `second` (a front trim at the mark in: the
// clip's start and the frame before the mark). Before 00:00:00;00 comes the last frame of
// 23:59:59.
void SendTrimFront(ServerLink& link, int channel, const Timecode& first, const Timecode& second);
// Keeps the clip from `first` to `second` (a back trim: the mark out and the clip's end).
void SendInOut(ServerLink& link, int channel, const Timecode& first, const Timecode& second);

}  // namespace qvx
