// A station's clip store, clip-list paging and bulk download over a real server link, on a manual
// clock, against the clip-catalogue simulator on loopback.
//
// AttachListReplies wires the reply dispatcher's list, ID-size, server-information, clip
// information, ID-type and not-found entries the way the station's reply decoders are to call
// the paging: it is the exact list of calls the list-reply decoders make.
#pragma once

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/services.h"
#include "server_link/server_link.h"
#include "tools/clip_catalogue_sim.h"
#include "vozavivav/bulk_download.h"
#include "vozavivav/clip_list_paging.h"
#include "vozavivav/vozavivav_store.h"

namespace qvx {

inline std::string Raw(std::initializer_list<int> v) {
    std::string s;
    for (int b : v) s += static_cast<char>(b);
    return s;
}

inline void AttachListReplies(ServerLink& link, VozavIvavStore& store, VozavIvavPaging& paging) {
    ReplyDispatcher& disp = link.dispatcher();
    auto short_id = [&paging](const ServerReplyContext& r) {
        VozavIvavListEntry e;
        e.InUse = true;
        e.ID = std::string(r.payload.substr(2, 8));
        e.ID.resize(8, '\0');
        paging.OnListId(r.domain, r.channel, r.tag, e);
    };
    auto long_id = [&paging](const ServerReplyContext& r) {
        if (r.payload.size() < 11) return;
        VozavIvavListEntry e;
        e.InUse = true;
        e.ID = std::string(r.payload.substr(3, 8));
        e.ExtIDLength = static_cast<uint8_t>(r.payload[2]) - 8;
        e.ExtID = std::string(r.payload.substr(11));
        paging.OnListId(r.domain, r.channel, r.tag, e);
    };
    disp.SetDecoder(ReplyRoute::ListFirstId, short_id);
    disp.SetDecoder(ReplyRoute::ListNextId, short_id);
    disp.SetDecoder(ReplyRoute::ListFirstLongId, long_id);
    disp.SetDecoder(ReplyRoute::ListNextLongId, long_id);
    disp.SetDecoder(ReplyRoute::ListEmpty, [&paging](const ServerReplyContext& r) {
        paging.OnListEmpty(r.domain, r.tag);
    });
    disp.SetDecoder(ReplyRoute::ListEnd, [&paging](const ServerReplyContext& r) {
        paging.OnListEnd(r.domain, r.tag);
    });
    disp.SetDecoder(ReplyRoute::IdSizes, [&link, &paging](const ServerReplyContext& r) {
        ServerDomain* sd = link.Domain(r.domain);
        if (!sd || r.payload.size() < 3) return;
        sd->MaxIDLength = static_cast<uint8_t>(r.payload[2]);
        if (sd->MaxIDLength >= 9) sd->LongIDs = true;
        if (sd->MaxIDLength < 33) sd->Unicode = false;
        paging.SendVozavIvavListCommand(r.domain, r.channel, 2);
        sd->ListElectionCount = 200;
    });
    disp.SetDecoder(ReplyRoute::ServerInformation, [&paging](const ServerReplyContext& r) {
        if (r.tag == 2) paging.OnServerInformation(r.domain, r.channel, r.payload.substr(3));
    });
    disp.SetDecoder(ReplyRoute::ClipInformation, [&link, &store, &paging](const ServerReplyContext& r) {
        VozavIvavId* rec = paging.PendingIdRecord(r.channel);
        if (r.tag != 1 || !rec) return;
        store.ParseClipInfo(r.domain, *rec, r.payload.substr(2));
        if (rec->OwnParent) rec->ExtFamilyID = rec->ExtID;
        link.SendChannelCommand(r.channel, Raw({0xC8, 0x84}) + rec->ID, 1, false);
    });
    disp.SetDecoder(ReplyRoute::IdStatusForLists, [&store, &paging](const ServerReplyContext& r) {
        VozavIvavId* rec = paging.PendingIdRecord(r.channel);
        if (r.tag != 1 || !rec || r.payload.size() < 4) return;
        rec->IDTypeFlags = static_cast<uint8_t>(r.payload[2]) * 256 + static_cast<uint8_t>(r.payload[3]);
        store.AddOrUpdateVozavIvavId(r.domain, *rec);
        paging.RequestNextListId(r.domain);
    });
    disp.SetDecoder(ReplyRoute::IdNotFound, [&paging](const ServerReplyContext& r) {
        if (r.tag == 1) paging.RequestNextListId(r.domain);
    });
}

struct PagingStation {
    platform::ManualClock clock{platform::LocalDateTime{2026, 1, 1, 8, 0, 0, 0, 4}};
    platform::EventLoop loop{clock};
    platform::TestServices services;
    std::vector<std::string> log;
    int refreshes = 0;
    ClipCatalogueSim sim;
    ServerLink link{loop, Services()};
    VozavIvavStore store{clock, &services, VideoStandard::Ntsc, StoreHooks()};
    VozavIvavPaging paging{loop, store, PagingHooksOf()};
    std::string folder;
    std::unique_ptr<VozavIvavBulkDownload> bulk;
    std::string server_address = "127.0.0.1";   // what the station takes its server's address for

