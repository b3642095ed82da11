/*
 * Builds a small dialog that takes a time code and sends it as the new end of the recording
 * running on the handed-over channel. Activation shows the loaded ID and notes which recording it
 * belongs to; the Set button compares against that note later, so a time typed for one recording
 * is not applied to the next. The dialog unloads itself after Set, on Cancel and when another
 * window becomes active. While a message box of its own is up, own_box_depth_ is above zero, and
 * the activation handlers then change only the title.
 */
#include "panels/preset_out_dialog.h"

#include "channel_views/channel_labels.h"
#include "channel_views/channel_menu.h"
#include "core/text_utils.h"
#include "core/timecode.h"
#include "panel_kit/panel_parts.h"
#include "panels/channel_panels.h"
#include "server_link/server_command.h"
#include "server_link/server_link.h"
#include "station/station.h"

namespace qvx {

namespace {

constexpr int kPresetClientWidth = 4500;
constexpr int kPresetClientHeight = 2400;

constexpr std::string_view kTextOtherRecording =
    "The recording this out point was typed for has ended; the server channel now records another ID.  The out "
    "point was not set.";

}  // namespace

frmPresetOut::frmPresetOut(Station& station, ChannelPanels& panels)
    : platform::Form(station.desktop(), "frmPresetOut"), st_(station), panels_(panels), server_(panels.server()), field_(station, server_, txtEOM) {
    SetCaption("Preset Out");
    StyleDialogWindow(*this, kPresetClientWidth, kPresetClientHeight);
    BuildDialogTitleBar(*this, TitleBar(), kPresetClientWidth, [this] { Unload(); });

    Label1.SetTransparent(true);
    Label1.SetForeColor(panel_colour::kValueText);
    Label1.SetFont(PanelFont(9, true));
    Label1.SetWordWrap(false);
    Label1.Move(120, 450, kPresetClientWidth - 240, 255);
    BuildTimecodeBox(txtEOM, 765, "Double click: 00:00:00;00");
    BuildIdRow(Label2, lblID, 1365, kPresetClientWidth);
    cmdReStripe.Move(120, 1800, 1440, 450);
    // Mirrors the left button's margin: 4500 - 1560 = 2940, and 2940 + 1440 = 4380 leaves 120
    // units free on the right.
    cmdDone.Move(kPresetClientWidth - 1560, 1800, 1440, 450);
    for (platform::CommandButton* b : {&cmdReStripe, &cmdDone}) b->SetFont(PanelFont(9, true));
    cmdReStripe.SetToolTipText("Send the new out point to the recording channel");
    cmdDone.SetCancel(true);

    field_.ClearOnDoubleClick();
    cmdReStripe.OnClick = [this] { cmdReStripe_Click(); };
    cmdDone.OnClick = [this] { Unload(); };
    OnActivate = [this] { Form_Activate(); };
    OnDeactivate = [this] { Form_Deactivate(); };
}

int frmPresetOut::Channel() const { return panels_.menu().HandOver.PresetOutChannel; }

void frmPresetOut::Form_Activate() {
    title_picture_ = kTitleServerActive;
    ShowDialogTitle(TitleBar(), title_picture_);
    // Coming back from the dialog's own box must not renew the note: opened_for_ would then name
    // whatever is loaded now, and SetOutPoint could no longer notice a change.
    if (own_box_depth_ > 0) return;
    const int c = Channel();
    ShowLoadedId(server_.link, c, lblID);
    opened_for_ = NoteLoadedClip(server_.link, c);
}

void frmPresetOut::Form_Deactivate() {
    title_picture_ = kTitleServerInactive;
    ShowDialogTitle(TitleBar(), title_picture_);
    // Another window became active: the dialog closes without sending. A box it shows itself
    // does not count.
    if (own_box_depth_ > 0) return;
    Unload();
}

void frmPresetOut::cmdReStripe_Click() {
    {
        // The scope covers the boxes SetOutPoint may show and ends before Unload. Without it such
        // a box would deactivate the dialog, and Form_Deactivate would unload it while SetOutPoint
        // is still running.
        platform::OwnBoxScope scope(*this, own_box_depth_);
        SetOutPoint();
    }
    // Sent or refused, the dialog has done its work.
    Unload();
}

void frmPresetOut::SetOutPoint() {
    const int c = Channel();
    const std::string out = std::string(Trim(field_.Text()));
    if (!DialogMayCommand(st_, server_, panels_.menu().LockTest(), c, true)) return;
    ServerLink& link = server_.link;
    const ChannelView v = server_.View(c);
    const ChannelState* state = v.state;
    // A channel without any state is treated like one that is not recording.
    if (!state || !state->Recording) {
        ShowDialogBox(st_, "The server channel is no longer in record.", "Not Recording!", platform::MsgButtons::OK,
                      platform::MsgIcon::Exclamation);
        return;
    }
    // A recording that ended and another begun on the channel while the dialog was open (the
    // schedule's next one, say) is no longer the recording this time was typed for: the out point
    // would cut the new one short.
    if (LoadedClipChanged(link, c, opened_for_)) {
        ShowDialogBox(st_, std::string(kTextOtherRecording), "Not Recording!", platform::MsgButtons::OK,
                      platform::MsgIcon::Exclamation);
        return;
    }
    // A full time code such as 12:34:56;10 has 11 characters. Any other length sends nothing and
    // shows no message, and the dialog still closes.
    if (out.size() != 11) return;
    // 44 15: the out point of the recording, frames, seconds, minutes, hours.
    std::string block = server_command::kOutPoint.Block();
    // For 12:34:56;10 the bytes appended are hex 10 56 34 12; false leaves the drop-frame mark out
    // of the frames byte.
    for (uint8_t b : TimecodeToBcd(out, false)) block.push_back(static_cast<char>(b));
    link.SendChannelCommand(c, block, 0, false);
    link.ForgetCachedID(c);
    const int partner = v.config ? v.config->protect_server : 0;
    // A channel named as its own partner is passed over, so the protect copy is not sent for it. A
    // partner that is not recording has no out point to move and gets nothing.
    const ChannelState* partner_state = partner != c ? server_.View(partner).state : nullptr;
    if (partner_state && partner_state->Recording)
        link.SendWithProtect(c, block, 0, ProtectCopy::Record | ProtectCopy::FromServerView);
}

}  // namespace qvx
