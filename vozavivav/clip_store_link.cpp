/*
 * Joins the clip store, the paging and the bulk download to the server link, mostly by forwarding
 * calls between them. Start sizes the tables and starts the bulk download before it registers the
 * roles through which the link calls in. A listed ID is stored either at once, by StoreListedId,
 * or at the end of an attribute chain, in which DecodeListAttributeReply asks one attribute per
 * answer and gathers them in the channel's entry of chains_. Station parts are looked up in roles_
 * at each call, and a part that is absent is skipped or replaced by a fallback.
 */
#include "vozavivav/clip_store_link.h"

#include <algorithm>

#include "core/number_reading.h"
#include "server_link/handler_guard.h"
#include "server_link/link_records.h"
#include "server_link/reply_acceptance.h"
#include "server_link/server_command.h"
#include "text/code_page.h"

namespace qvx {

namespace {


VideoStandard StandardOf(const Settings& s) {
    return s.general.VideoStandardPal ? VideoStandard::Pal : VideoStandard::Ntsc;
}

// One step of the list record's attribute chain: the attribute the answer under a tag carries
// is 30 less than the tag; the next request asks `next` under 30 + next.
struct ChainStep {
    int tag;
    int next;   // -1: the last step
};
// Each step's next plus 30 must be the tag of the following step: the answer under 31 asks
// attribute 7, whose answer comes under 37. A next without a matching tag would leave its answer
// without a step, and the chain would stop with the record unstored.
constexpr ChainStep kChain[] = {{30, 1},  {31, 7},  {37, 8},  {38, 9},  {39, 12}, {42, 13},
                                {43, 14}, {44, 15}, {45, 16}, {46, 17}, {47, 19}, {49, -1}};

}  // namespace

// The store and the paging receive this object as their site while it is still being built. The
// paging also takes store_, so store_ must stay declared before paging_.
ClipStoreLink::ClipStoreLink(ServerLink& link, IdConversations& conversations,
                             Settings& settings, platform::EventLoop& loop, platform::Services& services,
                             ClipStoreLinkConfig config)
    : link_(link),
      conversations_(conversations),
      settings_(settings),
      loop_(loop),
      config_(std::move(config)),
      store_(loop.clock(), &services, StandardOf(settings), *this),
      paging_(loop, store_, *this) {}

ClipStoreLink::~ClipStoreLink() {
    // Listeners and timers stop before the roles are withdrawn. The link is still called here, so
    // it must outlive this object.
    Stop();
    link_.roles().Unregister<ClipListLoading>(*this);
    link_.roles().Unregister<ClipStoreClearing>(*this);
    link_.roles().Unregister<DomainListOffers>(*this);
    link_.roles().Unregister<ClipListReplies>(*this);
    link_.roles().Unregister<BulkClipFileOffer>(*this);
}

// The list conversation's replies go to the paging, which keeps its queues and its watch in step.
void ClipStoreLink::ListId(int d, int tag, const VozavIvavListEntry& e) { paging_.OnListId(d, tag, e); }
void ClipStoreLink::ListEmpty(int d, int tag) { paging_.OnListEmpty(d, tag); }
void ClipStoreLink::ListEnd(int d, int tag) { paging_.OnListEnd(d, tag); }
void ClipStoreLink::ServerInformation(int d, int channel, std::string_view version) {
    paging_.OnServerInformation(d, channel, version);
}

void ClipStoreLink::SendVozavIvavListCommand(int d, int ch, int mode) { paging_.SendVozavIvavListCommand(d, ch, mode); }

void ClipStoreLink::StopListPaging(int d) {
    // Only the timeMB timer is switched off; ResumePaging switches the same timer on again.
    if (platform::Timer* t = paging_.timeMB(d)) t->SetEnabled(false);
}

void ClipStoreLink::ListChannelLost(int d) { paging_.OnListChannelLost(d); }

void ClipStoreLink::ClearVozavIvavDomain(int d) { store_.ClearVozavIvavDomain(d); }

void ClipStoreLink::AddDomainAgency(int d, std::string_view agency) { store_.AddDomainAgency(d, agency); }

void ClipStoreLink::AddDomainType(int d, std::string_view type) { store_.AddDomainType(d, type); }

// The clip store keeps the domain's list state (list mode, list load running, bulk download,
// size code) in the link's domain record, which the link's list channel election reads.
ServerDomain* ClipStoreLink::StoreDomain(int d) { return LinkRecords::Domain(link_, d); }

// Raises the domain's size code by one from the value in the settings, not from the code passed
// in, which is ignored. The settings are then saved through the station's role; its answer is
// handed back, or nullopt when no such role is present.
std::optional<std::string> ClipStoreLink::SizeCodeRaised(int d, int) {
    if (d >= 1 && d < kServerDomainCount) {
        // The size the settings hold is the one raised: Server Settings may have changed it since
        // the start, and the operator's choice is what the next start builds on.
        int16_t& code = settings_.ServerDomains[static_cast<size_t>(d)].SizeCode;
        // The sum is made as an int and capped before it is narrowed to 16 bits, so a code already
        // at kMaxSizeCode stays there. The link's domain record gets the same value, so that the
        // two agree.
        code = static_cast<int16_t>(std::min<int>(code + 1, kMaxSizeCode));
        if (ServerDomain* sd = StoreDomain(d)) sd->MaxRecords = code;
    }
    if (auto* saving = roles_.Find<ClipStoreSettingsSaving>()) return saving->SaveClipStoreSettings();
    return std::nullopt;
}

void ClipStoreLink::AddTreeNode(const std::string& parent, const std::string& key, const std::string& text) {
    if (auto* tree = roles_.Find<SpotBaseTreeNodes>()) tree->AddTreeNode(parent, key, text);
}

void ClipStoreLink::WriteLog(std::string_view line) { link_.services().Log(std::string(line)); }

void ClipStoreLink::SendListBlock(int ch, std::string_view block, int tag) {
    link_.SendChannelCommand(ch, block, tag, false);
}

bool ClipStoreLink::ChannelAnswers(int ch) { return link_.Online(ch); }

void ClipStoreLink::GiveUpListChannel(int d) { link_.GiveUpListChannel(d); }

void ClipStoreLink::RefreshGrid(int d) {
    // The grid is looked up among the link's roles, not in roles_ like the station's other parts,
    // so it has to be registered there to be refreshed.
    if (SpotBaseGridRefresh* grid = link_.roles().Find<SpotBaseGridRefresh>()) grid->RefreshDomainGrid(d);
}

std::string ClipStoreLink::ChannelAddress(int ch) {
    // The station's own answer comes first, even if it is empty; then the address the channel is
    // using now, and last the configured one. A channel without a configuration gives an empty
    // text.
    if (auto* address = roles_.Find<ChannelServerAddress>()) return address->ServerAddress(ch);
    const ChannelLinkRecord* c = link_.Channel(ch);
    if (c && !c->ChannelActiveAddress.empty()) return c->ChannelActiveAddress;
    const LinkChannelConfig* cc = link_.ChannelConfig(ch);
    return cc ? cc->address : std::string();
}

void ClipStoreLink::ResumePaging(int d) {
    if (platform::Timer* t = paging_.timeMB(d)) t->SetEnabled(true);
}

// Mode 3 is the full list, so a domain handed to the bulk download can still be loaded one ID at a
// time.
void ClipStoreLink::FullListInstead(int d, int ch) { paging_.SendVozavIvavListCommand(d, ch, 3); }

void ClipStoreLink::KeepSplash() {
    if (auto* splash = roles_.Find<ClipFileSplash>()) splash->KeepSplash();
}

void ClipStoreLink::SplashCount(int d, int32_t n) {
    if (auto* splash = roles_.Find<ClipFileSplash>()) splash->SplashCount(d, n);
}

void ClipStoreLink::SplashStep(int d, int32_t step) {
    if (auto* splash = roles_.Find<ClipFileSplash>()) splash->SplashStep(d, step);
}

void ClipStoreLink::SplashFull(int d) {
    if (auto* splash = roles_.Find<ClipFileSplash>()) splash->SplashFull(d);
}

bool ClipStoreLink::UsesStationListeners() const { return static_cast<bool>(station_listener_); }

// Calling an unset std::function throws, so this may be asked only when UsesStationListeners is
// true.
std::pair<std::string, int> ClipStoreLink::StationListener(int d) { return station_listener_(d); }

void ClipStoreLink::UseStationListeners(std::function<std::pair<std::string, int>(int domain)> endpoint) {
    station_listener_ = std::move(endpoint);
}

void ClipStoreLink::OnClipFileConnection(int domain, platform::ConnectionRequest& request) {
    // The bulk download exists only from Start on; a connection that comes earlier is refused.
    if (!bulk_) {
        request.Refuse();
        return;
    }
    bulk_->OnConnectionRequest(domain, request);
}

void ClipStoreLink::Start() {
    // A second call does nothing. Stop does not reset started_, so the object can be started only
    // once.
    if (started_) return;
    started_ = true;

    // The constructor already read the standard, but the settings may have changed since then.
    FollowStationStandard();
    // Domains count from 1; entry 0 only keeps the index equal to the domain number and stays
    // zero.
    std::array<int32_t, kVozavIvavDomains + 1> capacity{};
    for (int d = 1; d <= kVozavIvavDomains; ++d) capacity[static_cast<size_t>(d)] = DomainRowCapacity(settings_, d);
    store_.AllocateVozavIvav(capacity);

    BulkDownloadConfig bc;
    bc.listen_address = config_.listen_address;
    bc.base_port = config_.base_port;
    bc.program_folder = config_.program_folder;
    bc.wait_ms = config_.bulk_wait_ms;
    // The cast has to be made here: BulkDownloadSite is a private base, so make_unique could not
    // convert the object itself. The configuration is copied into bc just above, so later changes
    // through config() do not reach this download.
    bulk_ = std::make_unique<VozavIvavBulkDownload>(loop_, store_, bc, static_cast<BulkDownloadSite&>(*this));
    bulk_->Start();
    // The paging gets a plain pointer while bulk_ keeps ownership. It is set before the roles are
    // registered, so the first server information reply handed over by the link already finds the
    // download.
    paging_.SetBulkDownload(bulk_.get());

    link_.roles().Register<ClipListLoading>(*this);
    link_.roles().Register<ClipStoreClearing>(*this);
    link_.roles().Register<DomainListOffers>(*this);
    link_.roles().Register<ClipListReplies>(*this);
    link_.roles().Register<BulkClipFileOffer>(*this);

    // The list record's DF C3 answers have a route of their own in the reply route table.
    link_.dispatcher().SetDecoder(ReplyRoute::ListAttribute, [this](const ServerReplyContext& r) {
        RunGuarded(link_.services(), "DecodeListAttributeReply", [&] { (void)DecodeListAttributeReply(r); });
    });
}

void ClipStoreLink::FollowStationStandard() { store_.SetStandard(StandardOf(settings_)); }

void ClipStoreLink::Stop() {
    // Stop may run before Start, when there is no bulk download yet, and runs again from the
    // destructor, so it must bear being repeated.
    if (bulk_) bulk_->Stop();
    for (int d = 1; d <= kVozavIvavDomains; ++d) {
        if (platform::Timer* t = paging_.timeMB(d)) t->SetEnabled(false);
        if (platform::Timer* t = paging_.timeMBUpdate(d)) t->SetEnabled(false);
    }
}

VozavIvavId ClipStoreLink::RecordOf(int d, const PendingIdRecord& p) {
    VozavIvavId r;
    // The ID goes in before the block is parsed, because ParseClipInfoBlock compares the family ID
    // with it.
    r.ID = p.ID;
    r.ExtID = p.ExtID;
    r.ExtIDLength = p.ExtIDLength;
    store_.ParseClipInfo(d, r, p.InfoBlock);
    // Set after the parse, which writes OwnParent too; the pending record's value is the one that
    // must remain.
    r.OwnParent = p.OwnParent;
    r.ExtFamilyID = p.ExtFamilyID;
    r.IDTypeFlags = p.IDTypeFlags;
    return r;
}

void ClipStoreLink::StoreListedId(int d, const PendingIdRecord& p) {
    store_.AddOrUpdateVozavIvavId(d, RecordOf(d, p));
}

// Each answer is handled by its tag alone: tag 1 leads on to the ID status request, tag 30 opens a
// chain, the tags between fill one field and ask for the next, and tag 49 stores the record and
// moves the list on. True means the reply was claimed, even when nothing was done with it.
bool ClipStoreLink::DecodeListAttributeReply(const ServerReplyContext& r) {
    if (ReplyCode(r.payload) != reply_code::kAttribute) return false;
    const bool chain_tag = r.tag >= 30 && r.tag <= 49;
    if (r.tag != 1 && !chain_tag) return false;
    const ChannelConversation* conv = conversations_.Channel(r.channel);
    const ServerDomain* d = link_.Domain(r.domain);
    // The channel check also guards the index into chains_ below. The reply still counts as
    // claimed, since its code and tag belong to the list record.
    if (!conv || !d || r.channel < 0 || r.channel >= kChannelCount) return true;
    // The attribute's value starts at the fourth byte of the payload; an eight-byte file time
    // therefore makes a payload of 11 bytes, the length tested under tag 30. A shorter payload
    // gives an empty value.
    const std::string data = r.payload.size() > 3 ? std::string(r.payload.substr(3)) : std::string();
    const PendingIdRecord& p = conv->PendingIdRecords;
    if (r.tag == 1) {
        // The family clip's long ID: the record's ID status comes next.
        conversations_.TakeListedFamilyLongId(r.channel, data);
        link_.SendChannelCommand(r.channel, server_command::kIdStatus + p.ID, 1, false);
        return true;
    }
    AttributeChain& chain = chains_[static_cast<size_t>(r.channel)];
    // Tag 30 starts afresh from the pending record, so whatever an unfinished chain left on this
    // channel is dropped.
    if (r.tag == 30) {
        chain.active = true;
        chain.record = RecordOf(r.domain, p);
    }
    // Once tag 49 has closed the chain, a repeated answer ends here; otherwise it would store the
    // record again and ask for a second next ID.
    if (!chain.active) return true;
    const ChainStep* step = nullptr;
    for (const ChainStep& s : kChain)
        if (s.tag == r.tag) step = &s;
    // Tags inside 30..49 that no step uses, such as 32, are claimed but change nothing and send
    // nothing.
    if (!step) return true;
    VozavIvavId& rec = chain.record;
    switch (r.tag) {
        case 30:
            // Only a whole eight-byte file time replaces the date the information block gave.
            if (r.payload.size() == 11) {
                if (auto date = FileTimeDate(data)) rec.RecordDate = *date;
            }
            break;
        // The codec's name comes single-byte on every domain (no fold turns it into text): one
        // character a byte of the server's code page, as the bulk file's codec attribute is read.
        case 31: rec.CodecRecorded = Windows1252ToUtf8(data); break;
        case 37: rec.UserName = data; break;
        case 38: rec.Department = data; break;
        case 39: rec.Title = data; break;
        case 42: rec.Description = data; break;
        case 43:
            rec.Agency = data;
            // The agency is offered to the domain's list as soon as it arrives, before the record
            // itself is stored.
            store_.AddDomainAgency(r.domain, rec.Agency);
            break;
        case 44: rec.UF1 = data; break;
        case 45: rec.UF2 = data; break;
        case 46: rec.UF3 = data; break;
        case 47: rec.UF4 = data; break;
        // An empty value counts as choice 0 and gives "Default"; a first byte above 10 gives an
        // empty name.
        case 49: rec.AFDName = GetAfdName(AfdChoiceOfValue(data)); break;
        default: break;
    }
    if (step->next >= 0) {
        // The new tag tells the next call which attribute it is getting: the title's answer under
        // 39 asks attribute 12 under tag 42. The request carries the chain's own record ID, so the
        // whole chain stays on one clip.
        link_.SendChannelCommand(r.channel, server_command::kAttribute + rec.ID + static_cast<char>(step->next),
                                 30 + step->next, false);
        return true;
    }
    // The record is stored before the next ID is asked for, so one record per channel is enough:
    // the next chain may overwrite it.
    chain.active = false;
    store_.AddOrUpdateVozavIvavId(r.domain, rec);
    if (d->VozavIvavLogging) WriteLog("VozavIvav Add " + std::to_string(r.channel) + "  " + rec.ID + " " + rec.ExtID);
    // The chain's tags end here and the request goes back to the tag of the list being read, not
    // 49, so that the answer is taken as a list reply.
    link_.SendChannelCommand(r.channel, server_command::kNextListId, d->ListReplyTag, false);
    return true;
}

}  // namespace qvx
