#include "device_link/device_link.h"

#include <algorithm>
#include <cmath>

#include "core/device_link_protocol.h"
#include "core/number_reading.h"
#include "core/settings.h"
#include "core/timecode.h"
#include "platform/event_loop.h"
#include "platform/timer.h"
#include "platform/udp_socket.h"

namespace qvx {

namespace {

const DeviceServerQueueEntry kNoEntry{};
const LostCommand kNoLoss{};
const std::string kNoText;
// A deck's time is kept as the fields it sent: what a window shows and cues from. Its frames are
// read at the station's rate by whoever counts with it (Timecode::FramesAt, CalcTimecode).
constexpr VideoStandard kDeckTimeStandard = VideoStandard::Ntsc;
// No time: the device server has none, or the deck stopped answering.
constexpr Timecode kNoDeckTime = Timecode::Blank(kDeckTimeStandard);
// The shown decks' polls are timed in 1/30000 s, in which a frame of either standard is whole.
constexpr int64_t kPollTicksPerMs = 30;
constexpr int64_t kNtscFrameTicks = 1001;
constexpr int64_t kPalFrameTicks = 1200;
// A shown deck whose tape stands is asked its time once a second (its status still every frame).
constexpr int64_t kStandingTimeTicks = 1000 * kPollTicksPerMs;
// After a command to a deck its time is asked every frame for this long, whatever its status.
constexpr int64_t kCommandFollowMs = 5000;

int PortOf(const std::string& text) {
    const double v = Val(text);
    if (!(v >= 0 && v <= 65535)) return 0;
    return static_cast<int>(v);
}

// Whether an answer or a message carries the first 4 header bytes of a message (its tag, device
// and sequence digit): what tells which message an answer is for.
bool SameHeader(std::string_view message, std::string_view other) {
    return message.size() >= 4 && other.size() >= 4 && message.substr(0, 4) == other.substr(0, 4);
}

// A status or time request of a deck with the ordinary tag: the link's idle poll, or a poll an
// overall view queued for a deck no other window watches. Its silence means a silent deck, not a
// lost operator command.
bool IsDeckPoll(int16_t kind, std::string_view message) {
    if (kind != kDeviceKindVtr || message.size() != kDeviceServerHeaderSize + kStatusSenseRequest.size()) return false;
    if (static_cast<uint8_t>(message[1]) != kRequestTagOrdinary) return false;
    const std::string_view block = message.substr(kDeviceServerHeaderSize);
    return block == kStatusSenseRequest || block == kTimeSenseRequest;
}

}  // namespace

std::string LostCommandText(const LostCommand& lost) {
    const std::string device = DeviceLinkDeviceText(lost.message.Kind, lost.message.Device);
    const std::string card = std::to_string(lost.card);
    switch (lost.why) {
    case LostReason::NoAnswer:
        return "no answer from the device server for " + device + " on card " + card +
               " after 5 sends; the command was given up";
    case LostReason::QueueFull:
        return "the queue of card " + card + " is full; a waiting command for " + device + " was dropped";
    case LostReason::NoCard:
        return device + " is set on network card " + card + ", which has no device-link socket; the command was not sent";
    case LostReason::Refused: {
        std::string why;
        switch (lost.refusal) {
        case RefusalReason::NoPort: why = "no open port or network link serves it"; break;
        case RefusalReason::NoBuilder: why = "its protocol cannot carry the take"; break;
        case RefusalReason::NotResponding: why = "the deck is not responding"; break;
        default: why = "reason " + std::to_string(static_cast<int>(lost.refusal)); break;
        }
        return "the device server refused the command for " + device + " on card " + card + " (" + why +
               "); the command was not carried out";
    }
    }
    return {};
}

std::string DeviceLinkDeviceText(int kind, int device) {
    if (kind == kDeviceKindVtr) return "VTR " + std::to_string(device);
    if (kind == kDeviceKindRouter) return "router " + std::to_string(device);
    return "card " + std::to_string(device);
}

DeviceLink::DeviceLink(platform::EventLoop& loop, const VTRSettings& vtrs, const RouterSettings& routers,
                       DeviceLinkSite& site, DeviceLinkSockets* sockets)
    : loop_(loop), vtrs_(vtrs), routers_(routers), site_(site), sockets_(sockets) {
    timecode_.fill(kNoDeckTime);
    for (int card = 1; card <= kDeviceLinkCards; ++card) {
        cards_[card].timer = std::make_unique<platform::Timer>(loop_, kDeviceServerResendMs, false);
        cards_[card].timer->OnTimer = [this, card] { timeDSCTS_Tick(card); };
    }
    events_.on_observer_fault = [this](int kind, int device, std::string_view what) {
        Log("Device link: a window on " + DeviceLinkDeviceText(kind, device) + " failed to show a change: " +
            std::string(what));
    };
}

DeviceLink::~DeviceLink() = default;

DeviceLink::Card* DeviceLink::CardAt(int card) {
    return (card >= 1 && card <= kDeviceLinkCards) ? &cards_[card] : nullptr;
}
const DeviceLink::Card* DeviceLink::CardAt(int card) const {
    return (card >= 1 && card <= kDeviceLinkCards) ? &cards_[card] : nullptr;
}

std::string DeviceLink::BuildDeviceServerHeader(int device, int tag) {
    if (++DeviceServerSequence > 9) DeviceServerSequence = 0;
    // The first 4 header bytes; the equipment type and the device ID follow when the message is
    // put together.
    DeviceServerHeader h;
    h.request_tag = static_cast<uint8_t>(tag);
    h.station_device = static_cast<uint8_t>(device);
    h.sequence = static_cast<uint8_t>('0' + DeviceServerSequence);
    return qvx::BuildDeviceServerHeader(h).substr(0, 4);
}

int DeviceLink::SendDeviceServerCommand(int kind, int device, std::string_view payload, int tag) {
    int card = 0;
    int id = 0;
    if (kind == kDeviceKindVtr) {
        if (device < 1 || device > kVtrCount) return 0;
        card = vtrs_.VTRNicCard[device];
        id = vtrs_.VTRNumber[device];
    } else if (kind == kDeviceKindRouter) {
        if (device < 1 || device > kRouterCount) return 0;
        card = routers_.RTRNicCard[device];
        id = routers_.RTRNumber[device];
    } else if (kind == kDeviceKindNone) {
        card = device;
    } else {
        return 0;
    }
    Card* c = CardAt(card);
    // A card whose address is not set has no socket: nothing is sent or polled through it.
    if (c && sockets_) {
        const platform::UdpSocket* s = sockets_->wsDS(card);
        if (!s || !s->IsOpen()) c = nullptr;
    }
    if (!payload.empty() && kind != kDeviceKindNone) {
        const int ticket = NewTicket();
        if (!c) {
            // A device set on no card 1..4 has no socket to send through.
            DeviceServerQueueEntry e{static_cast<int16_t>(kind), static_cast<int16_t>(device), std::string(payload), ticket};
            Lost(card, e, LostReason::NoCard);
            return ticket;
        }
        int slot = 0;
        for (int k = 1; k <= 8; ++k) {
            if (c->queue[k].Message.empty()) {
                slot = k;
                break;
            }
        }
        if (slot == 0) {
            slot = kDeviceServerQueueSlots - 1;
            if (!c->queue[slot].Message.empty()) Lost(card, c->queue[slot], LostReason::QueueFull);
        }
        std::string message = BuildDeviceServerHeader(device, tag);
        message += static_cast<char>(static_cast<uint8_t>(kind));
        message += static_cast<char>(static_cast<uint8_t>(id));
        message += payload;
        c->queue[slot] =
            DeviceServerQueueEntry{static_cast<int16_t>(kind), static_cast<int16_t>(device), std::move(message), ticket};
        SendStep(card);
        site_.WakeSendPump();
        return ticket;
    }
    if (c) SendStep(card);
    return 0;
}

int DeviceLink::NewTicket() {
    fates_.push_back(DeviceCommandFate::Waiting);
    if (fates_.size() > kFateTickets) {
        fates_.pop_front();
        ++fate_base_;
    }
    return fate_base_ + static_cast<int>(fates_.size()) - 1;
}

void DeviceLink::SetFate(int ticket, DeviceCommandFate fate) {
    if (ticket < fate_base_ || ticket - fate_base_ >= static_cast<int>(fates_.size())) return;
    fates_[static_cast<size_t>(ticket - fate_base_)] = fate;
}

DeviceCommandFate DeviceLink::FateOf(int ticket) const {
    if (ticket < fate_base_ || ticket - fate_base_ >= static_cast<int>(fates_.size())) return DeviceCommandFate::Unknown;
    return fates_[static_cast<size_t>(ticket - fate_base_)];
}

int64_t DeviceLink::NextPumpTurnMs() const {
    const int64_t now = loop_.NowMs();
    std::array<bool, kDeviceLinkCards + 1> open{};
    for (int card = 1; card <= kDeviceLinkCards; ++card) {
        if (sockets_) {
            const platform::UdpSocket* s = sockets_->wsDS(card);
            if (!s || !s->IsOpen()) continue;
        }
        open[card] = true;
        const Card& c = cards_[card];
        for (const DeviceServerQueueEntry& e : c.queue)
            if (e.Message.find_first_not_of(' ') != std::string::npos) return now;
    }
    // A deck a view shows is polled when its poll falls due, by a card with nothing in flight
    // (asked here on every look of the pump: the views' slots are read once each).
    int64_t next = kNoTurn;
    for (int w = 1; w <= kDeviceViewSlots; ++w) {
        for (const int v : {site_.VTRViewSelection(w), site_.DigitizeViewVTR(w)}) {
            if (v < 1 || v > kVtrCount) continue;
            const int card = vtrs_.VTRNicCard[v];
            if (card < 1 || card > kDeviceLinkCards || !open[card] || cards_[card].retries > 0) continue;
            next = std::min(next, PollDueMs(v));
        }
    }
    return std::max(next, now);
}

bool DeviceLink::NeedsPump() const { return NextPumpTurnMs() <= loop_.NowMs(); }

int64_t DeviceLink::FrameTicks() const { return site_.StationVideoPal() ? kPalFrameTicks : kNtscFrameTicks; }

int64_t DeviceLink::PollDueMs(int vtr) const {
    const int64_t due = NextPollBlock(vtr) == 1 ? TimeDueTicks(vtr) : poll_due_[vtr][0];
    return due / kPollTicksPerMs + (due % kPollTicksPerMs > 0 ? 1 : 0);
}

bool DeviceLink::TapeStands(int vtr) const {
    if (status_replies_[vtr] == 0 || not_responding_[vtr] || !time_still_[vtr]) return false;
    // A command (a cue, a step) may move the time without a moving status: followed a while.
    if (commanded_ms_[vtr] >= 0 && loop_.NowMs() - commanded_ms_[vtr] < kCommandFollowMs) return false;
    const VTRStatus& s = status_.Status(vtr);
    if (s.Play || s.Record || s.FastForward || s.Rewind || s.Jog || s.Shuttle || s.Var) return false;
    return s.Stop || s.Still || s.CassetteOut;
}

int64_t DeviceLink::TimeDueTicks(int vtr) const {
    if (!TapeStands(vtr)) return poll_due_[vtr][1];
    return std::max(poll_due_[vtr][1], time_asked_[vtr] + kStandingTimeTicks);
}

int DeviceLink::NextPollBlock(int vtr) const {
    if (!VTRPollToggle[vtr]) return 0;
    // A tape that starts to move shows in the status of the next frame, and its time is asked
    // right after it.
    return TimeDueTicks(vtr) <= poll_due_[vtr][0] || !TapeStands(vtr) ? 1 : 0;
}

void DeviceLink::PollSent(int vtr, int block) {
    const int64_t now = loop_.NowMs() * kPollTicksPerMs;
    const int64_t frame = FrameTicks();
    int64_t& due = poll_due_[vtr][block];
    // The next frame of the grid, so that the time shown moves on every frame; a deck newly shown,
    // or one whose card fell a frame behind (commands went first), starts a grid from now.
    due = due + frame > now ? due + frame : now + frame;
}

void DeviceLink::SendStep(int card) {
    Card& c = cards_[card];
    // Close up the queue, keeping the order of what waits.
    for (int moves = 0; moves < 9; ++moves) {
        const std::string& m = c.queue[0].Message;
        if (m.find_first_not_of(' ') != std::string::npos) break;
        for (int k = 0; k + 1 < kDeviceServerQueueSlots; ++k) c.queue[k] = std::move(c.queue[k + 1]);
        c.queue[kDeviceServerQueueSlots - 1] = DeviceServerQueueEntry{};
    }
    if (c.retries > 0) return;
    if (c.queue[0].Message.find_first_not_of(' ') == std::string::npos) {
        c.queue[0] = DeviceServerQueueEntry{};
        IdlePoll(card);
        return;
    }
    DeviceServerQueueEntry e = std::move(c.queue[0]);
    c.queue[0] = DeviceServerQueueEntry{};
    if (e.Kind == kDeviceKindVtr && e.Message.size() >= 2) {
        const int tag = static_cast<uint8_t>(e.Message[1]);
        if (tag >= kRequestTagDigitizeFirst && tag <= kRequestTagDigitizeLast)
            roll_start_[tag - 10] = loop_.NowMs();
    }
    Transmit(card, c, e, true);
}

bool DeviceLink::Shown(int vtr) const {
    for (int w = 1; w <= kDeviceViewSlots; ++w) {
        if (site_.VTRViewSelection(w) == vtr) return true;
        if (site_.DigitizeViewVTR(w) == vtr) return true;
    }
    return false;
}

void DeviceLink::IdlePoll(int card) {
    Card& c = cards_[card];
    int taken = 0;
    const int64_t now = loop_.NowMs();
    // A deck changes its status and its time at most once a frame: asked sooner, it tells nothing new.
    auto qualifies = [&](int v) {
        return v >= 1 && v <= kVtrCount && vtrs_.VTRNicCard[v] == card && Shown(v) && PollDueMs(v) <= now;
    };
    for (int v = c.poll_cursor + 1; v <= kVtrCount && !taken; ++v)
        if (qualifies(v)) taken = v;
    for (int v = 1; v <= c.poll_cursor - 1 && !taken; ++v)
        if (qualifies(v)) taken = v;
    if (!taken && qualifies(c.poll_cursor)) taken = c.poll_cursor;
    if (!taken) return;
    c.poll_cursor = taken;
    std::string_view block;
    if (NextPollBlock(taken) == 1) {
        VTRPollToggle[taken] = false;
        block = kTimeSenseRequest;
        PollSent(taken, 1);
        time_asked_[taken] = loop_.NowMs() * kPollTicksPerMs;
    } else {
        VTRPollToggle[taken] = true;
        block = kStatusSenseRequest;
        PollSent(taken, 0);
    }
    std::string message = BuildDeviceServerHeader(taken, kRequestTagOrdinary);
    message += static_cast<char>(kEquipmentVtr);
    message += static_cast<char>(static_cast<uint8_t>(vtrs_.VTRNumber[taken]));
    message += block;
    Transmit(card, c, DeviceServerQueueEntry{kDeviceKindVtr, static_cast<int16_t>(taken), std::move(message), 0}, false);
}

void DeviceLink::Transmit(int card, Card& c, const DeviceServerQueueEntry& e, bool from_queue) {
    if (c.awaiting) GiveUp(card, c);
    const int16_t kind = e.Kind;
    const int16_t device = e.Device;
    const std::string& message = e.Message;
    // A message under the same first 4 bytes as the command given up: their answers look alike.
    if (SameHeader(c.given_up.Message, message)) c.given_up = DeviceServerQueueEntry{};
    std::string host;
    int port = 0;
    if (kind == kDeviceKindVtr && device >= 1 && device <= kVtrCount) {
        host = vtrs_.VTRIPAddress[device];
        port = PortOf(vtrs_.VTRPort[device]);
    } else if (kind == kDeviceKindRouter && device >= 1 && device <= kRouterCount) {
        host = routers_.RTRIPAddress[device];
        port = PortOf(routers_.RTRPort[device]);
    }
    platform::UdpSocket* s = sockets_ ? sockets_->wsDS(card) : nullptr;
    if (s) {
        s->SetRemote(host, port);
        (void)s->Send(message);   // a send error is met by the resends
    }
    c.last_sent = message;
    c.last_kind = kind;
    c.last_device = device;
    c.last_ticket = e.Ticket;
    c.last_from_queue = from_queue;
    if (from_queue && kind == kDeviceKindVtr && device >= 1 && device <= kVtrCount) commanded_ms_[device] = loop_.NowMs();
    c.awaiting = true;
    c.answered = false;
    c.retries = kDeviceServerRetries;
    c.timer->SetEnabled(false);
    c.timer->SetEnabled(true);
}

void DeviceLink::timeDSCTS_Tick(int card) {
    Card* c = CardAt(card);
    if (!c) return;
    if (c->retries != 0) {
        --c->retries;
        if (platform::UdpSocket* s = sockets_ ? sockets_->wsDS(card) : nullptr) (void)s->Send(c->last_sent);
        if (c->retries == 0) site_.WakeSendPump();   // the card is clear: a poll may be due
        return;
    }
    c->timer->SetEnabled(false);
    if (c->awaiting) GiveUp(card, *c);
}

void DeviceLink::GiveUp(int card, Card& c) {
    c.awaiting = false;
    if (!c.last_from_queue || IsDeckPoll(c.last_kind, c.last_sent)) {
        // A poll: the deck (or its device server) is silent.
        if (c.last_kind == kDeviceKindVtr) SetResponding(c.last_device, false);
    } else {
        DeviceServerQueueEntry e{c.last_kind, c.last_device, c.last_sent, c.last_ticket};
        Lost(card, e, LostReason::NoAnswer);
        if (e.Ticket != 0) c.given_up = std::move(e);
    }
}

void DeviceLink::Refused(int card, Card& c, RefusalReason reason) {
    if (!c.last_from_queue || IsDeckPoll(c.last_kind, c.last_sent)) {
        // A poll the device server cannot serve: as good as a silent deck.
        if (c.last_kind == kDeviceKindVtr) SetResponding(c.last_device, false);
        return;
    }
    Lost(card, DeviceServerQueueEntry{c.last_kind, c.last_device, c.last_sent, c.last_ticket}, LostReason::Refused,
         reason);
}

void DeviceLink::Lost(int card, const DeviceServerQueueEntry& e, LostReason why, RefusalReason refusal) {
    const LostCommand lost{card, e, why, loop_.NowMs(), refusal};
    SetFate(e.Ticket, why == LostReason::Refused ? DeviceCommandFate::Refused : DeviceCommandFate::Lost);
    Log("Device link: " + LostCommandText(lost));
    LostCommand* kept = nullptr;
    if (e.Kind == kDeviceKindVtr && e.Device >= 1 && e.Device <= kVtrCount) kept = &lost_decks_[static_cast<size_t>(e.Device)];
    if (e.Kind == kDeviceKindRouter && e.Device >= 1 && e.Device <= kRouterCount)
        kept = &lost_routers_[static_cast<size_t>(e.Device)];
    if (!kept) return;
    *kept = lost;
    events_.Raise(e.Kind, e.Device, DeviceChange::CommandLost);
}

void DeviceLink::SetResponding(int vtr, bool responding) {
    if (vtr < 1 || vtr > kVtrCount) return;
    if (responding) {
        answered_[vtr] = true;
        not_on_server_[vtr] = false;
    }
    if (not_responding_[vtr] == !responding) {
        // Still silent, though now known as a deck its device server does not have.
        if (not_on_server_shown_[vtr] != not_on_server_[vtr]) {
            not_on_server_shown_[vtr] = not_on_server_[vtr];
            events_.Raise(kDeviceKindVtr, vtr, DeviceChange::Responding);
        }
        return;
    }
    not_responding_[vtr] = !responding;
    if (!responding) {
        // Only a deck that has answered can have stopped: a deck that never has is one nobody
        // set up (the overall view asks every deck), not a fault to log.
        if (answered_[vtr]) {
            silence_logged_[vtr] = true;
            Log("Device link: VTR " + std::to_string(vtr) + " is not responding");
        }
        SetTimecode(vtr, kNoDeckTime, true);
    } else if (silence_logged_[vtr]) {
        silence_logged_[vtr] = false;
        Log("Device link: VTR " + std::to_string(vtr) + " is responding again");
    }
    not_on_server_shown_[vtr] = not_on_server_[vtr];
    events_.Raise(kDeviceKindVtr, vtr, DeviceChange::Responding);
}

void DeviceLink::SetTimecode(int vtr, const Timecode& timecode, bool shown) {
    timecode_[vtr] = timecode;
    events_.Raise(kDeviceKindVtr, vtr, shown ? DeviceChange::Timecode | DeviceChange::Shown : DeviceChange::Timecode);
}

void DeviceLink::wsDS_DataArrival(int card, const platform::Datagram& d) {
    Card* c = CardAt(card);
    if (!c) return;
    // An answer is known by its first 4 header bytes, whoever sent it: a device server may answer
    // from another of its addresses or ports than the one the station sends to.
    const std::string_view data = d.data;
    if (!SameHeader(c->last_sent, data)) {
        // A late answer to an earlier message: the card still waits for the answer to its last
        // one, but what the answer says of a deck (its status or time) is stored all the same.
        ++unmatched_;
        DecodeAnswer(data, nullptr);
        TakenLate(*c, data);
        return;
    }
    if (c->answered) {
        // The device server answered a resend of the message too: the message had its answer, and
        // this one neither takes nor refuses it again; what it says of a deck is stored.
        ++unmatched_;
        DecodeAnswer(data, nullptr);
        return;
    }
    c->retries = 0;
    c->awaiting = false;
    c->answered = true;
    c->timer->SetEnabled(false);

    // Any answer stops the resends; a refusal says the command was not carried out.
    const std::string_view answer_payload =
        data.size() > kDeviceServerHeaderSize ? data.substr(kDeviceServerHeaderSize) : std::string_view();
    const DeviceServerAnswer answer = ClassifyDeviceServerAnswer(answer_payload);
    if (answer.kind == AnswerKind::Refusal) {
        site_.WakeSendPump();   // the card is clear: a poll may be due
        Refused(card, *c, answer.reason);
        return;
    }
    const bool taken = c->last_from_queue && c->last_ticket != 0;
    const int16_t taken_kind = c->last_kind;
    const int16_t taken_device = c->last_device;
    if (taken) SetFate(c->last_ticket, DeviceCommandFate::Taken);
    DecodeAnswer(data, c);
    // The card is clear: a poll may be due, by the answer just stored (a deck whose status now
    // says its tape moves is asked its time at once).
    site_.WakeSendPump();
    // Told last, once the answer is stored: a window told may send at once.
    if (taken) events_.Raise(taken_kind, taken_device, DeviceChange::CommandTaken);
}

void DeviceLink::TakenLate(Card& c, std::string_view data) {
    if (!SameHeader(c.given_up.Message, data)) return;
    const DeviceServerQueueEntry e = std::move(c.given_up);
    c.given_up = DeviceServerQueueEntry{};
    const std::string_view payload =
        data.size() > kDeviceServerHeaderSize ? data.substr(kDeviceServerHeaderSize) : std::string_view();
    if (ClassifyDeviceServerAnswer(payload).kind == AnswerKind::Refusal) return;
    if (FateOf(e.Ticket) != DeviceCommandFate::Lost) return;
    SetFate(e.Ticket, DeviceCommandFate::Taken);
    events_.Raise(e.Kind, e.Device, DeviceChange::CommandTaken);
}

void DeviceLink::DecodeAnswer(std::string_view data, const Card* c) {
    const auto dg = ParseDeviceServerDatagram(data);
    if (!dg || dg->header.equipment != kEquipmentVtr) return;
    const int vtr = dg->header.station_device;
    if (vtr < 1 || vtr > kVtrCount) return;
    const std::string& p = dg->payload;
    if (p.empty() && c && (!c->last_from_queue || IsDeckPoll(c->last_kind, c->last_sent)) &&
        std::string_view(c->last_sent).substr(kDeviceServerHeaderSize) == kStatusSenseRequest) {
        // The device server has no status of the deck it was asked about: the deck is silent, and
        // when it never answered, the device server has no such deck set up.
        not_on_server_[vtr] = !answered_[vtr];
        SetResponding(vtr, false);
        return;
    }
    if (p.size() < 2) return;
    const uint8_t b0 = static_cast<uint8_t>(p[0]);
    const uint8_t b1 = static_cast<uint8_t>(p[1]);
    if (b0 == kStatusReplyCmd1 && b1 == kStatusReplyCmd2) {
        if (!status_.Decode(vtr, std::string_view(p).substr(2))) return;
        ++status_replies_[static_cast<size_t>(vtr)];
        SetResponding(vtr, true);
        // Only a status under the ordinary tag (a poll, an operator's request) is shown at once.
        events_.Raise(kDeviceKindVtr, vtr,
                      dg->header.request_tag == kRequestTagOrdinary ? DeviceChange::Status | DeviceChange::Shown
                                                                    : DeviceChange::Status);
    } else if (b0 == kTimeReplyCmd1) {
        if (b1 == 0x20) return;
        if (b1 == 0xFF) {
            // The device server has no time for the deck: no sign that the deck answers.
            SetTimecode(vtr, kNoDeckTime, false);
            return;
        }
        SetResponding(vtr, true);
        const std::string_view t = std::string_view(p).substr(2);
        Timecode time = kNoDeckTime;
        if (t.size() >= 4) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(t.data());
            time = TimecodeFromBcd(kDeckTimeStandard, std::span<const uint8_t>(bytes, 4));
        }
        // Two answers alike: the tape did not move between them.
        time_still_[vtr] = !time.IsBlank() && time.SameText(timecode_[vtr]);
        SetTimecode(vtr, time, true);
    }
}

