// The ID editors in a whole station on the manual clock against the video-server simulator
// (channel 1: an 8-byte domain holding NEWS01; channel 2: a long-ID domain): what each window
// sends, with its channel, bytes and request tag, and how the answers end its work.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "id_editors/add_id_window.h"
#include "id_editors/id_editors.h"
#include "id_editors/load_id_window.h"
#include "id_editors/sub_clip_window.h"
#include "forms/forms_pictures.h"
#include "tests/spotbase/spot_info_fixture.h"
#include "tests/support/front_end_events.h"
#include "tests/support/window_moves.h"
#include "server_link/link_records.h"
#include "tests/support/sub_clip_values.h"
#include "server_link/id_conversation_records.h"

namespace qvx {
namespace {

using spot_info_test::Id8;
using spot_info_test::HandOverSubClip;
using spot_info_test::SpotInfoFixture;

struct TaggedBlock {
    int tag;
    std::string block;
};

// The blocks a channel's server received with their tags, those starting c1 c2.
std::vector<TaggedBlock> Blocks(VideoServerSim& sim, int channel, int c1, int c2) {
    std::vector<TaggedBlock> out;
    for (const auto& r : sim.Channel(channel)->ReceivedDatagrams()) {
        if (r.datagram.size() < 7) continue;
        const std::string b = r.datagram.substr(5);
        if (static_cast<uint8_t>(b[0]) == c1 && static_cast<uint8_t>(b[1]) == c2)
            out.push_back({static_cast<uint8_t>(r.datagram[1]), b});
    }
    return out;
}

// A station with the ID editors joined (the SpotBase fixture, then the editors subsystem).
struct Editors {
    SpotInfoFixture f;
    IdEditors editors;
    Editors() {
        f.t.fail_unscripted = false;   // the refusals are looked at by the tests
        editors.Attach(*f.t.st);
    }
};

TEST(LoadIdDialog, EightByteIdLoadsOrIsUnknown) {
    Editors e;
    e.f.t.st->settings().general.IDUpperCase = true;
    e.editors.ShowLoadId(1);
    frmLoadID& w = *e.editors.load_id();
    ASSERT_TRUE(w.Loaded());
    EXPECT_EQ(w.title.lblFORM.Caption().rfind("Load ID (", 0), 0u);
    EXPECT_EQ(w.txtID.MaxLength(), 8);
    EXPECT_FALSE(w.cmdOK.Enabled());
    w.txtID.UserTyped("news01");
    EXPECT_EQ(w.txtID.Text(), "NEWS01");
    EXPECT_TRUE(w.cmdOK.Enabled());
    e.f.sim->Channel(1)->ClearReceived();
    w.cmdOK.Click();
    e.f.t.Advance(500);
    const auto asks = Blocks(*e.f.sim, 1, 0xA8, 0x18);
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0].block, std::string("\xA8\x18", 2) + Id8("NEWS01"));
    EXPECT_EQ(asks[0].tag, 5);
    EXPECT_FALSE(w.Loaded());   // found: loaded, and the dialog closed by the answer
    EXPECT_EQ(Blocks(*e.f.sim, 1, 0x28, 0x31).size(), 1u);

    e.editors.ShowLoadId(1);
    w.txtID.UserTyped("ZZZ");
    e.f.t.services.ClearBoxes();
    w.cmdOK.Click();
    e.f.t.Advance(500);
    EXPECT_TRUE(w.Loaded());   // unknown: the dialog stays for another ID
    ASSERT_FALSE(e.f.t.BoxTexts().empty());
    EXPECT_EQ(e.f.t.BoxTexts().back(), "ZZZ does not exist in the VozavIvav.");

    // A pasted ID with an accented letter goes as the server keeps its 8-byte IDs, one
    // Windows-1252 byte a letter, and the box names it as typed.
    w.txtID.UserSetText("CAF\xC3\x89");
    e.f.sim->Channel(1)->ClearReceived();
    e.f.t.services.ClearBoxes();
    w.cmdOK.Click();
    e.f.t.Advance(500);
    const auto accented = Blocks(*e.f.sim, 1, 0xA8, 0x18);
    ASSERT_EQ(accented.size(), 1u);
    EXPECT_EQ(accented[0].block, std::string("\xA8\x18", 2) + Id8("CAF\xC9"));
    ASSERT_FALSE(e.f.t.BoxTexts().empty());
    EXPECT_EQ(e.f.t.BoxTexts().back(), "CAF\xC3\x89 does not exist in the VozavIvav.");
}

TEST(LoadIdDialog, LongIdGoesAsTypedAndAnUnansweredLoadIsToldOnce) {
    Editors e;
    e.editors.ShowLoadId(2);
    frmLoadID& w = *e.editors.load_id();
    EXPECT_EQ(w.txtID.MaxLength(), 32);
    w.txtID.UserTyped("Summer promo 2026");
    e.f.sim->Channel(2)->ClearReceived();
    w.cmdOK.Click();
    e.f.t.Advance(500);
    const auto asks = Blocks(*e.f.sim, 2, 0xCF, 0xC4);
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0].tag, 5);
    EXPECT_EQ(asks[0].block.substr(2), std::string(1, '\x11') + "Summer promo 2026");  
    EXPECT_FALSE(w.Loaded());

    // A server that stops answering: the dialog says so after its bound, and the log too.
    e.editors.ShowLoadId(1);
    e.f.sim->Channel(1)->GoSilent(true);
    w.txtID.UserTyped("NEWS01");
    e.f.t.services.ClearBoxes();
    w.cmdOK.Click();
    e.f.t.Advance(frmLoadID::kAnswerLimitMs + 1000);
    ASSERT_EQ(e.f.t.BoxTexts().size(), 1u);
    EXPECT_NE(e.f.t.BoxTexts()[0].find("did not answer the load of NEWS01"), std::string::npos);
    EXPECT_NE(e.f.t.Log().find("did not answer the load of NEWS01"), std::string::npos);
}

// On a single-byte domain of long IDs, an ID pasted with a letter its server cannot store
// ("Łódź") is refused at OK and reaches no server: the dialog waits for no answer to it, and
// never tells that the server did not answer a load it was not asked.
TEST(LoadIdDialog, AnIdTheServerCannotStoreIsRefusedAndNoAnswerAwaited) {
    Editors e;
    LinkRecords::Domain(e.f.t.st->link(), 2)->Unicode = false;
    e.editors.ShowLoadId(2);
    frmLoadID& w = *e.editors.load_id();
    w.txtID.UserSetText("\xC5\x81\xC3\xB3\x64\xC5\xBA promo");   // pasted: "Łódź promo"
    e.f.sim->Channel(2)->ClearReceived();
    e.f.t.services.ClearBoxes();
    w.cmdOK.Click();
    e.f.t.Advance(frmLoadID::kAnswerLimitMs + 1000);
    ASSERT_EQ(e.f.t.BoxTexts().size(), 1u);
    EXPECT_NE(e.f.t.BoxTexts()[0].find("cannot store the ID \"\xC5\x81\xC3\xB3\x64\xC5\xBA promo\""), std::string::npos);
    EXPECT_EQ(e.f.t.Log().find("did not answer the load"), std::string::npos);
    EXPECT_TRUE(Blocks(*e.f.sim, 2, 0xCF, 0xC4).empty());
    EXPECT_TRUE(w.Loaded());   // for the ID put right
}

