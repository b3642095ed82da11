// What the digitizing run watches it acts on when the channel or the deck tells of a change, not a
// tick later: the deck cued with both channels cued, the recording seen and ended, the deck's
// servo lock lost. The ticks keep what the server and the deck see at their cadence. And the
// station's side of it: the digitizing subsystem passes the run the link's and the device link's
// notices, writes the link's records only through the link's named commands, and finds the decks
// and the confirmed kill date through roles.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "core/device_link_protocol.h"
#include "devices/deck/vtr_panel_blocks.h"
#include "list_views/list_view_roles.h"
#include "server_link/reply_decoders.h"
#include "server_link/server_link.h"
#include "tests/digitize/digitize_fake_site.h"
#include "tests/digitize/digitize_station.h"
#include "server_link/link_records.h"

namespace digitize_test {
namespace {

using V = std::vector<std::string>;
namespace ds = qvx::dig_state;

// The scripted station, keeping who watches what.
struct WatchingSite : FakeSite {
    using FakeSite::FakeSite;
    void WatchChannel(int channel, qvx::ChannelObserver&) override { channels_watched.insert(channel); }
    void WatchDeck(int vtr, qvx::DeviceObserver&) override { decks_watched.insert(vtr); }
    void StopWatching(qvx::ChannelObserver&, qvx::DeviceObserver&) override {
        channels_watched.clear();
        decks_watched.clear();
    }
    std::set<int> channels_watched;
    std::set<int> decks_watched;
};

struct EventRig {
    EventRig() { run.timeDIG.SetInterval(500); }
    void Advance(int ms) { clock.Advance(std::chrono::milliseconds(ms)); }
    // Started, every ID accepted, and the row on until the state `state` (by ticks).
    void StartUntil(int state) {
        run.Start();
        for (int i = 0; i < 20 && run.timeID.Enabled(); ++i) {
            Advance(i == 0 ? 1 : 500);
            for (auto& c : site.conv)
                if (!c.ChannelIdReplyReceived) c.ChannelIdReplyReceived = true, c.ChannelIdAccepted = true;
        }
        for (int i = 0; i < 60 && rows.Status(1) != std::to_string(state); ++i) {
            Advance(500);
            for (auto& c : site.conv) c.ChannelPrepareAcknowledged = true;
        }
        ASSERT_EQ(rows.Status(1), std::to_string(state));
        (void)site.Take();
    }

