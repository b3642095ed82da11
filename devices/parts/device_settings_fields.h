// The field rules of the tape-deck and router settings dialogs: the key filters of their address,
// number and label boxes, list choices that keep a stored value the list cannot show, and the
// pre-roll's timecode box.
#pragma once

#include <cstdint>
#include <string>

#include "forms/forms_controls.h"

namespace qvx {

class Station;
struct Settings;

// Key filters: a refused key becomes 0.
void DigitKeys(int& key);         // "0".."9" and Backspace
void AddressKeys(int& key);       // "0".."9", "." and Backspace
void DescriptionKeys(int& key);   // the station's description filter (no double quote, no comma)

// Shows a stored 1-based value in a list of `count` entries: position value - 1, or no choice when
// the list has no such entry (a hand-edited file: card 0, router 9, a negative number).
void ShowListValue(platform::ComboBox& list, int value, int count);
// The stored value of a list: its position + 1; with no choice, the value held stays as it is, so
// that a value the list could not show is written back unchanged rather than lost.
int16_t ListValue(const platform::ComboBox& list, int16_t held);

// A box that takes only timecodes through the station's timecode filter: digits overwrite at the
// caret and step over the separators, Backspace writes "0", Delete does nothing, and any other
// change (a paste) is undone. The box keeps the last accepted text itself.
class TimecodeBox {
public:
    // `pal` says the frame rate the filter checks the frames against, read at every key.
    TimecodeBox(platform::TextBox& box, const bool& pal, std::string first_text);
    TimecodeBox(const TimecodeBox&) = delete;
    TimecodeBox& operator=(const TimecodeBox&) = delete;

    // Sets the text from code (and the accepted text with it).
    void Show(const std::string& text);
    const std::string& Accepted() const { return accepted_; }

private:
    platform::TextBox& box_;
    const bool& pal_;
    std::string accepted_;
};

}  // namespace qvx