void DeviceLink::Log(const std::string& line) const {
    site_.WriteLog(line);
}

const DeviceServerQueueEntry& DeviceLink::QueueEntry(int card, int slot) const {
    const Card* c = CardAt(card);
    if (!c || slot < 0 || slot >= kDeviceServerQueueSlots) return kNoEntry;
    return c->queue[slot];
}

int DeviceLink::QueuedCount(int card) const {
    const Card* c = CardAt(card);
    if (!c) return 0;
    int n = 0;
    for (const auto& e : c->queue) n += e.Message.empty() ? 0 : 1;
    return n;
}

int DeviceLink::Retries(int card) const {
    const Card* c = CardAt(card);
    return c ? c->retries : 0;
}

const std::string& DeviceLink::LastSent(int card) const {
    const Card* c = CardAt(card);
    return c ? c->last_sent : kNoText;
}

int DeviceLink::PollCursor(int card) const {
    const Card* c = CardAt(card);
    return c ? c->poll_cursor : 0;
}

bool DeviceLink::PollToggle(int vtr) const { return vtr >= 1 && vtr <= kVtrCount && VTRPollToggle[vtr]; }

const Timecode& DeviceLink::VTRTimecode(int vtr) const {
    return (vtr >= 1 && vtr <= kVtrCount) ? timecode_[vtr] : kNoDeckTime;
}

uint64_t DeviceLink::StatusReplies(int vtr) const {
    return vtr >= 1 && vtr <= kVtrCount ? status_replies_[static_cast<size_t>(vtr)] : 0;
}

const LostCommand& DeviceLink::LastLost(int kind, int device) const {
    if (kind == kDeviceKindVtr && device >= 1 && device <= kVtrCount) return lost_decks_[static_cast<size_t>(device)];
    if (kind == kDeviceKindRouter && device >= 1 && device <= kRouterCount)
        return lost_routers_[static_cast<size_t>(device)];
    return kNoLoss;
}

bool DeviceLink::VTRNotResponding(int vtr) const { return vtr >= 1 && vtr <= kVtrCount && not_responding_[vtr]; }
bool DeviceLink::VTRNotOnDeviceServer(int vtr) const { return vtr >= 1 && vtr <= kVtrCount && not_on_server_[vtr]; }

int64_t DeviceLink::DigitizeRollStart(int view) const {
    return (view >= 1 && view <= kDeviceViewSlots) ? roll_start_[view] : 0;
}

void DeviceLink::SetDigitizeRollStart(int view, int64_t ms) {
    if (view >= 1 && view <= kDeviceViewSlots) roll_start_[view] = ms;
}

}  // namespace qvx
