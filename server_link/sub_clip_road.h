// The sub-clip road: the station's one set of sub-clip variables (IdConversations::SubClip...),
// which the answers under request tag 6 read until the creation has ended, made or refused
// (SubclipReplyReceived). Every requester (the sub-clip window, the channel panels' fast sub-clip
// tool, the segmenting view's batch) takes the road before it writes those variables, so that two
// creations are never mixed; a requester that finds it taken is told and writes nothing.
//
// A creation that the server never finishes must not hold the road for ever: after
// kAnswerLimitMs the road counts as free again, and the next requester that takes it has the
// abandoned creation written to the activity log. That bound measures the server's silence, not
// the operator's: while an answer is put to the operator (the ID exists, replace it?) the road
// stays held however long the box is open, and the bound starts again when it closes. Nor does a
// server that is still answering the creation ("not done yet" to its status polls) lose it the
// road: each such answer starts the bound again, so a late "done" is never read against the next
// requester's values; the polls' own bound ends the creation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace qvx {

// The refusal of a sub clip while another creation holds the road, in the sub-clip window's words:
// "Sub clip CLIP10 (the sub-clip window) is still being created.  Please try again when it is done."
inline std::string SubClipStillBeingCreatedText(std::string_view name, std::string_view holder) {
    return "Sub clip " + std::string(name) + " (" + std::string(holder) +
           ") is still being created.  Please try again when it is done.";
}

class SubClipRoad {
public:
    static constexpr int64_t kAnswerLimitMs = 10000;

    // `ended` is the conversations' SubclipReplyReceived, set by the answers when a creation ends.
    SubClipRoad(platform::Clock& clock, bool& ended) : clock_(clock), ended_(ended) {}
    SubClipRoad(const SubClipRoad&) = delete;
    SubClipRoad& operator=(const SubClipRoad&) = delete;

    // A creation is under way and within its bound.
    bool Busy() const;
    // The creation under way has run past its bound without an end.
    bool Abandoned() const;
    // The server answered the creation under way and it goes on: its bound starts again.
    void Heard();
    // Takes the road for `requester` creating `name`: false while Busy(). On success the ended
    // flag is cleared; the text of an abandoned creation before it is left in AbandonedText().
    bool Take(std::string_view requester, std::string_view name);
    // Who holds the road and what it creates ("the sub-clip window", "CLIP10").
    const std::string& Holder() const { return holder_; }
    const std::string& Name() const { return name_; }
    // "Sub clip <name> (<requester>) is still being created.  Please try again when it is done.":
    // what a requester refused while Busy() tells the operator.
    std::string BusyText() const { return SubClipStillBeingCreatedText(name_, holder_); }
    // "Sub clip <name> (<requester>) was not answered" when the last Take replaced an abandoned
    // creation, else empty.
    const std::string& AbandonedText() const { return abandoned_; }
    // Whether the road still carries the creation `requester` took (of `name`, when one is given)
    // and that creation has not ended: a requester watching its own creation.
    bool Carries(std::string_view requester, std::string_view name = {}) const {
        return taken_ && !ended_ && holder_ == requester && (name.empty() || name_ == name);
    }
    // "Sub clip <name>: the server did not finish its creation.": what the requester of a creation
    // Abandoned() tells the operator and the log.
    std::string GivenUpText() const { return "Sub clip " + name_ + ": the server did not finish its creation."; }

    // Held while the server's answer to the creation is shown to the operator.
    class Question {
    public:
        explicit Question(SubClipRoad& road) : road_(road) { ++road_.asking_; }
        ~Question();
        Question(const Question&) = delete;
        Question& operator=(const Question&) = delete;

    private:
        SubClipRoad& road_;
    };

private:
    platform::Clock& clock_;
    bool& ended_;
    bool taken_ = false;
    int64_t started_ms_ = 0;
    int asking_ = 0;   // questions open about the creation's answer
    std::string holder_, name_, abandoned_;
};

}  // namespace qvx
