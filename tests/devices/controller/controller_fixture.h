// The controller's poll and display on the manual clock: the station side (SearchKnobController)
// reads a pseudo-terminal whose far end is the controller simulator; a recording site stands in
// for the station's labels, time codes and the kinds' routines.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/settings.h"
#include "devices/controller/search_knob.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/serial_port.h"
#include "tests/support/real_time_wait.h"
#include "tools/search_knob_sim.h"

namespace qvx {

struct KnobCall {
    bool key = false;   // a key routine, else a wheel routine
    int kind = 0, device = 0;
    int key_index = -1;
    bool jog = false;
    int value = 0;
    friend bool operator==(const KnobCall&, const KnobCall&) = default;
};
inline KnobCall KeyCall(int kind, int device, int key) { return {true, kind, device, key, false, 0}; }
inline KnobCall WheelCall(int kind, int device, bool jog, int value) { return {false, kind, device, -1, jog, value}; }
inline std::ostream& operator<<(std::ostream& o, const KnobCall& c) {
    if (c.key) return o << "key(" << c.kind << "," << c.device << "," << c.key_index << ")";
    return o << "wheel(" << c.kind << "," << c.device << "," << (c.jog ? "jog" : "shuttle") << "," << c.value << ")";
}

struct RecordingKnobSite : SearchKnobSite {
    std::string channel_label = "SV-1", channel_tc, vtr_label = "Deck 3", vtr_tc, proc_label = "Proc 2";
    std::vector<KnobCall> calls;
    std::string ChannelLabel(int) const override { return channel_label; }
    std::string ChannelTimecodeText(int) const override { return channel_tc; }
    std::string VtrLabel(int) const override { return vtr_label; }
    std::string VtrTimecodeText(int) const override { return vtr_tc; }
    std::string ProcLabel(int) const override { return proc_label; }
    void RunKey(int kind, int device, int key) override { calls.push_back(KeyCall(kind, device, key)); }
    void RunWheel(int kind, int device, bool jog, int value) override {
        calls.push_back(WheelCall(kind, device, jog, value));
    }
};

struct KnobRig {
    explicit KnobRig(int type = 1) : sim(loop, type) {
        general.SearchKnobEnabled = true;
        general.SearchKnobType = static_cast<int16_t>(type);
        EXPECT_TRUE(sim.Ok());
        EXPECT_TRUE(port.SetCommPort(1).ok);
        EXPECT_TRUE(port.Open().ok);
        EXPECT_TRUE(port.SetSettings("38400,n,8,1").ok);
        knob.StartPoll();
    }
    // Lets the kernel hand over what either side wrote, then runs the loop without moving time.
    // A pseudo-terminal hands bytes over in the kernel's own time (later on a loaded machine), so
    // this waits until every byte the simulator sent is either read by the port or waiting in the
    // line, and every byte the port wrote reached the simulator.
    void Settle() {
        qvx_test::RunLoopUntil(loop, [&] {
            return port.BytesRead() + static_cast<uint64_t>(sim.line().PendingToProgram()) >= sim.line().BytesSent() &&
                   sim.line().BytesReceived() >= port.BytesWritten();
        });
        clock.Advance(std::chrono::milliseconds(0));
    }
    // Waits the same way until the simulator has read `count` display writes.
    void AwaitDisplayWrites(size_t count) {
        qvx_test::RunLoopUntil(loop, [&] { return sim.DisplayWrites().size() >= count; });
    }
    // Waits the same way until the simulator shows `text`.
    void AwaitDisplay(const std::string& text) {
        qvx_test::RunLoopUntil(loop, [&] { return sim.Display() == text; });
    }
    // Bytes from the controller, then one poll tick.
    void Tick() {
        Settle();
        clock.Advance(std::chrono::milliseconds(50));
        Settle();
    }
    void Send(const std::string& bytes) {
        sim.SendRaw(bytes);
        Tick();
    }
    std::vector<KnobCall> Take() {
        std::vector<KnobCall> c;
        c.swap(site.calls);
        return c;
    }
    void Drive(int kind, int device) {
        knob.state().DeviceKind = static_cast<int16_t>(kind);
        knob.state().Device = static_cast<int16_t>(device);
    }

    platform::ManualClock clock;
    platform::EventLoop loop{clock};
    SearchKnobSim sim;
    GeneralSettings general;
    platform::SerialPort port{loop, [this](int) { return sim.DevicePath(); }};
    RecordingKnobSite site;
    SearchKnobController knob{loop, port, general, site};
};

inline std::string KnobBytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s.push_back(static_cast<char>(v));
    return s;
}

}  // namespace qvx
