// The sockets the start-up binds on the station's network cards: per configured card the
// device-link socket wsDS, the processing-amplifier socket wsPROC and the redundancy pair
// wsStatusRx / wsStatusTx (UDP), and the eight clip-file listeners wsDTA(1..8) (TCP) on which
// the servers deliver each domain's bulk clip file.
//
// The subsystems that talk over these sockets (device link, processing amplifiers, EventBase
// mirroring, clip store) take their events from here; until they exist the sockets are bound and
// what arrives is dropped. The clip-file listeners stand behind ClipFileListeners so that the
// clip store can take the connections over.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/net_address.h"
#include "platform/tcp_socket.h"
#include "platform/udp_socket.h"

namespace qvx {

inline constexpr int kNetworkCards = 4;
inline constexpr int kClipFileDomains = 8;

// What one bind of the start-up gave, for the log and the tests.
struct BindResult {
    std::string socket;    // "wsDS(1)", "wsDTA(3)"
    std::string address;
    int port = 0;
    platform::SocketStatus status;
};

// The listeners on which the servers deliver a domain's bulk clip file: one per domain and
// address (the station's network cards), each on port base + domain. A connection request is
// handed to OnConnectionRequest (the clip store); without one it is refused.
class ClipFileListeners {
public:
    explicit ClipFileListeners(platform::EventLoop& loop);
    ~ClipFileListeners();

    // Listens for domains 1..8 on every given address. Failures are returned, not reported.
    std::vector<BindResult> Listen(const std::vector<std::string>& addresses, int base_port);
    void Close();
    // The listeners of a domain (one per address).
    std::vector<const platform::TcpServer*> Listeners(int domain) const;

    std::function<void(int domain, platform::ConnectionRequest& request)> OnConnectionRequest;

private:
    platform::EventLoop& loop_;
    std::array<std::vector<std::unique_ptr<platform::TcpServer>>, kClipFileDomains + 1> listeners_;
};

class StationSockets {
public:
    explicit StationSockets(platform::EventLoop& loop);
    ~StationSockets();
    StationSockets(const StationSockets&) = delete;
    StationSockets& operator=(const StationSockets&) = delete;

    // Card n = 1..4; nullptr outside.
    platform::UdpSocket* wsDS(int card);
    platform::UdpSocket* wsPROC(int card);
    platform::UdpSocket* wsStatusRx(int card);
    platform::UdpSocket* wsStatusTx(int card);
    ClipFileListeners& wsDTA() { return clip_files_; }

    // Every bind of the start-up in its order.
    std::vector<BindResult>& Binds() { return binds_; }

    void CloseAll();

private:
    std::array<std::unique_ptr<platform::UdpSocket>, kNetworkCards + 1> ds_, proc_, rx_, tx_;
    ClipFileListeners clip_files_;
    std::vector<BindResult> binds_;
};

}  // namespace qvx
