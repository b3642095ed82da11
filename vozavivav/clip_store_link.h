// The clip store on the server link: the one object the station owns that joins the VozavIvav
// clip store, its clip-list paging and its bulk download to the server link's reply decoders.
//
// Every list reply takes one path from the socket to the clip store:
//
//   socket -> ServerLink (acceptance, UTF-16 folding, list channel election)
//          -> IdConversations (the list, ID-size, server-information, clip-information, ID-status
//             and not-found replies: the tag rules, the information and next-ID requests, the
//             splash count)
//          -> this object (the conversations' list hooks) -> VozavIvavPaging (list requests, queues, timeMB, stalled
//             lists) and VozavIvavStore (one row per ID)
//
// The decoders never hold paging state and the paging never decodes a reply. On domains whose
// server takes long IDs the list record also needs the family clip's long ID (DF C3 under tag 1)
// and, on extended servers, the clip's attributes (DF C3 under tags 30..49) before it is stored;
// those answers have their own route in the link's reply route table (ListAttribute), whose
// entry this object takes.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/settings.h"
#include "platform/event_loop.h"
#include "platform/services.h"
#include "platform/tcp_socket.h"
#include "server_link/id_conversations.h"
#include "server_link/reply_decoders.h"
#include "server_link/server_link.h"
#include "vozavivav/bulk_download.h"
#include "vozavivav/clip_list_paging.h"
#include "vozavivav/clip_store_roles.h"
#include "vozavivav/vozavivav_store.h"

namespace qvx {

struct ClipStoreLinkConfig {
    std::string program_folder = ".";            // where "Domain_<d>_VozavIvav.bin" is kept
    // The bulk download's own listeners, when the station does not lend its wsDTA listeners.
    std::string listen_address = "127.0.0.1";
    int base_port = 3060;
    int bulk_wait_ms = 60000;
};

// The clip store plays the link's ClipListLoading, ClipStoreClearing and DomainListOffers roles
// (from Start), and is the site of its own store, paging and bulk download.
class ClipStoreLink : public ClipListLoading,
                      public ClipStoreClearing,
                      public DomainListOffers,
                      public ClipListReplies,
                      public BulkClipFileOffer,
                      private VozavIvavStoreSite,
                      private BulkDownloadSite {
public:
    ClipStoreLink(ServerLink& link, IdConversations& conversations,
                  Settings& settings, platform::EventLoop& loop, platform::Services& services,
                  ClipStoreLinkConfig config = {});
    ~ClipStoreLink() override;
    ClipStoreLink(const ClipStoreLink&) = delete;
    ClipStoreLink& operator=(const ClipStoreLink&) = delete;

    // The roles the station and its subsystems play for the clip store (clip_store_roles.h).
    SubsystemRoles& roles() { return roles_; }
    // Read by Start.
    ClipStoreLinkConfig& config() { return config_; }

    // The station's clip-file listeners wsDTA(d) are used instead of the bulk download's own:
    // `endpoint` gives domain d's listener address and port; their connection requests go to
    // OnClipFileConnection. Call before Start.
    void UseStationListeners(std::function<std::pair<std::string, int>(int domain)> endpoint);
    void OnClipFileConnection(int domain, platform::ConnectionRequest& request);

    // Sizes the domains' tables from the settings, starts the bulk listeners and installs the
    // roles the link and the conversations ask of the clip store, and takes the ListAttribute
    // route. Call once, after the settings are read and after IdConversations::Attach.
    void Start();
    // Closes the listeners and stops the paging timers.
    void Stop();
    // The clip information of replies and bulk files is read at the video standard the settings
    // name now; call when saved settings are put into use.
    void FollowStationStandard();

    VozavIvavStore& store() { return store_; }
    VozavIvavPaging& paging() { return paging_; }
    VozavIvavBulkDownload& bulk() { return *bulk_; }

    // --- The link's roles ----------------------------------------------------------------------
    void SendVozavIvavListCommand(int domain, int channel, int mode) override;
    void StopListPaging(int domain) override;
    void ListChannelLost(int domain) override;
    void ClearVozavIvavDomain(int domain) override;
    void AddDomainAgency(int domain, std::string_view agency) override;
    void AddDomainType(int domain, std::string_view type) override;
    void ListId(int domain, int tag, const VozavIvavListEntry& entry) override;
    void ListEmpty(int domain, int tag) override;
    void ListEnd(int domain, int tag) override;
    void StoreListedId(int domain, const PendingIdRecord& pending) override;
    void ServerInformation(int domain, int channel, std::string_view version) override;

    // DF C3 under tag 1 (the family clip's long ID of the list record) and tags 30..49 (the list
    // record's attribute chain on extended servers). False for any other reply.
    bool DecodeListAttributeReply(const ServerReplyContext& reply);

private:
    // --- The store's site ----------------------------------------------------------------------
    ServerDomain* StoreDomain(int domain) override;
    std::optional<std::string> SizeCodeRaised(int domain, int size_code) override;
    void AddTreeNode(const std::string& parent_key, const std::string& key, const std::string& text) override;

    // --- The paging's and bulk download's wire and site -----------------------------------------
    void SendListBlock(int channel, std::string_view block, int tag) override;
    void RefreshGrid(int domain) override;
    void WriteLog(std::string_view line) override;
    bool ChannelAnswers(int channel) override;
    void GiveUpListChannel(int domain) override;
    std::string ChannelAddress(int channel) override;
    void ResumePaging(int domain) override;
    void FullListInstead(int domain, int channel) override;
    void KeepSplash() override;
    void SplashCount(int domain, int32_t records) override;
    void SplashStep(int domain, int32_t step) override;
    void SplashFull(int domain) override;
    bool UsesStationListeners() const override;
    std::pair<std::string, int> StationListener(int domain) override;

    VozavIvavId RecordOf(int domain, const PendingIdRecord& pending);

    ServerLink& link_;
    IdConversations& conversations_;
    Settings& settings_;
    platform::EventLoop& loop_;
    ClipStoreLinkConfig config_;
    SubsystemRoles roles_;
    VozavIvavStore store_;
    VozavIvavPaging paging_;
    std::unique_ptr<VozavIvavBulkDownload> bulk_;
    std::function<std::pair<std::string, int>(int)> station_listener_;
    // The list records whose attributes are being read, per channel.
    struct AttributeChain {
        bool active = false;
        VozavIvavId record;
    };
    std::array<AttributeChain, kChannelCount> chains_;
    bool started_ = false;
};

}  // namespace qvx
