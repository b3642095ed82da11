// The QC view's panel of the QC channel, station channel 0: its time code, the loaded clip and
// the marks, the lamps, the transport strip with the two mark buttons, the knob with its modes, the
// soft menu with its pages, trim and protect, the keys, the meter and the progress bar. Everything
// it sends goes to the QC channel through the link's queue, after the QC channel's key lock, that it
// answers and the operator's level were checked. The window that holds it (frmQC) draws the
// channel's status on it through ViewControls, and shows the pictures its buttons ask for through
// the same.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "channel_views/view_controls.h"
#include "forms/forms.h"
#include "forms/forms_controls.h"
#include "panel_kit/timecode_label.h"
#include "panels/panel_link.h"
#include "panels/transport_strip.h"
#include "platform/timer.h"

namespace qvx {

class QcViews;
class Station;
struct KnobShared;

// The pictures of the main window's button list the QC panel shows beside the status lamps and
// the pressed and resting buttons it shares with the channel panel (panel_picture).
namespace qc_picture {
inline constexpr int kPlRevLit = 40, kPlRevOff = 39;
inline constexpr int kMarkPressed = 4, kMarkRest = 3;
}  // namespace qc_picture

class QcPanel : public TransportPort {
public:
    // `view`: where the pictures the buttons ask for are shown (the window holding the panel).
    QcPanel(platform::Form& form, ViewControls& view, Station& station, QcViews& views);
    ~QcPanel();

    int LitProgressSegments() const { return progress_lit_; }
    int MenuPage() const { return menu_page_; }
    int MenuPicture(int button) const { return button >= 1 && button <= 6 ? menu_picture_[static_cast<size_t>(button)] : 0; }
    int KnobPicture() const { return knob_picture_; }
    bool LeftButtonHeld() const { return left_button_held_; }

private:
    platform::Form& form_;

public:
    // The transport strip (its controls made first: the panel's own lie over them).
    TransportStrip transport;

    // --- Controls ---------------------------------------------------------------------------------
    platform::Shape shTCBack{form_, "shTCBack", platform::ShapeKind::RoundedRectangle};
    platform::ControlArray<platform::Label> lblTC{form_, "lblTC", 1, 4};
    platform::Label lblID{form_, "lblID"};
    platform::Label lblDes{form_, "lblDes"};
    platform::Label lblDur{form_, "lblDur"};
    platform::Label lblDurRem{form_, "lblDurRem"};
    platform::Label lblRemCap{form_, "lblRemCap", "Remaining:"};   // the caption of lblDurRem
    TimecodeLabel lblSom{form_, "lblSom"};
    TimecodeLabel lblEom{form_, "lblEom"};
    TimecodeLabel lblMarkIn{form_, "lblMarkIn"};
    TimecodeLabel lblMarkOut{form_, "lblMarkOut"};
    platform::Label lblDF{form_, "lblDF"};
    platform::Label lblEE{form_, "lblEE"};
    platform::ControlArray<platform::Label> lblGeneral{form_, "lblGeneral", 0, 16};

    platform::Shape shKey{form_, "shKey", platform::ShapeKind::Circle};
    platform::Label lblKEY{form_, "Label2", "KEY LOCK"};
    platform::Shape shProtect{form_, "shProtect", platform::ShapeKind::Circle};
    platform::Label lblPROTECT{form_, "lblPROTECT", "PROTECT"};
    platform::Label lblWARNING{form_, "lblWARNING"};
    platform::Label lblCRASH{form_, "lblCRASH"};

    // Transport (the strip): each button a picture on a tally ring, numbered here loop,
    // start, frame back, frame forward, end, eject, rewind, reverse play, pause, play, fast
    // forward, stop, record, then the two mark buttons' rings. The captions stand over the buttons:
    // the upper row (loop, start, frame back, record, frame forward, end), the lower row (eject,
    // rewind, reverse play, pause, play, fast forward, stop) and the two mark buttons. The record
    // button has none.
    static constexpr int kButtons = 15;
    // The rings of the IN and OUT keys, after the transport keys' rings.
    static constexpr int kQcRingIn = 14, kQcRingOut = 15;
    platform::Label& lbTop(int k) { return transport.lblBT(k); }
    platform::Label& lbBot(int k) { return transport.lblBT(k + 6); }
    platform::Image btENIN{form_, "btENIN"};
    platform::Image btENOUT{form_, "btENOUT"};
    platform::ControlArray<platform::Label> lbINOUT{form_, "lbINOUT", 1, 2};
    platform::Shape imgSLL{form_, "imgSLL", platform::ShapeKind::Circle};
    platform::Shape imgSLM{form_, "imgSLM", platform::ShapeKind::Circle};
    platform::Shape imgSLR{form_, "imgSLR", platform::ShapeKind::Circle};

