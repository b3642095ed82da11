// The processing-amplifier sender: SendProcCommand frames a payload for a unit, queues it on the
// network card that reaches the unit and sends one frame at a time per card over the card's
// socket (wsPROC). A frame is resent every 50 ms until the unit answers, at most 4 times (3000 ms
// apart for the self set-up to bars, which keeps the unit busy for seconds). A card with nothing
// queued polls the display rows and the lamp block of the unit shown on the panel, so the panel
// mirrors the unit's front panel. The station's 1 ms send pump calls SendProcCommand with an
// empty payload for every card.
//
// Every datagram that comes from the address of the unit it names (the unit byte of the source
// address it answers, 32 32 unit tag) is handed on to be decoded: the answer to the frame in
// flight, and also a late answer that comes after the card has moved on, a second answer to a
// resent frame or an answer to a frame of another station, which still carry the unit's display,
// lamps and values. Only the answer to the frame in flight (its source address, unstuffed, is the
// frame's own) clears the card. A datagram from any other address is dropped unread, so a
// stranger can neither clear a card nor change what the station shows or stores.
//
// The source address is all an answer names of its request, and the frames a card sends one after
// the other often share it (the panel's frames, the idle polls). So the card remembers, of the
// frames it sent before, how many answers each may still bring (one for every send but the one
// answered): an answer that names such a frame's parameter, and not the parameter of the frame in
// flight, is that earlier frame's late answer and leaves the frame in flight waiting, to be resent
// if its own answer never comes.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"
#include "device_link/device_frame.h"
#include "device_link/device_queue.h"
#include "platform/timer.h"
#include "platform/udp_socket.h"

namespace qvx {

inline constexpr int kProcCards = 4;
inline constexpr int kProcResends = 4;
inline constexpr int kProcResendMs = 50;
inline constexpr int kProcSelfSetupResendMs = 3000;

struct ProcQueueEntry {
    int16_t Unit = 0;              // 1..16; 0 = empty
    std::string Frame;             // one complete stuffed frame; "" = empty
    FrameSource Source{};          // the frame's own source address (32 32 unit tag)
    uint8_t Parameter = 0;         // the payload's first byte, named again by the unit's answer
    bool SelfSetup = false;        // the self set-up to bars: resent 3000 ms apart
    bool empty() const { return Frame.empty(); }
};

// What the sender asks of the station it runs in. Played by the processing-amplifier subsystem;
// a test plays it with sockets of its own.
class ProcLinkSite {
public:
    // wsPROC(card), nullptr when the card has no socket.
    virtual platform::UdpSocket* wsPROC(int card) = 0;
    // ProcPanelUnit: the unit shown on the panel, polled while its card is idle; 0 when no panel.
    virtual int ProcPanelUnit() const = 0;
    // A frame was queued: the station's send pump, if resting, takes its next turn now.
    virtual void WakeSendPump() {}

protected:
    ~ProcLinkSite() = default;
};

// Where the sender hands every datagram it takes from a unit (unstuffed): the reply decoder.
class ProcAnswers {
public:
    virtual void ProcAnswer(int card, const DeviceFrameView& frame) = 0;

protected:
    ~ProcAnswers() = default;
};

class ProcLink {
public:
    ProcLink(platform::EventLoop& loop, ProcUnitSettings& units, ProcLinkSite& site, ProcAnswers& answers);
    ~ProcLink();
    ProcLink(const ProcLink&) = delete;
    ProcLink& operator=(const ProcLink&) = delete;

    // is_unit: index is a unit 1..16 (its card is ProcNicCard); otherwise index is a card 1..4
    // and the call only pumps it (payload ""). An empty payload queues nothing.
    void SendProcCommand(bool is_unit, int index, std::string_view payload, int requester_tag);
    // Drops the frames for unit 1..16 under requester_tag still waiting in its card's queue (the
    // one in flight runs out its resends): a requester that gave up sends nothing more.
    void DropQueued(int unit, int requester_tag);

    // Whether the send pump has work here: a card holds a queued frame, or the panel shows a
    // unit to poll. While neither, the pump may rest.
    bool NeedsPump() const;

    // A datagram on card's socket: from the address of the unit it names, it is handed to the
    // answers (unstuffed), and when it answers the frame in flight it clears the card first;
    // from anywhere else it is dropped.
    void wsPROC_DataArrival(int card, const platform::Datagram& datagram);

    // The resend timer's tick of card.
    void timePROCCTS_Timer(int card);

    // --- State, for the panel and the tests -------------------------------------------------------
    int ProcRetries(int card) const;
    const std::string& ProcLastSent(int card) const;
    const CommandQueue<ProcQueueEntry, 10>* ProcQueue(int card) const;
    platform::Timer* timePROCCTS(int card);
    int ProcPollStep = 0;   // 1..5 = the display block polled last (0xF0..0xF4), shared by the cards

private:
    // A frame sent before the one in flight that may still be answered: its source address, its
    // parameter, and how many answers may still come for it.
    struct Earlier {
        FrameSource source{};
        uint8_t parameter = 0;
        int answers_due = 0;
    };
    static constexpr size_t kEarlierKept = 16;
    struct Card {
        CommandQueue<ProcQueueEntry, 10> queue;
        int retries = 0;
        std::string last_sent;
        // The frame an answer may still arrive for: from its send until it is answered, a new frame
        // replaces it, or its resends have run out and the timer has stopped.
        bool awaiting = false;
        FrameSource source{};
        uint8_t parameter = 0;
        int sends = 0;                 // of the frame in flight, resends included
        std::vector<Earlier> earlier;  // oldest first, at most kEarlierKept
    };
    static bool ValidCard(int card) { return card >= 1 && card <= kProcCards; }
    static bool ValidUnit(int unit) { return unit >= 1 && unit <= kProcUnitCount; }
    void Transmit(int card, const ProcQueueEntry& entry);
    // The frame in flight is answered (by answers_due more to come), replaced or given up.
    static void KeepEarlier(Card& c, int answers_due);
    // Whether an answer is an earlier frame's late answer rather than the frame in flight's; if
    // so, it is counted off that frame.
    static bool TakeEarlierAnswer(Card& c, const FrameSource& source, std::optional<uint8_t> parameter);
    bool FromUnit(int16_t unit, platform::Ipv4Address host) const;

    ProcUnitSettings& units_;
    ProcLinkSite& site_;
    ProcAnswers& answers_;
    std::array<Card, kProcCards + 1> cards_;
    platform::TimerArray timePROCCTS_;
};

}  // namespace qvx
