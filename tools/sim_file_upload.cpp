#include "tools/sim_file_upload.h"

#include <utility>

namespace qvx {

SimFileUpload::SimFileUpload(platform::EventLoop& loop, const std::string& local_address, const std::string& host,
                             int port, std::function<std::string()> file)
    : socket_(std::make_unique<platform::TcpSocket>(loop)),
      drain_(std::make_unique<platform::Timer>(loop, 1, false)),
      file_(std::move(file)) {
    // The file comes from the server's own address: the station takes it only from the server it
    // asked.
    socket_->SetLocalAddress(local_address);
    socket_->OnConnect = [this] {
        (void)socket_->Send(file_());
        drain_->SetEnabled(true);
    };
    socket_->OnError = [this](const platform::SocketStatus&) { done_ = true; };
    socket_->OnClose = [this] { socket_->Close(); };
    drain_->OnTimer = [this] {
        // The connection closes once the whole file has left, as the server ends a download.
        if (socket_->BytesWaitingToSend() == 0) {
            drain_->SetEnabled(false);
            socket_->Close();
            done_ = true;
        }
    };
    (void)socket_->Connect(host, port);
}

}  // namespace qvx
