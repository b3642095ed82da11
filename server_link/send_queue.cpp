// SendChannelCommand, the channel queues and the idle polls.
#include <string>

#include "server_link/server_link.h"

namespace qvx {

namespace {

bool BlankText(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// The idle polls: the thresholds in seconds and the blocks they send.
constexpr double kInputEvery = 5.0;
constexpr double kMetersSlowEvery = 1.5;
constexpr double kLoadedIdEvery = 1.0;
constexpr double kStatusEvery = 0.3;
constexpr double kTimecodeEvery = 0.2;
constexpr double kMetersFastEvery = 0.1;
// The first turn of a channel finds every poll of its schedule due.
constexpr double kFirstTurnCredit = 60.0;

const std::string kAutoInputBlock("\xC5\xCF\x00\x00\x03\xFF\xFF", 7);
const std::string kInputBlock("\xC0\xC0", 2);
const std::string kLoadedIdBlock("\xC0\x03", 2);
const std::string kStatusBlock("\x61\x20\x0B", 3);
const std::string kTimecodeBlock("\x61\x0C\x03", 3);

// Audio meters: C1 51 00 / 01 fast, 02 / 03 slow; the even selector while the output shows the input.
const std::string kMeterBlocks[4] = {std::string("\xC1\x51\x00", 3), std::string("\xC1\x51\x01", 3),
                                     std::string("\xC1\x51\x02", 3), std::string("\xC1\x51\x03", 3)};
const std::string& MeterBlock(int selector) { return kMeterBlocks[selector & 3]; }

}  // namespace

// The channel's SV_Port as a number (leading blanks, then digits); 0 when there is none.
int ParsePortNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    long v = 0;
    bool any = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && v <= 65535) {
        v = v * 10 + (text[i] - '0');
        any = true;
        ++i;
    }
    return any && v <= 65535 ? static_cast<int>(v) : 0;
}

std::string ServerLink::BuildDatagram(int channel, int tag, std::string_view block) {
    ChannelLinkRecord& c = channels_[channel];
    const std::string header = BuildChannelHeader(station_address_, channel,
                                                  static_cast<uint8_t>(tag), c.ChannelSequence);
    return BuildServerDatagram(header, config_.channels[channel].codec, block);
}

void ServerLink::SendChannelCommand(int channel, std::string_view block, int tag, bool immediate) {
    if (!Valid(channel)) return;
    if (!config_.channels[channel].enabled) return;
    if (tag < 0 || tag > 255) return;   // a tag is one byte
    ChannelLinkRecord& c = channels_[channel];
    // A text the channel's server cannot store is refused here, where the request is made,
    // rather than sent with its letters changed.
    if (!block.empty() && !BlockForWire(block, DomainUnicode(channel))) {
        RefuseText(channel, BlockText(block));
        return;
    }

    if (immediate) {
        if (c.ChannelQueue[0].empty()) ++c.queued;
        c.ChannelQueue[0] = BuildDatagram(channel, tag, block);
        SendHead(channel);
        return;
    }
    if (!block.empty()) {
        int slot = kChannelQueueSlots - 1;   // all of 1..18 taken: the newest overwrites slot 19
        for (int i = 1; i < kChannelQueueSlots - 1; ++i) {
            if (c.ChannelQueue[i].empty()) {
                slot = i;
                break;
            }
        }
        if (c.ChannelQueue[slot].empty()) ++c.queued;
        c.ChannelQueue[slot] = BuildDatagram(channel, tag, block);
        WakePump(false);
    }
    CompactQueue(c);
    if (c.ChannelClearToSend > 0) return;   // a datagram is in flight: the head waits
    if (BlankText(c.ChannelQueue[0])) {
        IdlePoll(channel, tag);
        return;
    }
    SendHead(channel);
}

