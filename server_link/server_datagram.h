// The datagram every server channel conversation is made of: a 4-byte header (station address,
// request tag, channel, rolling sequence digit), the channel's codec byte and a command block in
// the 9-pin layout (CMD1 CMD2 data, no checksum). The server copies the header into its answer,
// which is how the station matches an answer to its request.
//
// All datagrams and blocks are byte texts: std::string holding bytes 0..255, one byte a character.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qvx {

// Station channel indexes: 0 is the QC playback channel, 1..96 the server channels.
inline constexpr int kMaxChannel = 96;
inline constexpr int kChannelCount = kMaxChannel + 1;
inline constexpr bool IsServerChannel(int channel) { return channel >= 1 && channel <= kMaxChannel; }

// Request tags: byte 2 of the header. A tag means something only with the reply code that comes
// back; the same number serves unrelated request families.
namespace request_tag {
inline constexpr int kOrdinary = 0;          // panel and menu commands, polls, periodic requests
inline constexpr int kListLoad = 1;          // coming online (C0 C2), full list, C4 B1 .. 80
inline constexpr int kIdInformation = 2;     // ID information window, added-ID list, bulk info
inline constexpr int kManualRecord = 3;      // removed-ID list; manual recording's ID and cue-up
inline constexpr int kManualRecordOut = 4;   // manual recording's out point
inline constexpr int kLoadId = 5;            // ID loading from windows, panels, gang, QC
inline constexpr int kSubClip = 6;           // sub-clip creation
inline constexpr int kDeleteId = 7;          // deletion from the SpotBase view
inline constexpr int kCrashRecordOut = 8;    // crash recording's out point; rename check; digitizing load
inline constexpr int kCrashRecord = 9;       // crash recording's ID and cue-up
inline constexpr int kJobBase = 10;          // 10..110: automation job (tag - 10)
inline constexpr int kJobRecordStartBase = 110;   // 111..255: record start of job (tag - 110)
// The clip list's pages (C1 4C / C0 4D and their answers) carry the kind of list they belong to.
inline constexpr int kFullList = kListLoad;
inline constexpr int kAddedList = kIdInformation;
inline constexpr int kRemovedList = kManualRecord;
inline constexpr int kLongFullList = 21;
inline constexpr int kLongAddedList = 22;
inline constexpr int kLongRemovedList = 23;
}  // namespace request_tag

// The bounds of the route tables' open tag ranges: a tag is one byte on the wire, and these take
// any number a caller gives.
inline constexpr int kAnyTag = std::numeric_limits<int>::min();
inline constexpr int kLastTag = std::numeric_limits<int>::max();

// The job index the reply side hands its decoders: tag - 10 for tags of 11 and more, else 0.
inline int JobIndexOfTag(int tag) { return tag >= 11 ? tag - 10 : 0; }

// A reply's bytes as the decoders read them.
inline std::span<const uint8_t> DatagramBytes(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// The byte at index i of a reply, 0 past its end: a short reply reads as zeros.
inline uint8_t ByteAt(std::string_view s, size_t i) { return i < s.size() ? static_cast<uint8_t>(s[i]) : 0; }

// A length in a command block's count byte: 255 at most.
inline char CountByte(size_t n) { return static_cast<char>(n > 255 ? 255 : n); }

// A setting or address without its leading and trailing blanks (tabs stay).
std::string_view TrimBlankEnds(std::string_view s);

// The station address byte: the SV_UDP_Address setting trimmed of blanks; anything that is not
// exactly one character becomes "1".
char NormaliseStationAddress(std::string_view setting);

// Advances the channel's rolling sequence counter (1..9, then 0, then 1 again) and returns the
// header: station address, tag, channel, sequence digit. The counter moves on every header built,
// whether the datagram goes out at once or is queued.
std::string BuildChannelHeader(char station_address, int channel, uint8_t tag, int& sequence);

// The codec byte: the channel's 1-based codec number on its server, less one.
char CodecByte(int codec_number);

// header + codec byte + block.
std::string BuildServerDatagram(std::string_view header, int codec_number, std::string_view block);

// On a domain whose texts travel as UTF-16, the text parts of the blocks CF C2, CF C4, CF CA and
// CF CC (attributes 7, 8, 9, 11..17) are sent as UTF-16LE with the count byte rewritten. The text
// part of a queued block is display text (UTF-8; malformed bytes become U+FFFD). Any other block
// comes back unchanged. The count byte is a
// single byte, so a text whose UTF-16 form would not fit is cut at the last whole character that
// does.
std::string ConvertBlockForUnicode(std::string_view block);

// The one place where a queued block's text becomes wire bytes. The blocks CF C2, CF C4, CF CA
// and CF CC carry a text after their fixed part (display text, UTF-8, while queued); on the wire
// it is UTF-16LE where ConvertBlockForUnicode converts it (a Unicode domain), and Windows-1252
// everywhere else (every other domain, and the attributes a Unicode domain keeps single-byte),
// with the count byte rewritten. std::nullopt when the text must go as Windows-1252 and holds a
// character the code page lacks: such a text is refused, never sent as UTF-8 or with "?" in it.
// Any other block comes back unchanged.
std::optional<std::string> BlockForWire(std::string_view block, bool unicode);
// The text part of a block as BlockForWire finds it (empty for a block without one).
std::string_view BlockText(std::string_view block);

// Appends UTF-8 text as UTF-16LE, at most max_bytes of it (whole characters).
void AppendUtf16le(std::string& out, std::string_view text, size_t max_bytes = SIZE_MAX);

}  // namespace qvx
