// The ID information window in a whole station on the manual clock, against the video-server
// simulator: opened from the SpotBase view's double click, it reads the clip from its server and
// shows it; OK writes back what the operator changed and closes it; on a long-ID domain a rename
// runs through the server's rename by reference and ends with the window closed and the clip
// renamed, or, for a name the server already has, with the window open and the old name back.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "server_link/link_records.h"
#include "tests/spotbase/spot_info_fixture.h"
#include "station/view_windows.h"
#include "text/code_page.h"
#include "text/utf8.h"

namespace qvx {
namespace {

using spot_info_test::Id8;
using spot_info_test::SpotInfoFixture;

TEST(SpotInfoWindow, ShowsTheClipAndWritesBackWhatTheOperatorChanged) {
    SpotInfoFixture f;
    ASSERT_TRUE(f.t.st->roles().Find<SpotBaseSpotInfo>());
    frmSpotInfo& w = f.Open(1, "NEWS01", "NEWS01");
    ASSERT_TRUE(w.Loaded());
    EXPECT_EQ(w.Caption(), "ID Information");
    EXPECT_EQ(w.txtID.Text(), "NEWS01");
    EXPECT_FALSE(w.txtID.Enabled());   // 8-byte IDs cannot be renamed here
    EXPECT_EQ(w.description.txtDESC.Text().substr(0, 12), "Evening news");
    EXPECT_EQ(w.description.cmbTYPE.Text().substr(0, 4), "NEWS");
    EXPECT_EQ(w.times.lblDUR.Caption(), "00:00:30;00");
    EXPECT_FALSE(w.long_fields.txtTitle.Visible());   // the compact layout: no text attributes
    EXPECT_TRUE(f.conv().Information().Watched());   // the window's presenter draws the replies

    w.description.txtDESC.UserSetText("Late evening news");
    w.description.cmbTYPE.SetText("PRG");
    w.cmdOK.Click();
    EXPECT_FALSE(w.Loaded());
    EXPECT_FALSE(f.conv().Information().Watched());
    f.t.Advance(500);
    const SimClip& clip = f.sim->options().Catalogue(1).clips[Id8("NEWS01")];
    EXPECT_EQ(clip.description.substr(0, 17), "Late evening news");
    EXPECT_EQ(clip.type.substr(0, 3), "PRG");
}

// A full agency box (the domain's 15 characters) and a full type box (5) refuse another letter but
// take Backspace, typed as the operator types it (key-down, key-press, key-up), in a plain domain
// and in a Unicode one.
TEST(SpotInfoWindow, AFullAgencyOrTypeBoxTakesBackspace) {
    for (const bool unicode : {false, true}) {
        SCOPED_TRACE(unicode ? "Unicode domain" : "plain domain");
        SpotInfoFixture f;
        frmSpotInfo& w = f.Open(1, "NEWS01", "NEWS01");
        ASSERT_TRUE(w.Loaded());
        LinkRecords::Domain(f.t.st->link(), 1)->Unicode = unicode;
        struct Box { platform::ComboBox& box; std::string full; };
        for (const Box& b : {Box{w.description.cmbAG, "ABCDEFGHIJKLMNO"}, Box{w.description.cmbTYPE, "ABCDE"}}) {
            SCOPED_TRACE(b.box.Name());
            b.box.SetText(b.full);
            b.box.SetFocus();
            b.box.SetSelStart(static_cast<int>(b.full.size()));
            b.box.UserKey('X', 0, 'X');
            EXPECT_EQ(b.box.Text(), b.full) << "full";
            b.box.UserKey(platform::kKeyBack, 0, platform::kKeyBack);
            EXPECT_EQ(b.box.Text(), b.full.substr(0, b.full.size() - 1));
            b.box.UserKey('X', 0, 'X');
            EXPECT_EQ(b.box.Text(), b.full.substr(0, b.full.size() - 1) + "X");
        }
    }
}

// On an 8-byte domain the ID box shows the ClipID8, which is the server's single-byte text: its
// letters, not its bytes.
TEST(SpotInfoWindow, AnEightByteIdReadsAsItsLetters) {
    struct Row { const char* name; std::string id8; const char* shown; };
    const Row rows[] = {
        {"plain", "NEWS01", "NEWS01"},
        {"accented", "CAF\xC9", "CAFÉ"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SpotInfoFixture f;
        frmSpotInfo& w = f.Open(1, r.id8, r.id8);
        EXPECT_EQ(w.txtID.Text(), r.shown);
        EXPECT_EQ(f.conv().SpotInfoAsked().id8, Id8(r.id8));   // the key stays the server's bytes
    }
}

// A step of the conversation draws only the fields it filled: what the operator is typing in the
// others stays, and a closed window is drawn on no more.
TEST(SpotInfoWindow, AChangeDrawsOnlyTheFieldsItNames) {
    SpotInfoFixture f;
    frmSpotInfo& w = f.Open(1, "NEWS01", "NEWS01");
    ASSERT_TRUE(w.Loaded());
    w.description.txtDESC.UserSetText("Typed by the operator");
    IdInformation& info = f.conv().Information();
    info.Set(IdInformationField::Description, "From the server");
    info.Show(IdInformationField::Relation, "Parent\rSubclips: 2");
    EXPECT_EQ(w.description.txtDESC.Text(), "Typed by the operator");
    EXPECT_EQ(w.lblAT.Caption(), "Parent\nSubclips: 2");   // a CR breaks the label's line
    info.Raise(IdInformationField::Description | IdInformationField::Duration);
    EXPECT_EQ(w.description.txtDESC.Text(), "From the server");
    EXPECT_EQ(w.times.lblDUR.Caption(), info.State().Duration);
    w.cmdCancel.Click();
    ASSERT_FALSE(w.Loaded());
    info.Show(IdInformationField::Type, "OTHER");
    EXPECT_NE(w.description.cmbTYPE.Text(), "OTHER");
}

TEST(SpotInfoWindow, ARenameOnALongIdDomainEndsWithTheWindowClosedOrTheOldNameBack) {
    struct Row { const char* new_name; bool renamed; };
    const Row rows[] = {{"Summer promo 2026 HD", true}, {"Winter promo 2026", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.new_name);
        SpotInfoFixture f;
        ASSERT_TRUE(f.t.st->link().Domain(2)->LongIDs);
        frmSpotInfo& w = f.Open(2, Id8("S0000001"), "Summer promo 2026");
        EXPECT_TRUE(w.txtID.Enabled());
        EXPECT_TRUE(w.long_fields.txtTitle.Visible());
        EXPECT_EQ(w.txtID.Text(), "Summer promo 2026");
        // The clip's text attributes, read one by one from its server.
        EXPECT_EQ(w.long_fields.txtDepartment.Text(), "Marketing");
        EXPECT_EQ(w.long_fields.txtTitle.Text(), "Summer campaign");
        EXPECT_EQ(w.long_fields.txtFIELD(2).Text(), "Spot 2");
        EXPECT_EQ(w.long_fields.txtFIELD(1).Text(), "");
        w.txtID.UserSetText(row.new_name);
        w.long_fields.txtTitle.UserSetText("Summer");
        f.t.services.QueueAnswer(platform::MsgAnswer::Yes);
        if (!row.renamed) f.t.services.QueueAnswer(platform::MsgAnswer::OK);   // the name is taken
        w.cmdOK.Click();
        EXPECT_TRUE(w.Loaded());   // the rename's end closes it
        f.t.Advance(2000);
        const SimClip& clip = f.sim->options().Catalogue(2).clips[Id8("S0000001")];
        if (row.renamed) {
            EXPECT_FALSE(w.Loaded());
            EXPECT_EQ(clip.long_id, row.new_name);
            EXPECT_EQ(clip.attributes.at(9), "Summer");
        } else {
            EXPECT_TRUE(w.Loaded());
            EXPECT_EQ(clip.long_id, "Summer promo 2026");
            EXPECT_EQ(w.txtID.Text(), "Summer promo 2026");
            const platform::MessageBoxRequest* box = f.t.services.LastBox();
            ASSERT_NE(box, nullptr);
            EXPECT_NE(box->text.find("ID already exists and cannot be replaced!"), std::string::npos) << box->text;
            w.cmdCancel.Click();
            EXPECT_FALSE(w.Loaded());
        }
    }
}

// OK pressed again with another name before the server has answered the lookup of the first:
// the first name's answer is left alone and the second name's decides, so the clip ends with the
// second name or keeps its own, and a box names only a name that is taken.
TEST(SpotInfoWindow, ARenameAskedAgainIsDecidedByTheAnswerAboutItsOwnName) {
    struct Row {
        const char* first;
        const char* second;
        const char* ends_as;   // the clip's long ID at the end
        const char* box;       // the warning's start, "" none
    };
    const Row rows[] = {
        {"Winter promo 2026", "Autumn promo 2026", "Autumn promo 2026", ""},   // the first name is taken
        {"Autumn promo 2026", "Winter promo 2026", "Summer promo 2026", "Winter promo 2026 ID already exists"},
        {"Autumn promo 2026", "Spring promo 2026", "Spring promo 2026", ""},   // both are free
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.first) + " then " + row.second);
        SpotInfoFixture f;
        frmSpotInfo& w = f.Open(2, Id8("S0000001"), "Summer promo 2026");
        ASSERT_TRUE(w.Loaded());
        for (const char* name : {row.first, row.second}) {
            w.txtID.UserSetText(name);
            f.t.services.QueueAnswer(platform::MsgAnswer::Yes);
            w.cmdOK.Click();
        }
        if (*row.box) f.t.services.QueueAnswer(platform::MsgAnswer::OK);
        const size_t boxes_before = f.t.services.Boxes().size();
        f.t.Advance(4000);
        EXPECT_EQ(f.sim->options().Catalogue(2).clips[Id8("S0000001")].long_id, row.ends_as);
        std::vector<std::string> boxes;
        for (size_t i = boxes_before; i < f.t.services.Boxes().size(); ++i) boxes.push_back(f.t.services.Boxes()[i].box.text);
        if (*row.box) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].rfind(row.box, 0), 0u) << boxes[0];
            EXPECT_TRUE(w.Loaded());
            EXPECT_EQ(w.txtID.Text(), "Summer promo 2026");
        } else {
            EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0]);
            EXPECT_FALSE(w.Loaded());
        }
    }
}

