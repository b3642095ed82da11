/*
 * Holds the link's shared tables and checks every index that comes in from callers before touching
 * them, while the protocol work is forwarded to the queue, timer and reception parts. Start fills
 * the tables first, then opens the sockets, then sets the pump and timers going, so a datagram or
 * tick finds its channel's settings in place. From then on an incoming datagram goes from its
 * socket through the guarded handler to the reception part, and outgoing blocks go through the
 * queue. The named setters change single table fields, telling the queue when its due times may be
 * affected.
 */
#include "server_link/server_link.h"

#include <arpa/inet.h>

#include <algorithm>

#include "platform/net_address.h"
#include "server_link/handler_guard.h"
#include "text/text_cut.h"

namespace qvx {

namespace {

// A configured server address as a number for the sender check; 0 when it is none.
uint32_t PeerAddress(const std::string& text) {
    // Only spaces at the ends are dropped. Text that is empty or all spaces gives 0, and so does
    // text that MakeIpv4Address turns down.
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return 0;
    const size_t last = text.find_last_not_of(' ');
    const auto a = platform::MakeIpv4Address(text.substr(first, last - first + 1), 0, false);
    // s_addr is in network byte order; ntohl gives the number in the machine's own order.
    return a ? ntohl(a->sin_addr.s_addr) : 0;
}

// Who may answer on a channel's socket: its server's two addresses and its port.
ChannelPeer PeerOf(const LinkChannelConfig& cc) {
    // The range is checked before the narrowing cast, because a uint16_t would wrap: 65537 would
    // become port 1. Zero, negative and too large numbers all give port 0.
    const int port = ParsePortNumber(cc.port);
    return ChannelPeer{PeerAddress(cc.address), PeerAddress(cc.address2),
                       static_cast<uint16_t>(port > 0 && port < 65536 ? port : 0)};
}

}  // namespace

// Members are built in the order the class declares them, not the order written here: services,
// roles and tables exist before the queue, the queue before the timers, and all of them before the
// reception. Keep that order in the class, since each part is handed the earlier ones. The queue
// and timers also receive this object while it is still being built, so their constructors must
// not call back into it.
ServerLink::ServerLink(platform::EventLoop& loop, LinkServices services)
    : services_(std::move(services)),
      tickets_(loop.clock()),
      queue_(loop, tables_, *this, services_, roles_),
      timers_(loop, tables_, *this, queue_, services_, roles_),
      reception_(loop, tables_, queue_, timers_, dispatcher_, services_, roles_) {
    // These names stand until StartDomain or SetDomainName replaces them; Start leaves them alone.
    for (int d = 1; d <= kLinkDomains; ++d) tables_.domains[d].Name = "Domain " + std::to_string(d);
}

// The destructor body runs before any member is destroyed, so the queue and timers are stopped
// while all the parts still exist.
ServerLink::~ServerLink() { Stop(); }

void ServerLink::Start(const LinkConfig& config) {
    LinkConfig& cfg = tables_.config;
    cfg = config;
    // The plain copy above brought in the raw station settings; this pass writes them again with
    // the protect suffix cut and the station address byte worked out.
    AdoptStationConfig(config.station);
    for (int ch = 0; ch <= kMaxChannel; ++ch) {
        const LinkChannelConfig& cc = cfg.channels[ch];
        ChannelLinkRecord& c = tables_.channels[ch];
        c.ChannelActiveAddress = cc.address;
        c.ChannelActiveNic = cc.nic;
        // Both server addresses are stored here, whereas the active address starts as the first
        // one alone.
        tables_.peers[ch] = PeerOf(cc);
    }
    // Both channels of a pair whose main channel's protect partner chases its recordings are
    // polled while idle, shown or not.
    // Pairs are set up on the server channels 1..96; a channel named as its own partner is
    // still polled as one.
    for (int ch = 1; ch <= kMaxChannel; ++ch) {
        const LinkChannelConfig& cc = cfg.channels[ch];
        const int partner = cc.protect_server;
        // The mark depends on the main channel's setting alone: if channel 3 has protect_play 2
        // and partner 7, both 3 and 7 are marked whatever channel 7's own settings say. Partner 0
        // or one above 96 marks nothing. SetChannelConfig does not work the pairs out again.
        if (cc.protect_play == 2 && partner >= 1 && partner <= kMaxChannel) {
            tables_.channels[ch].ChannelProtectPair = true;
            tables_.channels[partner].ChannelProtectPair = true;
        }
    }
    for (int d = 1; d <= kLinkDomains; ++d) {
        ServerDomain& dom = tables_.domains[d];
        dom.Unicode = cfg.domains[d].unicode;
        dom.ReloadOnComError = cfg.domains[d].reload_on_com_error;
        dom.VozavIvavLogging = cfg.domains[d].logging;
        // StartDomain and SetDomainBulkDownload write this same flag, so the last of the calls
        // decides it.
        dom.BulkDownload = cfg.domains[d].bulk_download;
    }
    queue_.RecordsChanged();
    // The callback keeps a pointer to this link, so the link must outlive the open sockets. Peers
    // and the station address are already set at this point, which the reply checks depend on.
    queue_.OpenSockets([this](int ch, const platform::Datagram& d) {
        RunGuarded(services_, "wsSV_DataArrival", [&] { reception_.wsSV_DataArrival(ch, d); });
    });
    queue_.StartPump();
    timers_.Start();
}

void ServerLink::SetStationConfig(const LinkStationConfig& station) {
    // The sockets keep the cards they were bound to at start: a card's new address is for the
    // next start.
    const auto cards = tables_.config.station.card_addresses;
    // This overwrites the whole station record, card addresses included, which is why they are
    // copied out beforehand and put back afterwards.
    AdoptStationConfig(station);
    tables_.config.station.card_addresses = cards;
}

void ServerLink::AdoptStationConfig(const LinkStationConfig& station) {
    tables_.config.station = station;
    // The cut must follow the whole-record assignment, which would otherwise bring the full suffix
    // back: "ABCDEFG" is kept as "ABCDE".
    tables_.config.station.protect_append = CutToChars(station.protect_append, 5);
    // A setting of " 7 " gives the byte '7', while "AB", being two characters, gives '1'.
    tables_.station_address = NormaliseStationAddress(station.sv_udp_address);
}

void ServerLink::StartWatchdogs() { timers_.StartWatchdogs(); }

void ServerLink::StartPeriodicRequests() { timers_.StartPeriodicRequests(); }

// The destructor calls this again after an explicit stop, so stopping either part twice has to be
// harmless.
void ServerLink::Stop() {
    queue_.Stop();
    timers_.Stop();
}

// The pump is told once for each fetch of the pointer, not for each write through it, so fetch it
// anew for a later change instead of keeping it.
ChannelLinkRecord* ServerLink::WritableChannel(int channel) {
    queue_.RecordsChanged();   // the caller may change what the pump's due times are reckoned from
    return Valid(channel) ? &tables_.channels[channel] : nullptr;
}
const ChannelLinkRecord* ServerLink::Channel(int channel) const {
    return Valid(channel) ? &tables_.channels[channel] : nullptr;
}
// Unlike WritableChannel, this hands out the record without telling the pump.
ChannelState* ServerLink::WritableStates(int channel) {
    return Valid(channel) ? &tables_.states[channel] : nullptr;
}
ChannelStatusBytes* ServerLink::WritableStatusBytes(int channel) {
    return Valid(channel) ? &tables_.status_bytes[channel] : nullptr;
}
const ChannelStatusBytes* ServerLink::ChannelStatusBytesOf(int channel) const {
    return Valid(channel) ? &tables_.status_bytes[channel] : nullptr;
}
// Entry 0 of the domain table is never handed out: 0 and 9 both give nullptr.
ServerDomain* ServerLink::WritableDomain(int domain) {
    return domain >= 1 && domain <= 8 ? &tables_.domains[domain] : nullptr;
}
LinkChannelConfig* ServerLink::WritableConfig(int channel) {
    queue_.RecordsChanged();
    return Valid(channel) ? &tables_.config.channels[channel] : nullptr;
}
bool ServerLink::Online(int channel) const {
    return Valid(channel) && tables_.channels[channel].ChannelOnline;
}
void ServerLink::SetChannelTrace(int channel, bool on) {
    if (Valid(channel)) tables_.channels[channel].ChannelTrace = on;
}
void ServerLink::SetRecordDuration(int channel, std::string_view duration) {
    if (Valid(channel)) tables_.channels[channel].ChannelRecordDuration = std::string(duration);
}

void ServerLink::ForgetCachedID(int channel) {
    if (Valid(channel)) tables_.channels[channel].ChannelCachedID.clear();
}

void ServerLink::SetMarkIn(int channel, const Timecode& tc) {
    if (Valid(channel)) tables_.channels[channel].ChannelMarkIn = tc;
}

void ServerLink::SetMarkOut(int channel, const Timecode& tc) {
    if (Valid(channel)) tables_.channels[channel].ChannelMarkOut = tc;
}

void ServerLink::MakeLoadedIdPollDue(int channel) {
    // A resting pump may have reckoned its next turn from the old poll age; without this call the
    // poll made due below could wait for that later turn.
    queue_.RecordsChanged();
    if (Valid(channel)) tables_.channels[channel].ChannelPollAge.LoadedID = 0;
}

void ServerLink::AskLoadedIdAfresh(int channel) {
    if (!Valid(channel)) return;
    queue_.RecordsChanged();
    ChannelLinkRecord& r = tables_.channels[channel];
    r.ChannelPollAge.LoadedID = 0;
    r.ChannelIDPollCount = 0;
    r.ChannelCachedID.clear();
}

void ServerLink::ForgetReplySeen(int channel) {
    if (Valid(channel)) tables_.channels[channel].ChannelReplySeen = false;
}

void ServerLink::SetChannelConfig(int channel, const LinkChannelConfig& config) {
    if (!Valid(channel)) return;
    tables_.config.channels[channel] = config;
    queue_.RecordsChanged();
    // Replies are taken from the addresses and the port the channel now sends to.
    tables_.peers[channel] = PeerOf(config);
}

// Sets the record limit and field lengths back to their starting values but leaves the Unicode,
// logging and list state fields as they are.
void ServerLink::StartDomain(int domain, std::string_view name, bool bulk_download, int size_code) {
    ServerDomain* d = WritableDomain(domain);
    if (!d) return;
    d->Name = std::string(name);
    d->BulkDownload = bulk_download;
    d->MaxRecords = size_code;
    d->MaxIDLength = 8;
    d->MaxDescriptionLength = 25;
    d->MaxAgencyLength = 15;
}

void ServerLink::SetDomainName(int domain, std::string_view name) {
    if (ServerDomain* d = WritableDomain(domain)) d->Name = std::string(name);
}

void ServerLink::SetDomainBulkDownload(int domain, bool bulk_download) {
    if (ServerDomain* d = WritableDomain(domain)) d->BulkDownload = bulk_download;
}

void ServerLink::GiveUpListChannel(int domain) {
    ServerDomain* d = WritableDomain(domain);
    // Valid accepts 0, the QC channel, but in ListChannel 0 means that no channel is paging, hence
    // the extra test for less than 1.
    if (!d || !Valid(d->ListChannel) || d->ListChannel < 1) return;
    // Cleared before the timers act, so that LoseListChannel finds a domain that is no longer
    // loading a full list.
    d->ListInProgress = false;
    timers_.LoseListChannel(d->ListChannel);
}

void ServerLink::SetListInProgress(int domain, bool in_progress) {
    if (ServerDomain* d = WritableDomain(domain)) d->ListInProgress = in_progress;
}

const ChannelState* ServerLink::ChannelStates(int channel) const {
    return Valid(channel) ? &tables_.states[channel] : nullptr;
}
const LinkChannelConfig* ServerLink::ChannelConfig(int channel) const {
    return Valid(channel) ? &tables_.config.channels[channel] : nullptr;
}
const ServerDomain* ServerLink::Domain(int domain) const {
    return domain >= 1 && domain <= 8 ? &tables_.domains[domain] : nullptr;
}

bool ServerLink::IdleSilentChannel(int channel) {
    if (!Valid(channel)) return false;
    ChannelStatusBytes& bytes = tables_.status_bytes[channel];
    // Only values above zero count as held: bytes 0, 4, 0 are cleared and give true, while 0, -1,
    // 0 are left untouched and give false. Since clearing leaves zeros, a second call gives false
    // until new status arrives, so a window repaints once for each silence.
    if (std::none_of(bytes.begin(), bytes.end(), [](int16_t b) { return b > 0; })) return false;
    bytes.fill(0);
    ChannelState& s = tables_.states[channel];
    s.Stopped = s.Rewind = s.FastForward = s.Recording = s.Playing = false;
    s.ServoLock = s.Shuttle = s.Jog = s.VarSpeed = s.Still = s.EE = false;
    return true;
}

// --- Guards ------------------------------------------------------------------------------------

GuardChannel ServerLink::GuardOf(int channel) const {
    // Collects the guard's facts from three tables by value. The index is not checked here, so
    // callers must test it with Valid first.
    GuardChannel g;
    const LinkChannelConfig& cc = tables_.config.channels[channel];
    g.online = tables_.channels[channel].ChannelOnline;
    g.key_lock = cc.key_lock;
    g.function = cc.function;
    g.recording = tables_.states[channel].Recording;
    g.playing = tables_.states[channel].Playing;
    g.record_delay_seconds = tables_.states[channel].RecordDelaySeconds;
    return g;
}

bool ServerLink::CheckChannelCommand(int channel, CommandCheck checks) {
    if (!Valid(channel)) return true;   // a bad index leaves the answer true
    // The qvx:: prefix is needed: inside the class the bare name finds this member function, not
    // the free guard function that makes the decision.
    return qvx::CheckChannelCommand(GuardOf(channel), RequestOf(checks), tables_.config.station.record_termination,
                                    services_);
}

bool ServerLink::CheckRecordDelay(int channel) {
    if (!Valid(channel)) return true;
    return qvx::CheckRecordDelay(GuardOf(channel), tables_.config.station.manual_record_delay_time,
                                 services_);
}

bool ServerLink::ConfirmInterruptChannel(int channel) {
    if (!Valid(channel)) return true;
    return qvx::ConfirmInterruptChannel(GuardOf(channel), services_);
}

void ServerLink::SendWithProtect(int channel, std::string_view block, int tag, ProtectCopy command) {
    if (!Valid(channel)) return;
    const LinkChannelConfig& cc = tables_.config.channels[channel];
    const int partner = cc.protect_server;
    // Partner 0 means no partner, so the QC channel cannot be one; a channel naming itself is
    // dropped too, or it would get the command twice. The guard that follows judges the partner by
    // its own key lock, function and state, with the play and record checks added only when the
    // command carries those flags.
    if (partner == 0 || partner == channel || !Valid(partner)) return;
    // A partner with the key lock on, or a play-only partner for a record, is skipped silently.
    if (!CheckChannelCommand(partner, CheckOf(Has(command, ProtectCopy::Play), CommandCheck::Play) |
                                          CheckOf(Has(command, ProtectCopy::Record), CommandCheck::Record) |
                                          CommandCheck::Limited | CommandCheck::Quiet | CommandCheck::EndsRecording))
        return;
    // Here the main channel's protect settings decide, whereas the guard above looked at the
    // partner's own.
    if (!ProtectPartnerTakes(command, cc.protect_play, cc.protect_record)) return;
    SendChannelCommand(partner, block, tag, Has(command, ProtectCopy::Immediate));
}

// The length limit comes from the main domain, not the protect domain: a main domain 2 with
// MaxIDLength 32 gives 32, and a main domain outside 1..8 falls back to 8 without reading the
// table.
std::string ServerLink::ProtectChannelID(int main_domain, int protect_domain,
                                         std::string_view id) const {
    const bool known = main_domain >= 1 && main_domain <= 8;
    const int max_len = known ? tables_.domains[main_domain].MaxIDLength : 8;
    // Every domain counts letters: a long ID is so many characters, and a ClipID8 goes out one
    // byte a letter in the server's code page (PadShownID8), so eight letters fill its eight bytes.
    return qvx::ProtectChannelID(main_domain, protect_domain, id, max_len,
                                 tables_.config.station.protect_append, IdMeasure::Characters);
}

}  // namespace qvx