    platform::ManualClock clock;
    platform::EventLoop loop{clock};
    WatchingSite site{loop};
    FakeRows rows;
    FakeView view;
    qvx::DigitizeRun run{loop, site, rows, view};
};

TEST(DigitizeRunWatch, WatchesItsChannelsAndDeckOnlyWhileItRuns) {
    EventRig r;
    r.site.channels[1].protect_server = 2;
    r.site.channels[1].protect_record = 4;   // On Digitize View Only
    r.rows.Add("1", "AB", "10:00:10;00", "10:00:20;00", "00:00:10;00");
    EXPECT_TRUE(r.site.channels_watched.empty());
    r.run.Start();
    EXPECT_EQ(r.site.channels_watched, std::set<int>({1, 2}));
    EXPECT_EQ(r.site.decks_watched, std::set<int>({3}));
    r.run.StopAll(false);
    EXPECT_TRUE(r.site.channels_watched.empty());
    EXPECT_TRUE(r.site.decks_watched.empty());
}

TEST(DigitizeRunWatch, TheDeckCuedMovesTheRowOnWhenItIsTold) {
    EventRig r;
    r.rows.Add("1", "AB", "10:00:10;00", "10:00:20;00", "00:00:10;00");
    r.StartUntil(ds::kWaitCue);
    r.site.channels[1].cued = true;
    r.site.deck.cue_complete = true;
    r.run.DeviceChanged(qvx::kDeviceKindVtr, 3, qvx::DeviceChange::Status);
    EXPECT_EQ(r.rows.Status(1), std::to_string(ds::kPollFirst)) << "no tick needed";
    EXPECT_EQ(r.view.status, "VTR Cued for ID: AB");
    EXPECT_EQ(r.view.cue_time, "");
    EXPECT_FALSE(r.run.timeTIMEOUT.Enabled()) << "the count-down ends with the cue";
    EXPECT_TRUE(r.site.Take().empty()) << "a notice sends nothing: the polls keep the tick's cadence";
    r.Advance(500);   // the next tick sends the first time-sense round
    EXPECT_EQ(r.site.Take(), V({"VTR3 61 0C 03 70 /5", "SV1 61 0C 03 /0", "SV1 C0 03 /0"}));
}

TEST(DigitizeRunWatch, NoticesOfOtherDecksChannelsOrChangesDoNothing) {
    struct Case {
        const char* name;
        bool deck;   // a deck's notice, else a channel's
        int which;
        int what;    // DeviceChange or ChannelChange bits
    };
    const Case cases[] = {
        {"another deck", true, 4, static_cast<int>(qvx::DeviceChange::Status)},
        {"the deck's time code only", true, 3, static_cast<int>(qvx::DeviceChange::Timecode)},
        {"another channel", false, 5, static_cast<int>(qvx::ChannelChange::Transport)},
        {"the channel's meters", false, 1, static_cast<int>(qvx::ChannelChange::Meters)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventRig r;
        r.rows.Add("1", "AB", "10:00:10;00", "10:00:20;00", "00:00:10;00");
        r.StartUntil(ds::kWaitCue);
        r.site.channels[1].cued = true;
        r.site.deck.cue_complete = true;
        if (c.deck) r.run.DeviceChanged(qvx::kDeviceKindVtr, c.which, static_cast<qvx::DeviceChange>(c.what));
        else r.run.ChannelChanged(c.which, static_cast<qvx::ChannelChange>(c.what));
        EXPECT_EQ(r.rows.Status(1), std::to_string(ds::kWaitCue));
    }
}

// Rolled, the record sent, and the channel recording once told: the row records, a tape-time
// row's stripe is armed.
void RecordUntilSeen(EventRig& r) {
    r.view.ndf = true;
    r.rows.Add("1", "AB", "10:00:10;00", "10:00:20;00", "00:00:10;00");
    r.site.deck.cue_complete = true;
    r.site.channels[1].cued = true;
    r.StartUntil(ds::kHandshake);
    r.site.preroll_step = 2;
    r.run.timeDIG_Timer();
    r.Advance(qvx::kRecordDelayMs);
    ASSERT_FALSE(r.run.RecordPending());
    r.Advance(100);
    (void)r.site.Take();
    r.site.channels[1].recording = true;
    r.run.ChannelChanged(1, qvx::ChannelChange::Transport);
}

TEST(DigitizeRunWatch, TheRecordingSeenAndEndedAsTheChannelTellsIt) {
    EventRig r;
    RecordUntilSeen(r);
    EXPECT_EQ(r.rows.Status(1), std::to_string(ds::kRecording));
    EXPECT_EQ(r.view.status, "Digitizing ID: AB");
    EXPECT_TRUE(r.run.timeStripe.Enabled()) << "the tape's time is stamped a second later";
    (void)r.site.Take();
    r.site.channels[1].recording = false;
    r.run.ChannelChanged(1, qvx::ChannelChange::Transport);
    EXPECT_EQ(r.rows.Status(1), std::to_string(ds::kDeckStop));
    EXPECT_TRUE(r.site.Take().empty()) << "the deck's stop follows at the tick";
}

TEST(DigitizeRunWatch, TheServoLostStopsBothEndsWhenTheDeckTellsIt) {
    EventRig r;
    RecordUntilSeen(r);
    (void)r.site.Take();
    r.site.deck.servo_lock = false;
    r.run.DeviceChanged(qvx::kDeviceKindVtr, 3, qvx::DeviceChange::Status | qvx::DeviceChange::Shown);
    EXPECT_EQ(r.site.Take(), V({"SV1 20 00 /0", "VTR3 20 00 20 /0"}));
    EXPECT_EQ(r.rows.Status(1), std::to_string(ds::kFailed));
    EXPECT_EQ(r.rows.Cell(1, 2), qvx::dig_text::kServoProblem);
}

// --- The station's side ----------------------------------------------------------------------------

struct CountingObservers : qvx::ChannelObserver, qvx::DeviceObserver {
    void ChannelChanged(int channel, qvx::ChannelChange) override { channels.push_back(channel); }
    void DeviceChanged(int, int device, qvx::DeviceChange) override { decks.push_back(device); }
    std::vector<int> channels, decks;
};

TEST(DigitizingSite, PassesTheLinksNoticesUntilTheRunStopsWatching) {
    DigitizeStation s;
    CountingObservers o;
    qvx::ChannelEvents& channels = s.t.st->decoders().Events();
    qvx::DeviceEvents& decks = s.dl->link().Events();
    s.dig->WatchChannel(7, o);
    s.dig->WatchDeck(11, o);
    channels.Raise(7, qvx::ChannelChange::Transport);
    channels.Raise(8, qvx::ChannelChange::Transport);
    decks.Raise(qvx::kDeviceKindVtr, 11, qvx::DeviceChange::Status);
    decks.Raise(qvx::kDeviceKindVtr, 12, qvx::DeviceChange::Status);
    EXPECT_EQ(o.channels, std::vector<int>({7}));
    EXPECT_EQ(o.decks, std::vector<int>({11}));
    s.dig->StopWatching(o, o);
    channels.Raise(7, qvx::ChannelChange::Transport);
    decks.Raise(qvx::kDeviceKindVtr, 11, qvx::DeviceChange::Status);
    EXPECT_EQ(o.channels.size(), 1u);
    EXPECT_EQ(o.decks.size(), 1u);
    EXPECT_FALSE(channels.Watched(7));
}

TEST(DigitizingSite, ChangesTheLinksRecordsThroughItsNamedCommands) {
    DigitizeStation s;
    qvx::ServerLink& link = s.t.st->link();
    s.dig->SetRecordDuration(4, "00:00:42;00");
    const qvx::ChannelLinkRecord* r = std::as_const(link).Channel(4);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->ChannelRecordDuration, "00:00:42;00");
    qvx::LinkRecords::Channel(link, 4)->ChannelCachedID = "CACHED";   // set-up: the link cached a clip's ID
    s.dig->ClearCachedID(4);
    EXPECT_EQ(r->ChannelCachedID, "");
    s.dig->SetRecordDuration(200, "00:00:01;00");   // no such channel: nothing happens
    s.dig->ClearCachedID(-1);
}

TEST(DigitizingSite, FindsTheDecksAndPlaysTheConfirmedKillDateThroughRoles) {
    DigitizeStation s;
    EXPECT_EQ(s.dig->Decks(), s.t.st->roles().Find<qvx::DigitizingDecks>());
    ASSERT_NE(s.dig->Decks(), nullptr);
    EXPECT_EQ(s.dig->Link(), &s.dl->link());
    auto* kill = s.t.st->roles().Find<qvx::ConfirmedKillDate>();
    ASSERT_NE(kill, nullptr);
    EXPECT_EQ(kill->LastConfirmedKillDate(), "");
    s.dig->LastKillDate = "07/07/2027";
    EXPECT_EQ(kill->LastConfirmedKillDate(), "07/07/2027");
    // A deck without a tape-deck view of its number pauses in shuttle; one with a view in its
    // view's mode, shuttle when none was set, which it then becomes.
    EXPECT_EQ(s.dig->Decks()->DeckPauseKnobMode(11), qvx::kVtrKnobShuttle);
    EXPECT_EQ(s.dig->Decks()->DeckPauseKnobMode(3), qvx::kVtrKnobShuttle);
}

TEST(DigitizingSite, WithoutTheDeviceLinkTheDecksAreNotThere) {
    station_test::TestStation t;
    t.Create();
    auto* dig = &t.st->AddSubsystem(std::make_unique<qvx::Digitizing>());
    t.Start();
    EXPECT_EQ(dig->Decks(), nullptr);
    EXPECT_EQ(dig->Link(), nullptr);
    dig->SendDeckCommand(3, qvx::vtr_block::kPlay, 0);   // nothing to send it to: nothing happens
    EXPECT_TRUE(dig->Deck(3).timecode.IsBlank());
}

}  // namespace
}  // namespace digitize_test
