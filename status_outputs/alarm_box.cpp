#include "status_outputs/alarm_box.h"

#include <algorithm>
#include <vector>

#include "core/number_reading.h"
#include "text/utf8.h"

namespace qvx {

std::string AlarmBoxText(int alarm, bool on) {
    if (alarm == -1) return "STATUS";
    return (on ? "ON" : "OFF") + std::to_string(alarm);
}

AlarmBox::AlarmBox(platform::EventLoop& loop, const FeatureSettings& settings, const std::array<std::string, 5>& cards,
                   std::array<int16_t, 5>& requests, const ActivityLog& log)
    : settings_(settings), cards_(cards), requests_(requests), log_(log), socket_(loop),
      timer_(loop, kAlarmBoxTickMs, false) {
    timer_.OnTimer = [this] { timeArduinoAlarm_Timer(); };
    socket_.OnDataArrival = [](const platform::Datagram&) {};   // the box's answers change nothing
    socket_.OnError = [](const platform::SocketStatus&) {};
}

AlarmBox::~AlarmBox() { timer_.SetEnabled(false); }

void AlarmBox::Start() {
    if (Enabled())
        log_.WriteLog("Alarm box: " + settings_.AlarmBoxAddress + " port " + settings_.AlarmBoxPort + ", alarm " +
                      std::to_string(settings_.AlarmBoxChannel) + ".");
    timer_.SetEnabled(true);
}

void AlarmBox::Shutdown() {
    timer_.SetEnabled(false);
    for (int n = 1; n <= kAlarmBoxAlarms; ++n)
        if (on_[static_cast<size_t>(n)]) SendAlarmBoxMessage(n, false);
}

void AlarmBox::timeArduinoAlarm_Timer() {
    if (!Enabled()) return;
    for (int n = 1; n <= kAlarmBoxAlarms; ++n) {
        int16_t& code = requests_[static_cast<size_t>(n)];
        if (code != 1 && code != 2) continue;
        // The mark stays until its datagram is out: the next tick tries again.
        if (SendAlarmBoxMessage(n, code == 2)) code = 0;
        return;
    }
    SendAlarmBoxMessage(-1, false);
}

bool AlarmBox::SendAlarmBoxMessage(int alarm, bool on) {
    if (!Enabled()) return false;
    const std::string address(Trim(settings_.AlarmBoxAddress));
    const std::optional<int32_t> port = ValInt32(settings_.AlarmBoxPort);
    if (address.empty() || !port || *port <= 0 || *port > 65535) return false;
    BindToward(address);
    if (!socket_.SendTo(address, *port, AlarmBoxText(alarm, on)).ok()) return false;
    if (alarm >= 1 && alarm <= kAlarmBoxAlarms) on_[static_cast<size_t>(alarm)] = on;
    return true;
}

void AlarmBox::BindToward(const std::string& address) {
    if (socket_.IsOpen() && bound_toward_ == address) return;
    socket_.Close();
    bound_toward_ = address;
    std::vector<std::string> cards;
    for (size_t n = 1; n < cards_.size(); ++n) {
        std::string card(Trim(cards_[n]));
        if (!card.empty()) cards.push_back(std::move(card));
    }
    // The card the route to the box leaves by goes first, when it is one of the station's.
    const std::string route = platform::SourceAddressToward(address);
    if (std::find(cards.begin(), cards.end(), route) != cards.end()) cards.insert(cards.begin(), route);
    for (const std::string& card : cards)
        if (socket_.Bind(card, 0).ok()) return;
    // No card of the station's on this computer: the first send binds the socket on the route's
    // own address.
}

}  // namespace qvx
