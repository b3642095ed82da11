// The UMD driver against the UMD display simulator, on the manual clock: the first refresh's
// flood, change-only sends, one connection per address and slot, addresses taking turns, a
// display that refuses or drops its connection.
#include "status_outputs/umd_output.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/status_outputs/status_rig.h"
#include "tests/support/unit_address.h"
#include "tools/umd_display_sim.h"

namespace {

using status_test::Clocked;
using status_test::FakeChannels;

class UmdRig : public ::testing::Test, public Clocked {
protected:
    qvx::UmdSettings settings;
    FakeChannels channels;
    qvx::UmdOutput out{loop, settings, channels};

    // A display simulator on an address of this program's own.
    std::unique_ptr<qvx::UmdDisplaySim> Display() {
        std::unique_ptr<qvx::UmdDisplaySim> sim;
        qvx_test::ServeOnOwnAddress([&](const std::string& a) {
            sim = std::make_unique<qvx::UmdDisplaySim>(loop, a);
            return sim->Ok();
        });
        return sim;
    }
    // Display j of channel c on the simulator, address "1" unless given.
    qvx::UmdDisplaySettings& Use(int c, int j, const qvx::UmdDisplaySim& sim, int slot = 1) {
        qvx::UmdDisplaySettings& d = settings.At(c, j);
        d.NetworkCard = static_cast<int16_t>(slot);
        d.IPAddress = sim.Address();
        d.TCPPort = std::to_string(sim.Port());
        return d;
    }
};

}  // namespace

TEST_F(UmdRig, AfterStartUpEveryEnabledTallyAndLineGoesOnceThenOnlyChanges) {
    auto sim = Display();
    ASSERT_TRUE(sim);
    qvx::UmdDisplaySettings& d = Use(5, 2, *sim);
    d.VirtualGPI = 7;
    d.TallyType = qvx::kTallyRecording;
    d.Line = {qvx::kLineStatus, 0, qvx::kLineLabel};   // line 3 set, line 2 not
    channels.c[5].state.StatusText = "Stopped";
    channels.c[5].config.label = "REC 5";
    out.Start();

    Pass(1000);   // the first refresh, and the slot connects
    EXPECT_TRUE(Until([&] { return sim->OpenConnections() == 1; }));
    EXPECT_EQ(sim->Messages().size(), 0u);
    Pass(1000);   // connected: one message per 100 ms tick
    Pass(300);
    EXPECT_EQ(sim->Texts(), (std::vector<std::string>{"%16S7=0%Z", "%1D%1S%85C%1JStopped%Z",
                                                      "%1D%4S%85C%1JREC 5%Z"}));
    EXPECT_EQ(sim->Tally(7), 0);
    EXPECT_EQ(sim->Line("1", 3).text, "REC 5");

    // Nothing changes: nothing more goes, and the connection stays (one address on the slot).
    Pass(3000);
    EXPECT_EQ(sim->Messages().size(), 3u);
    EXPECT_EQ(sim->Connections(), 1);

    // The channel records: the tally and the status change, the label does not.
    channels.c[5].state.Recording = true;
    channels.c[5].state.StatusText = "Recording";
    Pass(1500);
    EXPECT_EQ(sim->Messages().size(), 5u);
    EXPECT_EQ(sim->Tally(7), 1);
    EXPECT_EQ(sim->Line("1", 1).text, "Recording");
    EXPECT_EQ(sim->Connections(), 1) << "served over the one connection";
}

TEST_F(UmdRig, AnAddressWithoutLinesGetsItsTallyOnlyAndAnEmptyAddressNothing) {
    auto sim = Display();
    ASSERT_TRUE(sim);
    qvx::UmdDisplaySettings& tally_only = Use(1, 1, *sim);
    tally_only.VirtualGPI = 3;
    tally_only.TallyType = qvx::kTallyPlaying;
    tally_only.Address = "";
    tally_only.Line = {1, 1, 1};
    qvx::UmdDisplaySettings& unused = settings.At(1, 2);   // no IP address
    unused.VirtualGPI = 4;
    unused.TallyType = qvx::kTallyPlaying;
    unused.Line = {1, 1, 1};
    out.Start();
    Pass(3000);
    EXPECT_EQ(sim->Texts(), (std::vector<std::string>{"%16S3=0%Z"}));
    EXPECT_FALSE(out.Messages(1, 2).AnyPending());
}

