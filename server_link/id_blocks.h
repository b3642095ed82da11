// The command blocks of the clip conversations, built in one place: the windows' ID conversations,
// the reply follow-up and the automation's job conversation ask the servers the same questions
// with the same bytes (the commands' own bytes are server_command's). Pure builders; the text of
// the blocks that carry one is display text until BlockForWire (server_datagram.h) gives it its
// wire form and count on the way out.
#pragma once

#include <string>
#include <string_view>

#include "server_link/server_command.h"
#include "server_link/server_datagram.h"

namespace qvx {

// The channel's input before a clip is created on it: C5 CF 00 00 03 FF FF where the channel
// takes its input by itself, else C0 C0.
std::string InputSelectBlock(bool auto_input);

// C1 B7 + the mode byte: the time code a recording takes (1 Preset, 2 Time Of Day, 3 VITC 1,
// 4 VITC 2, 5 LTC).
std::string TimecodeModeBlock(int timecode_mode);

// CF C4: the ClipID8 the server keeps for a long ID.
std::string LongIdLookupBlock(std::string_view long_id);

// CF C2: the creation of a clip under a long ID; `head` is the ten bytes before the long ID (ten
// zeros, or two zeros and the parent's ClipID8 for a sub clip).
std::string LongIdCreationBlock(std::string_view head, std::string_view long_id);
// The ten zeros before the long ID of a clip that is not a sub clip.
inline const std::string kNoParent(10, '\0');
// Whether a long ID fits the one-byte count of its CF C2 block beside the ten bytes before it,
// measured as it goes on the wire (UTF-16 on a Unicode domain, one byte a character elsewhere);
// its lookup (CF C4) then fits too. A name that does not fit would reach the server cut short.
bool CreationFits(std::string_view long_id, bool unicode);
// The activity log's line (and the operator's message) for a crash record on the channel whose
// name does not fit: no crash record is started under it.
std::string CrashRecordNameTooLongText(int channel, std::string_view name);

// CF CA: the rename of the clip (its ClipID8, padded) to a new long ID.
std::string RenameBlock(std::string_view id8, std::string_view new_long_id);
// Whether a new long ID fits the one-byte count of its CF CA block beside the eight bytes of the
// ClipID8, measured as the name goes on the wire (UTF-16 on a Unicode domain, one byte a character
// elsewhere). A name that does not fit would reach the server cut to what the count holds.
bool RenameFits(std::string_view new_long_id, bool unicode);

// CF CC: one text attribute of the clip (its ClipID8, padded): count (text + 9), ID, number, text.
std::string TextAttributeBlock(std::string_view id8, int number, std::string_view text);
// Whether a text attribute's text fits the one-byte count of its CF CC block beside the nine bytes
// of ID and number, measured as the text goes on the wire: UTF-16 on a Unicode domain (two bytes a
// character, four beyond the basic plane), one byte a character elsewhere. A text that does not
// fit would reach the server cut to what the count holds.
bool TextAttributeFits(std::string_view text, bool unicode);

}  // namespace qvx
