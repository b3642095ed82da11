// The station's side of the device link: every tape-deck command block and every router take of
// the station goes as one UDP datagram to a device server, on the device-link socket wsDS of the
// network card the device is configured on.
//
// Per card there is one queue of 10 messages with one message in flight: a message is sent, then
// resent every 50 ms up to 4 times until the device server answers with the first 4 header bytes
// of it. A card with nothing queued polls, by turns, status and current time of the decks that
// some VTR panel or digitizing view shows, each of the two no more often than once a frame of the
// station's video standard (a deck changes neither faster): between those polls the card rests. Answers fill VTRStatusTable and VTRTimecode, and each
// raises its change on Events() for the windows that show the deck.
//
// An answer acknowledges only the card's last message (its first 4 header bytes), from whichever
// address and port it comes; a late answer to an earlier message leaves the card waiting, but the
// deck's status or time it carries is stored. Beyond the plain rules, a message given up or pushed
// out of a full queue is logged and kept as the device's LastLost (a CommandLost change); a deck
// whose poll went unanswered is marked as not responding and its time code emptied, so no window
// shows a frozen time.
//
// An answer is read for what it says: the device server answers a command it cannot carry out (no
// open port serves the device, the router's protocol cannot express the take, the deck is not
// responding) with its refusal, header + 11 12 + the reason, instead of the acknowledgement. The
// refusal stops the resends like any answer, but the command is not done: it is logged and kept
// as the lost command it is, with the reason. Every queued command has a ticket, and FateOf tells
// a sender that watches it (the automation, the router take panel) whether it was taken, refused
// or lost; a taken one raises CommandTaken.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "core/device_link_protocol.h"
#include "core/timecode.h"
#include "core/station_limits.h"
#include "device_link/device_events.h"
#include "device_link/vtr_status.h"

namespace platform {
class EventLoop;
class Timer;
class UdpSocket;
struct Datagram;
}  // namespace platform

namespace qvx {

struct VTRSettings;
struct RouterSettings;

inline constexpr int kDeviceLinkCards = 4;
inline constexpr int kDeviceServerQueueSlots = 10;
inline constexpr int kDeviceServerRetries = 4;
inline constexpr int kDeviceServerResendMs = 50;
inline constexpr int kDeviceViewSlots = 8;

struct DeviceServerQueueEntry {
    int16_t Kind = 0;      // 0 empty, 1 VTR, 2 router
    int16_t Device = 0;    // station VTR 1..16 or router 1..8
    std::string Message;   // the whole datagram; "" = free
    int Ticket = 0;        // what FateOf knows it by; 0 for none
};

// Why a message never reached its device.
enum class LostReason {
    NoAnswer,       // sent 5 times without an answer
    QueueFull,      // pushed out of the last slot of a full queue by a newer message
    NoCard,         // the device's network card is not 1..4 or has no socket
    Refused,        // the device server answered that it cannot carry it out
};

// A command that never reached its device: the card it was for, the message, why, when (the
// loop's milliseconds) and, for a refusal, the device server's reason.
struct LostCommand {
    int card = 0;
    DeviceServerQueueEntry message;
    LostReason why = LostReason::NoAnswer;
    int64_t at_ms = 0;
    RefusalReason refusal = RefusalReason::NoPort;
};

// What the record says happened, as the log line after "Device link: " and the operator's
// message read it ("the device server refused the command for router 2 on card 1: no open port
// serves the device; it was not carried out").
std::string LostCommandText(const LostCommand& lost);

// The device-link sockets of the station's network cards.
class DeviceLinkSockets {
public:
    // wsDS(card 1..4), nullptr when the card has none (its address is not set).
    virtual platform::UdpSocket* wsDS(int card) = 0;

protected:
    ~DeviceLinkSockets() = default;
};

// What the link asks of the station beyond its sockets: the decks the windows show (they are
// polled), the activity log and the send pump. Played by the device link subsystem; each answer
// has a default for a site that has none of it.
class DeviceLinkSite {
public:
    // VTRViewSelection(1..8) and DigitizeViewVTR(1..8): the deck the VTR panel or the digitizing
    // view of the slot shows, 0 none.
    virtual int VTRViewSelection(int /*slot*/) const { return 0; }
    virtual int DigitizeViewVTR(int /*slot*/) const { return 0; }
    virtual void WriteLog(std::string_view /*line*/) {}
    // A message was queued, or a card came clear: the station's send pump, if resting, takes its
    // next turn when the link has work (NextPumpTurnMs), not later.
    virtual void WakeSendPump() {}
    // The station's video standard: a shown deck's status and time are asked once a frame of it.
    virtual bool StationVideoPal() const { return false; }

protected:
    ~DeviceLinkSite() = default;
};

class DeviceLink {
public:
    // Without sockets (nullptr) the link keeps its books and sends nothing.
    DeviceLink(platform::EventLoop& loop, const VTRSettings& vtrs, const RouterSettings& routers, DeviceLinkSite& site,
               DeviceLinkSockets* sockets);
    ~DeviceLink();
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    // SendDeviceServerCommand: kind 1 queues a VTR block for VTR `device`, kind 2 a router take for
    // router `device`, kind 0 queues nothing and only gives card `device` its send chance. An
    // empty payload queues nothing. Every call ends with the send step of the card concerned.
    // Returns the queued command's ticket (0 when nothing was queued); a command that could not be
    // queued at all (no card) has a ticket too, already Lost.
    int SendDeviceServerCommand(int kind, int device, std::string_view payload, int tag);
    // What became of the command of a ticket. The last kFateTickets tickets are kept; an older one,
    // or 0, is Unknown.
    DeviceCommandFate FateOf(int ticket) const;
    static constexpr size_t kFateTickets = 1024;
    // The millisecond of the send pump's next turn that can send something here, as things
    // stand: now for a message queued on a card with a socket; else the first poll falling due
    // of a deck on a VTR panel or digitizing view, on a card with nothing in flight (a card
    // waiting for an answer wakes the pump when it comes clear); kNoTurn when none. The pump
    // rests until then.
    int64_t NextPumpTurnMs() const;
    static constexpr int64_t kNoTurn = std::numeric_limits<int64_t>::max();
    // Whether the send pump has work here this millisecond.
    bool NeedsPump() const;
    // BuildDeviceServerHeader: "1", the tag, the device and the next sequence digit.
    std::string BuildDeviceServerHeader(int device, int tag);

