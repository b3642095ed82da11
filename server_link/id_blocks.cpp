/*
 * Joins command bytes, a one-byte count and the clip fields into command blocks, and tells
 * beforehand whether a text fits that count. The builders check no length themselves, so the
 * matching Fits function has to be asked first. Those functions measure the wire form, which can
 * differ in size from the string in hand.
 */
#include "server_link/id_blocks.h"

#include <algorithm>

#include "server_link/clip_attributes.h"
#include "server_link/id_utilities.h"
#include "server_link/server_command.h"
#include "server_link/server_datagram.h"
#include "text/utf8.h"

namespace qvx {

std::string InputSelectBlock(bool auto_input) {
    return (auto_input ? server_command::kAutoInput : server_command::kInputSelect).Block();
}

std::string TimecodeModeBlock(int timecode_mode) { return server_command::kTimecodeMode + MapTimecodeMode(timecode_mode); }

std::string LongIdLookupBlock(std::string_view long_id) {
    return server_command::kLongIdLookup + CountByte(long_id.size()) + std::string(long_id);
}

std::string LongIdCreationBlock(std::string_view head, std::string_view long_id) {
    return server_command::kLongIdCreation + CountByte(head.size() + long_id.size()) + std::string(head) +
           std::string(long_id);
}

std::string RenameBlock(std::string_view id8, std::string_view new_long_id) {
    return server_command::kRename + CountByte(8 + new_long_id.size()) + PadID8(id8) + std::string(new_long_id);
}

std::string TextAttributeBlock(std::string_view id8, int number, std::string_view text) {
    // The 9 is the eight ID bytes and the number byte: a 5-byte text gives a count of 14.
    return server_command::kTextAttribute + static_cast<char>(text.size() + 9) + PadID8(id8) +
           static_cast<char>(number) + std::string(text);
}

namespace {

// The string's own size would mislead: a euro sign is three bytes in UTF-8, two in UTF-16 and one
// character.
size_t WireLength(std::string_view text, bool unicode) {
    return unicode ? Utf8ToUtf16LeBytes(text).size() : CharCount(text);
}

}  // namespace

bool TextAttributeFits(std::string_view text, bool unicode) { return WireLength(text, unicode) + 9 <= 0xFF; }

bool RenameFits(std::string_view new_long_id, bool unicode) { return WireLength(new_long_id, unicode) + 8 <= 0xFF; }

// The ten head bytes leave 245: that many characters without Unicode, or 122 two-byte ones with
// it.
bool CreationFits(std::string_view long_id, bool unicode) { return WireLength(long_id, unicode) + kNoParent.size() <= 0xFF; }

std::string CrashRecordNameTooLongText(int channel, std::string_view name) {
    return "SV: " + std::to_string(channel) + " crash record name " + std::string(name) +
           " is too long for the server: no crash record was started.  Please shorten the crash record prefix, "
           "append or channel label.";
}

}  // namespace qvx