// Another asker's load on the channel is still unanswered at the window's OK (its server was slow
// to take it): its answer is not the window's. The window stays open for its own load's answer:
// the box naming its own unknown ID (the window stays for another ID), or its own load never
// answered, told at the window's bound.
TEST(LoadIdDialog, AnotherLoadAnsweredAfterTheOkIsNotTheWindows) {
    struct Row {
        const char* name;
        bool own_answered;   // the server answers the window's own request
        const char* box;
    };
    const Row rows[] = {
        {"its own ID unknown", true, "ZZZ does not exist in the VozavIvav."},
        {"its own load never answered", false, "Load ID: the server of"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Editors e;
        // A panel's load of NEWS01 on channel 1, as a clip dropped there asks it.
        e.f.conv().AskLoad(1, Id8("NEWS01"));
        e.f.t.st->link().SendChannelCommand(1, std::string("\xC8\x4A", 2) + Id8("NEWS01"), 5, false);
        e.editors.ShowLoadId(1);
        frmLoadID& w = *e.editors.load_id();
        w.txtID.UserTyped("ZZZ");
        if (!row.own_answered) e.f.sim->Channel(1)->IgnoreRequests(std::string("\xA8\x18", 2), 1 + kChannelResends);
        e.f.t.services.ClearBoxes();
        w.cmdOK.Click();
        e.f.t.Advance(500);
        EXPECT_EQ(Blocks(*e.f.sim, 1, 0x28, 0x31).size(), 1u) << "the panel's clip is loaded";
        EXPECT_TRUE(w.Loaded()) << "the panel's answer leaves the window open";
        e.f.t.Advance(frmLoadID::kAnswerLimitMs + 1000);
        ASSERT_EQ(e.f.t.BoxTexts().size(), 1u);
        EXPECT_EQ(e.f.t.BoxTexts()[0].rfind(row.box, 0), 0u) << e.f.t.BoxTexts()[0];
        EXPECT_TRUE(w.Loaded());
    }
}

// A load the server refuses is answered at once: an ID it does not know, or a clip whose video
// format the channel cannot play. The operator reads the refusal's box while the clock runs on
// past the dialog's answer bound. The answer ended the wait: no second box about an unanswered
// load, and no such line in the activity log.
TEST(LoadIdDialog, ARefusedLoadEndsTheWaitWhileItsBoxIsOpen) {
    constexpr const char* kNotPlayable =
        "The ID you are trying to load cannot be loaded on this server channel.  This server channel does not "
        "support the video format.";
    struct Row {
        const char* name;
        int channel;
        bool unicode;        // the domain's IDs are Unicode text (else single-byte letters only)
        int format_class;    // the video formats the channel takes: 0 any, 2 DV (not the clips' MPEG)
        const char* typed;
        std::string shown;
        bool stays;          // the dialog stays for another ID (else the answer closes it)
    };
    const Row rows[] = {
        {"8-byte domain, ASCII", 1, false, 0, "ZZZ", "ZZZ does not exist in the VozavIvav.", true},
        {"long-ID domain, ASCII", 2, false, 0, "No such promo", "No such promo does not exist in the VozavIvav.", true},
        {"long-ID Unicode domain, non-ASCII", 2, true, 0, "Été promo Жук", "Été promo Жук does not exist in the VozavIvav.",
         true},
        {"8-byte domain, a format the channel cannot play", 1, false, 2, "NEWS01", kNotPlayable, false},
        {"long-ID domain, a format the channel cannot play", 2, false, 2, "Summer promo 2026", kNotPlayable, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Editors e;
        LinkRecords::Domain(e.f.t.st->link(), row.channel)->Unicode = row.unicode;
        LinkRecords::Channel(e.f.t.st->link(), row.channel)->ChannelFormatClass = row.format_class;
        e.editors.ShowLoadId(row.channel);
        frmLoadID& w = *e.editors.load_id();
        w.txtID.UserTyped(row.typed);
        e.f.t.services.ClearBoxes();
        e.f.sim->Channel(row.channel)->ClearReceived();
        int boxes_open = 0;
        e.f.t.services.SetOnBox([&](const platform::MessageBoxRequest&) {
            // The operator takes his time over the box.
            if (++boxes_open == 1) e.f.t.Advance(frmLoadID::kAnswerLimitMs + 5000);
            return platform::MsgAnswer::None;
        });
        w.cmdOK.Click();
        e.f.t.Advance(500);
        e.f.t.Advance(frmLoadID::kAnswerLimitMs + 1000);
        e.f.t.services.SetOnBox(nullptr);
        ASSERT_EQ(e.f.t.BoxTexts().size(), 1u);
        EXPECT_EQ(e.f.t.BoxTexts()[0], row.shown);
        EXPECT_EQ(e.f.t.Log().find("did not answer the load"), std::string::npos);
        EXPECT_EQ(w.Loaded(), row.stays);
        EXPECT_TRUE(Blocks(*e.f.sim, row.channel, 0x28, 0x31).empty());   // nothing was loaded
    }
}

TEST(AddIdWindow, EightByteCreationAndASecondOkWhileItRuns) {
    Editors e;
    e.editors.ShowAddId(1);
    frmAddID& w = *e.editors.add_id();
    ASSERT_TRUE(w.Loaded());
    EXPECT_TRUE(w.Compact());
    EXPECT_EQ(w.ScaleHeight(), 3570);
    EXPECT_EQ(w.cmdOK.Top(), 3000);
    EXPECT_FALSE(w.cmbTC.Visible());
    EXPECT_EQ(w.txtID.MaxLength(), 8);
    // The toggles are the window's until OK: the channel's tables keep what a running creation reads.
    w.ToggleLoop();
    EXPECT_TRUE(w.Loop());
    EXPECT_FALSE(e.f.conv().Channel(1)->AddIDLoopRecord);
    w.ToggleLoop();
    w.txtID.UserTyped("AB");
    e.f.sim->Channel(1)->ClearReceived();
    e.f.sim->Channel(1)->GoSilent();   // the creation stays under way
    w.cmdOK.Click();
    e.f.t.Advance(20);
    auto asks = Blocks(*e.f.sim, 1, 0xC8, 0x4A);
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0].block, std::string("\xC8\x4A" "AB\0\0\0\0\0\0", 10));
    EXPECT_EQ(asks[0].tag, 3);
    EXPECT_TRUE(e.f.conv().Channel(1)->AddIDByAddIDWindow);

    // Before the creation has ended, a second OK on the channel is refused and sends nothing.
    e.f.sim->Channel(1)->ClearReceived();
    e.f.t.services.ClearBoxes();
    if (!w.Loaded()) {
        e.editors.ShowAddId(1);
        w.txtID.SetText("AC");
    }
    w.cmdOK.Click();
    EXPECT_EQ(Blocks(*e.f.sim, 1, 0xC8, 0x4A).size(), 0u);
    ASSERT_EQ(e.f.t.BoxTexts().size(), 1u);
    EXPECT_NE(e.f.t.BoxTexts()[0].find("has not ended yet"), std::string::npos);
}

// A creation another window started on the channel (the gang's, a digitizing row's) is still
// under way: OK is refused as for the window's own, and the channel's tables keep the first's values.
TEST(AddIdWindow, OkIsRefusedWhileAnotherWindowsCreationRunsOnTheChannel) {
    Editors e;
    IdConversations::AddIdVariables running = e.f.conv().AddId(1);
    running.new_id = PadID8("GANG-1");
    running.by_gang_add = true;
    running.await_answer = true;
    e.f.conv().SetAddId(1, running);
    e.editors.ShowAddId(1);
    frmAddID& w = *e.editors.add_id();
    w.txtID.UserTyped("AB");
    e.f.sim->Channel(1)->ClearReceived();
    e.f.t.services.ClearBoxes();
    w.cmdOK.Click();
    e.f.t.Advance(20);
    EXPECT_EQ(Blocks(*e.f.sim, 1, 0xC8, 0x4A).size(), 0u);
    ASSERT_EQ(e.f.t.BoxTexts().size(), 1u);
    EXPECT_NE(e.f.t.BoxTexts()[0].find("(GANG-1) has not ended yet"), std::string::npos);
    EXPECT_EQ(e.f.conv().AddId(1).new_id, PadID8("GANG-1"));
    EXPECT_TRUE(e.f.conv().AddId(1).by_gang_add);
}

