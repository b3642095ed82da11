/*
 * Follows single commands from hand-over to their outcome without waiting for the answer. The
 * caller reads SequenceBefore, hands the command over, then calls Watch, which finds the datagram
 * built for it and returns a ticket. Accepted marks matching watches as answered, and Fate
 * combines that mark with the channel's present queue and last-sent datagram. Forget drops the
 * watch once it is judged.
 */
#include "server_link/command_delivery.h"

#include <algorithm>

#include "server_link/link_tables.h"

namespace qvx {

const char* CommandFateName(CommandFate fate) {
    switch (fate) {
        case CommandFate::Waiting: return "waiting";
        case CommandFate::Answered: return "answered";
        case CommandFate::Unanswered: return "unanswered";
    }
    return "?";
}

int CommandDeliveries::SequenceBefore(const LinkTables& t, int channel) {
    return LinkTables::Valid(channel) ? t.channels[channel].ChannelSequence : -1;
}

int CommandDeliveries::Watch(const LinkTables& t, int channel, int tag, int sequence_before) {
    Watch_ w;
    w.ticket = next_ticket_++;
    if (next_ticket_ <= 0) next_ticket_ = 1;
    w.channel = channel;
    // An unchanged digit means no datagram was built, so header and datagram stay empty and Fate
    // reports Unanswered.
    if (LinkTables::Valid(channel) && t.channels[channel].ChannelSequence != sequence_before) {
        w.header.resize(4);
        w.header[0] = t.station_address;
        w.header[1] = static_cast<char>(static_cast<uint8_t>(tag));
        w.header[2] = static_cast<char>(static_cast<uint8_t>(channel));
        w.header[3] = static_cast<char>('0' + t.channels[channel].ChannelSequence);
        // The datagram itself: its header comes back ten datagrams on, on a poll as often as not.
        const ChannelLinkRecord& c = t.channels[channel];
        for (const std::string& slot : c.ChannelQueue)
            if (slot.compare(0, 4, w.header) == 0) w.datagram = slot;
        // A datagram that has already left the queue is looked for as the last one sent.
        if (w.datagram.empty() && c.ChannelLastSent.compare(0, 4, w.header) == 0) w.datagram = c.ChannelLastSent;
    }
    // The oldest watch makes room; its ticket then reads as Unanswered.
    if (watched_.size() >= kMaxWatched) watched_.erase(watched_.begin());
    watched_.push_back(std::move(w));
    return watched_.back().ticket;
}

void CommandDeliveries::Accepted(int channel, std::string_view last_sent) {
    if (watched_.empty() || last_sent.size() < 4) return;
    // Whole datagrams are compared, so a later one with the same header but other contents does
    // not count.
    for (Watch_& w : watched_)
        if (w.channel == channel && !w.answered && !w.datagram.empty() && w.datagram == last_sent) w.answered = true;
}

CommandFate CommandDeliveries::Fate(const LinkTables& t, int ticket) const {
    const auto it = std::find_if(watched_.begin(), watched_.end(), [&](const Watch_& w) { return w.ticket == ticket; });
    if (it == watched_.end() || it->datagram.empty() || !LinkTables::Valid(it->channel)) return CommandFate::Unanswered;
    // Checked before the queue, because the channel may have moved on to other datagrams since the
    // answer came.
    if (it->answered) return CommandFate::Answered;
    const ChannelLinkRecord& c = t.channels[it->channel];
    const auto ours = [&](const std::string& datagram) { return datagram == it->datagram; };
    if (c.ChannelClearToSend > 0 && ours(c.ChannelLastSent)) return CommandFate::Waiting;
    for (const std::string& slot : c.ChannelQueue)
        if (ours(slot)) return CommandFate::Waiting;
    return CommandFate::Unanswered;
}

void CommandDeliveries::Forget(int ticket) {
    std::erase_if(watched_, [&](const Watch_& w) { return w.ticket == ticket; });
}

}  // namespace qvx
