// The gang ID dialog against the video-server simulator on loopback, on the manual clock: what
// it proposes, fast naming and OK's enabling, what a closing keeps, OK's refusals (all before
// anything is sent), the set-up blocks by domain kind, the protect partner's ID, the time-code
// source and SOM, and the progress count.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "forms/forms_pictures.h"
#include "id_editors/add_id_window.h"
#include "id_editors/id_editors.h"
#include "gang/gang_id_dialog.h"
#include "core/text_utils.h"
#include "server_link/id_blocks.h"
#include "server_link/id_conversation_records.h"
#include "server_link/id_utilities.h"
#include "server_link/server_command.h"
#include "server_link/server_domain.h"
#include "tests/gang/gang_fixture.h"
#include "tests/support/front_end_events.h"
#include "server_link/link_records.h"

namespace qvx {
namespace {

namespace sc = server_command;
using Block = GangFixture::Block;
using gang_test::S;

struct DialogFixture : GangFixture {
    explicit DialogFixture(int served_channels = 3, std::string general = "", std::map<int, std::string> keys = {})
        : GangFixture(served_channels, std::move(general), std::move(keys)) {
        Open();
    }
    frmGangAdd* OpenDialog() {
        w->AddIDs_Click();
        t.Advance(10);
        return gang->GangIdDialog();
    }
    void Type(platform::TextBox& box, const std::string& text) {
        box.SetText(text);
    }
    // The set-up blocks (C8 4A, CF C4, C8 B1) a channel received, with their tags.
    std::vector<Block> SetUps(int channel) {
        std::vector<Block> v;
        for (const Block& b : BlocksStarting(channel, ""))
            for (const std::string& p : {S(sc::kClipInformation), S(sc::kLongIdLookup), S(sc::kUnicodeMode)})
                if (b.block.rfind(p, 0) == 0) v.push_back(b);
        return v;
    }
};

TEST(GangIdDialog, FastNamingFillsEveryRecorderRowAndEnablesOk) {
    DialogFixture f(3, "Gang_Channels=16\r\n");
    f.Member(3, kGangRecorder);
    f.Member(17, kGangRecorder);   // a row the 16-row layout hides
    f.Member(2, kGangPlayer);
    frmGangAdd* d = f.OpenDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(f.state().GangAddOpen);
    EXPECT_EQ(d->RowsShown(), 16);
    EXPECT_EQ(d->SSTab1.TabCaption(2), "1-16");
    EXPECT_FALSE(d->txtID(17).Visible());
    EXPECT_FALSE(d->txtID(2).Enabled()) << "a player's row";
    EXPECT_EQ(d->txtID(3).Text(), "");
    EXPECT_FALSE(d->cmdOK.Enabled()) << "the first opening proposes nothing";
    d->txtID(0).SetText("ABC");
    EXPECT_EQ(d->txtID(3).Text(), "ABC-3");
    EXPECT_EQ(d->txtID(17).Text(), "ABC-17");
    EXPECT_EQ(d->txtID(2).Text(), "");
    EXPECT_TRUE(d->cmdOK.Enabled());
    d->txtID(0).SetText(" ");
    EXPECT_EQ(d->txtID(3).Text(), " ");
    EXPECT_FALSE(d->cmdOK.Enabled());
    EXPECT_TRUE(d->OpenEnded()) << "open-ended at every opening";
    EXPECT_FALSE(d->cmbDur.Enabled());
}

// The dialog opens centred on the main window (not at the screen's corner over its menu bar),
// and wholly on the screen where the main window stands near an edge.
TEST(GangIdDialog, OpensCentredOnTheMainWindowAndOnTheScreen) {
    struct Row { const char* name; int left, top, width, height; };
    const Row rows[] = {
        {"main window in the middle", 3000, 1500, 21000, 16000},
        {"main window at the right edge", 24000, 0, 12000, 9000},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        DialogFixture f(3);
        f.Member(2, kGangRecorder);
        platform::Form& main = f.t.w();
        main.Move(r.left, r.top, r.width, r.height);
        frmGangAdd* d = f.OpenDialog();
        ASSERT_NE(d, nullptr);
        const platform::Desktop& desk = d->desktop();
        const int want_left = std::clamp(r.left + (r.width - d->Width()) / 2, 0, desk.ScreenWidth() - d->Width());
        const int want_top = std::clamp(r.top + (r.height - d->Height()) / 2, 0, desk.ScreenHeight() - d->Height());
        EXPECT_EQ(d->Left(), want_left);
        EXPECT_EQ(d->Top(), want_top);
        EXPECT_GE(d->Left(), 0);
        EXPECT_LE(d->Left() + d->Width(), desk.ScreenWidth());
        EXPECT_LE(d->Top() + d->Height(), desk.ScreenHeight());
    }
}

TEST(GangIdDialog, ProposesTheNextIdsAfterACreationTheSameAfterAnAbortAndKeepsWhatWasTyped) {
    DialogFixture f(3);
    f.Member(2, kGangRecorder);
    f.Member(3, kGangRecorder);
    f.state().GangLastIDs[0] = "GANG";
    f.state().GangLastIDs[2] = "ABC-5";
    f.state().GangLastIDs[3] = "NEWS109";
    frmGangAdd* d = f.OpenDialog();
    EXPECT_EQ(d->txtID(2).Text(), "ABC-6");
    EXPECT_EQ(d->txtID(3).Text(), "NEWS110");
    EXPECT_TRUE(d->cmdOK.Enabled());
    d->Close();
    f.state().GangDraftKept = false;
    f.state().GangLastIDs[0] = "";   // an abort
    d = f.OpenDialog();
    EXPECT_EQ(d->txtID(2).Text(), "ABC-5");
    // Another window becomes active before OK: the dialog closes, the typed rows come back.
    d->txtID(2).SetText("MINE");
    f.w->Activate();
    f.t.Advance(10);
    EXPECT_EQ(f.gang->GangIdDialog(), nullptr);
    EXPECT_FALSE(f.state().GangAddOpen);
    d = f.OpenDialog();
    EXPECT_EQ(d->txtID(2).Text(), "MINE");
}

// A gang abort forgets the gang's set-up, also the rows an opening closed without creating IDs
// left behind: the next opening offers the IDs of the aborted recordings again, as they were.
TEST(GangIdDialog, AnAbortOffersTheAbortedIdsAgainOverTheRowsAClosedOpeningLeft) {
    DialogFixture f(3);
    f.Member(2, kGangRecorder);
    f.Member(3, kGangRecorder);
    f.state().GangLastIDs[0] = "GANG";
    f.state().GangLastIDs[2] = "ABC-5";
    f.state().GangLastIDs[3] = "NEWS109";
    frmGangAdd* d = f.OpenDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->txtID(2).Text(), "ABC-6");
    d->cmdCancel.Click();   // looked at, closed without creating
    f.t.Advance(10);
    ASSERT_EQ(f.gang->GangIdDialog(), nullptr);
    // ABC-5 and NEWS109 are recording; Abort stops them and deletes them.
    f.sim->Channel(2)->LoadId(Id8("ABC-5"));
    f.sim->Channel(3)->LoadId(Id8("NEWS109"));
    f.Transport(2, S(sc::kRecord));
    f.Transport(3, S(sc::kRecord));
    f.Settle(8000);
    f.t.services.QueueAnswer(platform::MsgAnswer::Yes);
    f.w->imgAbort.Click();
    ASSERT_EQ(f.state().GangLastIDs[0], "");
    f.t.Advance(8000);
    d = f.OpenDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->txtID(2).Text(), "ABC-5");
    EXPECT_EQ(d->txtID(3).Text(), "NEWS109");
}

