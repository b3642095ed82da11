// The server link the reply fuzz targets share: 97 channels over domains 0..3 (domain 0 out of
// range), none enabled so nothing is sent; domain 2 extended Unicode with long IDs, domain 3 long
// IDs with bulk download. And the ID conversations' side as the station wires it, and the way in:
// a reply goes through the link's own reply side (folding, status decoding, the route table),
// never through a copy of it. The automation's jobs: fuzz/job_harness.h.
#pragma once

#include <string>
#include <string_view>

#include "server_link/id_conversations.h"
#include "server_link/reply_acceptance.h"
#include "server_link/server_link.h"
#include "server_link/link_records.h"

namespace fuzz_input {

inline qvx::LinkConfig FuzzLinkConfig() {
    qvx::LinkConfig config;
    for (int ch = 0; ch <= qvx::kMaxChannel; ++ch) {
        config.channels[ch].enabled = false;   // nothing is sent
        config.channels[ch].address = "127.0.0.1";
        config.channels[ch].port = "331";
        config.channels[ch].domain = ch % 4;   // domain 0 is out of range
    }
    config.domains[2].unicode = true;
    config.domains[3].bulk_download = true;
    return config;
}

// Starts the link's tables on config (and stops its timers again) with the domains' ID kinds.
inline void StartFuzzLink(qvx::ServerLink& link, const qvx::LinkConfig& config) {
    link.Start(config);
    link.Stop();
    qvx::LinkRecords::Domain(link, 2)->LongIDs = qvx::LinkRecords::Domain(link, 2)->ExtendedIDs = true;
    qvx::LinkRecords::Domain(link, 2)->ListMode = 21;
    qvx::LinkRecords::Domain(link, 3)->LongIDs = true;
    qvx::LinkRecords::Domain(link, 3)->ListMode = 21;
}

// Privilege granted, and the server information reply answered as the clip store would (the bulk
// command or the full list). Registered on the link by WireFuzzConversations; lives as long as
// the harness.
class FuzzConversationRoles : public qvx::ClipPrivilegeCheck, public qvx::BulkClipFileOffer {
public:
    FuzzConversationRoles(qvx::ServerLink& link, qvx::IdConversations& conv) : link_(link), conv_(conv) {}
    bool CheckPrivilege(int) override { return true; }
    void ServerInformation(int d, int ch, std::string_view v) override {
        if (!v.empty() && v[0] == '6') {
            link_.SendChannelCommand(ch, std::string("\xCF\xA0", 2), 0, false);
        } else {
            conv_.SendVozavIvavListCommand(d, ch, 3);
        }
    }

private:
    qvx::ServerLink& link_;
    qvx::IdConversations& conv_;
};

inline void WireFuzzConversations(qvx::ServerLink& link, FuzzConversationRoles& roles) {
    link.roles().Register<qvx::ClipPrivilegeCheck>(roles);
    link.roles().Register<qvx::BulkClipFileOffer>(roles);
}

// The datagram a server sends back with payload under tag: header (station address, tag, channel,
// sequence digit), codec byte, payload.
inline std::string ReplyDatagram(int tag, std::string_view payload) {
    std::string d("1\0\0" "0\0", 5);
    d[1] = static_cast<char>(tag);
    d.append(payload);
    return d;
}

// Hands payload under tag to the link's reply side as an accepted reply of channel.
inline void DeliverReply(qvx::ServerLink& link, int channel, int tag, std::string_view payload) {
    const std::string datagram = ReplyDatagram(tag, payload);
    link.reception().Dispatch(channel, qvx::ParseServerReply(datagram));
}

// Keeps the queues from filling up over a long run.
inline void ClearQueues(qvx::ServerLink& link) {
    for (int ch = 0; ch <= qvx::kMaxChannel; ++ch) link.queue().Clear(ch);
}

}  // namespace fuzz_input
