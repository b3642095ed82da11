// The external jog/shuttle controller on the station's controller port: the 50 ms poll
// (timeSK_JLC) that hands the newest message of each read to the routines of the driven device
// kind, the key debounce (timeDBounce, one second), the jog position, the display queue with the
// refresh from the driven device, and the idle text written on release. It owns the controller's
// shared state (SearchKnobState), which SelectActiveDevice and the routines change.
//
// Every key message of a read is handled in order; only jog and shuttle messages collapse to the
// newest of the read, so a key pressed in the same 50 ms as a wheel movement is not lost. A read
// that ends with a marker was cut between a message's two bytes: the marker waits and is read with
// the next read, whose first byte is its data byte.
//
// The poll ticks on its 50 ms grid from StartPoll. A tick with nothing to send and nothing to
// read changes nothing, and between two moments something runs in the loop (bytes from the
// controller, an answer that moves a time code, a line queued) nothing it looks at changes; so,
// where the loop sees all that runs, the poll rests on the loop's activity watch and, woken, takes
// the tick of its grid it would have taken: the same bytes reach the controller on the same tick
// (platform::RestingTicker keeps the rest).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "device_link/active_device.h"
#include "platform/resting_ticker.h"
#include "platform/timer.h"

namespace platform {
class EventLoop;
class SerialPort;
}  // namespace platform

namespace qvx {

struct GeneralSettings;

// What the controller reads of the station and whom it calls.
class SearchKnobSite {
public:
    // The labels and time codes the display shows (time codes as TimecodeText, "" when none).
    virtual std::string ChannelLabel(int channel) const = 0;
    virtual std::string ChannelTimecodeText(int channel) const = 0;
    virtual std::string VtrLabel(int vtr) const = 0;
    virtual std::string VtrTimecodeText(int vtr) const = 0;
    virtual std::string ProcLabel(int unit) const = 0;
    // The driven kind's routines: key index 0..19, and the wheel.
    virtual void RunKey(int kind, int device, int key_index) = 0;
    virtual void RunWheel(int kind, int device, bool jog, int value) = 0;

protected:
    ~SearchKnobSite() = default;
};

class SearchKnobController final : private platform::RestingTicker::Owner {
public:
    SearchKnobController(platform::EventLoop& loop, platform::SerialPort& port, const GeneralSettings& general,
                         SearchKnobSite& site);
    SearchKnobController(const SearchKnobController&) = delete;
    SearchKnobController& operator=(const SearchKnobController&) = delete;

    // Enables timeSK_JLC (the port has been opened).
    void StartPoll();
    // MDIMain.timeSK_JLC_Timer: one poll tick.
    void Poll();
    // Queues a display line (0xA0 0x00 and 16 characters) unless empty, then sends the next queued
    // line or refreshes the display from the driven device.
    void UpdateSearchKnobDisplay(std::string_view line);
    // Drives nothing any more and shows the idle text.
    void ReleaseSearchKnob();

    SearchKnobState& state() { return state_; }
    const SearchKnobState& state() const { return state_; }
    bool PollRunning() const { return poll_.Enabled(); }
    // Resting on the loop's activity watch: no tick until something runs or the rest ends.
    bool PollResting() const { return ticker_.Resting(); }
    bool DebounceRunning() const { return debounce_.Enabled(); }

private:
    bool InUse() const;
    // timeSK_JLC's tick on its grid, then a rest when the next tick would change nothing.
    void Tick();
    bool TickChangesNothing() const override;
    // The marker that ended the last read of this opening of the port, waiting for its data byte.
    std::string_view HeldMarker() const;
    void HandleMessage(uint8_t marker, int data);
    void HandleKey(int code);
    std::string RefreshText() const;
    void Send(const std::string& bytes);

    platform::SerialPort& port_;
    const GeneralSettings& general_;
    SearchKnobSite& site_;
    SearchKnobState state_;
    std::array<std::string, 6> queue_;   // SearchKnobDisplayQueue: slot 0 next, 1..5 waiting
    platform::EventLoop& loop_;
    platform::Timer poll_;       // timeSK_JLC
    platform::Timer debounce_;   // timeDBounce
    platform::RestingTicker ticker_;   // timeSK_JLC's ticks and rests
    int64_t grid_ms_ = 0;        // a moment of the poll's 50 ms grid
    std::string held_;           // a marker that ended the last read (HeldMarker)
    uint64_t held_opening_ = 0;  // the port's opening it was read in
};

}  // namespace qvx
