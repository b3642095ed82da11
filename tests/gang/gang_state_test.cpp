// The gang's pure rules: the membership pills (each click and its keys), the pills' pictures,
// the window's one-channel-a-tick poll with its skip rule, and the countdown texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "forms/forms_control.h"
#include "gang/gang_state.h"
#include "server_link/server_command.h"

namespace qvx {
namespace {

// Without keys a pill toggles its own gang, and a member of the other gang moves over. Ctrl holds
// back the recorder pill but not the player pill, and it wins over Shift: with both held nothing
// changes on any channel.
TEST(GangPill, ClickChangesMembershipByPillAndKeys) {
    struct Row {
        const char* name;
        uint8_t before;
        GangPill pill;
        int shift;
        uint8_t after;
    };
    const int shift = platform::kShiftMask, ctrl = platform::kCtrlMask;
    const Row rows[] = {
        {"player pill on a non-member", kGangNone, GangPill::Player, 0, kGangPlayer},
        {"player pill on a recorder", kGangRecorder, GangPill::Player, 0, kGangPlayer},
        {"player pill on a player", kGangPlayer, GangPill::Player, 0, kGangNone},
        {"player pill with Ctrl", kGangNone, GangPill::Player, ctrl, kGangPlayer},
        {"recorder pill on a non-member", kGangNone, GangPill::Recorder, 0, kGangRecorder},
        {"recorder pill on a player", kGangPlayer, GangPill::Recorder, 0, kGangRecorder},
        {"recorder pill on a recorder", kGangRecorder, GangPill::Recorder, 0, kGangNone},
        {"recorder pill with Ctrl", kGangNone, GangPill::Recorder, ctrl, kGangNone},
        {"recorder pill with Ctrl+Shift", kGangPlayer, GangPill::Recorder, ctrl | shift, kGangPlayer},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        GangState g;
        g.GangMembership[7] = r.before;
        const std::vector<int> changed = ClickGangPill(g, r.pill, 7, r.shift);
        EXPECT_EQ(g.GangMembership[7], r.after);
        // The returned list names channels whose membership really changed, so a click without
        // effect returns an empty one.
        EXPECT_EQ(changed, r.before == r.after ? std::vector<int>{} : std::vector<int>{7});
    }
}

// The channel clicked, 5, gets no special treatment: with Shift the recorder rule runs over
// channels 1 to 96.
TEST(GangPill, ShiftOnARecorderPillTurnsEveryChannelByTheRecorderRule) {
    GangState g;
    g.GangMembership[2] = kGangPlayer;
    g.GangMembership[3] = kGangRecorder;
    g.GangMembership[90] = kGangRecorder;   // a row the 16-row layout hides
    const std::vector<int> changed = ClickGangPill(g, GangPill::Recorder, 5, platform::kShiftMask);
    // The recorder rule leaves no channel as it was (a non-member or player joins, a recorder
    // leaves), so all 96 are reported.
    EXPECT_EQ(changed.size(), 96u);
    EXPECT_EQ(g.GangMembership[1], kGangRecorder);
    EXPECT_EQ(g.GangMembership[2], kGangRecorder);   // a player becomes a recorder
    EXPECT_EQ(g.GangMembership[3], kGangNone);       // a recorder leaves
    EXPECT_EQ(g.GangMembership[90], kGangNone);
    EXPECT_EQ(g.GangMembership[96], kGangRecorder);
    EXPECT_EQ(g.GangMembership[0], kGangNone);       // entry 0 is no channel
    // Channels outside 1 to 96 are refused with an empty list.
    EXPECT_TRUE(ClickGangPill(g, GangPill::Player, 0, 0).empty());
    EXPECT_TRUE(ClickGangPill(g, GangPill::Player, 97, 0).empty());
}

TEST(GangPill, PicturesShowEachGang) {
    // Each row holds the membership, then the player pill's picture and the recorder pill's. Both
    // pills show 19 when the channel is not in their gang.
    const std::pair<uint8_t, std::pair<int, int>> rows[] = {
        {kGangNone, {19, 19}}, {kGangPlayer, {16, 19}}, {kGangRecorder, {19, 18}}};
    for (const auto& [m, pics] : rows) {
        EXPECT_EQ(PlayerPillPicture(m), pics.first) << int(m);
        EXPECT_EQ(RecorderPillPicture(m), pics.second) << int(m);
    }
}

using Sent = std::vector<std::pair<int, std::string>>;
// Records what the poll sends. The first callback tells the poll which channels are shown
// elsewhere, the second takes the request. A skipped tick leaves no entry, so an entry's position
// matches its tick only when nothing is skipped.
Sent RunTicks(GangPoll& poll, int ticks, const std::vector<int>& shown = {}) {
    Sent sent;
    for (int i = 0; i < ticks; ++i)
        poll.Tick([&](int n) { return std::find(shown.begin(), shown.end(), n) != shown.end(); },
                  [&](int n, std::string_view block) { sent.emplace_back(n, std::string(block)); });
    return sent;
}

TEST(GangPoll, OneChannelATickStatusThenTimecodeThenLoadedId) {
    const std::string status(server_command::kStatusSense), tc(server_command::kTimecodeSense),
        id(server_command::kLoadedIdRequest);
    GangPoll poll;
    // Three rounds of 96 ticks, and one tick more to see the fourth round begin with status again.
    const Sent sent = RunTicks(poll, 96 * 3 + 1);
    // Must hold before the rows below index up to entry 288.
    ASSERT_EQ(sent.size(), 96u * 3 + 1);
    struct Row { int tick; int channel; const std::string* block; };
    // The first and last tick of each round, where the channel wraps and the request changes.
    // Ticks count from 1, entries from 0.
    const Row rows[] = {{1, 1, &status}, {96, 96, &status}, {97, 1, &tc}, {192, 96, &tc},
                        {193, 1, &id},   {288, 96, &id},    {289, 1, &status}};
    for (const Row& r : rows) {
        SCOPED_TRACE("tick " + std::to_string(r.tick));
        EXPECT_EQ(sent[static_cast<size_t>(r.tick - 1)].first, r.channel);
        EXPECT_EQ(sent[static_cast<size_t>(r.tick - 1)].second, *r.block);
    }
    // Channel 1 had its status request at tick 289 and would get timecode next. Status again shows
    // that the restart resets the requests as well as the channel.
    poll.Restart();
    EXPECT_EQ(poll.Channel(), 0);
    EXPECT_EQ(RunTicks(poll, 1).front(), std::make_pair(1, status));
}

TEST(GangPoll, AChannelShownElsewhereCostsItsTickButNoRequest) {
    GangPoll poll;
    const Sent sent = RunTicks(poll, 96, {2, 50});
    EXPECT_EQ(sent.size(), 94u);
    for (const auto& [n, block] : sent) EXPECT_TRUE(n != 2 && n != 50) << n;
    // 96 ticks reach channel 96 although two sent nothing, so a skip does not pull the later
    // channels forward.
    EXPECT_EQ(poll.Channel(), 96);
    EXPECT_EQ(poll.Step(2), 0) << "the skipped channel keeps its next request";
    EXPECT_EQ(poll.Step(3), 1);
}

// A member's row shows the ID in its domain's form: the long ID where the domain keeps long IDs,
// the 8-byte ID elsewhere and for a channel whose setting names no domain.
TEST(GangRowId, FollowsTheDomainOfTheChannelsView) {
    ChannelLinkRecord record;
    record.ChannelOnline = true;
    // The length is given because the ID is padded with NULs, at which a plain literal would end.
    record.ChannelLoadedID = std::string("NEWS01\0\0", 8);
    record.ChannelLoadedID32 = "NEWS01 EVENING EDITION";
    // Left empty, but the view points at them, so they have to outlive it.
    ChannelState state{};
    ChannelReadings readings{};
    ClipInfoSlot clip{};
    ServerDomain long_ids, short_ids;
    long_ids.LongIDs = true;
    const std::string news01 = record.ChannelLoadedID;
    // The expected text has the NUL padding dropped and one blank added: NEWS01 and two NULs
    // become "NEWS01 ".
    struct Row { const char* name; const ServerDomain* domain; std::string id8; const char* id; };
    const Row rows[] = {
        {"long-ID domain", &long_ids, news01, "NEWS01 EVENING EDITION "},
        {"8-byte domain", &short_ids, news01, "NEWS01 "},
        {"no domain", nullptr, news01, "NEWS01 "},
        // The server's single-byte letter reads as the letter.
        {"8-byte domain, accented ID", &short_ids, std::string("CAF\xC9\0\0\0\0", 8), "CAFÉ "},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Just the 8-byte ID changes by row. The long ID stays on the record throughout, so a row
        // that took it wrongly would show it.
        record.ChannelLoadedID = r.id8;
        ChannelView v;
        v.channel = 1;
        v.record = &record;
        v.state = &state;
        v.readings = &readings;
        v.clip = &clip;
        v.domain = r.domain;
        EXPECT_EQ(GangRowOf(v, kGangPlayer).id, r.id);
    }
}

TEST(GangCountdown, TextsByStep) {
    const std::pair<int, const char*> rows[] = {{0, "Starting in 3"}, {1, "Starting in 2"}, {2, "Starting in 1"},
                                                {3, "Rolling"},       {7, ""}};
    // Step 7 is a change to an empty text, which clears the label; that differs from no change.
    for (const auto& [step, text] : rows) {
        EXPECT_TRUE(CountdownTextAt(step).changes) << step;
        EXPECT_EQ(CountdownTextAt(step).text, text) << step;
    }
    // No change here means that "Rolling" stays up from step 3 until step 7 clears it.
    for (int step : {4, 5, 6}) EXPECT_FALSE(CountdownTextAt(step).changes) << step;
}

}  // namespace
}  // namespace qvx