// A rename still running when the window is closed and opened on another clip ends with the
// values it was asked with: the first clip is renamed and gets its edited texts, the second clip
// keeps its name and its texts and its window stays open. Another clip's rename is refused until
// the first has ended.
TEST(SpotInfoWindow, ARenameFinishingAfterTheWindowMovedOnWritesItsOwnClip) {
    SpotInfoFixture f;
    frmSpotInfo& w = f.Open(2, Id8("S0000001"), "Summer promo 2026");
    ASSERT_EQ(w.long_fields.txtDepartment.Text(), "Marketing");
    w.txtID.UserSetText("Summer promo 2026 HD");
    w.long_fields.txtTitle.UserSetText("Summer");
    w.long_fields.txtDepartment.UserSetText("");
    f.sim->options().operation_ms = 3000;   // the server takes its time over the rename
    f.t.services.QueueAnswer(platform::MsgAnswer::Yes);
    w.cmdOK.Click();
    ASSERT_TRUE(w.Loaded());   // the rename runs
    w.cmdCancel.Click();
    ASSERT_FALSE(w.Loaded());
    frmSpotInfo& again = f.Open(2, Id8("S0000002"), "Winter promo 2026");
    ASSERT_TRUE(again.Loaded());
    // The second clip's own rename waits for the first to end.
    again.txtID.UserSetText("Winter promo HD");
    f.t.services.QueueAnswer(platform::MsgAnswer::Yes);
    f.t.services.QueueAnswer(platform::MsgAnswer::OK);
    again.cmdOK.Click();
    EXPECT_EQ(f.t.services.LastBox()->text,
              "The rename of Summer promo 2026 to Summer promo 2026 HD is still running.  Please try again when it is done.");
    f.t.Advance(6000);
    std::map<std::string, SimClip>& clips = f.sim->options().Catalogue(2).clips;
    EXPECT_EQ(clips[Id8("S0000001")].long_id, "Summer promo 2026 HD");
    EXPECT_EQ(clips[Id8("S0000001")].attributes[9], "Summer");
    EXPECT_EQ(clips[Id8("S0000001")].attributes[8], "");
    EXPECT_EQ(clips[Id8("S0000002")].long_id, "Winter promo 2026");
    EXPECT_EQ(clips[Id8("S0000002")].attributes.count(9), 0u);
    EXPECT_EQ(clips[Id8("S0000002")].attributes.count(8), 0u);
    EXPECT_TRUE(again.Loaded()) << "the window on the other clip stays";
    EXPECT_EQ(again.txtID.Text(), "Winter promo HD") << "what the operator typed stays";
    EXPECT_NE(f.t.Log().find("renamed ID S0000001 to Summer promo 2026 HD"), std::string::npos) << f.t.Log();
    // Now the second clip's rename goes through.
    f.t.services.QueueAnswer(platform::MsgAnswer::Yes);
    again.cmdOK.Click();
    f.t.Advance(6000);
    EXPECT_EQ(clips[Id8("S0000002")].long_id, "Winter promo HD");
    EXPECT_FALSE(again.Loaded());
}

