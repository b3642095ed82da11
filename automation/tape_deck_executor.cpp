#include "automation/tape_deck_executor.h"

#include <exception>

#include "automation/executors.h"
#include "automation/station_contacts.h"
#include "core/device_link_protocol.h"
#include "eventbase/detail_texts.h"

namespace qvx {

namespace {

constexpr int kVtrProblemText = 467;   // "VTR did not start .  Check tape and local / remote switch. ..."

const char* CommandName(int16_t code) {
    switch (code) {
        case vtr_command::kRecord: return "Record";
        case vtr_command::kPlay: return "Play";
        case vtr_command::kStop: return "Stop";
        case vtr_command::kPause: return "Pause";
        case vtr_command::kRewind: return "Rewind";
        case vtr_command::kFastForward: return "Fast Forward";
        case vtr_command::kCue: return "Cue To TC";
        case vtr_command::kStandbyOn: return "Standby On";
        case vtr_command::kStandbyOff: return "Standby Off";
        case vtr_command::kEject: return "Eject";
        default: return nullptr;
    }
}

}  // namespace

std::string VtrCommandBlock(int16_t code, const Timecode& cue) {
    switch (code) {
        case vtr_command::kRecord: return std::string(vtr_block::kRecord);
        case vtr_command::kPlay: return std::string(vtr_block::kPlay);
        case vtr_command::kStop: return std::string(vtr_block::kStop);
        case vtr_command::kPause: return std::string(vtr_block::kShuttleStill);   // shuttle forward at speed 0
        case vtr_command::kRewind: return std::string(vtr_block::kRewind);
        case vtr_command::kFastForward: return std::string(vtr_block::kFastForward);
        case vtr_command::kCue: {
            // Cue up: frames, seconds, minutes, hours as BCD, never drop-frame.
            const TimecodeBcd bcd = TimecodeToBcd(cue, false);
            return AddVTRChecksum(std::string(vtr_block::kCueUpWithData) + std::string(bcd.begin(), bcd.end()));
        }
        case vtr_command::kStandbyOn: return std::string(vtr_block::kStandbyOn);
        case vtr_command::kStandbyOff: return std::string(vtr_block::kStandbyOff);
        case vtr_command::kEject: return std::string(vtr_block::kEject);
        default: return {};
    }
}

int VtrCommandTag(int16_t code) { return code == vtr_command::kCue ? kRequestTagOrdinary : kRequestTagScheduled; }

std::string VtrCommandLogText(int16_t code, bool start) {
    const char* name = CommandName(code);
    if (!name) return {};
    return std::string(" ") + name + (start ? " (start of event).   Event Details:" : " (end of event).   Event Details:");
}

VtrActionExecutor::VtrActionExecutor(StationContacts& contacts, Executors& executors)
    : c_(contacts), executors_(executors) {
    executors_.SetWork(ExecutorKind::Vtr, [this](int n) {
        try {
            timeVTR_Timer(n);
        } catch (const std::exception& e) {
            c_.WriteLog("Automation VTR action " + std::to_string(n) + " stopped: " + e.what());
            executors_.FinishExecutor(ExecutorKind::Vtr, n);
        }
    });
}

std::string VtrActionExecutor::Details(int n, int event_index, int slot) {
    if (executors_.EventStillThere(ExecutorKind::Vtr, n)) {
        if (EventTable* table = c_.Events()) return FormatVtrEventDetails(*table, event_index, slot);
    }
    // The event is gone from the table: the line describes it as it was when the action started.
    EventTable alone;
    const EventRecord* e = executors_.EventOf(ExecutorKind::Vtr, n);
    const int index = e ? alone.Store(*e) : 0;
    return FormatVtrEventDetails(alone, index, slot);
}

void VtrActionExecutor::timeVTR_Timer(int n) {
    const ExecutorSlot* slot = executors_.Slot(ExecutorKind::Vtr, n);
    const EventRecord* e = executors_.EventOf(ExecutorKind::Vtr, n);
    // The deck, the command and its cue are the sub-event's as it stood when the action was
    // loaded: an edit stored while the six ticks run reaches the next action, never the blocks,
    // the status requests or the check of this one.
    const EventRecord* loaded = executors_.EventAsLoaded(ExecutorKind::Vtr, n);
    if (!slot || !e || !loaded || slot->Slot < 1 || slot->Slot > kVtrSlots) {
        executors_.FinishExecutor(ExecutorKind::Vtr, n);
        return;
    }
    if (replies_at_request_.size() <= static_cast<size_t>(n)) {
        replies_at_request_.resize(static_cast<size_t>(n) + 1, 0);
        requested_.resize(static_cast<size_t>(n) + 1, false);
        tickets_.resize(static_cast<size_t>(n) + 1);
    }
    // A copy: the tick's sends may reach code that changes the table.
    const VtrPart part = loaded->vtr[static_cast<size_t>(slot->Slot - 1)];
    const bool start = slot->Phase == kPhaseStart;
    const int16_t code = start ? part.StartCommand : part.EndCommand;
    const int deck = part.VTR;
    const int ticks = slot->Ticks;

    if (ticks <= kVtrCommandTicks) {
        if (ticks == 1) {
            requested_[static_cast<size_t>(n)] = false;
            tickets_[static_cast<size_t>(n)] = {};
        }
        // The event's cue text as a value: its fields, as they stand, are what the deck is sent.
        const Timecode cue = Timecode::FromTextFields(c_.Standard(), start ? part.StartCueTC : part.EndCueTC);
        const std::string block = VtrCommandBlock(code, cue);
        if (block.empty()) return;   // None
        tickets_[static_cast<size_t>(n)][static_cast<size_t>(ticks - 1)] =
            c_.SendWatchedVtrCommand(deck, block, VtrCommandTag(code));
        if (ticks == 1)
            c_.WriteLog("VTR" + std::to_string(deck) + VtrCommandLogText(code, start) +
                        Details(n, slot->EventIndex, slot->Slot));
        return;
    }
    if (ticks < kVtrCheckTick) {
        if (!requested_[static_cast<size_t>(n)]) {
            // Statuses from here on were asked for after every command block had been queued.
            replies_at_request_[static_cast<size_t>(n)] = c_.VtrStatusReplies(deck);
            requested_[static_cast<size_t>(n)] = true;
        }
        c_.SendVtrCommand(deck, kStatusSenseRequest, kRequestTagScheduled);
        return;
    }
    Check(n, *e, part, code);
    if (code != vtr_command::kRecord && code != vtr_command::kPlay) CheckTaken(n, *e, part, code, start);
    executors_.FinishExecutor(ExecutorKind::Vtr, n);
}

void VtrActionExecutor::CheckTaken(int n, const EventRecord& e, const VtrPart& part, int16_t code, bool start) {
    const std::array<int, kVtrCommandTicks>& tickets = tickets_[static_cast<size_t>(n)];
    if (tickets[0] == 0) return;   // nothing was sent (None), or a device link that keeps no fates
    for (int ticket : tickets) {
        const DeviceCommandFate fate = c_.DeviceCommandFateOf(ticket);
        if (fate == DeviceCommandFate::Taken || fate == DeviceCommandFate::Unknown) return;
    }
    // Not one of the three blocks was taken by the deck's device server (refused, never answered,
    // or not answered by now): the command was not carried out.
    const int deck = part.VTR;
    const std::string text = c_.Text(kVtrProblemText) + "\r(" + c_.VtrLabel(deck) + ") " + e.overall.Description;
    if (c_.show_problem) c_.show_problem(text);
    executors_.MarkRunFailed(ExecutorKind::Vtr, n);
    const ExecutorSlot* slot = executors_.Slot(ExecutorKind::Vtr, n);
    c_.WriteLog("EVENT ERROR (Not Taken).   VTR" + std::to_string(deck) + VtrCommandLogText(code, start) +
                Details(n, slot ? slot->EventIndex : 0, slot ? slot->Slot : 0));
}

void VtrActionExecutor::Check(int n, const EventRecord& e, const VtrPart& part, int16_t code) {
    if (code != vtr_command::kRecord && code != vtr_command::kPlay) return;
    const int deck = part.VTR;
    const size_t k = static_cast<size_t>(n);
    const bool fresh = requested_[k] && c_.VtrStatusReplies(deck) > replies_at_request_[k];
    const VTRStatus status = c_.VtrStatus(deck);
    const bool doing = fresh && (code == vtr_command::kRecord ? status.Record : status.Play);
    if (doing) return;
    const std::string text = c_.Text(kVtrProblemText) + "\r(" + c_.VtrLabel(deck) + ") " + e.overall.Description;
    if (c_.show_problem) c_.show_problem(text);
    executors_.MarkRunFailed(ExecutorKind::Vtr, n);
    c_.WriteLog("VTR" + std::to_string(deck) +
                (code == vtr_command::kRecord ? " did not go into record.  Warning presented to user."
                                              : " did not go into play.  Warning presented to user."));
}

}  // namespace qvx
