/*
 * Turns each edit of an on-screen time code into a cue command for one unit. Key releases, spinner
 * clicks and the two preset buttons all end in SendFastCue, which checks the operator's privilege
 * and passes the field's text on through SendToChannel or SendToDeck. Reload works the other way:
 * it copies the unit's own time code into the field and the Home button and sends nothing. The
 * target is read from the hand-over at each use, not stored.
 */
#include "panels/fast_cue_dialog.h"

#include "channel_views/channel_menu.h"
#include "core/device_link_protocol.h"
#include "core/string_table.h"
#include "core/text_utils.h"
#include "core/timecode.h"
#include "core/users.h"
#include "device_link/device_roles.h"
#include "panel_kit/panel_parts.h"
#include "panels/channel_panels.h"
#include "server_link/server_command.h"
#include "server_link/server_link.h"
#include "station/station.h"

namespace qvx {

namespace {

constexpr int kClientWidth = 4200;
constexpr int kClientHeight = 2280;
constexpr const char* kSteps[4] = {"01:00:00;00", "00:01:00;00", "00:00:01;00", "00:00:00;01"};
constexpr const char* kStepCaptions[4] = {"H", "M", "S", "F"};
constexpr const char* kStepTips[4] = {"Hours", "Minutes", "Seconds", "Frames"};

// 9-pin cue-up with data: 24 31 followed by the time code (frames, seconds, minutes, hours).
std::string FastCueBlock(const std::string& timecode) {
    // The BCD bytes follow the command header raw: 01:02:03;04 appends 04 03 02 01. No checksum is
    // added here: SendToDeck appends one, SendToChannel passes the block on without.
    std::string block = server_command::kCueAt.Block();
    for (uint8_t b : TimecodeToBcd(timecode, false)) block.push_back(static_cast<char>(b));
    return block;
}

}  // namespace

frmCUE::frmCUE(Station& station, ChannelPanels& panels)
    : platform::Form(station.desktop(), "frmCUE"), st_(station), panels_(panels), server_(panels.server()), field_(station, server_, txtCUE) {
    SetCaption(std::string(StringTable::Station().Text(kTextFastCue)));
    StyleDialogWindow(*this, kClientWidth, kClientHeight);
    BuildDialogTitleBar(*this, TitleBar(), kClientWidth, [this] { Unload(); });

    lblLabel.SetTransparent(true);
    lblLabel.SetForeColor(panel_colour::kValueText);
    lblLabel.SetFont(PanelFont(10, true));
    lblLabel.SetWordWrap(false);
    lblLabel.Move(120, 420, kClientWidth - 240, 285);

    BuildTimecodeBox(txtCUE, 780, "Type a time code: the unit cues at each key");
    for (int i = 0; i <= 3; ++i) {
        UpDownSV(i).SetOrientation(0);   // up and down arrows
        UpDownSV(i).SetToolTipText(kStepTips[i]);
        UpDownSV(i).Move(2760 + i * 345, 780, 300, 480);
        // The index is captured by value, so each arrow keeps its own unit of time after the loop
        // variable is gone.
        UpDownSV(i).OnUpClick = [this, i] { UpDownSV_Step(i, true); };
        UpDownSV(i).OnDownClick = [this, i] { UpDownSV_Step(i, false); };
        platform::Label& cap = lblStep(i);
        cap.SetCaption(kStepCaptions[i]);
        cap.SetTransparent(true);
        cap.SetForeColor(panel_colour::kCaptionGrey);
        cap.SetFont(PanelFont(7, true));
        cap.SetAlignment(platform::Alignment::Center);
        cap.Move(2760 + i * 345, 1290, 300, 210);
    }
    const auto preset = [](platform::Label& cap, platform::CommandButton& button, int left) {
        cap.SetTransparent(true);
        cap.SetForeColor(panel_colour::kCaptionGrey);
        cap.SetFont(PanelFont(7, true));
        cap.Move(left, 1560, 1920, 210);
        button.SetFont(PanelFont(10, true, "Courier New"));
        button.Move(left, 1770, 1920, 390);
    };
    preset(lblHomeCap, cmdHOME, 120);
    preset(lblClearCap, cmdCLEAR, 2160);
    cmdHOME.SetToolTipText("Cue to where the unit stood when this window became active");
    cmdCLEAR.SetToolTipText("Cue to 00:00:00;00");

    OnLoad = [this] { Form_Load(); };
    OnActivate = [this] { Form_Activate(); };
    OnDeactivate = [this] { Form_Deactivate(); };
    // On key release the box already holds the edited text; on key press the cue would carry the
    // text from before the key.
    txtCUE.OnKeyUp = [this](int&, int) { SendFastCue(); };
    cmdHOME.OnClick = [this] { cmdHOME_Click(); };
    cmdCLEAR.OnClick = [this] { cmdCLEAR_Click(); };
}

void frmCUE::Form_Load() { lblFORM.SetCaption(std::string(StringTable::Station().Text(kTextFastCue))); }

bool frmCUE::TargetIsServer() const { return panels_.menu().HandOver.CueTargetServer; }
int frmCUE::TargetUnit() const { return panels_.menu().HandOver.CueTargetUnit; }

void frmCUE::Form_Activate() {
    const bool server = TargetIsServer();
    title_picture_ = server ? kTitleServerActive : kTitleVtrActive;
    ShowDialogTitle(TitleBar(), title_picture_);
    // Coming back from a box of its own is no new activation: the field keeps what was typed.
    if (own_box_depth_ > 0) return;
    Reload();
}

// Server channels count from 0 and decks from 1, hence the different range checks. A target out of
// range leaves the label empty; a missing channel record or deck role leaves the time empty, and
// the empty time code then takes its place.
void frmCUE::Reload() {
    const bool server = TargetIsServer();
    const int unit = TargetUnit();
    std::string label;
    std::string home;
    if (server) {
        if (unit >= 0 && unit < kServerChannelCount) label = st_.settings().channels.ChannelLabel[static_cast<size_t>(unit)];
        if (const ChannelLinkRecord* r = server_.View(unit).record) home = r->ChannelTimecode.Text();
    } else if (unit >= 1 && unit <= kVtrCount) {
        label = st_.settings().vtrs.VTRLabel[static_cast<size_t>(unit)];
        if (const DeckTimecodes* decks = st_.roles().Find<DeckTimecodes>()) home = decks->VTRTimecodeText(unit);
    }
    if (Trim(home).empty()) home = std::string(kEmptyTimecode);
    lblLabel.SetCaption(label);
    field_.Set(home);
    cmdHOME.SetCaption(home);
}

void frmCUE::Form_Deactivate() {
    title_picture_ = TargetIsServer() ? kTitleServerInactive : kTitleVtrInactive;
    ShowDialogTitle(TitleBar(), title_picture_);
}

// An index outside 0 to 3 leaves the field as it is, but its text is still sent. Index 3 up turns
// 00:00:10;05 into 00:00:10;06.
void frmCUE::UpDownSV_Step(int index, bool up) {
    if (index >= 0 && index <= 3) {
        const VideoStandard vs = StandardOf(server_.link.StationConfig().video_standard_pal);
        field_.Set(CalcTimecode(vs, TimecodeOperand(vs, txtCUE.Text()), TimecodeOperand(vs, kSteps[index]),
                                up ? TimecodeOp::Add : TimecodeOp::Subtract)
                       .Text());
    }
    SendFastCue();
}

void frmCUE::cmdHOME_Click() {
    // The button's caption is the only store of the home time: Reload writes it, and later edits
    // of the field leave it alone.
    field_.Set(cmdHOME.Caption());
    SendFastCue();
}

void frmCUE::cmdCLEAR_Click() {
    field_.Set(cmdCLEAR.Caption());
    SendFastCue();
}

void frmCUE::SendFastCue() {
    // The scope must open before the privilege check and last until the send is done: a message
    // box raised in between is then counted in own_box_depth_, and Form_Activate does not reload
    // over the typed time code when the box closes.
    platform::OwnBoxScope scope(*this, own_box_depth_);
    if (st_.privileges().CheckPrivilege(kOperator) != kPrivilegeGo) return;
    if (TargetIsServer()) SendToChannel(TargetUnit());
    else SendToDeck(TargetUnit());
}

void frmCUE::SendToDeck(int vtr) {
    if (vtr < 1 || vtr > kVtrCount) return;
    DeckCueing* decks = st_.roles().Find<DeckCueing>();
    if (!decks) return;
    // The station's key lock on the deck and a deck in record are left alone, silently.
    if (st_.settings().vtrs.VTRKeyLock[static_cast<size_t>(vtr)] || decks->DeckRecording(vtr)) return;
    // The checksum goes on last because it has to cover the complete block, time code included.
    decks->SendDeckCue(vtr, AddVTRChecksum(FastCueBlock(txtCUE.Text())));
}

void frmCUE::SendToChannel(int channel) {
    ServerLink& link = server_.link;
    if (!link.ChannelConfig(channel)) return;
    // Of the guard only the key lock applies here: a channel off line or held by another
    // application is cued like any other (the soft menu asked the full guard before it opened the
    // dialog), and so is its protect partner, whose copy only its key lock stops.
    if (!link.CheckChannelCommand(channel, CommandCheck::Play | CommandCheck::Limited)) return;
    // A channel without a state record counts as not recording and is cued.
    const ChannelState* state = server_.View(channel).state;
    if (state && state->Recording) return;
    // Built once, so that the channel and its protect partner get the same bytes.
    const std::string block = FastCueBlock(txtCUE.Text());
    link.SendChannelCommand(channel, block, 0, false);
    link.SendWithProtect(channel, block, 0, ProtectCopy::Play | ProtectCopy::FromServerView);
}

}  // namespace qvx
