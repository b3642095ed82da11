#include "vozavivav/clip_list_paging.h"

#include <algorithm>

#include "server_link/id_utilities.h"
#include "server_link/server_command.h"

namespace qvx {

namespace {

bool IsFullTag(int tag) { return tag == 1 || tag == 11 || tag == 21; }
bool IsAddedTag(int tag) { return tag == 2 || tag == 12 || tag == 22; }
bool IsRemovedTag(int tag) { return tag == 3 || tag == 13 || tag == 23; }

}  // namespace

VozavIvavPaging::VozavIvavPaging(platform::EventLoop& loop, VozavIvavStore& store, ClipStoreWire& wire)
    : loop_(loop), store_(store), wire_(wire) {
    for (int d = 1; d <= kVozavIvavDomains; ++d) {
        Domain& x = domains_[static_cast<size_t>(d)];
        x.timeMB = std::make_unique<platform::Timer>(loop_, 750, false);
        x.timeMB->OnTimer = [this, d] { timeMB_Timer(d); };
        x.timeMBUpdate = std::make_unique<platform::Timer>(loop_, 2000, false);
        x.timeMBUpdate->OnTimer = [this, d] { timeMBUpdate_Timer(d); };
        x.watch = std::make_unique<platform::Timer>(loop_, 1000, false);
        x.watch->OnTimer = [this, d] { Watch(d); };
    }
}

VozavIvavPaging::~VozavIvavPaging() = default;

VozavIvavPaging::Domain* VozavIvavPaging::At(int d) {
    return d >= 1 && d <= kVozavIvavDomains ? &domains_[static_cast<size_t>(d)] : nullptr;
}
const VozavIvavPaging::Domain* VozavIvavPaging::At(int d) const {
    return d >= 1 && d <= kVozavIvavDomains ? &domains_[static_cast<size_t>(d)] : nullptr;
}
ServerDomain* VozavIvavPaging::Record(int d) const {
    return store_.DomainRecord(d);
}
void VozavIvavPaging::Send(int channel, std::string_view block, int tag) {
    wire_.SendListBlock(channel, block, tag);
}
void VozavIvavPaging::Log(const std::string& line) const {
    wire_.WriteLog(line);
}

platform::Timer* VozavIvavPaging::timeMB(int d) {
    Domain* x = At(d);
    return x ? x->timeMB.get() : nullptr;
}
platform::Timer* VozavIvavPaging::timeMBUpdate(int d) {
    Domain* x = At(d);
    return x ? x->timeMBUpdate.get() : nullptr;
}
const std::vector<VozavIvavListEntry>* VozavIvavPaging::AddedIDs(int d) const {
    const Domain* x = At(d);
    return x ? &x->added : nullptr;
}
const std::vector<VozavIvavListEntry>* VozavIvavPaging::RemovedIDs(int d) const {
    const Domain* x = At(d);
    return x ? &x->removed : nullptr;
}
bool VozavIvavPaging::ListOpen(int d) const {
    const Domain* x = At(d);
    return x && x->open != ListKind::None;
}
int VozavIvavPaging::ListRestarts(int d) const {
    const Domain* x = At(d);
    return x ? x->restarts : 0;
}
int VozavIvavPaging::StallWaitMs(int d) const {
    const Domain* x = At(d);
    return x ? x->stall_wait_ms : kListStallMs;
}

// --- Lists -------------------------------------------------------------------------------------

void VozavIvavPaging::OpenList(int d, ListKind kind, int tag) {
    Domain* x = At(d);
    x->open = kind;
    x->open_tag = tag;
    x->resumes = 0;
    Progress(d);
    x->watch->SetEnabled(true);
}

void VozavIvavPaging::CloseList(int d) {
    Domain* x = At(d);
    x->open = ListKind::None;
    x->watch->SetEnabled(false);
}

void VozavIvavPaging::Progress(int d) {
    Domain* x = At(d);
    x->last_progress_ms = loop_.NowMs();
    x->seen_changes = store_.Changes(d);
}

void VozavIvavPaging::Watch(int d) {
    Domain* x = At(d);
    ServerDomain* sd = Record(d);
    if (x->open == ListKind::None || !sd) {
        x->watch->SetEnabled(false);
        return;
    }
    if (store_.Changes(d) != x->seen_changes) Progress(d);
    if (loop_.NowMs() - x->last_progress_ms < x->stall_wait_ms || sd->ListChannel == 0) return;
    if (x->open == ListKind::ServerInfo) {
        // Unanswered: the domain is loaded by its full list, as for a server without the bulk
        // clip file.
        CloseList(d);
        Log("Clip list of domain " + std::to_string(d) + ": SV: " + std::to_string(sd->ListChannel) +
            " did not answer the server information request; loading the full list");
        SendVozavIvavListCommand(d, sd->ListChannel, 3);
        return;
    }
    const bool answers = wire_.ChannelAnswers(sd->ListChannel);
    if (x->open == ListKind::Full && !answers && x->asked_silent_channel == sd->ListChannel) {
        // A full list keeps its list channel through a silence, so that a server back within it
        // (or one that only lost a reply) goes on with the list when it is asked again; one that
        // has not answered that question either would hold the domain's list for the rest of
        // the run, asked again and again, while the domain's other servers answer. The channel
        // is given up: the next one of the domain to answer lists the domain.
        const int silent = sd->ListChannel;
        x->asked_silent_channel = 0;
        CloseList(d);
        Log("Clip list of domain " + std::to_string(d) + " stalled on SV: " + std::to_string(silent) +
            ", whose server does not answer; the next channel of the domain to answer lists the domain");
        wire_.GiveUpListChannel(d);
        return;
    }
    if (x->open == ListKind::Removed && x->resumes < kListResumes) {
        // No information chain hangs on a removed ID: asking for the next one resumes the list.
        ++x->resumes;
        Log("Clip list of domain " + std::to_string(d) + " stalled; asking for its next ID again");
        Send(sd->ListChannel, server_command::kNextListId, sd->ListReplyTag);
        Progress(d);
        return;
    }
    // A full list, or an added-ID list whose clip information may have been lost: the whole list
    // is fetched again; rows are found by their IDs, and rows the new list no longer holds go
    // when it ends. A list that stalls again waits longer each time, and the log tells the
    // operator once, not at every restart.
    ++x->restarts;
    if (!x->stall_told) {
        x->stall_told = true;
        Log("Clip list of domain " + std::to_string(d) +
            " stalled; loading the full list again, and again after ever longer waits (up to " +
            std::to_string(kListStallMaxMs / 60000) + " minutes) while it stays stalled");
    }
    x->asked_silent_channel = answers ? 0 : sd->ListChannel;
    SendVozavIvavListCommand(d, sd->ListChannel, 3);
    x->stall_wait_ms = std::min(kListStallMaxMs, x->stall_wait_ms * 2);
}

void VozavIvavPaging::ListCameThrough(int d) {
    Domain* x = At(d);
    x->stall_wait_ms = kListStallMs;
    x->asked_silent_channel = 0;
    if (x->stall_told) {
        x->stall_told = false;
        Log("Clip list of domain " + std::to_string(d) + " loaded after its stall");
    }
}

void VozavIvavPaging::SendVozavIvavListCommand(int d, int channel, int mode) {
    Domain* x = At(d);
    ServerDomain* sd = Record(d);
    if (!x || !sd) return;
    switch (mode) {
        case 1:
            for (int i = 0; i < 3; ++i) Send(channel, server_command::kRemainingTime, 0);
            Send(channel, server_command::kIdSizes, 0);
            Send(channel, server_command::kStorageCounts, 0);
            break;
        case 2:
            Send(channel, server_command::kServerBulkSupport, 2);
            // Its answer starts the domain's load; one that never comes (lost, or a server that
            // does not know the question) must not leave the domain unlisted for the run.
            OpenList(d, ListKind::ServerInfo, 2);
            break;
        case 3: {
            x->added.assign(33, VozavIvavListEntry{});
            const int tag = sd->LongIDs ? 21 : 1;
            sd->ListMode = tag;
            store_.BeginFullLoad(d);
            Send(channel, server_command::kList + static_cast<char>(sd->LongIDs ? 0x21 : 0x01), tag);
            sd->ListInProgress = true;
            OpenList(d, ListKind::Full, tag);
            break;
        }
        default: break;
    }
}

void VozavIvavPaging::QueueAddedId(int d, const VozavIvavListEntry& entry) {
    Domain* x = At(d);
    if (!x) return;
    for (VozavIvavListEntry& e : x->added) {
        if (!e.InUse) {
            e = entry;
            return;
        }
    }
    const size_t first_new = x->added.size();
    x->added.resize(first_new + 32);
    x->added[first_new] = entry;
}

void VozavIvavPaging::QueueRemovedId(int d, const VozavIvavListEntry& entry) {
    Domain* x = At(d);
    if (!x) return;
    for (VozavIvavListEntry& e : x->removed) {
        if (!e.InUse) {
            e = entry;
            return;
        }
    }
    const size_t first_new = x->removed.size();
    x->removed.resize(first_new + 100);
    x->removed[first_new] = entry;
}

bool VozavIvavPaging::IsRemovedQueueEmpty(int d) const {
    const Domain* x = At(d);
    if (!x) return true;
    for (const VozavIvavListEntry& e : x->removed) {
        if (e.InUse) return false;
    }
    return true;
}

void VozavIvavPaging::DrainRemovedIds(int d, bool refresh_now) {
    Domain* x = At(d);
    if (!x) return;
    int deletions = 0;
    for (VozavIvavListEntry& e : x->removed) {
        if (!e.InUse) continue;
        if (CleanIDText(e.ID).empty()) {
            e = VozavIvavListEntry{};
            continue;
        }
        bool added_again = false;
        for (const VozavIvavListEntry& a : x->added) {
            if (a.InUse && a.ID == e.ID) {
                added_again = true;
                break;
            }
        }
        if (added_again) {
            e = VozavIvavListEntry{};
            continue;
        }
        if (++deletions == 6) break;
        store_.DeleteVozavIvavId(d, e.ID);
        e = VozavIvavListEntry{};
    }
    if (refresh_now) {
        wire_.RefreshGrid(d);
    } else {
        x->timeMBUpdate->Restart();
    }
}

void VozavIvavPaging::timeMB_Timer(int d) {
    Domain* x = At(d);
    ServerDomain* sd = Record(d);
    if (!x || !sd || sd->ListChannel == 0) return;
    if (!IsRemovedQueueEmpty(d)) {
        DrainRemovedIds(d, false);
        return;
    }
    // One list at a time: the next change request waits until the open list (or a full load,
    // or a bulk file being read) has ended.
    if (x->open != ListKind::None || sd->ListInProgress) return;
    const int c = sd->ListChannel;
    if (sd->LongIDs) {
        if (sd->ListMode == 23) {
            x->added.assign(33, VozavIvavListEntry{});
            sd->ListMode = 22;
            Send(c, server_command::kList + '\x22', 22);
            OpenList(d, ListKind::Added, 22);
        } else {
            x->removed.assign(101, VozavIvavListEntry{});
            if (sd->Unicode) Send(c, server_command::kUnicodeMode, 1);
            sd->ListMode = 23;
            Send(c, server_command::kList + '\x23', 23);
            OpenList(d, ListKind::Removed, 23);
        }
    } else if (sd->ListMode == 3) {
        x->added.assign(33, VozavIvavListEntry{});
        sd->ListMode = 2;
        Send(c, server_command::kList + '\x02', 2);
        OpenList(d, ListKind::Added, 2);
    } else {
        x->removed.assign(101, VozavIvavListEntry{});
        sd->ListMode = 3;
        Send(c, server_command::kList + '\x03', 3);
        OpenList(d, ListKind::Removed, 3);
    }
}

void VozavIvavPaging::timeMBUpdate_Timer(int d) {
    Domain* x = At(d);
    if (!x) return;
    wire_.RefreshGrid(d);
    x->timeMBUpdate->SetEnabled(false);
}

// --- List replies ------------------------------------------------------------------------------

void VozavIvavPaging::OnListId(int d, int tag, const VozavIvavListEntry& entry) {
    if (!At(d)) return;
    Progress(d);
    if (IsAddedTag(tag)) {
        QueueAddedId(d, entry);
    } else if (IsRemovedTag(tag)) {
        QueueRemovedId(d, entry);
    }
}

void VozavIvavPaging::OnListEmpty(int d, int tag) {
    ServerDomain* sd = Record(d);
    Domain* x = At(d);
    if (!x || !sd) return;
    // An empty full list ends the load like the end of a full one; otherwise the domain would
    // stay loading for good and never poll for changes.
    if (IsFullTag(tag) && x->open == ListKind::Full) {
        OnListEnd(d, tag);
        wire_.RefreshGrid(d);
        sd->ListInProgress = false;
        sd->ListLoaded = true;
    } else if ((IsAddedTag(tag) && x->open == ListKind::Added) ||
               (IsRemovedTag(tag) && x->open == ListKind::Removed)) {
        CloseList(d);
    }
}

void VozavIvavPaging::OnListEnd(int d, int tag) {
    ServerDomain* sd = Record(d);
    Domain* x = At(d);
    if (!x || !sd) return;
    if (IsFullTag(tag)) {
        store_.FlushPendingRows(d);
        if (x->open == ListKind::Full) {
            CloseList(d);
            store_.DropRowsNotReloaded(d);
            ListCameThrough(d);
        }
        x->timeMB->SetEnabled(true);
    } else if (IsAddedTag(tag)) {
        if (x->open == ListKind::Added) CloseList(d);
        x->timeMB->SetEnabled(true);
    } else if (IsRemovedTag(tag)) {
        if (x->open == ListKind::Removed) CloseList(d);
        DrainRemovedIds(d, true);
    }
}

void VozavIvavPaging::OnListChannelLost(int d) {
    Domain* x = At(d);
    // Nothing more of the list will come: it is not a stalled list to resume or to load again on
    // the next list channel, which never was asked for it. A full list keeps its channel.
    if (x && (x->open == ListKind::ServerInfo || x->open == ListKind::Added || x->open == ListKind::Removed))
        CloseList(d);
}

void VozavIvavPaging::OnServerInformation(int d, int channel, std::string_view version) {
    Domain* x = At(d);
    if (!x) return;
    if (x->open == ListKind::ServerInfo) CloseList(d);
    if (bulk_ && bulk_->OnServerInformation(d, channel, version)) return;
    SendVozavIvavListCommand(d, channel, 3);
}

}  // namespace qvx