// The window is shown on a clip of channel 2 while the server of the clip it showed before, on
// channel 4 (the same promos, another server), is still answering for that one: whichever of its
// requests was in flight, its late answer is not the clip shown now. The window shows the
// channel-2 clip's own values, and a rename of it writes back its own texts, not an empty
// department that the other clip has; an attribute the other server does not keep is neither
// logged against the clip shown nor asked again until a warning names it, and a step the other
// server never answers is logged under the clip it asked about, with no word to the window.
TEST(SpotInfoWindow, ALateAnswerForTheClipShownBeforeOnAnotherChannelStaysOutOfTheWindow) {
    struct Row { const char* in_flight; std::string block; int not_kept; bool unanswered; };
    const Row rows[] = {
        {"clip information", std::string("\xC8\x4A", 2) + Id8("S0000002"), 0, false},
        {"department", std::string("\xC9\xC3", 2) + Id8("S0000002") + "\x08", 0, false},
        {"title, not kept", std::string("\xC9\xC3", 2) + Id8("S0000002") + "\x09", 9, false},
        {"owner, never answered", std::string("\xC9\xC3", 2) + Id8("S0000002") + "\x07", 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.in_flight);
        SpotInfoFixture f(true);
        f.sim->Channel(4)->SetAnswerDelay(120);   // answered well within the link's resends
        if (row.not_kept != 0) f.sim->options().Catalogue(2).missing_attributes.insert(row.not_kept);
        if (row.unanswered) f.sim->Channel(4)->IgnoreRequests(row.block, -1);
        const std::string title = row.not_kept == 9 ? "" : "Summer campaign";
        IdConversations& c = f.conv();
        c.AskSpotInfo({4, Id8("S0000002"), "Winter promo 2026"});
        f.sim->Channel(4)->ClearReceived();
        f.sb->ShowSpotInfo();
        const auto asked = [&] {
            const std::vector<std::string> blocks = f.sim->Channel(4)->ReceivedBlocks();
            return std::find(blocks.begin(), blocks.end(), row.block) != blocks.end();
        };
        for (int waited = 0; !asked() && waited < 2000; waited += 5) f.t.Advance(5);
        ASSERT_TRUE(asked());
        frmSpotInfo* first = f.editor->window();
        ASSERT_TRUE(first && first->Loaded());
        first->cmdCancel.Click();
        ASSERT_FALSE(first->Loaded());
        frmSpotInfo& w = f.Open(2, Id8("S0000001"), "Summer promo 2026");
        f.t.Advance(1000);
        ASSERT_TRUE(w.Loaded());
        EXPECT_EQ(w.times.lblDUR.Caption(), "00:00:15;00");
        EXPECT_EQ(w.long_fields.txtDepartment.Text(), "Marketing");
        EXPECT_EQ(w.long_fields.txtTitle.Text(), title);
        EXPECT_EQ(w.long_fields.txtFIELD(2).Text(), "Spot 2");
        w.txtID.UserSetText("Summer promo 2026 HD");
        f.t.services.QueueAnswer(platform::MsgAnswer::Yes);
        w.cmdOK.Click();
        f.t.Advance(8000);
        const SimClip& clip = f.sim->options().Catalogue(2).clips[Id8("S0000001")];
        EXPECT_EQ(clip.long_id, "Summer promo 2026 HD");
        EXPECT_EQ(clip.attributes.at(8), "Marketing");
        EXPECT_EQ(clip.attributes.at(9), title);
        EXPECT_EQ(f.t.Log().find("SV: 4 keeps no"), std::string::npos) << f.t.Log();
        const size_t unanswered = f.t.Log().find("SV: 4 did not answer the request for the owner of ID S0000002 after 3 tries.");
        EXPECT_EQ(unanswered != std::string::npos, row.unanswered) << f.t.Log();
        EXPECT_EQ(f.t.Log().find("did not answer the request for the owner of ID Summer"), std::string::npos) << f.t.Log();
        EXPECT_EQ(clip.attributes.at(15), "Spot 2");
        EXPECT_FALSE(w.Loaded());
    }
}

