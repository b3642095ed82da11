// frmSRV: the operator's control panel for one server channel. Up to twelve are open at once,
// each in a slot 1..12 of the station's view windows (its Tag); every handler reads its channel
// afresh as WindowChannel of that slot, so a panel is switched to another channel by writing the
// slot's channel and calling SV_CHANGE.
//
// The panel shows the channel as the server reports it: the time code, the time left, the loaded
// clip (ID, description, start, end, duration, rate), the transport buttons and direction lamps,
// the servo, EE, protect and key-lock lamps, the meters, a 90-segment progress bar, a blinking
// "NO COMMUNICATION" while the channel does not answer and the countdown to its next scheduled
// event. ChannelPanelPresenter draws the channel's changes on it as they arrive; the panel's own
// two timers draw the progress bar (400 ms) and the warning and countdown (500 ms).
//
// Its height sets what it shows: compact (below 5300 twips), the channel pills (5300..5700) or the
// cue box (above 5700); the two size buttons of the title bar switch between 4300, 5600 and
// 10080.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "channel_views/channel_menu.h"
#include "channel_views/channel_panel_presenter.h"
#include "channel_views/view_controls.h"
#include "panel_kit/panel_window.h"
#include "panel_kit/timecode_label.h"
#include "panels/channel_panel_host.h"
#include "panels/audio_faders.h"
#include "panels/channel_chooser.h"
#include "panels/panel_face.h"
#include "panels/panel_knob.h"
#include "panels/transport_strip.h"
#include "platform/timer.h"
#include "server_link/command_guards.h"
#include "station/dialog_windows.h"
#include "station/view_windows.h"
#include "panels/panel_link.h"
#include "panels/play_after_load.h"

