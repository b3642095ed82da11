// The channel panels' soft menu against the video-server simulator on the manual clock: the pages
// and captions each button shows, the blocks each entry sends to the channel and its protect
// partner, the refusals (privilege, key lock, a channel locked by another
// application, a missing clip, marks outside the clip) and presses made within 250 ms of each
// other on one panel and on two.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "channel_views/channel_menu.h"
#include "server_link/reply_follow_up.h"
#include "tests/server_link/conversation_station.h"
#include "tests/support/timecode_values.h"
#include "server_link/link_records.h"

namespace qvx {
namespace {

// A time code as the station keeps it, from its text.
using qvx_test::TcValue;


using VC = ViewControl;

struct MenuPanel : ChannelMenuPanel {
    std::array<std::string, 7> menu;
    std::array<int, 7> pictures{};
    std::map<VC, std::string> captions;
    void SetMenuCaption(int i, std::string_view t) override { menu.at(static_cast<size_t>(i)) = std::string(t); }
    void SetMenuPicture(int b, int p) override { pictures.at(static_cast<size_t>(b)) = p; }
    std::string Caption(VC c) const override {
        auto it = captions.find(c);
        return it == captions.end() ? std::string() : it->second;
    }
    // The panel's time codes as their captions show them (an empty caption is a blank value).
    Timecode ShownTimecode(VC c) const override {
        const std::string t = Caption(c);
        return t.empty() ? Timecode::Blank(VideoStandard::Ntsc) : Timecode::FromTextFields(VideoStandard::Ntsc, t);
    }
    void ShowTimecode(VC c, const Timecode& t) override { captions[c] = t.Text(); }
    std::set<int> Pictures() const { return {pictures.begin() + 1, pictures.end()}; }
};

// One command block a codec received: request tag and the block in hexadecimal.
struct Sent {
    int tag;
    std::string block;
    bool operator==(const Sent&) const = default;
};
void PrintTo(const Sent& s, std::ostream* os) { *os << s.tag << ": " << s.block; }

// Channel 1 (slot 1) has channel 2 as its protect partner, which repeats play commands; both are
// codecs of the 8-byte domain. The clip SPOT (30 s from 01:00:00;00) is loaded on channel 1.
struct MenuStation : ConversationStation,
                     OperatorPrivilegeCheck,
                     ChannelLockTable,
                     AddIdWindow,
                     LoadIdWindow,
                     SpotInfoWindow,
                     SubClipWindow,
                     ReStripeWindow,
                     FastCueWindow,
                     PresetOutWindow,
                     SegmentingViewWindows {
    SubsystemRoles roles;
    ChannelMenu menu{link, decoders, conv, loop, roles};
    MenuPanel panel1, panel2;
    std::set<int> locked;
    std::vector<std::string> windows;
    std::array<bool, 13> segmenting_open{};
    SegmentingStart segmenting_start;
    int segmenting_kept_channel = 0;

    MenuStation() {
        conv.FollowUp().Attach();
        config.channels[1].protect_server = 2;
        config.channels[1].protect_play = 1;
        config.channels[1].protect_record = 1;
        roles.Register<OperatorPrivilegeCheck>(*this);
        roles.Register<ChannelLockTable>(*this);
        roles.Register<AddIdWindow>(*this);
        roles.Register<LoadIdWindow>(*this);
        roles.Register<SpotInfoWindow>(*this);
        roles.Register<SubClipWindow>(*this);
        roles.Register<ReStripeWindow>(*this);
        roles.Register<FastCueWindow>(*this);
        roles.Register<PresetOutWindow>(*this);
        roles.Register<SegmentingViewWindows>(*this);
        menu.PreCue = "00:00:05;00";
    }

    bool MayProceed(PrivilegeLevel level) override { return CheckPrivilege(level); }
    bool ChannelLocked(int ch) const override { return locked.count(ch) != 0; }
    void Note(const char* name, int ch) { windows.push_back(std::string(name) + " " + std::to_string(ch)); }
    void ShowAddId(int ch) override { Note("frmAddID", ch); }
    void ShowLoadId(int ch) override { Note("frmLoadID", ch); }
    void ShowSpotInfoOf(int ch) override { Note("frmSpotInfo", ch); }
    void ShowSubClip(int ch) override { Note("frmSubClip", ch); }
    void ShowReStripe(int ch) override { Note("frmReStripe", ch); }
    void ShowFastCue(int unit) override { Note("frmCUE", unit); }
    void ShowPresetOut(int ch) override { Note("frmPresetOut", ch); }
    bool SegmentingViewOpen(int s) const override { return segmenting_open.at(static_cast<size_t>(s)); }
    void OpenSegmentingView(int s, const SegmentingStart& start) override {
        segmenting_open.at(static_cast<size_t>(s)) = true;
        segmenting_start = start;
        windows.push_back("frmPgmSeg " + std::to_string(s));
    }
    void KeepSegmentingStartChannel(int ch) override { segmenting_kept_channel = ch; }

    void StartWithSpot(bool spot_protected = false) {
        SimClip& clip = Catalogue(1).AddClip(Id8("SPOT"));
        clip.som_frames = 108000;          // 01:00:00;00
        clip.duration_frames = 900;
        clip.protect = spot_protected;
        StartAndSettle();
        Sim(1).LoadId(Id8("SPOT"));
        OpenPanels();
        Advance(2000);
        boxes.clear();
        ClearSent();
    }
    void OpenPanels() {
        link.WindowChannel[1] = 1;
        link.WindowChannel[2] = 2;
        menu.StartPanel(1, panel1);
        menu.StartPanel(2, panel2);
        panel1.captions = {{VC::lblSom, "01:00:00;00"}, {VC::lblEom, "01:00:30;00"},
                           {VC::lblMarkIn, "01:00:10;05"}, {VC::lblMarkOut, "01:00:20;00"},
                           {VC::lblID, "SPOT"}};
    }
    void ClearSent() {
        Sim(1).ClearReceived();
        Sim(2).ClearReceived();
    }
    // The menu commands (cue, protect, trim) the codec received, in order; polls are left out.
    std::vector<Sent> Commands(int channel) {
        std::vector<Sent> out;
        for (const SimCodec::Received& r : Sim(channel).ReceivedDatagrams()) {
            if (r.datagram.size() < 7) continue;
            const std::string block = r.datagram.substr(5);
            const int cmd = (static_cast<uint8_t>(block[0]) << 8) | static_cast<uint8_t>(block[1]);
            if (cmd == 0x2431 || cmd == 0xCC84 || cmd == 0xA811)
                out.push_back({static_cast<uint8_t>(r.datagram[1]), Hex(block)});
        }
        return out;
    }
    // A press on the slot's panel on the given page, run by its tick.
    void PressOn(int slot, int page, int button) {
        menu.ChannelMenuPage[static_cast<size_t>(slot)] = static_cast<int16_t>(page);
        menu.Press(slot, button);
        Advance(kChannelMenuDelayMs);
        Advance(100);   // the blocks reach the simulator
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> t;
        for (const MessageBoxRequest& b : boxes) t.push_back(b.text);
        return t;
    }
};

TEST(ChannelMenu, EveryPageShowsItsTitleCaptionsAndButtonPictures) {
    struct Row {
        int page;
        std::array<const char*, 7> captions;
        int pressed, released;
    };
    const Row rows[] = {
        {1, {"Main Menu", "Main", "ID", "Mark", "Subclip", "Goto", "Trim"}, 84, 85},
        {2, {"ID Menu", "Main", "", "Add", "Info", "Load", "Protect"}, 96, 97},
        {3, {"Mark Menu", "Main", "Subclip", "In", "Out", "Re-Stripe", "Fast Cue"}, 100, 101},
        {4, {"Subclip Menu", "Main", "", "In", "Out", "Add", "Seg."}, 88, 89},
        {5, {"Goto Menu", "Main", "Preset", "In", "Out", "Pre-Cue", "Fast Cue"}, 80, 81},
        {6, {"Trim Menu", "Main", "", "In", "Out", "Front", "Back"}, 92, 93},
    };
    MenuStation t;
    t.StartWithSpot();
    // The panel starts on the main page.
    EXPECT_EQ(t.menu.ChannelMenuPage[1], 1);
    EXPECT_EQ(t.panel1.menu[0], "Main Menu");
    EXPECT_EQ(t.panel1.Pictures(), std::set<int>{85});
    for (const Row& r : rows) {
        SCOPED_TRACE(r.page);
        // From the main page, button n turns to page n: the pressed button shows the main page's
        // pressed picture until the tick, then all six show the new page's released picture.
        ASSERT_EQ(t.menu.ChannelMenuPage[1], 1);
        ASSERT_TRUE(t.menu.Press(1, r.page));
        EXPECT_EQ(t.panel1.pictures[static_cast<size_t>(r.page)], 84);
        t.Advance(kChannelMenuDelayMs - 1);
        EXPECT_EQ(t.menu.ChannelMenuPage[1], 1);
        t.Advance(1);
        EXPECT_EQ(t.menu.ChannelMenuPage[1], r.page);
        for (int i = 0; i <= 6; ++i) EXPECT_EQ(t.panel1.menu[static_cast<size_t>(i)], r.captions[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(t.panel1.Pictures(), std::set<int>{r.released});
        // Pressing on this page shows this page's pressed picture; button 1 goes back to the main page.
        ASSERT_TRUE(t.menu.Press(1, 1));
        EXPECT_EQ(t.panel1.pictures[1], r.pressed);
        t.Advance(kChannelMenuDelayMs);
        EXPECT_EQ(t.menu.ChannelMenuPage[1], 1);
        EXPECT_EQ(t.panel1.menu[0], "Main Menu");
        EXPECT_EQ(t.panel1.Pictures(), std::set<int>{85});
    }
    // The other panel kept its own page and captions throughout; nothing was sent by turning pages.
    EXPECT_EQ(t.panel2.menu[0], "Main Menu");
    EXPECT_TRUE(t.Commands(1).empty());
    EXPECT_TRUE(t.boxes.empty());
}

TEST(ChannelMenu, EmptyButtonsAndUnknownPagesDoNothing) {
    MenuStation t;
    t.StartWithSpot();
    for (int page : {2, 4, 6}) {
        t.PressOn(1, page, 2);
        EXPECT_EQ(t.menu.ChannelMenuPage[1], page);
    }
    // A page outside 1..6: no button does anything, and the pictures stay as they were.
    t.panel1.pictures.fill(7);
    for (int button = 1; button <= 6; ++button) t.PressOn(1, 9, button);
    EXPECT_EQ(t.menu.ChannelMenuPage[1], 9);
    EXPECT_EQ(t.panel1.Pictures(), std::set<int>{7});
    // The title is no button.
    EXPECT_FALSE(t.menu.Press(1, 0));
    EXPECT_TRUE(t.Commands(1).empty());
    EXPECT_TRUE(t.windows.empty());
    EXPECT_TRUE(t.boxes.empty());
}

TEST(ChannelMenu, CommandEntriesSendTheirBlocksWithTheProtectCopies) {
    struct Row {
        const char* name;
        int page, button;
        std::function<void(MenuStation&)> setup;
        std::vector<Sent> main, partner;
    };
    const std::vector<Row> rows = {
        {"cue to mark in", 5, 3, nullptr,
         {{0, "24 31 05 10 00 01"}}, {{0, "24 31 05 10 00 01"}}},
        {"cue to mark out", 5, 4, nullptr,
         {{0, "24 31 00 20 00 01"}}, {{0, "24 31 00 20 00 01"}}},
        {"pre-cue: mark in less the pre-cue time", 5, 5, nullptr,
         {{0, "24 31 05 05 00 01"}}, {{0, "24 31 05 05 00 01"}}},
        {"pre-cue before the pre-cue time cues to zero", 5, 5,
         [](MenuStation& t) { t.panel1.captions[VC::lblMarkIn] = "00:00:03;00"; },
         {{0, "24 31 00 00 00 00"}}, {{0, "24 31 00 00 00 00"}}},
        {"protect an unprotected clip", 2, 6, nullptr,
         {{0, "CC 84 53 50 4F 54 00 00 00 00 00 01 00 01"}}, {}},
        {"unprotect a protected clip", 2, 6,
         [](MenuStation& t) {
             // The server protects the clip; the channel learns it when it next asks the clip.
             t.Catalogue(1).clips.at(Id8("SPOT")).protect = true;
             t.Advance(3000);
             ASSERT_TRUE(t.conv.Channel(1)->ChannelClipProtected);
             t.ClearSent();
         },
         {{0, "CC 84 53 50 4F 54 00 00 00 00 00 01 00 00"}}, {}},
        {"front trim keeps the start up to the frame before the mark in", 6, 5, nullptr,
         {{0, "A8 11 00 00 00 01 04 10 00 01"}}, {}},
        {"back trim keeps the mark out to the end", 6, 6, nullptr,
         {{0, "A8 11 00 20 00 01 00 30 00 01"}}, {}},
        {"a mark out on the clip's end is accepted", 6, 6,
         [](MenuStation& t) { t.panel1.captions[VC::lblMarkOut] = "01:00:30;00"; },
         {{0, "A8 11 00 30 00 01 00 30 00 01"}}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        MenuStation t;
        t.StartWithSpot();
        t.Ch(1).ChannelCachedID = "cached";
        if (r.setup) r.setup(t);
        t.PressOn(1, r.page, r.button);
        EXPECT_EQ(t.Commands(1), r.main);
        EXPECT_EQ(t.Commands(2), r.partner);
        // Protect and trim have the clip's information asked again at the next loaded-ID reply.
        const bool forgets = r.page == 2 || r.page == 6;
        EXPECT_EQ(t.Ch(1).ChannelCachedID.empty(), forgets);
        EXPECT_EQ(t.menu.ChannelMenuPage[1], r.page);   // the menu stays on its page
        if (r.page == 6) {
            ASSERT_EQ(t.boxes.size(), 1u);
            EXPECT_EQ(t.boxes[0].text, "Are you sure?  Press yes to TRIM ID SPOT");
            EXPECT_EQ(t.boxes[0].title, "Warning!");
            EXPECT_EQ(t.boxes[0].buttons, BoxButtons::YesNo);
            EXPECT_EQ(t.boxes[0].icon, BoxIcon::Question);
            EXPECT_EQ(t.boxes[0].default_button, 2);
        } else {
            EXPECT_TRUE(t.boxes.empty());
        }
    }
}

// The protect toggle goes round: the server protects the clip, the panel's channel asks the clip
// again and learns the new state, so the next press unprotects it.
TEST(ChannelMenu, ProtectTogglesTheClipOnTheServer) {
    MenuStation t;
    t.StartWithSpot(false);
    ASSERT_FALSE(t.conv.Channel(1)->ChannelClipProtected);
    t.PressOn(1, 2, 6);
    EXPECT_TRUE(t.Catalogue(1).clips.at(Id8("SPOT")).protect);
    t.Advance(3000);
    EXPECT_TRUE(t.conv.Channel(1)->ChannelClipProtected);
    t.ClearSent();
    t.PressOn(1, 2, 6);
    EXPECT_EQ(t.Commands(1), (std::vector<Sent>{{0, "CC 84 53 50 4F 54 00 00 00 00 00 01 00 00"}}));
    EXPECT_FALSE(t.Catalogue(1).clips.at(Id8("SPOT")).protect);
}

TEST(ChannelMenu, RefusalsSendNothingAndOpenNothing) {
    struct Row {
        const char* name;
        int page, button;
        std::function<void(MenuStation&)> setup;
        std::vector<std::string> boxes;
    };
    const std::string privilege = kNoPrivilege;
    const std::string locked = "This function can't be executed because this server channel is locked by another application.";
    const std::string offline = "This function can't be executed because the server channel is off line (no communication).";
    const std::string key_lock = "This function can't be executed because this server channel has the key lock on.";
    const std::string recording = "This server channel is currently in record.  Are you sure you would like to proceed?";
    const std::string play_only = "This function can't be executed because this server channel is for play only.";
    const std::vector<Row> rows = {
        {"an ID cannot be added on a play-only channel", 2, 3,
         [](MenuStation& t) { LinkRecords::Config(t.link, 1)->function = 1; }, {play_only}},
        {"nobody logged in: the press is refused", 5, 3, [](MenuStation& t) { t.user_level = 0; }, {privilege}},
        {"a channel locked by another application", 5, 3, [](MenuStation& t) { t.locked.insert(1); }, {locked}},
        {"locked: protect refused", 2, 6, [](MenuStation& t) { t.locked.insert(1); }, {locked}},
        {"locked and off line: off line is told", 5, 3,
         [](MenuStation& t) {
             t.locked.insert(1);
             t.Sim(1).GoSilent();
             t.Advance(6000);
             t.boxes.clear();
             t.ClearSent();
         },
         {offline}},
        {"locked and key-locked: the key lock is told", 6, 5,
         [](MenuStation& t) {
             t.locked.insert(1);
             LinkRecords::Config(t.link, 1)->key_lock = true;
         },
         {key_lock}},
        {"front mark before the clip's start", 6, 5,
         [](MenuStation& t) { t.panel1.captions[VC::lblMarkIn] = "00:59:59;29"; }, {"Invalid Mark In Point"}},
        {"front mark on the clip's start: nothing to cut", 6, 5,
         [](MenuStation& t) { t.panel1.captions[VC::lblMarkIn] = "01:00:00;00"; }, {"Invalid Mark In Point"}},
        {"back mark after the clip's end", 6, 6,
         [](MenuStation& t) { t.panel1.captions[VC::lblMarkOut] = "01:00:30;01"; }, {"Invalid Mark Out Point"}},
        {"trim answered No", 6, 5, [](MenuStation& t) { t.answer = BoxAnswer::No; },
         {"Are you sure?  Press yes to TRIM ID SPOT"}},
        {"cue on a recording channel answered No", 5, 3,
         [](MenuStation& t) {
             t.answer = BoxAnswer::No;
             t.link.SendChannelCommand(1, Bytes({0x20, 0x02}), 0, false);   // record
             t.Advance(1000);
             ASSERT_TRUE(t.link.ChannelStates(1)->Recording);
             t.ClearSent();
         },
         {recording}},
        {"preset on a channel that does not record", 5, 2, nullptr,
         {"The Preset menu item is used to reset the record out point.  The server must be in record "
          "to use this feature."}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        MenuStation t;
        t.StartWithSpot();
        t.Ch(1).ChannelCachedID = "cached";
        if (r.setup) r.setup(t);
        t.PressOn(1, r.page, r.button);
        EXPECT_EQ(t.BoxTexts(), r.boxes);
        EXPECT_TRUE(t.Commands(1).empty());
        EXPECT_TRUE(t.Commands(2).empty());
        EXPECT_TRUE(t.windows.empty());
        EXPECT_EQ(t.menu.PendingPresses(), 0);
    }
}

TEST(ChannelMenu, ARefusedPressLeavesTheMenuUntouched) {
    MenuStation t;
    t.StartWithSpot();
    t.user_level = 0;
    const auto before = t.panel1.pictures;
    EXPECT_FALSE(t.menu.Press(1, 3));
    t.Advance(1000);
    EXPECT_EQ(t.panel1.pictures, before);
    EXPECT_EQ(t.menu.ChannelMenuPage[1], 1);
    EXPECT_EQ(t.panel1.menu[0], "Main Menu");
}

TEST(ChannelMenu, MarksCopyTheChannelsTimeCode) {
    MenuStation t;
    t.StartWithSpot();
    t.Ch(1).ChannelTimecode = TcValue("01:00:12;07");   // as the last time-code reply left it
    for (int page : {3, 4, 6}) {
        SCOPED_TRACE(page);
        t.panel1.captions.clear();
        t.menu.ChannelMenuPage[1] = static_cast<int16_t>(page);
        t.menu.RunChannelMenuCommand(3, 1);
        t.Ch(1).ChannelTimecode = TcValue("01:00:15;00");
        t.menu.RunChannelMenuCommand(4, 1);
        EXPECT_EQ(t.panel1.Caption(VC::lblMarkIn), "01:00:12;07");
        EXPECT_EQ(t.panel1.Caption(VC::lblSubSOM), "01:00:12;07");
        EXPECT_EQ(t.panel1.Caption(VC::lblMarkOut), "01:00:15;00");
        EXPECT_EQ(t.panel1.Caption(VC::lblSubEOM), "01:00:15;00");
        EXPECT_EQ(t.Ch(1).ChannelMarkIn.Text(), "01:00:12;07");
        EXPECT_EQ(t.Ch(1).ChannelMarkOut.Text(), "01:00:15;00");
        t.Ch(1).ChannelTimecode = TcValue("01:00:12;07");
    }
    EXPECT_TRUE(t.Commands(1).empty());
}

TEST(ChannelMenu, WindowEntriesHandTheirChannelOver) {
    MenuStation t;
    t.StartWithSpot();
    t.Ch(1).ChannelLoadedID32 = std::string("SPOT LONG") + std::string(3, '\0');
    t.PressOn(1, 2, 3);
    t.PressOn(1, 2, 4);
    t.PressOn(1, 2, 5);
    t.PressOn(1, 3, 5);
    t.PressOn(1, 3, 6);
    t.PressOn(1, 3, 2);
    EXPECT_EQ(t.windows, (std::vector<std::string>{"frmAddID 1", "frmSpotInfo 1", "frmLoadID 1",
                                                   "frmReStripe 1", "frmCUE 1", "frmSubClip 1"}));
    EXPECT_EQ(t.menu.HandOver.AddIDChannel, 1);
    EXPECT_EQ(t.menu.HandOver.LoadIDChannel, 1);
    EXPECT_EQ(t.menu.HandOver.ReStripeChannel, 1);
    EXPECT_EQ(t.menu.HandOver.CueTargetUnit, 1);
    EXPECT_TRUE(t.menu.HandOver.CueTargetServer);
    EXPECT_TRUE(t.menu.HandOver.SpotInfoFromChannel);
    EXPECT_EQ(t.conv.SpotInfoAsked().channel, 1);
    EXPECT_EQ(t.conv.SpotInfoAsked().id8, Id8("SPOT"));
    EXPECT_EQ(t.conv.SpotInfoAsked().id32, "SPOT LONG");
    EXPECT_EQ(t.conv.SubClip().channel, 1);
    EXPECT_EQ(t.conv.SubClip().som.Text(), "01:00:10;05");
    EXPECT_EQ(t.conv.SubClip().eom.Text(), "01:00:20;00");
    EXPECT_EQ(t.conv.SubClip().parent_id, Id8("SPOT"));   // as the clip information named it
    EXPECT_TRUE(t.Commands(1).empty());
    EXPECT_TRUE(t.boxes.empty());

    // The segmenting view takes the first free slot, with the panel's marks.
    t.segmenting_open[1] = true;
    t.PressOn(1, 4, 6);
    EXPECT_EQ(t.windows.back(), "frmPgmSeg 2");
    EXPECT_EQ(t.segmenting_kept_channel, 1);
    EXPECT_EQ(t.menu.HandOver.SubClipSOM.Text(), "01:00:10;05");
    EXPECT_EQ(t.menu.HandOver.SubClipEOM.Text(), "01:00:20;00");
    // ... and the view is told them as it opens.
    EXPECT_EQ(t.segmenting_start.channel, 1);
    EXPECT_EQ(t.segmenting_start.mark_in.Text(), "01:00:10;05");
    EXPECT_EQ(t.segmenting_start.mark_out.Text(), "01:00:20;00");
    // All twelve open: nothing, no message, and no channel left for a view opened later.
    t.segmenting_open.fill(true);
    t.segmenting_kept_channel = 0;
    const size_t opened = t.windows.size();
    t.PressOn(1, 4, 6);
    EXPECT_EQ(t.windows.size(), opened);
    EXPECT_TRUE(t.boxes.empty());
    EXPECT_EQ(t.segmenting_kept_channel, 0);
}

TEST(ChannelMenu, EntriesThatNeedAClipRefuseWithoutOne) {
    MenuStation t;
    t.StartAndSettle();
    t.OpenPanels();
    t.Advance(2000);
    t.boxes.clear();
    // The ID information window's clip, handed over by an earlier opener.
    t.conv.AskSpotInfo({2, Id8("SPOT"), "SPOT LONG"});
    for (auto [page, button] : {std::pair{2, 4}, {3, 2}, {4, 5}}) {
        SCOPED_TRACE(page);
        t.PressOn(1, page, button);
        ASSERT_EQ(t.BoxTexts(), std::vector<std::string>{"Please load an ID."});
        EXPECT_EQ(t.boxes[0].title, "ID Error");
        EXPECT_EQ(t.boxes[0].icon, BoxIcon::Critical);
        t.boxes.clear();
    }
    EXPECT_TRUE(t.windows.empty());
    // Info hands nothing over: a window open on the earlier clip keeps it.
    EXPECT_FALSE(t.menu.HandOver.SpotInfoFromChannel);
    EXPECT_EQ(t.conv.SpotInfoAsked().id8, Id8("SPOT"));
    EXPECT_EQ(t.conv.SpotInfoAsked().id32, "SPOT LONG");
    EXPECT_EQ(t.conv.SpotInfoAsked().channel, 2);
}

TEST(ChannelMenu, TwoQuickPressesOnTwoPanelsEachRunTheirOwnEntry) {
    MenuStation t;
    t.StartWithSpot();
    t.menu.ChannelMenuPage[1] = 5;   // Goto
    t.menu.ChannelMenuPage[2] = 1;   // Main
    ASSERT_TRUE(t.menu.Press(1, 3));  // cue channel 1 to its mark in
    t.Advance(100);
    ASSERT_TRUE(t.menu.Press(2, 6));  // panel 2 turns to its Trim page
    EXPECT_EQ(t.panel1.pictures[3], 80);
    EXPECT_EQ(t.panel2.pictures[6], 84);
    t.Advance(150);
    // Panel 1's press ran on panel 1 alone.
    EXPECT_EQ(t.menu.ChannelMenuPage[1], 5);
    EXPECT_EQ(t.menu.ChannelMenuPage[2], 1);
    EXPECT_EQ(t.panel1.Pictures(), std::set<int>{81});
    EXPECT_EQ(t.panel2.pictures[6], 84);
    t.Advance(100);
    EXPECT_EQ(t.menu.ChannelMenuPage[2], 6);
    EXPECT_EQ(t.panel2.menu[0], "Trim Menu");
    EXPECT_EQ(t.panel2.Pictures(), std::set<int>{93});
    EXPECT_EQ(t.menu.ChannelMenuPage[1], 5);
    t.Advance(100);
    EXPECT_EQ(t.Commands(1), (std::vector<Sent>{{0, "24 31 05 10 00 01"}}));
    EXPECT_EQ(t.Commands(2), (std::vector<Sent>{{0, "24 31 05 10 00 01"}}));   // the protect copy only
}

// A panel has one menu timer: a second press before its tick changes only the button it runs, so
// the tick, 250 ms after the first press, runs the button pressed last and nothing else.
TEST(ChannelMenu, TwoQuickPressesOnOnePanelRunOnlyTheLast) {
    MenuStation t;
    t.StartWithSpot();
    t.menu.ChannelMenuPage[1] = 5;
    ASSERT_TRUE(t.menu.Press(1, 3));   // cue to mark in
    t.Advance(50);
    ASSERT_TRUE(t.menu.Press(1, 4));   // cue to mark out
    EXPECT_EQ(t.menu.PendingPresses(), 1);
    t.Advance(210);
    EXPECT_EQ(t.menu.PendingPresses(), 0) << "the tick of the first press";
    t.Advance(400);
    EXPECT_EQ(t.Commands(1), (std::vector<Sent>{{0, "24 31 00 20 00 01"}}));
}

TEST(ChannelMenu, APanelClosedBeforeItsTickDropsItsPress) {
    MenuStation t;
    t.StartWithSpot();
    t.menu.ChannelMenuPage[1] = 5;
    ASSERT_TRUE(t.menu.Press(1, 3));
    t.menu.ClosePanel(1);
    t.Advance(500);
    EXPECT_TRUE(t.Commands(1).empty());
    EXPECT_EQ(t.menu.PendingPresses(), 0);
}

}  // namespace
}  // namespace qvx
