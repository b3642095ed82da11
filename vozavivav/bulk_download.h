// The bulk download: a domain whose server can send it loads its whole catalogue as one file
// instead of paging through the clip list clip by clip.
//
// The station keeps one TCP listener per domain (wsDTA, port 3060 + domain on the station's
// network card) for the whole run. When the domain's server information reply says the server
// can, the station sends the bulk download command with the listener's address and port on the
// replying channel; the server connects, sends the file and closes. The file is kept in the
// program folder as "Domain_<d>_VozavIvav.bin" and read in two passes (long names, then records)
// into the domain's table; clip-list paging then keeps the table current.
//
// Guards the station adds to that exchange:
// - a connection is taken only while the domain waits for its file and only from the server the
//   command went to (the address of the channel it was sent on); anything else is refused and
//   logged;
// - the file is bounded in size, and the reader checks every length in it: a damaged or hostile
//   file is refused with a log line and the domain is loaded by the full clip list instead;
// - the passes run in slices on a 1 ms timer (a few thousand records a slice), so the station's
//   event loop keeps serving its channels, timers and windows while a large file is read;
// - a server that does not connect, or stops sending, within the wait time: the domain is loaded
//   by the full clip list instead, so its catalogue is never left empty for good.
#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/event_loop.h"
#include "platform/tcp_socket.h"
#include "platform/timer.h"
#include "vozavivav/bulk_file.h"
#include "vozavivav/clip_store_wire.h"
#include "vozavivav/vozavivav_store.h"

namespace qvx {

struct BulkDownloadConfig {
    std::string listen_address = "127.0.0.1";   // the station's card address the servers reach
    int base_port = 3060;                        // domain d listens on base_port + d; 0: any port
    std::string program_folder = ".";
    uint64_t max_file_bytes = 1ull << 30;
    int records_per_slice = 2000;
    int wait_ms = 60000;                         // connection or data silence before giving up
};

class VozavIvavBulkDownload {
public:
    VozavIvavBulkDownload(platform::EventLoop& loop, VozavIvavStore& store,
                          BulkDownloadConfig config, BulkDownloadSite& site);
    ~VozavIvavBulkDownload();
    VozavIvavBulkDownload(const VozavIvavBulkDownload&) = delete;
    VozavIvavBulkDownload& operator=(const VozavIvavBulkDownload&) = delete;

    // Station start-up: the eight listeners start listening. Failures are logged.
    void Start();
    void Stop();

    // The server information reply (DF B1, tag 2) of domain d on channel c with its version
    // text. True when the bulk file was asked for (the domain is then loading); false when the
    // domain is to page its full list instead.
    bool OnServerInformation(int domain, int channel, std::string_view version);

    bool Supported(int domain) const;                 // BulkDownloadSupported(d)
    int ListenPort(int domain) const;                 // 0 when not listening
    std::string FilePath(int domain) const;
    bool Waiting(int domain) const;                   // asked, no file read yet
    bool Reading(int domain) const;

    // A connection request on domain d's listener.
    void OnConnectionRequest(int domain, platform::ConnectionRequest& request);

private:
    enum class Phase { Idle, Waiting, Receiving, Names, Records };
    struct Domain {
        std::unique_ptr<platform::TcpServer> listener;
        std::unique_ptr<platform::TcpSocket> connection;
        std::unique_ptr<platform::Timer> slice;
        std::unique_ptr<platform::Timer> wait;
        Phase phase = Phase::Idle;
        bool supported = false;
        int channel = 0;
        std::string peer;
        std::ofstream out;
        uint64_t received = 0;
        std::string broke_off;   // why the connection ended with an error, if it did
        std::unique_ptr<std::ifstream> in;
        std::unique_ptr<BulkFileReader> reader;
        BulkNameMap names;
        int32_t counted = 0;
        int32_t shown = 0;
    };

    void OnData(int d, const std::string& bytes);
    void OnClosed(int d);
    // The connection failed with an error before the server closed it: the file is read as after a
    // close, and refused unless its end chunk came.
    void OnBrokenOff(int d, const platform::SocketStatus& status);
    void OnSlice(int d);
    void OnWaitOver(int d);
    void GiveUp(int d, const std::string& why);
    void Finish(int d);
    void Log(const std::string& line) const;
    Domain* At(int d);
    const Domain* At(int d) const;

    platform::EventLoop& loop_;
    VozavIvavStore& store_;
    BulkDownloadConfig config_;
    BulkDownloadSite& site_;
    std::array<Domain, kVozavIvavDomains + 1> domains_;
};

}  // namespace qvx