// The dialog's own boxes do not close it, though the front end takes the activation to the box's
// window and back: the privilege refusal at OK, as the refusals of the entries, leaves the dialog
// open with what was typed, and active again.
TEST(GangIdDialog, ItsOwnBoxesLeaveItOpenWithWhatWasTyped) {
    struct Row {
        const char* name;
        bool logged_in;
        const char* id;   // the recorder's row
        const char* box;
    };
    const Row rows[] = {
        {"the privilege refusal", false, "GANG2", "You currently do not have the privilege to perform this function."},
        {"a blank ID", true, " ", "Please enter a valid ID!"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        DialogFixture f(3);
        f.Member(2, kGangRecorder);
        frmGangAdd* d = f.OpenDialog();
        ASSERT_NE(d, nullptr);
        d->txtID(2).SetText(r.id);
        d->description.txtDESC.SetText("Evening news");
        const int16_t user = f.t.st->users().CurrentUserIndex();
        if (!r.logged_in) f.t.st->users().SetCurrentUserIndex(0);
        f.t.services.SetOnBox([&](const platform::MessageBoxRequest&) {
            f.w->UserActivated();
            return platform::MsgAnswer::OK;
        });
        // Enter in the row runs OK, also while OK is disabled (a blank row).
        d->txtID(2).SetFocus();
        qvx_test::FrontKey(d->txtID(2), platform::kKeyReturn, 0, platform::kKeyReturn);
        f.t.services.SetOnBox(nullptr);
        f.t.st->users().SetCurrentUserIndex(user);
        f.t.Advance(10);
        ASSERT_EQ(f.t.services.Boxes().size(), 1u);
        EXPECT_EQ(f.t.services.Boxes()[0].box.text.rfind(r.box, 0), 0u) << f.t.services.Boxes()[0].box.text;
        ASSERT_EQ(f.gang->GangIdDialog(), d);
        EXPECT_TRUE(f.state().GangAddOpen);
        EXPECT_TRUE(d->IsActive());
        EXPECT_EQ(d->description.txtDESC.Text(), "Evening news");
        EXPECT_TRUE(f.BlocksStarting(2, S(sc::kClipInformation) + Id8(r.id)).empty());
    }
}

// Closed and opened again (through the gang window's Add ID(s)), the dialog keeps nothing of the
// earlier opening but what it remembers on purpose (the rows typed): the fast-naming row, the
// department and the title start empty, the kill date's month panel is closed, and a
// Gang_Channels changed meanwhile lays the pages out anew.
TEST(GangIdDialog, OpensAgainWithoutWhatTheEarlierOpeningLeft) {
    struct Row { const char* name; int first_rows; int second_rows; int pages_shown; const char* page_caption; };
    const Row rows[] = {
        {"16 rows, then 32+", 16, 32, 3, "1-32"},
        {"24 rows, then 16", 24, 16, 1, "1-16"},
        {"32+ both times", 32, 32, 3, "1-32"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        DialogFixture f(3, "Gang_Channels=" + std::to_string(r.first_rows) + "\r\n");
        ServerDomain* dom = LinkRecords::Domain(f.link(), 1);
        dom->ExtendedIDs = dom->LongIDs = true;
        dom->MaxIDLength = 32;
        f.Member(3, kGangRecorder);
        f.w->lblAdd.Click();
        f.t.Advance(10);
        frmGangAdd* d = f.gang->GangIdDialog();
        ASSERT_NE(d, nullptr);
        d->txtID(0).UserTyped("ABC");
        ASSERT_EQ(d->txtID(3).Text(), "ABC-3");
        d->long_fields.txtDepartment.UserTyped("Sport");
        d->long_fields.txtTitle.UserTyped("Final");
        d->lblED.Click();   // the month panel, left open
        ASSERT_TRUE(d->date.IsOpen());
        d->cmdCancel.Click();
        f.t.Advance(10);
        ASSERT_EQ(f.gang->GangIdDialog(), nullptr);
        f.t.st->settings().general.GangChannels = static_cast<uint8_t>(r.second_rows);
        f.w->lblAdd.Click();
        f.t.Advance(10);
        d = f.gang->GangIdDialog();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->txtID(0).Text(), "");
        EXPECT_EQ(d->txtID(3).Text(), "ABC-3") << "the rows typed come back";
        EXPECT_EQ(d->long_fields.txtDepartment.Text(), "");
        EXPECT_EQ(d->long_fields.txtTitle.Text(), "");
        EXPECT_FALSE(d->date.IsOpen());
        EXPECT_FALSE(d->date.picDATE.Visible());
        int shown = 0;
        for (int t = 0; t <= 2; ++t) shown += d->SSTab1.TabVisible(t) && d->SSTab1.TabEnabled(t) ? 1 : 0;
        EXPECT_EQ(shown, r.pages_shown);
        EXPECT_EQ(d->SSTab1.TabCaption(2), r.page_caption);
        if (r.pages_shown == 3) {
            EXPECT_EQ(d->SSTab1.TabCaption(1), "33-64");
            EXPECT_EQ(d->SSTab1.TabCaption(0), "65-96");
            EXPECT_TRUE(d->txtID(40).Visible());
        }
    }
}

// The Add ID window's creation on a member still waits for the server: the gang's OK is refused
// before anything is stored or sent, so that the answers of that creation go on reading its own
// ID, kill date and description. (The gang's set-up once replaced them under it, and the Add ID
// window's recording was cued up under the gang's ID.)
TEST(GangIdDialog, AnotherWindowsCreationOnAMemberHoldsTheGangBack) {
    DialogFixture f(3);
    f.Member(2, kGangRecorder);
    f.Member(3, kGangRecorder);
    IdEditors* editors = f.t.st->FindSubsystem<IdEditors>();
    ASSERT_NE(editors, nullptr);
    editors->ShowAddId(2);
    frmAddID* add = editors->add_id();
    ASSERT_TRUE(add && add->Loaded());
    f.sim->Channel(2)->GoSilent();   // the server takes its time over the Add ID window's question
    add->txtID.UserTyped("SOLO1");
    add->description.txtDESC.UserTyped("Solo take");
    add->cmdOK.Click();   // its question goes out; the server has not answered yet
    const IdConversations& conv = f.t.st->conversations();
    ASSERT_TRUE(conv.CreationUnderWay(2));

    frmGangAdd* d = f.OpenDialog();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(conv.CreationUnderWay(2));
    d->txtID(2).SetText("GANG-2");
    d->txtID(3).SetText("GANG-3");
    d->description.txtDESC.SetText("Gang take");
    f.Clear();
    f.t.fail_unscripted = false;
    d->cmdOK.Click();
    f.t.Advance(300);
    EXPECT_EQ(f.t.BoxTexts(),
              std::vector<std::string>{"The ID creation on SV-2 (SOLO1) has not ended yet.  Please wait for it before "
                                       "starting another."});
    for (const Block& b : f.SetUps(2)) EXPECT_EQ(b.block.find("GANG"), std::string::npos);   // the Add ID's own resends only
    EXPECT_TRUE(f.SetUps(3).empty()) << "no member goes while one is held";
    EXPECT_EQ(CleanIDText(conv.Channel(2)->AddIDNewID), "SOLO1");
    EXPECT_EQ(conv.Channel(2)->AddIDDescription, "Solo take");
    EXPECT_FALSE(conv.Channel(2)->AddIDByGangAdd);
}

// And the other way round: the gang's creation on a member still waits for the server, and the
// Add ID window's OK on that channel is refused, leaving the gang's ID and texts to its answers.
TEST(GangIdDialog, TheGangsCreationOnAMemberHoldsTheAddIdWindowBack) {
    DialogFixture f(3);
    f.Member(2, kGangRecorder);
    f.sim->Channel(2)->GoSilent();
    frmGangAdd* d = f.OpenDialog();
    ASSERT_NE(d, nullptr);
    d->txtID(2).SetText("GANG-2");
    d->description.txtDESC.SetText("Gang take");
    d->cmdOK.Click();
    const IdConversations& conv = f.t.st->conversations();
    ASSERT_TRUE(conv.CreationUnderWay(2));

    IdEditors* editors = f.t.st->FindSubsystem<IdEditors>();
    ASSERT_NE(editors, nullptr);
    editors->ShowAddId(2);
    frmAddID* add = editors->add_id();
    ASSERT_TRUE(add && add->Loaded());
    add->txtID.UserTyped("SOLO1");
    add->description.txtDESC.UserTyped("Solo take");
    f.t.fail_unscripted = false;
    f.t.services.ClearBoxes();
    add->cmdOK.Click();
    EXPECT_EQ(f.t.BoxTexts(),
              std::vector<std::string>{"The ID creation on SV-2 (GANG-2) has not ended yet.  Please wait for it before "
                                       "starting another."});
    EXPECT_EQ(CleanIDText(conv.Channel(2)->AddIDNewID), "GANG-2");
    EXPECT_EQ(conv.Channel(2)->AddIDDescription, "Gang take");
    EXPECT_TRUE(conv.Channel(2)->AddIDByGangAdd);
}

// One of the Add ID window and the gang ID dialog sends its recording, and a window is opened
// and filled in while the server prepares it (opening it, or Cancel, closed the first): the end
// of the first window's recording leaves the second open with what the operator typed, and the
// second's own recording closes it. The second may be the gang ID dialog itself, cancelled after
// its OK and opened afresh: it shows none of the earlier recordings' progress either.
TEST(GangIdDialog, EachWindowClosesOnlyOnItsOwnRecording) {
    enum First { Gang, AddId, GangAgain };
    struct Row {
        const char* name;
        First first;   // who sends first: the gang (members 2 and 3), the Add ID window on channel 1,
                       // or the gang whose dialog is then cancelled and opened again
    };
    const Row rows[] = {{"the gang's recording leaves the Add ID window open", Gang},
                        {"the Add ID window's recording leaves the gang ID dialog open", AddId},
                        {"the gang's recording leaves its dialog opened afresh open", GangAgain}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        DialogFixture f(3);
        f.Member(2, kGangRecorder);
        f.Member(3, kGangRecorder);
        for (int ch = 1; ch <= 3; ++ch) f.sim->Channel(ch)->SetSettleDelays(1500, 0);
        f.t.fail_unscripted = false;
        IdEditors* editors = f.t.st->FindSubsystem<IdEditors>();
        ASSERT_NE(editors, nullptr);
        const auto open_add_id = [&] {
            editors->ShowAddId(1);
            frmAddID* add = editors->add_id();
            add->txtID.UserTyped("SOLO1");
            add->description.txtDESC.UserTyped("Solo take");
            return add;
        };
        const auto open_gang = [&] {
            frmGangAdd* d = f.OpenDialog();
            d->txtID(2).SetText("GANG-2");
            d->txtID(3).SetText("GANG-3");
            return d;
        };
        // The channel's recording set going: cued, its attributes written and its creation ended.
        const IdConversations& conv = f.t.st->conversations();
        const auto cued = [&](int ch) {
            for (int ms = 0; ms < 8000 && conv.CreationUnderWay(ch); ms += 10) f.t.Advance(10);
            return f.sim->Channel(ch)->Cued() && !conv.CreationUnderWay(ch);
        };
        frmAddID* add = nullptr;
        frmGangAdd* d = nullptr;
        if (r.first == Gang) {
            d = open_gang();
            ASSERT_NE(d, nullptr);
            d->cmdOK.Click();
            f.t.Advance(5);
            add = open_add_id();
            ASSERT_TRUE(add->Loaded());
            ASSERT_TRUE(cued(2));
            ASSERT_TRUE(add->Loaded()) << "closed by the gang's recording";
            EXPECT_EQ(add->txtID.Text(), "SOLO1");
            EXPECT_EQ(add->description.txtDESC.Text(), "Solo take");
            add->cmdOK.Click();
            ASSERT_TRUE(cued(1));
            EXPECT_FALSE(add->Loaded()) << "its own recording closes it";
        } else if (r.first == AddId) {
            add = open_add_id();
            ASSERT_TRUE(add->Loaded());
            add->cmdOK.Click();
            f.t.Advance(5);
            d = open_gang();
            ASSERT_NE(d, nullptr);
            ASSERT_TRUE(cued(1));
            ASSERT_EQ(f.gang->GangIdDialog(), d) << "closed by the Add ID window's recording";
            EXPECT_EQ(d->txtID(2).Text(), "GANG-2");
            EXPECT_EQ(d->txtID(3).Text(), "GANG-3");
            d->cmdOK.Click();
            ASSERT_TRUE(cued(2));
            EXPECT_EQ(f.gang->GangIdDialog(), nullptr) << "its own recording closes it";
        } else {
            // The members' answers come once the dialog is open again.
            for (int ch : {2, 3}) f.sim->Channel(ch)->SetAnswerDelay(100);
            d = open_gang();
            ASSERT_NE(d, nullptr);
            d->cmdOK.Click();
            f.t.Advance(5);
            d->cmdCancel.Click();
            f.t.Advance(5);
            ASSERT_EQ(f.gang->GangIdDialog(), nullptr);
            d = f.OpenDialog();
            ASSERT_NE(d, nullptr);
            d->txtID(2).SetText("NEXT-2");
            d->txtID(3).SetText("NEXT-3");
            d->description.txtDESC.SetText("Next take");
            bool progress = false;
            for (int ms = 0; ms < 8000 && (conv.CreationUnderWay(2) || conv.CreationUnderWay(3)); ms += 10) {
                f.t.Advance(10);
                if (frmGangAdd* open = f.gang->GangIdDialog())
                    progress = progress || open->notice.picREC.Visible() || open->timeFirm.Enabled() ||
                               open->MousePointer() == platform::kPointerArrowHourglass;
            }
            ASSERT_TRUE(cued(2) && cued(3));
            ASSERT_EQ(f.gang->GangIdDialog(), d) << "closed by the recordings its earlier opening sent";
            EXPECT_FALSE(progress) << "the earlier recordings' progress shown on the dialog opened afresh";
            EXPECT_EQ(d->RecordSetupProgress(), 0);
            EXPECT_EQ(d->txtID(2).Text(), "NEXT-2");
            EXPECT_EQ(d->description.txtDESC.Text(), "Next take");
            for (int ch : {2, 3}) f.sim->Channel(ch)->SetAnswerDelay(0);
            d->cmdOK.Click();
            ASSERT_TRUE(cued(2));
            EXPECT_EQ(f.gang->GangIdDialog(), nullptr) << "its own recording closes it";
        }
        EXPECT_EQ(f.t.BoxTexts(), std::vector<std::string>{});
    }
}

TEST(GangIdDialog, TheSharedFieldsFollowDomainOnesRules) {
    // Channel 0 stands in another domain, one that takes any character: the description, agency
    // and type still follow domain 1, which filters.
    DialogFixture f(3, "", {{0, "SV_Domain=2\r\n"}});
    f.Member(2, kGangRecorder);
    frmGangAdd* d = f.OpenDialog();
    LinkRecords::Domain(f.link(), 2)->Unicode = true;
    LinkRecords::Domain(f.link(), 1)->Unicode = false;
    for (platform::TextBox* box : {&d->description.txtDESC}) {
        box->SetFocus();
        for (int key : {'A', ',', 'B'}) box->UserKeyPress(key);
        EXPECT_EQ(box->Text(), "AB");
    }
    d->description.cmbTYPE.SetFocus();
    for (int key : {'T', '[', 'V'}) d->description.cmbTYPE.UserKeyPress(key);
    EXPECT_EQ(d->description.cmbTYPE.Text(), "TV");
}

TEST(GangIdDialog, RefusalsComeBeforeAnythingIsStoredOrSent) {
    struct Row { const char* name; const char* id2; const char* id3; bool open_ended; std::string box; };
    const Row rows[] = {
        {"duplicates", "NEWS-1", "NEWS-1 ", true,
         "Two or more gang members have the same ID.  Please change to unique ID's and try again."},
        {"case differs: no duplicate, blank row", "news-1", " ", true, "Please enter a valid ID!"},
        {"longer than allowed", "A", "B", false,
         "The record duration exceeds the maximum your administrator has allowed.  Please make a shorter recording or "
         "contact your administrator."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        DialogFixture f(3, "SV_Max_Record_Duration=5\r\n");
        f.Member(2, kGangRecorder);
        f.Member(3, kGangRecorder);
        frmGangAdd* d = f.OpenDialog();
        d->txtID(2).SetText(r.id2);
        d->txtID(3).SetText(r.id3);
        if (!r.open_ended) {
            d->imgOE_Click();
            d->cmbDur.SetFocus();
            for (int key : {'0', '6'}) d->cmbDur.UserKeyPress(key);
        }
        f.Clear();
        f.t.fail_unscripted = false;
        d->cmdOK_Click();
        f.t.Advance(300);
        EXPECT_EQ(f.t.BoxTexts(), std::vector<std::string>{r.box});
        EXPECT_TRUE(f.SetUps(2).empty()) << "the member before the refused one gets nothing either";
        EXPECT_TRUE(f.SetUps(3).empty());
        EXPECT_EQ(f.state().GangLastIDs[0], "");
        EXPECT_EQ(f.state().GangTCSource, kGangSourceUnset);
    }
}

// A member (or its protect partner) on which another creation is still under way is refused
// before anything is stored or sent: that creation's answers read the channel's tables. Once it
// has ended the same OK goes.
TEST(GangIdDialog, AMemberWithACreationUnderWayIsRefused) {
    DialogFixture f(3);
    f.Member(2, kGangRecorder);
    f.Member(3, kGangRecorder);
    IdConversations& conv = f.t.st->conversations();
    IdConversations::AddIdVariables running = conv.AddId(3);
    running.new_id = PadID8("FIRST");
    running.description = "the first";
    running.await_answer = true;
    conv.SetAddId(3, running);   // as the Add ID window hands over its creation
    frmGangAdd* d = f.OpenDialog();
    ASSERT_NE(d, nullptr);
    d->txtID(0).SetText("GANG");
    f.Clear();
    f.t.fail_unscripted = false;
    d->cmdOK.Click();
    f.t.Advance(300);
    EXPECT_EQ(f.t.BoxTexts(), std::vector<std::string>{
        "The ID creation on " + f.t.st->settings().channels.ChannelLabel[3] +
        " (FIRST) has not ended yet.  Please wait for it before starting another."});
    EXPECT_TRUE(f.SetUps(2).empty());
    EXPECT_TRUE(f.SetUps(3).empty());
    EXPECT_EQ(conv.AddId(3).new_id, PadID8("FIRST"));
    EXPECT_EQ(conv.AddId(3).description, "the first");

    conv.EndCreation(3);
    f.t.services.ClearBoxes();
    d->cmdOK.Click();
    f.t.Advance(300);
    EXPECT_TRUE(f.t.BoxTexts().empty());
    EXPECT_FALSE(f.SetUps(3).empty());
}

TEST(GangIdDialog, SetUpBlocksFollowTheDomainKind) {
    struct Row { const char* name; bool extended; bool unicode; std::string id; std::vector<Block> want; };
    const std::string long_id(40, 'L');
    const Row rows[] = {
        {"8-byte domain", false, false, " ABC", {{S(sc::kClipInformation) + std::string(" ABC\0\0\0\0", 8), 3}}},
        {"8-byte Unicode domain", false, true, "ABC", {{S(sc::kClipInformation) + Id8("ABC"), 3}}},
        {"long-ID domain", true, false, "A LONGER NAME", {{LongIdLookupBlock("A LONGER NAME"), 3}}},
        // On a Unicode domain the ID goes as UTF-16, its count byte as the link writes it.
        {"long-ID Unicode domain", true, true, "NAME",
         {{S(sc::kUnicodeMode), 0}, {S(sc::kLongIdLookup) + std::string("\x08N\0A\0M\0E\0", 9), 3}}},
        {"40 characters", true, false, long_id, {{LongIdLookupBlock(std::string(32, 'L')), 3}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        DialogFixture f(2);
        ServerDomain* dom = LinkRecords::Domain(f.link(), 1);
        dom->ExtendedIDs = dom->LongIDs = r.extended;
        dom->Unicode = r.unicode;
        dom->MaxIDLength = r.extended ? 40 : 8;
        f.Member(2, kGangRecorder);
        frmGangAdd* d = f.OpenDialog();
        d->txtID(2).SetText(r.id);
        f.Clear();
        d->cmdOK_Click();
        EXPECT_NE(f.gang->GangIdDialog(), nullptr) << "OK leaves the dialog open while the servers work";
        f.t.Advance(50);
        const std::vector<Block> got = f.SetUps(2);
        ASSERT_GE(got.size(), r.want.size());
        EXPECT_EQ(std::vector<Block>(got.begin(), got.begin() + static_cast<long>(r.want.size())), r.want);
    }
}

TEST(GangIdDialog, ThePartnerGetsTheProtectIdAndOneThatWouldBeTheSameIsRefused) {
    const std::string partner = "SV_Protect_Server=3\r\nSV_Protect_Record=1\r\n";
    struct Row { const char* id; const char* suffix; bool refused; const char* theirs; };
    const Row rows[] = {
        {"NEWS", "P", false, "NEWSP"},
        {"NEWS1234", "P", false, "NEWS123P"},   // the suffix is kept within the 8 characters
        {"NEWS1234", "", true, nullptr},         // no suffix: the partner would record the member's ID
        // A suffix letter (Ö, Windows-1252 in QVX.INI) is one of the eight bytes, as the server
        // keeps its 8-byte IDs in its code page.
        {"SPOTNEWS", "\xD6", false, "SPOTNEW\xD6"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.id) + "/" + r.suffix);
        DialogFixture f(3, std::string("Protect_Append=") + r.suffix + "\r\n", {{2, partner}});
        f.Member(2, kGangRecorder);
        frmGangAdd* d = f.OpenDialog();
        d->txtID(2).SetText(r.id);
        f.Clear();
        f.t.fail_unscripted = false;
        d->cmdOK_Click();
        f.t.Advance(50);
        if (r.refused) {
            ASSERT_EQ(f.t.BoxTexts().size(), 1u);
            EXPECT_NE(f.t.BoxTexts()[0].find("would record the same ID NEWS1234"), std::string::npos);
            EXPECT_TRUE(f.SetUps(2).empty());
            EXPECT_TRUE(f.SetUps(3).empty());
        } else {
            ASSERT_FALSE(f.SetUps(3).empty());
            EXPECT_EQ(f.SetUps(2)[0], (Block{S(sc::kClipInformation) + Id8(r.id), 3}));
            EXPECT_EQ(f.SetUps(3)[0], (Block{S(sc::kClipInformation) + Id8(r.theirs), 3}));
        }
    }
}

// Fast naming with a base the domain's ID length cannot hold with its "-n": every row would be
// cut to one ID on the servers, and the recorders would record into one clip. OK refuses it as
// it refuses two rows typed alike; a base that fits (in characters, not bytes) goes out.
TEST(GangIdDialog, RowsThatTheDomainCutsToOneIdAreDuplicates) {
    enum Kind { EightByte, Long, Extended };
    // kept: what the servers would keep of every row, named in the refusal ("" where it goes out).
    struct Row { const char* name; Kind kind; std::string base; std::string kept; };
    std::string cyrillic31, cyrillic16;
    for (int i = 0; i < 31; ++i) cyrillic31 += "Ж";
    for (int i = 0; i < 16; ++i) cyrillic16 += "Ж";
    const Row rows[] = {
        {"8-byte, ASCII, cut", EightByte, "GANGQCREC", "GANGQCRE"},
        {"8-byte, ASCII, fits", EightByte, "NEWS1", ""},
        // The server keeps its 8-byte IDs in its code page, one byte a letter: eight letters.
        {"8-byte, non-ASCII, cut", EightByte, "ÄBCDEFG", "ÄBCDEFG-"},
        {"8-byte, non-ASCII, the eighth letter whole", EightByte, "ABCDEFGÄ", "ABCDEFGÄ"},
        {"8-byte, non-ASCII, fits", EightByte, "ÄB", ""},
        {"12-character domain, ASCII, cut", Long, "PROMOTIONAL", "PROMOTIONAL-"},
        {"12-character domain, ASCII, fits", Long, "PROMOTION", ""},
        {"12-character domain, non-ASCII, cut", Long, "ÄÖÜÄÖÜÄÖÜÄÖ", "ÄÖÜÄÖÜÄÖÜÄÖ-"},
        {"12-character domain, non-ASCII, fits", Long, "ÄÖÜÄÖÜÄÖÜ", ""},
        {"32-character Unicode domain, ASCII, cut", Extended, std::string(31, 'A'), std::string(31, 'A') + "-"},
        {"32-character Unicode domain, ASCII, fits", Extended, std::string(29, 'A'), ""},
        {"32-character Unicode domain, non-ASCII, cut", Extended, cyrillic31, cyrillic31 + "-"},
        {"32-character Unicode domain, 34 bytes in 18 characters", Extended, cyrillic16, ""},
    };
    const std::string duplicate = "Two or more gang members have the same ID.  Please change to unique ID's and try again.";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        DialogFixture f(5);
        ServerDomain* dom = LinkRecords::Domain(f.link(), 1);
        dom->LongIDs = r.kind != EightByte;
        dom->ExtendedIDs = dom->Unicode = r.kind == Extended;
        dom->MaxIDLength = r.kind == EightByte ? 8 : r.kind == Long ? 12 : 32;
        for (int c : {3, 4, 5}) f.Member(c, kGangRecorder);
        frmGangAdd* d = f.OpenDialog();
        d->txtID(0).SetText(r.base);
        EXPECT_EQ(d->txtID(4).Text(), r.base + "-4");
        f.Clear();
        f.t.fail_unscripted = false;
        d->cmdOK_Click();
        f.t.Advance(50);
        if (!r.kept.empty()) {
            const std::string named = "\r\rOn their server these IDs are all kept as " + r.kept + ": " + r.base + "-3, " +
                                      r.base + "-4, " + r.base + "-5.";
            EXPECT_EQ(f.t.BoxTexts(), std::vector<std::string>{duplicate + named});
            for (int c : {3, 4, 5}) EXPECT_TRUE(f.SetUps(c).empty()) << c;
            EXPECT_EQ(f.state().GangLastIDs[0], "");
        } else {
            EXPECT_TRUE(f.t.BoxTexts().empty());
            for (int c : {3, 4, 5}) EXPECT_FALSE(f.SetUps(c).empty()) << c;
        }
    }
}

// Open ended is on at every opening with the last duration greyed; an open-ended OK gives the
// members and their partners no duration to count down and leaves the last fixed duration for
// the next creation (here and in the Add ID window).
TEST(GangIdDialog, OpenEndedShowsAndKeepsTheLastDurationAndSetsNoRecordDuration) {
    struct Row { const char* name; int clicks; const char* typed; const char* shown; const char* recorded; const char* last; };
    const Row rows[] = {
        {"as opened", 0, nullptr, "00:02:00;00", "00:00:00;00", "00:02:00;00"},
        {"switched off, 45 s typed", 1, "000045", "00:00:45;00", "00:00:45;00", "00:00:45;00"},
        {"switched off and on again", 2, nullptr, "00:00:00;00", "00:00:00;00", "00:02:00;00"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        DialogFixture f(3, "", {{2, "SV_Protect_Server=3\r\nSV_Protect_Record=1\r\n"}});
        f.Member(2, kGangRecorder);
        AddIdMemory& memory = f.t.st->FindSubsystem<IdEditors>()->memory();
        memory.LastDuration = "00:02:00;00";
        f.link().SetRecordDuration(2, "01:00:00;00");
        f.link().SetRecordDuration(3, "01:00:00;00");
        frmGangAdd* d = f.OpenDialog();
        EXPECT_TRUE(d->OpenEnded());
        EXPECT_EQ(d->cmbDur.Text(), "00:02:00;00");
        EXPECT_FALSE(d->cmbDur.Enabled());
        for (int i = 0; i < r.clicks; ++i) d->imgOE_Click();
        if (r.typed) {
            d->cmbDur.SetFocus();
            for (const char* k = r.typed; *k; ++k) d->cmbDur.UserKeyPress(*k);
        }
        EXPECT_EQ(d->cmbDur.Text(), r.shown);
        d->txtID(2).SetText("GANG2");
        d->cmdOK_Click();
        f.t.Advance(50);
        EXPECT_TRUE(f.t.BoxTexts().empty());
        for (int c : {2, 3}) {
            SCOPED_TRACE(c);
            EXPECT_EQ(f.link().Channel(c)->ChannelRecordDuration, r.recorded);
            EXPECT_EQ(f.t.st->conversations().Channel(c)->AddIDOpenEndedRecord, std::string(r.recorded) == "00:00:00;00");
        }
        EXPECT_EQ(memory.LastDuration, r.last);
    }
}

// The time-code fields take the frames of the station's standard as it is at each opening, not
// as it was at the first: the general settings may switch the standard while the station runs.
// Frames 25 to 29 are refused in a 25-frame station and taken in a 30-frame one.
TEST(GangIdDialog, TimeCodeFieldsFollowTheStandardOfEachOpening) {
    struct Row { const char* name; bool first_pal; bool then_pal; const char* want; };
    const Row rows[] = {
        {"30 frames, then 25", false, true, "00:00:00;20"},
        {"25 frames, then 30", true, false, "00:00:00;27"},
        {"30 frames, still 30", false, false, "00:00:00;27"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        DialogFixture f(3);
        f.Member(1, kGangRecorder);
        f.t.st->settings().general.VideoStandardPal = r.first_pal;
        frmGangAdd* d = f.OpenDialog();
        ASSERT_NE(d, nullptr);
        d->cmdCancel.UserMouseClickRelease(1, 0, 10, 10);
        f.t.Advance(10);
        ASSERT_EQ(f.gang->GangIdDialog(), nullptr);
        // What the general settings dialog's OK does to the standard.
        f.t.st->settings().general.VideoStandardPal = r.then_pal;
        d = f.OpenDialog();
        ASSERT_NE(d, nullptr);
        d->imgOE.UserMouseClickRelease(1, 0, 10, 10);
        ASSERT_FALSE(d->OpenEnded());
        for (platform::ComboBox* box : {&d->cmbDur, &d->cmbSOM, &d->cmbPR}) {
            SCOPED_TRACE(box->Name());
            box->UserFocus();
            box->SetSelStart(0);
            box->SetSelLength(0);
            for (const char key : std::string("00000027")) box->UserKey(key, 0, key);
            EXPECT_EQ(box->Text(), r.want);
        }
    }
}

TEST(GangIdDialog, OkStoresThePresetSomLessThePreRoll) {
    DialogFixture f(2);
    f.Member(1, kGangRecorder);
    frmGangAdd* d = f.OpenDialog();
    d->txtID(1).SetText("GANG1");
    d->cmbSOM.SetFocus();
    for (int key : {'0', '1'}) d->cmbSOM.UserKeyPress(key);
    d->cmbPR.SetFocus();
    for (int key : {'0', '0', '0', '0', '1', '0'}) d->cmbPR.UserKeyPress(key);
    EXPECT_EQ(d->cmbSOM.Text(), "01:00:00;00");
    EXPECT_EQ(d->cmbPR.Text(), "00:00:10;00");
    EXPECT_EQ(d->lblSOM(3).Caption(), "00:59:50;00");
    d->cmdOK_Click();
    f.t.Advance(50);
    EXPECT_EQ(f.state().GangTCSource, kGangSourcePreset);
    EXPECT_EQ(f.state().GangSOM.Text(), "00:59:50;00");
    EXPECT_EQ(f.state().GangLastSOM.Text(), "00:59:50;00");
    EXPECT_EQ(f.w->lblSOM.Caption(), "SOM= 00:59:50;00");
    EXPECT_EQ(f.state().GangLastIDs[0], "GANG");
    EXPECT_EQ(f.state().GangLastIDs[1], "GANG1");
}

// The member's server takes the new ID (D0 00) and then falls silent: the progress the answer
// started fills in six seconds, the pointer turning meanwhile, and stops counting at its cap
// however long the dialog waits. The server back, OK sends the set-up again and its end closes
// the dialog.
TEST(GangIdDialog, ProgressFillsInSixSecondsAndStopsCounting) {
    DialogFixture f(1);
    f.Member(1, kGangRecorder);
    frmGangAdd* d = f.OpenDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->MouseIcon(), platform::kPicNone);
    d->txtID(1).SetText("GANGP1");
    // The server takes the new ID and loses its record cue-up, then falls silent: the set-up
    // does not end before its status wait's limit, 10 s after its first status question.
    f.sim->Channel(1)->IgnoreRequests(S(sc::kRecordCueUp), -1);
    d->cmdOK.Click();
    for (int ms = 0; ms < 2000 && !d->timeFirm.Enabled(); ++ms) f.t.Advance(1);
    ASSERT_TRUE(d->timeFirm.Enabled()) << "the server's answer starts the progress";
    f.sim->Channel(1)->GoSilent();
    // The pointer turns: frame 1..8 of the drag-and-wait pointer, one a tick, round again after 8.
    std::vector<int> frames;
    for (int tick = 1; tick <= 10; ++tick) {
        f.t.Advance(60);
        frames.push_back(d->MouseIcon() - platform::kPicDragFrame1 + 1);
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 1, 2}));
    f.t.Advance(3000 - 600);
    EXPECT_TRUE(d->notice.picREC.Visible());
    EXPECT_EQ(d->RecordSetupProgress(), 50);
    f.t.Advance(4000);   // 7 s in: past the six seconds of the bar, short of the wait's limit
    ASSERT_EQ(f.gang->GangIdDialog(), d);
    EXPECT_EQ(d->RecordSetupProgress(), kGangAddProgressCap);
    EXPECT_EQ(d->notice.proREC.Value(), 100);
    // A full bar keeps the frame it ended on: 100 ticks end on frame 4.
    EXPECT_EQ(d->MouseIcon(), platform::kPicDragFrame1 + 3);
    // At the limit the set-up is given up: the operator is told and the progress stops.
    f.t.fail_unscripted = false;
    f.t.Advance(4000);
    ASSERT_EQ(f.t.BoxTexts().size(), 1u);
    EXPECT_NE(f.t.BoxTexts()[0].find("did not become ready (cue-up of ID GANGP1)"), std::string::npos)
        << f.t.BoxTexts()[0];
    EXPECT_FALSE(d->timeFirm.Enabled());
    EXPECT_FALSE(d->notice.picREC.Visible());
    f.sim->Channel(1)->GoSilent(false);
    f.sim->Channel(1)->IgnoreRequests(S(sc::kRecordCueUp), 0);
    f.Settle(6000);
    d->cmdOK.Click();
    for (int ms = 0; ms < 8000 && f.gang->GangIdDialog(); ms += 10) f.t.Advance(10);
    EXPECT_TRUE(f.sim->Channel(1)->Cued());
    EXPECT_EQ(f.gang->GangIdDialog(), nullptr) << "the member's set-up complete closes the dialog";
}

// A member's server refusing its new ID stops the dialog's progress: the notice hides, the arrow
// pointer is back without the turning icon, and the count starts afresh at the next start. The
// member's long ID exists: the server takes the replacement (its status, D2 84, starts the
// progress) and then refuses the new clip (2: no file).
TEST(GangIdDialog, ARefusedIdStopsTheProgress) {
    DialogFixture f(1);
    f.t.fail_unscripted = false;   // the refusal's box
    ServerDomain* dom = LinkRecords::Domain(f.link(), 1);
    dom->ExtendedIDs = dom->LongIDs = dom->Unicode = true;
    dom->MaxIDLength = 40;
    SimOptions& server = f.sim->options();
    server.max_id_length = 40;   // what the server reports of its domain
    server.operation_references = true;
    server.operation_ms = 1500;
    server.operation_outcome = 2;
    SimClip promo;
    promo.duration_frames = 900;
    promo.long_id = "Summer promo 2026";
    server.AddClip(Id8("S0000001"), promo);
    f.Member(1, kGangRecorder);
    frmGangAdd* d = f.OpenDialog();
    ASSERT_NE(d, nullptr);
    d->txtID(1).SetText("Summer promo 2026");
    f.t.services.QueueAnswer(platform::MsgAnswer::Yes);   // replace it
    d->cmdOK.Click();
    const auto refused = [&] {
        for (const std::string& b : f.t.BoxTexts())
            if (b.find("Operation aborted") != std::string::npos) return true;
        return false;
    };
    int counted = 0;
    for (int ms = 0; ms < 6000 && !refused(); ms += 10) {
        f.t.Advance(10);
        if (d->notice.picREC.Visible()) counted = std::max(counted, d->RecordSetupProgress());
    }
    ASSERT_TRUE(refused());
    EXPECT_GE(counted, 10) << "the progress ran before the refusal";
    EXPECT_NE(std::find(f.t.BoxTexts().begin(), f.t.BoxTexts().end(), "ID Summer promo 2026: Operation aborted. No File."),
              f.t.BoxTexts().end());
    EXPECT_FALSE(d->notice.picREC.Visible());
    EXPECT_FALSE(d->timeFirm.Enabled());
    EXPECT_EQ(d->MousePointer(), platform::kPointerArrow);
    EXPECT_EQ(d->MouseIcon(), platform::kPicNone);
    EXPECT_EQ(d->RecordSetupProgress(), 0);
    f.t.Advance(600);
    EXPECT_FALSE(d->notice.picREC.Visible());
    EXPECT_EQ(f.gang->GangIdDialog(), d);   // the dialog stays open for another try
}

// A member whose channel never reports the new ID's cue-up, or never answers the status question
// that follows it: the progress box goes and the pointer comes back at the wait's limit, the dialog
// stays for another try, and the box names the member's ID.
TEST(GangIdDialog, ANeverCuedMemberEndsTheProgress) {
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "status never answered" : "never cued");
        DialogFixture f(1);
        f.t.fail_unscripted = false;
        if (silent) f.sim->Channel(1)->IgnoreRequests(std::string("\x61\x20\x0B", 3), -1);
        else f.sim->Channel(1)->SetSettleDelays(60000, 0);
        f.Member(1, kGangRecorder);
        frmGangAdd* d = f.OpenDialog();
        ASSERT_NE(d, nullptr);
        d->txtID(1).SetText("GANGA");
        d->cmdOK.Click();
        bool progress = false;
        for (int ms = 0; ms < 15000 && f.t.BoxTexts().empty(); ms += 10) {
            f.t.Advance(10);
            progress = progress || d->notice.picREC.Visible();
        }
        f.t.Advance(500);
        EXPECT_TRUE(progress);
        ASSERT_EQ(f.t.BoxTexts().size(), 1u);
        EXPECT_NE(f.t.BoxTexts()[0].find("(cue-up of ID GANGA) within 10 seconds"), std::string::npos)
            << f.t.BoxTexts()[0];
        ASSERT_EQ(f.gang->GangIdDialog(), d);
        EXPECT_FALSE(d->notice.picREC.Visible());
        EXPECT_FALSE(d->timeFirm.Enabled());
        EXPECT_EQ(d->MousePointer(), platform::kPointerArrow);
        EXPECT_EQ(d->MouseIcon(), platform::kPicNone);
    }
}

}  // namespace
}  // namespace qvx

