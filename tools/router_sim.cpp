#include "tools/router_sim.h"

namespace qvx {

RouterSim::RouterSim(platform::EventLoop& loop) : loop_(loop), line_(loop) {
    line_.OnBytes = [this](std::string_view bytes) {
        arrivals_.push_back({loop_.NowMs(), std::string(bytes)});
        if (!answer_.empty()) line_.Write(answer_);
    };
}

std::string RouterSim::Received() const {
    std::string all;
    for (const Arrival& a : arrivals_) all += a.bytes;
    return all;
}

}  // namespace qvx
