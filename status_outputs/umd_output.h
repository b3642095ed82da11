// The UMD displays: once a second (timeUMDMain) the station works out, for every display in use,
// the tally message and the three line messages it should now show, and keeps those whose text
// differs from what the display last got. Four connection slots (wsUMD 1..4, each with its timer
// timeUMD) deliver them over TCP, one message per slot per tick: a slot connects to one display
// address at a time (ticking every 1000 ms while closed, every 100 ms while connected), serves
// every display at that address over the one connection, and when that address has nothing left
// while another address on the slot exists, closes so that the next tick can connect there.
// Whatever a display sends back is read and dropped.
//
// A message counts as sent only once the connection took it; a failed write stays pending and goes
// again on the next connection. A text that changes and changes back before it went out is not
// sent at all: the display still shows it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/umd_settings.h"
#include "platform/event_loop.h"
#include "platform/tcp_socket.h"
#include "platform/timer.h"
#include "status_outputs/channel_readout.h"

namespace qvx {

inline constexpr int kUmdSlots = 4;
inline constexpr int kUmdClosedTickMs = 1000;
inline constexpr int kUmdConnectedTickMs = 100;
// A display that has not taken the connection by then is passed over: the slot closes and its
// next tick connects to the next display with something pending. A display that drops the
// connection attempt without a word would otherwise hold the slot, and every other display on
// it, for as long as the system keeps trying (two minutes and more).
inline constexpr int kUmdConnectLimitMs = 5000;

// What waits for one display and what it last got.
struct UmdMessageEntry {
    std::string pending_tally;
    std::array<std::string, 3> pending_line;
    std::string sent_tally;
    std::array<std::string, 3> sent_line;
    bool AnyPending() const;
};

class UmdOutput {
public:
    UmdOutput(platform::EventLoop& loop, const UmdSettings& settings, const ChannelReadout& channels);
    ~UmdOutput();
    UmdOutput(const UmdOutput&) = delete;
    UmdOutput& operator=(const UmdOutput&) = delete;

    // The five timers run from here on (the station's start-up); Stop ends them and the
    // connections.
    void Start();
    void Stop();

    // timeUMDMain: refreshes what waits for every display in use.
    void UpdateUmdMessages();
    // timeUMD(slot): one step of slot 1..4's connection cycle.
    void timeUMD_Timer(int slot);

    const UmdMessageEntry& Messages(int channel, int display) const;
    int UmdLastChannel(int slot) const { return last_channel_[static_cast<size_t>(slot)]; }
    platform::TcpSocket& wsUMD(int slot) { return *sockets_[static_cast<size_t>(slot)]; }
    platform::Timer& timeUMD(int slot) { return *timers_[static_cast<size_t>(slot)]; }
    platform::Timer& timeUMDMain() { return main_timer_; }

private:
    struct Found {
        int channel = -1;
        int display = 0;
    };
    template <class Wanted>
    Found Search(int slot, Wanted wanted) const;
    void ConnectNext(int slot);
    void ServeConnected(int slot);
    void SetTick(int slot, int ms);
    UmdMessageEntry& Entry(int channel, int display);

    platform::EventLoop& loop_;
    const UmdSettings& settings_;
    const ChannelReadout& channels_;
    std::array<std::array<UmdMessageEntry, kUmdDisplays + 1>, kServerChannelCount> UmdMessages;
    std::array<int, kUmdSlots + 1> last_channel_{};
    std::array<int64_t, kUmdSlots + 1> connect_began_ms_{};
    std::array<std::unique_ptr<platform::TcpSocket>, kUmdSlots + 1> sockets_;
    std::array<std::unique_ptr<platform::Timer>, kUmdSlots + 1> timers_;
    platform::Timer main_timer_;
};

// The number of a display's TCP_Port, 0 when it is no port a connection can go to.
int UmdPortNumber(const std::string& text);

}  // namespace qvx
