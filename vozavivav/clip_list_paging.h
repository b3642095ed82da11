// Clip-list paging: how each domain's catalogue is fetched from its list channel and kept
// current.
//
// After the list channel is elected (by the server channel link) the station asks the server's
// ID sizes and software version, then either the bulk file (VozavIvavBulkDownload) or the full
// clip list, one ID per request and answer: each listed ID's clip information is asked, stored,
// and the next ID requested (C0 4D). Then every 750 ms timeMB asks, alternately, which IDs were
// removed (C1 4C 03 / 23) and which were added (C1 4C 02 / 22) since the last asking; added IDs
// are looked up like listed ones, removed IDs are queued and deleted from the catalogue at most
// five per pass, and the SpotBase grid is refreshed once per list or 2 s after the last pass.
//
// The list-reply decoders of the server link (IdConversations) follow the replies' tag rules: they
// ask each listed ID's information, store it through the clip store and ask for the next ID. They
// tell the paging what each list reply was (OnListId, OnListEmpty, OnListEnd) and hand it the
// server information reply (OnServerInformation); the paging owns the list requests, the queues,
// the timers and the watch over lists that stop answering. ClipStoreLink wires the two.
//
// Beyond the station's first design, paging keeps one list at a time per domain: every next-ID
// request goes out under the tag of the last list reply, so a change request sent while an
// earlier list is still being traversed would steer that traversal into the wrong list and end
// it early. A list that stops answering (a reply lost beyond the link's resends, an information
// chain that never completes) is resumed, and a full list is restarted, so a lost reply never
// leaves the catalogue short for good; so is the server information question that starts the
// load, which the full list follows when it brings no answer. A domain whose list keeps stalling (a server that answers
// the list's first IDs and then falls silent) is not reloaded every ten seconds for ever: each
// restart waits twice as long as the one before, up to five minutes, and the log says so once
// per stalled spell, and once more when the domain's list comes through again.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/event_loop.h"
#include "platform/timer.h"
#include "server_link/id_conversations.h"
#include "server_link/server_datagram.h"
#include "vozavivav/bulk_download.h"
#include "vozavivav/clip_store_wire.h"
#include "vozavivav/vozavivav_store.h"

namespace qvx {

inline constexpr int kListStallMs = 10000;      // a list without progress this long is resumed
inline constexpr int kListStallMaxMs = 300000;  // the longest wait between restarts of a stalled list
inline constexpr int kListResumes = 2;          // resumes of a change list before it is dropped

class VozavIvavPaging {
public:
    VozavIvavPaging(platform::EventLoop& loop, VozavIvavStore& store, ClipStoreWire& wire);
    ~VozavIvavPaging();
    VozavIvavPaging(const VozavIvavPaging&) = delete;
    VozavIvavPaging& operator=(const VozavIvavPaging&) = delete;

    // The bulk download this paging hands domains to (optional).
    void SetBulkDownload(VozavIvavBulkDownload* bulk) { bulk_ = bulk; }

    // Modes: 1 list start-up (C1 C7 05 three times, C0 C3, C1 C7 00, tag 0), 2 server information
    // (C4 B1 00 00 00 02, tag 2), 3 full list (C1 4C 01 tag 1, or C1 4C 21 tag 21 on long-ID
    // domains; the domain is then loading). Any other mode sends nothing.
    void SendVozavIvavListCommand(int domain, int channel, int mode);

    void QueueAddedId(int domain, const VozavIvavListEntry& entry);
    void QueueRemovedId(int domain, const VozavIvavListEntry& entry);
    bool IsRemovedQueueEmpty(int domain) const;
    // One pass over the removed-ID queue: IDs also in the added-ID queue stay, the others are
    // deleted, at most five a pass; then the grid is refreshed now or 2 s after the last pass.
    void DrainRemovedIds(int domain, bool refresh_now);

    // --- Entry points of the list-reply decoders ---------------------------------------------
    // D8 4C / D8 4D (8-character IDs) and DF 4C / DF 4D (with the long ID), under their tag: the
    // list moves on; added (2, 22) and removed (3, 23) IDs are queued.
    void OnListId(int domain, int tag, const VozavIvavListEntry& entry);
    // D0 4C: an empty list. An empty full list ends the load like the end of a full one.
    void OnListEmpty(int domain, int tag);
    // D0 4D: the end of a list (the decoder refreshes the grid, logs and ends the splash count).
    void OnListEnd(int domain, int tag);
    // DF B1 under tag 2 with the server's version text: bulk file or full list.
    void OnServerInformation(int domain, int channel, std::string_view version);
    // The domain's list channel went silent: an added- or removed-ID list asked of it has ended
    // with it, and the next list channel goes on polling.
    void OnListChannelLost(int domain);

    // Timers and their events.
    platform::Timer* timeMB(int domain);
    platform::Timer* timeMBUpdate(int domain);
    void timeMB_Timer(int domain);
    void timeMBUpdate_Timer(int domain);

    // State, for the splash, tests and logs.
    const std::vector<VozavIvavListEntry>* AddedIDs(int domain) const;
    const std::vector<VozavIvavListEntry>* RemovedIDs(int domain) const;
    bool ListOpen(int domain) const;
    int ListRestarts(int domain) const;
    // How long the domain's open list may go without progress before it is resumed or restarted:
    // kListStallMs, doubled after every restart of a stalled list up to kListStallMaxMs.
    int StallWaitMs(int domain) const;

private:
    // ServerInfo: the server information question of the list start-up, whose answer starts the
    // bulk download or the full list.
    enum class ListKind { None, ServerInfo, Full, Added, Removed };
    struct Domain {
        std::vector<VozavIvavListEntry> added{1};
        std::vector<VozavIvavListEntry> removed{1};
        std::unique_ptr<platform::Timer> timeMB;
        std::unique_ptr<platform::Timer> timeMBUpdate;
        std::unique_ptr<platform::Timer> watch;   // progress watch of the open list
        ListKind open = ListKind::None;
        int open_tag = 0;
        int64_t last_progress_ms = 0;
        uint64_t seen_changes = 0;
        int resumes = 0;
        int restarts = 0;
        int stall_wait_ms = kListStallMs;
        bool stall_told = false;   // the log has said that this domain's list stalls
        // The list channel whose server did not answer when its stalled list was asked again
        // (0: none); still silent at the next stall, it is given up.
        int asked_silent_channel = 0;
    };

    Domain* At(int d);
    const Domain* At(int d) const;
    ServerDomain* Record(int d) const;
    void Send(int channel, std::string_view block, int tag);
    void OpenList(int d, ListKind kind, int tag);
    void CloseList(int d);
    void Progress(int d);
    void Watch(int d);
    // A full list came through: the next stall is met after the first wait again.
    void ListCameThrough(int d);
    void Log(const std::string& line) const;

    platform::EventLoop& loop_;
    VozavIvavStore& store_;
    ClipStoreWire& wire_;
    VozavIvavBulkDownload* bulk_ = nullptr;
    std::array<Domain, kVozavIvavDomains + 1> domains_;
};

}  // namespace qvx
