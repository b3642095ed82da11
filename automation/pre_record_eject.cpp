/*
 * Clears a recording slot's channel shortly before its start, working from repeated scheduler
 * passes rather than a timer. SendPreRecordEject first checks the slot and the moment, then
 * whether this run's blocks already went, and only then asks RecordingAnEvent whether the channel
 * or its protect partner is busy. Progress lives in two places that must agree: EjectSent in the
 * event table, and the memo in sent_ with the day, the event's Sort and the partner's state.
 */
#include "automation/pre_record_eject.h"

#include "automation/station_contacts.h"
#include "server_link/channel_state.h"
#include "server_link/server_command.h"
#include "server_link/server_datagram.h"
#include "automation/server_job.h"

namespace qvx {

double EjectMoment(const ServerPart& slot) {
    const double start = slot.head.StartSeconds;
    // A start at 3600 gives 3590, while a start at 10 or less stays as it is, so the moment is
    // never negative or on the day before.
    return start > kEjectLeadSeconds ? start - kEjectLeadSeconds : start;
}

bool CommandRecords(int command) {
    return command == job_command::kRecord || command == job_command::kLoopRecord ||
           command == job_command::kExactRecord;
}

bool EndsNextDay(const SubEventHead& head) { return head.EndSeconds < head.StartSeconds; }

// Needs both the live state and the table to agree: a channel that is not recording, or has no
// state, gives false at once, and so does a recording that no other enabled slot accounts for.
bool PreRecordEject::RecordingAnEvent(const EventTable& table, int channel, int event_index, int slot, double now,
                                      DateValue today) const {
    const ChannelState* state = c_.State(channel);
    if (!state || !state->Recording) return false;
    for (int j = 1; j <= table.UBound(); ++j) {
        const EventRecord* e = table.Event(j);
        if (!e || e->IsFree()) continue;
        for (int k = 1; k <= kServerSlots; ++k) {
            // The asking slot is skipped, or its own run would hold back its own eject.
            if (j == event_index && k == slot) continue;
            const ServerPart& sp = e->server[static_cast<size_t>(k - 1)];
            if (!sp.head.Enabled || !CommandRecords(sp.Command)) continue;
            bool on_channel = sp.Server == channel;
            if (!on_channel) {
                const AutomationChannel main = c_.Channel(sp.Server);
                // A slot on another server also occupies this channel when that server's protect
                // partner is this channel and protect_record is 1 or 2.
                on_channel = main.protect_server == channel && sp.Server != channel &&
                             (main.protect_record == 1 || main.protect_record == 2);
            }
            if (!on_channel) continue;
            const SubEventHead& h = sp.head;
            // A slot from 86000 to 600 started today runs until midnight whatever the time;
            // started yesterday, it runs only while now is below 600.
            const bool running = EndsNextDay(h) ? (h.LastStartDate == today ||
                                                   (h.LastStartDate == today - kOneDay && now < h.EndSeconds))
                                                : (h.LastStartDate == today && now < h.EndSeconds);
            if (running) return true;
        }
    }
    return false;
}

void PreRecordEject::SendPreRecordEject(EventTable& table, int event_index, int slot, double now, DateValue today) {
    EventRecord* e = table.Event(event_index);
    if (!e || slot < 1 || slot > kServerSlots) return;
    ServerPart& sp = e->server[static_cast<size_t>(slot - 1)];
    if (!CommandRecords(sp.Command)) return;
    // Up to and including the moment the flag is cleared, which rearms the slot.
    if (!(now > EjectMoment(sp))) {
        sp.EjectSent = false;
        return;
    }
    Sent& memo = sent_[{event_index, slot}];
    // The flags count only for the day they were set on, and only for the event they were set for.
    const bool channel_sent = sp.EjectSent && memo.day == today && memo.sort == e->overall.Sort;
    if (channel_sent && memo.partner_sent) return;
    const int channel = sp.Server;
    // Marking both sides done makes later passes return early for a channel out of range.
    if (channel < 0 || channel > kMaxChannel) {
        sp.EjectSent = true;
        memo = {today, e->overall.Sort, false, true};
        return;
    }
    const auto partner_free = [&] {
        const int partner = c_.Channel(channel).protect_server;
        // No partner, or the channel itself as partner, counts as free, so nothing is left
        // waiting.
        return partner <= 0 || partner == channel || !RecordingAnEvent(table, partner, event_index, slot, now, today);
    };
    // The sequence, each block to the channel and then to its partner as the panels' eject sends
    // it; either side may be left out.
    enum class Sides { ChannelOnly, PartnerOnly, Both };
    const auto send = [&](bool ejected, Sides sides) {
        const auto pair = [&](std::string_view block, ProtectCopy command) {
            if (sides != Sides::PartnerOnly) c_.SendChannelCommand(channel, block, 0);
            if (sides != Sides::ChannelOnly)
                c_.SendWithProtect(channel, block, 0, command | ProtectCopy::FromServerView);
        };
        if (ejected) pair(server_command::kEject, ProtectCopy::Record);
        const ProtectCopy both = ProtectCopy::Play | ProtectCopy::Record;
        pair(server_command::kInPointReset, both);
        pair(server_command::kAutoModeOff, both);
        pair(server_command::kUnload, both);
    };
    if (channel_sent) {
        // The partner was recording another scheduled event when the channel's sequence went: it
        // gets its copies, those the channel got, once that recording's end has come.
        if (!partner_free()) return;
        memo.partner_sent = true;
        send(memo.ejected, Sides::PartnerOnly);
        return;
    }
    // A channel recording another scheduled event keeps its recording; the sequence waits.
    if (RecordingAnEvent(table, channel, event_index, slot, now, today)) return;
    const ChannelState* state = c_.State(channel);
    // Kept in the memo because a later partner-only pass must repeat what the channel got,
    // whatever the channel is doing by then.
    const bool ejected = state && state->Recording;
    const bool to_partner = partner_free();
    sp.EjectSent = true;
    memo = {today, e->overall.Sort, ejected, to_partner};
    send(ejected, to_partner ? Sides::Both : Sides::ChannelOnly);
}

}  // namespace qvx
