#include "tools/network_router_sim.h"

namespace qvx {

TcpRouterSim::TcpRouterSim(platform::EventLoop& loop, const std::string& address, int port)
    : loop_(loop), server_(loop), address_(address), port_(port) {
    server_.OnConnectionRequest = [this](platform::ConnectionRequest& request) {
        // One connection at a time: a new one replaces the old, as a router's single control
        // port does.
        socket_ = std::make_unique<platform::TcpSocket>(loop_);
        const int connection = ++connections_;
        socket_->OnDataArrival = [this, connection](const std::string& bytes) {
            arrivals_.push_back({loop_.NowMs(), connection, bytes});
            if (!answer_.empty() && socket_) (void)socket_->Send(answer_);
        };
        socket_->OnClose = [this] {
            if (socket_) socket_->Close();
        };
        request.Accept(*socket_);
    };
    ok_ = Listen();
}

bool TcpRouterSim::Listen() {
    const bool ok = static_cast<bool>(server_.Listen(address_, port_));
    if (ok) port_ = server_.LocalPort();
    return ok;
}

void TcpRouterSim::Drop() {
    if (socket_) socket_->Close();
}

std::string TcpRouterSim::Received() const {
    std::string all;
    for (const Arrival& a : arrivals_) all += a.bytes;
    return all;
}

std::string TcpRouterSim::ReceivedOn(int connection) const {
    std::string all;
    for (const Arrival& a : arrivals_)
        if (a.connection == connection) all += a.bytes;
    return all;
}

UdpRouterSim::UdpRouterSim(platform::EventLoop& loop, const std::string& address, int port)
    : loop_(loop), socket_(loop) {
    ok_ = static_cast<bool>(socket_.Bind(address, port));
    socket_.OnDataArrival = [this](const platform::Datagram& d) { arrivals_.push_back({loop_.NowMs(), d.data}); };
}

}  // namespace qvx