TEST(AddIdWindow, LongIdDomainFullLayoutAndChecksInOrder) {
    Editors e;
    e.editors.ShowAddId(2);
    frmAddID& w = *e.editors.add_id();
    EXPECT_FALSE(w.Compact());
    EXPECT_TRUE(w.cmbTC.Visible());
    EXPECT_EQ(w.txtID.MaxLength(), 32);
    e.f.t.services.ClearBoxes();
    w.txtID.SetText("   ");
    EXPECT_FALSE(w.cmdOK.Enabled());
    w.txtID.UserKeyPress(13);   // Enter runs OK although the button is disabled
    ASSERT_EQ(e.f.t.BoxTexts().size(), 1u);
    EXPECT_EQ(e.f.t.BoxTexts()[0], "Please enter a valid ID!");
    // A zero duration without loop becomes open ended and goes.
    w.ToggleOpenEnded();
    if (!w.OpenEnded()) w.ToggleOpenEnded();
    w.ToggleOpenEnded();   // off: the last duration back
    EXPECT_FALSE(w.OpenEnded());
    w.cmbDUR.SetFocus();
    w.cmbDUR.UserSelect(-1);
    for (int k = 0; k < 8; ++k) w.cmbDUR.UserKeyPress('0');
    w.txtID.SetText(std::string(40, 'X') + "  ");
    e.f.sim->Channel(2)->ClearReceived();
    e.f.t.services.ClearBoxes();
    w.cmdOK.Click();
    e.f.t.Advance(20);
    EXPECT_TRUE(w.OpenEnded());
    for (const std::string& box : e.f.t.BoxTexts()) ADD_FAILURE() << box;
    const auto asks = Blocks(*e.f.sim, 2, 0xCF, 0xC4);
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0].tag, 3);
    EXPECT_EQ(asks[0].block.substr(2), std::string(1, '\x20') + std::string(32, 'X'));
}

// A domain whose server takes IDs of 9 to 32 characters (IDs longer than 8, no extended clip
// fields): the Add ID window takes IDs as long as the domain's, asks by the long ID (CF C4) like
// the creation that follows the answer, and keeps the compact layout, whose hidden fields such a
// domain's clips cannot carry.
TEST(AddIdWindow, OnADomainOfNineToThirtyTwoCharacterIdsItAsksByTheLongIdInTheCompactLayout) {
    Editors e;
    ServerDomain& d = *LinkRecords::Domain(e.f.t.st->link(), 1);
    d.LongIDs = true;
    d.ExtendedIDs = false;
    d.Unicode = false;
    d.MaxIDLength = 20;
    e.editors.ShowAddId(1);
    frmAddID& w = *e.editors.add_id();
    ASSERT_TRUE(w.Loaded());
    EXPECT_EQ(w.txtID.MaxLength(), 20);
    EXPECT_TRUE(w.Compact());
    w.txtID.UserTyped("NEWS0001LONG");
    e.f.sim->Channel(1)->ClearReceived();
    w.cmdOK.Click();
    e.f.t.Advance(20);
    EXPECT_EQ(Blocks(*e.f.sim, 1, 0xC8, 0x4A).size(), 0u);
    const auto asks = Blocks(*e.f.sim, 1, 0xCF, 0xC4);
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0].tag, 3);
    EXPECT_EQ(asks[0].block.substr(2), std::string(1, '\x0C') + "NEWS0001LONG");
    EXPECT_EQ(e.f.conv().Channel(1)->AddIDNewID32, "NEWS0001LONG");
}

// OK with `pasted` in the window's ID box (a letter the single-byte server of channel 2 cannot
// store) is refused with the link's words: nothing is asked, no sub-clip road taken, the window
// stays. With `good` in its place the next OK asks for it under `tag`.
template <class Window>
void ExpectIdRefusedThenAsked(Editors& e, Window& w, const std::string& pasted, const std::string& good, int tag) {
    w.txtID.UserSetText(pasted);
    e.f.sim->Channel(2)->ClearReceived();
    e.f.t.services.ClearBoxes();
    w.cmdOK.Click();
    e.f.t.Advance(500);
    ASSERT_EQ(e.f.t.BoxTexts().size(), 1u);
    EXPECT_NE(e.f.t.BoxTexts()[0].find("cannot store the ID \"" + pasted + "\""), std::string::npos);
    EXPECT_TRUE(Blocks(*e.f.sim, 2, 0xCF, 0xC4).empty());
    EXPECT_FALSE(e.f.conv().SubClipBusy().Busy());
    ASSERT_TRUE(w.Loaded());

    w.txtID.UserSetText(good);
    e.f.t.services.ClearBoxes();
    w.cmdOK.Click();
    e.f.t.Advance(500);
    for (const std::string& box : e.f.t.BoxTexts()) ADD_FAILURE() << box;
    const auto asks = Blocks(*e.f.sim, 2, 0xCF, 0xC4);
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0].tag, tag);
    EXPECT_EQ(asks[0].block.substr(2), std::string(1, static_cast<char>(good.size())) + good);
}

// On a single-byte domain of long IDs, an ID pasted with a letter its server cannot store
// ("Łódź") is refused at OK, once, and reaches no server; the channel waits for no answer to it,
// so the ID put right goes at the next OK.
TEST(AddIdWindow, AnIdTheServerCannotStoreIsRefusedAndTheNextOkGoes) {
    Editors e;
    LinkRecords::Domain(e.f.t.st->link(), 2)->Unicode = false;
    e.editors.ShowAddId(2);
    frmAddID& w = *e.editors.add_id();
    ExpectIdRefusedThenAsked(e, w, "\xC5\x81\xC3\xB3\x64\xC5\xBA promo", "Lodz promo", 3);   // pasted: "Łódź promo"
}