// Moves the queue down until slot 0 holds a datagram (at most 19 moves). An empty queue is left
// as it is, which is what the moves would leave too.
void ServerLink::CompactQueue(ChannelLinkRecord& c) {
    if (c.queued == 0) return;
    for (int moves = 0; moves < kChannelQueueSlots - 1 && BlankText(c.ChannelQueue[0]); ++moves) {
        if (!c.ChannelQueue[0].empty()) --c.queued;   // a blank-only slot is dropped
        for (int i = 0; i < kChannelQueueSlots - 1; ++i)
            c.ChannelQueue[i] = std::move(c.ChannelQueue[i + 1]);
        c.ChannelQueue[kChannelQueueSlots - 1].clear();
    }
}

void ServerLink::SendHead(int channel) {
    ChannelLinkRecord& c = channels_[channel];
    std::string datagram = std::move(c.ChannelQueue[0]);
    c.ChannelQueue[0].clear();
    if (!datagram.empty()) --c.queued;
    if (datagram.size() > 5) {
        const std::optional<std::string> wire = BlockForWire(std::string_view(datagram).substr(5), DomainUnicode(channel));
        if (!wire) {
            // Refused when it was queued unless the domain changed since: never sent as it stands.
            RefuseText(channel, BlockText(std::string_view(datagram).substr(5)));
            return;
        }
        datagram = datagram.substr(0, 5) + *wire;
    }
    Transmit(channel, datagram);
}

// The operator is told (after the event that made the request, so that no box opens inside the
// sender) and the activity log keeps the same line.
void ServerLink::RefuseText(int channel, std::string_view text, std::string_view field) {
    const std::string line = "SV:" + std::string(channel >= 0 ? " " : "") + std::to_string(channel) +
                             kTextNotStoredStart + std::string(field) + " \"" + std::string(text) +
                             kTextNotStoredEnd;
    services_.Log(line);
    loop_.Post([this, line] {
        MessageBoxRequest box;
        box.text = line;
        box.title = services_.Text(link_text::kWarningTitle);
        box.icon = BoxIcon::Exclamation;
        services_.Show(box);
    });
}

// Sends a datagram as the channel's one in flight: to the active address and port, traced,
// remembered for resends and for matching the answer, with four resends to go.
void ServerLink::Transmit(int channel, const std::string& datagram) {
    ChannelLinkRecord& c = channels_[channel];
    if (platform::UdpSocket* s = sockets_[channel].get()) {
        s->SetRemote(c.ChannelActiveAddress, ParsePortNumber(config_.channels[channel].port));
        // A failing send is bookkept as sent: the clear-to-send timer resends it.
        (void)s->Send(datagram);
    }
    Trace(channel, true, datagram, false);
    c.ChannelLastSent = datagram;
    c.ChannelClearToSend = kChannelResends;
    c.ChannelLastTransmitMs = SteadyNowMs();
    // The server owes an answer from now on, unless it already owes one to an earlier question.
    if (c.ChannelUnansweredSinceMs < 0) c.ChannelUnansweredSinceMs = c.ChannelLastTransmitMs;
    timeSVCTS_(channel).Restart();
}

bool ServerLink::IsShown(int channel) const {
    for (int slot = 1; slot <= 12; ++slot)
        if (WindowChannel[slot] == channel || SegmentingViewChannel[slot] == channel) return true;
    return QCViewChannel == channel;
}

void ServerLink::IdlePoll(int channel, int tag) {
    PollSchedule schedule = PollSchedule::None;
    if (IsShown(channel)) {
        schedule = PollSchedule::Full;
    } else if (QCViewChannel >= 0) {
        // While the QC view is open every third idle turn of the channels nobody shows, counted
        // over all of them together, runs the full schedule.
        if (QCPollShare > 1) {
            QCPollShare = 0;
            schedule = PollSchedule::Full;
        } else {
            ++QCPollShare;
        }
    }
    ChannelLinkRecord& c = channels_[channel];
    if (schedule == PollSchedule::None) {
        if (c.ChannelProtectPair)
            schedule = PollSchedule::Protect;
        else if (c.ChannelLoopMode)
            schedule = PollSchedule::Loop;
        else
            return;
    }
    if (IdleSchedule(channel, schedule, tag)) return;
    if (schedule == PollSchedule::Protect && c.ChannelLoopMode)
        IdleSchedule(channel, PollSchedule::Loop, tag);
}

