// The network alarm box: a box on the network with alarms 1..4, switched by short UDP texts. The
// alarm and problem windows only mark a change for the alarm number of the settings (the station's
// AlarmBoxRequests: 0 nothing, 1 switch off, 2 switch on); every 500 ms (timeArduinoAlarm) the box
// gets the lowest marked change ("ON1", "OFF1", ...) or, when nothing is marked, "STATUS" as a
// keep-alive. One datagram per tick, no terminator; the box's answers are read and dropped.
//
// A mark is cleared only once its datagram went out, so a change is never lost to a failed send;
// and an alarm the box was told to switch on is switched off when the station shuts down, so that
// the box is not left sounding for a station that has gone.
//
// The socket has no fixed port; it is bound on one of the station's network cards (Network
// Settings), so that the box hears the station from the card it knows it by: the card the route to
// the box leaves by, when that is one of the station's cards, otherwise the first card whose
// address is on this computer. A station with no usable card sends from the address the route to
// the box leaves by. It never listens on every card.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/activity_log.h"
#include "core/settings.h"
#include "platform/event_loop.h"
#include "platform/timer.h"
#include "platform/udp_socket.h"

namespace qvx {

inline constexpr int kAlarmBoxTickMs = 500;
inline constexpr int kAlarmBoxAlarms = 4;

// The text of one message: "STATUS" for alarm -1, else "ON" or "OFF" and the alarm number.
std::string AlarmBoxText(int alarm, bool on);

class AlarmBox {
public:
    // `cards`: NetworkCardIp(1..4) of the station, read at every send.
    AlarmBox(platform::EventLoop& loop, const FeatureSettings& settings, const std::array<std::string, 5>& cards,
             std::array<int16_t, 5>& requests, const ActivityLog& log);
    ~AlarmBox();
    AlarmBox(const AlarmBox&) = delete;
    AlarmBox& operator=(const AlarmBox&) = delete;

    // The timer runs from start-up; the box's address is logged.
    void Start();
    // The station is closing: the timer stops and every alarm still on is switched off.
    void Shutdown();

    void timeArduinoAlarm_Timer();
    // Sends one message (alarm -1: the status query); false when nothing went out.
    bool SendAlarmBoxMessage(int alarm, bool on);

    bool AlarmOn(int alarm) const { return on_[static_cast<size_t>(alarm)]; }
    platform::Timer& timeArduinoAlarm() { return timer_; }
    platform::UdpSocket& wsArdunioAlarm() { return socket_; }

private:
    bool Enabled() const { return settings_.AlarmBoxEnabled; }
    // Binds the socket for the box at `address` when it is not bound for it yet.
    void BindToward(const std::string& address);

    const FeatureSettings& settings_;
    const std::array<std::string, 5>& cards_;
    std::string bound_toward_;   // the box address the socket was bound for
    std::array<int16_t, 5>& requests_;
    const ActivityLog& log_;
    std::array<bool, kAlarmBoxAlarms + 1> on_{};
    platform::UdpSocket socket_;
    platform::Timer timer_;
};

}  // namespace qvx
