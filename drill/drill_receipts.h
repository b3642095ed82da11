// What the simulated servers received, read as the ledger counts server starts: each datagram sent
// (not resent) once. A resend is the same datagram again from the same station's socket, within a
// few seconds; the same bytes from the other station are a second start (the master and its
// backup both running it). The first block of a record or play under a job's request tag (the ID
// query C8 4A or the cue A8 18 with the day's ID, which names the event); the same block under the
// same tag again is the start taken again, another ID under it moments later the job's
// conversation asking for a numbered ID (a step, with whether the server held the ID asked before
// it; on the long-ID domain the long-ID lookup CF C4 again). A record's time-code mode block
// (C1 B7, tag 0), which goes with the channel's last record. Each transport block (20 00, 21 13 00, 20 20, 20 10). Each out point (44 15, under the
// job's tag). Each record or play command (20 02, 20 01), which goes with the start of its job's
// tag (an Exact Play sends its play command with tag 0: it goes with the channel's last play).
// Each Exact Record's end time code (C4 87, tag 0), which goes with the channel's last record.
// And the steps that name an ID: a record's cue-up (A8 02, AC 02) and a play's load (28 31) under
// the job's tag, and the clip fields and text attributes a record writes (CF 44, CF CC, tag 0,
// with the channel's last record).
//
// The blocks are read by the drill's own table of their bytes, not by the station's: a station
// that encodes a command wrongly must not be read back by the same mistake.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "drill/drill_ledger.h"
#include "eventbase/event_record.h"

namespace qvx {

// The event a drill clip ID names: "D262" and a weekday digit (records), "P262" (plays); 0 for none.
int DrillEventOfId(std::string_view id);

// The bytes of each command block the drill reads, and the name a finding gives it
// ("record command 20 02").
std::string_view DrillBlockBytes(DrillServerKind kind);
std::string DrillBlockName(DrillServerKind kind);

// Who sent a datagram: the socket (address and port) it came from, and the station that owns that
// address (1 master, 2 backup, 0 none of them).
struct DrillSender {
    std::string socket;
    int station = 0;
};

// What a processing amplifier was told by one payload of a start's settings, as the drill names it
// ("luma 40", "audio 1 delay 3,4", "noise reduction 1"), read by the drill's own table of the
// unit's parameters; "" for any other payload (a poll, the key lock, the self setup).
std::string DrillProcSettingText(std::string_view payload);
// The settings a processing amplifier's event owes it, one text each as DrillProcSettingText
// reads them.
std::vector<std::string> DrillOwedProcSettings(const ProcPart& part);
// The knob steps one front-panel payload turns a converter by (a preset recall turns it from
// preset 1 to its preset); 0 for any other payload.
int DrillConverterKnobSteps(std::string_view payload);
// What a converter was told by a preset recall, as the drill names it ("recall of preset 4").
std::string DrillRecallText(int preset);

class ServerReceiptReader {
public:
    // `fps`: the frames a second of the time codes the blocks carry (the stations' standard).
    explicit ServerReceiptReader(int fps = kDrillPalFps) : fps_(fps) {}
    // Whether a channel's server holds an ID: a ClipID8 as padded on the wire, or on the long-ID
    // domain a long ID. A second ID query (or long-ID lookup) under a record's tag is a numbered
    // ID owed only after the server said the first was in use. Unset, every such query is taken
    // as owed.
    void SetCatalogue(std::function<bool(int channel, std::string_view id8)> holds) { holds_ = std::move(holds); }
    // The long ID a channel's server keeps under a ClipID8 in its catalogue ("" for none). On the
    // long-ID domain a start names its clip in full by the long-ID lookup, and its later blocks by
    // the ClipID8 the server answered: each is read as the long ID it stands for, by the catalogue,
    // or else by the conversation (the first ClipID8 a job names after its lookup, or after its
    // clip's creation, is its long ID's; another one named under its tag then stays a ClipID8).
    void SetLongIds(std::function<std::string(int channel, std::string_view id8)> long_id) { long_id_ = std::move(long_id); }

    // One datagram a channel's server received at run time at_ms (in the order they came): what
    // the ledger is told of it, or nothing (a resend, a poll, a step of a conversation).
    std::optional<ServerReceipt> Read(int channel, std::string_view datagram, int64_t at_ms, const DrillSender& from = {});

private:
    struct FirstBlock {
        std::string block;
        int event = 0;
        int64_t at_ms = 0;
    };
    struct Recent {
        std::string datagram;
        std::string socket;
        int64_t at_ms = 0;
    };
    std::map<int, std::vector<Recent>> recent_;                              // by channel
    std::map<std::pair<int, int>, FirstBlock> job_first_;                   // (channel, tag) -> its last first block
    std::map<std::pair<int, char>, int> last_of_kind_;                      // (channel, 'D' or 'P') -> event
    std::function<bool(int, std::string_view)> holds_;
    std::function<std::string(int, std::string_view)> long_id_;
    int fps_ = kDrillPalFps;
    // A ClipID8 a block under `tag` names, as the long ID it stands for where one is known.
    std::string AsLongId(int channel, int tag, std::string_view id8);
    struct Lookup {
        std::string long_id;
        bool bound = false;   // a ClipID8 named under the tag stands for it
    };
    std::map<std::pair<int, int>, Lookup> lookups_;                          // (channel, tag) -> its last lookup
    std::map<std::pair<int, std::string>, std::string> long_of_id8_;        // (channel, ClipID8) -> long ID
};

}  // namespace qvx
