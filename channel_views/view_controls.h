// What the channel views draw on the station's windows: the channel panels, the segmenting
// views, the QC view (its own panel and its picons) and the remaining-space window. The presenters
// never see a window class; each window implements ViewControls by mapping a control name (and
// the index of a control array) to its own control. Until a window exists, tests give a double
// that records every property set and every stroke drawn.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/timecode.h"
#include "platform/colors_fonts.h"

namespace qvx {

// The controls the presenters write, by the names the windows give them. Control arrays take
// their index beside the name (lblTC 1..4, imgFADER 1..4, cmdFADER 3 and 4, the picon arrays
// 1..32); single controls take index 0.
enum class ViewControl {
    // Transport buttons and lamps of a channel panel.
    btStop, btRew, btFF, btRec, btPlay, btSH, btJog, btVar, btPause, btLoop,
    imgSLL, imgSLM, imgSLR, shServo, lblEE,
    // Audio fader area and meters.
    imgTWOCH, cmdFADER, imgFADER, picMeter,
    // Time code, clip and marks.
    lblTC, lblDurRem, lblID, lblDes, lblSom, lblEom, lblDur, lblDF, lblMarkIn, lblMarkOut,
    lblSubSOM, lblSubEOM, shProtect,
    // Reverse play: the button and its 250 ms poll timer (channel panel and QC view).
    btPlRev, timePLREV,
    // The QC view's picons.
    lblPiconTC, lblPiconID, picPiconMeter, picPicon, lblPiconStat,
    // The remaining-space window.
    lblPercent, progBar, lblUsed, lblFree, lblCapacity, lblA, lblB, cmbA, cmbB,
    // The Remaining Space window of one channel: its record time left.
    lblSPACE,
};

const char* ViewControlName(ViewControl control);

class ViewControls {
public:
    virtual ~ViewControls() = default;
    virtual void SetCaption(ViewControl control, int index, std::string_view text) = 0;
    // A time code shown on a label (the clip's start and end, the marks): its caption is the
    // value's text. A window that reads its time codes back keeps the value beside the caption.
    virtual void SetTimecode(ViewControl control, int index, const Timecode& timecode) {
        SetCaption(control, index, timecode.Text());
    }
    // The text of a combo or text box (the remaining-space window's bit-rate lists).
    virtual std::string Text(ViewControl control, int index) const = 0;
    // Pictures are numbers of the main window's button image list (1-based).
    virtual void SetPicture(ViewControl control, int index, int picture) = 0;
    virtual int Picture(ViewControl control, int index) const = 0;
    virtual void SetFillColor(ViewControl control, int index, platform::Color color) = 0;
    virtual void SetVisible(ViewControl control, int index, bool visible) = 0;
    // The Top of an image, in twips (the fader knobs).
    virtual void SetTop(ViewControl control, int index, int top) = 0;
    // The value of a progress bar.
    virtual void SetValue(ViewControl control, int index, int value) = 0;
    // A straight stroke on a picture box, in the picture box's own units.
    virtual void DrawLine(ViewControl control, int index, int x1, int y1, int x2, int y2,
                          platform::Color color) = 0;
    // A count that moves whenever what the picture box shows changes (drawn by anyone, cleared);
    // none where the window keeps no such count, and then every stroke is drawn.
    virtual std::optional<uint64_t> DrawingRevision(ViewControl control, int index) const {
        (void)control;
        (void)index;
        return std::nullopt;
    }
    // Enables or stops a timer of the window (timePLREV). A window without it ignores this.
    virtual void SetTimerEnabled(ViewControl control, int index, bool enabled) {
        (void)control;
        (void)index;
        (void)enabled;
    }
};

inline constexpr platform::Color kLightGrey = platform::Rgb(192, 192, 192);

}  // namespace qvx