// While the rename question is open an opener shows the window on another clip. The answer
// concerns the clip asked about: Yes checks and renames that clip (with Pellam, its record check
// asks about it, not the clip shown now); No leaves the newly shown clip's name in the ID box.
// The window closed while its clip's information is on its way: the answer, when it comes, shows
// nothing and asks nothing more of the server (the clip's status and attribute chain are never
// asked); the activity log names the clip it was about.
TEST(SpotInfoWindow, AnAnswerAfterTheWindowClosedAsksNothingMore) {
    SpotInfoFixture f(true);
    f.sim->Channel(2)->SetAnswerDelay(120);
    const std::string info = std::string("\xC8\x4A", 2) + Id8("S0000001");
    const std::string status = std::string("\xC8\x84", 2) + Id8("S0000001");
    f.conv().AskSpotInfo({2, Id8("S0000001"), "Summer promo 2026"});
    f.sim->Channel(2)->ClearReceived();
    f.sb->ShowSpotInfo();
    const auto received = [&](const std::string& block) {
        const std::vector<std::string> blocks = f.sim->Channel(2)->ReceivedBlocks();
        return std::find(blocks.begin(), blocks.end(), block) != blocks.end();
    };
    for (int waited = 0; !received(info) && waited < 2000; waited += 5) f.t.Advance(5);
    ASSERT_TRUE(received(info));
    frmSpotInfo* w = f.editor->window();
    ASSERT_TRUE(w && w->Loaded());
    w->cmdCancel.Click();
    ASSERT_FALSE(w->Loaded());
    f.t.Advance(3000);
    EXPECT_FALSE(received(status));
    EXPECT_NE(f.t.Log().find("S0000001: the server's answer came after the ID information window had stopped waiting"),
              std::string::npos)
        << f.t.Log();
}

TEST(SpotInfoWindow, TheRenameQuestionConcernsItsClipWhenTheWindowMovesOnMeanwhile) {
    struct Row { platform::MsgAnswer answer; bool renamed; };
    const Row rows[] = {{platform::MsgAnswer::Yes, true}, {platform::MsgAnswer::No, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.renamed ? "Yes" : "No");
        SpotInfoFixture f;
        f.t.st->settings().general.PellamMode = true;
        frmSpotInfo& w = f.Open(2, Id8("S0000001"), "Summer promo 2026");
        ASSERT_TRUE(w.Loaded());
        w.txtID.UserSetText("Summer promo 2026 HD");
        f.sim->Channel(2)->ClearReceived();
        bool asked = false;
        f.t.services.SetOnBox([&](const platform::MessageBoxRequest& box) {
            if (asked || box.text.find("Summer promo 2026 HD") == std::string::npos) return platform::MsgAnswer::None;
            asked = true;
            // A channel's opener hands over the clip loaded there and shows the window.
            IdConversations& c = f.conv();
            c.AskSpotInfo({2, Id8("S0000002"), "Winter promo 2026"});
            f.editor->ShowSpotInfoOf(2);
            f.t.Advance(800);
            return row.answer;
        });
        w.cmdOK.Click();
        ASSERT_TRUE(asked);
        f.t.Advance(300);
        std::vector<std::string> record_checks;
        for (const std::string& b : f.sim->Channel(2)->ReceivedBlocks())
            if (b.size() == 10 && b.compare(0, 2, "\xC8\x84") == 0) record_checks.push_back(b.substr(2));
        f.t.Advance(3000);
        const std::map<std::string, SimClip>& clips = f.sim->options().Catalogue(2).clips;
        EXPECT_TRUE(w.Loaded()) << "the window on the other clip stays";
        EXPECT_EQ(w.txtID.Text(), "Winter promo 2026");
        EXPECT_EQ(clips.at(Id8("S0000002")).long_id, "Winter promo 2026");
        if (row.renamed) {
            EXPECT_NE(std::find(record_checks.begin(), record_checks.end(), Id8("S0000001")), record_checks.end())
                << "the record check asks about the clip being renamed";
            EXPECT_EQ(clips.at(Id8("S0000001")).long_id, "Summer promo 2026 HD");
        } else {
            EXPECT_EQ(std::find(record_checks.begin(), record_checks.end(), Id8("S0000001")), record_checks.end());
            EXPECT_EQ(clips.at(Id8("S0000001")).long_id, "Summer promo 2026");
        }
    }
}