    explicit PagingStation(CatalogueSimOptions options = {}, int32_t capacity = 250000)
        : sim(loop, std::move(options)) {
        sim.Serve();
        std::array<int32_t, 9> caps{};
        caps.fill(capacity);
        caps[0] = 0;
        store.AllocateVozavIvav(caps);
        const char* out = std::getenv("QVX_TEST_OUTPUT");
        folder = std::string(out ? out : "/tmp") + "/vozavivav-" + std::to_string(::getpid());
        std::system(("mkdir -p '" + folder + "'").c_str());
    }

    LinkServices Services() {
        LinkServices s;
        s.write_log = [this](std::string_view t) { log.emplace_back(t); };
        return s;
    }
    VozavIvavStoreHooks StoreHooks() {
        VozavIvavStoreHooks h;
        h.domain = [this](int d) { return link.Domain(d); };
        return h;
    }
    PagingHooks PagingHooksOf() {
        PagingHooks h;
        h.send = [this](int c, std::string_view b, int tag) { link.SendChannelCommand(c, b, tag, false); };
        h.refresh_grid = [this](int) { ++refreshes; };
        h.write_log = [this](std::string_view t) { log.emplace_back(t); };
        return h;
    }

    // Channel 1 of domain 1 served by the simulator; the bulk listeners on free loopback ports.
    void Start(bool bulk_download = false, int wait_ms = 60000) {
        LinkConfig config;
        LinkChannelConfig& c = config.channels[1];
        c.enabled = true;
        c.address = "127.0.0.1";
        c.port = std::to_string(sim.Port());
        c.domain = 1;
        LinkHooks& h = link.hooks();
        h.send_vozavivav_list_command = [this](int d, int ch, int mode) {
            paging.SendVozavIvavListCommand(d, ch, mode);
        };
        h.stop_list_paging = [this](int d) { paging.timeMB(d)->SetEnabled(false); };
        h.clear_vozavivav_domain = [this](int d) { store.ClearVozavIvavDomain(d); };
        link.Start(config);
        link.Domain(1)->BulkDownload = bulk_download;

        BulkDownloadConfig bc;
        bc.listen_address = "127.0.0.1";
        bc.base_port = 0;
        bc.program_folder = folder;
        bc.wait_ms = wait_ms;
        BulkDownloadHooks bh;
        bh.channel_address = [this](int) { return server_address; };
        bh.send = [this](int ch, std::string_view b, int tag) { link.SendChannelCommand(ch, b, tag, false); };
        bh.resume_paging = [this](int d) { paging.timeMB(d)->SetEnabled(true); };
        bh.refresh_grid = [this](int) { ++refreshes; };
        bh.full_list_instead = [this](int d, int ch) { paging.SendVozavIvavListCommand(d, ch, 3); };
        bh.write_log = [this](std::string_view t) { log.emplace_back(t); };
        bulk = std::make_unique<VozavIvavBulkDownload>(loop, store, bc, bh);
        bulk->Start();
        paging.SetBulkDownload(bulk.get());
        AttachListReplies(link, store, paging);
        // The channel's first command: its answer elects the list channel.
        link.SendChannelCommand(1, Raw({0xC0, 0xC2}), 1, false);
    }

    void Advance(int ms) { clock.Advance(std::chrono::milliseconds(ms)); }
    // Runs until the domain has finished loading (or the time is up).
    void RunUntilLoaded(int max_ms) {
        for (int t = 0; t < max_ms; t += 50) {
            Advance(50);
            const ServerDomain* sd = link.Domain(1);
            if (sd->ListElectionCount == 200 && !sd->ListInProgress && !paging.ListOpen(1) &&
                !bulk->Waiting(1) && !bulk->Reading(1)) {
                return;
            }
        }
    }
    const VozavIvavTable& T() const { return *store.Table(1); }
    bool Logged(const std::string& part) const {
        for (const std::string& l : log) {
            if (l.find(part) != std::string::npos) return true;
        }
        return false;
    }
};

}  // namespace qvx
