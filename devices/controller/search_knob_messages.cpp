/*
 * Turns the raw bytes of one controller read into key and wheel messages, and builds the
 * fixed-width texts for its display. SearchKnobMessagesOfRead finds the newest complete message
 * first, then gathers the older ones worth keeping before it; it decodes key codes only to tell
 * whether two messages belong to the same key. Key decoding, the shuttle lookup and the text forms
 * are separate steps for the caller. Nothing is kept between calls, so a message split over two
 * reads is not joined here.
 */
#include "devices/controller/search_knob_messages.h"

#include "text/code_page.h"

#include <array>
#include <cstddef>
#include <optional>

namespace qvx {

namespace {

// Bit-6-clear code of each key index (key number - 1).
constexpr std::array<int, 20> kKeyRepeatCodes = {15, 8, 9, 14, 10, 13, 12, 11, 6, 5,
                                                  2,  4, 3, 20, 21, 0,  7,  1,  19, 18};

// Both ends of a range are inclusive, so a row such as {1, 0, 0} matches the single value 0.
struct ShuttleRange {
    int position, low, high;
};

// No row covers 41..89, so a value of 60 matches nothing and the lookup gives 0.
constexpr std::array<ShuttleRange, 19> kShuttleQK310 = {{
    {1, 0, 0},     {2, 1, 3},     {3, 4, 6},      {4, 7, 9},      {5, 10, 13},   {6, 14, 17},  {7, 18, 21},
    {8, 22, 25},   {9, 26, 29},   {10, 30, 40},   {12, 90, 98},   {13, 99, 102}, {14, 103, 106},
    {15, 107, 110}, {16, 111, 114}, {17, 115, 118}, {18, 119, 121}, {19, 122, 124}, {20, 125, 127},
}};
constexpr std::array<ShuttleRange, 19> kShuttleORC200 = {{
    {1, 0, 0},     {2, 1, 1},     {3, 2, 2},      {4, 3, 3},      {5, 4, 4},     {6, 5, 5},    {7, 6, 7},
    {8, 8, 9},     {9, 10, 11},   {10, 12, 13},   {12, 116, 117}, {13, 118, 119}, {14, 120, 121},
    {15, 122, 122}, {16, 123, 123}, {17, 124, 124}, {18, 125, 125}, {19, 126, 126}, {20, 127, 127},
}};

std::string Padded(std::string_view text) {
    std::string s(text.substr(0, kSearchKnobDisplayWidth));
    s.resize(kSearchKnobDisplayWidth, ' ');
    return s;
}

}  // namespace

bool IsSearchKnobMarker(char c) {
    const auto b = static_cast<uint8_t>(c);
    return b == kSearchKnobKeyMarker || b == kSearchKnobJogMarker || b == kSearchKnobShuttleMarker;
}

std::string_view FindSearchKnobMessage(std::string_view bytes) {
    if (bytes.size() < 2) return bytes;
    // Starts at the second-last byte, because a marker in the last place has no data byte after
    // it: for 80 05 81 the result is 80 05. Decrementing inside the condition ends the unsigned
    // count at 0 without running the body on a wrapped index.
    for (size_t i = bytes.size() - 1; i-- > 0;) {
        if (IsSearchKnobMarker(bytes[i])) return bytes.substr(i, 2);
    }
    return bytes;
}

std::vector<SearchKnobReadMessage> SearchKnobMessagesOfRead(std::string_view bytes) {
    std::vector<SearchKnobReadMessage> out;
    const std::string_view newest = FindSearchKnobMessage(bytes);
    // Two bytes without a marker are kept whole and are no message either.
    if (newest.size() != 2 || !IsSearchKnobMarker(newest[0])) return out;
    // The view points into the same buffer as bytes, so the pointer difference is the message's
    // offset.
    const size_t newest_at = static_cast<size_t>(newest.data() - bytes.data());
    const bool newest_is_key = static_cast<uint8_t>(newest[0]) == kSearchKnobKeyMarker;
    // The older complete messages: every key message, and (when the newest is a key message)
    // the newest wheel message among them.
    // A key held down repeats its code; one key runs once a read, from its newest message.
    const auto key_of = [](const SearchKnobReadMessage& m) {
        // Press and repeat codes of one key share its index: 79 and 15 both give 0. A code without
        // an index becomes 100 plus the byte, which cannot collide with 0..19.
        const SearchKnobKeyCode k = DecodeSearchKnobKey(m.data);
        return k.key_index >= 0 ? k.key_index : 100 + m.data;
    };
    const auto push_key = [&](const SearchKnobReadMessage& m) {
        // Erasing before appending gives the key the place of its latest message, not of its
        // first.
        std::erase_if(out, [&](const SearchKnobReadMessage& o) { return o.marker == kSearchKnobKeyMarker && key_of(o) == key_of(m); });
        out.push_back(m);
    };
    for (size_t i = 0; i + 1 < newest_at; ++i) {
        // When a marker follows a marker, the first has no data byte; stepping on by one lets the
        // second begin a message.
        if (!IsSearchKnobMarker(bytes[i]) || IsSearchKnobMarker(bytes[i + 1])) continue;
        const SearchKnobReadMessage m{static_cast<uint8_t>(bytes[i]), static_cast<uint8_t>(bytes[i + 1])};
        ++i;
        if (m.marker == kSearchKnobKeyMarker) {
            push_key(m);
        } else if (newest_is_key) {
            // At most one wheel message stays in the list, whether it is jog or shuttle.
            std::erase_if(out, [](const SearchKnobReadMessage& o) { return o.marker != kSearchKnobKeyMarker; });
            out.push_back(m);
        }
    }
    const SearchKnobReadMessage last{static_cast<uint8_t>(newest[0]), static_cast<uint8_t>(newest[1])};
    if (newest_is_key) push_key(last);
    else out.push_back(last);
    return out;
}

SearchKnobKeyCode DecodeSearchKnobKey(int code) {
    // 17 and 81 (17 + 64) are codes of their own; their base 17 is missing from the key table, so
    // the search below would ignore them.
    if (code == 17) return {SearchKnobKeyCode::Kind::JogPlusOne, -1};
    if (code == 81) return {SearchKnobKeyCode::Kind::ShuttleCentre, -1};
    if (code < 0 || code > 127) return {};
    const bool press = (code & 0x40) != 0;
    const int base = code & ~0x40;
    for (int k = 0; k < static_cast<int>(kKeyRepeatCodes.size()); ++k) {
        if (kKeyRepeatCodes[k] == base)
            return {press ? SearchKnobKeyCode::Kind::Press : SearchKnobKeyCode::Kind::Repeat, k};
    }
    return {};
}

int SearchKnobKeyRepeatCode(int key_index) {
    if (key_index < 0 || key_index >= static_cast<int>(kKeyRepeatCodes.size())) return -1;
    return kKeyRepeatCodes[key_index];
}

int SearchKnobShuttlePosition(int type, int value) {
    const std::array<ShuttleRange, 19>* table = nullptr;
    if (type == kSearchKnobTypeQK310) table = &kShuttleQK310;
    if (type == kSearchKnobTypeORC200) table = &kShuttleORC200;
    if (!table) return 0;
    for (const ShuttleRange& r : *table)
        if (value >= r.low && value <= r.high) return r.position;
    return 0;
}

std::string SearchKnobDisplayLine(std::string_view sixteen) {
    // The explicit length keeps the zero byte, at which a plain C string would end.
    return std::string("\xA0\x00", 2) + Padded(sixteen);
}

std::string SearchKnobTimecodeForm(std::string_view timecode) {
    if (timecode.size() != 11) return "";
    return "  " + std::string(timecode) + "   ";
}

// The controller shows single bytes of the Windows code page; a label is held as UTF-8, so it is
// converted before it is measured and cut ("?" for a character the code page lacks), never cut
// inside a character.
std::string SearchKnobLabelForm(std::string_view label) { return Padded(Utf8ToWindows1252(label)); }

std::string SearchKnobServerLabelForm(std::string_view label, std::string_view timecode) {
    const std::string shown = Utf8ToWindows1252(label);
    std::string s = Padded(shown);
    // The size is taken after conversion, when each character is one byte. The time code starts at
    // index 5, and 5 + 11 = 16 fills the line exactly; a longer label leaves it out.
    if (shown.size() <= 5) {
        const std::string_view tc = timecode.substr(0, 11);
        s.replace(5, tc.size(), tc);
    }
    return s;
}

}  // namespace qvx
