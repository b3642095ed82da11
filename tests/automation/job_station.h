// The ID conversations' test station (tests/server_link/conversation_station.h) with the
// automation's job conversation attached, as the Automation subsystem attaches it in a running
// station: every reply under a job's tag takes the job conversation's route.
#pragma once

#include "automation/server_job_conversation.h"
#include "tests/server_link/conversation_station.h"

namespace qvx {

// A job's time as the scheduler's action gives it: the text's fields, as a value.
inline Timecode JobTime(std::string_view text) { return Timecode::FromTextFields(VideoStandard::Ntsc, text); }

struct JobStation : ConversationStation {
    ServerJobConversation jobs{link, decoders, conv, loop};

    JobStation() { jobs.Attach(); }
};

}  // namespace qvx
