#include "panels/clip_drop.h"

#include <algorithm>
#include <utility>

#include "core/string_table.h"
#include "core/users.h"
#include "panels/dialog_parts.h"
#include "panels/channel_panel.h"
#include "panels/channel_panels.h"
#include "server_link/id_conversations.h"
#include "server_link/id_utilities.h"
#include "server_link/server_command.h"
#include "server_link/server_datagram.h"
#include "server_link/server_link.h"
#include "station/station.h"
#include "station/station_roles.h"

namespace qvx {
namespace {

constexpr int kTextWrongDomainTitle = 773;   // "Wrong Domain"
constexpr int kTextWrongDomain = 774;

bool ValidDropChannel(int channel) { return channel >= 1 && channel <= 96; }

int DomainOf(const Station& st, int channel) {
    return st.settings().channels.ChannelDomain[static_cast<size_t>(channel)];
}

// Remembers the ID the load carries before it is queued: the answers to the load send it on.
void NoteLoadId(const PanelLink& server, int channel, const std::string& id) {
    server.conversations.AskLoad(channel, id);
}

// The extended-ID load: the ID's text with its length, after the code-page block on Unicode
// domains.
void QueueExtendedLoad(const PanelLink& server, int channel, const ServerDomain* domain, const std::string& id) {
    NoteLoadId(server, channel, id);
    ServerLink& link = server.link;
    if (domain && domain->Unicode)
        link.SendChannelCommand(channel, server_command::kUnicodeMode, request_tag::kOrdinary, false);
    link.SendChannelCommand(channel, server_command::kLongIdLookup + static_cast<char>(id.size()) + id,
                            request_tag::kLoadId, false);
}

void QueuePaddedLoad(const PanelLink& server, int channel, const std::string& id) {
    NoteLoadId(server, channel, id);
    server.link.SendChannelCommand(channel, server_command::kIdExistence + id, request_tag::kLoadId, false);
}

}  // namespace

DraggedClip CurrentDraggedClip(Station& st) {
    const SpotBaseCommands* sb = st.roles().Find<SpotBaseCommands>();
    if (!sb) return {};
    const SpotBaseCommands::DraggedIds ids = sb->DraggedClipIds();
    return DraggedClip{ids.id8, ids.id32};
}

ClipDropResult DropClipOnChannel(Station& st, const PanelLink& server, int channel, const DraggedClip& clip,
                                 const ChannelLockedFn& channel_locked, std::vector<QueuedClipLoad>* queued,
                                 platform::MsgIcon wrong_domain_icon) {
    if (!ValidDropChannel(channel)) return ClipDropResult::NoChannel;
    ServerLink& link = server.link;
    const StringTable& texts = StringTable::Station();
    // One box at most: off line and key lock (the guard's), a channel that another application
    // holds, and only then the question before a recording channel is disturbed.
    const bool locked = channel_locked && channel_locked(channel);
    const bool record = false, quiet = false, ask_if_recording = true;
    if (!GuardInLockOrder(st, link, locked, channel, record, quiet, ask_if_recording)) return ClipDropResult::Refused;
    if (st.privileges().CheckPrivilege(1) != kPrivilegeGo) return ClipDropResult::Refused;
    const int domain = DomainOf(st, channel);
    if (domain != st.spotbase.SpotBaseDomain) {
        st.services().MsgBox(platform::MessageBoxRequest{std::string(texts.Text(kTextWrongDomain)),
                                                         std::string(texts.Text(kTextWrongDomainTitle)),
                                                         platform::MsgButtons::OK, wrong_domain_icon, 1});
        return ClipDropResult::WrongDomain;
    }

    const auto note_queued = [&](int ch) {
        if (!queued) return;
        const ChannelConversation* c = server.conversations.Channel(ch);
        const std::string id = c ? c->LoadIDRequestedID : std::string();
        queued->push_back({ch, id, std::max(0, server.conversations.LoadsUnanswered(ch, id) - 1)});
    };
    const ServerDomain* own = link.Domain(domain);
    if (!st.settings().general.PellamMode) {
        const std::string id = PadID8(clip.id8);
        NoteLoadId(server, channel, id);
        link.SendChannelCommand(channel, server_command::kClipInformation + id, request_tag::kLoadId, false);
    } else if (own && own->LongIDs) {
        QueueExtendedLoad(server, channel, own, CleanIDText(clip.id32));
    } else {
        QueuePaddedLoad(server, channel, PadShownID8(clip.id32));
    }
    note_queued(channel);

    // The protect partner plays what the channel plays: it loads the same clip by the extended
    // ID, in its own domain's form, unless its key lock is on (then silently not). It passes the
    // same quiet check as every command the partner copies (SendWithProtect): a partner that
    // another application holds still takes the load, as it takes the play that follows.
    const size_t c = static_cast<size_t>(channel);
    const int partner = st.settings().channels.ChannelProtectServer[c];
    if (ValidDropChannel(partner) && partner != channel && st.settings().channels.ChannelProtectPlay[c] >= 1 &&
        link.CheckChannelCommand(partner, CommandCheck::Play | CommandCheck::Limited | CommandCheck::Quiet | CommandCheck::EndsRecording)) {
        const ServerDomain* theirs = link.Domain(DomainOf(st, partner));
        if (theirs && theirs->LongIDs)
            QueueExtendedLoad(server, partner, theirs, CleanIDText(clip.id32));
        else
            QueuePaddedLoad(server, partner, PadShownID8(CleanIDText(clip.id32)));
        note_queued(partner);
    }
    return ClipDropResult::Loaded;
}

void frmSRV::DRAGnDROP() {
    // A later drop on the panel is the operator's new choice: a play still waiting for an earlier
    // drop's load is not pressed for it (a drop on any control but play only loads).
    EndPlayAfterLoad();
    const ClipDropResult result = DropClipOnChannel(st_, server_, Channel(), CurrentDraggedClip(st_), panels_.menu().LockTest());
    if (result == ClipDropResult::Loaded) txtFocus.SetFocus();
}

void frmSRV::DropOnPlay() {
    EndPlayAfterLoad();
    std::vector<QueuedClipLoad> queued;
    const int channel = Channel();
    const ClipDropResult result =
        DropClipOnChannel(st_, server_, channel, CurrentDraggedClip(st_), panels_.menu().LockTest(), &queued);
    if (result != ClipDropResult::Loaded) {
        // Play is pressed whatever became of the drop; its own checks decide. A box of the drop's
        // (the record question, the wrong domain) holds it while the controller may switch the
        // panel: a panel that shows another channel by then plays nothing.
        if (Channel() == channel) transport.btPlay_Click();
        return;
    }
    txtFocus.SetFocus();
    // An answer that never comes (a silent partner, a request the link gave up) ends the wait at
    // its limit, and play is pressed all the same.
    play_after_load_.Begin(channel, std::move(queued));
    timeDropPlay.Restart();
}

void frmSRV::EndPlayAfterLoad() {
    play_after_load_.End();
    timeDropPlay.SetEnabled(false);
}

void frmSRV::PressPlayAfterLoad() {
    const int played = play_after_load_.Channel();
    EndPlayAfterLoad();
    // Play is pressed whatever the server answered, as after a refused drop; a panel switched to
    // another channel meanwhile plays nothing.
    if (played >= 1 && played == Channel()) transport.btPlay_Click();
}

void frmSRV::LoadAnswered(int channel, const std::string& id) {
    if (play_after_load_.Answered(channel, id)) PressPlayAfterLoad();
}

void frmSRV::LoadIdLookedUp(int channel, const std::string& long_id, const std::string& id8) {
    play_after_load_.LookedUp(channel, long_id, id8);
}

void frmSRV::timeDropPlay_Timer() {
    if (!play_after_load_.Active()) {
        timeDropPlay.SetEnabled(false);
        return;
    }
    PressPlayAfterLoad();
}

void WireClipDrop(frmSRV& panel) {
    const auto drop = [&panel](platform::Control&, int, int) { panel.DRAGnDROP(); };
    panel.OnDragDrop = drop;
    for (platform::Control* c : panel.Controls()) c->OnDragDrop = drop;
    // The play key is its button and the ring around it: a drop on either plays the clip.
    const auto drop_on_play = [&panel](platform::Control&, int, int) { panel.DropOnPlay(); };
    panel.transport.btPlay.OnDragDrop = drop_on_play;
    panel.transport.KeyRing(TransportKey::Play).OnDragDrop = drop_on_play;
}

}  // namespace qvx
