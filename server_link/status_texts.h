// The one-line status of a server channel that this station gives a partner station over the
// redundancy link when the partner asks for a channel (message type 1 with the channel number).
#pragma once

#include <string>

namespace qvx {

class ServerLink;
class ReplyDecoders;

// Ends each field of the status line; the partner splits the line at it.
inline constexpr char kStatusFieldEnd = '\xFF';

// The channel's label, its first server address, its codec number, the loaded ClipID8 (NULs
// included), the loaded clip's description, its long ID and the one-word transport status, each
// followed by FF, in Windows-1252. A channel with nothing loaded has empty ID and description
// fields. A field never holds an FF of its own: the letter the code page writes as FF ("ÿ")
// goes as "?", so that the partner finds every field where it belongs. Empty for a channel
// outside 0..96.
std::string BuildChannelStatusLine(ServerLink& link, ReplyDecoders& decoders, int channel);

}  // namespace qvx
