#include "panels/re_stripe_dialog.h"

#include "channel_views/channel_labels.h"
#include "channel_views/channel_menu.h"
#include "core/string_table.h"
#include "core/text_utils.h"
#include "core/timecode.h"
#include "panel_kit/panel_parts.h"
#include "panels/channel_panels.h"
#include "server_link/id_utilities.h"
#include "server_link/reply_decoders.h"
#include "server_link/server_command.h"
#include "server_link/server_link.h"
#include "station/station.h"

namespace qvx {

namespace {

constexpr int kReStripeClientWidth = 4800;
constexpr int kReStripeClientHeight = 2580;

constexpr int kReStripeTextLoadAnId = 690;         // "Please load an ID."
constexpr int kReStripeTextIdError = 691;          // "ID Error"
constexpr int kTextReStripeWarningTitle = 795;
constexpr int kTextReStripeWarning = 796;
constexpr std::string_view kTextOtherClip =
    "Another ID has been loaded on the server channel since this window opened.  Open Re-Stripe again for the ID now "
    "loaded.";

// The clip's rate as the clip information gives it: only 0 (30 frames) and 1 (29.97 drop frame)
// can count drop frame; 2 is 25 frames, anything else 24.
constexpr int kRate30NonDrop = 0;
constexpr int kRate2997Drop = 1;

void StyleCheck(platform::CheckBox& box, platform::Color back) {
    box.SetBackColor(back);
    box.SetForeColor(panel_colour::kValueText);
    box.SetFont(PanelFont(8, true));
}

std::string StationText(int number) { return std::string(StringTable::Station().Text(number)); }

}  // namespace

frmReStripe::frmReStripe(Station& station, ChannelPanels& panels)
    : platform::Form(station.desktop(), "frmReStripe"), st_(station), panels_(panels), server_(panels.server()), field_(station, server_, txtSOM) {
    SetCaption(StationText(kTextReStripe));
    StyleDialogWindow(*this, kReStripeClientWidth, kReStripeClientHeight);
    BuildDialogTitleBar(*this, TitleBar(), kReStripeClientWidth, [this] { Unload(); });
    const platform::Color back = BackColor();

    BuildIdRow(Label1, lblID, 420, kReStripeClientWidth);

    BuildTimecodeBox(txtSOM, 810, "Double click: 00:00:00;00");
    for (platform::CheckBox* b : {&chkSom, &chkCur, &chkDF, &chkNDF}) StyleCheck(*b, back);
    chkSom.Move(2820, 795, 1860, 255);
    chkCur.Move(2820, 1065, 1860, 255);
    chkDF.Move(120, 1440, 2160, 255);
    chkNDF.Move(2400, 1440, 2280, 255);
    chkSom.SetToolTipText("The time code is the clip's new start");
    chkCur.SetToolTipText("The time code is the one the frame shown now should carry");
    chkSom.SetValue(1);

    cmdReStripe.Move(120, 1935, 1440, 450);
    cmdGoTo.Move(1680, 1935, 1440, 450);
    cmdDone.Move(3240, 1935, 1440, 450);
    for (platform::CommandButton* b : {&cmdReStripe, &cmdGoTo, &cmdDone}) b->SetFont(PanelFont(9, true));
    cmdGoTo.SetToolTipText("Cue the channel to the time code");
    cmdDone.SetCancel(true);

    field_.ClearOnDoubleClick();
    // Each pair is an either-or: a click gives the other box the opposite value.
    chkSom.OnClick = [this] { chkCur.SetValue(chkSom.Value() == 1 ? 0 : 1); };
    chkCur.OnClick = [this] { chkSom.SetValue(chkCur.Value() == 1 ? 0 : 1); };
    chkDF.OnClick = [this] { chkNDF.SetValue(chkDF.Value() == 1 ? 0 : 1); };
    chkNDF.OnClick = [this] { chkDF.SetValue(chkNDF.Value() == 1 ? 0 : 1); };
    cmdReStripe.OnClick = [this] { cmdReStripe_Click(); };
    cmdGoTo.OnClick = [this] { cmdGoTo_Click(); };
    cmdDone.OnClick = [this] { Unload(); };
    OnLoad = [this] { Form_Load(); };
    OnActivate = [this] { Form_Activate(); };
    OnDeactivate = [this] { Form_Deactivate(); };
}

void frmReStripe::Form_Load() { lblFORM.SetCaption(StationText(kTextReStripe)); }

int frmReStripe::Channel() const { return panels_.menu().HandOver.ReStripeChannel; }

void frmReStripe::Form_Activate() {
    title_picture_ = kTitleServerActive;
    ShowDialogTitle(TitleBar(), title_picture_);
    // Set up once: any later activation comes back from a box of the dialog's own, and the
    // operator's field and boxes stay as they are.
    if (set_up_ || own_box_depth_ > 0) return;
    set_up_ = true;
    const int c = Channel();
    ShowLoadedId(server_.link, c, lblID);
    opened_for_ = NoteLoadedClip(server_.link, c);
    const ClipInfoSlot* clip = server_.View(c).clip;
    field_.Set(clip ? clip->ClipInfoSOM.Text() : std::string(kEmptyTimecode));
    const int rate = clip ? clip->ClipInfoRateCode : kRate30NonDrop;
    if (rate == kRate30NonDrop) {
        chkNDF.SetValue(1);
    } else if (rate == kRate2997Drop) {
        chkDF.SetValue(1);
    } else {
        // 25- and 24-frame clips have no drop-frame counting: the choice is not offered.
        chkNDF.SetValue(1);
        chkDF.SetEnabled(false);
        chkNDF.SetEnabled(false);
    }
}

void frmReStripe::Form_Deactivate() {
    title_picture_ = kTitleServerInactive;
    ShowDialogTitle(TitleBar(), title_picture_);
    // Another window became active: the dialog closes. A box it shows itself does not count.
    if (own_box_depth_ > 0) return;
    Unload();
}

void frmReStripe::cmdReStripe_Click() {
    const int c = Channel();
    platform::OwnBoxScope scope(*this, own_box_depth_);
    if (!DialogMayCommand(st_, server_, panels_.menu().LockTest(), c, false)) return;
    ServerLink& link = server_.link;
    const ChannelView v = server_.View(c);
    const ChannelLinkRecord* record = v.record;
    if (!record) return;
    // Without a clip there is nothing to re-stripe, and the server would cue nothing to its start.
    if (CleanIDText(record->ChannelLoadedID).empty()) {
        ShowDialogBox(st_, StationText(kReStripeTextLoadAnId), StationText(kReStripeTextIdError), platform::MsgButtons::OK, platform::MsgIcon::Critical);
        return;
    }
    // Another clip loaded since the dialog opened (by the controller, the schedule, another
    // station) is not the clip whose ID the dialog shows and whose start filled the field.
    if (LoadedClipChanged(link, c, opened_for_)) {
        ShowDialogBox(st_, std::string(kTextOtherClip), StationText(kTextReStripeWarningTitle), platform::MsgButtons::OK,
                      platform::MsgIcon::Exclamation);
        return;
    }
    const ClipInfoSlot* clip = v.clip;
    const int rate = clip ? clip->ClipInfoRateCode : kRate30NonDrop;
    const bool drop_frame = chkNDF.Value() != 1 && (rate == kRate30NonDrop || rate == kRate2997Drop);

    std::string som = std::string(Trim(field_.Text()));
    const VideoStandard vs = StandardOf(link.StationConfig().video_standard_pal);
    const Timecode clip_som = clip ? clip->ClipInfoSOM : Timecode::Blank(vs);
    const Timecode now = record->ChannelTimecode;
    if (chkCur.Value() == 1 && clip_som.TextLength() == 11 && now.TextLength() == 11 && som.size() == 11) {
        // The distance of the frame shown now from the clip's start, taken off the time code the
        // operator wants that frame to carry (the box's text); both wrap through midnight.
        const Timecode into = CalcTimecodeWrap(vs, now, clip_som, TimecodeOp::Subtract, true);
        som = CalcTimecodeWrap(vs, TimecodeOperand(vs, som), into, TimecodeOp::Subtract, true).Text();
    }
    // CC B6, the new start (frames, seconds, minutes, hours; 0x40 of the frames byte for drop
    // frame), the clip's 8-byte ID.
    std::string block = server_command::kReStripe.Block();
    for (uint8_t b : TimecodeToBcd(som, drop_frame)) block.push_back(static_cast<char>(b));
    block += PadID8(record->ChannelLoadedID);
    const auto re_stripe = [&] {
        if (som.size() != 11) return;
        link.SendChannelCommand(c, block, 0, false);
        // The next loaded-ID reply asks for the clip's information again: the new start shows.
        link.ForgetCachedID(c);
    };

    const ChannelState* state = v.state;
    if (state && state->Recording) {
        re_stripe();
        return;
    }
    const std::string asked_id = record->ChannelLoadedID;
    if (ShowDialogBox(st_, StationText(kTextReStripeWarning), StationText(kTextReStripeWarningTitle), platform::MsgButtons::YesNo,
                      platform::MsgIcon::Exclamation, 2) != platform::MsgAnswer::Yes)
        return;
    // The channel may have moved on while the question was open: another clip loaded takes
    // neither this clip's start nor a cue, and a recording begun meanwhile is re-striped as any
    // recording is, never cued to its first frame.
    const ChannelView after = server_.View(c);
    if (!after.record || after.record->ChannelLoadedID != asked_id) return;
    re_stripe();
    if (after.state && after.state->Recording) return;
    link.SendChannelCommand(c, server_command::kCueToStart, 0, false);
}

void frmReStripe::cmdGoTo_Click() {
    const std::string target = std::string(Trim(field_.Text()));
    if (target.size() != 11) return;
    const int c = Channel();
    platform::OwnBoxScope scope(*this, own_box_depth_);
    if (!DialogMayCommand(st_, server_, panels_.menu().LockTest(), c, false)) return;
    ServerLink& link = server_.link;
    const ChannelState* state = server_.View(c).state;
    if (state && state->Recording) {
        ShowDialogBox(st_, "This fuction is not supported during recordings.", "Error", platform::MsgButtons::OK,
                      platform::MsgIcon::Exclamation);
        return;
    }
    std::string block = server_command::kCueAt.Block();
    for (uint8_t b : TimecodeToBcd(target, false)) block.push_back(static_cast<char>(b));
    link.SendChannelCommand(c, block, 0, false);
}

}  // namespace qvx
