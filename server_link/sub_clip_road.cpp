/*
 * Judges from two flags, a start time and a count of open questions whether one creation still
 * holds the road.
 */
#include "server_link/sub_clip_road.h"

namespace qvx {

bool SubClipRoad::Busy() const {
    return taken_ && !ended_ && (asking_ > 0 || clock_.NowMs() - started_ms_ < kAnswerLimitMs);
}

bool SubClipRoad::Abandoned() const {
    // At 9999 ms Busy() still holds; at 10000 ms, with no question open, this does instead.
    return taken_ && !ended_ && asking_ == 0 && clock_.NowMs() - started_ms_ >= kAnswerLimitMs;
}

SubClipRoad::Question::~Question() {
    // What follows the operator's answer (the replacement's blocks) is the server's to answer
    // from now on.
    if (--road_.asking_ == 0) road_.started_ms_ = road_.clock_.NowMs();
}

void SubClipRoad::Heard() {
    if (taken_ && !ended_) started_ms_ = clock_.NowMs();
}

bool SubClipRoad::Take(std::string_view requester, std::string_view name) {
    if (Busy()) return false;
    abandoned_.clear();
    // Has to come before the assignments below, which overwrite the state Abandoned() reads and
    // the old name and holder.
    if (Abandoned()) abandoned_ = "Sub clip " + name_ + " (" + holder_ + ") was not answered";
    taken_ = true;
    ended_ = false;
    started_ms_ = clock_.NowMs();
    holder_ = std::string(requester);
    name_ = std::string(name);
    return true;
}

}  // namespace qvx
