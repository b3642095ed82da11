/*
 * Holds the UDP sockets of each network card and the TCP listeners for clip files, all on one
 * event loop. The UDP sockets are made up front and bound elsewhere through the card accessors,
 * while a listener exists only once its bind has succeeded. Arrays are indexed by card or domain
 * number, leaving element 0 unused. Closing keeps the UDP objects but destroys the listeners.
 */
#include "station/station_sockets.h"

namespace qvx {

ClipFileListeners::ClipFileListeners(platform::EventLoop& loop) : loop_(loop) {}

ClipFileListeners::~ClipFileListeners() { Close(); }

std::vector<BindResult> ClipFileListeners::Listen(const std::vector<std::string>& addresses,
                                                  int base_port) {
    std::vector<BindResult> results;
    for (int d = 1; d <= kClipFileDomains; ++d) {
        for (const std::string& address : addresses) {
            auto server = std::make_unique<platform::TcpServer>(loop_);
            // Base 5000 puts domain 3 on 5003; a base of 0 or less passes port 0, which lets the
            // system pick a free port. The result records the port asked for.
            const int port = base_port > 0 ? base_port + d : 0;
            BindResult r{"wsDTA(" + std::to_string(d) + ")", address, port,
                         server->Listen(address, port)};
            results.push_back(r);
            // A failed bind stays in the results, but its server is dropped here and the remaining
            // addresses are still tried.
            if (!r.status.ok()) continue;
            server->OnConnectionRequest = [this, d](platform::ConnectionRequest& request) {
                // The handler is looked up per request, so it may be set after Listen. The
                // captured this requires the object to stay where it is.
                if (OnConnectionRequest) OnConnectionRequest(d, request);
                // A request nobody took is refused when the event returns.
            };
            listeners_[static_cast<size_t>(d)].push_back(std::move(server));
        }
    }
    return results;
}

void ClipFileListeners::Close() {
    for (auto& domain : listeners_) {
        for (auto& l : domain) l->Close();
        // Destroys the servers, so pointers obtained from Listeners end here; a repeated Close
        // finds empty lists.
        domain.clear();
    }
}

std::vector<const platform::TcpServer*> ClipFileListeners::Listeners(int domain) const {
    std::vector<const platform::TcpServer*> v;
    if (domain < 1 || domain > kClipFileDomains) return v;
    for (const auto& l : listeners_[static_cast<size_t>(domain)]) v.push_back(l.get());
    return v;
}

StationSockets::StationSockets(platform::EventLoop& loop) : clip_files_(loop) {
    for (int n = 1; n <= kNetworkCards; ++n) {
        const auto i = static_cast<size_t>(n);
        ds_[i] = std::make_unique<platform::UdpSocket>(loop);
        proc_[i] = std::make_unique<platform::UdpSocket>(loop);
        rx_[i] = std::make_unique<platform::UdpSocket>(loop);
        tx_[i] = std::make_unique<platform::UdpSocket>(loop);
    }
}

StationSockets::~StationSockets() { CloseAll(); }

namespace {
platform::UdpSocket* Card(std::array<std::unique_ptr<platform::UdpSocket>, kNetworkCards + 1>& a, int n) {
    // Card 0 and card 5 both give nullptr, so callers must check before use.
    return n >= 1 && n <= kNetworkCards ? a[static_cast<size_t>(n)].get() : nullptr;
}
}  // namespace

platform::UdpSocket* StationSockets::wsDS(int card) { return Card(ds_, card); }
platform::UdpSocket* StationSockets::wsPROC(int card) { return Card(proc_, card); }
platform::UdpSocket* StationSockets::wsStatusRx(int card) { return Card(rx_, card); }
platform::UdpSocket* StationSockets::wsStatusTx(int card) { return Card(tx_, card); }

void StationSockets::CloseAll() {
    for (int n = 1; n <= kNetworkCards; ++n) {
        const auto i = static_cast<size_t>(n);
        for (auto* a : {&ds_, &proc_, &rx_, &tx_}) {
            if ((*a)[i]) (*a)[i]->Close();
        }
    }
    clip_files_.Close();
}

}  // namespace qvx
