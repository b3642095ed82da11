#include "eventbase/redundancy_link.h"

#include <algorithm>

#include "core/dates.h"
#include "core/number_reading.h"
#include "core/text_utils.h"
#include "eventbase/event_sections.h"
#include "eventbase/eventbase_store.h"
#include "platform/udp_socket.h"
#include "server_link/server_link.h"
#include "server_link/status_texts.h"
#include "station/station.h"
#include "station/station_sockets.h"

namespace qvx {

namespace {

constexpr int kPollIntervalMs = 500;
constexpr int kResendIntervalMs = 250;
constexpr int kStateIntervalMs = 1000;
constexpr int kSendsPerRequest = 4;     // the send and three repeats
constexpr int kSilentTicksBeforeTakeover = 5;

// The redundancy link's own bytes (a protocol between two stations, not a server command), named
// here once. A message is a header ("1", the code, kHeaderMark, a sequence digit), then a type
// byte and its data.
constexpr char kHeaderMark = 0x01;
constexpr char kTypeNoData = 0x00;
constexpr char kTypeChannelStatus = 0x01;
constexpr char kTypeChanged = 0x02;
constexpr char kTypeEndOfTable = 0x0A;
constexpr int kTypeFirstSection = 11;
constexpr int kTypeLastSection = kTypeFirstSection + kEventSectionCount - 1;   // 23
// "Has the table changed?": the type and a 0; the same two bytes answer that it has.
const std::string kChangedMessage{kTypeChanged, '\x00'};
// The answer to a request there is nothing for.
const std::string kNoDataAnswer{kTypeNoData, '\x10', '\x01'};
// The stations polling for changes whose share of the changes is kept.
constexpr size_t kMaxAskers = 64;
// The copies under way that are answered from the table of their beginning; a further one takes
// the place of the one left unused longest.
constexpr size_t kMaxCopies = 8;

// Whether a sender is the partner a setting names. The setting is read as a dotted address only,
// which names a sender exactly when it reads as the sender's own dotted text: "localhost" or a
// blank setting names no partner.
bool IsPeer(const std::string& setting, platform::Ipv4Address sender) {
    const auto peer = platform::Ipv4Address::OfDotted(setting);
    return peer && *peer == sender;
}

int TypeOf(std::string_view message) {
    return message.size() >= 5 ? static_cast<unsigned char>(message[4]) : 0;
}

std::string EventBytes(int event) {
    const std::array<uint8_t, 2> b = WordToBytes(event);
    return std::string{static_cast<char>(b[0]), static_cast<char>(b[1])};
}

int EventOf(std::string_view payload) {
    const int high = payload.size() >= 1 ? static_cast<unsigned char>(payload[0]) : 0;
    const int low = payload.size() >= 2 ? static_cast<unsigned char>(payload[1]) : 0;
    return high * 256 + low;
}

}  // namespace

RedundancyLink::RedundancyLink(Station& st, const StationParts& parts, EventBaseStore& store)
    : st_(st),
      sockets_(parts.sockets),
      settings_(parts.settings),
      link_(parts.link),
      decoders_(parts.decoders),
      store_(store) {}

RedundancyLink::~RedundancyLink() {
    StationSockets& s = sockets_;
    for (int n = 1; n <= kNetworkCards; ++n) {
        if (platform::UdpSocket* rx = s.wsStatusRx(n)) rx->OnDataArrival = nullptr;
        if (platform::UdpSocket* tx = s.wsStatusTx(n)) tx->OnDataArrival = nullptr;
    }
}

void RedundancyLink::Attach() {
    StationSockets& s = sockets_;
    for (int n = 1; n <= kNetworkCards; ++n) {
        if (platform::UdpSocket* rx = s.wsStatusRx(n))
            rx->OnDataArrival = [this, n](const platform::Datagram& d) { OnRequest(n, d); };
    }
    for (int n = 1; n <= kRedundancyLinks; ++n) {
        if (platform::UdpSocket* tx = s.wsStatusTx(n))
            tx->OnDataArrival = [this, n](const platform::Datagram& d) { OnAnswer(n, d); };
        auto& t = timeEBStatusCTS_[static_cast<size_t>(n)];
        t = std::make_unique<platform::Timer>(st_.loop(), kResendIntervalMs, false);
        t->OnTimer = [this, n] { timeEBStatusCTS_Timer(n); };
    }
    timeEBStatusBuff_ = std::make_unique<platform::Timer>(st_.loop(), kPollIntervalMs, false);
    timeEBStatusBuff_->OnTimer = [this] { timeEBStatusBuff_Timer(); };
    timeEBStatusBuff_->SetEnabled(true);
    timeStatus_ = std::make_unique<platform::Timer>(st_.loop(), kStateIntervalMs, false);
    timeStatus_->OnTimer = [this] { timeStatus_Timer(); };
    timeStatus_->SetEnabled(true);
}

void RedundancyLink::SetPartnerRequestPort(int request_port) { partner_request_port_ = request_port; }

StationRole RedundancyLink::Role() const {
    const int v = settings_.general.EventBaseMaster;
    if (v == 0) return StationRole::Redundant;
    if (v == 2) return StationRole::Client;
    return StationRole::Master;
}

bool RedundancyLink::LinkOn() const { return settings_.general.EventBaseRedundancy; }

std::string RedundancyLink::PeerAddress(int link) const {
    if (link < 1 || link > kRedundancyLinks) return {};
    return std::string(Trim(settings_.general.EventBaseMasterIp[static_cast<size_t>(link)]));
}

// --- Sending --------------------------------------------------------------------------------

std::string RedundancyLink::BuildRedundancyHeader(int code) {
    sequence_digit_ = sequence_digit_ + 1 > 9 ? 0 : sequence_digit_ + 1;
    std::string h = "1";
    h += static_cast<char>(code & 0xFF);
    h += kHeaderMark;
    h += static_cast<char>('0' + sequence_digit_);
    return h;
}

void RedundancyLink::SendRedundancyRequest(std::string_view text, int code) {
    if (!text.empty()) {
        std::string message = BuildRedundancyHeader(code);
        message += text;
        size_t slot = 9;
        for (size_t i = 1; i <= 8; ++i) {
            if (queue_[i].empty()) {
                slot = i;
                break;
            }
        }
        queue_[slot] = std::move(message);
    }
    for (int moves = 0; moves < 9 && Trim(queue_[0]).empty(); ++moves) {
        for (size_t i = 0; i < 9; ++i) queue_[i] = std::move(queue_[i + 1]);
        queue_[9].clear();
    }
    if (resend_count_ > 0) return;   // a request is in flight; the head waits for it
    std::string message = queue_[0];
    if (Trim(message).empty()) message = BuildRedundancyHeader(code) + kChangedMessage;
    SendNow(message);
}

void RedundancyLink::SendNow(const std::string& message) {
    const int link = link_index_ == 2 ? 2 : 1;
    // A card without an address has no bound socket: the request goes nowhere and counts as
    // unanswered, like one to a partner that does not answer.
    platform::UdpSocket* tx = sockets_.wsStatusTx(link);
    const std::string peer = PeerAddress(link);
    if (tx && tx->IsOpen() && !peer.empty()) tx->SendTo(peer, partner_request_port_, message);
    last_request_ = message;
    queue_[0].clear();
    resend_count_ = kSendsPerRequest;
    platform::Timer& t = *timeEBStatusCTS_[static_cast<size_t>(link)];
    t.SetEnabled(false);
    t.SetEnabled(true);
}

void RedundancyLink::timeEBStatusBuff_Timer() {
    if (!LinkOn() || Role() == StationRole::Master) {
        // A station that does not mirror keeps a table of its own: when it mirrors again, the
        // first answer it gets starts a whole copy, whatever the partner says of its changes.
        mirror_started_ = false;
        if (mirror_.UBound() > 0) mirror_.Reset();
        return;
    }
    if (link_index_ != 1 && link_index_ != 2) return;
    SendRedundancyRequest("", 0);
}

void RedundancyLink::timeEBStatusCTS_Timer(int link) {
    platform::Timer& t = *timeEBStatusCTS_[static_cast<size_t>(link)];
    if (resend_count_ > 1) {
        --resend_count_;
        platform::UdpSocket* tx = sockets_.wsStatusTx(link);
        const std::string peer = PeerAddress(link);
        if (tx && tx->IsOpen() && !peer.empty()) tx->SendTo(peer, partner_request_port_, last_request_);
        return;
    }
    // Given up: the copy under way is dropped whole, and the other link is tried.
    t.SetEnabled(false);
    resend_count_ = 0;
    mirror_started_ = false;
    mirror_.Reset();
    link_index_ = link_index_ == 1 ? 2 : 1;
    link_state_ = 1;
}

void RedundancyLink::timeStatus_Timer() {
    if (!LinkOn() || Role() == StationRole::Master) return;
    switch (link_state_) {
        case 0:
            link_index_ = 1;
            link_state_ = 1;
            break;
        case 1:
            if (silence_ticks_ < kSilentTicksBeforeTakeover) {
                ++silence_ticks_;
            } else {
                silence_ticks_ = 0;
                if (Role() == StationRole::Redundant && !st_.run.MasterActive) {
                    st_.run.MasterActive = true;
                    st_.WriteLog("EventBase master not answering: this station runs the automation");
                }
            }
            break;
        case 11:
        case 12:
            if (st_.run.MasterActive && Role() == StationRole::Redundant)
                st_.WriteLog("EventBase master answering again: the automation is handed back");
            st_.run.MasterActive = false;
            silence_ticks_ = 0;
            break;
        default: break;
    }
}

// --- The answering side -----------------------------------------------------------------------

// Every request is answered, whoever sends it: the stations that mirror this one are not named
// in its settings (a master's dialog leaves the partner addresses closed), and other clients ask
// for channel status lines. The answer goes back to the address and port the request came from.
void RedundancyLink::OnRequest(int card, const platform::Datagram& d) {
    if (d.data.empty()) return;
    const uint64_t asker = (uint64_t{d.host.value} << 16) | static_cast<uint16_t>(d.port);
    const std::string answer = AnswerRequest(d.data, asker);
    if (answer.empty()) return;
    if (platform::UdpSocket* rx = sockets_.wsStatusRx(card)) rx->SendTo(d.host, d.port, answer);
}

std::string RedundancyLink::AnswerRequest(std::string_view request, std::optional<uint64_t> asker) {
    if (request.empty()) return {};
    std::string answer(request.substr(0, 4));
    const int type = TypeOf(request);
    const std::string_view payload = request.size() > 5 ? request.substr(5) : std::string_view();
    if (type == kTypeChannelStatus) {
        const int channel = payload.empty() ? 0 : static_cast<unsigned char>(payload[0]);
        if (channel < 1 || channel > 96) return answer + kNoDataAnswer;
        answer += kTypeChannelStatus;
        answer += static_cast<char>(channel);
        answer += BuildChannelStatusLine ? BuildChannelStatusLine(channel) : DefaultChannelStatusLine(channel);
        return answer;
    }
    if (type == kTypeChanged) {
        bool changed = false;
        if (store_.EventBaseChanged) {
            store_.EventBaseChanged = false;
            ++changes_told_;
            changed = true;
        }
        // Each station that polls hears of every change, not only the first to ask after it: a
        // second backup would otherwise keep its old copy. A station not heard before copies the
        // whole table at its first answer anyway.
        if (asker) {
            // A station polls only between copies: the table kept for its last one is let go.
            copies_.erase(*asker);
            auto it = askers_.find(*asker);
            if (it == askers_.end()) {
                if (askers_.size() >= kMaxAskers) askers_.erase(askers_.begin());
                it = askers_.emplace(*asker, changes_told_).first;
            } else if (it->second != changes_told_) {
                changed = true;
            }
            it->second = changes_told_;
        }
        return answer + (changed ? kChangedMessage : kNoDataAnswer);
    }
    if (type >= kTypeFirstSection && type <= kTypeLastSection) {
        const int event = EventOf(payload);
        const EventTable& table = CopySourceFor(request, type, event, asker);
        const std::string section = BuildEventSection(table, settings_, event, type - kTypeFirstSection);
        if (section.size() < 2) return answer + kTypeEndOfTable + EventBytes(event);
        answer += static_cast<char>(type);
        answer += EventBytes(event);
        answer += section;
        return answer;
    }
    return answer + kNoDataAnswer;
}

const EventTable& RedundancyLink::CopySourceFor(std::string_view request, int type, int event,
                                                std::optional<uint64_t> asker) {
    const EventTable& now = store_.table();
    if (!asker) return now;
    auto it = copies_.find(*asker);
    // A copy always begins with event 1's first section. Its own repeat (the same request, the
    // answer lost or late) is the same copy; any other beginning is a new copy of the table now.
    const bool begins = type == kTypeFirstSection && event == 1;
    if (begins && !(it != copies_.end() && !it->second.moved_on && it->second.first_request == request)) {
        std::shared_ptr<const EventTable> table = last_copy_table_.lock();
        if (!table || last_copy_revision_ != now.Revision()) {
            table = std::make_shared<const EventTable>(now);
            last_copy_table_ = table;
            last_copy_revision_ = now.Revision();
        }
        if (it == copies_.end()) {
            if (copies_.size() >= kMaxCopies)
                copies_.erase(std::min_element(copies_.begin(), copies_.end(), [](const auto& a, const auto& b) {
                    return a.second.last_use < b.second.last_use;
                }));
            it = copies_.emplace(*asker, CopySource{}).first;
        }
        it->second = CopySource{std::move(table), std::string(request), false, 0};
    } else if (it == copies_.end()) {
        return now;   // a copy begun before this station started, or one let go: the table now
    } else if (!begins) {
        it->second.moved_on = true;
    }
    it->second.last_use = ++copy_uses_;
    return *it->second.table;
}

std::string RedundancyLink::DefaultChannelStatusLine(int channel) const {
    return qvx::BuildChannelStatusLine(link_, decoders_, channel);
}

// --- The requesting side and the copy ----------------------------------------------------------

bool RedundancyLink::AnswersLastRequest(std::string_view answer) const {
    if (resend_count_ <= 0 || answer.size() < 5 || last_request_.size() < 5) return false;
    if (answer.substr(0, 4) != std::string_view(last_request_).substr(0, 4)) return false;
    const int asked = TypeOf(last_request_);
    const int type = TypeOf(answer);
    if (asked == kTypeChanged) return type == kTypeChanged || type == kTypeNoData;
    if (asked >= kTypeFirstSection && asked <= kTypeLastSection) {
        // A section answer names the section and event asked for; the end of the table names
        // the event.
        if (answer.size() < 7 || answer.substr(5, 2) != std::string_view(last_request_).substr(5, 2)) return false;
        return type == asked || type == kTypeEndOfTable;
    }
    return false;
}

void RedundancyLink::OnAnswer(int link, const platform::Datagram& d) {
    // Only a station that mirrors acts on answers, only from the partner of the link in use and
    // only when they answer the request in flight.
    if (!LinkOn() || Role() == StationRole::Master) return;
    if (link != link_index_ || d.data.empty()) return;
    const std::string peer = PeerAddress(link);
    if (!IsPeer(peer, d.host) || d.port != partner_request_port_) return;
    if (!AnswersLastRequest(d.data)) return;

    resend_count_ = 0;
    timeEBStatusCTS_[static_cast<size_t>(link)]->SetEnabled(false);
    link_state_ = 10 + link;
    // The copy held (or under way) is of one partner: a partner named anew in the settings since
    // has a table of its own, which is copied whole before anything else of its answers counts.
    const std::string partner = peer + ':' + std::to_string(partner_request_port_);
    if (!mirror_started_ || partner != copied_from_) {
        mirror_started_ = true;
        copied_from_ = partner;
        StartFullMirror();
        return;
    }
    const int type = TypeOf(d.data);
    const std::string_view payload = std::string_view(d.data).substr(5);
    if (type == kTypeChanged) {
        StartFullMirror();
    } else if (type == kTypeEndOfTable) {
        FinishMirror();
    } else if (type >= kTypeFirstSection && type <= kTypeLastSection) {
        const int event = EventOf(payload);
        const std::string_view section = payload.substr(2);
        if (section.size() > 1) {
            while (mirror_.UBound() < event && mirror_.Append() != 0) {
            }
            if (EventRecord* e = mirror_.Event(event)) ParseEventSection(*e, type - kTypeFirstSection, section);
        }
        int next_type = type + 1, next_event = event;
        if (next_type > kTypeLastSection) {
            next_type = kTypeFirstSection;
            ++next_event;
        }
        if (next_event > EventTable::kMaxStoredEvents) {
            FinishMirror();   // the table holds no more events
            return;
        }
        SendRedundancyRequest(std::string(1, static_cast<char>(next_type)) + EventBytes(next_event), 0);
    }
}

void RedundancyLink::StartFullMirror() {
    mirror_.Reset();
    SendRedundancyRequest(std::string(1, static_cast<char>(kTypeFirstSection)) + EventBytes(1), 0);
}

void RedundancyLink::FinishMirror() {
    EventTable copy = std::move(mirror_);
    mirror_.Reset();
    store_.ApplyMirror(std::move(copy));
}

}  // namespace qvx
