#include "core/timecode_settings.h"
#include "qc/qc_rotation.h"

#include <string>

#include "core/users.h"
#include "panels/panel_face.h"
#include "panels/panel_look.h"
#include "panel_kit/panel_parts.h"
#include "qc/qc_layout.h"
#include "server_link/id_conversations.h"
#include "server_link/id_utilities.h"
#include "server_link/reply_decoders.h"
#include "server_link/server_command.h"
#include "server_link/server_datagram.h"
#include "server_link/server_link.h"
#include "station/station.h"

namespace qvx {

QcRotation::QcRotation(platform::Form& form, Station& station, const PanelLink& server, QcRotationHost& host)
    : chkAuto0(form, "chkAuto"),
      lblAutoRotate(form, "lblAutoRotate", "Auto Rotate Rec. Channels"),
      timeAutoRotate(station.loop(), 15000, false),
      timeCuePlay(station.loop(), kQcCuePlayMs, false),
      station_(station),
      server_(server),
      host_(host) {
    chkAuto0.OnClick = [this] { chkAuto_Click(0); };
    timeAutoRotate.OnTimer = [this] { timeAutoRotate_Timer(); };
    timeCuePlay.OnTimer = [this] { timeCuePlay_Timer(); };
}

void QcRotation::Style() {
    chkAuto0.SetToolTipText("When enabled, the selected record channels will rotate while they are in record.");
    StylePanelText(lblAutoRotate, 7, panel_colour::kCaptionGrey, false, platform::Alignment::Left);
    chkAuto0.Move(3000, 4275, 240, 240);
    lblAutoRotate.Move(3270, 4290, 2000, 240);
}

void QcRotation::Load() { timeAutoRotate.SetInterval(QcRotateIntervalMs(station_.settings().general.QCRotate)); }

void QcRotation::Stop() {
    timeAutoRotate.SetEnabled(false);
    timeCuePlay.SetEnabled(false);
}

void QcRotation::Picon_MouseDown(int picon) {
    (void)picon;
    chkAuto0.SetValue(0);
}

void QcRotation::Pick(int picon, bool by_rotation) {
    const int c = host_.PiconChannel(picon);
    ServerLink& link = server_.link;
    const ChannelView view = server_.decoders.View(c);
    const ChannelLinkRecord* shown = view.record;
    // A pick changes what the QC channel holds: it asks what any other command of the QC channel
    // asks, quietly but for the privilege. A picon with nothing loaded has nothing to load.
    if (c < 1 || !view.Valid() || !host_.QcTakesCommands()) return;
    // The rotation's own steps ask nobody: a station left without an operator shows no box
    // every interval.
    const OperatorPrivileges& who = station_.privileges();
    if (by_rotation ? !who.HoldsPrivilege(kOperator)
                    : station_.privileges().CheckPrivilege(kOperator) != kPrivilegeGo)
        return;
    const LinkChannelConfig* qc = link.ChannelConfig(kQc);
    const ServerDomain* domain = qc ? link.Domain(qc->domain) : nullptr;
    const ChannelConversation* conversation = server_.conversations.Channel(kQc);
    // On a domain of IDs longer than 8 characters the clip is asked for by the long ID the
    // picon's channel shows it by. A clip its server knows no long ID of (the placeholder stands
    // there), or one on a channel whose domain keeps none, is asked for by its 8-byte ID, as a
    // clip dropped on the view is: the placeholder names no clip.
    const std::string long_id = CleanIDText(shown->ChannelLoadedID32);
    const bool by_long_id = domain && domain->LongIDs && !QcEmptyId(long_id) && long_id != kUnknownLongId;
    if (by_long_id) {
        if (conversation) server_.conversations.AskLoad(kQc, long_id);
        if (domain->Unicode) Send(server_command::kUnicodeMode, request_tag::kOrdinary);
        Send(server_command::kLongIdLookup + static_cast<char>(long_id.size()) + long_id, request_tag::kLoadId);
    } else {
        if (QcEmptyId(shown->ChannelLoadedID)) return;
        const std::string id = PadID8(shown->ChannelLoadedID);
        // The picon's channel may show its clip by a long ID; a refusal names both.
        const bool named = !QcEmptyId(long_id) && long_id != kUnknownLongId;
        if (conversation) server_.conversations.AskLoad(kQc, id, named ? shown->ChannelLoadedID32 : std::string());
        Send(server_command::kIdExistence + id, request_tag::kLoadId);
    }
    watched_channel_ = c;
    CuePlayStep = 0;
    timeCuePlay.Restart();
}

void QcRotation::timeCuePlay_Timer() {
    const int c = watched_channel_;
    const VideoStandard vs = StandardOf(server_.link.StationConfig().video_standard_pal);
    const ClipInfoSlot* clip = server_.decoders.View(c).clip;
    if (!clip || clip->ClipInfoDuration.FramesAt(vs) <= kQcShortRecording) {
        timeCuePlay.SetEnabled(false);
        return;
    }
    if (CuePlayStep == 0) {
        const Timecode target =
            CalcTimecode(vs, clip->ClipInfoEOM, CueBackTimeOf(station_.settings().general, vs), TimecodeOp::Subtract);
        Send(PanelCueBlock(target));
        CuePlayStep = 1;
        return;
    }
    Send(server_command::kEeOff);
    Send(server_command::kPlay);
    timeCuePlay.SetEnabled(false);
}

void QcRotation::chkAuto_Click(int index) {
    if (index != 0) return;
    timeAutoRotate.SetInterval(1);
    timeAutoRotate.Restart();
}

void QcRotation::timeAutoRotate_Timer() {
    timeAutoRotate.SetInterval(QcRotateIntervalMs(station_.settings().general.QCRotate));
    const int start = rotate_position_;
    if (chkAuto0.Value() != 1) return;
    const ChannelLinkRecord* qc = server_.decoders.View(kQc).record;
    for (int n = 0; n < kQcPiconCount; ++n) {
        rotate_position_ = rotate_position_ >= kQcPiconCount ? 1 : rotate_position_ + 1;
        const int c = host_.PiconChannel(rotate_position_);
        const ChannelView v = server_.decoders.View(c);
        if (c < 1 || !v.Valid() || !v.state->Recording || !host_.PiconIsMember(rotate_position_)) continue;
        if (rotate_position_ != start) {
            Pick(rotate_position_, true);
            return;
        }
        // The only member recording: loaded again only once it records another clip.
        if (qc && v.record->ChannelLoadedID != qc->ChannelLoadedID) {
            Pick(rotate_position_, true);
            return;
        }
    }
    rotate_position_ = start;
}

}  // namespace qvx