namespace qvx {

class ChannelPanels;
class PanelKeys;
class PanelMarks;

// The panel's three sizes (twips) and the heights that part them.
inline constexpr int kPanelWidth = 7785;
inline constexpr int kPanelCompact = 4300;
inline constexpr int kPanelPills = 5600;
inline constexpr int kPanelFull = 10080;
enum class PanelSizeMode { Compact, Pills, Full };
PanelSizeMode PanelSizeModeOf(int height);

// The pictures of the main window's button list the panel uses beside the transport pictures.
inline constexpr int kPictureSizeSmaller = 68;
inline constexpr int kPictureSizeLarger = 69;

// The warning tick's colour of the countdown: cyan, or red / yellow under the station's limits.
inline constexpr platform::Color kCountdownCyan = platform::Rgb(0, 255, 255);
inline constexpr platform::Color kProgressLit = platform::Rgb(0, 255, 255);
inline constexpr platform::Color kProgressUnlit = platform::Rgb(0, 64, 64);

// Texts of the station's string table the panel shows.
inline constexpr int kTextNoCommunication = 396;   // "NO COMMUNICATION"
inline constexpr int kTextStartingCrashRecord = 677;

class frmSRV : public PanelWindow,
               public TransportPort,
               public ViewControls,
               public ChannelMenuPanel,
               public SettingsListener,
               public ChannelPanelHost,
               public ChannelChooserHost {
public:
    frmSRV(Station& station, ChannelPanels& panels);
    ~frmSRV() override;

    // The channel the slot shows now (WindowChannel of the slot).
    int Channel() const;

    // --- Public methods --------------------------------------------------------------------------
    // A clip dropped on the panel (any of its controls): loads the SpotBase view's dragged clip
    // on the channel (clip_drop.h).
    void DRAGnDROP();
    // A clip dropped on the play button: loaded as any drop, then played once the server has
    // answered every load the drop asked (on the channel and on its protect partner), so that the
    // play reaches the server after the load, or once kPlayAfterLoadLimitMs have passed without
    // them; a refused drop presses play at once. Another drop on the panel ends the wait without
    // play.
    void DropOnPlay();
    // The server answered a load asked on a channel (LoadAnswers): a drop on play waiting for it
    // plays when no other answer is waited for.
    void LoadAnswered(int channel, const std::string& id);
    // A load asked by its long ID goes on by the clip's ClipID8 (LoadAnswers): its answer is
    // waited for under that ID.
    void LoadIdLookedUp(int channel, const std::string& long_id, const std::string& id8);
    // Whether a drop on play still waits for the answers to its loads.
    bool PlayWaitsForLoad() const { return play_after_load_.Active(); }
    void UPPILL();
    void SV_CHANGE();
    // A change of channel ends what was started for the channel shown before: the reverse-play
    // poll, the play after End's double click, the knob's pending block and the armed record
    // gesture.
    void StopChannelWork();
    void SelectionChanged() override { SV_CHANGE(); }

    // --- What the panel shows, for the tests ---------------------------------------------------------
    int Page() const { return chooser_.Page(); }
    void SetPage(int page) { chooser_.SetPage(page); }   // the page control moved to a page 1..23
    PanelSizeMode SizeMode() const { return PanelSizeModeOf(Height()); }
    int PillPicture(int pill) const { return chooser_.PillPicture(pill); }
    // The picture a transport button, lamp or the loop button shows (the button list's number).
    int Picture(ViewControl control, int index) const override;
    int LitProgressSegments() const { return progress_lit_; }
    // The picture each size button shows (68 or 69 of the button list).
    int SizePicture(int button) const { return button == 1 || button == 2 ? size_picture_[static_cast<size_t>(button)] : 0; }
    bool Started() const { return started_; }

    // --- ViewControls (the presenter draws through these) ------------------------------------------
    using platform::Form::SetVisible;   // the window's own, beside the controls' below
    void SetCaption(ViewControl control, int index, std::string_view text) override;
    void SetTimecode(ViewControl control, int index, const Timecode& timecode) override;
    std::string Text(ViewControl control, int index) const override;
    void SetPicture(ViewControl control, int index, int picture) override;
    void SetFillColor(ViewControl control, int index, platform::Color color) override;
    void SetVisible(ViewControl control, int index, bool visible) override;
    void SetTop(ViewControl control, int index, int top) override;
    void SetValue(ViewControl control, int index, int value) override;
    void DrawLine(ViewControl control, int index, int x1, int y1, int x2, int y2, platform::Color color) override;
    std::optional<uint64_t> DrawingRevision(ViewControl control, int index) const override;
    void SetTimerEnabled(ViewControl control, int index, bool enabled) override;

    // --- ChannelMenuPanel (the soft menu draws and reads through these) -----------------------------
    using platform::Form::Caption;      // the window's own, beside the controls' below
    void SetMenuCaption(int index, std::string_view text) override;
    void SetMenuPicture(int button, int picture) override;
    std::string Caption(ViewControl control) const override;
    Timecode ShownTimecode(ViewControl control) const override;
    void ShowTimecode(ViewControl control, const Timecode& timecode) override;
    // The picture the soft menu last gave btMenu(button) (1..6).
    int MenuPicture(int button) const {
        return button >= 1 && button <= 6 ? menu_picture_[static_cast<size_t>(button)] : 0;
    }

    // --- SettingsListener ----------------------------------------------------------------------------
    void FontsChanged() override;
    void ChannelLabelsChanged() override { relabel_ = true; }

    // --- Controls --------------------------------------------------------------------------------------
    // The transport strip (its controls made first after the title bar: the panel's own lie over
    // them). Its buttons act through the panel's TransportPort.
    TransportStrip transport;
    // The title bar (picFORM, imgFORM, lblFORM: PanelWindow) ends in the two size arrows and the
    // close box.
    platform::ControlArray<platform::Image> imgSIZE{picFORM, "imgSIZE", 1, 2};
    platform::Image imgEXIT{picFORM, "imgEXIT"};

    // Time code and clip.
    platform::Shape shTCBack{*this, "shTCBack", platform::ShapeKind::RoundedRectangle};
    platform::ControlArray<platform::Label> lblTC{*this, "lblTC", 1, 4};
    platform::Label lblRemCap{*this, "lblRemCap", "Remaining:"};
    platform::Label lblDurRem{*this, "lblDurRem"};
    platform::Label lblIDCap{*this, "lblIDCap", "ID #:"};
    platform::Label lblID{*this, "lblID"};
    platform::Label lblDesCap{*this, "lblDesCap", "Description:"};
    platform::Label lblDes{*this, "lblDes"};
    platform::Label lblSomCap{*this, "lblSomCap", "S.O.M."};
    TimecodeLabel lblSom{*this, "lblSom"};
    platform::Label lblEomCap{*this, "lblEomCap", "E.O.M."};
    TimecodeLabel lblEom{*this, "lblEom"};
    platform::Label lblDurCap{*this, "lblDurCap", "Duration:"};
    platform::Label lblDur{*this, "lblDur"};
    platform::Label lblDF{*this, "lblDF"};
    TimecodeLabel lblMarkIn{*this, "lblMarkIn"};
    TimecodeLabel lblMarkOut{*this, "lblMarkOut"};

    // Lamps.
    platform::Shape shKey{*this, "shKey", platform::ShapeKind::Circle};
    platform::Label lblKEY{*this, "lblKEY", "KEY LOCK"};
    platform::Shape shServo{*this, "shServo", platform::ShapeKind::Circle};
    platform::Label lblSERVO{*this, "lblSERVO", "SERVO"};
    platform::Shape shProtect{*this, "shProtect", platform::ShapeKind::Circle};
    platform::Label lblPROTECT{*this, "lblPROTECT", "PROTECT"};
    platform::Label lblEECap{*this, "lblEECap", "E/E:"};
    platform::Label lblEE{*this, "lblEE"};

    // Progress, warning, next event.
    platform::PictureBox picPROG{*this, "picPROG"};
    platform::Label lblWARNING{*this, "lblWARNING"};
    platform::Label lblNextCap{*this, "lblNextCap", "Time To Next Event:"};
    platform::Label lblNext{*this, "lblNext"};

    // Transport (the strip): two rows of buttons, each on its tally ring with its caption
    // above it. Upper row: loop, start, frame back, record, frame forward, end; lower row: eject,
    // rewind, reverse play, pause, play, fast forward, stop. The rings and captions are numbered
    // as TransportKey.
    static constexpr int kTransportButtons = kTransportKeys;
    // Knob modes and direction lamps.
    static constexpr int kModeButtons = 3;
    platform::ControlArray<platform::Shape> shMode{*this, "shMode", 1, kModeButtons};
    platform::ControlArray<platform::Label> lblMode{*this, "lblMode", 1, kModeButtons};
    platform::Shape imgSLL{*this, "imgSLL", platform::ShapeKind::Circle};
    platform::Shape imgSLM{*this, "imgSLM", platform::ShapeKind::Circle};
    platform::Shape imgSLR{*this, "imgSLR", platform::ShapeKind::Circle};

    // Meters and knob.
    platform::PictureBox picMeter{*this, "picMeter"};
    platform::ControlArray<platform::Label> lblMeterScale{*this, "lblMeterScale", 1, 2};
    platform::Image imgKNOB{*this, "imgKNOB"};

    // Soft menu: the page title and six buttons.
    platform::ControlArray<platform::Shape> shMenu{*this, "shMenu", 1, 6};
    platform::ControlArray<platform::Label> lblMenu{*this, "lblMenu", 0, 6};

    // Channel choice.
    platform::Label lblCHCap{*this, "lblCHCap", "SV Channel"};
    platform::ComboBox cmbCH{*this, "cmbCH"};
    platform::Line lineSplit{*this, "lineSplit"};
    platform::Shape imgBottomBack{*this, "imgBottomBack", platform::ShapeKind::Rectangle};
    platform::ControlArray<platform::Image> imgSVPill{*this, "imgSVPill", 1, kPills};
    platform::ControlArray<platform::Label> lblSVPill{*this, "lblSVPill", 1, kPills};
    platform::UpDown udPAGE{*this, "udPAGE", 1, kPillPages};
    // The cue box and its four spinners (hours, minutes, seconds, frames).
    platform::Label lblCUECap{*this, "lblCUECap", "Cue:"};
    platform::TextBox txtCUE{*this, "txtCUE"};
    platform::ControlArray<platform::UpDown> UpDownSV{*this, "UpDownSV", 0, 3};
    platform::Label lblCRASH{*this, "lblCRASH"};
    platform::TextBox txtFocus{*this, "txtFocus"};

    platform::Timer timeStart;
    platform::Timer timeProg;
    platform::Timer timeWARNING;
    platform::Timer timeContBut;   // puts the momentary buttons' rest pictures back
    platform::Timer timeChase;     // plays 250 ms after End's double click cued near the end
    platform::Timer timePLREV;     // the reverse-play poll
    platform::Timer timeDropPlay;  // ends a drop on play's wait for its load answers
    platform::Timer timeCrash;     // takes down a crash record's notice that never started

    // Handlers (public so that tests can drive them as the operator would).
    void Pill_Click(int pill) { chooser_.PillClick(pill); }
    void Pill_DblClick(int pill) { chooser_.PillDoubleClick(pill); }
    void cmbCH_Click() { chooser_.ComboClick(); }
    void imgSIZE_Click(int button);
    void UpDownSV_Step(int spinner, bool up);
    void timeStart_Timer();
    void timeProg_Timer();
    void timeWARNING_Timer();
    // Transport: the strip's own handlers and these, which act as this panel's.
    void btEnd_Click() override;
    void btEnd_DblClick() override;
    void btEject_Click() override;
    void btLoop_Click() override;
    void btRec_MouseDown(int button) override;
    void btRec_MouseUp(int button) override;
    void btMode_Click(int mode);   // 1 jog, 2 shuttle, 3 variable speed
    void timeContBut_Timer();
    void timeChase_Timer();
    void timePLREV_Timer();
    void timeDropPlay_Timer();
    void timeCrash_Timer();
    // The crash record's notice: taken down now; or kept until the channel's status says it
    // records (its record command has gone), then taken down by the warning tick.
    void HideCrashNotice();
    void KeepCrashNoticeUntilRecording();
    // The picture a momentary button shows (btStart, btEnd, btEject, btFrRev, btFrFw).
    int MomentaryPicture(const platform::Image& button) const;
    // A momentary button pressed from elsewhere than the panel (the external controller's keys):
    // it shows its pressed picture and the button timer puts the rest picture back.
    void ShowPressed(const platform::Image& button);
    // The left button is held on this panel's Rec button (the record gesture's first half).
    bool RecordLeftHeld() const { return record_left_held_; }
    // The search knob and the cue box (their events and timers).
    PanelKnob& knob() { return *knob_; }
    // The audio fader bank (its button, area, knobs, gang and unity buttons and timer).
    AudioFaders& faders() { return *faders_; }
    // The marks, the fast sub-clip bar and the sub clip's metadata; the keyboard.
    PanelMarks& marks() { return *marks_; }
    PanelKeys& keys() { return *keys_; }
    // Ctrl+Q: the left button counts as held on this panel's Rec button.
    void HoldRecordLeft() { record_left_held_ = true; }
    // The panel command sequence: the guard (with its messages; the question before a recording
    // is ended when ask_if_recording) and the privilege check.
    // ChannelPanelHost: what the knob, the marks and the fader bank ask of the panel.
    int HostChannel() const override { return Channel(); }
    int HostSlot() const override { return Slot(); }
    bool HostChannelLocked(int channel) const override;
    bool HostMayCommand(int channel, bool ask_if_recording) override { return MayCommand(channel, false, ask_if_recording); }
    bool HostMayCommandQuietly(int channel) override { return MayCommandQuietly(channel); }
    bool HostGuardPasses(int channel) override;
    bool HostKnobMaySend(int channel) override;
    void FocusHost() override;
    void ActivateHost() override { Show(); }
    void HostButtonPressed() override;
    std::string HostShownId() const override;
    bool MayCommand(int channel, bool record, bool ask_if_recording = true);

private:
    // The record gesture's steps after the held buttons: true when 20 02 went out.
    bool RecordGesture(int channel);
    PanelTitleBar TitleBar() override;
    void Form_Load() override;
    void Form_Unload() override;
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Layout() override;
    void StyleControls();
    void ShowKeyLock();
    void ShowMarks();
    void Relabel();
    void TakeSearchKnob();
    void SelectActiveDevice();
    void ShowMainMenuCaptions();
    void MenuPress(int button);
    // TransportPort: the panel command sequence guards the strip's commands, and each block goes
    // to the channel and its protect partner.
    std::optional<int> AdmitTransport() override;
    void SendTransport(int channel, std::string_view block, ProtectCopy copy) override { SendPanelBlock(channel, block, copy); }
    const ChannelState* TransportState(int channel) const override;
    int TransportSearchMode() const override;
    void ShowTransportPicture(ViewControl control, int picture) override { SetPicture(control, 0, picture); }
    void PressMomentary(TransportKey key, int picture) override { PressMomentary(static_cast<int>(key), picture); }
    void StartReversePlayPoll() override { timePLREV.SetEnabled(true); }
    // A timer's send: the same checks, silently (a timer never raises a message box); a refusal
    // stops the timer.
    bool MayCommandQuietly(int channel);
    // The loop button's and the End double click's own checks: silent but for the privilege.
    bool MayCommandSilently(int channel);
    // The channel is locked by another application (the station's lock table).
    bool LockedByApplication(int channel) const;
    // One block to the channel, then to its protect partner as its protect settings ask.
    void SendPanelBlock(int channel, std::string_view block, ProtectCopy command);
    // A momentary button's ring (1..7) shows the picture; PressMomentary also starts the 250 ms
    // timer that puts the rest picture back.
    void SetMomentary(int ring, int picture);
    void PressMomentary(int ring, int picture);
    platform::Label* LabelOf(ViewControl control, int index);
    // The labels that show a time code (clip start and end, marks, the sub clip's points).
    TimecodeLabel* TimecodeLabelOf(ViewControl control);
    VideoStandard Standard() const;
    const std::string& ChannelLabel(int channel) const;

    ChannelPanels& panels_;
    const PanelLink& server_;
    std::unique_ptr<ChannelPanelPresenter> presenter_;
    PanelPictures pictures_;   // the button list's picture each control shows
    std::array<int, 3> size_picture_{};
    std::array<int, 7> menu_picture_{};
    int progress_lit_ = -1;
    bool started_ = false;
    bool relabel_ = false;
    bool outage_painted_ = false;   // the buttons went idle for the present outage
    bool record_left_held_ = false;
    bool crash_until_recording_ = false;   // the notice waits for the channel to record
    std::array<int, kTransportButtons + 1> momentary_picture_{};
    std::unique_ptr<PanelKnob> knob_;
    std::unique_ptr<AudioFaders> faders_;
    std::unique_ptr<PanelMarks> marks_;
    std::unique_ptr<PanelKeys> keys_;
    // ChannelChooserHost: the pills and the combo hand the panel the channel picked.
    int ChooserChannel() const override { return Channel(); }
    const std::string& ChooserLabel(int channel) const override { return ChannelLabel(channel); }
    void ChooserPillChosen(int channel, bool double_click) override;
    void ChooserComboChosen(int channel) override;
    // The channel pills, their page control and the channel combo.
    ChannelChooser chooser_{*this, imgSVPill, lblSVPill, udPAGE, cmbCH, *this};
    // A clip dropped on play, waiting for the answers to its loads: the channel it plays on and
    // the loads (channel, ID) not answered yet.
    PlayAfterLoad play_after_load_;
    void EndPlayAfterLoad();
    void PressPlayAfterLoad();
};

}  // namespace qvx