TEST_F(UmdRig, TwoAddressesOnOneSlotTakeTurnsOneConnectionEach) {
    auto a = Display();
    auto b = Display();
    ASSERT_TRUE(a && b);
    Use(2, 1, *a).Line[0] = qvx::kLineLabel;
    Use(9, 3, *b).Line[0] = qvx::kLineLabel;
    channels.c[2].config.label = "TWO";
    channels.c[9].config.label = "NINE";
    out.Start();
    Pass(1000);
    ASSERT_TRUE(Until([&] { return a->OpenConnections() == 1; }));
    Pass(1000);   // A gets its line
    EXPECT_EQ(a->Texts(), (std::vector<std::string>{"%1D%1S%85C%1JTWO%Z"}));
    Pass(100);    // nothing more for A, and B exists: closed
    EXPECT_TRUE(Until([&] { return a->OpenConnections() == 0; }));
    Pass(100);    // 100 ms after the close: the slot connects to B
    ASSERT_TRUE(Until([&] { return b->OpenConnections() == 1; }));
    Pass(1000);
    EXPECT_EQ(b->Texts(), (std::vector<std::string>{"%1D%1S%85C%1JNINE%Z"}));
    EXPECT_EQ(out.UmdLastChannel(1), 9);

    // B's connection closed once B had nothing left, since A exists; B's next change opens a
    // new one, and A's change after it brings the slot back to A.
    Pass(200);
    EXPECT_TRUE(Until([&] { return b->OpenConnections() == 0; }));
    channels.c[9].config.label = "NINE*";
    Pass(3000);
    EXPECT_EQ(b->Line("1", 1).text, "NINE*");
    channels.c[2].config.label = "TWO*";
    Pass(3000);
    EXPECT_EQ(a->Line("1", 1).text, "TWO*");
    EXPECT_EQ(a->Connections(), 2);
    EXPECT_EQ(b->Connections(), 2);
    EXPECT_EQ(a->Messages().size() + b->Messages().size(), 4u);
}

TEST_F(UmdRig, DisplaysSharingAnAddressShareTheConnectionWhateverTheirPortOrChannel) {
    auto sim = Display();
    ASSERT_TRUE(sim);
    Use(1, 1, *sim).Line[0] = qvx::kLineLabel;
    qvx::UmdDisplaySettings& other = Use(40, 4, *sim);
    other.TCPPort = "1";   // only used to open a connection
    other.Address = "2";
    other.Line[1] = qvx::kLineLabel;
    other.Protocol = qvx::kUmdEvertz;
    channels.c[1].config.label = "ONE";
    channels.c[40].config.label = "A LABEL THAT IS THIRTY-THREE LONG";
    out.Start();
    Pass(3000);
    EXPECT_EQ(sim->Connections(), 1);
    EXPECT_EQ(sim->Line("1", 1).text, "ONE");
    EXPECT_EQ(sim->Line("2", 2).text, "A LABEL THAT IS THIRTY-THREE LON");
}

TEST_F(UmdRig, AChangeThatComesBackBeforeItWentIsNotSent) {
    auto sim = Display();
    ASSERT_TRUE(sim);
    Use(3, 1, *sim).Line[0] = qvx::kLineStatus;
    channels.c[3].state.StatusText = "Stopped";
    out.Start();
    Pass(2500);
    ASSERT_EQ(sim->Messages().size(), 1u);
    // The display goes away; meanwhile the channel plays and stops again.
    sim->Refuse();
    sim->Drop();
    Pass(500);
    channels.c[3].state.StatusText = "Playing";
    Pass(1000);
    EXPECT_FALSE(out.Messages(3, 1).pending_line[0].empty());
    channels.c[3].state.StatusText = "Stopped";
    Pass(1000);
    EXPECT_FALSE(out.Messages(3, 1).AnyPending()) << "the display already shows Stopped";
    ASSERT_TRUE(sim->Listen());
    Pass(3000);
    EXPECT_EQ(sim->Messages().size(), 1u);
    EXPECT_EQ(sim->Line("1", 1).text, "Stopped");
}

