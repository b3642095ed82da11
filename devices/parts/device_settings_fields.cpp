/*
 * Rules for the input fields of the device settings dialogs: key filters, the mapping between list
 * positions and 1-based stored values, and a timecode box whose handlers let no text stand but the
 * last accepted one.
 */
#include "devices/parts/device_settings_fields.h"

#include "core/settings_store.h"
#include "core/timecode.h"
#include "platform/services.h"
#include "server_link/id_utilities.h"
#include "station/station.h"

namespace qvx {

namespace {

bool IsDigit(int k) { return k >= '0' && k <= '9'; }

}  // namespace

void DigitKeys(int& key) {
    if (!IsDigit(key) && key != platform::kKeyBack) key = 0;
}

void AddressKeys(int& key) {
    if (!IsDigit(key) && key != '.' && key != platform::kKeyBack) key = 0;
}

void DescriptionKeys(int& key) { key = FilterDescriptionKey(key); }

void ShowListValue(platform::ComboBox& list, int value, int count) {
    list.SetListIndex(value >= 1 && value <= count ? value - 1 : -1);
}

int16_t ListValue(const platform::ComboBox& list, int16_t held) {
    const int position = list.ListIndex();
    // Position 0 gives 1; with no choice, a held value of 9 comes back as 9.
    return position < 0 ? held : static_cast<int16_t>(position + 1);
}

TimecodeBox::TimecodeBox(platform::TextBox& box, const bool& pal, std::string first_text)
    : box_(box), pal_(pal), accepted_(std::move(first_text)) {
    // Eleven characters are a full timecode such as 00:00:00:00.
    box_.SetMaxLength(11);
    box_.SetText(accepted_);
    box_.OnGotFocus = [this] { accepted_ = box_.Text(); };
    box_.OnKeyDown = [](int& key_code, int) {
        if (key_code == platform::kKeyDelete) key_code = 0;
    };
    box_.OnKeyPress = [this](int& key_ascii) {
        int16_t key = static_cast<int16_t>(key_ascii);
        int16_t caret = static_cast<int16_t>(box_.SelStart());
        const std::string text =
            FilterTimecodeKey(StandardOf(pal_), box_.Text(), key, caret, static_cast<int16_t>(box_.SelLength()), accepted_);
        // The filter has already worked out the whole text, so the key is cancelled; otherwise the
        // box would insert it a second time.
        key_ascii = 0;
        box_.SetText(text);
        box_.SetSelStart(caret);
    };
    // Putting the accepted text back makes both texts equal, so a repeated change event ends here.
    box_.OnChange = [this] {
        if (box_.Text() != accepted_) box_.SetText(accepted_);
    };
}

void TimecodeBox::Show(const std::string& text) {
    // Set before the box, or OnChange would restore the old text.
    accepted_ = text;
    box_.SetText(text);
}

}  // namespace qvx
