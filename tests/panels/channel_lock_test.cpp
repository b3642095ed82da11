// A channel locked by another application, on a channel panel against the video-server simulator:
// every command of the panel is refused with the lock's message and nothing is sent (the cue box,
// which meets only the key lock, is the knob's test's), the timers'
// sends stop silently, and the channel takes commands again once the lock is gone.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "channel_views/channel_menu.h"
#include "server_link/jog_shuttle.h"
#include "tests/panels/panel_fixture.h"

namespace qvx {
namespace {

constexpr const char* kLockedText =
    "This function can't be executed because this server channel is locked by another application.";

// Every command block a channel received (the polls left out).
std::vector<std::string> LockCommands(VideoServerSim& sim, int channel) {
    std::vector<std::string> out;
    for (const std::string& b : sim.Channel(channel)->ReceivedBlocks()) {
        if (b.empty()) continue;
        const auto first = static_cast<uint8_t>(b[0]);
        if (first == 0x20 || first == 0x21 || first == 0x22 || first == 0x24 || first == 0x40 || first == 0xA4 ||
            b == B({0x60, 0x2E}) || b == B({0xC1, 0x01, 0x01}) || b == B({0xC1, 0x02, 0x01}))
            out.push_back(b);
    }
    return out;
}

struct LockFixture : PanelFixture {
    frmSRV* p = nullptr;
    bool locked = true;
    LockFixture() {
        p = Open();
        t.Advance(1000);
        locks.locked = [this](int ch) { return locked && ch == 1; };
        t.fail_unscripted = false;
        Clear();
    }
    void Clear() {
        sim->Channel(1)->ClearReceived();
        t.services.ClearBoxes();
    }
    void KnobAt(int x, int y) { p->imgKNOB.UserMouseMove(platform::kLeftButton, 0, x, y); }
};

TEST(ChannelLock, EveryPanelCommandIsRefusedWithTheLocksMessage) {
    struct Case {
        const char* name;
        std::function<void(LockFixture&)> act;
        size_t boxes;
    };
    const std::vector<Case> cases = {
        {"play", [](LockFixture& f) { f.p->transport.btPlay_Click(); }, 1},
        {"stop", [](LockFixture& f) { f.p->transport.btStop_Click(); }, 1},
        {"fast forward", [](LockFixture& f) { f.p->transport.btFF_Click(); }, 1},
        {"frame forward", [](LockFixture& f) { f.p->transport.btFrFw_Click(); }, 1},
        {"eject", [](LockFixture& f) { f.p->btEject_Click(); }, 1},
        {"jog mode", [](LockFixture& f) { f.p->btMode_Click(kSearchModeJog); }, 1},
        {"record gesture", [](LockFixture& f) {
             f.p->btRec_MouseDown(platform::kLeftButton);
             f.p->btRec_MouseDown(platform::kRightButton);
         }, 2},
        {"knob", [](LockFixture& f) { f.KnobAt(f.p->imgKNOB.Width(), f.p->imgKNOB.Height() / 2); }, 1},
        {"knob release", [](LockFixture& f) { f.p->imgKNOB.UserMouseUp(platform::kLeftButton, 0, 0, 0); }, 1},
        {"loop (silent)", [](LockFixture& f) { f.p->btLoop_Click(); }, 0},
        {"end double click (silent)", [](LockFixture& f) { f.p->btEnd_DblClick(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LockFixture f;
        c.act(f);
        f.t.Advance(600);
        EXPECT_TRUE(LockCommands(*f.sim, 1).empty());
        ASSERT_EQ(f.t.services.Boxes().size(), c.boxes);
        for (const auto& b : f.t.services.Boxes()) EXPECT_EQ(b.box.text, kLockedText);
    }
}

// A recording channel that another application holds: the lock's message alone, never first the
// question whether the recording may be disturbed (Record_Termination is on) and then the refusal.
TEST(ChannelLock, ARecordingChannelIsRefusedWithTheLocksMessageAloneAndNoQuestion) {
    struct Case {
        const char* name;
        std::function<void(LockFixture&)> act;
    };
    const std::vector<Case> cases = {
        {"play", [](LockFixture& f) { f.p->transport.btPlay_Click(); }},
        {"stop", [](LockFixture& f) { f.p->transport.btStop_Click(); }},
        {"knob", [](LockFixture& f) { f.KnobAt(f.p->imgKNOB.Width(), f.p->imgKNOB.Height() / 2); }},
        {"a clip dropped on the panel", [](LockFixture& f) { f.p->DRAGnDROP(); }},
        {"a clip dropped on the meter", [](LockFixture& f) { f.p->picMeter.UserDragDrop(*f.p, 10, 10); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LockFixture f;
        f.link().SendChannelCommand(1, B({0x20, 0x02}), 0, false);   // another application records
        f.t.Advance(1000);
        ASSERT_TRUE(f.link().ChannelStates(1)->Recording);
        ASSERT_TRUE(f.link().StationConfig().record_termination);
        f.Clear();
        f.t.services.QueueAnswer(platform::MsgAnswer::Yes);   // were the question asked
        c.act(f);
        f.t.Advance(600);
        EXPECT_TRUE(LockCommands(*f.sim, 1).empty());
        ASSERT_EQ(f.t.services.Boxes().size(), 1u);
        EXPECT_EQ(f.t.services.Boxes()[0].box.text, kLockedText);
    }
}

TEST(ChannelLock, ATimersSendStopsSilentlyAndTheChannelTakesCommandsOnceFree) {
    LockFixture f;
    f.locked = false;
    f.p->transport.btPlRev_Click();   // reverse play polls every 250 ms
    f.t.Advance(600);
    ASSERT_FALSE(LockCommands(*f.sim, 1).empty());
    f.locked = true;
    f.Clear();
    f.t.Advance(1000);
    EXPECT_TRUE(LockCommands(*f.sim, 1).empty()) << "the poll stops at the lock";
    EXPECT_FALSE(f.p->timePLREV.Enabled());
    EXPECT_TRUE(f.t.services.Boxes().empty()) << "a timer raises no message";
    f.locked = false;
    f.p->transport.btPlay_Click();
    f.t.Advance(600);
    EXPECT_EQ(LockCommands(*f.sim, 1), (std::vector<std::string>{B({0x20, 0x60}), B({0x20, 0x01})}));
}

}  // namespace
}  // namespace qvx