namespace qvx {
namespace {

// The kill date the gang ID dialog confirmed is the one the next crash recording takes, where no
// kill days are set (not a month on from today).
// The gang sets no start time code of its own (the countdown re-stripes the recordings): a start
// another creation left on a member's channel does not go onto that member's clip alone.
TEST(GangIdDialog, AStartTimeCodeAnotherCreationLeftGoesOntoNoMembersClip) {
    DialogFixture f(3);
    f.Member(2, kGangRecorder);
    f.Member(3, kGangRecorder);
    // What a digitizing row whose ID its server refused leaves on its channel.
    ChannelConversation* cv = IdConversationRecords::Channel(f.t.st->conversations(), 2);
    ASSERT_NE(cv, nullptr);
    cv->AddIDStartTimecode = "10:00:00;00";
    frmGangAdd* d = f.OpenDialog();
    d->txtID(2).SetText("GANG-2");
    d->txtID(3).SetText("GANG-3");
    f.Clear();
    d->cmdOK.Click();
    f.t.Advance(3000);
    for (int ch : {2, 3}) {
        SCOPED_TRACE(ch);
        const std::vector<Block> fields = f.BlocksStarting(ch, S(sc::kClipFields) + Id8("GANG-" + std::to_string(ch)));
        ASSERT_EQ(fields.size(), 1u);
        // CF 44, the ID, then the mask: bit 0 writes the start time code.
        ASSERT_GE(fields[0].block.size(), 11u);
        EXPECT_EQ(static_cast<uint8_t>(fields[0].block[10]) & 1, 0) << "a start time code written";
        EXPECT_TRUE(f.sim->Channel(ch)->Cued()) << "the member is cued for its recording";
    }
}

// The gang has no aspect to choose: each member records in the aspect its server is set to, whatever
// an earlier creation on one of the channels chose (a 16:9 Add ID on channel 2).
TEST(GangIdDialog, EachMemberKeepsTheAspectItsServerRecordsIn) {
    for (bool wide : {true, false}) {
        SCOPED_TRACE(wide ? "servers at 16:9" : "servers at 4:3");
        DialogFixture f(3);
        ServerDomain* dom = LinkRecords::Domain(f.link(), 1);
        dom->ExtendedIDs = dom->LongIDs = true;
        dom->MaxIDLength = 32;
        f.Member(2, kGangRecorder);
        f.Member(3, kGangRecorder);
        for (int ch : {2, 3}) {
            f.sim->Channel(ch)->AnswerRecordSettings(true);
            f.sim->Channel(ch)->SetRecordsWide(wide);
        }
        // What an earlier creation on channel 2 left for its 16:9 or 4:3 clip (the one the servers
        // are not set to now).
        f.t.st->conversations().FollowUp().SetNewIdWide(2, !wide);
        frmGangAdd* d = f.OpenDialog();
        d->txtID(2).SetText("GANG-2");
        d->txtID(3).SetText("GANG-3");
        f.Clear();
        d->cmdOK.Click();
        f.t.Advance(3000);
        for (int ch : {2, 3}) {
            SCOPED_TRACE(ch);
            EXPECT_TRUE(f.sim->Channel(ch)->Cued()) << "the member is cued for its recording";
            EXPECT_EQ(f.sim->Channel(ch)->RecordsWide(), wide);
            EXPECT_TRUE(f.BlocksStarting(ch, S(sc::kRecordSettings)).empty());
            EXPECT_TRUE(f.BlocksStarting(ch, S(sc::kRecordSettingsCounted)).empty());
        }
    }
}

TEST(GangIdDialog, TheConfirmedKillDateIsTheNextCrashRecordings) {
    DialogFixture f(2);
    f.Member(1, kGangRecorder);
    f.t.st->FindSubsystem<IdEditors>()->memory().LastKillDate = "12/24/2027";
    frmGangAdd* d = f.OpenDialog();
    ASSERT_EQ(Trim(d->lblED.Caption()), "12/24/2027");
    d->txtID(1).SetText("GANG1");
    ASSERT_TRUE(d->cmdOK.Enabled());
    d->cmdOK.Click();
    f.t.Advance(3000);

    ChannelConversation* cv = IdConversationRecords::Channel(f.t.st->conversations(), 1);
    ASSERT_NE(cv, nullptr);
    cv->ChannelNextRecordID = Id8("CRASH001");
    cv->CrashRecordName = "Crash-SV-1";
    f.Clear();
    f.link().SendChannelCommand(1, std::string("\xA8\x02", 2) + cv->ChannelNextRecordID, 9, false);
    f.link().SendChannelCommand(1, std::string("\x61\x20\x0B", 3), 9, false);
    f.t.Advance(3000);
    const std::vector<GangFixture::Block> fields = f.BlocksStarting(1, std::string("\xCF\x44", 2) + Id8("CRASH001"));
    ASSERT_EQ(fields.size(), 1u);
    // CF 44, the ID, the mask, then the fields: the kill date is the word at field bytes 13-14.
    ASSERT_GE(fields[0].block.size(), 25u);
    EXPECT_EQ(fields[0].block.substr(23, 2), PackServerDate(2027, 12, 24));
}

}  // namespace
}  // namespace qvx
