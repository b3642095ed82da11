// The external jog/shuttle controller's serial messages, as pure functions over bytes: the newest
// message of a read, key codes to key indexes, the two models' shuttle tables, and the 16
// characters of each display text the station writes.
//
// Controller to station, two bytes: 0x80 key, 0x81 jog, 0x82 shuttle, then one data byte 0..127.
// Station to controller: 0xA0 0x00 and 16 display characters (18 bytes, nothing else).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qvx {

inline constexpr uint8_t kSearchKnobKeyMarker = 0x80;
inline constexpr uint8_t kSearchKnobJogMarker = 0x81;
inline constexpr uint8_t kSearchKnobShuttleMarker = 0x82;
inline constexpr int kSearchKnobDisplayWidth = 16;
inline constexpr std::string_view kSearchKnobIdleText = "   TARSEL QVX   ";
// The two models the station knows (Search_Knob_Type).
inline constexpr int kSearchKnobTypeQK310 = 1;
inline constexpr int kSearchKnobTypeORC200 = 2;

// The newest complete message of the bytes read in one poll: the two bytes at the highest position
// before the last byte that holds a marker (0x80, 0x81, 0x82). Without such a marker the bytes
// come back whole (and, unless they are exactly two, are no message).
std::string_view FindSearchKnobMessage(std::string_view bytes);

// Whether a byte is one of the three markers that begin a message.
bool IsSearchKnobMarker(char c);

// One message of a read: its marker byte and its data byte.
struct SearchKnobReadMessage {
    uint8_t marker = 0;
    uint8_t data = 0;
    friend bool operator==(const SearchKnobReadMessage&, const SearchKnobReadMessage&) = default;
};
// The messages of one read the poll hands on, in the order they came: the newest key message of
// each key (a key pressed in the same 50 ms as a wheel movement is not lost, and a key whose
// codes repeat within one read runs once) and the newest jog or shuttle message; older wheel
// messages are dropped. The newest complete message (FindSearchKnobMessage) comes last; nothing
// when the read holds no complete message.
std::vector<SearchKnobReadMessage> SearchKnobMessagesOfRead(std::string_view bytes);

// What a key message's code means.
struct SearchKnobKeyCode {
    enum class Kind { Ignored, Press, Repeat, JogPlusOne, ShuttleCentre };
    Kind kind = Kind::Ignored;
    int key_index = -1;   // 0..19 for Press (bit 6 set) and Repeat (bit 6 clear)
};
SearchKnobKeyCode DecodeSearchKnobKey(int code);
// The codes key index 0..19 sends (the simulator's side): bit 6 clear, and bit 6 set.
int SearchKnobKeyRepeatCode(int key_index);
inline int SearchKnobKeyPressCode(int key_index) { return SearchKnobKeyRepeatCode(key_index) | 0x40; }

// The shuttle position 1..20 (never 11) of a shuttle value 0..127 for controller type 1 or 2;
// 0 for a value outside the type's ranges and for any other type.
int SearchKnobShuttlePosition(int type, int value);

// The display line: 0xA0 0x00 and the 16 characters (cut or padded with blanks).
std::string SearchKnobDisplayLine(std::string_view sixteen);
// The timecode form: 2 blanks, the 11-character time code, 3 blanks; "" unless the text has
// exactly 11 characters.
std::string SearchKnobTimecodeForm(std::string_view timecode);
// A label from column 1 over 16 blanks (tape deck, processing amplifier).
std::string SearchKnobLabelForm(std::string_view label);
// The server channel's label form: the label from column 1, and for a label of at most 5
// characters the time code over columns 6..16.
std::string SearchKnobServerLabelForm(std::string_view label, std::string_view timecode);

}  // namespace qvx
