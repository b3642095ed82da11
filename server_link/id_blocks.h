// The command blocks of the clip conversations, built in one place: the windows' ID conversations,
// the reply follow-up and the automation's job conversation ask the servers the same questions
// with the same bytes. Pure builders; the text of the blocks that carry one is display text until
// BlockForWire (server_datagram.h) gives it its wire form and count on the way out.
#pragma once

#include <string>
#include <string_view>

#include "server_link/server_datagram.h"

namespace qvx {

namespace id_block {
// C8 4A + ClipID8: the clip information of an ID.
inline const std::string kClipInformation = std::string("\xC8\x4A", 2);
// C8 84 + ClipID8: the status flags of an ID.
inline const std::string kIdStatus = std::string("\xC8\x84", 2);
// C8 C3 + ClipID8: the long ID of a clip.
inline const std::string kLongIdOf = std::string("\xC8\xC3", 2);
// C9 C3 + ClipID8 + attribute number: one attribute of a clip.
inline const std::string kAttribute = std::string("\xC9\xC3", 2);
// A8 10 + ClipID8: delete the clip.
inline const std::string kDeleteId = std::string("\xA8\x10", 2);
// A8 02 + ClipID8: the record cue-up of an ID.
inline const std::string kRecordCueUp = std::string("\xA8\x02", 2);
// 61 20 0B: the channel's status.
inline const std::string kStatusRequest = std::string("\x61\x20\x0B", 3);
// 40 41, then 28 31 + ClipID8: load a clip.
inline const std::string kPrepareLoad = std::string("\x40\x41", 2);
inline const std::string kLoadId = std::string("\x28\x31", 2);
// C0 4D: the next ID of a list.
inline const std::string kNextListId = std::string("\xC0\x4D", 2);
// C4 B3 + reference: the status of a pending operation.
inline const std::string kOperationStatus = std::string("\xC4\xB3", 2);
// C8 B1 00 00 00 02 00 00 00 02: a Unicode domain's server takes the texts that follow as UTF-16.
inline const std::string kUnicodeMode = std::string("\xC8\xB1\x00\x00\x00\x02\x00\x00\x00\x02", 10);
}  // namespace id_block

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

// CF CA: the rename of the clip (its ClipID8, padded) to a new long ID.
std::string RenameBlock(std::string_view id8, std::string_view new_long_id);

// CF CC: one text attribute of the clip (its ClipID8, padded): count (text + 9), ID, number, text.
std::string TextAttributeBlock(std::string_view id8, int number, std::string_view text);

}  // namespace qvx
