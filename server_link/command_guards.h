// The small decisions taken before a command goes to a server channel: may the channel take it
// (online, key lock, play only, the question before a recording is ended), may a new manual
// recording start yet, may a digitizing run take over a busy channel, and which ID a protect
// recording uses. The guards only ask and answer; sending stays with the caller.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "server_link/link_services.h"
#include "text/text_cut.h"

namespace qvx {

// What the guards read of one channel.
struct GuardChannel {
    bool online = false;
    bool key_lock = false;        // SV_Key_Lock
    int function = 0;             // SV_Function: 0 play/record, 1 play only, 2 record only
    bool recording = false;       // ChannelState.Recording
    bool playing = false;         // ChannelState.Playing
    int record_delay_seconds = 0; // ChannelState.RecordDelaySeconds
};

struct GuardRequest {
    bool play = false;            // a play command
    bool record = false;          // a record command
    bool limited = false;         // only key lock and play-only (the form used for a protect partner)
    bool quiet = false;           // no box, no question
    bool ends_recording = false;  // the command would end a running recording
};

// What a command is, for the guard: the flags of a GuardRequest, written where the command is
// checked (CommandCheck::Record | CommandCheck::EndsRecording) rather than as a row of bools.
enum class CommandCheck : uint8_t {
    None = 0,
    Play = 1 << 0,
    Record = 1 << 1,
    Limited = 1 << 2,
    Quiet = 1 << 3,
    EndsRecording = 1 << 4,
};
constexpr CommandCheck operator|(CommandCheck a, CommandCheck b) {
    return static_cast<CommandCheck>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr bool Has(CommandCheck set, CommandCheck flag) {
    return (static_cast<uint8_t>(set) & static_cast<uint8_t>(flag)) != 0;
}
// The flag when `on`, else none: CheckOf(record, CommandCheck::Record).
constexpr CommandCheck CheckOf(bool on, CommandCheck flag) { return on ? flag : CommandCheck::None; }
constexpr GuardRequest RequestOf(CommandCheck c) {
    return GuardRequest{Has(c, CommandCheck::Play), Has(c, CommandCheck::Record), Has(c, CommandCheck::Limited),
                        Has(c, CommandCheck::Quiet), Has(c, CommandCheck::EndsRecording)};
}

// True when the command may go. At most one box is shown per call. record_termination is the
// station's Record_Termination setting (ask before a command ends a recording).
bool CheckChannelCommand(const GuardChannel& channel, const GuardRequest& request,
                         bool record_termination, const LinkServices& services);

// True when a manual recording may start; otherwise tells the operator the configured delay.
bool CheckRecordDelay(const GuardChannel& channel, int manual_record_delay_time,
                      const LinkServices& services);

// True when nothing runs on the channel or the operator agrees to interrupt it.
bool ConfirmInterruptChannel(const GuardChannel& channel, const LinkServices& services);

// A command as its protect partner's copy sees it: what it does (a play command, a record
// command, or both: an eject ends a recording and a play), where it comes from (the protect
// settings repeat some record commands only from some windows) and how the copy goes.
enum class ProtectCopy : uint8_t {
    None = 0,
    Play = 1 << 0,
    Record = 1 << 1,
    FromServerView = 1 << 2,     // a channel panel, its menu and dialogs, the gang start
    FromDigitizeView = 1 << 3,
    FromEventBase = 1 << 4,      // the automation
    Immediate = 1 << 5,          // the copy replaces the partner's queue head and goes now
};
constexpr ProtectCopy operator|(ProtectCopy a, ProtectCopy b) {
    return static_cast<ProtectCopy>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr bool Has(ProtectCopy set, ProtectCopy flag) {
    return (static_cast<uint8_t>(set) & static_cast<uint8_t>(flag)) != 0;
}

// Whether the partner gets a command, given its mode settings (SV_Protect_Play,
// SV_Protect_Record). The partner's own check (key lock, play only) is the caller's.
bool ProtectPartnerTakes(ProtectCopy command, int protect_play, int protect_record);

// The ID a protect recording uses: unchanged when the partner is on another domain (its clips are
// its own); else the ID trimmed of blanks with the protect suffix, within the domain's longest ID
// in the domain's measure (bytes on an 8-byte domain, characters on the others: text/text_cut.h):
// where both do not fit, the ID is shortened and the suffix kept, so that the protect ID never
// equals the main ID (a protect suffix that is empty by setting gives the main ID).
std::string ProtectChannelID(int main_domain, int protect_domain, std::string_view id,
                             int max_id_length, std::string_view protect_append, IdMeasure measure);

}  // namespace qvx
