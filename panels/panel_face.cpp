/*
 * Turns picture numbers and clip texts into what a panel face paints: ring, mode and lamp colours,
 * meter strokes and label captions, and also builds the bytes of a cue command. The free functions
 * keep nothing between calls and work only on the values and controls passed in. The one lasting
 * state is PanelPictures, filled through Set and read back through Get; the colour functions do
 * not consult it, so the caller hands them the picture number.
 */
#include "panels/panel_face.h"

#include "channel_views/channel_labels.h"
#include "channel_views/transport_painting.h"
#include "panel_kit/panel_parts.h"
#include "server_link/server_command.h"

namespace qvx {

namespace {

using platform::Rgb;
constexpr platform::Color kLampDark = Rgb(50, 52, 56);
constexpr platform::Color kLampGreen = Rgb(40, 230, 70);
constexpr platform::Color kAmber = Rgb(250, 170, 20);
constexpr platform::Color kModeDark = Rgb(60, 62, 68);

// The enum value is the table index. A negative value would wrap to a huge size_t, so the
// upper-bound check in Set and Get refuses it too.
size_t PictureSlot(ViewControl control) { return static_cast<size_t>(static_cast<int>(control)); }

}  // namespace

platform::Color PanelRingColour(int picture) {
    namespace bp = button_picture;
    namespace pp = panel_picture;
    switch (picture) {
        case pp::kPlayPressed: case pp::kPausePressed: case pp::kStopPressed: case pp::kFFPressed:
        case pp::kRewPressed: case pp::kRecPressed: case pp::kFrFwPressed: case pp::kFrRevPressed:
        case pp::kStartPressed: case pp::kEndPressed: case pp::kEjectPressed:
            return panel_colour::kPressed;
        case bp::kPlayOn: case kPictureReversePlayLit: return Rgb(40, 220, 70);
        case bp::kRecordOn: return Rgb(235, 30, 30);
        case bp::kStopOn: return Rgb(210, 214, 222);
        case bp::kPauseOn: case bp::kRewindOn: case bp::kFastForwardOn: return kAmber;
        case bp::kLoopOn: return Rgb(60, 130, 240);
        default: return panel_colour::kRingDark;
    }
}

platform::Color PanelModeColour(int picture) {
    if (picture == panel_picture::kModePressed) return panel_colour::kPressed;
    return picture == button_picture::kModeOn ? kAmber : kModeDark;
}

bool PaintDirectionLamp(ViewControl control, int picture, platform::Shape& left, platform::Shape& middle,
                        platform::Shape& right) {
    namespace bp = button_picture;
    // Only the named shape is touched, and true means that the control is a lamp, even if its
    // colour stays the same.
    switch (control) {
        case ViewControl::imgSLL: left.SetFillColor(picture == bp::kLampLeftOn ? kLampGreen : kLampDark); return true;
        case ViewControl::imgSLM: middle.SetFillColor(picture == bp::kLampMiddleHalted ? kAmber : kLampDark); return true;
        case ViewControl::imgSLR: right.SetFillColor(picture == bp::kLampRightOn ? kLampGreen : kLampDark); return true;
        default: return false;
    }
}

// An index other than 0 or a control beyond the table is dropped without a word.
void PanelPictures::Set(ViewControl control, int index, int picture) {
    if (index == 0 && PictureSlot(control) < pictures_.size()) pictures_[PictureSlot(control)] = picture;
}

// A result of 0 can mean never set as well as not held by the table.
int PanelPictures::Get(ViewControl control, int index) const {
    return index == 0 && PictureSlot(control) < pictures_.size() ? pictures_[PictureSlot(control)] : 0;
}

void DrawPanelMeterLine(platform::PictureBox& meter, int floor, int x1, int y1, int x2, int y2, platform::Color color) {
    // With floor 100, a green stroke from (0, 100) clears the meter first, while one from (0, 90)
    // or (5, 100) only adds to it. A red stroke from (0, 100) does not clear either, so it lands
    // on top of the strokes already there.
    if (x1 == 0 && y1 == floor && color != platform::kRed) meter.Cls();
    meter.DrawLine(x1, y1, x2, y2, color, 1);
}

std::string PanelCueBlock(const Timecode& timecode) {
    const TimecodeBcd bcd = TimecodeToBcd(timecode, false);
    // The BCD bytes are appended raw and may include NULs, so the block has to be handled by its
    // length.
    std::string block = server_command::kCueAt.Block();
    for (uint8_t b : bcd) block += static_cast<char>(b);
    return block;
}

void ShowPanelText(TimecodeLabel* timecode_label, platform::Label* label, std::string_view text, VideoStandard vs) {
    while (!text.empty() && (text.back() == '\0' || text.back() == ' ')) text.remove_suffix(1);
    if (timecode_label) {
        timecode_label->Show(text.empty() ? Timecode::Blank(vs) : Timecode::FromTextFields(vs, text));
    } else if (label) {
        label->SetCaption(std::string(text));
    }
}

}  // namespace qvx
