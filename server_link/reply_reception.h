// The reply side's front: a datagram from a channel's server is checked against the channel's
// own server address and port, traced, keeps the channel online, is accepted when it answers the
// datagram in flight, elects the domain's list channel and goes, folded to display text, through
// the reply route table to its decoder.
//
// Dispatch is the seam the tests and fuzz targets drive an accepted reply through: the same
// folding, status decoding and routing as a datagram from the socket, without the sender check
// and the acceptance in front.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/event_loop.h"
#include "platform/udp_socket.h"
#include "server_link/link_roles.h"
#include "server_link/link_tables.h"
#include "server_link/link_timers.h"
#include "server_link/reply_dispatcher.h"
#include "server_link/send_queue.h"

namespace qvx {

class ReplyReception {
public:
    ReplyReception(platform::EventLoop& loop, LinkTables& tables, SendQueue& queue, LinkTimers& timers,
                   const ReplyDispatcher& dispatcher, const LinkServices& services, const SubsystemRoles& roles);
    ReplyReception(const ReplyReception&) = delete;
    ReplyReception& operator=(const ReplyReception&) = delete;

    // The socket event of the channel's socket.
    void wsSV_DataArrival(int channel, const platform::Datagram& datagram);

    // An accepted reply on its way to its decoder: the payload folded to display text on the
    // channel's domain, the channel state decoded from every status reply, then the decoder of
    // the reply's route. Nothing is done for a channel out of range. request is the command block
    // of the datagram the reply answers, handed to the decoder with it.
    void Dispatch(int channel, const ServerReply& reply, std::string_view request = {});

    // Decodes status data (the 7B 20 payload from its third byte) into the channel's state.
    void DecodeChannelStatus(int channel, std::string_view data);

private:
    void NoteForeignDatagram(int channel, const platform::Datagram& datagram);
    void ElectListChannel(int channel);
    int64_t SteadyNowMs() const { return loop_.clock().NowMs(); }

    platform::EventLoop& loop_;
    LinkTables& t_;
    SendQueue& queue_;
    LinkTimers& timers_;
    const ReplyDispatcher& dispatcher_;
    const LinkServices& services_;
    const SubsystemRoles& roles_;
    // Foreign senders: when each was last logged and how many were dropped since.
    struct ForeignSender {
        int64_t logged_ms = 0;
        uint64_t dropped_since = 0;
    };
    using ForeignKey = std::pair<uint32_t, int>;   // address, port
    std::map<ForeignKey, ForeignSender> foreign_senders_;
};

}  // namespace qvx