    // The resend timer's tick and the socket's data arrival of card 1..4.
    void timeDSCTS_Tick(int card);
    void wsDS_DataArrival(int card, const platform::Datagram& d);

    // --- State, for the windows and the tests -------------------------------------------------
    const DeviceServerQueueEntry& QueueEntry(int card, int slot) const;
    int QueuedCount(int card) const;
    int Retries(int card) const;
    const std::string& LastSent(int card) const;
    int PollCursor(int card) const;
    int Sequence() const { return DeviceServerSequence; }
    bool PollToggle(int vtr) const;
    // VTRTimecode: the deck's last time, its fields as the deck sent them; blank (showing "") when
    // the device server has none or the deck stopped answering.
    const Timecode& VTRTimecode(int vtr) const;
    const VTRStatusTable& StatusTable() const { return status_; }
    const VTRStatus& Status(int vtr) const { return status_.Status(vtr); }
    // A deck whose last poll (the idle poll, or an overall view's) went unanswered through all its
    // sends, or was answered without a status; false again with its next status or time.
    // Silence is logged as a fault only for a deck that has answered since the start: a deck that
    // never has (one nobody set up, asked by the overall view) is not a fault.
    bool VTRNotResponding(int vtr) const;
    // The device server answered the status poll of a deck that never answered since the start
    // without a status: it has no such deck set up. False again with the deck's next status or
    // time.
    bool VTRNotOnDeviceServer(int vtr) const;
    // DigitizeRollStart(view 1..8): the millisecond clock when the view's VTR play left.
    int64_t DigitizeRollStart(int view) const;
    void SetDigitizeRollStart(int view, int64_t ms);
    uint64_t UnmatchedAnswers() const { return unmatched_; }
    // The status replies taken for the deck since the start, whatever their request tag (an
    // action that asked for a status tells a fresh one by the count).
    uint64_t StatusReplies(int vtr) const;
    // The last command of a deck (kDeviceKindVtr) or router (kDeviceKindRouter) that never
    // reached it; an empty message while none was lost.
    const LostCommand& LastLost(int kind, int device) const;