    // Knob.
    platform::Image Knob{form_, "Knob"};
    platform::ControlArray<platform::Shape> shMode{form_, "shMode", 1, 3};   // shuttle, jog, var
    // The mode buttons' captions, on the buttons (a click on one is a click on its button).
    platform::ControlArray<platform::Label> Label15{form_, "Label15", 1, 3};

    // Soft menu.
    platform::ControlArray<platform::Shape> btMenu{form_, "btMenu", 1, 6};
    platform::ControlArray<platform::Label> lblMenu{form_, "lblMenu", 0, 6};

    // Meters and progress.
    platform::PictureBox picMeter{form_, "picMeter"};
    platform::PictureBox picPROG{form_, "picPROG"};

    // The panel's timers, each for a wait the server or the operator's hand sets.
    // timeChase: the play that follows the End button's cue near the end, 250 ms later, once the
    // server has taken the cue.
    platform::Timer timeChase;
    // timeWARNING: the 500 ms blink of "NO COMMUNICATION" while the QC channel is silent.
    platform::Timer timeWARNING;
    // timeContBut: puts the momentary buttons' rest pictures back 250 ms after their press.
    platform::Timer timeContBut;
    // timePLREV: the 250 ms reverse-play poll while the QC channel plays backwards; the presenter
    // stops it once the status shows the channel no longer does.
    platform::Timer timePLREV;
    // timeJOG: sends the jog steps gathered from the knob every 100 ms, and stills the knob once
    // a tick brings none.
    platform::Timer timeJOG;
    // timeSearch: sends the knob's shuttle or speed 50 ms after its last move, once per rest.
    platform::Timer timeSearch;
    // timeMenuBut: the soft-menu button shows its press for 250 ms before its command runs.
    platform::Timer timeMenuBut;

    // --- Handlers (public so that tests drive them as the operator and the timers would) ----------
    // Transport: the strip's own handlers and these, which act as the QC panel's.
    void btEject_Click() override;
    void btEnd_Click() override;
    void btEnd_DblClick() override;
    void btENIN_Click();
    void btENOUT_Click();
    void btLoop_Click() override;
    void btRec_MouseDown(int button) override;
    void btRec_MouseUp(int button) override;
    void timeChase_Timer();
    void timeWARNING_Timer();
    void timeContBut_Timer();
    void timePLREV_Timer();
    // Knob.
    void Knob_MouseMove(int button, int x, int y);
    void Knob_MouseUp(int button);
    void btMode_Click(int mode);   // 1 jog, 2 shuttle, 3 variable speed
    void timeJOG_Timer();
    void timeSearch_Timer();
    // Keys.
    void Form_KeyDown(int key_code);
    void Form_KeyPress(int key_ascii);
    // Soft menu.
    void MenuPress(int button);
    void timeMenuBut_Timer();
    void RunQCMenuCommand(int button);
    void ShowQCMenuPage(int page);
    void ToggleQCClipProtect();
    void TrimQCClip(bool front);

    // --- What the window holding the panel asks of it ---------------------------------------------
    // Every timer of the panel stops (the window is unloaded).
    void StopPanelTimers();
    // The face's look and places (the window's size does not move them).
    void StylePanel();
    // The progress bar of the QC channel, drawn again when its lit segments change.
    void ShowProgress();
    void ResetKnob();
    bool KeyLocked() const;
    bool Online() const;
    void Send(std::string_view block, int tag = 0);
    void ShowMessage(std::string text, std::string title, int icon);
    VideoStandard Standard() const;

private:
    Station& station_;
    QcViews& views_;
    const PanelLink& server_;
    KnobShared& knob_;
    ViewControls& view_;

    bool Admit();   // key lock off, privilege 1, on line (the transport guard)
    bool HasLoadedID() const;
    void CueTo(const Timecode& target);
    void Press(int ring, int picture, bool momentary);
    void PaintRing(int ring, int picture);
    // TransportPort: the transport guard, and every block to the QC channel alone.
    std::optional<int> AdmitTransport() override { return Admit() ? std::optional<int>(kQc) : std::nullopt; }
    void SendTransport(int, std::string_view block, ProtectCopy) override { Send(block); }
    const ChannelState* TransportState(int) const override;
    int TransportSearchMode() const override;
    void PressMomentary(TransportKey key, int picture) override;
    void StartReversePlayPoll() override { timePLREV.SetEnabled(true); }
    void ShowTransportPicture(ViewControl control, int picture) override { view_.SetPicture(control, 0, picture); }

    std::array<int, 7> menu_picture_{};
    int progress_lit_ = -1;
    int menu_page_ = 1;
    int menu_slot_ = 0;
    int knob_picture_ = 1;
    bool left_button_held_ = false;
};

}  // namespace qvx
