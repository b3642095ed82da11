// The automation's job conversation on the fuzz targets' link (fuzz/link_harness.h), as the
// Automation subsystem attaches it, with twelve automation jobs on channel pairs: every reply under
// a job's tag takes the job conversation's route.
#pragma once

#include <string>

#include "automation/server_job_conversation.h"

namespace fuzz_input {

inline void WireFuzzJobs(qvx::ServerJobConversation& jobs) {
    jobs.Attach();
    qvx::ServerJobs& table = jobs.Jobs();
    for (int i = 1; i <= 12; ++i) {
        qvx::ServerJob& j = (table.Ensure(i), *table.Job(i));
        j.Channel = i;
        j.ProtectChannel = i + 1;
        j.Command = 1 + i % 10;
        j.MainID = std::string("JOB\0\0\0\0\0", 8);
        j.MainLongID = "Long job name";
    }
}

}  // namespace fuzz_input
