// The controller's poll and display: bytes from the controller to the routines they call (newest
// message of a read, each key's newest message of it, the one-second debounce, jog position and its wrap,
// both shuttle tables), and the display bytes the station writes (device label, time code form,
// label forms, idle text, no repeat of an unchanged refresh).
#include <gtest/gtest.h>

#include "devices/controller/search_knob_messages.h"
#include "tests/devices/controller/controller_fixture.h"

namespace qvx {
namespace {

TEST(SearchKnobPoll, BytesOfOneReadToTheCallsTheyMake) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<KnobCall> calls;
    };
    const std::vector<Case> cases = {
        {"two jog steps: only the newest", KnobBytes({0x81, 0x05, 0x81, 0x07}), {WheelCall(1, 4, true, 7)}},
        {"a key, then a lone shuttle marker", KnobBytes({0x80, 0x4F, 0x82}), {KeyCall(1, 4, 0)}},
        {"a key sharing the read with a jog step is handled too", KnobBytes({0x80, 0x48, 0x81, 0x03}),
         {KeyCall(1, 4, 1), WheelCall(1, 4, true, 3)}},
        {"a jog step, then a key: both", KnobBytes({0x81, 0x05, 0x80, 0x4F}),
         {WheelCall(1, 4, true, 5), KeyCall(1, 4, 0)}},
        {"two jog steps and a key: the newer step and the key", KnobBytes({0x81, 0x05, 0x81, 0x06, 0x80, 0x48}),
         {WheelCall(1, 4, true, 6), KeyCall(1, 4, 1)}},
        {"two keys in one read, both handled", KnobBytes({0x80, 0x48, 0x80, 0x49}), {KeyCall(1, 4, 1), KeyCall(1, 4, 2)}},
        {"two repeat codes of one key: run once", KnobBytes({0x80, 0x08, 0x80, 0x08}), {KeyCall(1, 4, 1)}},
        {"a press and a repeat of one key: run once", KnobBytes({0x80, 0x48, 0x80, 0x08}), {KeyCall(1, 4, 1)}},
        {"one key's repeats around a jog step: the step, then the key once",
         KnobBytes({0x80, 0x08, 0x81, 0x03, 0x80, 0x08}), {WheelCall(1, 4, true, 3), KeyCall(1, 4, 1)}},
        {"one key's repeats, then a jog step: the key once, then the step",
         KnobBytes({0x80, 0x08, 0x80, 0x08, 0x81, 0x03}), {KeyCall(1, 4, 1), WheelCall(1, 4, true, 3)}},
        {"two jog +1 codes: one step", KnobBytes({0x80, 0x11, 0x80, 0x11}), {WheelCall(1, 4, true, 1)}},
        {"a shuttle move after a jog step: only the shuttle", KnobBytes({0x81, 0x02, 0x82, 0x0A}),
         {WheelCall(1, 4, false, 5)}},
        {"key code 0x10", KnobBytes({0x80, 0x10}), {}},
        {"key code 0x50", KnobBytes({0x80, 0x50}), {}},
        {"key code 0x30", KnobBytes({0x80, 0x30}), {}},
        {"code 17: one jog step", KnobBytes({0x80, 0x11}), {WheelCall(1, 4, true, 1)}},
        {"code 81: the shuttle's centre", KnobBytes({0x80, 0x51}), {WheelCall(1, 4, false, 1)}},
        {"no marker", KnobBytes({0x10, 0x20}), {}},
        {"a jog step of 0", KnobBytes({0x81, 0x00}), {WheelCall(1, 4, true, 0)}},
        {"jog back one", KnobBytes({0x81, 0x7F}), {WheelCall(1, 4, true, -1)}},
        {"a jog data byte above 127 is no step", KnobBytes({0x81, 0xC0}), {}},
        {"a marker as the last byte's data is no message", KnobBytes({0x81, 0x81}), {}},
        {"a shuttle data byte above 127 is no position", KnobBytes({0x82, 0xFF}), {}},
        {"every key of the table", KnobBytes({0x80, 0x4F, 0x80, 0x52}), {KeyCall(1, 4, 0), KeyCall(1, 4, 19)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KnobRig r;
        r.Drive(1, 4);
        r.Send(c.bytes);
        EXPECT_EQ(r.Take(), c.calls);
    }
}

// With nothing to send and nothing to read the poll rests (an idle station is not woken twenty
// times a second for it), and what wakes it is taken on the tick of its 50 ms grid it would have
// taken running: a display refresh and a message from the controller come on the same tick as
// before, never between ticks.
TEST(SearchKnobPoll, RestsWhileATickWouldChangeNothingAndKeepsToItsGrid) {
    KnobRig r;
    r.site.channel_tc = "10:00:00:00";
    r.Drive(kActiveDeviceChannel, 1);
    r.Tick();   // 50 ms: the display shows the channel
    r.AwaitDisplayWrites(1);
    r.sim.ClearDisplayWrites();
    EXPECT_TRUE(r.knob.PollResting());
    r.clock.Advance(std::chrono::milliseconds(1187));   // 1237 ms
    r.Settle();
    EXPECT_TRUE(r.knob.PollResting());
    const std::optional<int64_t> next = r.loop.NextDeadline();
    EXPECT_TRUE(!next || *next > 1300) << *next;
    EXPECT_TRUE(r.sim.DisplayWrites().empty());

    // The time code moves at 1237 ms: the refresh goes out on the 1250 ms tick.
    r.site.channel_tc = "10:00:01:00";
    r.clock.Advance(std::chrono::milliseconds(12));
    r.Settle();
    EXPECT_TRUE(r.sim.DisplayWrites().empty()) << "between ticks";
    r.clock.Advance(std::chrono::milliseconds(1));
    r.AwaitDisplayWrites(1);
    EXPECT_EQ(r.clock.NowMs(), 1250);

    // A jog step from the controller at 1307 ms is handled on the 1350 ms tick.
    r.clock.Advance(std::chrono::milliseconds(57));
    r.Settle();
    EXPECT_TRUE(r.knob.PollResting());
    r.sim.SendRaw(KnobBytes({0x81, 0x02}));
    r.Settle();
    r.clock.Advance(std::chrono::milliseconds(42));
    r.Settle();
    EXPECT_TRUE(r.Take().empty()) << "between ticks";
    r.clock.Advance(std::chrono::milliseconds(1));
    EXPECT_EQ(r.Take(), std::vector<KnobCall>{WheelCall(kActiveDeviceChannel, 1, true, 2)});
    EXPECT_EQ(r.clock.NowMs(), 1350);
    EXPECT_TRUE(r.knob.PollResting());
}

TEST(SearchKnobPoll, OneByteWaitsForTheNext) {
    KnobRig r;
    r.Drive(2, 3);
    r.Send(KnobBytes({0x81}));
    EXPECT_TRUE(r.Take().empty());
    EXPECT_EQ(r.port.BufferedCount(), 1) << "the byte stays in the port's buffer";
    r.Send(KnobBytes({0x04}));
    EXPECT_EQ(r.Take(), std::vector<KnobCall>{WheelCall(2, 3, true, 4)});
}

// A message whose marker is the last byte of one poll's read and whose data byte is the first of
// the next (the wheel turning, the tick falling between the two bytes) is read whole with the next
// read: a key pressed while the wheel turns is not lost to the tick that cut it.
TEST(SearchKnobPoll, AMessageCutBetweenTwoReadsIsReadWhole) {
    struct Case {
        const char* name;
        std::string first, second;
        std::vector<KnobCall> after_first, after_second;
    };
    const std::vector<Case> cases = {
        {"a key cut after a jog step", KnobBytes({0x81, 0x03, 0x80}), KnobBytes({0x4F, 0x81, 0x02}),
         {WheelCall(1, 4, true, 3)}, {KeyCall(1, 4, 0), WheelCall(1, 4, true, 2)}},
        {"a shuttle move cut after a key, its data byte alone", KnobBytes({0x80, 0x4F, 0x82}), KnobBytes({0x05}),
         {KeyCall(1, 4, 0)}, {WheelCall(1, 4, false, 3)}},
        {"a jog step cut after a key", KnobBytes({0x80, 0x48, 0x81}), KnobBytes({0x7F}),
         {KeyCall(1, 4, 1)}, {WheelCall(1, 4, true, -1)}},
        {"a lone marker followed by a whole message is no message", KnobBytes({0x81, 0x05, 0x81}),
         KnobBytes({0x80, 0x4F}), {WheelCall(1, 4, true, 5)}, {KeyCall(1, 4, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KnobRig r;
        r.Drive(1, 4);
        r.Send(c.first);
        EXPECT_EQ(r.Take(), c.after_first);
        r.Send(c.second);
        EXPECT_EQ(r.Take(), c.after_second);
    }
}

TEST(SearchKnobPoll, KeyDebounceHoldsRepeatsForOneSecond) {
    KnobRig r;
    r.Drive(1, 1);
    r.Send(KnobBytes({0x80, 0x4F}));   // key 1 pressed
    r.clock.Advance(std::chrono::milliseconds(450));
    r.Send(KnobBytes({0x80, 0x0F}));   // its repeat, half a second later
    EXPECT_EQ(r.Take(), std::vector<KnobCall>{KeyCall(1, 1, 0)});
    r.clock.Advance(std::chrono::milliseconds(1500));
    r.Send(KnobBytes({0x80, 0x4F}));
    r.clock.Advance(std::chrono::milliseconds(1450));
    r.Send(KnobBytes({0x80, 0x0F}));   // 1.5 s after the press
    EXPECT_EQ(r.Take(), (std::vector<KnobCall>{KeyCall(1, 1, 0), KeyCall(1, 1, 0)}));
    // Repeats alone, each in its own tick, run every time.
    r.Send(KnobBytes({0x80, 0x0F}));
    r.Send(KnobBytes({0x80, 0x0F}));
    EXPECT_EQ(r.Take(), (std::vector<KnobCall>{KeyCall(1, 1, 0), KeyCall(1, 1, 0)}));
    // Another key's repeat is not held by the debounce of the first.
    r.Send(KnobBytes({0x80, 0x4F}));
    r.Send(KnobBytes({0x80, 0x08}));
    EXPECT_EQ(r.Take(), (std::vector<KnobCall>{KeyCall(1, 1, 0), KeyCall(1, 1, 1)}));
}

TEST(SearchKnobPoll, NothingDrivenStillMovesJogAndDebounce) {
    KnobRig r;
    r.Send(KnobBytes({0x80, 0x4F}));
    EXPECT_TRUE(r.knob.DebounceRunning());
    EXPECT_EQ(r.knob.state().LastKey, 0);
    const int before = r.knob.state().JogPosition;
    r.Send(KnobBytes({0x81, 0x03}));
    EXPECT_EQ(r.knob.state().JogPosition, before + 6);
    // The routines are called with kind 0; the station's side calls nobody for it.
    for (const KnobCall& c : r.Take()) EXPECT_EQ(c.kind, 0);
}

TEST(SearchKnobPoll, JogPositionWrapsToOneAndEighty) {
    struct Case {
        int from, value, to;
    };
    for (const Case c : {Case{79, 1, 1}, Case{2, 126, 80}, Case{10, 5, 20}, Case{40, 120, 24}, Case{78, 1, 80},
                         Case{40, 0xC0, 40}, Case{80, 0xFF, 80}}) {
        SCOPED_TRACE(std::to_string(c.from) + " + " + std::to_string(c.value));
        KnobRig r;
        r.knob.state().JogPosition = static_cast<int16_t>(c.from);
        r.Send(KnobBytes({0x81, c.value}));
        EXPECT_EQ(r.knob.state().JogPosition, c.to);
    }
}

TEST(SearchKnobPoll, ShuttleTablesOfBothModels) {
    struct Case {
        int type, value, position;   // position 0: ignored
    };
    const std::vector<Case> cases = {
        {1, 0, 1},   {1, 3, 2},    {1, 14, 6},   {1, 40, 10},  {1, 41, 0},   {1, 60, 0},   {1, 89, 0},
        {1, 90, 12}, {1, 102, 13}, {1, 118, 17}, {1, 127, 20}, {2, 0, 1},    {2, 1, 2},    {2, 7, 7},
        {2, 13, 10}, {2, 14, 0},   {2, 60, 0},   {2, 115, 0},  {2, 116, 12}, {2, 122, 15}, {2, 127, 20},
        {3, 0, 0},   {3, 14, 0},   {0, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SearchKnobShuttlePosition(c.type, c.value), c.position) << "type " << c.type << " value " << c.value;
        // The simulator's ring values land on the positions the station expects.
    }
    for (int model = 1; model <= 2; ++model) {
        for (int ring = -9; ring <= 9; ++ring) {
            const int expected = ring >= 0 ? ring + 1 : 21 + ring;
            EXPECT_EQ(SearchKnobShuttlePosition(model, SearchKnobSim::ShuttleValue(model, ring)), expected)
                << "model " << model << " ring " << ring;
        }
    }
    // On the line: type 3 ignores the shuttle, keys and jog still work.
    KnobRig r(3);
    r.Drive(1, 1);
    r.Send(KnobBytes({0x82, 0x05}));
    r.Send(KnobBytes({0x81, 0x01}));
    r.Send(KnobBytes({0x80, 0x4F}));
    EXPECT_EQ(r.Take(), (std::vector<KnobCall>{WheelCall(1, 1, true, 1), KeyCall(1, 1, 0)}));
    KnobRig q(2);
    q.Drive(2, 5);
    q.sim.Shuttle(-1);
    q.Tick();
    EXPECT_EQ(q.Take(), std::vector<KnobCall>{WheelCall(2, 5, false, 20)});
}

TEST(SearchKnobPoll, TheSimulatorsKeysReachTheirIndexes) {
    KnobRig r;
    r.Drive(3, 2);
    for (int key = 1; key <= 20; ++key) {
        r.sim.PressKey(key);
        r.Tick();
        r.clock.Advance(std::chrono::milliseconds(1100));
    }
    std::vector<KnobCall> want;
    for (int k = 0; k < 20; ++k) want.push_back(KeyCall(3, 2, k));
    EXPECT_EQ(r.Take(), want);
}

TEST(SearchKnobDisplay, RefreshFormsPerKind) {
    const std::string tc = "10:00:00;00";
    struct Case {
        const char* name;
        int kind;
        bool tc_mode;
        std::string label;
        std::string shown;   // "" : nothing written
    };
    const std::vector<Case> cases = {
        {"channel, time code", 1, true, "SV-1", "  10:00:00;00   "},
        {"channel, label of 4", 1, false, "SV-1", "SV-1 10:00:00;00"},
        {"channel, label of 5", 1, false, "SV-12", "SV-1210:00:00;00"},
        {"channel, label of 6", 1, false, "Studio", "Studio          "},
        {"channel, label of 20", 1, false, "A long channel label", "A long channel l"},
        // Labels are held as UTF-8; the display shows bytes of the Windows code page, counted
        // and cut as characters ("?" where the code page has no such letter).
        {"channel, accented label of 4", 1, false, "St\xC3\xBC" "1", "St\xFC" "1 10:00:00;00"},
        {"deck, Cyrillic label", 2, false, "\xD0\xA1\xD1\x82\xD1\x83\xD0\xB4\xD0\xB8\xD1\x8F 9",
         "?????? 9        "},
        {"deck, long accented label", 2, false, "Caf\xC3\xA9 \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
         "Caf\xE9 \xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9"},
        {"deck, time code", 2, true, "Deck 3", "  10:00:00;00   "},
        {"deck, label", 2, false, "Deck 3", "Deck 3          "},
        {"processing amplifier", 4, false, "Proc 2", "Proc 2          "},
        {"router: nothing", 3, false, "", ""},
        {"converter: nothing", 5, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KnobRig r;
        r.site.channel_label = c.label;
        r.site.vtr_label = c.label;
        r.site.proc_label = c.label;
        r.site.channel_tc = tc;
        r.site.vtr_tc = tc;
        r.knob.state().ServerTimecodeMode = c.tc_mode;
        r.knob.state().VtrTimecodeMode = c.tc_mode;
        r.Drive(c.kind, 1);
        r.Tick();
        r.Tick();
        if (c.shown.empty()) {
            EXPECT_TRUE(r.sim.DisplayWrites().empty());
            continue;
        }
        r.AwaitDisplayWrites(1);
        r.Tick();
        EXPECT_EQ(r.sim.DisplayWrites(), std::vector<std::string>{c.shown}) << "sent once, not again while unchanged";
        EXPECT_EQ(r.sim.StrayBytes(), 0u);
    }
}

TEST(SearchKnobDisplay, NoTimecodeYetWritesNothingInTimecodeMode) {
    KnobRig r;
    r.knob.state().ServerTimecodeMode = true;
    r.Drive(1, 1);
    r.Tick();
    EXPECT_TRUE(r.sim.DisplayWrites().empty());
    r.site.channel_tc = "00:00:01;02";
    r.Tick();
    r.site.channel_tc = "00:00:01;03";
    r.Tick();
    r.Tick();
    r.AwaitDisplayWrites(2);
    EXPECT_EQ(r.sim.DisplayWrites(), (std::vector<std::string>{"  00:00:01;02   ", "  00:00:01;03   "}));
}

TEST(SearchKnobDisplay, ALabelLineGoesOutEvenWhenEqualAndLeavesTheLastRefresh) {
    KnobRig r;
    r.Drive(4, 2);
    r.Tick();
    r.AwaitDisplayWrites(1);
    ASSERT_EQ(r.sim.DisplayWrites().size(), 1u);
    const std::string last = r.knob.state().LastDisplay;
    r.knob.UpdateSearchKnobDisplay(SearchKnobDisplayLine("Proc 2"));
    r.Settle();
    r.AwaitDisplayWrites(2);
    EXPECT_EQ(r.sim.DisplayWrites().size(), 2u) << "the same text is sent again";
    EXPECT_EQ(r.knob.state().LastDisplay, last);
    r.Tick();
    EXPECT_EQ(r.sim.DisplayWrites().size(), 2u);
}

TEST(SearchKnobDisplay, ReleaseWritesTheIdleTextAndDrivesNothing) {
    KnobRig r;
    r.Drive(1, 3);
    r.knob.ReleaseSearchKnob();
    r.Settle();
    r.AwaitDisplay("   TARSEL QVX   ");
    EXPECT_EQ(r.knob.state().DeviceKind, 0);
    EXPECT_EQ(r.knob.state().Device, 0);
    EXPECT_EQ(r.sim.Display(), "   TARSEL QVX   ");
    EXPECT_EQ(r.knob.state().LastDisplay, "");
}

TEST(SearchKnobDisplay, SwitchedOffWritesNothing) {
    KnobRig r;
    r.general.SearchKnobEnabled = false;
    r.Drive(1, 1);
    r.knob.ReleaseSearchKnob();
    r.knob.UpdateSearchKnobDisplay(SearchKnobDisplayLine("X"));
    r.Tick();
    EXPECT_TRUE(r.sim.DisplayWrites().empty());
    EXPECT_EQ(r.knob.state().DeviceKind, 1) << "the release does nothing while switched off";
    r.general.SearchKnobEnabled = true;
    r.general.SearchKnobPortFailed = true;
    r.knob.ReleaseSearchKnob();
    r.Tick();
    EXPECT_TRUE(r.sim.DisplayWrites().empty());
}

// A controller the station does not use drives nothing even while its port is open: its keys
// and wheel run no routine, then or once it is used again.
TEST(SearchKnobPoll, ANotUsedControllerRunsNothing) {
    struct Case { const char* name; bool enabled; bool port_failed; };
    const Case cases[] = {{"switched off", false, false}, {"its port failed for the run", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KnobRig r;
        r.Drive(1, 4);
        r.general.SearchKnobEnabled = c.enabled;
        r.general.SearchKnobPortFailed = c.port_failed;
        r.Send(KnobBytes({0x80, 0x4F, 0x81, 0x05}));
        EXPECT_EQ(r.Take(), std::vector<KnobCall>{});
        r.general.SearchKnobEnabled = true;
        r.general.SearchKnobPortFailed = false;
        r.Tick();
        EXPECT_EQ(r.Take(), std::vector<KnobCall>{});
        r.Send(KnobBytes({0x80, 0x48}));
        EXPECT_EQ(r.Take(), std::vector<KnobCall>{KeyCall(1, 4, 1)});
    }
}

TEST(SearchKnobMessages, MessagesOfARead) {
    using M = SearchKnobReadMessage;
    EXPECT_EQ(SearchKnobMessagesOfRead(KnobBytes({0x80, 0x48, 0x81, 0x02, 0x80, 0x49, 0x81, 0x05})),
              (std::vector<M>{{0x80, 0x48}, {0x80, 0x49}, {0x81, 0x05}}));
    EXPECT_EQ(SearchKnobMessagesOfRead(KnobBytes({0x82, 0x01, 0x80, 0x48, 0x81, 0x02, 0x80, 0x49})),
              (std::vector<M>{{0x80, 0x48}, {0x81, 0x02}, {0x80, 0x49}}));
    EXPECT_TRUE(SearchKnobMessagesOfRead(KnobBytes({0x10, 0x20})).empty());
    EXPECT_TRUE(SearchKnobMessagesOfRead(KnobBytes({0x80})).empty());
    EXPECT_EQ(SearchKnobMessagesOfRead(KnobBytes({0x80, 0x81, 0x05})), (std::vector<M>{{0x81, 0x05}}))
        << "a marker is no key code";
}

TEST(SearchKnobMessages, NewestMessageFinder) {
    struct Case {
        std::string in, out;
    };
    for (const Case& c : std::vector<Case>{
             {"", ""},
             {KnobBytes({0x80}), KnobBytes({0x80})},
             {KnobBytes({0x80, 0x01}), KnobBytes({0x80, 0x01})},
             {KnobBytes({0x81, 0x05, 0x81, 0x07}), KnobBytes({0x81, 0x07})},
             {KnobBytes({0x80, 0x4F, 0x82}), KnobBytes({0x80, 0x4F})},
             {KnobBytes({0x01, 0x02, 0x03}), KnobBytes({0x01, 0x02, 0x03})},
             {KnobBytes({0x82, 0x81}), KnobBytes({0x82, 0x81})},
         }) {
        EXPECT_EQ(std::string(FindSearchKnobMessage(c.in)), c.out);
    }
}

}  // namespace
}  // namespace qvx
