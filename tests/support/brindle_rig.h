// An in-process device server for the end-to-end tests of the station's device links: a folder of
// its own whose settings enable the COM ports a test names, each wired to a simulator's
// pseudo-terminal (every other port is off and opens nothing), with the station service listening
// on a free loopback port. Shared by the tests of every folder that drive decks and routers through
// the device server.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "device_server/device_server.h"
#include "device_server/device_server_settings.h"
#include "device_server/serial_pump.h"
#include "device_server/station_service.h"
#include "platform/event_loop.h"
#include "platform/services.h"
#include "tests/support/real_time_wait.h"
#include "tests/support/temp_folder.h"
#include "tools/pty_line.h"

namespace qvx_test {

// The device types of the device server's COM ports.
inline constexpr int kBrindleDeck = 1;
inline constexpr int kBrindleRouter = 2;

// One COM port the device server drives: device ID 1 of `device_type` on the simulator at `path`.
struct BrindlePort {
    int com;
    int device_type;
    int protocol;   // a deck's protocol 1; a router's, brindle::kProtocol...
    std::string path;
};

// The device server's settings file: network card 1 on loopback at any free port, `ports` enabled
// and every other COM port off.
inline std::string BrindleSettings(const std::vector<BrindlePort>& ports) {
    std::string ini = "[Network_Settings]\r\nCard_1_IP=127.0.0.1\r\nCard_1_Port=0\r\n";
    for (int n = 1; n <= brindle::kComPorts; ++n) {
        ini += "[Com_Port_" + std::to_string(n) + "]\r\n";
        const BrindlePort* on = nullptr;
        for (const BrindlePort& p : ports)
            if (p.com == n) on = &p;
        if (on == nullptr) {
            ini += "Port_Enable=0\r\n";
            continue;
        }
        ini += "Port_Enable=1\r\nDevice_Type=" + std::to_string(on->device_type) +
               "\r\nID_Number=1\r\nProtocol=" + std::to_string(on->protocol) + "\r\n";
    }
    return ini;
}

class BrindleServer {
public:
    explicit BrindleServer(const std::string& folder_prefix) : home(folder_prefix) {
        services.SetFolders(home.str(), home.str());
    }

    // Writes the settings and starts the device server on `loop`.
    void Start(platform::EventLoop& loop, const std::vector<BrindlePort>& ports) {
        WriteBytes(home / brindle::kSettingsFileName, BrindleSettings(ports));
        std::map<int, std::string> paths;
        for (const BrindlePort& p : ports) paths[p.com] = p.path;
        brindle::DeviceServerOptions o;
        o.com_ports = [paths](int n) {
            const auto it = paths.find(n);
            return it != paths.end() ? it->second : std::string("/dev/qvx-test-no-port");
        };
        server_ = std::make_unique<brindle::DeviceServer>(loop, services, desktop, home.str(), o);
        server_->Start();
    }
    // The station service's port, where the station's device links are pointed.
    int Port() const { return server_->service().ws(1).LocalPort(); }

    // Whether every byte on COM `com`'s line has reached its reader, both ways; a server not
    // started or a port not open carries none.
    bool LineSettled(int com, qvx::PtyLine& line) const {
        if (!server_) return true;
        brindle::SerialPump& p = server_->pump();
        if (!p.comPORT(com).PortOpen()) return true;
        return p.BytesWritten(com) == line.BytesReceived() &&
               line.BytesSent() == p.BytesRead(com) + static_cast<uint64_t>(p.comPORT(com).InBufferCount());
    }
    // Runs `loop` (in real time, at most kHandOverLimit) until every line of `lines` (COM port,
    // simulator's line) has settled; false when one did not.
    bool Quiesce(platform::EventLoop& loop, const std::vector<std::pair<int, qvx::PtyLine*>>& lines) const {
        loop.RunOnce(0);
        return RunLoopUntil(loop, [&] {
            for (const auto& [com, line] : lines)
                if (!LineSettled(com, *line)) return false;
            return true;
        });
    }

    brindle::DeviceServer* operator->() const { return server_.get(); }
    explicit operator bool() const { return server_ != nullptr; }
    // Stops the device server (before the simulators and the station's loop go).
    void reset() { server_.reset(); }

    TempFolder home;
    platform::TestServices services;
    platform::Desktop desktop;

private:
    std::unique_ptr<brindle::DeviceServer> server_;
};

}  // namespace qvx_test
