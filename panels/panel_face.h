// The face that the channel panel (frmSRV) and the QC view's panel of the QC channel (frmQC) have
// in common: which label shows which clip field, how a text given to a label is shown, the button
// list's pictures of the pressed and resting buttons and the colours of the tally rings they stand
// for, the knob modes' shapes and the direction lamps, the meter's strokes and the cue block. Each
// window keeps its own controls; these read and paint them. The transport buttons are a part of
// their own that both windows share (transport_strip.h).
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "channel_views/view_controls.h"
#include "core/timecode.h"
#include "forms/forms_controls.h"
#include "panel_kit/timecode_label.h"

namespace qvx {

// The button list's pictures of a pressed button (shown from the press until the next status
// repaint) and the rest pictures of the buttons that the status does not repaint.
namespace panel_picture {
inline constexpr int kPlayPressed = 33, kPausePressed = 29, kStopPressed = 45, kFFPressed = 21, kRewPressed = 25;
inline constexpr int kRecPressed = 41, kModePressed = 1;
inline constexpr int kFrFwPressed = 16, kFrFwRest = 15, kFrRevPressed = 20, kFrRevRest = 19;
inline constexpr int kStartPressed = 52, kStartRest = 51, kEndPressed = 12, kEndRest = 11;
inline constexpr int kEjectPressed = 8, kEjectRest = 7;
}  // namespace panel_picture

// The lit colour of a transport button's tally ring, by the picture its button shows.
platform::Color PanelRingColour(int picture);
// The fill of a knob-mode button (shuttle, jog, variable speed): pressed, lit or dark.
platform::Color PanelModeColour(int picture);
// Paints the direction lamp `control` names (imgSLL, imgSLM, imgSLR) from its picture; false for
// any other control.
bool PaintDirectionLamp(ViewControl control, int picture, platform::Shape& left, platform::Shape& middle,
                        platform::Shape& right);

// The picture each control shows, by ViewControl (element 0 of a control array only).
class PanelPictures {
public:
    void Set(ViewControl control, int index, int picture);
    int Get(ViewControl control, int index) const;

private:
    std::array<int, 64> pictures_{};
};

// One stroke of a meter: a draw starts with the first bar's lowest segment (at `floor`), and the
// bars are drawn afresh over a clean picture, so that the picture keeps one draw's strokes and not
// a history of them.
void DrawPanelMeterLine(platform::PictureBox& meter, int floor, int x1, int y1, int x2, int y2, platform::Color color);

// Cue to a time code: 24 31 and the fields the value shows.
std::string PanelCueBlock(const Timecode& timecode);

// Shows a clip text on its label. Clip texts come padded to their field's width with NULs or
// blanks; the label shows the text. A time-code label reads the text once, as it will show it
// (blank when empty).
void ShowPanelText(TimecodeLabel* timecode_label, platform::Label* label, std::string_view text, VideoStandard vs);

// The time-code labels of a panel face: S.O.M., E.O.M. and the two marks; null for other controls.
template <class Face>
TimecodeLabel* PanelTimecodeLabelOf(Face& face, ViewControl control) {
    switch (control) {
        case ViewControl::lblSom: return &face.lblSom;
        case ViewControl::lblEom: return &face.lblEom;
        case ViewControl::lblMarkIn: return &face.lblMarkIn;
        case ViewControl::lblMarkOut: return &face.lblMarkOut;
        default: return nullptr;
    }
}

// The clip labels of a panel face (time code 1..4, remaining, ID, description, S.O.M., E.O.M.,
// duration, drop frame, marks, E/E); null for other controls, which the window maps itself.
template <class Face>
platform::Label* PanelLabelOf(Face& face, ViewControl control, int index) {
    switch (control) {
        case ViewControl::lblTC: return index >= 1 && index <= 4 ? &face.lblTC(index) : nullptr;
        case ViewControl::lblDurRem: return &face.lblDurRem;
        case ViewControl::lblID: return &face.lblID;
        case ViewControl::lblDes: return &face.lblDes;
        case ViewControl::lblDur: return &face.lblDur;
        case ViewControl::lblDF: return &face.lblDF;
        case ViewControl::lblEE: return &face.lblEE;
        default: return PanelTimecodeLabelOf(face, control);
    }
}

}  // namespace qvx
