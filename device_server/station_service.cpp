/*
 * Answers the stations' UDP datagrams in one pass, without waiting for equipment. A datagram goes
 * from a card's socket to the sender check, then to the answer builder, whose text is sent back to
 * the address and port it came from. Tape-deck status and time come out of the device server's
 * cache, while deck commands and router takes go into its queues, and an acknowledgement means
 * queued, not carried out. Each answer starts with the request's own header bytes, and an empty
 * answer means that nothing is sent.
 */
#include "device_server/station_service.h"

#include "core/device_link_protocol.h"
#include "device_server/device_server.h"
#include "device_server/router_take_builders.h"
#include "platform/net_address.h"

namespace brindle {

namespace {

// Whether a sender is the address a setting names ("localhost" is 127.0.0.1).
bool SameAddress(platform::Ipv4Address sender, const std::string& setting) {
    // A setting that yields no address matches no sender, so such an entry lets nobody in.
    const auto want = platform::Ipv4Address::OfHost(setting);
    return want && *want == sender;
}

// Bounds the set of refused hosts, and with it the notices: the 65th different host is counted but
// gets no notice of its own.
constexpr size_t kMaxLoggedHosts = 64;

}  // namespace

StationService::StationService(DeviceServer& ds) : ds_(ds) {
    for (size_t n = 0; n < ws_.size(); ++n) {
        ws_[n] = std::make_unique<platform::UdpSocket>(ds.loop());
        // Slot 0 gets a socket but no handler. ws() hands it out for a card number outside 1..4,
        // so its reference is valid even then.
        if (n == 0) continue;
        const int card = static_cast<int>(n);
        ws_[n]->OnDataArrival = [this, card](const platform::Datagram& d) { ws_DataArrival(card, d); };
    }
}

StationService::~StationService() = default;

// The card's own address counts for datagrams on that card alone, whereas an AllowedStations entry
// counts on every card. The settings in force are read anew for each datagram.
bool StationService::Obeyed(int n, platform::Ipv4Address host) const {
    const DeviceServerSettings& s = ds_.InForce();
    if (n >= 1 && n <= kNetworkCards && SameAddress(host, s.NetworkCards[static_cast<size_t>(n)].IpAddress))
        return true;
    for (const std::string& a : s.AllowedStations)
        if (SameAddress(host, a)) return true;
    return false;
}

void StationService::ws_DataArrival(int n, const platform::Datagram& d) {
    if (!Obeyed(n, d.host)) {
        ++refused_;
        // The size test must stand before the insert, or the set would go on growing past its
        // limit. The insert succeeds once per host, so a repeated sender takes the other branch,
        // which just signals that the count has changed.
        if (refused_hosts_logged_.size() < kMaxLoggedHosts && refused_hosts_logged_.insert(d.host).second)
            ds_.Notice("Datagrams from " + d.host.Text() + " refused: not a station of this device server.");
        else if (ds_.OnNoticesChanged)
            ds_.OnNoticesChanged();
        return;
    }
    const std::string answer = Answer(d.data);
    if (answer.empty()) return;
    // Counts answers handed to the socket. The result of the send is dropped, so a failed send is
    // counted too.
    ++answered_;
    (void)ws(n).SendTo(d.host, d.port, answer);
}

std::string StationService::Answer(std::string_view datagram) {
    const auto d = qvx::ParseDeviceServerDatagram(datagram);
    if (!d) return {};
    const int id = d->header.device_id;
    // IDs outside 1..16 name no device of this server.
    if (id < 1 || id > kDeviceIds) return {};
    const std::string& header = d->header_bytes;
    const std::string& payload = d->payload;
    // Reads a payload byte, or 0 past the end, so a short payload cannot be read out of bounds.
    const auto p = [&](size_t i) { return i < payload.size() ? static_cast<uint8_t>(payload[i]) : 0; };

    if (d->header.equipment == qvx::kEquipmentVtr) {
        VTRCache& cache = ds_.VTRCaches(id);
        const bool hold_off = d->header.request_tag == qvx::kRequestTagHoldOff;
        // Set before the request is looked at, so a tagged status or time request holds off the
        // polls as well.
        if (hold_off) cache.PollHoldOff = kPollHoldOffPasses;
        // Status and time are answered before the port checks below, so a station gets them from
        // the cache even for a deck that no open port serves.
        if (payload.size() >= 2 && p(0) == qvx::kSenseCmd1 && p(1) == qvx::kTimeSenseCmd2)
            return header + (cache.TimeReply.empty() ? std::string(qvx::kNoTimeReply) : cache.TimeReply);
        if (payload.size() >= 2 && p(0) == qvx::kSenseCmd1 && p(1) == qvx::kStatusSenseCmd2)
            return header + cache.StatusReply;
        if (!ds_.VtrServed(id)) {
            ds_.Notice("VTR command refused: no open port serves VTR " + std::to_string(id) + ".");
            return header + qvx::BuildRefusal(qvx::RefusalReason::NoPort);
        }
        if (cache.NotResponding) {
            // Acknowledging would tell the station that a deck which is not there took it.
            ds_.Notice("VTR command refused: VTR " + std::to_string(id) + " is not responding.");
            return header + qvx::BuildRefusal(qvx::RefusalReason::NotResponding);
        }
        // An idle deck is written to inside this call, which can change whether the deck is
        // served. That is why the same test is made again right after it.
        ds_.QueueVTRCommand(id, payload);
        if (!ds_.VtrServed(id)) {
            // Writing it found the deck's line gone (and said so): the command went nowhere.
            return header + qvx::BuildRefusal(qvx::RefusalReason::NoPort);
        }
        // An accepted command without the tag ends a hold-off still running, so polling resumes. A
        // refused command returns earlier and leaves the hold-off as it was.
        if (!hold_off) cache.PollHoldOff = 0;
        return header + std::string(qvx::kDeviceServerAck);
    }

    if (d->header.equipment == qvx::kEquipmentRouter) {
        if (!qvx::IsRouterTake(payload)) return {};
        const int protocol = FindDeviceProtocol(ds_.InForce(), qvx::kEquipmentRouter, id);
        if (protocol == 0 || !ds_.RouterServed(id)) {
            ds_.Notice("Router take refused: no open port serves router " + std::to_string(id) + ".");
            return header + qvx::BuildRefusal(qvx::RefusalReason::NoPort);
        }
        const TranslatedTake t = TranslateRouterTake(protocol, payload, ds_.router_takes(), ds_.log());
        // Blank bytes mean there is nothing to send to the router, so the take is refused rather
        // than acknowledged. The reason is looked up just when a builder exists; without one the
        // notice says so instead.
        if (BlankMessage(t.bytes)) {
            // A missing builder has said so in the log already; show it all the same.
            std::string why;
            if (!t.builder_missing) why = RouterTakeRefusal(protocol, payload);
            ds_.Notice("Router take for router " + std::to_string(id) + " refused: protocol " +
                       std::to_string(protocol) + (t.builder_missing ? " is not built into this device server."
                                                   : why.empty()      ? " sends nothing for it."
                                                                      : " cannot carry it (" + why + ")."));
            return header + qvx::BuildRefusal(qvx::RefusalReason::NoBuilder);
        }
        ds_.QueueRouterCommand(id, t.bytes);
        return header + std::string(qvx::kDeviceServerAck);
    }
    return {};
}

}  // namespace brindle