// With Pellam the clip is renamed to the whole name the operator confirmed, and the rename's
// count is one byte: a name that holds more than it can count (a clip named that long by its
// server, the operator taking one letter off) is refused in a box before anything is asked of the
// server, rather than cut short there while the log tells of the whole name. A name that fits to
// the last byte is renamed as it stands.
TEST(SpotInfoWindow, APellamRenameTooLongForItsCountIsRefused) {
    std::string tv;
    for (int i = 0; i < 63; ++i) tv += "\U0001F4FA";
    std::string accents;
    for (int i = 0; i < 125; ++i) accents += "\u00e9";
    struct Row { const char* name; bool unicode; std::string old_name; bool renamed; };
    const Row rows[] = {
        {"single-byte, 249 letters", false, std::string(250, 'A'), false},
        {"single-byte, 247 letters", false, std::string(248, 'B'), true},
        {"UTF-16, 124 accented letters", true, accents, false},
        {"UTF-16, 62 characters beyond the basic plane", true, tv, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SpotInfoFixture f;
        f.t.st->settings().general.PellamMode = true;
        f.sim->options().Catalogue(2).clips[Id8("S0000001")].long_id = row.old_name;
        frmSpotInfo& w = f.Open(2, Id8("S0000001"), row.old_name);
        ASSERT_TRUE(w.Loaded());
        LinkRecords::Domain(f.t.st->link(), 2)->Unicode = row.unicode;
        ASSERT_EQ(w.txtID.Text(), row.old_name);
        // The operator takes the last letter off.
        w.txtID.SetFocus();
        w.txtID.SetSelStart(static_cast<int>(CharCount(row.old_name)));
        w.txtID.UserKey(platform::kKeyBack, 0, platform::kKeyBack);
        const std::string typed = w.txtID.Text();
        ASSERT_EQ(CharCount(typed) + 1, CharCount(row.old_name));
        f.sim->Channel(2)->ClearReceived();
        const size_t boxes = f.t.services.Boxes().size();
        f.t.services.SetOnBox([](const platform::MessageBoxRequest& box) {
            return box.text.find("Do you want to proceed?") != std::string::npos ? platform::MsgAnswer::Yes
                                                                                  : platform::MsgAnswer::OK;
        });
        w.cmdOK.Click();
        f.t.Advance(3000);
        const SimClip& clip = f.sim->options().Catalogue(2).clips[Id8("S0000001")];
        if (row.renamed) {
            EXPECT_EQ(clip.long_id, typed);
            EXPECT_FALSE(w.Loaded());
            continue;
        }
        EXPECT_EQ(clip.long_id, row.old_name);
        ASSERT_EQ(f.t.services.Boxes().size(), boxes + 1);
        EXPECT_EQ(f.t.services.Boxes().back().box.text,
                  "The new ID " + typed + " is too long for the server.  Please enter a shorter ID.");
        for (const std::string& b : f.sim->Channel(2)->ReceivedBlocks())
            EXPECT_NE(b.substr(0, 2), "\xC8\x84") << "the record check asks nothing of a name refused";
        EXPECT_TRUE(w.Loaded());
        EXPECT_EQ(w.txtID.Text(), typed) << "the name stays for the operator to shorten";
        EXPECT_EQ(f.t.Log().find("Rename!"), std::string::npos);
    }
}

// On a single-byte domain of long IDs, a new name pasted with a letter its server cannot store
// ("Łódź") is refused before the rename question: nothing is sent, no rename is logged or left
// running, and the name put right renames the clip at the next OK, with Pellam or without.
TEST(SpotInfoWindow, ANewNameTheServerCannotStoreIsRefusedAndTheNextOkRenames) {
    const std::string pasted = "\xC5\x81\xC3\xB3\x64\xC5\xBA promo";   // "Łódź promo"
    for (const bool pellam : {false, true}) {
        SCOPED_TRACE(pellam ? "Pellam" : "no Pellam");
        SpotInfoFixture f;
        f.t.st->settings().general.PellamMode = pellam;
        frmSpotInfo& w = f.Open(2, Id8("S0000001"), "Summer promo 2026");
        ASSERT_TRUE(w.Loaded());
        ASSERT_FALSE(LinkRecords::Domain(f.t.st->link(), 2)->Unicode);
        w.txtID.UserSetText(pasted);
        f.sim->Channel(2)->ClearReceived();
        f.t.services.ClearBoxes();
        f.t.services.SetOnBox([](const platform::MessageBoxRequest& box) {
            return box.text.find("Do you want to proceed?") != std::string::npos ? platform::MsgAnswer::Yes
                                                                                  : platform::MsgAnswer::OK;
        });
        w.cmdOK.Click();
        f.t.Advance(3000);
        ASSERT_EQ(f.t.BoxTexts().size(), 1u);
        EXPECT_NE(f.t.BoxTexts()[0].find("cannot store the ID \"" + pasted + "\""), std::string::npos) << f.t.BoxTexts()[0];
        EXPECT_EQ(f.t.Log().find("Rename!"), std::string::npos);
        for (const std::string& b : f.sim->Channel(2)->ReceivedBlocks()) {
            EXPECT_NE(b.substr(0, 2), "\xCF\xC4");
            EXPECT_NE(b.substr(0, 2), "\xC8\x84");
            EXPECT_NE(b.substr(0, 2), "\xCF\xCA");
        }
        ASSERT_TRUE(w.Loaded());
        EXPECT_EQ(w.txtID.Text(), pasted) << "the name stays for the operator to put right";

        w.txtID.UserSetText("Lodz promo");
        f.t.services.ClearBoxes();
        w.cmdOK.Click();
        f.t.Advance(3000);
        EXPECT_EQ(f.sim->options().Catalogue(2).clips[Id8("S0000001")].long_id, "Lodz promo");
        EXPECT_FALSE(w.Loaded());
        for (const std::string& box : f.t.BoxTexts())
            if (box.find("Do you want to proceed?") == std::string::npos) ADD_FAILURE() << box;
        f.t.services.SetOnBox(nullptr);
    }
}

// A rename is refused in a box (an empty name at once; a name the server already has, without
// Pellam as the answer to the name's lookup, with Pellam as the rename's own outcome); while the
// box is open an opener shows the window on another clip. Closing the box leaves that clip's name
// in the ID box: the refused rename puts its old name back only into a window that still shows
// its clip.
TEST(SpotInfoWindow, ARefusedRenameLeavesAWindowMovedOnDuringItsBoxAlone) {
    struct Row { const char* name; bool pellam; const char* typed; const char* refusal; };
    const Row rows[] = {
        {"an empty name", false, " ", "Please enter a valid ID!"},
        {"a name taken, no Pellam", false, "Winter promo 2026", "ID already exists and cannot be replaced!"},
        {"a name taken, Pellam", true, "Winter promo 2026", "ID already exists and cannot be replaced!"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SpotInfoFixture f;
        f.t.st->settings().general.PellamMode = row.pellam;
        frmSpotInfo& w = f.Open(2, Id8("S0000001"), "Summer promo 2026");
        ASSERT_TRUE(w.Loaded());
        w.txtID.UserSetText(row.typed);
        bool refused = false;
        f.t.services.SetOnBox([&](const platform::MessageBoxRequest& box) {
            if (box.text.find("Do you want") != std::string::npos || box.text.find("Are you sure") != std::string::npos)
                return platform::MsgAnswer::Yes;
            if (refused || box.text.find(row.refusal) == std::string::npos) return platform::MsgAnswer::None;
            refused = true;
            // A channel's opener hands over the clip loaded there and shows the window.
            IdConversations& c = f.conv();
            c.AskSpotInfo({2, Id8("S0000002"), "Winter promo 2026"});
            f.editor->ShowSpotInfoOf(2);
            f.t.Advance(800);
            EXPECT_EQ(w.txtID.Text(), "Winter promo 2026");
            return platform::MsgAnswer::OK;
        });
        w.cmdOK.Click();
        f.t.Advance(3000);
        ASSERT_TRUE(refused);
        EXPECT_TRUE(w.Loaded());
        EXPECT_EQ(w.txtID.Text(), "Winter promo 2026") << "the window shows the other clip's name";
        const std::map<std::string, SimClip>& clips = f.sim->options().Catalogue(2).clips;
        EXPECT_EQ(clips.at(Id8("S0000001")).long_id, "Summer promo 2026");
        EXPECT_EQ(clips.at(Id8("S0000002")).long_id, "Winter promo 2026");
    }
}

// What the operator changes reaches the server on every kind of domain: the description and
// the agency as fixed fields where the clip has no text attributes (8-byte IDs, and IDs of up to
// 32 characters whose server reports less than 33), as text attributes on the domains of
// 32-character IDs with the extra fields; the ID itself is renamable wherever IDs are longer
// than 8 characters.
TEST(SpotInfoWindow, TheOperatorsEditsReachTheServerOnEveryDomainKind) {
    struct Row {
        const char* name;
        int channel;
        const char* id8;
        const char* id32;
        const char* description;
        const char* agency;
        bool renamable;
        bool extra_fields;
    };
    const Row rows[] = {
        {"8-byte, ASCII", 1, "NEWS01", "NEWS01", "Late news", "BBC", false, false},
        {"8-byte, non-ASCII", 1, "NEWS01", "NEWS01", "Café crème", "Zoë", false, false},
        {"up to 20 characters, ASCII", 3, "M0000001", "Autumn promo 2026", "Late autumn", "ACME TWO", true, false},
        {"up to 20 characters, non-ASCII", 3, "M0000001", "Autumn promo 2026", "Été indien", "Société", true, false},
        {"32 characters with extra fields, ASCII", 2, "S0000001", "Summer promo 2026", "Beach", "SUNCO", true, true},
        {"32 characters with extra fields, non-ASCII", 2, "S0000001", "Summer promo 2026", "Plage d'été", "Sóleil", true,
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SpotInfoFixture f;
        frmSpotInfo& w = f.Open(row.channel, Id8(row.id8), row.id32);
        ASSERT_TRUE(w.Loaded());
        EXPECT_EQ(w.txtID.Enabled(), row.renamable);
        EXPECT_EQ(w.Compact(), !row.extra_fields);
        w.description.txtDESC.UserSetText(row.description);
        w.description.cmbAG.SetText(row.agency);
        if (row.extra_fields) w.long_fields.txtFIELD(1).UserSetText("Desk 7");
        w.cmdOK.Click();
        EXPECT_FALSE(w.Loaded());   // saved, and closed
        f.t.Advance(1000);
        const SimClip& clip = f.sim->options().Catalogue(row.channel).clips[Id8(row.id8)];
        const auto field = [](const std::string& bytes) {
            return Windows1252ToUtf8(bytes.substr(0, bytes.find('\0')));
        };
        if (row.extra_fields) {
            EXPECT_EQ(field(clip.attributes.count(12) ? clip.attributes.at(12) : ""), row.description);
            EXPECT_EQ(field(clip.attributes.count(13) ? clip.attributes.at(13) : ""), row.agency);
            EXPECT_EQ(field(clip.attributes.count(14) ? clip.attributes.at(14) : ""), "Desk 7");
        } else {
            EXPECT_EQ(field(clip.description), row.description);
            EXPECT_EQ(field(clip.agency), row.agency);
            EXPECT_TRUE(clip.attributes.empty());   // no text attribute where the clip keeps none
        }
    }
}

// A text a fixed field cannot hold (not single-byte) is refused with a word and the window stays
// open with nothing sent, rather than closing as if the text were saved.
TEST(SpotInfoWindow, AFixedFieldTextTheServerCannotKeepIsRefusedAloud) {
    for (const int channel : {1, 3}) {
        SCOPED_TRACE(channel);
        SpotInfoFixture f;
        frmSpotInfo& w = f.Open(channel, Id8(channel == 1 ? "NEWS01" : "M0000001"), channel == 1 ? "NEWS01" : "Autumn promo 2026");
        ASSERT_TRUE(w.Loaded());
        f.t.fail_unscripted = false;
        f.t.services.ClearBoxes();
        f.sim->Channel(channel)->ClearReceived();
        w.description.txtDESC.UserSetText("Жук");
        w.cmdOK.Click();
        EXPECT_TRUE(w.Loaded());
        ASSERT_EQ(f.t.BoxTexts().size(), 1u);
        EXPECT_NE(f.t.BoxTexts()[0].find("Жук"), std::string::npos);
        f.t.Advance(500);
        for (const std::string& b : f.sim->Channel(channel)->ReceivedBlocks())
            EXPECT_NE(b.substr(0, 2), std::string("\xCF\x44", 2));
    }
}

// On a domain of text attributes without Unicode, a field typed with a letter its server cannot
// store ("Łódź" in the department) is refused with a word as a fixed field's text is: the window
// stays open with what was typed, and nothing of the OK (not the type, not the title) is sent.
TEST(SpotInfoWindow, ATextAttributeTheServerCannotKeepIsRefusedAloud) {
    SpotInfoFixture f;
    frmSpotInfo& w = f.Open(2, Id8("S0000001"), "Summer promo 2026");
    ASSERT_TRUE(w.Loaded());
    f.t.Advance(3000);   // the attribute chain read
    ASSERT_FALSE(LinkRecords::Domain(f.t.st->link(), 2)->Unicode);
    ASSERT_TRUE(w.long_fields.txtDepartment.Visible());
    f.t.fail_unscripted = false;
    f.t.services.ClearBoxes();
    f.sim->Channel(2)->ClearReceived();
    const std::string typed = "\xC5\x81\xC3\xB3\x64\xC5\xBA desk";   // "Łódź desk"
    w.long_fields.txtDepartment.UserSetText(typed);
    w.long_fields.txtTitle.UserSetText("Autumn title");
    w.description.cmbTYPE.SetText("PRG");
    w.cmdOK.Click();
    EXPECT_TRUE(w.Loaded());
    ASSERT_EQ(f.t.BoxTexts().size(), 1u);
    EXPECT_EQ(f.t.BoxTexts()[0], "Department \"" + typed + "\" has characters the server cannot keep in that field.");
    f.t.Advance(500);
    EXPECT_EQ(f.t.BoxTexts().size(), 1u);
    for (const std::string& b : f.sim->Channel(2)->ReceivedBlocks()) {
        EXPECT_NE(b.substr(0, 2), std::string("\xCF\x44", 2));
        EXPECT_NE(b.substr(0, 2), std::string("\xCF\xCC", 2));
    }
    EXPECT_EQ(w.long_fields.txtDepartment.Text(), typed);
}

// A domain of IDs up to 20 characters renames as the long-ID domains do, and the description
// changed with the rename follows in the fixed fields once the server has renamed the clip.
TEST(SpotInfoWindow, ARenameOnADomainOfIdsUpTo20CharactersTakesTheFixedFieldsAlong) {
    SpotInfoFixture f;
    frmSpotInfo& w = f.Open(3, Id8("M0000001"), "Autumn promo 2026");
    ASSERT_TRUE(w.Loaded());
    ASSERT_TRUE(w.txtID.Enabled());
    w.txtID.UserSetText("Herbst 2026");
    w.description.txtDESC.UserSetText("Herbst");
    f.t.services.QueueAnswer(platform::MsgAnswer::Yes);
    w.cmdOK.Click();
    f.t.Advance(2000);
    EXPECT_FALSE(w.Loaded());
    const SimClip& clip = f.sim->options().Catalogue(3).clips[Id8("M0000001")];
    EXPECT_EQ(clip.long_id, "Herbst 2026");
    EXPECT_EQ(clip.description.substr(0, 7), std::string("Herbst\0", 7));
    EXPECT_NE(f.t.Log().find("Rename!  User renamed ID from Autumn promo 2026 to Herbst 2026"), std::string::npos);
}

// A clip changed on its server comes back into the SpotBase: the server lists it with the IDs
// added since the station last asked, the station reads it again and the shown row follows,
// without a restart. Shown for a description changed through the ID information window on each
// kind of domain.
TEST(SpotInfoWindow, TheSpotBaseRowFollowsAChangeMadeThroughTheWindow) {
    struct Row {
        const char* name;
        int channel;
        const char* id8;
        const char* id32;
        const char* shown_id;
        const char* description;
    };
    const Row rows[] = {
        {"8-byte", 1, "NEWS01", "NEWS01", "NEWS01", "Late news"},
        {"up to 20 characters", 3, "M0000001", "Autumn promo 2026", "Autumn promo 2026", "Été indien"},
        {"32 characters with extra fields", 2, "S0000001", "Summer promo 2026", "Summer promo 2026", "Plage d'été"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SpotInfoFixture f;
        f.t.st->views().ShowView(ViewKindId::SpotBaseView, true);
        frmSpotBase& sb = *f.sb->window();
        const int node = sb.treeView.IdOf("P0" + std::to_string(row.channel) + "C01I0");
        ASSERT_NE(node, 0);
        sb.treeView.UserNodeClick(node);
        f.t.Advance(500);
        const auto description_shown = [&]() -> std::string {
            for (int r = 1; r < sb.gridSB.Rows(); ++r)
                if (sb.gridSB.TextMatrix(r, 0) == row.shown_id) {
                    const std::string cell = sb.gridSB.TextMatrix(r, 1);
                    return cell.substr(0, cell.find('\0'));   // a fixed field as stored, NUL-padded
                }
            return "(no row)";
        };
        ASSERT_NE(description_shown(), "(no row)");
        EXPECT_NE(description_shown(), row.description);

        frmSpotInfo& w = f.Open(row.channel, Id8(row.id8), row.id32);
        ASSERT_TRUE(w.Loaded());
        w.description.txtDESC.UserSetText(row.description);
        w.cmdOK.Click();
        ASSERT_FALSE(w.Loaded());
        f.t.Advance(8000);   // the next added-ID lists, the clip read again, the grid refreshed
        EXPECT_EQ(description_shown(), row.description);
    }
}

// Every field of the window sits inside the frame around them, with its own border clear of the
// frame's, in the compact layout of an 8-byte domain (channel 1) and the full one of a long-ID
// domain (channel 2).
TEST(SpotInfoWindow, EveryFieldSitsInsideTheFrameInBothLayouts) {
    for (const int channel : {1, 2}) {
        SCOPED_TRACE(channel);
        SpotInfoFixture f;
        frmSpotInfo& w = f.Open(channel, "NEWS01", "NEWS01");
        ASSERT_TRUE(w.Loaded());
        EXPECT_EQ(w.Compact(), channel == 1);
        const platform::Control& frame = w.Image9;
        std::vector<const platform::Control*> fields = {
            &w.lblLANGID, &w.txtID,   &w.description.lblLANGDESC, &w.description.txtDESC,  &w.description.lblLANGAG,  &w.description.cmbAG,    &w.description.lblLANGTYPE,
            &w.description.cmbTYPE,   &w.lblLANGRD, &w.lblRD,     &w.lblLANGED, &w.lblED,     &w.times.lblLANGSOM, &w.times.lblSOM,
            &w.times.lblLANGEOM, &w.times.lblEOM, &w.times.lblLANGDUR,  &w.times.lblDUR,   &w.lblLANGAT,  &w.lblAT,    &w.lblLANGOWNER,
            &w.lblOWNER,  &w.lblLANGARC, &w.cmbARC,   &w.long_fields.lblLANGDEPARTMENT, &w.long_fields.txtDepartment, &w.long_fields.lblLANGTITLE,
            &w.long_fields.txtTitle};
        for (int n = 1; n <= 4; ++n) {
            fields.push_back(&w.long_fields.lblLANGFIELD(n));
            fields.push_back(&w.long_fields.txtFIELD(n));
        }
        for (const platform::Control* c : fields) {
            if (!c->Visible()) continue;
            SCOPED_TRACE(c->FullName());
            EXPECT_GT(c->Left(), frame.Left());
            EXPECT_GT(c->Top(), frame.Top());
            EXPECT_LT(c->Left() + c->Width(), frame.Left() + frame.Width());
            EXPECT_LT(c->Top() + c->Height(), frame.Top() + frame.Height());
        }
    }
}

}  // namespace
}  // namespace qvx
