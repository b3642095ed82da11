/*
 * Plays the alarm box on UDP and words its log. The handler set in the constructor takes each
 * datagram in a fixed order: alarm state, stored record, callback, answer. Line relies on that
 * order, since it reads the alarms after the datagram has set them, and it must see each datagram
 * once, as they arrive.
 */
#include "tools/alarm_box_sim.h"

#include <cstdlib>
#include <string>

namespace qvx {

AlarmBoxSim::AlarmBoxSim(platform::EventLoop& loop, const std::string& address, int port)
    : loop_(loop), socket_(loop), address_(address) {
    socket_.OnDataArrival = [this](const platform::Datagram& d) {
        const std::string& t = d.data;
        // "ON3" sets alarm 3 and "OFF3" clears it; a bare word or a number outside 1 to 4 changes
        // nothing.
        for (const char* word : {"ON", "OFF"}) {
            const std::string w(word);
            if (t.rfind(w, 0) != 0 || t.size() == w.size()) continue;
            const int n = std::atoi(t.c_str() + w.size());
            if (n >= 1 && n <= 4) on_[static_cast<size_t>(n)] = w == "ON";
        }
        datagrams_.push_back({loop_.NowMs(), t, d.host.Text()});
        if (OnDatagram) OnDatagram(datagrams_.back());
        std::string answer = "ALARMS ";
        for (int n = 1; n <= 4; ++n) answer += on_[static_cast<size_t>(n)] ? '1' : '0';
        (void)socket_.SendTo(d.host, d.port, answer);
    };
    ok_ = static_cast<bool>(socket_.Bind(address, port));
}

std::vector<std::string> AlarmBoxSim::Texts() const {
    std::vector<std::string> v;
    for (const Datagram& d : datagrams_) v.push_back(d.text);
    return v;
}

std::string AlarmBoxLog::Line(const AlarmBoxSim::Datagram& d, const AlarmBoxSim& box) {
    // Taken before the time is overwritten, and from the last datagram of whatever kind, so an
    // alarm message also ends a silence.
    const int64_t gap = d.at_ms - last_datagram_ms_;
    last_datagram_ms_ = d.at_ms;
    std::string alarms;
    for (int n = 1; n <= 4; ++n) alarms += box.AlarmOn(n) ? '1' : '0';
    const std::string head = std::to_string(d.at_ms) + " " + d.text;
    if (d.text != "STATUS") return head + " (alarms " + alarms + ")";
    // Counted before the line is worded, so the count includes this one.
    ++keep_alives_;
    std::string why;
    if (!seen_keep_alive_) why = "keep-alive";
    else if (gap >= kSilenceMs) why = "keep-alive again after " + std::to_string(gap / 1000) + " s of silence";
    else if (d.at_ms - last_line_ms_ >= kKeepAliveLineMs)
        why = "keep-alive, " + std::to_string(keep_alives_) + " since the last line";
    if (why.empty()) return {};
    seen_keep_alive_ = true;
    last_line_ms_ = d.at_ms;
    keep_alives_ = 0;
    return head + " (" + why + "; alarms " + alarms + ")";
}

}  // namespace qvx