// A text the new clip's server cannot keep (a letter outside Windows-1252 in a field its domain
// sends single-byte: a pasted description on an 8-byte domain, a department typed on a domain of
// text attributes without Unicode) is refused at OK with a word, while the operator can put it
// right: nothing is asked of the server, and the text put right goes at the next OK.
TEST(AddIdWindow, ATextTheServerCannotKeepIsRefusedAtOk) {
    struct Row {
        const char* name;
        int channel;
        std::function<platform::TextBox&(frmAddID&)> field;
        const char* box;
        int c1, c2;   // the creation's first request
    };
    const Row rows[] = {
        {"8-byte domain, description", 1, [](frmAddID& w) -> platform::TextBox& { return w.description.txtDESC; },
         "Description", 0xC8, 0x4A},
        {"text attributes, department", 2, [](frmAddID& w) -> platform::TextBox& { return w.long_fields.txtDepartment; },
         "Department", 0xCF, 0xC4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Editors e;
        LinkRecords::Domain(e.f.t.st->link(), 2)->Unicode = false;
        e.editors.ShowAddId(row.channel);
        frmAddID& w = *e.editors.add_id();
        w.txtID.UserSetText("CLIP1");
        row.field(w).UserSetText("\xC5\x81\xC3\xB3\x64\xC5\xBA");   // "Łódź"
        e.f.sim->Channel(row.channel)->ClearReceived();
        e.f.t.services.ClearBoxes();
        w.cmdOK.Click();
        e.f.t.Advance(500);
        ASSERT_EQ(e.f.t.BoxTexts().size(), 1u);
        EXPECT_EQ(e.f.t.BoxTexts()[0],
                  std::string(row.box) + " \"\xC5\x81\xC3\xB3\x64\xC5\xBA\" has characters the server cannot keep in that field.");
        EXPECT_TRUE(Blocks(*e.f.sim, row.channel, row.c1, row.c2).empty());
        ASSERT_TRUE(w.Loaded());

        row.field(w).UserSetText("Lodz");
        e.f.t.services.ClearBoxes();
        w.cmdOK.Click();
        e.f.t.Advance(500);
        for (const std::string& box : e.f.t.BoxTexts()) ADD_FAILURE() << box;
        const auto asks = Blocks(*e.f.sim, row.channel, row.c1, row.c2);
        ASSERT_EQ(asks.size(), 1u);
        EXPECT_EQ(asks[0].tag, 3);
    }
}

// Add ID closed (Cancel) and opened again, on its channel or another: the description, the user
// fields, the department and the title start empty, not with what was typed the time before.
TEST(AddIdWindow, OpensAgainWithEmptyEntryBoxes) {
    struct Row { const char* name; int first; int second; };
    const Row rows[] = {
        {"same long-ID channel", 2, 2},
        {"another channel", 2, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Editors e;
        e.editors.ShowAddId(r.first);
        frmAddID& w = *e.editors.add_id();
        ASSERT_TRUE(w.Loaded());
        ASSERT_FALSE(w.Compact());
        w.description.txtDESC.UserTyped("Evening news");
        for (int n = 1; n <= 4; ++n) w.long_fields.txtFIELD(n).UserTyped("F" + std::to_string(n));
        w.long_fields.txtDepartment.UserTyped("Sport");
        w.long_fields.txtTitle.UserTyped("Cup final");
        ASSERT_EQ(w.description.txtDESC.Text(), "Evening news");
        w.cmdCancel.Click();
        ASSERT_FALSE(w.Loaded());
        e.editors.ShowAddId(r.second);
        ASSERT_TRUE(w.Loaded());
        EXPECT_EQ(w.description.txtDESC.Text(), "");
        for (int n = 1; n <= 4; ++n) EXPECT_EQ(w.long_fields.txtFIELD(n).Text(), "") << n;
        EXPECT_EQ(w.long_fields.txtDepartment.Text(), "");
        EXPECT_EQ(w.long_fields.txtTitle.Text(), "");
    }
}

// The sub-clip window opened on that hand-over.
frmSubClip& OpenHandedOver(Editors& e) {
    HandOverSubClip(e.f.conv());
    e.editors.ShowSubClip(1);
    return *e.editors.sub_clip();
}

TEST(SubClipWindow, OneCreationAtATime) {
    Editors e;
    IdConversations& conv = e.f.conv();
    frmSubClip& w = OpenHandedOver(e);
    ASSERT_TRUE(w.Loaded());
    EXPECT_TRUE(w.Compact());
    EXPECT_EQ(w.txtID.Text(), "CLIP10");
    EXPECT_EQ(w.times.lblDUR.Caption(), "00:00:04;00");
    EXPECT_EQ(w.lblPAR.Caption(), "NEWS01");

    // Another requester's creation holds the road: this one is told and sends nothing.
    ASSERT_TRUE(conv.SubClipBusy().Take("the fast sub-clip tool", "FAST1"));
    e.f.sim->Channel(1)->ClearReceived();
    e.f.t.services.ClearBoxes();
    w.cmdOK.Click();
    EXPECT_EQ(Blocks(*e.f.sim, 1, 0xC8, 0x4A).size(), 0u);
    ASSERT_EQ(e.f.t.BoxTexts().size(), 1u);
    EXPECT_NE(e.f.t.BoxTexts()[0].find("FAST1 (the fast sub-clip tool) is still being created"), std::string::npos);
    EXPECT_EQ(conv.SubClip().id, Id8("CLIP9"));   // the road's variables untouched

    // Once that creation has ended, the window's goes: C8 4A + ID8 under tag 6, and the sub clip
    // is made.
    IdConversationRecords::SubClipEnded(conv) = true;
    w.cmdOK.Click();
    e.f.t.Advance(500);
    const auto asks = Blocks(*e.f.sim, 1, 0xC8, 0x4A);
    ASSERT_GE(asks.size(), 1u);
    EXPECT_EQ(asks[0].block, std::string("\xC8\x4A", 2) + Id8("CLIP10"));
    EXPECT_EQ(asks[0].tag, 6);
    EXPECT_EQ(Blocks(*e.f.sim, 1, 0xCF, 0x85).size(), 1u);
    EXPECT_FALSE(w.Loaded());
    EXPECT_FALSE(conv.SubClipBusy().Busy());
}

// On a single-byte domain of long IDs, a sub-clip ID pasted with a letter its server cannot store
// ("Łódź") is refused at OK before the sub-clip road is taken: the ID put right goes at the next
// OK, with no word of a creation still under way.
TEST(SubClipWindow, AnIdTheServerCannotStoreIsRefusedAndTheNextOkGoes) {
    Editors e;
    LinkRecords::Domain(e.f.t.st->link(), 2)->Unicode = false;
    ChangeSubClip(e.f.conv(), [&](IdConversations::SubClipVariables& sub) {
        sub.channel = 2;
        sub.parent_id = Id8("S0000001");
        sub.som = TimecodeOperand(VideoStandard::Ntsc, "00:00:01;00");
        sub.eom = TimecodeOperand(VideoStandard::Ntsc, "00:00:05;00");
    });
    e.editors.ShowSubClip(2);
    frmSubClip& w = *e.editors.sub_clip();
    ExpectIdRefusedThenAsked(e, w, "\xC5\x81\xC3\xB3\x64\xC5\xBA cut", "Lodz cut", 6);   // pasted: "Łódź cut"
}

// A sub clip's description the server cannot keep (a pasted letter outside Windows-1252 on an
// 8-byte domain, whose fixed fields are single-byte) is refused at OK before the sub-clip road is
// taken; the description put right goes at the next OK.
TEST(SubClipWindow, ADescriptionTheServerCannotKeepIsRefusedAtOk) {
    Editors e;
    frmSubClip& w = OpenHandedOver(e);
    w.txtID.UserSetText("CLIP20");
    w.description.txtDESC.UserSetText("\xD0\x96\xD1\x83\xD0\xBA");   // "Жук"
    e.f.sim->Channel(1)->ClearReceived();
    e.f.t.services.ClearBoxes();
    w.cmdOK.Click();
    e.f.t.Advance(500);
    ASSERT_EQ(e.f.t.BoxTexts().size(), 1u);
    EXPECT_EQ(e.f.t.BoxTexts()[0], "Description \"\xD0\x96\xD1\x83\xD0\xBA\" has characters the server cannot keep in that field.");
    EXPECT_TRUE(Blocks(*e.f.sim, 1, 0xC8, 0x4A).empty());
    EXPECT_FALSE(e.f.conv().SubClipBusy().Busy());
    ASSERT_TRUE(w.Loaded());

    w.description.txtDESC.UserSetText("Zhuk");
    e.f.t.services.ClearBoxes();
    w.cmdOK.Click();
    e.f.t.Advance(500);
    for (const std::string& box : e.f.t.BoxTexts()) ADD_FAILURE() << box;
    const auto asks = Blocks(*e.f.sim, 1, 0xC8, 0x4A);
    ASSERT_FALSE(asks.empty());
    EXPECT_EQ(asks[0].tag, 6);
    EXPECT_EQ(asks[0].block.substr(2), Id8("CLIP20"));
    EXPECT_EQ(Blocks(*e.f.sim, 1, 0xCF, 0x85).size(), 1u);   // the sub clip made
}

// The window makes its sub clip of the channel, parent and marks it was opened for, whatever
// another requester (a segmenting batch on another channel) has written to the road's variables
// since; and an opener finding a creation under way is refused without writing them.
TEST(SubClipWindow, MakesItsSubClipOfWhatItWasOpenedFor) {
    Editors e;
    IdConversations& conv = e.f.conv();
    frmSubClip& w = OpenHandedOver(e);
    ASSERT_TRUE(w.Loaded());
    // A batch row on channel 3 takes the road, writes its values and ends.
    ASSERT_TRUE(conv.SubClipBusy().Take("segmenting view 1", "SUBA"));
    IdConversations::SubClipVariables batch = conv.SubClip();
    batch.channel = 3;
    batch.parent_id = Id8("M0000001");
    batch.som = TimecodeOperand(VideoStandard::Ntsc, "00:00:02;00");
    batch.eom = TimecodeOperand(VideoStandard::Ntsc, "00:00:03;00");
    conv.SetSubClip(batch);
    EXPECT_FALSE(conv.OfferSubClipOpening(2, Id8("S0000001"), batch.som, batch.eom)) << "refused while the batch runs";
    EXPECT_EQ(conv.SubClip().channel, 3);
    IdConversationRecords::SubClipEnded(conv) = true;
    e.f.sim->Channel(1)->ClearReceived();
    e.f.sim->Channel(3)->ClearReceived();
    w.cmdOK.Click();
    e.f.t.Advance(500);
    const auto made = Blocks(*e.f.sim, 1, 0xCF, 0x85);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].block, std::string("\xCF\x85", 2) + Id8("CLIP10") + Id8("NEWS01") + std::string("\x00\x01\x00\x00", 4) +
                                 std::string("\x00\x05\x00\x00", 4));
    EXPECT_TRUE(Blocks(*e.f.sim, 3, 0xCF, 0xC4).empty());
    EXPECT_EQ(e.f.sim->options().Catalogue(1).clips.count(Id8("CLIP10")), 1u);
}

