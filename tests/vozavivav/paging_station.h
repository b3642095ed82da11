// A station's clip store, clip-list paging and bulk download over the station's real reply path,
// on a manual clock, against the clip-catalogue simulator on loopback: the server link, its reply
// decoders and ID conversations, and the ClipStoreLink that joins them to the clip store, as the
// station owns them. Every list reply goes from the socket through the link's decoders to the
// paging and the store.
#pragma once

#include <string>
#include <vector>


#include "core/settings.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/services.h"
#include "server_link/id_conversations.h"
#include "server_link/reply_decoders.h"
#include "server_link/server_link.h"
#include "tests/support/temp_folder.h"
#include "tools/clip_catalogue_sim.h"
#include "vozavivav/bulk_download.h"
#include "vozavivav/clip_list_paging.h"
#include "vozavivav/clip_store_link.h"
#include "vozavivav/vozavivav_store.h"

namespace qvx {

inline std::string Raw(std::initializer_list<int> v) {
    std::string s;
    for (int b : v) s += static_cast<char>(b);
    return s;
}

struct PagingStation : SpotBaseGridRefresh, ChannelServerAddress {
    platform::ManualClock clock{platform::LocalDateTime{2026, 1, 1, 8, 0, 0, 0, 4}};
    platform::EventLoop loop{clock};
    platform::TestServices services;
    std::vector<std::string> log;
    int refreshes = 0;
    ClipCatalogueSim sim;
    Settings settings;
    qvx_test::TempFolder home{"vozavivav"};   // the clip store's program folder, removed at the end
    std::string folder;
    ServerLink link{loop, Services()};
    ReplyDecoders decoders{link, loop};
    IdConversations conv{link, decoders, loop};
    ClipStoreLink clip_store;
    VozavIvavStore& store;
    VozavIvavPaging& paging;
    VozavIvavBulkDownload* bulk = nullptr;
    std::string server_address = "127.0.0.1";   // what the station takes its server's address for

    explicit PagingStation(CatalogueSimOptions options = {}, int16_t size_code = 15)
        : sim(loop, std::move(options)),
          settings(SettingsOf(size_code)),
          folder(home.str()),
          clip_store(link, conv, settings, loop, services, StoreConfig(folder)),
          store(clip_store.store()),
          paging(clip_store.paging()) {
        sim.Serve();
        clip_store.roles().Register<ChannelServerAddress>(*this);
        link.roles().Register<SpotBaseGridRefresh>(*this);
    }

    void RefreshDomainGrid(int) override { ++refreshes; }
    std::string ServerAddress(int) override { return server_address; }

    static Settings SettingsOf(int16_t size_code) {
        Settings s;
        s.channels.ChannelDomain[1] = 1;
        for (auto& d : s.ServerDomains) d.SizeCode = size_code;
        return s;
    }
    static ClipStoreLinkConfig StoreConfig(const std::string& folder) {
        ClipStoreLinkConfig c;
        c.program_folder = folder;
        c.listen_address = "127.0.0.1";
        c.base_port = 0;   // any free port
        return c;
    }
    LinkServices Services() {
        LinkServices s;
        s.write_log = [this](std::string_view t) { log.emplace_back(t); };
        return s;
    }

    // Channel 1 of domain 1 served by the simulator; the bulk listeners on free loopback ports.
    void Start(bool bulk_download = false, int bulk_wait_ms = 60000, bool logging = false,
               bool reload_on_com_error = true) {
        LinkConfig config;
        LinkChannelConfig& c = config.channels[1];
        c.enabled = true;
        c.address = "127.0.0.1";
        c.port = std::to_string(sim.Port());
        c.domain = 1;
        config.domains[1].bulk_download = bulk_download;
        config.domains[1].logging = logging;
        config.domains[1].reload_on_com_error = reload_on_com_error;
        decoders.Attach();
        conv.Attach();
        clip_store.config().bulk_wait_ms = bulk_wait_ms;
        clip_store.Start();
        bulk = &clip_store.bulk();
        link.Start(config);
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