int64_t ServerLink::SteadyNowMs() const { return loop_.clock().NowMs(); }

double ServerLink::SecondsSinceMidnight() const {
    const platform::LocalDateTime t = loop_.clock().LocalNow();
    return t.hour * 3600.0 + t.minute * 60.0 + t.second + t.millisecond / 1000.0;
}

// One idle turn on a schedule: credits the time since the channel's last turn to the schedule's
// accumulators and sends the first poll that is over its threshold. True when one was sent.
bool ServerLink::IdleSchedule(int channel, PollSchedule schedule, int tag) {
    ChannelLinkRecord& c = channels_[channel];
    ChannelPollAges& age = c.ChannelPollAge;
    // Steady time: a step of the computer's clock (midnight, or the station setting it from a
    // server) neither fires every poll at once nor stalls them.
    const int64_t now = SteadyNowMs();
    const double elapsed =
        c.ChannelPollStampMs < 0 ? kFirstTurnCredit : static_cast<double>(now - c.ChannelPollStampMs) / 1000.0;
    c.ChannelPollStampMs = now;

    const bool ee = states_[channel].EE;
    struct Poll {
        double* age;
        double every;
        const std::string* block;
        bool loaded_id;
        int tag = -1;   // the tag of the call unless set
    };
    Poll polls[6];
    int n = 0;
    switch (schedule) {
        case PollSchedule::Full:
            polls[n++] = {&age.Input, kInputEvery,
                          config_.channels[channel].auto_input ? &kAutoInputBlock : &kInputBlock, false};
            polls[n++] = {&age.MetersSlow, kMetersSlowEvery, &MeterBlock(ee ? 0x02 : 0x03), false};
            polls[n++] = {&age.LoadedID, kLoadedIdEvery, &kLoadedIdBlock, true};
            polls[n++] = {&age.Status, kStatusEvery, &kStatusBlock, false};
            polls[n++] = {&age.Timecode, kTimecodeEvery, &kTimecodeBlock, false};
            // The fast level poll carries tag 1: its answers drive the meters, while the answers
            // of tag 0 (the slow poll) set the fader knobs.
            polls[n++] = {&age.MetersFast, kMetersFastEvery, &MeterBlock(ee ? 0x00 : 0x01), false, 1};
            break;
        case PollSchedule::Protect:
            polls[n++] = {&age.LoadedID, kLoadedIdEvery, &kLoadedIdBlock, true};
            polls[n++] = {&age.Status, kStatusEvery, &kStatusBlock, false};
            polls[n++] = {&age.Timecode, kTimecodeEvery, &kTimecodeBlock, false};
            break;
        case PollSchedule::Loop:
            polls[n++] = {&age.Status, kStatusEvery, &kStatusBlock, false};
            break;
        case PollSchedule::None: return false;
    }
    for (int i = 0; i < n; ++i) *polls[i].age += elapsed;
    for (int i = 0; i < n; ++i) {
        if (*polls[i].age <= polls[i].every) continue;
        *polls[i].age = 0;
        // A poll goes out at once, never queued, and is never converted (it carries no text).
        Transmit(channel, BuildDatagram(channel, polls[i].tag >= 0 ? polls[i].tag : tag, *polls[i].block));
        if (polls[i].loaded_id && ++c.ChannelIDPollCount >= 3) {
            c.ChannelIDPollCount = 0;
            c.ChannelCachedID.clear();
        }
        return true;
    }
    return false;
}

void ServerLink::SendChannelCommandDelayed(int channel, std::string_view block, int tag) {
    if (!Valid(channel)) return;
    ChannelLinkRecord& c = channels_[channel];
    c.ChannelDelayedCommand = std::string(block);
    c.ChannelDelayedTag = tag;
    bool replaced = false;
    for (auto& [pending, pending_tag] : c.ChannelDelayedCommands) {
        if (pending_tag != tag) continue;
        pending = std::string(block);
        replaced = true;
    }
    if (!replaced) c.ChannelDelayedCommands.emplace_back(std::string(block), tag);
    time50ms_(channel).SetEnabled(true);
}

}  // namespace qvx
