// What the simulated servers received, read as the ledger counts server starts: each datagram sent
// (not resent) once. The first block of a record or play under a job's request tag (the ID query
// C8 4A or the cue A8 18 with the day's ID, which names the event); the same block under the same
// tag again is the start taken again, another ID under it moments later the job's conversation
// asking again (an incremented ID). Each transport block (20 00, 21 13 00, 20 20, 20 10). Each
// record or play command (20 02, 20 01), which goes with the start of its job's tag (an Exact Play
// sends its play command with tag 0: it goes with the channel's last play). And each Exact
// Record's end time code (C4 87, tag 0), which goes with the channel's last record.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "drill/drill_ledger.h"

namespace qvx {

// The event a drill clip ID names: "D262" and a weekday digit (records), "P262" (plays); 0 for none.
int DrillEventOfId(std::string_view id);

class ServerReceiptReader {
public:
    // One datagram a channel's server received at run time at_ms (in the order they came): what
    // the ledger is told of it, or nothing (a resend, a poll, a step of a conversation).
    std::optional<ServerReceipt> Read(int channel, std::string_view datagram, int64_t at_ms);

private:
    struct FirstBlock {
        std::string block;
        int event = 0;
        int64_t at_ms = 0;
    };
    std::map<int, std::vector<std::pair<std::string, int64_t>>> recent_;   // channel -> (datagram, ms)
    std::map<std::pair<int, int>, FirstBlock> job_first_;                   // (channel, tag) -> its last first block
    std::map<std::pair<int, char>, int> last_of_kind_;                      // (channel, 'D' or 'P') -> event
};

}  // namespace qvx
