#include "devices/procamp/procamp_link.h"

#include "core/number_reading.h"
#include "core/text_utils.h"
#include "devices/procamp/procamp_protocol.h"
#include "platform/net_address.h"

namespace qvx {

namespace {

size_t U(int n) { return static_cast<size_t>(n); }

FrameSource SourceOf(int unit, int tag) {
    return {kStationAddressByte, kStationAddressByte, static_cast<uint8_t>(unit & 0xFF),
            static_cast<uint8_t>(tag & 0xFF)};
}

}  // namespace

ProcLink::ProcLink(platform::EventLoop& loop, ProcUnitSettings& units, ProcLinkSite& site, ProcAnswers& answers)
    : units_(units), site_(site), answers_(answers), timePROCCTS_(loop) {
    for (int card = 1; card <= kProcCards; ++card) timePROCCTS_.Load(card, kProcResendMs, false);
    timePROCCTS_.OnTimer = [this](int card) { timePROCCTS_Timer(card); };
}

ProcLink::~ProcLink() = default;

int ProcLink::ProcRetries(int card) const { return ValidCard(card) ? cards_[U(card)].retries : 0; }

const std::string& ProcLink::ProcLastSent(int card) const {
    static const std::string none;
    return ValidCard(card) ? cards_[U(card)].last_sent : none;
}

const CommandQueue<ProcQueueEntry, 10>* ProcLink::ProcQueue(int card) const {
    return ValidCard(card) ? &cards_[U(card)].queue : nullptr;
}

platform::Timer* ProcLink::timePROCCTS(int card) { return ValidCard(card) ? timePROCCTS_.Get(card) : nullptr; }

void ProcLink::SendProcCommand(bool is_unit, int index, std::string_view payload, int requester_tag) {
    if (is_unit && !ValidUnit(index)) return;   // no such unit (a converter's number): no settings
    const int card = is_unit ? units_.ProcNicCard[U(index)] : index;
    if (!ValidCard(card)) return;
    Card& c = cards_[U(card)];

    if (is_unit && !payload.empty()) {
        ProcQueueEntry e;
        e.Frame = BuildDcnFrame(units_.ProcDcnNumber[U(index)], index, payload, requester_tag);
        e.Unit = static_cast<int16_t>(index);
        e.Source = SourceOf(index, requester_tag);
        e.Parameter = static_cast<uint8_t>(payload[0]);
        e.SelfSetup = payload == kProcSelfSetupPayload;
        // A unit without a valid DCN number gets no frame: the close-up drops the empty entry.
        c.queue.Put(std::move(e));
    }
    c.queue.CloseUp();
    if (c.retries > 0) {
        // The frame waits for the one in flight: the pump sends it once the card is clear.
        if (is_unit && !payload.empty()) site_.WakeSendPump();
        return;
    }

    if (!c.queue.Head().empty()) {
        Transmit(card, c.queue.TakeHead());
        return;
    }

    // Idle: poll the display rows and the lamp block of the unit on the panel.
    const int panel = site_.ProcPanelUnit();
    if (!ValidUnit(panel) || units_.ProcNicCard[U(panel)] != card) return;
    ProcPollStep = ProcPollStep + 1 > 5 ? 1 : ProcPollStep + 1;
    ProcQueueEntry poll;
    poll.Parameter = static_cast<uint8_t>(0xEF + ProcPollStep);
    poll.Frame = BuildDcnFrame(units_.ProcDcnNumber[U(panel)], panel, ProcReadPayload(poll.Parameter), requester_tag);
    if (poll.Frame.empty()) return;
    poll.Unit = static_cast<int16_t>(panel);
    poll.Source = SourceOf(panel, requester_tag);
    Transmit(card, poll);
}

bool ProcLink::NeedsPump() const {
    for (int card = 1; card <= kProcCards; ++card)
        if (cards_[U(card)].queue.Count() > 0) return true;
    const int panel = site_.ProcPanelUnit();
    return ValidUnit(panel) && ValidCard(units_.ProcNicCard[U(panel)]);
}

void ProcLink::DropQueued(int unit, int requester_tag) {
    if (!ValidUnit(unit)) return;
    const FrameSource source = SourceOf(unit, requester_tag);
    for (Card& c : cards_) {
        c.queue.DropWhere([&](const ProcQueueEntry& e) { return e.Unit == unit && e.Source == source; });
    }
}

void ProcLink::Transmit(int card, const ProcQueueEntry& entry) {
    Card& c = cards_[U(card)];
    const int unit = entry.Unit;
    if (platform::UdpSocket* s = site_.wsPROC(card)) {
        const double port = Val(units_.ProcPort[U(unit)]);
        s->SetRemote(std::string(Trim(units_.ProcIPAddress[U(unit)])),
                     port >= 0 && port <= 65535 ? static_cast<int>(port) : -1);
        // A send the socket refuses (no address, no network) fails quietly; the card still waits
        // out its resends, as it would for a unit that does not answer.
        (void)s->Send(entry.Frame);
    }
    // A frame still awaited (its resends ran out on this tick) may yet be answered, every send.
    if (c.awaiting) KeepEarlier(c, c.sends);
    c.last_sent = entry.Frame;
    c.retries = kProcResends;
    c.awaiting = true;
    c.source = entry.Source;
    c.parameter = entry.Parameter;
    c.sends = 1;
    if (platform::Timer* t = timePROCCTS_.Get(card)) {
        t->SetInterval(entry.SelfSetup ? kProcSelfSetupResendMs : kProcResendMs);
        t->Restart();
    }
}

void ProcLink::timePROCCTS_Timer(int card) {
    if (!ValidCard(card)) return;
    Card& c = cards_[U(card)];
    platform::Timer* t = timePROCCTS_.Get(card);
    if (c.retries != 0) {
        --c.retries;
        ++c.sends;
        if (platform::UdpSocket* s = site_.wsPROC(card)) (void)s->Send(c.last_sent);
        return;
    }
    if (c.awaiting) KeepEarlier(c, c.sends);
    c.awaiting = false;
    if (t) t->SetEnabled(false);
}

void ProcLink::KeepEarlier(Card& c, int answers_due) {
    if (answers_due <= 0) return;
    for (auto it = c.earlier.begin(); it != c.earlier.end(); ++it) {
        if (it->source != c.source || it->parameter != c.parameter) continue;
        answers_due += it->answers_due;
        c.earlier.erase(it);
        break;
    }
    if (c.earlier.size() >= kEarlierKept) c.earlier.erase(c.earlier.begin());
    c.earlier.push_back({c.source, c.parameter, answers_due});
}

bool ProcLink::TakeEarlierAnswer(Card& c, const FrameSource& source, std::optional<uint8_t> parameter) {
    if (!parameter) return false;
    for (auto it = c.earlier.begin(); it != c.earlier.end(); ++it) {
        if (it->source != source || it->parameter != *parameter) continue;
        if (--it->answers_due <= 0) c.earlier.erase(it);
        return true;
    }
    return false;
}

bool ProcLink::FromUnit(int16_t unit, platform::Ipv4Address host) const {
    if (!ValidUnit(unit)) return false;
    const auto want = platform::Ipv4Address::OfHost(std::string(Trim(units_.ProcIPAddress[U(unit)])));
    return want && *want == host;
}

void ProcLink::wsPROC_DataArrival(int card, const platform::Datagram& datagram) {
    if (!ValidCard(card)) return;
    Card& c = cards_[U(card)];
    const DeviceFrameView frame = ReadDeviceFrame(datagram.data);
    const std::optional<FrameSource> answered = frame.AnsweredSource();
    if (!answered || !FromUnit((*answered)[2], datagram.host)) return;
    const std::optional<uint8_t> parameter = frame.At(12);
    // An answer naming another parameter than the frame in flight's, one that an earlier frame of
    // the same source may still be answered for, is that frame's: the one in flight still waits.
    const bool names_in_flight = c.awaiting && *answered == c.source;
    const bool in_flight =
        names_in_flight && (parameter == c.parameter || !TakeEarlierAnswer(c, *answered, parameter));
    if (in_flight) {
        KeepEarlier(c, c.sends - 1);
        c.retries = 0;
        c.awaiting = false;
        if (platform::Timer* t = timePROCCTS_.Get(card)) t->SetEnabled(false);
    } else if (!names_in_flight) {
        (void)TakeEarlierAnswer(c, *answered, parameter);   // counted off the frame it answers
    }
    answers_.ProcAnswer(card, frame);
}

}  // namespace qvx
