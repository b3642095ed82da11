#include "device_server/network_link.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/number_reading.h"
#include "core/text_utils.h"
#include "device_server/device_server.h"
#include "device_server/serial_pump.h"
#include "platform/net_address.h"

namespace brindle {

namespace {

// The number value of a port text as a socket port: 1..65535, else 0.
int PortNumber(const std::string& text) {
    const double v = qvx::Val(text);
    if (!std::isfinite(v) || v < 1 || v > 65535) return 0;
    return static_cast<int>(qvx::RoundHalfEven(v));
}

// A login line as the router reads it: one byte a character in the settings file's code page,
// as the name and password stand in Brindle.INI ("é" is the one byte E9, not two).
std::string LoginBytes(std::string_view text) { return qvx::Utf8ToWindows1252(qvx::Trim(text)); }

}  // namespace

NetworkLink::NetworkLink(DeviceServer& ds) : ds_(ds) {
    for (size_t i = 0; i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        s.tcp = std::make_unique<platform::TcpSocket>(ds.loop());
        s.udp = std::make_unique<platform::UdpSocket>(ds.loop());
        // What a router sends back (prompts, replies) changes nothing; it is only logged.
        const int n = static_cast<int>(i);
        s.tcp->OnDataArrival = [this, n](const std::string& bytes) { Answered(n, bytes); };
        s.udp->OnDataArrival = [this, n](const platform::Datagram& d) {
            // Only the router's own datagrams are its answers.
            const platform::UdpSocket& u = *slots_[Index(n)].udp;
            const auto router = platform::Ipv4Address::OfHost(u.RemoteHost());
            if (router && *router == d.host && d.port == u.RemotePort()) Answered(n, d.data);
        };
    }
}

void NetworkLink::Answered(int n, std::string bytes) {
    if (n < 1 || n > kNetworkDevices) return;
    const NetworkDeviceSettings& d = ds_.InForce().NetworkDevices[static_cast<size_t>(n)];
    if (!d.Enabled || d.DeviceType != kDeviceTypeRouter) return;
    Slot& s = slots_[Index(n)];
    s.bytes_read += bytes.size();
    // A router that echoes what it is sent would put the password in the log, in the bytes it
    // was sent, and it may echo it a piece a read: the end of a read that could begin the
    // password waits for the next read before anything of it is logged. What waited is a piece of
    // the password whatever follows it: a router whose echo stops part-way ("secr", then its
    // acknowledgement) has still sent those bytes of it, so they are starred, never let through.
    const std::string password = LoginBytes(d.Password);
    if (!password.empty()) {
        const size_t held = s.echo_held.size();
        bytes.insert(0, s.echo_held);
        s.echo_held.clear();
        for (size_t at = bytes.find(password); at != std::string::npos; at = bytes.find(password, at + 1)) {
            bytes.replace(at, password.size(), password.size(), '*');
            s.echo_due = false;
        }
        for (size_t k = std::min(password.size() - 1, bytes.size()); k > 0; --k)
            if (bytes.compare(bytes.size() - k, k, password, 0, k) == 0) {
                s.echo_held = bytes.substr(bytes.size() - k);
                bytes.resize(bytes.size() - k);
                break;
            }
        bytes.replace(0, std::min(held, bytes.size()), std::min(held, bytes.size()), '*');
        // The echo of the password line comes at the start of a line; one that stops part-way
        // inside a read ("secrACK") is starred as far as it goes.
        if (s.echo_due) {
            for (size_t line = 0; line < bytes.size();) {
                size_t k = 0;
                while (k < password.size() && line + k < bytes.size() &&
                       (bytes[line + k] == password[k] || (bytes[line + k] == '*' && k < held)))
                    ++k;
                if (k > 0) {
                    bytes.replace(line, k, k, '*');
                    s.echo_due = false;
                    break;
                }
                const size_t end = bytes.find_first_of("\r\n", line);
                if (end == std::string::npos) break;
                line = bytes.find_first_not_of("\r\n", end);
                if (line == std::string::npos) break;
            }
        }
        if (bytes.empty()) return;
    }
    const std::string who = "Router " + std::to_string(d.DeviceId) + " (Network device " + std::to_string(n) + ")";
    for (const RouterAnswerLog::Line& line : s.answers.Read(who, d.Protocol, bytes, false, ds_.NowMs())) {
        if (line.notice) ds_.Notice(line.text);
        else ds_.WriteDeviceServerLog(line.text);
    }
}

NetworkLink::~NetworkLink() = default;

void NetworkLink::Report(int n, const std::string& text) {
    ds_.Notice("Network device " + std::to_string(n) + ": " + text);
}

void NetworkLink::SetUpNetworkDevices() {
    for (int n = 1; n <= kNetworkDevices; ++n) {
        const NetworkDeviceSettings& d = ds_.InForce().NetworkDevices[static_cast<size_t>(n)];
        Slot& s = slots_[Index(n)];
        s.udp_ready = false;
        const std::string host(qvx::Trim(d.IpAddress));
        if (!d.Enabled || host.empty() || !(qvx::Val(d.Port) > 0)) continue;
        const int port = PortNumber(d.Port);
        if (d.PortType == 0) {
            s.tcp->SetRemote(host, port);
            continue;
        }
        s.udp->SetRemote(host, port);
        if (port == 0 || !platform::MakeIpv4Address(host, port, false)) {
            Report(n, "address " + host + ":" + std::string(qvx::Trim(d.Port)) + " cannot be used; nothing is sent to it.");
            continue;
        }
        s.udp_ready = true;
    }
}

int NetworkLink::SocketState(int n) const {
    switch (slots_[Index(n)].tcp->State()) {
        case platform::TcpState::Closed: return 0;
        case platform::TcpState::Listening: return 2;
        case platform::TcpState::Connecting: return 6;
        case platform::TcpState::Connected: return 7;
        case platform::TcpState::Closing: return 8;
        case platform::TcpState::Error: return 9;
    }
    return 0;
}

bool NetworkLink::TcpTakesPart(int n) const {
    const NetworkDeviceSettings& d = ds_.InForce().NetworkDevices[Index(n)];
    return d.Enabled && !qvx::Trim(d.IpAddress).empty() && qvx::Val(d.Port) > 0 && d.PortType == 0;
}

void NetworkLink::timeWS_Timer() {
    for (int n = 1; n <= kNetworkDevices; ++n) {
        if (!TcpTakesPart(n)) continue;
        const NetworkDeviceSettings& d = ds_.InForce().NetworkDevices[static_cast<size_t>(n)];
        Slot& s = slots_[static_cast<size_t>(n)];
        const std::string host(qvx::Trim(d.IpAddress));
        const std::string user(qvx::Trim(d.UserName));
        int state = SocketState(n);
        if (state >= 1 && state <= 6 && ds_.NowMs() - s.connect_began_ms >= kConnectLimitMs) {
            // Not answered within the limit: given up as a failed connection, and tried afresh on
            // the next tick, so a router that is back is reached within seconds.
            s.tcp->Close();
            state = 9;
        }
        if (state > 7) {
            s.tcp->Close();
            s.login_step = 0;
            s.echo_held.clear();
            s.echo_due = false;
            if (s.was_connected) Report(n, "the connection to " + host + " was lost; reconnecting.");
            else if (!s.failure_reported) {
                s.failure_reported = true;
                Report(n, "cannot connect to " + host + ":" + std::string(qvx::Trim(d.Port)) + "; trying again.");
            }
            s.was_connected = false;
        } else if (state == 0) {
            s.tcp->Close();
            const int port = PortNumber(d.Port);
            s.tcp->SetRemote(host, port);
            const platform::SocketStatus st = port == 0 ? platform::SocketStatus{platform::SocketError::InvalidAddress, 0}
                                                        : s.tcp->Connect();
            s.connect_began_ms = ds_.NowMs();
            if (!st && !s.failure_reported) {
                s.failure_reported = true;
                Report(n, "cannot connect to " + host + ":" + std::string(qvx::Trim(d.Port)) + " (" + st.Description() + ").");
            }
            s.login_step = user.empty() ? 0 : 1;
        } else if (state == 7) {
            if (!s.was_connected) {
                s.was_connected = true;
                s.failure_reported = false;
                ds_.WriteDeviceServerLog("Network device " + std::to_string(n) + ": connected to " + host + ":" +
                                         std::to_string(s.tcp->RemotePort()) + ".");
            }
            if (s.login_step == 1) {
                if (!user.empty()) (void)s.tcp->Send(LoginBytes(user) + "\r\n");
                s.login_step = 2;
            } else if (s.login_step == 2) {
                const std::string password(qvx::Trim(d.Password));
                if (!password.empty()) (void)s.tcp->Send(LoginBytes(password) + "\r\n");
                s.echo_due = !password.empty();
                s.login_step = 3;
            }
        }
    }
}

bool NetworkLink::Ready(int n) const {
    const NetworkDeviceSettings& d = ds_.InForce().NetworkDevices[Index(n)];
    const Slot& s = slots_[Index(n)];
    if (d.PortType != 0) return s.udp_ready;
    // The login lines go first; a take never lands in the middle of them.
    return s.tcp->State() == platform::TcpState::Connected && (s.login_step == 0 || s.login_step == 3);
}

bool NetworkLink::Serves(int type, int id) {
    for (int n = 1; n <= kNetworkDevices; ++n) {
        const NetworkDeviceSettings& d = ds_.InForce().NetworkDevices[static_cast<size_t>(n)];
        if (d.Enabled && d.DeviceType == type && d.DeviceId == id && type == kDeviceTypeRouter && Ready(n))
            return true;
    }
    return false;
}

void NetworkLink::RunNetworkPump() {
    for (int n = 1; n <= kNetworkDevices; ++n) {
        const NetworkDeviceSettings& d = ds_.InForce().NetworkDevices[static_cast<size_t>(n)];
        if (!d.Enabled || d.DeviceType != kDeviceTypeRouter) continue;
        Slot& s = slots_[static_cast<size_t>(n)];
        CommandQueue& q = ds_.RouterQueue(d.DeviceId);
        q.CloseUp();
        if (q.Slot(0).empty()) {
            s.waiting_since_ms = -1;
            continue;
        }
        if (Ready(n)) {
            const std::string message = q.TakeHead();
            const platform::SocketStatus st = d.PortType != 0 ? s.udp->Send(message) : s.tcp->Send(message);
            if (st) ++s.sent;
            else Report(n, "a take could not be sent (" + st.Description() + ").");
            s.waiting_since_ms = -1;
            continue;
        }
        // Not connected: the takes wait for the connection, but not for ever.
        if (s.waiting_since_ms < 0) s.waiting_since_ms = ds_.NowMs();
        if (ds_.NowMs() - s.waiting_since_ms < kStaleTakeMs) continue;
        bool serial = false;
        for (int c = 1; c <= kComPorts; ++c) {
            const ComPortSettings& p = ds_.InForce().ComPorts[static_cast<size_t>(c)];
            serial = serial || (p.Enabled && p.DeviceType == kDeviceTypeRouter && p.DeviceId == d.DeviceId &&
                                ds_.pump().comPORT(c).PortOpen());
        }
        if (serial) continue;   // a serial port serves the router too and takes them
        int dropped = 0;
        for (; !q.TakeHead().empty(); q.CloseUp()) ++dropped;
        s.waiting_since_ms = -1;
        Report(n, std::to_string(dropped) + (dropped == 1 ? " take" : " takes") + " for router " +
                      std::to_string(d.DeviceId) + " not sent: no connection for " +
                      std::to_string(kStaleTakeMs / 1000) + " seconds.");
    }
}

bool NetworkLink::NetworkPumpIdle() {
    for (int n = 1; n <= kNetworkDevices; ++n) {
        const NetworkDeviceSettings& d = ds_.InForce().NetworkDevices[static_cast<size_t>(n)];
        if (!d.Enabled || d.DeviceType != kDeviceTypeRouter) continue;
        const Slot& s = slots_[static_cast<size_t>(n)];
        // A take goes out, its wait begins, or a wait that ended is forgotten.
        if (ds_.RouterQueue(d.DeviceId).Empty() ? s.waiting_since_ms >= 0 : Ready(n) || s.waiting_since_ms < 0)
            return false;
    }
    return true;
}

int64_t NetworkLink::NetworkPumpDueBy() {
    int64_t due = std::numeric_limits<int64_t>::max();
    for (int n = 1; n <= kNetworkDevices; ++n) {
        const NetworkDeviceSettings& d = ds_.InForce().NetworkDevices[static_cast<size_t>(n)];
        const Slot& s = slots_[static_cast<size_t>(n)];
        if (d.Enabled && d.DeviceType == kDeviceTypeRouter && s.waiting_since_ms >= 0)
            due = std::min(due, s.waiting_since_ms + kStaleTakeMs);
    }
    return due;
}

}  // namespace brindle
