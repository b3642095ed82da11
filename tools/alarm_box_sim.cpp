#include "tools/alarm_box_sim.h"

#include <cstdlib>

namespace qvx {

AlarmBoxSim::AlarmBoxSim(platform::EventLoop& loop, const std::string& address, int port)
    : loop_(loop), socket_(loop), address_(address) {
    socket_.OnDataArrival = [this](const platform::Datagram& d) {
        const std::string& t = d.data;
        for (const char* word : {"ON", "OFF"}) {
            const std::string w(word);
            if (t.rfind(w, 0) != 0 || t.size() == w.size()) continue;
            const int n = std::atoi(t.c_str() + w.size());
            if (n >= 1 && n <= 4) on_[static_cast<size_t>(n)] = w == "ON";
        }
        datagrams_.push_back({loop_.NowMs(), t});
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

}  // namespace qvx