// The parent's ClipID8 is the server's single-byte text: the window shows its letters.
TEST(SubClipWindow, TheParentIdReadsAsItsLetters) {
    struct Row { const char* name; std::string parent; const char* shown; };
    const Row rows[] = {
        {"plain", Id8("NEWS01"), "NEWS01"},
        {"accented", std::string("CAF\xC9\0\0\0\0", 8), "CAFÉ"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Editors e;
        IdConversations& conv = e.f.conv();
        HandOverSubClip(conv);
        ChangeSubClip(conv, [&](IdConversations::SubClipVariables& sub) {
            sub.parent_id = r.parent;
        });
        e.editors.ShowSubClip(1);
        frmSubClip& w = *e.editors.sub_clip();
        ASSERT_TRUE(w.Loaded());
        EXPECT_EQ(w.lblPAR.Caption(), r.shown);
    }
}

// The user fields, department and title are offered where the domain's clips carry text
// attributes (IDs of 33 characters or more) and nowhere else, so that nothing typed is dropped.
TEST(SubClipWindow, TheExtraFieldsShowOnlyWhereClipsCarryTextAttributes) {
    struct Row {
        const char* name;
        bool long_ids, extended_ids;
        int max_id;
        bool compact;
    };
    const Row rows[] = {
        {"8-byte domain", false, false, 8, true},
        {"IDs of 9 to 32 characters", true, false, 20, true},
        {"IDs of 33 characters or more", true, true, 32, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Editors e;
        ServerDomain& d = *LinkRecords::Domain(e.f.t.st->link(), 1);
        d.LongIDs = r.long_ids;
        d.ExtendedIDs = r.extended_ids;
        d.MaxIDLength = r.max_id;
        HandOverSubClip(e.f.conv());
        e.editors.ShowSubClip(1);
        frmSubClip& w = *e.editors.sub_clip();
        ASSERT_TRUE(w.Loaded());
        EXPECT_EQ(w.Compact(), r.compact);
        EXPECT_EQ(w.long_fields.txtFIELD(1).Visible(), !r.compact);
        EXPECT_EQ(w.long_fields.txtTitle.Visible(), !r.compact);
        if (r.compact) {
            EXPECT_EQ(w.ScaleHeight(), 3930);
            EXPECT_EQ(w.cmdOK.Top(), 3360);
        }
        w.Close();
    }
}

// Opened again for a channel of another domain while it is open, the window keeps what was typed
// within that domain's limits: an ID typed for a domain of long IDs is cut, in the box, to the 8
// characters of an 8-byte domain, and the clip asked about and made is the one the box shows.
TEST(SubClipWindow, OpenedAgainForAnotherDomainFitsWhatWasTypedToIt) {
    Editors e;
    ServerLink& link = e.f.t.st->link();
    ServerDomain& promos = *LinkRecords::Domain(link, 2);
    promos.LongIDs = promos.ExtendedIDs = true;
    promos.MaxIDLength = 32;
    promos.MaxDescriptionLength = 120;
    IdConversations& conv = e.f.conv();
    const Timecode som = TimecodeOperand(VideoStandard::Ntsc, "00:00:01;00");
    const Timecode eom = TimecodeOperand(VideoStandard::Ntsc, "00:00:05;00");
    ASSERT_TRUE(conv.OfferSubClipOpening(2, Id8("P0000001"), som, eom));
    e.editors.ShowSubClip(2);
    frmSubClip& w = *e.editors.sub_clip();
    ASSERT_TRUE(w.Loaded());
    ASSERT_FALSE(w.Compact());
    w.txtID.SetText("");
    qvx_test::FrontClick(w.txtID);
    w.txtID.UserTyped("NEWSCUT-EVENING");
    const std::string description(40, 'd');
    w.description.txtDESC.UserTyped(description);
    ASSERT_EQ(w.txtID.Text(), "NEWSCUT-EVENING");
    ASSERT_EQ(w.description.txtDESC.Text(), description);

    // The operator's F4 on the 8-byte domain's channel while the window is open.
    ASSERT_TRUE(conv.OfferSubClipOpening(1, Id8("NEWS01"), som, eom));
    e.editors.ShowSubClip(1);
    ASSERT_TRUE(w.Loaded());
    EXPECT_EQ(w.lblPAR.Caption(), "NEWS01");
    EXPECT_EQ(w.txtID.MaxLength(), 8);
    EXPECT_EQ(w.txtID.Text(), "NEWSCUT-");
    EXPECT_EQ(w.description.txtDESC.MaxLength(), 25);
    EXPECT_EQ(w.description.txtDESC.Text(), description.substr(0, 25));
    EXPECT_TRUE(w.Compact());
    EXPECT_FALSE(w.long_fields.txtTitle.Visible());

    e.f.sim->Channel(1)->ClearReceived();
    e.f.t.services.ClearBoxes();
    w.cmdOK.Click();
    e.f.t.Advance(500);
    const auto asks = Blocks(*e.f.sim, 1, 0xC8, 0x4A);
    ASSERT_GE(asks.size(), 1u);
    EXPECT_EQ(asks[0].block, std::string("\xC8\x4A", 2) + Id8("NEWSCUT-"));
    EXPECT_EQ(e.f.sim->options().Catalogue(1).clips.count(Id8("NEWSCUT-")), 1u);
    EXPECT_TRUE(Blocks(*e.f.sim, 2, 0xCF, 0xC4).empty());
}

TEST(SpotInfoKillDate, LastServerDayWritesItsWordAndLaterYearsAreRefused) {
    Editors e;
    frmSpotInfo& w = e.f.Open(1, "NEWS01", "NEWS01");
    ASSERT_TRUE(w.Loaded());
    w.lblED.Click();
    EXPECT_TRUE(w.date.IsOpen());
    w.date.dateED.UserDblClickDate(platform::Date::FromCivil(2030, 1, 1));
    EXPECT_FALSE(w.date.IsOpen());
    EXPECT_EQ(w.lblED.Caption(), "01/01/2030");
    e.f.sim->Channel(1)->ClearReceived();
    e.f.t.services.ClearBoxes();
    w.cmdOK.Click();
    EXPECT_TRUE(w.Loaded());   // refused, never sent as 00 00
    ASSERT_EQ(e.f.t.BoxTexts().size(), 1u);
    e.f.t.Advance(100);
    EXPECT_EQ(Blocks(*e.f.sim, 1, 0xCF, 0x44).size(), 0u);

    w.lblED.Click();
    w.date.dateED.UserDblClickDate(platform::Date::FromCivil(2027, 12, 31));
    w.cmdOK.Click();
    e.f.t.Advance(100);
    const auto writes = Blocks(*e.f.sim, 1, 0xCF, 0x44);
    ASSERT_EQ(writes.size(), 1u);
    const std::string& b = writes[0].block;
    ASSERT_EQ(b.size(), 2u + 68u);
    EXPECT_EQ(writes[0].tag, 2);
    EXPECT_EQ(static_cast<uint8_t>(b[10]), 0x08);                       // the kill date alone
    EXPECT_EQ(b.substr(11 + 12, 2), std::string("\x7F\xFE", 2));       // positions 13..14
}

TEST(IdEditorActivation, AddIdAndIdInformationCloseWhenAnotherWindowBecomesActive) {
    // Add ID: left before OK, it closes and sends nothing; left after OK, it closes and the
    // creation it sent goes on to the record cue-up.
    for (const bool after_ok : {false, true}) {
        SCOPED_TRACE(after_ok ? "after OK" : "before OK");
        Editors e;
        e.editors.ShowAddId(1);
        frmAddID& w = *e.editors.add_id();
        ASSERT_TRUE(w.IsActive());
        w.txtID.UserTyped("AB");
        e.f.sim->Channel(1)->ClearReceived();
        if (after_ok) w.cmdOK.Click();
        EXPECT_TRUE(w.Loaded());
        e.f.t.w().Activate();
        EXPECT_FALSE(w.Loaded());
        e.f.t.Advance(3000);
        EXPECT_EQ(Blocks(*e.f.sim, 1, 0xC8, 0x4A).size(), after_ok ? 1u : 0u);
        EXPECT_EQ(Blocks(*e.f.sim, 1, 0xA8, 0x02).size(), after_ok ? 1u : 0u);
    }
    // ID information: left with a changed description, it closes and writes nothing.
    Editors e;
    frmSpotInfo& info = e.f.Open(1, Id8("NEWS01"), "NEWS01");
    ASSERT_TRUE(info.IsActive());
    info.description.txtDESC.UserSetText("Late news");
    e.f.sim->Channel(1)->ClearReceived();
    e.f.t.w().Activate();
    EXPECT_FALSE(info.Loaded());
    e.f.t.Advance(500);
    EXPECT_EQ(Blocks(*e.f.sim, 1, 0xCF, 0x44).size(), 0u);
    // Load ID and Create Subclip stay open when left.
    e.editors.ShowLoadId(1);
    e.f.t.w().Activate();
    EXPECT_TRUE(e.editors.load_id()->Loaded());
}

// A left press on the title label of Add ID, Load ID and Create Subclip moves the window at the
// focus timer's one tick, 1 ms later, and never again for that press; another button only gives
// the window the focus. The ID information window moves at once, with no timer.
TEST(IdEditorTitleBar, EditorsMoveAtTheFocusTimersTickAndIdInformationAtOnce) {
    qvx_test::WindowMoveRecorder rec;
    Editors e;
    e.f.t.desktop.SetObserver(&rec);
    HandOverSubClip(e.f.conv());
    struct Row {
        const char* name;
        std::function<platform::Form*()> open;
        std::function<IdEditorTitle*()> title;
    };
    const Row rows[] = {
        {"Add ID", [&]() -> platform::Form* { e.editors.ShowAddId(1); return e.editors.add_id(); },
         [&] { return &e.editors.add_id()->title; }},
        {"Load ID", [&]() -> platform::Form* { e.editors.ShowLoadId(1); return e.editors.load_id(); },
         [&] { return &e.editors.load_id()->title; }},
        {"Create Subclip", [&]() -> platform::Form* { e.editors.ShowSubClip(1); return e.editors.sub_clip(); },
         [&] { return &e.editors.sub_clip()->title; }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        platform::Form* w = r.open();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->Loaded());
        IdEditorTitle& title = *r.title();
        ASSERT_NE(title.timeFocus(), nullptr);
        EXPECT_EQ(title.timeFocus()->Interval(), 1);
        rec.moves.clear();
        title.lblFORM.UserMouseDown(platform::kRightButton, 0, 300, 100);
        e.f.t.Advance(5);
        EXPECT_TRUE(rec.moves.empty()) << "the right button moves nothing";
        title.lblFORM.UserMouseDown(platform::kLeftButton, 0, 300, 100);
        EXPECT_TRUE(rec.moves.empty()) << "the move waits for the timer";
        EXPECT_TRUE(title.timeFocus()->Enabled());
        e.f.t.Advance(1);
        ASSERT_EQ(rec.moves.size(), 1u);
        EXPECT_EQ(rec.moves[0], w);
        EXPECT_FALSE(title.timeFocus()->Enabled());
        e.f.t.Advance(50);
        EXPECT_EQ(rec.moves.size(), 1u) << "one press, one move";
        w->Unload();
    }
    frmSpotInfo& info = e.f.Open(1, Id8("NEWS01"), "NEWS01");
    EXPECT_EQ(info.title.timeFocus(), nullptr);
    rec.moves.clear();
    info.title.lblFORM.UserMouseDown(platform::kLeftButton, 0, 300, 100);
    ASSERT_EQ(rec.moves.size(), 1u);
    EXPECT_EQ(rec.moves[0], &info);
    info.Unload();
    e.f.t.desktop.SetObserver(nullptr);
}

// The ID information window's active title picture says who opened it: the server views'
// picture for a channel, the catalogue's for the catalogue, also when a channel's opening came
// just before.
TEST(IdEditorTitleBar, IdInformationTitlePictureFollowsItsOpener) {
    Editors e;
    frmSpotInfo& from_catalogue = e.f.Open(1, Id8("NEWS01"), "NEWS01");
    ASSERT_TRUE(from_catalogue.IsActive());
    EXPECT_EQ(from_catalogue.title.imgFORM.Picture(), platform::kPicTitleSpotBaseActive);

    e.f.conv().AskSpotInfo({1, Id8("NEWS01"), "NEWS01"});
    e.f.editor->ShowSpotInfoOf(1);
    e.f.t.Advance(500);
    frmSpotInfo& from_channel = *e.f.editor->window();
    ASSERT_TRUE(from_channel.IsActive());
    EXPECT_EQ(from_channel.title.imgFORM.Picture(), platform::kPicTitleActive);

    frmSpotInfo& again = e.f.Open(1, Id8("NEWS01"), "NEWS01");
    EXPECT_EQ(again.title.imgFORM.Picture(), platform::kPicTitleSpotBaseActive);
}


// --- The operator's events through the forms model, in the front end's order -----------------
using qvx_test::FrontClick;

// A whole key stroke into the control, which takes the focus first.
void Stroke(platform::Control& c, int code, int ascii) { qvx_test::FrontStroke(c, code, ascii); }

constexpr int kEnter = platform::kKeyReturn;
constexpr const char* kEnterValidId = "Please enter a valid ID!";

bool Told(Editors& e, const std::string& text) {
    const auto boxes = e.f.t.BoxTexts();
    return std::find(boxes.begin(), boxes.end(), text) != boxes.end();
}

// One row per event: the event raised as the operator raises it, and the effect it must have.
template <class W>
struct EventRow {
    const char* event;
    std::function<void(W&)> raise;
    std::function<bool(Editors&, W&)> effect;
    int channel = 1;   // 2: the long-ID domain
};

// Each row on a fresh station with upper-cased IDs: the window that `open` shows on the row's
// channel, the event, then its effect.
template <class W>
void RunEventRows(const std::vector<EventRow<W>>& rows, const std::function<W&(Editors&, int)>& open) {
    for (const EventRow<W>& r : rows) {
        SCOPED_TRACE(r.event);
        Editors e;
        e.f.t.st->settings().general.IDUpperCase = true;
        W& w = open(e, r.channel);
        ASSERT_TRUE(w.Loaded());
        e.f.sim->Channel(1)->ClearReceived();
        e.f.t.services.ClearBoxes();
        r.raise(w);
        EXPECT_TRUE(r.effect(e, w));
    }
}

// Every event of the Add ID window's controls, raised as the operator raises it, reaches the
// action the window gives it.
TEST(IdEditorWiring, AddIdEventsReachTheirActions) {
    using W = frmAddID;
    const std::string full_agency(15, 'A');
    const std::vector<EventRow<W>> rows = {
        {"txtID key 'a': upper-cased, OK enabled", [](W& w) { w.txtID.SetText(""); Stroke(w.txtID, 'A', 'a'); },
         [](Editors&, W& w) { return w.txtID.Text() == "A" && w.cmdOK.Enabled(); }},
        {"txtID key '*': filtered", [](W& w) { w.txtID.SetText(""); Stroke(w.txtID, platform::kKeyMultiply, '*'); },
         [](Editors&, W& w) { return w.txtID.Text().empty() && !w.cmdOK.Enabled(); }},
        {"txtID Enter runs OK", [](W& w) { w.txtID.SetText("  "); Stroke(w.txtID, kEnter, 13); },
         [](Editors& e, W&) { return Told(e, kEnterValidId); }},
        {"txtDESC Enter runs OK", [](W& w) { w.txtID.SetText("  "); Stroke(w.description.txtDESC, kEnter, 13); },
         [](Editors& e, W&) { return Told(e, kEnterValidId); }},
        {"txtDESC key '\"': filtered", [](W& w) { w.description.txtDESC.SetText(""); Stroke(w.description.txtDESC, 222, '"'); },
         [](Editors&, W& w) { return w.description.txtDESC.Text().empty(); }},
        {"cmbAG key at the agency limit: dropped",
         [full_agency](W& w) { w.description.cmbAG.SetText(full_agency); Stroke(w.description.cmbAG, 'X', 'X'); },
         [full_agency](Editors&, W& w) { return w.description.cmbAG.Text() == full_agency; }},
        {"cmbAG key below the limit: taken", [](W& w) { w.description.cmbAG.SetText(""); Stroke(w.description.cmbAG, 'X', 'X'); },
         [](Editors&, W& w) { return w.description.cmbAG.Text() == "X"; }},
        {"lblED click opens the date panel", [](W& w) { FrontClick(w.lblED); },
         [](Editors&, W& w) { return w.date.IsOpen(); }},
        {"date double-click takes the day",
         [](W& w) { FrontClick(w.lblED); w.date.dateED.UserDblClickDate(platform::Date::FromCivil(2027, 3, 4)); },
         [](Editors&, W& w) { return !w.date.IsOpen() && w.lblED.Caption() == "03/04/2027"; }},
        {"cmbDUR digits edit the duration; Delete is dropped",
         [](W& w) {
             w.cmbDUR.UserFocus();
             w.cmbDUR.SetSelStart(0);
             for (char ch : std::string("0001")) w.cmbDUR.UserKey(ch, 0, ch);
             w.cmbDUR.UserKey(platform::kKeyDelete, 0, 0);
             w.cmbDUR.UserKey('X', 0, 'x');
         },
         [](Editors&, W& w) { return w.cmbDUR.Text().substr(0, 6) == "00:01:" && w.cmbDUR.Text().size() == 11u; }},
        {"cmbDUR a pick from the list takes effect", [](W& w) { w.cmbDUR.UserSelect(3); },
         [](Editors&, W& w) { return w.cmbDUR.Text() == w.cmbDUR.List(3); }},
        {"imgOE click toggles open ended", [](W& w) { if (w.OpenEnded()) w.ToggleOpenEnded(); FrontClick(w.imgOE); },
         [](Editors&, W& w) { return w.OpenEnded() && !w.cmbDUR.Enabled(); }},
        {"lblLANGOE click toggles open ended", [](W& w) { if (w.OpenEnded()) w.ToggleOpenEnded(); FrontClick(w.lblLANGOE); },
         [](Editors&, W& w) { return w.OpenEnded(); }},
        {"imgLOOP click toggles loop", [](W& w) { FrontClick(w.imgLOOP); }, [](Editors&, W& w) { return w.Loop(); }},
        {"lblLANGLOOP click toggles loop", [](W& w) { FrontClick(w.lblLANGLOOP); },
         [](Editors&, W& w) { return w.Loop(); }},
        {"cmbTC Preset enables the preset box", [](W& w) { w.cmbTC.UserSelect(1); },
         [](Editors&, W& w) { return w.txtPreset.Enabled() && w.lblPreset.Enabled(); }, 2},
        {"lbl169 click ticks 16:9", [](W& w) { FrontClick(w.lbl43); FrontClick(w.lbl169); },
         [](Editors&, W& w) { return w.chk169.Value() == 1 && w.chk43.Value() == 0; }, 2},
        {"lbl43 click ticks 4:3", [](W& w) { FrontClick(w.lbl169); FrontClick(w.lbl43); },
         [](Editors&, W& w) { return w.chk169.Value() == 0 && w.chk43.Value() == 1; }, 2},
        {"chk169 click ticks 16:9", [](W& w) { FrontClick(w.lbl43); FrontClick(w.chk169); },
         [](Editors&, W& w) { return w.chk169.Value() == 1 && w.chk43.Value() == 0; }, 2},
        {"cmdOK click sends the creation's question",
         [](W& w) { w.txtID.SetText("AB"); FrontClick(w.cmdOK); },
         [](Editors& e, W&) { e.f.t.Advance(20); return Blocks(*e.f.sim, 1, 0xC8, 0x4A).size() == 1u; }},
        {"cmdCancel click closes", [](W& w) { FrontClick(w.cmdCancel); }, [](Editors&, W& w) { return !w.Loaded(); }},
        {"imgEXIT click closes", [](W& w) { FrontClick(w.title.imgEXIT); }, [](Editors&, W& w) { return !w.Loaded(); }},
    };
    RunEventRows<W>(rows, [](Editors& e, int channel) -> W& { e.editors.ShowAddId(channel); return *e.editors.add_id(); });
}

TEST(IdEditorWiring, LoadIdEventsReachTheirActions) {
    using W = frmLoadID;
    const std::vector<EventRow<W>> rows = {
        {"txtID key 'n': upper-cased, OK enabled", [](W& w) { Stroke(w.txtID, 'N', 'n'); },
         [](Editors&, W& w) { return w.txtID.Text() == "N" && w.cmdOK.Enabled(); }},
        {"txtID key '/': filtered", [](W& w) { Stroke(w.txtID, 191, '/'); },
         [](Editors&, W& w) { return w.txtID.Text().empty(); }},
        {"txtID Enter with no ID runs OK", [](W& w) { w.txtID.SetText(" "); Stroke(w.txtID, kEnter, 13); },
         [](Editors& e, W& w) { return Told(e, kEnterValidId) && w.Loaded(); }},
        {"txtID Enter with an ID loads it", [](W& w) { w.txtID.SetText("NEWS01"); Stroke(w.txtID, kEnter, 13); },
         [](Editors& e, W&) { e.f.t.Advance(20); return Blocks(*e.f.sim, 1, 0xC0, 0x10).size() +
                                                         Blocks(*e.f.sim, 1, 0xC8, 0x10).size() +
                                                         e.f.sim->Channel(1)->ReceivedDatagrams().size() > 0u; }},
        {"cmdOK click with no ID", [](W& w) { w.txtID.SetText(" "); w.cmdOK.SetEnabled(true); FrontClick(w.cmdOK); },
         [](Editors& e, W&) { return Told(e, kEnterValidId); }},
        {"cmdCancel click closes", [](W& w) { FrontClick(w.cmdCancel); }, [](Editors&, W& w) { return !w.Loaded(); }},
        {"imgEXIT click closes", [](W& w) { FrontClick(w.title.imgEXIT); }, [](Editors&, W& w) { return !w.Loaded(); }},
    };
    RunEventRows<W>(rows, [](Editors& e, int channel) -> W& { e.editors.ShowLoadId(channel); return *e.editors.load_id(); });
}

TEST(IdEditorWiring, SubClipEventsReachTheirActions) {
    using W = frmSubClip;
    const std::vector<EventRow<W>> rows = {
        {"txtID key 'c': upper-cased, OK enabled", [](W& w) { w.txtID.SetText(""); Stroke(w.txtID, 'C', 'c'); },
         [](Editors&, W& w) { return w.txtID.Text() == "C" && w.cmdOK.Enabled(); }},
        {"txtID emptied: OK disabled", [](W& w) { w.txtID.SetText("A"); w.txtID.SetFocus(); w.txtID.SetSelStart(1); w.txtID.UserKey(platform::kKeyBack, 0, 8); },
         [](Editors&, W& w) { return w.txtID.Text().empty() && !w.cmdOK.Enabled(); }},
        {"txtID Enter runs OK even while OK is disabled", [](W& w) { w.txtID.SetText(" "); Stroke(w.txtID, kEnter, 13); },
         [](Editors& e, W& w) { return !w.cmdOK.Enabled() && Told(e, kEnterValidId); }},
        {"txtDESC Enter runs OK", [](W& w) { w.txtID.SetText(" "); Stroke(w.description.txtDESC, kEnter, 13); },
         [](Editors& e, W&) { return Told(e, kEnterValidId); }},
        {"txtID Enter with the parent's ID is refused", [](W& w) { w.txtID.SetText("NEWS01"); Stroke(w.txtID, kEnter, 13); },
         [](Editors& e, W&) {
             return Told(e, "ID name cannot be the same as the parent.  Please enter a different name.");
         }},
        {"cmbTYPE key at the type limit: dropped",
         [](W& w) { w.description.cmbTYPE.SetText(std::string(15, 'T')); Stroke(w.description.cmbTYPE, 'X', 'X'); },
         [](Editors&, W& w) { return w.description.cmbTYPE.Text() == std::string(15, 'T'); }},
        {"lblED click opens the date panel", [](W& w) { FrontClick(w.lblED); },
         [](Editors&, W& w) { return w.date.IsOpen(); }},
        {"date double-click takes the day",
         [](W& w) { FrontClick(w.lblED); w.date.dateED.UserDblClickDate(platform::Date::FromCivil(2027, 3, 4)); },
         [](Editors&, W& w) { return !w.date.IsOpen() && w.lblED.Caption() == "03/04/2027"; }},
        {"cmdDATECAN click closes the date panel", [](W& w) { FrontClick(w.lblED); FrontClick(w.date.cmdDATECAN); },
         [](Editors&, W& w) { return !w.date.IsOpen(); }},
        {"cmdOK click makes the sub clip", [](W& w) { FrontClick(w.cmdOK); },
         [](Editors& e, W&) { e.f.t.Advance(500); return Blocks(*e.f.sim, 1, 0xCF, 0x85).size() == 1u; }},
        {"cmdCancel click closes", [](W& w) { FrontClick(w.cmdCancel); }, [](Editors&, W& w) { return !w.Loaded(); }},
        {"imgEXIT click closes", [](W& w) { FrontClick(w.title.imgEXIT); }, [](Editors&, W& w) { return !w.Loaded(); }},
    };
    RunEventRows<W>(rows, [](Editors& e, int) -> W& { return OpenHandedOver(e); });
}

TEST(IdEditorWiring, IdInformationEventsReachTheirActions) {
    using W = frmSpotInfo;
    const std::vector<EventRow<W>> rows = {
        {"txtID key 'x': upper-cased", [](W& w) { w.txtID.SetText(""); Stroke(w.txtID, 'X', 'x'); },
         [](Editors&, W& w) { return w.txtID.Text() == "X"; }},
        {"txtID Enter with no ID runs OK and puts the ID back",
         [](W& w) { w.txtID.SetText("  "); Stroke(w.txtID, kEnter, 13); },
         [](Editors& e, W& w) { return Told(e, kEnterValidId) && w.txtID.Text() == "Summer promo 2026" && w.Loaded(); }},
        {"txtDESC Enter runs OK", [](W& w) { w.txtID.SetText("  "); Stroke(w.description.txtDESC, kEnter, 13); },
         [](Editors& e, W&) { return Told(e, kEnterValidId); }},
        {"cmbAG key at the agency limit: dropped",
         [](W& w) { w.description.cmbAG.SetText(std::string(15, 'A')); Stroke(w.description.cmbAG, 'X', 'X'); },
         [](Editors&, W& w) { return w.description.cmbAG.Text() == std::string(15, 'A'); }},
        {"cmbAG Delete at the agency limit: passes",
         [](W& w) { w.description.cmbAG.SetText(std::string(15, 'A')); w.description.cmbAG.SetFocus();
                    w.description.cmbAG.SetSelStart(0); Stroke(w.description.cmbAG, platform::kKeyDelete, 0); },
         [](Editors&, W& w) { return w.description.cmbAG.Text() == std::string(14, 'A'); }},
        {"cmbAG Home at the agency limit: passes",
         [](W& w) { w.description.cmbAG.SetText(std::string(15, 'A')); w.description.cmbAG.SetFocus();
                    w.description.cmbAG.UserKeyDown(platform::kKeyHome, 0); },
         [](Editors&, W& w) { return w.description.cmbAG.SelStart() == 0; }},
        {"lblED click opens the date panel", [](W& w) { FrontClick(w.lblED); },
         [](Editors&, W& w) { return w.date.IsOpen(); }},
        {"a date's single click chooses the day and leaves the keyboard on the calendar",
         [](W& w) { FrontClick(w.lblED); w.date.dateED.UserClickDate(platform::Date::FromCivil(2027, 3, 4)); },
         [](Editors&, W& w) { return w.date.IsOpen() && w.date.dateED.HasFocus(); }},
        {"Enter on the calendar takes the day, and the window stays open",
         [](W& w) { FrontClick(w.lblED); w.date.dateED.UserClickDate(platform::Date::FromCivil(2027, 3, 4));
                    w.date.dateED.UserKeyDown(platform::kKeyReturn, 0); },
         [](Editors&, W& w) { return w.Loaded() && !w.date.IsOpen() && w.lblED.Caption() == "03/04/2027"; }},
        {"cmdDATEOK click takes the day",
         [](W& w) { FrontClick(w.lblED); w.date.dateED.UserClickDate(platform::Date::FromCivil(2027, 3, 4)); FrontClick(w.date.cmdDATEOK); },
         [](Editors&, W& w) { return !w.date.IsOpen() && w.lblED.Caption() == "03/04/2027"; }},
        {"cmdCancel click closes", [](W& w) { FrontClick(w.cmdCancel); }, [](Editors&, W& w) { return !w.Loaded(); }},
        {"imgEXIT click closes", [](W& w) { FrontClick(w.title.imgEXIT); }, [](Editors&, W& w) { return !w.Loaded(); }},
    };
    // An extended-ID domain: txtID renames.
    RunEventRows<W>(rows, [](Editors& e, int) -> W& { return e.f.Open(2, Id8("S0000001"), "Summer promo 2026"); });
}

}  // namespace
}  // namespace qvx
