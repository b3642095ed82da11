// Reading a unit's 17 current settings, one request per 100 ms tick, with a requester tag that
// routes the answers (Store As Default: unit + 10 into the unit's stored defaults; the event
// editor's Download Current Settings: its proc slot 1..2). Each download keeps its own step
// counter and reply count, so two downloads running together neither skip each other's steps nor
// count each other's answers.
#pragma once

#include <functional>

#include "platform/timer.h"

namespace qvx {

class ProcLink;
class ProcReplyDecoder;

class ProcDownload {
public:
    ProcDownload(platform::EventLoop& loop, ProcLink& link, ProcReplyDecoder& decoder);
    ~ProcDownload();
    ProcDownload(const ProcDownload&) = delete;
    ProcDownload& operator=(const ProcDownload&) = delete;

    // Starts reading unit with the tag; false (nothing changes) while a download runs already.
    bool Start(int unit, int tag);
    // Gives the download up at once: answers still on their way are no longer counted, and its
    // reads still waiting in the link are dropped.
    void Stop();
    bool Running() const { return timePROC_.Enabled(); }
    int Unit() const { return unit_; }
    int Tag() const { return tag_; }
    int ProcDownloadStep() const { return step_; }

    // Each tick: the replies counted so far (at most 16, what a progress bar of 16 can show).
    std::function<void(int replies)> OnProgress;
    // The last tick (step 25): the download is over.
    std::function<void()> OnEnd;

    platform::Timer& timePROC() { return timePROC_; }
    void timePROC_Timer();

private:
    // Stops the ticks and the count (the normal end at the last step and a Stop alike).
    void End();
    ProcLink& link_;
    ProcReplyDecoder& decoder_;
    platform::Timer timePROC_;
    int unit_ = 0;
    int tag_ = 0;
    int step_ = 0;
};

}  // namespace qvx
