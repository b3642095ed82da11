/*
 * Handles the network side and the message parsing of the display simulator. Bytes from each
 * accepted socket go to Arrived, which cuts whole messages out of that connection's buffer; Take
 * then turns each one into a tally state, a text line or an unreadable entry. The parsed state is
 * shared by all connections, so the last message for a line or tally wins whichever socket it came
 * on. Everything runs in callbacks of the event loop.
 */
#include "tools/umd_display_sim.h"

#include <cstdlib>

namespace qvx {

UmdDisplaySim::UmdDisplaySim(platform::EventLoop& loop, const std::string& address, int port)
    : loop_(loop), server_(loop), address_(address), port_(port) {
    server_.OnConnectionRequest = [this](platform::ConnectionRequest& request) {
        auto socket = std::make_unique<platform::TcpSocket>(loop_);
        const int connection = ++connections_;
        platform::TcpSocket* raw = socket.get();
        // The handlers are set before Accept so that they are in place for the first bytes. They
        // may hold the raw pointer because sockets_ keeps each socket, closed ones included, at a
        // fixed heap address.
        socket->OnDataArrival = [this, connection](const std::string& bytes) { Arrived(connection, bytes); };
        socket->OnClose = [raw] { raw->Close(); };
        socket->OnError = [raw](const platform::SocketStatus&) { raw->Close(); };
        request.Accept(*socket);
        sockets_.push_back(std::move(socket));
    };
    ok_ = Listen();
}

UmdDisplaySim::~UmdDisplaySim() {
    for (auto& s : sockets_) s->Close();
    server_.Close();
}

bool UmdDisplaySim::Listen() {
    const bool ok = static_cast<bool>(server_.Listen(address_, port_));
    // Keeping the real port means that Listen() after Refuse() takes the same port again, even
    // when the first call asked for port 0.
    if (ok) port_ = server_.LocalPort();
    return ok;
}

void UmdDisplaySim::Drop() {
    for (auto& s : sockets_) s->Close();
}

int UmdDisplaySim::OpenConnections() const {
    int n = 0;
    for (const auto& s : sockets_) n += s->State() == platform::TcpState::Connected;
    return n;
}

std::vector<std::string> UmdDisplaySim::Texts() const {
    std::vector<std::string> v;
    for (const Message& m : messages_) v.push_back(m.bytes);
    return v;
}

UmdSimLine UmdDisplaySim::Line(const std::string& address, int line) const {
    const auto it = lines_.find(address);
    if (it == lines_.end() || line < 1 || line > 3) return {};
    return it->second[static_cast<size_t>(line)];
}

int UmdDisplaySim::Tally(int n) const {
    const auto it = tallies_.find(n);
    return it == tallies_.end() ? -1 : it->second;
}

void UmdDisplaySim::Arrived(int connection, const std::string& bytes) {
    received_ += bytes;
    std::string& part = partial_[connection];
    part += bytes;
    // The search runs over the joined buffer, so a "%Z" split between two arrivals is still found;
    // an unfinished tail waits for more bytes.
    for (size_t end; (end = part.find("%Z")) != std::string::npos;) {
        Message m{loop_.NowMs(), connection, part.substr(0, end + 2)};
        part.erase(0, end + 2);
        // State is updated before OnMessage, so a listener that queries Line or Tally sees this
        // message's effect.
        Take(m);
        messages_.push_back(m);
        if (OnMessage) OnMessage(m);
    }
}

namespace {

// Reads "%<digits><letter>" at pos; the digits, and pos moved past it, when it is there.
bool Command(const std::string& s, size_t& pos, char letter, std::string& digits) {
    // pos and digits change only on success, which lets Take try an optional colour and then an
    // alignment at the same place.
    size_t i = pos;
    if (i >= s.size() || s[i] != '%') return false;
    ++i;
    const size_t start = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    if (i >= s.size() || s[i] != letter || i == start) return false;
    digits = s.substr(start, i - start);
    pos = i + 1;
    return true;
}

}  // namespace

void UmdDisplaySim::Take(const Message& m) {
    const std::string body = m.bytes.substr(0, m.bytes.size() - 2);   // without "%Z"
    // Tally: "%16S" + n + "=0" or "=1".
    if (body.rfind("%16S", 0) == 0) {
        const size_t eq = body.find('=');
        if (eq != std::string::npos && eq + 2 == body.size() && (body[eq + 1] == '0' || body[eq + 1] == '1')) {
            tallies_[std::atoi(body.substr(4, eq - 4).c_str())] = body[eq + 1] - '0';
            return;
        }
    }
    // Line: "%" + address + "D", "%1S" / "%2S" / "%4S", optional "%<c>C", "%<j>J", the text.
    const size_t d = body.find('D');
    if (body.empty() || body[0] != '%' || d == std::string::npos) {
        unreadable_.push_back(m.bytes);
        return;
    }
    const std::string address = body.substr(1, d - 1);
    size_t pos = d + 1;
    std::string code, colour, alignment;
    if (!Command(body, pos, 'S', code) || (code != "1" && code != "2" && code != "4")) {
        unreadable_.push_back(m.bytes);
        return;
    }
    Command(body, pos, 'C', colour);
    Command(body, pos, 'J', alignment);
    const int line = code == "4" ? 3 : std::atoi(code.c_str());
    lines_[address][static_cast<size_t>(line)] = {body.substr(pos), colour, alignment};
}

}  // namespace qvx
