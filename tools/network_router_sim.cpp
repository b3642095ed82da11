/*
 * Stands in for a router reached over TCP or UDP. Both classes record what arrives, pass it to a
 * RouterSimCore and send back the answer it returns. The TCP side puts a login in front: Arrived
 * uses up whole lines until the state is Working, and only the bytes left over reach the core.
 */
#include "tools/network_router_sim.h"

namespace qvx {

TcpRouterSim::TcpRouterSim(platform::EventLoop& loop, const std::string& address, int port, RouterWire protocol)
    : loop_(loop), server_(loop), address_(address), port_(port), core_(protocol) {
    server_.OnConnectionRequest = [this](platform::ConnectionRequest& request) {
        // One connection at a time: a new one replaces the old, as a router's single control
        // port does.
        socket_ = std::make_unique<platform::TcpSocket>(loop_);
        const int connection = ++connections_;
        socket_->OnDataArrival = [this, connection](const std::string& bytes) { Arrived(connection, bytes); };
        socket_->OnClose = [this] {
            if (socket_) socket_->Close();
        };
        events_.push_back("connection " + std::to_string(connection) + " from " + request.PeerAddress());
        request.Accept(*socket_);
        line_.clear();
        // Decided as the connection opens, so a later SetLogin brings up the prompt for new
        // connections only.
        connection_state_ = user_.empty() ? State::Working : State::UserName;
        if (connection_state_ == State::UserName) Send("login: ");
    };
    ok_ = Listen();
}

void TcpRouterSim::SetLogin(std::string user, std::string password) {
    user_ = std::move(user);
    password_ = std::move(password);
}

bool TcpRouterSim::Listen() {
    // With port 0 the port obtained is kept in port_, so listening again after StopListening asks
    // for the same one.
    const bool ok = static_cast<bool>(server_.Listen(address_, port_));
    if (ok) port_ = server_.LocalPort();
    return ok;
}

void TcpRouterSim::Drop() {
    if (socket_) socket_->Close();
}

void TcpRouterSim::Send(const std::string& bytes) {
    if (!socket_ || bytes.empty()) return;
    sent_.push_back(bytes);
    (void)socket_->Send(bytes);
}

// Lines may come split or joined. "bob\r\nse" takes bob as the user name and keeps "se" in line_
// until the rest of the password arrives.
void TcpRouterSim::Arrived(int connection, const std::string& bytes) {
    arrivals_.push_back({loop_.NowMs(), connection, bytes});
    std::string_view rest = bytes;
    // The login lines, each ended by LF (a CR before it is dropped).
    while (connection_state_ != State::Working && !rest.empty()) {
        const size_t lf = rest.find('\n');
        // Without an LF, lf is npos and substr takes all that is left.
        line_ += rest.substr(0, lf);
        if (lf == std::string_view::npos) {
            rest = {};
            break;
        }
        rest.remove_prefix(lf + 1);
        if (!line_.empty() && line_.back() == '\r') line_.pop_back();
        if (connection_state_ == State::UserName) {
            // The name is not judged yet; a wrong one is refused only together with the password.
            given_user_ = line_;
            connection_state_ = State::Password;
            Send("password: ");
        } else if (given_user_ == user_ && line_ == password_) {
            events_.push_back("login \"" + given_user_ + "\" accepted");
            connection_state_ = State::Working;
            Send("logged in\r\n");
        } else {
            events_.push_back("login \"" + given_user_ + "\" refused");
            Send("login incorrect\r\n");
            socket_->Close();
            line_.clear();
            // Returning here keeps bytes that follow a refused login away from the core.
            return;
        }
        line_.clear();
    }
    if (!rest.empty()) Send(core_.Take(rest));
    // Sent once per arrival, however many messages it held, and after the protocol's own answer.
    if (!answer_.empty()) Send(answer_);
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

// Datagrams are recorded whether or not they get an answer, which goes to the host and port that
// sent the datagram.
UdpRouterSim::UdpRouterSim(platform::EventLoop& loop, const std::string& address, int port, RouterWire protocol)
    : loop_(loop), socket_(loop), core_(protocol) {
    ok_ = static_cast<bool>(socket_.Bind(address, port));
    socket_.OnDataArrival = [this](const platform::Datagram& d) {
        arrivals_.push_back({loop_.NowMs(), d.data});
        // Each datagram is a message of its own: nothing of one is kept for the next.
        const std::string answer = core_.Take(d.data, true);
        if (answer.empty()) return;
        sent_.push_back(answer);
        (void)socket_.SendTo(d.host, d.port, answer);
    };
}

}  // namespace qvx
