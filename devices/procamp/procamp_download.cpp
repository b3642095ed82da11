#include "devices/procamp/procamp_download.h"

#include <algorithm>

#include "devices/procamp/procamp_link.h"
#include "devices/procamp/procamp_protocol.h"
#include "devices/procamp/procamp_replies.h"

namespace qvx {

namespace {
constexpr int kStepMs = 100;
constexpr int kProgressMax = 16;
}  // namespace

ProcDownload::ProcDownload(platform::EventLoop& loop, ProcLink& link, ProcReplyDecoder& decoder)
    : link_(link), decoder_(decoder), timePROC_(loop, kStepMs, false) {
    timePROC_.OnTimer = [this] { timePROC_Timer(); };
}

ProcDownload::~ProcDownload() { Stop(); }

bool ProcDownload::Start(int unit, int tag) {
    if (Running()) return false;
    unit_ = unit;
    tag_ = tag;
    step_ = 0;
    decoder_.BeginDownload(tag, unit);
    timePROC_.SetInterval(kStepMs);
    timePROC_.SetEnabled(true);
    return true;
}

void ProcDownload::Stop() {
    if (!Running()) return;
    End();
    // Given up early, its reads still queued go with it (a slow unit leaves several waiting), so
    // none of them reaches the unit, or its answer the settings, after the download was left.
    link_.DropQueued(unit_, tag_);
}

void ProcDownload::End() {
    timePROC_.SetEnabled(false);
    decoder_.EndDownload(tag_);
}

void ProcDownload::timePROC_Timer() {
    ++step_;
    if (OnProgress) OnProgress(std::min(decoder_.ProcDownloadReplies(tag_), kProgressMax));
    const auto& reads = ProcDownloadRequests();
    if (step_ >= 1 && step_ <= static_cast<int>(reads.size())) {
        link_.SendProcCommand(true, unit_, reads[static_cast<size_t>(step_ - 1)], tag_);
    } else if (step_ >= kProcDownloadSteps) {
        // Run to its end: reads a slow unit has still to hear go on out, and their answers are
        // stored as they come.
        End();
        if (OnEnd) OnEnd();
    }
}

}  // namespace qvx
