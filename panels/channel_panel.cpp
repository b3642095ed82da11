#include "panels/channel_panel.h"

#include <algorithm>
#include <cstdlib>

#include "channel_views/channel_labels.h"
#include "channel_views/transport_painting.h"
#include "core/string_table.h"
#include "core/timecode.h"
#include "core/timecode_settings.h"
#include "panel_kit/panel_parts.h"
#include "forms/forms_pictures.h"
#include "panels/channel_panels.h"
#include "panels/clip_drop.h"
#include "panels/dialog_parts.h"
#include "panels/panel_keys.h"
#include "panels/panel_marks.h"
#include "server_link/channel_progress.h"
#include "server_link/id_conversations.h"
#include "server_link/jog_shuttle.h"
#include "server_link/loop_playback.h"
#include "server_link/reply_follow_up.h"
#include "server_link/server_command.h"
#include "core/users.h"
#include "server_link/server_link.h"
#include "station/station.h"
#include "station/station_roles.h"

namespace qvx {

namespace {

using platform::Rgb;
using namespace panel_colour;

constexpr int kTitleHeight = 315;
constexpr int kSplitTop = 4230;

constexpr platform::Color kRed = Rgb(255, 0, 0);
constexpr platform::Color kYellow = Rgb(255, 255, 0);

constexpr const char* kModeCaptions[4] = {"", "SHTL", "JOG", "VAR"};
constexpr const char* kCueSteps[4] = {"01:00:00;00", "00:01:00;00", "00:00:01;00", "00:00:00;01"};

// The transport strip: the upper row of six buttons over the lower row of seven.
TransportStripLayout TransportLayout() {
    TransportStripLayout at;
    for (int i = 1; i <= kTransportKeys; ++i) {
        const bool upper = i <= 6;
        at.left[static_cast<size_t>(i)] = 90 + (upper ? i - 1 : i - 7) * 690;
        at.top[static_cast<size_t>(i)] = upper ? 2250 : 2835;
    }
    at.ring_width = 630, at.ring_height = 405;
    at.button_left = 45, at.button_top = 30, at.button_width = 540, at.button_height = 345;
    at.caption_left = -30, at.caption_top = -195, at.caption_width = 690, at.caption_height = 195;
    return at;
}

}  // namespace

PanelSizeMode PanelSizeModeOf(int height) {
    if (height < 5300) return PanelSizeMode::Compact;
    if (height <= 5700) return PanelSizeMode::Pills;
    return PanelSizeMode::Full;
}

// --- The window ---------------------------------------------------------------------------------------

frmSRV::frmSRV(Station& station, ChannelPanels& panels)
    : PanelWindow(station, ViewKindId::ServerView, "frmSRV", kPanelWidth, kPanelCompact, kPanelBack),
      transport(*this, TransportLayout(), false, *this),
      timeStart(station.loop(), 1, false),
      timeProg(station.loop(), 400, false),
      timeWARNING(station.loop(), 500, false),
      timeContBut(station.loop(), 250, false),
      timeChase(station.loop(), 250, false),
      timePLREV(station.loop(), 250, false),
      timeDropPlay(station.loop(), kPlayAfterLoadLimitMs, false),
      timeCrash(station.loop(), kCrashNoticeLimitMs, false),
      panels_(panels),
      server_(panels.server()) {
    SetKeyPreview(true);
    StyleControls();

    WirePanelTitleBar(*this, TitleBar(), [this] { imgSIZE_Click(1); }, [this] { imgSIZE_Click(2); });
    chooser_.Wire();
    transport.RepeatTransportClicks();
    for (int i = 0; i <= 3; ++i) {
        UpDownSV(i).OnUpClick = [this, i] { UpDownSV_Step(i, true); };
        UpDownSV(i).OnDownClick = [this, i] { UpDownSV_Step(i, false); };
    }
    txtFocus.OnKeyUp = [this](int&, int) { txtFocus.SetText(""); };
    // A click on the window's background (or the lower background and the meters) gives the
    // keyboard back to the panel's key map, unless the sub clip's kill-date calendar is open: that
    // holds the keyboard until it is closed (the click on the date that opened it reaches the
    // background as well).
    for (platform::Control* c : {static_cast<platform::Control*>(this), static_cast<platform::Control*>(&imgBottomBack),
                                 static_cast<platform::Control*>(&picMeter)})
        c->OnClick = [this] {
            if (!marks_->KillDateOpen()) txtFocus.SetFocus();
        };
    timeStart.OnTimer = [this] { timeStart_Timer(); };
    timeProg.OnTimer = [this] { timeProg_Timer(); };
    timeWARNING.OnTimer = [this] { timeWARNING_Timer(); };
    timeContBut.OnTimer = [this] { timeContBut_Timer(); };
    timeChase.OnTimer = [this] { timeChase_Timer(); };
    knob_ = std::make_unique<PanelKnob>(
        station, server_, panels_.knob_shared(), imgKNOB, txtCUE, txtFocus, *this);
    timePLREV.OnTimer = [this] { timePLREV_Timer(); };
    timeDropPlay.OnTimer = [this] { timeDropPlay_Timer(); };
    timeCrash.OnTimer = [this] { timeCrash_Timer(); };
    const auto click = [](platform::Control& c, std::function<void()> f) { c.OnClick = std::move(f); };
    for (int k = 1; k <= 6; ++k) {
        click(shMenu(k), [this, k] { MenuPress(k); });
        click(lblMenu(k), [this, k] { MenuPress(k); });
    }
    // Each mode key is its face with the caption lying on it: a click on the face above or below
    // the caption presses the key as well.
    for (int i = 1; i <= kModeButtons; ++i) {
        const auto press = [this, i] { btMode_Click(i == 1 ? kSearchModeShuttle : i == 2 ? kSearchModeJog : kSearchModeVar); };
        click(lblMode(i), press);
        click(shMode(i), press);
    }

    faders_ = std::make_unique<AudioFaders>(
        station, server_, panels_.fader_tables(), *this,
        *this, 6405, 3420, 5460, 345);
    marks_ = std::make_unique<PanelMarks>(
        station, server_, panels_.sub_clips(), *this, lblMarkIn, lblMarkOut, *knob_,
        *this);
    keys_ = std::make_unique<PanelKeys>(station, panels_, *this, *marks_);
    // Key preview hands every key typed anywhere on the panel to the map first, once; the focus
    // box therefore does not hand its keys on again.
    // An arrow or page key struck in the channel combo is a list key to the operator who just
    // picked a channel there, never the map's transport key: Down would play that channel.
    OnKeyDown = [this](int& key_code, int shift) {
        if (ActiveControl() == &cmbCH && platform::IsNavigationKey(key_code)) return;
        keys_->KeyDown(key_code, shift);
    };
    OnKeyPress = [this](int& key_ascii) { keys_->KeyPress(key_ascii); };

    WireClipDrop(*this);

    presenter_ = std::make_unique<ChannelPanelPresenter>(station.decoders(), *this, 0);
}

frmSRV::~frmSRV() = default;

bool frmSRV::HostChannelLocked(int channel) const { return panels_.menu().ChannelLocked(channel); }

void frmSRV::FocusHost() { txtFocus.SetFocus(); }

void frmSRV::HostButtonPressed() { timeContBut.Restart(); }

std::string frmSRV::HostShownId() const { return lblID.Caption(); }

int frmSRV::Channel() const { return st_.views().Selection(ViewKindId::ServerView, Slot()); }

const std::string& frmSRV::ChannelLabel(int channel) const {
    static const std::string none;
    if (channel < 0 || channel >= kServerChannelCount) return none;
    return st_.settings().channels.ChannelLabel[static_cast<size_t>(channel)];
}

void frmSRV::StyleControls() {
    StylePanelTitleBar(TitleBar());
    imgSIZE(1).SetToolTipText("Full panel");
    imgSIZE(2).SetToolTipText("Channel pills");

    // Time code: amber digits on a black window, the operator's main reading.
    StyleTimecodeWindow(shTCBack, lblTC);
    StylePanelText(lblRemCap, 7, kCaptionGrey);
    lblRemCap.Move(3735, 405, 1500, 210);
    StylePanelText(lblDurRem, 13, kValueText, true, platform::Alignment::Left, "Courier New");
    lblDurRem.Move(3735, 645, 1740, 405);

    // Lamps, two columns of two.
    const auto lamp = [](platform::Shape& s, platform::Label& l, int left, int top) {
        s.SetFilled(true);
        s.SetBorderColor(Rgb(12, 12, 12));
        s.SetFillColor(kLightGrey);
        s.Move(left, top + 30, 165, 165);
        StylePanelText(l, 7, kValueText, true);
        l.Move(left + 225, top, 1000, 225);
    };
    lamp(shKey, lblKEY, 5520, 420);
    lamp(shServo, lblSERVO, 5520, 705);
    lamp(shProtect, lblPROTECT, 6660, 420);
    StylePanelText(lblEECap, 7, kValueText, true);
    lblEECap.Move(6660, 705, 420, 225);
    StylePanelText(lblEE, 8, Rgb(120, 220, 255), true);
    lblEE.Move(7080, 690, 600, 240);

    // The loaded clip.
    const auto field = [](platform::Label& cap, platform::Label& value, int left, int cap_width, int width, int top) {
        StylePanelText(cap, 7, kCaptionGrey);
        cap.Move(left, top + 30, cap_width, 210);
        StylePanelText(value, 9, kValueText, true);
        value.Move(left + cap_width, top, width, 285);
    };
    field(lblIDCap, lblID, 90, 480, 2940, 1140);
    // An ID of a long-ID domain has up to 32 characters: one line, drawn smaller where it is
    // wider than the label, so that it is read whole.
    lblID.SetWordWrap(false);
    lblID.SetFitFloor(kSmallestPanelText);
    field(lblDesCap, lblDes, 3540, 930, 3240, 1140);
    field(lblSomCap, lblSom, 90, 600, 1320, 1440);
    field(lblEomCap, lblEom, 2040, 600, 1320, 1440);
    field(lblDurCap, lblDur, 3990, 720, 1320, 1440);
    for (platform::Label* l : std::initializer_list<platform::Label*>{&lblSom, &lblEom, &lblDur}) l->SetFont(PanelFont(9, true, "Courier New"));
    StylePanelText(lblDF, 8, Rgb(120, 220, 255), true, platform::Alignment::Center);
    lblDF.Move(6780, 1440, 900, 285);

    // Progress, warning and next event.
    picPROG.SetBorderStyle(0);
    picPROG.SetBackColor(platform::kBlack);
    picPROG.Move(90, 1785, 2730, 225);
    StylePanelText(lblWARNING, 9, Rgb(255, 60, 50), true, platform::Alignment::Center);
    lblWARNING.Move(2910, 1755, 2370, 285);
    lblWARNING.SetVisible(false);
    StylePanelText(lblNextCap, 7, kCaptionGrey);
    lblNextCap.Move(5310, 1800, 1245, 210);
    StylePanelText(lblNext, 9, kCountdownCyan, true, platform::Alignment::Left, "Courier New");
    lblNext.Move(6540, 1755, 1230, 285);

    // Transport buttons, each on its tally ring under its caption.
    transport.StyleTransportStrip({});
    // The two symbols the picture list has no drawing for, drawn as text on their keys.
    StylePanelText(transport.lblStartSym, 10, Rgb(230, 230, 230), true, platform::Alignment::Center, "DejaVu Sans");
    transport.lblStartSym.SetCaption("|\u25C0\u25C0");
    transport.lblStartSym.Move(transport.btStart.Left(), transport.btStart.Top() + 30, transport.btStart.Width(), 285);
    StylePanelText(transport.lblPlRevSym, 10, Rgb(40, 200, 60), true, platform::Alignment::Center, "DejaVu Sans");
    transport.lblPlRevSym.SetCaption("\u25C0");
    transport.lblPlRevSym.Move(transport.btPlRev.Left(), transport.btPlRev.Top() + 30, transport.btPlRev.Width(), 285);
    for (platform::Label* l : {&transport.lblStartSym, &transport.lblPlRevSym}) l->SetMousePointer(platform::kPointerHand);

    // The knob with its direction lamps and mode buttons, beside the meters.
    imgKNOB.SetStretch(true);
    imgKNOB.SetPicture(platform::kPicKnob);
    imgKNOB.SetToolTipText("Jog / shuttle");
    imgKNOB.Move(5700, 2085, 780, 780);
    int lamp_left = 5805;
    for (platform::Shape* s : {&imgSLL, &imgSLM, &imgSLR}) {
        s->SetFilled(true);
        s->SetBorderColor(Rgb(10, 10, 10));
        s->SetFillColor(Rgb(50, 52, 56));
        s->Move(lamp_left, 2910, 150, 150);
        lamp_left += 210;
    }
    for (int i = 1; i <= kModeButtons; ++i) {
        platform::Shape& s = shMode(i);
        s.SetShape(platform::ShapeKind::RoundedRectangle);
        s.SetFilled(true);
        s.SetFillColor(Rgb(60, 62, 68));
        s.SetBorderColor(Rgb(10, 10, 10));
        s.Move(5265 + (i - 1) * 525, 3120, 495, 255);
        StylePanelText(lblMode(i), 6, kValueText, true, platform::Alignment::Center);
        lblMode(i).SetCaption(kModeCaptions[i]);
        lblMode(i).Move(5265 + (i - 1) * 525, 3135, 495, 225);
        lblMode(i).SetMousePointer(platform::kPointerHand);
    }

    // Meters (scale -50 at the foot, 0 at the top).
    picMeter.SetBorderStyle(0);
    picMeter.SetBackColor(Rgb(8, 8, 10));
    picMeter.Move(6960, 2085, 735, 1860);
    StylePanelText(lblMeterScale(1), 6, kCaptionGrey, false, platform::Alignment::Right);
    lblMeterScale(1).SetCaption("0");
    lblMeterScale(1).Move(6540, 2085, 390, 195);
    StylePanelText(lblMeterScale(2), 6, kCaptionGrey, false, platform::Alignment::Right);
    lblMeterScale(2).SetCaption("-50");
    lblMeterScale(2).Move(6540, 3750, 390, 195);

    // Soft menu.
    StylePanelText(lblMenu(0), 7, kCaptionGrey, true);
    lblMenu(0).Move(90, 3300, 3000, 210);
    for (int k = 1; k <= 6; ++k) {
        const int left = 90 + (k - 1) * 1050;
        platform::Shape& s = shMenu(k);
        s.SetShape(platform::ShapeKind::RoundedRectangle);
        s.SetFilled(true);
        s.SetFillColor(Rgb(70, 84, 104));
        s.SetBorderColor(Rgb(10, 10, 10));
        s.Move(left, 3495, 990, 360);
        StylePanelText(lblMenu(k), 8, platform::kWhite, true, platform::Alignment::Center);
        lblMenu(k).Move(left, 3550, 990, 255);
        lblMenu(k).SetMousePointer(platform::kPointerHand);
    }
    StylePanelText(lblCRASH, 9, Rgb(255, 60, 50), true, platform::Alignment::Center);
    lblCRASH.Move(90, 3270, 6300, 270);
    lblCRASH.SetVisible(false);

    // Channel choice.
    StylePanelText(lblCHCap, 7, kCaptionGrey);
    lblCHCap.Move(90, 3975, 900, 210);
    txtFocus.Move(-3000, 0, 300, 285);

    // Below the split: the pills, or the cue box.
    StylePanelSplit(lineSplit, imgBottomBack);
    imgBottomBack.Move(0, kSplitTop + 15, kPanelWidth, 1095);
    chooser_.Style(kSplitTop + 270);
    StylePanelText(lblCUECap, 8, kValueText, true);
    lblCUECap.Move(90, kSplitTop + 300, 480, 240);
    txtCUE.SetFont(PanelFont(11, true, "Courier New"));
    txtCUE.SetText(std::string(kEmptyTimecode));
    txtCUE.Move(600, kSplitTop + 240, 1800, 360);
    const char* spin_tips[4] = {"Hours", "Minutes", "Seconds", "Frames"};
    // Each spinner an up arrow over a down arrow, as tall as the cue box and a little more, so
    // that both arrows are buttons a pointer hits (side by side in the room of four they were
    // slivers a few pixels wide).
    for (int i = 0; i <= 3; ++i) {
        UpDownSV(i).SetOrientation(0);
        UpDownSV(i).SetToolTipText(spin_tips[i]);
        UpDownSV(i).Move(2460 + i * 330, kSplitTop + 180, 300, 480);
    }
    StylePanelText(lblMarkIn, 9, kValueText, true, platform::Alignment::Left, "Courier New");
    lblMarkIn.Move(3840, kSplitTop + 285, 1740, 285);
    lblMarkIn.SetToolTipText("Mark in");
    StylePanelText(lblMarkOut, 9, kValueText, true, platform::Alignment::Left, "Courier New");
    lblMarkOut.Move(5700, kSplitTop + 285, 1740, 285);
    lblMarkOut.SetToolTipText("Mark out");
}

// --- Load, unload, activation, size -----------------------------------------------------------------

void frmSRV::Form_Load() {
    st_.dialogs().AddSettingsListener(this);
    Move(Left(), Top(), Width(), kPanelCompact);
    const StringTable& texts = StringTable::Station();
    lblCRASH.SetCaption(std::string(texts.Text(kTextStartingCrashRecord)));
    lblWARNING.SetCaption(std::string(texts.Text(kTextNoCommunication)));
    FontsChanged();
    ShowMainMenuCaptions();
    lblMarkIn.Show(Timecode::Blank(Standard()));
    lblMarkOut.Show(Timecode::Blank(Standard()));
    marks_->Load();
    Layout();
    timeStart.SetEnabled(true);
    // The refresh timers tick on their interval's grid of the clock, so that the open panels
    // (and the QC view) refresh in one wake-up.
    timeProg.EnableOnGrid();
    timeWARNING.EnableOnGrid();
}

void frmSRV::timeStart_Timer() {
    timeStart.SetEnabled(false);
    const int slot = Slot();
    if (slot < 1 || slot > 12) return;
    if (Channel() == 0) st_.views().SetSelection(ViewKindId::ServerView, slot, 1);
    const int c = Channel();
    ServerLink& link = server_.link;
    link.ForgetCachedID(c);
    panels_.menu().StartPanel(slot, *this);
    SetPage(1);
    lblFORM.SetCaption(ChannelLabel(c));
    chooser_.FillCombo();
    ShowKeyLock();
    ShowMarks();
    // The knob's mode follows what the channel does now: shuttle unless it jogs or runs at a
    // variable speed.
    int mode = kSearchModeShuttle;
    if (const ChannelState* state = server_.View(c).state) {
        if (state->Jog) mode = kSearchModeJog;
        if (state->VarSpeed) mode = kSearchModeVar;
    }
    link.jog_shuttle().SetSearchMode(slot, mode);
    presenter_ = std::make_unique<ChannelPanelPresenter>(server_.decoders, *this, slot);
    presenter_->Show(c);
    faders_->Show(c);
    presenter_->ShowNothingLoaded();
    marks_->ShowChannel();   // the channel's own marks, over the emptied clip fields
    presenter_->ShowTimecode();
    presenter_->PaintChannelButtons();
    started_ = true;
    link.SendChannelCommand(c, server_command::kAudioCount, 0, false);
    // A new panel becomes the active window before its first tick has chosen its channel; the
    // activation found none to drive. What the active panel shows is what the controller drives:
    // it takes the controller now, as an activation on the channel would have.
    if (IsActive() && c >= 1) TakeSearchKnob();
    timeProg_Timer();
}

void frmSRV::Form_Unload() {
    if (const int slot = Slot(); slot >= 1 && slot <= 12 && panels_.menu().Panel(slot) == this) panels_.menu().ClosePanel(slot);
    for (platform::Timer* t : {&timeStart, &timeProg, &timeWARNING, &timeContBut, &timeChase, &timePLREV, &timeCrash})
        t->SetEnabled(false);
    EndPlayAfterLoad();
    marks_->Unload();
    record_left_held_ = false;
    if (knob_) knob_->Stop();
    if (faders_) faders_->Stop();
    if (presenter_) presenter_->Show(0);
    st_.dialogs().RemoveSettingsListener(this);
    ReleaseSearchKnob();
}

PanelTitleBar frmSRV::TitleBar() { return {picFORM, imgFORM, lblFORM, imgSIZE(1), imgSIZE(2), imgEXIT}; }

void frmSRV::Form_Activate() {
    ShowTitleActive(true);
    const int c = Channel();
    RedrawTitleCaption(ChannelLabel(c));
    if (c >= 1) {
        TakeSearchKnob();
    }
}

void frmSRV::Form_Deactivate() {
    ShowTitleActive(false);
    const int c = Channel();
    RedrawTitleCaption(ChannelLabel(c));
    ReleaseSearchKnob();
}

void frmSRV::Layout() {
    const int w = Width();
    LayoutPanelTitleBar(TitleBar(), {kTitleHeight, 1200, 45, 30, 720}, w, Height());
    lblFORM.Move(120, 22, std::max(0, w - 1440), 270);
    const PanelSizeMode mode = PanelSizeModeOf(Height());
    const bool pills = mode == PanelSizeMode::Pills;
    const bool full = mode == PanelSizeMode::Full;
    chooser_.ShowPills(pills);
    for (platform::Control* c : {static_cast<platform::Control*>(&txtCUE), static_cast<platform::Control*>(&lblCUECap),
                                 static_cast<platform::Control*>(&lblMarkIn), static_cast<platform::Control*>(&lblMarkOut)})
        c->SetVisible(full);
    for (int i = 0; i <= 3; ++i) UpDownSV(i).SetVisible(full);
    marks_->Layout(full, w);
    lineSplit.SetVisible(mode != PanelSizeMode::Compact);
    lineSplit.SetPoints(0, kSplitTop, w, kSplitTop);
    imgBottomBack.SetVisible(mode != PanelSizeMode::Compact);
    if (mode != PanelSizeMode::Compact) imgBottomBack.Move(0, kSplitTop + 15, w, full ? 1365 : 1095);
    // The size buttons show which way they would take the panel.
    const int one = full ? kPictureSizeLarger : kPictureSizeSmaller;
    const int two = pills ? kPictureSizeLarger : kPictureSizeSmaller;
    imgSIZE(1).SetPicture(one == kPictureSizeLarger ? platform::kPicArrowUp : platform::kPicArrowDown);
    imgSIZE(2).SetPicture(two == kPictureSizeLarger ? platform::kPicArrowUp : platform::kPicArrowDown);
    size_picture_[1] = one;
    size_picture_[2] = two;
}

void frmSRV::imgSIZE_Click(int button) {
    const int h = Height();
    int target = h;
    if (button == 1) target = h > 6000 ? kPanelCompact : kPanelFull;
    if (button == 2) target = h == kPanelPills ? kPanelCompact : kPanelPills;
    Move(Left(), Top(), Width(), target);
}

// --- Channels ------------------------------------------------------------------------------------------

void frmSRV::UPPILL() {
    chooser_.ShowLitPill();
    lblFORM.SetCaption(ChannelLabel(Channel()));
}

void frmSRV::SV_CHANGE() {
    if (!Loaded() || !started_) return;
    const int c = Channel();
    ServerLink& link = server_.link;
    link.ForgetCachedID(c);
    UPPILL();
    ShowKeyLock();
    chooser_.ShowInCombo(c);
    StopChannelWork();
    presenter_->Show(c);
    faders_->Show(c);
    presenter_->ShowNothingLoaded();
    marks_->ShowChannel();   // the channel's own marks, over the emptied clip fields
    presenter_->ShowTimecode();
    presenter_->PaintChannelButtons();
    link.SendChannelCommand(c, server_command::kAudioCount, 0, false);
    TakeSearchKnob();
}

void frmSRV::StopChannelWork() {
    timePLREV.SetEnabled(false);
    timeChase.SetEnabled(false);
    if (knob_) knob_->Stop();
    // The crash notice tells of the channel it was started on, whose recording no longer reaches
    // this panel: left up, it would refuse Ctrl+Alt+Q on the channel shown now. A crash record
    // still starting is not asked again when the panel comes back to its channel.
    timeCrash.SetEnabled(false);
    HideCrashNotice();
    // The record gesture was armed (the left button held on Rec, or Ctrl+Q) for the channel shown
    // then: a right press on Rec must not record the channel the panel shows now.
    record_left_held_ = false;
}

void frmSRV::ChooserPillChosen(int channel, bool double_click) {
    st_.views().SetSelection(ViewKindId::ServerView, Slot(), static_cast<int16_t>(channel));
    SV_CHANGE();
    // A double click also takes the panel down to its compact size.
    if (double_click) Move(Left(), Top(), Width(), kPanelCompact);
}

void frmSRV::ChooserComboChosen(int c) {
    if (!started_) return;
    st_.views().SetSelection(ViewKindId::ServerView, Slot(), static_cast<int16_t>(c));
    ServerLink& link = server_.link;
    link.ForgetCachedID(c);
    ShowKeyLock();
    ShowMarks();
    TakeSearchKnob();
    UPPILL();
    StopChannelWork();
    presenter_->Show(c);
    faders_->Show(c);
    presenter_->ShowNothingLoaded();
    marks_->ShowChannel();   // the channel's own marks, over the emptied clip fields
    presenter_->ShowTimecode();
    presenter_->PaintChannelButtons();
    link.SendChannelCommand(c, server_command::kAudioCount, 0, false);
}

void frmSRV::ShowKeyLock() {
    const int c = Channel();
    const bool locked = c >= 0 && c < kServerChannelCount && st_.settings().channels.ChannelKeyLock[static_cast<size_t>(c)];
    shKey.SetFillColor(KeyLockColour(locked));
}

void frmSRV::ShowMarks() {
    const ChannelLinkRecord* r = server_.View(Channel()).record;
    if (!r) return;
    if (r->ChannelMarkIn.TextLength() == 11) lblMarkIn.Show(r->ChannelMarkIn);
    if (r->ChannelMarkOut.TextLength() == 11) lblMarkOut.Show(r->ChannelMarkOut);
}

void frmSRV::Relabel() {
    relabel_ = false;
    lblFORM.SetCaption(ChannelLabel(Channel()));
    chooser_.ShowPillCaptions();
    chooser_.FillCombo();
    ShowKeyLock();
}

void frmSRV::FontsChanged() {
    const platform::Font f = IdReadoutFont(st_.settings().general);
    lblID.SetFont(f);
    lblDes.SetFont(f);
}

void frmSRV::ShowMainMenuCaptions() {
    const ChannelMenuCaptions main = ChannelMenuPageCaptions(kMainMenuPage);
    lblMenu(0).SetCaption(main.title);
    for (int k = 1; k <= 6; ++k) lblMenu(k).SetCaption(main.buttons[static_cast<size_t>(k)]);
}

// A press on a soft-menu button or its caption: the menu checks it and runs it 250 ms later.
void frmSRV::MenuPress(int button) {
    const int slot = Slot();
    if (slot < 1 || slot > 12 || panels_.menu().Panel(slot) != this) return;
    panels_.menu().PreCue = PreCueOf(st_.settings().general, StandardOf(st_.settings().general.VideoStandardPal)).Text();
    panels_.menu().Press(slot, button);
}

void frmSRV::SetMenuCaption(int index, std::string_view text) {
    if (index >= 0 && index <= 6) lblMenu(index).SetCaption(std::string(text));
}

void frmSRV::SetMenuPicture(int button, int picture) {
    if (button < 1 || button > 6) return;
    menu_picture_[static_cast<size_t>(button)] = picture;
    // The button looks pressed while its press waits to run.
    const int page = panels_.menu().ChannelMenuPage[static_cast<size_t>(Slot() >= 1 && Slot() <= 12 ? Slot() : 0)];
    const bool pressed = picture != 0 && picture == ChannelMenuPressedPicture(page);
    shMenu(button).SetFillColor(pressed ? Rgb(150, 170, 200) : Rgb(70, 84, 104));
}

std::string frmSRV::Caption(ViewControl control) const { return Text(control, 0); }

Timecode frmSRV::ShownTimecode(ViewControl control) const {
    const TimecodeLabel* l = const_cast<frmSRV*>(this)->TimecodeLabelOf(control);
    return l ? l->Value() : Timecode::Blank(Standard());
}

void frmSRV::ShowTimecode(ViewControl control, const Timecode& timecode) { SetTimecode(control, 0, timecode); }

// The external controller drives what this panel shows: the knob's panel and the active device.
void frmSRV::TakeSearchKnob() {
    st_.views().handover().SearchKnobPanel = static_cast<int16_t>(Slot());
    SelectActiveDevice();
}

void frmSRV::SelectActiveDevice() {
    const int c = Channel();
    if (c >= 1) panels_.SelectActiveChannel(c);
}

// --- The cue box's spinners ------------------------------------------------------------------------------

void frmSRV::UpDownSV_Step(int spinner, bool up) {
    if (spinner < 0 || spinner > 3) return;
    const VideoStandard vs = StandardOf(server_.link.StationConfig().video_standard_pal);
    // The box's text and the spinner's step, read as values; the box shows the result (kept by
    // the box's edit guard) and the channel is cued to it, as at a key released in the box.
    const Timecode next = CalcTimecode(vs, TimecodeOperand(vs, txtCUE.Text()), TimecodeOperand(vs, kCueSteps[spinner]),
                                       up ? TimecodeOp::Add : TimecodeOp::Subtract);
    knob_->SetCueText(next.Text());
    knob_->CueFromCueBox();
}

// --- The transport's timers (the buttons themselves: channel_panel_transport.cpp) -------------------------

void frmSRV::timeContBut_Timer() {
    timeContBut.SetEnabled(false);
    SetMomentary(2, panel_picture::kStartRest);
    SetMomentary(7, panel_picture::kEjectRest);
    SetMomentary(6, panel_picture::kEndRest);
    SetMomentary(3, panel_picture::kFrRevRest);
    SetMomentary(5, panel_picture::kFrFwRest);
    marks_->ReleaseAll();
}

void frmSRV::timeChase_Timer() {
    timeChase.SetEnabled(false);
    const int c = Channel();
    if (!MayCommandQuietly(c)) return;
    server_.link.SendChannelCommand(c, server_command::kEeOff, 0, false);
    server_.link.SendChannelCommand(c, server_command::kPlay, 0, false);
}

// A crash record that has not started by now never will (the link gave up on it): its notice goes,
// so that Ctrl+Alt+Q, which it refuses, works again.
void frmSRV::timeCrash_Timer() {
    timeCrash.SetEnabled(false);
    HideCrashNotice();
}

void frmSRV::HideCrashNotice() {
    crash_until_recording_ = false;
    lblCRASH.SetVisible(false);
}

// The record command has gone, but until the channel's status says it records, Ctrl+Alt+Q struck
// again would start a second crash record (the key is only ignored on a recording channel): the
// notice, which refuses the key on this panel, stays until then (or until its limit).
void frmSRV::KeepCrashNoticeUntilRecording() {
    const ChannelState* state = server_.View(Channel()).state;
    if (!lblCRASH.Visible() || (state && state->Recording)) {
        HideCrashNotice();
        return;
    }
    crash_until_recording_ = true;
}

void frmSRV::timePLREV_Timer() {
    const int c = Channel();
    if (!MayCommandQuietly(c)) {
        timePLREV.SetEnabled(false);
        return;
    }
    SendPanelBlock(c, server_command::kReversePlayPoll, ProtectCopy::Play);
}

// --- The status timers ---------------------------------------------------------------------------------------

void frmSRV::timeProg_Timer() {
    const int c = Channel();
    const int n = ProgressSegments(ChannelProgress(server_.link, server_.decoders, c));
    // The bar is drawn again only when a segment more or less is lit.
    if (n != progress_lit_) {
        progress_lit_ = n;
        picPROG.Cls();
        for (int i = 1; i <= 90; ++i)
            picPROG.DrawLine(30 * i - 15, 15, 30 * i - 15, 205, i <= n ? kProgressLit : kProgressUnlit, 1);
    }
    if (relabel_) Relabel();
}

void frmSRV::timeWARNING_Timer() {
    const int c = Channel();
    ServerLink& link = server_.link;
    const ChannelLinkRecord* r = server_.View(c).record;
    if (crash_until_recording_) {
        const ChannelState* state = server_.View(c).state;
        if (!lblCRASH.Visible() || (state && state->Recording)) HideCrashNotice();
    }
    if (r && r->ChannelOnline) {
        if (lblWARNING.Visible()) lblWARNING.SetVisible(false);
    } else if (r) {
        if (!lblWARNING.Visible()) {
            lblWARNING.SetCaption(std::string(StringTable::Station().Text(kTextNoCommunication)));
            lblWARNING.SetVisible(true);
        } else {
            lblWARNING.SetVisible(false);
        }
        // Once per outage: the buttons and lamps go idle until the channel answers again. The
        // link may have forgotten the channel's state already when it marked it off line; the
        // panel still shows what it drew before, so it repaints once either way.
        const bool stale = link.IdleSilentChannel(c);
        if ((stale || !outage_painted_) && presenter_) presenter_->PaintChannelButtons();
        outage_painted_ = true;
    }
    if (r && r->ChannelOnline) outage_painted_ = false;

    const std::string countdown = panels_.NextEventCountdown(c);
    if (lblNext.Caption() != countdown) lblNext.SetCaption(countdown);
    // The colour alternates each tick: under a limit it blinks red or yellow against cyan.
    if (lblNext.ForeColor() != kCountdownCyan) {
        lblNext.SetForeColor(kCountdownCyan);
    } else if (countdown.rfind("--", 0) != 0 && countdown.size() >= 2) {
        const int hours = std::atoi(countdown.substr(0, 2).c_str());
        const GeneralSettings& g = st_.settings().general;
        if (hours < g.EventBaseRedTime) lblNext.SetForeColor(kRed);
        else if (hours < g.EventBaseYellowTime) lblNext.SetForeColor(kYellow);
    }
    const std::string tip = "Next Event Today =" + panels_.ChannelNextEvent(c);
    if (lblFORM.ToolTipText() != tip) lblFORM.SetToolTipText(tip);
}

// --- ViewControls ---------------------------------------------------------------------------------------------

platform::Label* frmSRV::LabelOf(ViewControl control, int index) {
    if (platform::Label* l = PanelLabelOf(*this, control, index)) return l;
    return control != ViewControl::lblTC && marks_ ? marks_->TimecodeLabelOf(control) : nullptr;
}

VideoStandard frmSRV::Standard() const { return StandardOf(server_.link.StationConfig().video_standard_pal); }

TimecodeLabel* frmSRV::TimecodeLabelOf(ViewControl control) {
    if (TimecodeLabel* t = PanelTimecodeLabelOf(*this, control)) return t;
    return marks_ ? marks_->TimecodeLabelOf(control) : nullptr;
}

void frmSRV::SetCaption(ViewControl control, int index, std::string_view text) {
    ShowPanelText(TimecodeLabelOf(control), LabelOf(control, index), text, Standard());
    // The whole ID is in the label's tip as well, for an ID too wide for the label even at its
    // smallest size.
    if (control == ViewControl::lblID) lblID.SetToolTipText(lblID.Caption());
    if (marks_) marks_->CaptionChanged(control);
}

void frmSRV::SetTimecode(ViewControl control, int index, const Timecode& timecode) {
    TimecodeLabel* t = TimecodeLabelOf(control);
    if (!t) {
        SetCaption(control, index, timecode.Text());
        return;
    }
    t->Show(timecode);
    if (marks_) marks_->CaptionChanged(control);
}

std::string frmSRV::Text(ViewControl control, int index) const {
    if (platform::Label* l = const_cast<frmSRV*>(this)->LabelOf(control, index)) return l->Caption();
    return "";
}

std::optional<int> frmSRV::AdmitTransport() {
    const int c = Channel();
    // The guard's question holds the panel while the controller may switch it: the answer was
    // for c, so nothing goes when the panel shows another channel by then.
    if (!MayCommand(c, false) || Channel() != c) return std::nullopt;
    return c;
}

const ChannelState* frmSRV::TransportState(int channel) const { return server_.View(channel).state; }

int frmSRV::TransportSearchMode() const { return server_.link.jog_shuttle().SearchMode(Slot()); }

void frmSRV::SetPicture(ViewControl control, int index, int picture) {
    if (index != 0) return;
    pictures_.Set(control, index, picture);
    if (PaintDirectionLamp(control, picture, imgSLL, imgSLM, imgSLR)) return;
    if (transport.PaintTransportRing(control, PanelRingColour(picture))) return;
    switch (control) {
        case ViewControl::btSH:
        case ViewControl::btJog:
        case ViewControl::btVar: {
            const int i = control == ViewControl::btSH ? 1 : control == ViewControl::btJog ? 2 : 3;
            shMode(i).SetFillColor(PanelModeColour(picture));
            if (picture != panel_picture::kModePressed)
                lblMode(i).SetForeColor(picture == button_picture::kModeOn ? platform::kBlack : kValueText);
            break;
        }
        default: break;
    }
}

int frmSRV::Picture(ViewControl control, int index) const { return pictures_.Get(control, index); }

void frmSRV::SetFillColor(ViewControl control, int, platform::Color color) {
    if (control == ViewControl::shServo) shServo.SetFillColor(color);
    if (control == ViewControl::shProtect) shProtect.SetFillColor(color);
}

void frmSRV::SetVisible(ViewControl, int, bool) {
    // The two-channel cover and the faders of the fader area are not on this panel's face.
}

void frmSRV::SetTop(ViewControl, int, int) {}

void frmSRV::SetValue(ViewControl, int, int) {}

void frmSRV::DrawLine(ViewControl control, int, int x1, int y1, int x2, int y2, platform::Color color) {
    if (control != ViewControl::picMeter) return;
    DrawPanelMeterLine(picMeter, 1800, x1, y1, x2, y2, color);
}

std::optional<uint64_t> frmSRV::DrawingRevision(ViewControl control, int index) const {
    if (control != ViewControl::picMeter || index != 0) return std::nullopt;
    return picMeter.DrawingRevision();
}

void frmSRV::SetTimerEnabled(ViewControl control, int, bool enabled) {
    if (control == ViewControl::timePLREV) timePLREV.SetEnabled(enabled);
}

}  // namespace qvx