TEST_F(UmdRig, ARefusedConnectionIsTriedAgainAndWhatWaitedGoesOnce) {
    auto sim = Display();
    ASSERT_TRUE(sim);
    Use(6, 1, *sim).Line[0] = qvx::kLineTimecode;
    channels.c[6].record.ChannelTimecode = qvx_test::TcValue("10:00:00;00");
    sim->Refuse();
    out.Start();
    Pass(5000);
    EXPECT_EQ(sim->Connections(), 0);
    channels.c[6].record.ChannelTimecode = qvx_test::TcValue("10:00:05;00");   // only the newest text waits
    ASSERT_TRUE(sim->Listen());
    Pass(3000);
    EXPECT_EQ(sim->Texts(), (std::vector<std::string>{"%1D%1S%85C%1J10:00:05;00%Z"}));

    // A display that drops the connection: reconnected when something is pending, and what it
    // had is not sent again.
    sim->Drop();
    Pass(3000);
    EXPECT_EQ(sim->Connections(), 1);
    channels.c[6].record.ChannelTimecode = qvx_test::TcValue("10:00:09;00");
    Pass(3000);
    EXPECT_EQ(sim->Connections(), 2);
    EXPECT_EQ(sim->Texts().size(), 2u);
    EXPECT_EQ(sim->Line("1", 1).text, "10:00:09;00");
}

TEST_F(UmdRig, ATextTheConnectionNeverTookStaysPendingAndGoesOnTheNextConnection) {
    auto sim = Display();
    ASSERT_TRUE(sim);
    Use(8, 1, *sim).Line[0] = qvx::kLineLabel;
    channels.c[8].config.label = "EIGHT";
    out.Start();
    Pass(1000);
    ASSERT_TRUE(Until([&] { return out.wsUMD(1).State() == platform::TcpState::Connected; }));
    // The display goes away under the connection before the slot's next tick: the write fails
    // (or the socket is found closed), and the text stays pending.
    sim->Refuse();
    sim->Drop();
    ASSERT_TRUE(Until([&] { return out.wsUMD(1).State() != platform::TcpState::Connected; }));
    Pass(1000);
    EXPECT_EQ(out.Messages(8, 1).pending_line[0], "%1D%1S%85C%1JEIGHT%Z");
    EXPECT_EQ(out.Messages(8, 1).sent_line[0], "");
    ASSERT_TRUE(sim->Listen());
    Pass(3000);
    EXPECT_EQ(sim->Texts(), (std::vector<std::string>{"%1D%1S%85C%1JEIGHT%Z"}));
    EXPECT_EQ(out.Messages(8, 1).sent_line[0], "%1D%1S%85C%1JEIGHT%Z");
}

TEST_F(UmdRig, DisplaysNoSlotServesAreNeverConnected) {
    auto sim = Display();
    ASSERT_TRUE(sim);
    Use(1, 1, *sim, 5).Line[0] = qvx::kLineLabel;   // card 5: no slot
    Use(2, 1, *sim).TCPPort = "0";
    settings.At(2, 1).Line[0] = qvx::kLineLabel;
    Use(3, 1, *sim).Protocol = 7;                    // unknown protocol: no lines
    settings.At(3, 1).Line[0] = qvx::kLineLabel;
    out.Start();
    Pass(4000);
    EXPECT_EQ(sim->Connections(), 0);
    EXPECT_TRUE(out.Messages(1, 1).AnyPending());
    EXPECT_FALSE(out.Messages(3, 1).AnyPending());
}

// A display whose address takes no connection and answers nothing (its listener's queue is full,
// so the system drops the attempts): the slot waits for it up to its limit, then serves the next
// display on the slot; the silent display's text waits.
TEST_F(UmdRig, ADisplayThatNeverAnswersTheConnectionHoldsItsSlotOnlyUpToTheLimit) {
    const qvx_test::SilentListener display;
    ASSERT_FALSE(display.address.empty());
    auto live = Display();
    ASSERT_TRUE(live);
    qvx::UmdDisplaySettings& dead = settings.At(1, 1);
    dead.NetworkCard = 1;
    dead.IPAddress = display.address;
    dead.TCPPort = display.port;
    dead.Line[0] = qvx::kLineLabel;
    Use(2, 1, *live).Line[0] = qvx::kLineLabel;
    channels.c[1].config.label = "SILENT";
    channels.c[2].config.label = "LIVE";
    out.Start();
    Pass(1000);   // the slot tries the silent display first (channel 1)
    EXPECT_EQ(out.wsUMD(1).State(), platform::TcpState::Connecting);
    Pass(qvx::kUmdConnectLimitMs + 3000);
    EXPECT_EQ(live->Line("1", 1).text, "LIVE");
    EXPECT_EQ(out.Messages(1, 1).pending_line[0], "%1D%1S%85C%1JSILENT%Z");
    out.Stop();
}