    // The decks' and routers' changes, for the windows that show them.
    DeviceEvents& Events() { return events_; }

private:
    struct Card {
        std::array<DeviceServerQueueEntry, kDeviceServerQueueSlots> queue;
        int retries = 0;
        std::string last_sent;
        int16_t last_kind = 0;
        int16_t last_device = 0;
        int last_ticket = 0;
        bool last_from_queue = false;
        bool awaiting = false;       // the last message has had no answer yet
        bool answered = false;       // the last message has had its answer: a further one answers a resend
        // The last queued command given up unanswered: its device server may still answer it
        // after the card has sent on, and the command is then taken after all.
        DeviceServerQueueEntry given_up;
        int poll_cursor = 0;
        std::unique_ptr<platform::Timer> timer;
    };
    Card* CardAt(int card);
    const Card* CardAt(int card) const;
    void SendStep(int card);
    void IdlePoll(int card);
    void Transmit(int card, Card& c, const DeviceServerQueueEntry& e, bool from_queue);
    void GiveUp(int card, Card& c);
    // The answer's status or time, for the deck it names; `answered`: the card whose last message
    // it answers, nullptr for a late answer to an earlier one.
    void DecodeAnswer(std::string_view data, const Card* answered);
    // A late answer to the command the card gave up: it was taken after all (CommandTaken).
    void TakenLate(Card& c, std::string_view data);
    // The device server refused the card's last message.
    void Refused(int card, Card& c, RefusalReason reason);
    void Lost(int card, const DeviceServerQueueEntry& e, LostReason why, RefusalReason refusal = RefusalReason::NoPort);
    int NewTicket();
    void SetFate(int ticket, DeviceCommandFate fate);
    bool Shown(int vtr) const;
    // The millisecond the deck's next poll (status or time, NextPollBlock) falls due.
    int64_t PollDueMs(int vtr) const;
    // The deck's next poll, 0 status or 1 time: by turns, but the time of a deck whose tape
    // stands only once its TimeDueTicks has come before the status's next turn.
    int NextPollBlock(int vtr) const;
    int64_t TimeDueTicks(int vtr) const;
    // The deck's time does not move: its last two times were alike, no command went to it in
    // the last kCommandFollowMs, and by its last status its tape stands (stopped, paused or out,
    // and none of play, record, wind, jog, shuttle or variable).
    bool TapeStands(int vtr) const;
    // Notes the deck's poll of `block` (0 status, 1 time) sent now: the next of it is due a frame
    // later, on the frame grid of the earlier ones unless the card fell a frame behind.
    void PollSent(int vtr, int block);
    int64_t FrameTicks() const;
    void SetResponding(int vtr, bool responding);
    // `shown`: the windows on the deck show the new time now.
    void SetTimecode(int vtr, const Timecode& timecode, bool shown);
    void Log(const std::string& line) const;

    platform::EventLoop& loop_;
    const VTRSettings& vtrs_;
    const RouterSettings& routers_;
    DeviceLinkSite& site_;
    DeviceLinkSockets* sockets_;
    std::array<Card, kDeviceLinkCards + 1> cards_;
    int DeviceServerSequence = 0;
    std::array<bool, kVtrCount + 1> VTRPollToggle{};
    // When each shown deck's status [0] and time [1] are next asked, in 1/30000 s of the loop's
    // clock (a frame is 1001 of them in NTSC and 1200 in PAL, so the frame grid never drifts).
    std::array<std::array<int64_t, 2>, kVtrCount + 1> poll_due_{};
    std::array<int64_t, kVtrCount + 1> time_asked_{};   // the last time poll sent, in those ticks
    std::array<bool, kVtrCount + 1> time_still_{};      // the last time answer was the one before
    std::array<int64_t, kVtrCount + 1> commanded_ms_ = [] {   // the last command sent to the deck
        std::array<int64_t, kVtrCount + 1> a{};
        a.fill(-1);
        return a;
    }();
    std::array<Timecode, kVtrCount + 1> timecode_;
    std::array<bool, kVtrCount + 1> not_responding_{};
    std::array<bool, kVtrCount + 1> answered_{};         // a status or time came since the start
    std::array<bool, kVtrCount + 1> silence_logged_{};   // "not responding" is in the log
    std::array<bool, kVtrCount + 1> not_on_server_{};
    std::array<bool, kVtrCount + 1> not_on_server_shown_{};   // as last raised
    std::array<int64_t, kDeviceViewSlots + 1> roll_start_{};
    std::array<uint64_t, kVtrCount + 1> status_replies_{};
    std::array<LostCommand, kVtrCount + 1> lost_decks_{};
    std::array<LostCommand, kRouterCount + 1> lost_routers_{};
    VTRStatusTable status_;
    DeviceEvents events_;
    uint64_t unmatched_ = 0;
    // The fates of tickets fate_base_ .. fate_base_ + size - 1.
    std::deque<DeviceCommandFate> fates_;
    int fate_base_ = 1;
};

// The device kind's text for the log and messages ("VTR 3", "router 2").
std::string DeviceLinkDeviceText(int kind, int device);

}  // namespace qvx
