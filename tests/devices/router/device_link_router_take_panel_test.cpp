// The router take panel on the manual clock: its lists come from the label lists the label editor
// writes; its takes go through the device link to the device server and on to a serial router;
// the router's key lock, the privilege check and unconfigured routers refuse.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "devices/router/router_take_panel.h"
#include "forms/forms_pictures.h"
#include "station/view_windows.h"
#include "tests/devices/router_deck_rig.h"

using namespace router_test;
using qvx::frmRTR;

namespace {

frmRTR* OpenPanel(RouterDeckRig& r) {
    r.t.w().menuViewRTR.Click();
    return dynamic_cast<frmRTR*>(r.t.st->views().Window(qvx::ViewKindId::RouterView));
}

std::vector<std::string> Texts(const platform::ComboBox& c) {
    std::vector<std::string> v;
    for (int i = 0; i < c.ListCount(); ++i) v.push_back(c.List(i));
    return v;
}

}  // namespace

TEST(RouterTakePanel, ListsTheShownRecordsOfTheLabelEditorsFilesWithTheirIcons) {
    RouterDeckRig r;
    r.Start(StandardLists());
    r.LogOn();
    frmRTR* p = OpenPanel(r);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->lblFORM.Caption(), "Router View");
    EXPECT_EQ(p->frameSRC.Caption(), "Source");
    EXPECT_EQ(p->cmdTAKE(2).Caption(), "Take / Done");
    // Eight routers by label; router 1 chosen at the first opening of the run.
    ASSERT_EQ(p->cmbRTR.ListCount(), 8);
    EXPECT_EQ(p->cmbRTR.List(0), "Studio");
    EXPECT_EQ(p->cmbRTR.List(1), "Master");
    EXPECT_EQ(p->cmbRTR.ListIndex(), 0);
    EXPECT_EQ(Texts(p->imgcmbSRC), (std::vector<std::string>{" ( BARS )  Colour bars"}));

    p->cmbRTR.UserSelect(1);
    EXPECT_EQ(Texts(p->imgcmbSRC),
              (std::vector<std::string>{" ( CAM 1 )  Studio camera one", " ( VTR1 )  Tape deck one",
                                        " ( LONGLABEL9 )  Long label", " (  )  No label"}));
    EXPECT_EQ(Texts(p->imgcmbDES), (std::vector<std::string>{" ( MON )  Monitor wall", " ( TX )  Transmission",
                                                             " ( REC 2 )  Recorder two"}));
    // Keys name the records, hidden ones skipped.
    EXPECT_EQ(p->imgcmbSRC.ItemKey(1), "I3");
    EXPECT_EQ(p->imgcmbDES.ItemKey(2), "O4");
    EXPECT_EQ(p->SourceRecord(1), 3);
    // Icons from the ICONS folder; an icon that is not there shows the load-error picture.
    EXPECT_NE(p->imgcmbSRC.ItemPicture(0), platform::kPicError);
    EXPECT_NE(p->imgcmbSRC.ItemPicture(0), 0);
    EXPECT_EQ(p->imgcmbSRC.ItemPicture(1), platform::kPicError);
    EXPECT_EQ(p->imgcmbSRC.ListIndex(), 0);
    EXPECT_EQ(p->imgcmbDES.ListIndex(), 0);
    // The levels of the chosen source: CAM 1 on all eight.
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(p->shLEVEL(k).FillColor(), platform::Rgb(40, 220, 70)) << k;
    p->imgcmbSRC.UserSelect(1);   // VTR1: levels 1 and 3
    EXPECT_EQ(p->shLEVEL(1).FillColor(), platform::Rgb(40, 220, 70));
    EXPECT_NE(p->shLEVEL(2).FillColor(), platform::Rgb(40, 220, 70));
    EXPECT_EQ(p->shLEVEL(3).FillColor(), platform::Rgb(40, 220, 70));
    // Choosing an item hands the focus to "Take / Done".
    EXPECT_TRUE(p->cmdTAKE(2).HasFocus());
    // Activation makes the router the external controller's device; it never takes anything.
    EXPECT_EQ(r.knob->Controller().DeviceKind, qvx::kActiveDeviceRouter);
    EXPECT_EQ(r.t.st->views().handover().SearchKnobPanel, 0);
}

// A record names its icon file in any letter case, as the label editor's folder lookup finds it:
// an accented capital is no exception, and only a name of no icon shows the load-error picture.
TEST(RouterTakePanel, AnIconNamedInAnotherLetterCaseShowsItsPicture) {
    RouterDeckRig r;
    std::filesystem::create_directories(r.t.home.path() / "ICONS");
    qvx_test::WriteBytes(r.t.home.path() / "ICONS" / "École.ico", tessary_test::IconBytes(200, 60, 60));
    qvx::RouterLabelTables lists = StandardLists();
    const char* const names[] = {"École.ico", "ÉCOLE.ICO", "école.ico", "éCOLE.ico"};
    for (int k = 0; k < 4; ++k) *lists.Input(2, k + 1) = Source("S" + std::to_string(k), "School", k + 1, "11111111", names[k]);
    *lists.Input(2, 5) = Source("S4", "No such icon", 5, "11111111", "ECOLE.ICO");
    r.Start(lists);
    r.LogOn();
    frmRTR* p = OpenPanel(r);
    ASSERT_NE(p, nullptr);
    p->cmbRTR.UserSelect(1);
    ASSERT_EQ(p->imgcmbSRC.ListCount(), 5);
    const int school = p->imgcmbSRC.ItemPicture(0);
    EXPECT_NE(school, platform::kPicError);
    EXPECT_NE(school, 0);
    for (int k = 1; k < 4; ++k) EXPECT_EQ(p->imgcmbSRC.ItemPicture(k), school) << names[k];
    EXPECT_EQ(p->imgcmbSRC.ItemPicture(4), platform::kPicError) << "E is not É";
}

TEST(RouterTakePanel, TakesReachTheSerialRouterThroughTheDeviceServerAndAreLogged) {
    struct Row {
        const char* name;
        int source_item, destination_item;
        std::string take;
    };
    const Row rows[] = {
        {"all levels", 0, 0, "C 1111111100050012CAM 1   MON     "},
        {"levels 1 and 3", 1, 1, "C 1010000000070003VTR1    TX      "},
        {"a long label is cut", 2, 2, "C 1101000000170200LONGLABEREC 2   "},
        {"no level, empty label", 3, 0, "C 0000000000180012        MON     "},
    };
    RouterDeckRig r;
    r.Start(StandardLists());
    r.LogOn();
    frmRTR* p = OpenPanel(r);
    ASSERT_NE(p, nullptr);
    p->cmbRTR.UserSelect(1);
    std::string wire;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        p->imgcmbSRC.UserSelect(row.source_item);
        p->imgcmbDES.UserSelect(row.destination_item);
        p->cmdTAKE(1).Click();
        r.t.Advance(5);
        // The device server acknowledged it: the card is clear again, nothing resent.
        EXPECT_EQ(r.dl->link().Retries(1), 0);
        const std::string on_line = brindle::BuildSonyRouterTake(row.take);
        ASSERT_FALSE(on_line.empty());
        wire += on_line;
        ASSERT_TRUE(r.RouterReceives(wire.size()));
        EXPECT_EQ(r.router.Received(), wire);
        EXPECT_EQ(r.dl->last_take().router, 2);
        EXPECT_EQ(r.dl->last_take().source, row.source_item + 1);
        EXPECT_EQ(r.dl->last_take().destination, row.destination_item + 1);
    }
    const auto lines = r.LogLines("Router Take.");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[0].find("Router Take.  Router#: 2 Levels:11111111 Source:0005(CAM 1   ) "
                            "Destination:0012(MON     ) Router View, user admin"),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("Levels:10100000 Source:0007(VTR1    ) Destination:0003(TX      )"), std::string::npos)
        << lines[1];
    // "Take" leaves the panel open.
    EXPECT_TRUE(r.t.st->views().IsOpen(qvx::ViewKindId::RouterView));
}

TEST(RouterTakePanel, TakeAndDoneClosesAndTheNextOpeningShowsTheLastTake) {
    RouterDeckRig r;
    r.Start(StandardLists());
    r.LogOn();
    frmRTR* p = OpenPanel(r);
    ASSERT_NE(p, nullptr);
    p->cmbRTR.UserSelect(1);
    p->imgcmbSRC.UserSelect(2);
    p->imgcmbDES.UserSelect(1);
    // Choosing the destination handed the focus to "Take / Done": Enter takes and closes.
    ASSERT_TRUE(p->cmdTAKE(2).HasFocus());
    p->cmdTAKE(2).UserKey(platform::kKeyReturn, 0, 13);
    r.t.Advance(5);
    EXPECT_FALSE(r.t.st->views().IsOpen(qvx::ViewKindId::RouterView));
    ASSERT_TRUE(r.RouterReceives(1));

    p = OpenPanel(r);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->cmbRTR.ListIndex(), 1);
    EXPECT_EQ(p->imgcmbSRC.ListIndex(), 2);
    EXPECT_EQ(p->imgcmbDES.ListIndex(), 1);
    // The external controller's take key takes as "Take / Done" does.
    p->cmdTAKE_Click(2);
    r.t.Advance(5);
    EXPECT_FALSE(r.t.st->views().IsOpen(qvx::ViewKindId::RouterView));
    EXPECT_EQ(r.LogLines("Router Take.").size(), 2u);
    p = OpenPanel(r);
    ASSERT_NE(p, nullptr);
    // Done closes without sending.
    ASSERT_TRUE(r.RouterReceives(2 * brindle::BuildSonyRouterTake("C 1101000000170003LONGLABETX      ").size()));
    const size_t before = r.router.Received().size();
    p->cmdDone.Click();
    r.t.Advance(50);
    EXPECT_FALSE(r.t.st->views().IsOpen(qvx::ViewKindId::RouterView));
    r.Step(50);
    EXPECT_EQ(r.router.Received().size(), before);
    EXPECT_EQ(r.LogLines("Router Take.").size(), 2u);
}

TEST(RouterTakePanel, AKeyLockedRouterRefusesTheTakeWithAWarning) {
    RouterDeckRig r;
    r.Start(StandardLists());
    r.t.st->settings().routers.RTRKeyLock[2] = true;   // as the router settings dialog sets it
    r.LogOn();
    frmRTR* p = OpenPanel(r);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->shKey.FillColor(), platform::Rgb(192, 192, 192));   // router 1 is not locked
    p->cmbRTR.UserSelect(1);
    EXPECT_EQ(p->shKey.FillColor(), platform::Rgb(255, 0, 0));
    r.t.services.QueueAnswer(platform::MsgAnswer::OK);
    p->cmdTAKE(2).Click();
    r.t.Advance(300);
    ASSERT_NE(r.t.services.LastBox(), nullptr);
    EXPECT_EQ(r.t.services.LastBox()->text, qvx::kRouterKeyLockText);
    EXPECT_EQ(r.t.services.LastBox()->title, "Warning!");
    // Nothing went out, nothing was logged, and "Take / Done" left the panel open.
    EXPECT_EQ(r.dl->link().LastSent(1), "");
    r.Step(200);
    EXPECT_EQ(r.router.Received(), "");
    EXPECT_TRUE(r.LogLines("Router Take.").empty());
    EXPECT_EQ(r.dl->last_take().router, 0);
    EXPECT_TRUE(r.t.st->views().IsOpen(qvx::ViewKindId::RouterView));
    // The lamp says what the lock holds: the test-centre routing (as the scheduler's takes) still
    // switches the router.
    EXPECT_EQ(p->shKey.ToolTipText(),
              "Red: the router's key lock is on and no take from this panel or the controller reaches it "
              "(scheduled and test-centre takes still do)");
    ASSERT_TRUE(r.dl->TakeFromLists(2, 3, 4));
    EXPECT_TRUE(r.RouterReceives(1));
}

TEST(RouterTakePanel, NobodyLoggedOnGetsThePrivilegeRefusalAndNothingIsSent) {
    RouterDeckRig r;
    r.Start(StandardLists());
    frmRTR* p = OpenPanel(r);
    ASSERT_NE(p, nullptr);
    p->cmbRTR.UserSelect(1);
    r.t.services.QueueAnswer(platform::MsgAnswer::OK);
    p->cmdTAKE(1).Click();
    r.t.Advance(50);
    EXPECT_EQ(r.t.services.Boxes().size(), 1u);
    EXPECT_EQ(r.dl->link().LastSent(1), "");
    EXPECT_EQ(r.dl->last_take().router, 0);
    EXPECT_TRUE(r.LogLines("Router Take.").empty());
}

TEST(RouterTakePanel, ARouterWithoutDestinationsFallsBackToRouterOne) {
    RouterDeckRig r;
    r.Start(StandardLists());
    r.LogOn();
    frmRTR* p = OpenPanel(r);
    ASSERT_NE(p, nullptr);
    r.t.services.QueueAnswer(platform::MsgAnswer::OK);
    p->cmbRTR.UserSelect(2);   // router 3: sources only
    ASSERT_EQ(r.t.BoxTexts(), (std::vector<std::string>{
                                  "This router has not been configured.  Please contact your administrator."}));
    EXPECT_EQ(r.t.services.LastBox()->title, "ERROR");
    EXPECT_EQ(r.t.services.LastBox()->icon, platform::MsgIcon::Critical);
    EXPECT_EQ(p->cmbRTR.ListIndex(), 0);
    EXPECT_EQ(Texts(p->imgcmbDES), (std::vector<std::string>{" ( OUT1 )  Output one"}));
}

TEST(RouterTakePanel, WithNoListsAtAllTheMessageShowsOnceMoreAndTakesSendNothing) {
    RouterDeckRig r;
    qvx::RouterLabelTables lists;
    *lists.Input(3, 1) = Source("ISO", "Isolated feed", 2, "11111111");
    r.Start(lists);
    r.LogOn();
    // Opening on router 1, which has no lists: the message.
    r.t.services.QueueAnswer(platform::MsgAnswer::OK);
    frmRTR* p = OpenPanel(r);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(r.t.services.Boxes().size(), 1u);
    // Router 3, then router 1 again: the message for each.
    r.t.services.QueueAnswer(platform::MsgAnswer::OK);
    r.t.services.QueueAnswer(platform::MsgAnswer::OK);
    p->cmbRTR.UserSelect(2);
    EXPECT_EQ(r.t.services.Boxes().size(), 3u);
    EXPECT_EQ(p->cmbRTR.ListIndex(), 0);
    p->cmdTAKE(2).Click();
    r.t.Advance(50);
    EXPECT_EQ(r.dl->link().LastSent(1), "");
    EXPECT_TRUE(r.t.st->views().IsOpen(qvx::ViewKindId::RouterView));
}

TEST(RouterTakePanel, LabelsGoOutOneByteACharacter) {
    qvx::RouterLabelTables lists = StandardLists();
    lists.Input(2, 1)->Label = "CAMÉRA 2";   // É is one byte on the wire
    RouterDeckRig r;
    r.Start(lists);
    r.LogOn();
    frmRTR* p = OpenPanel(r);
    ASSERT_NE(p, nullptr);
    p->cmbRTR.UserSelect(1);
    EXPECT_EQ(p->imgcmbSRC.List(0), " ( CAMÉRA 2 )  Studio camera one");
    p->cmdTAKE(1).Click();
    r.t.Advance(5);
    const std::string sent = r.dl->link().LastSent(1);
    ASSERT_EQ(sent.size(), 6u + 34u);
    EXPECT_EQ(sent.substr(6 + 18, 8), "CAM\xC9RA 2");
    // The log file keeps the station's one-byte code page too.
    ASSERT_EQ(r.LogLines("Router Take.").size(), 1u);
    EXPECT_NE(r.LogLines("Router Take.")[0].find("Source:0005(CAM\xC9RA 2)"), std::string::npos);
}

// A label list holds 16-bit numbers, but the take has four places for each: a number that does
// not fit them would move the later fields, so that the device server read other numbers (input
// 12345 to output 5 as input 1234 to output 5000), and a negative one ("-005") names no input or
// output (a device server that counts from 0 would fold it onto input 1). Such a take is not sent.
TEST(RouterTakePanel, ANumberWiderThanItsFourPlacesSendsNoTake) {
    struct Row { const char* name; int16_t source; int16_t destination; const char* numbers; };
    const Row rows[] = {
        {"a number that fits", 255, 5, "02550005"},
        {"a five-digit source", 12345, 5, nullptr},
        {"a five-digit destination", 7, 10000, nullptr},
        {"a negative number of five places", -1000, 5, nullptr},
        {"a negative source that fills the four places", -5, 5, nullptr},
        {"a negative destination that fills the four places", 7, -999, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        qvx::RouterLabelTables lists = StandardLists();
        lists.Input(2, 1)->Number = row.source;
        for (int d = 1; d <= qvx::kRouterRecords; ++d)
            if (qvx::RouterOutputRecord* out = lists.Output(2, d); out && out->Number != 0) out->Number = row.destination;
        RouterDeckRig r;
        r.Start(lists);
        r.LogOn();
        frmRTR* p = OpenPanel(r);
        ASSERT_NE(p, nullptr);
        p->cmbRTR.UserSelect(1);
        p->cmdTAKE(1).Click();
        r.t.Advance(5);
        const std::string sent = r.dl->link().LastSent(1);
        if (row.numbers) {
            ASSERT_EQ(sent.size(), 6u + 34u);
            EXPECT_EQ(sent.substr(6 + 10, 8), row.numbers);
            EXPECT_EQ(r.LogLines("Router Take.").size(), 1u);
        } else {
            EXPECT_EQ(sent, "");
            EXPECT_TRUE(r.LogLines("Router Take.").empty());
        }
    }
}

// A take the device server cannot carry out is not a take done: with the router's port closed (or
// a protocol that cannot express the take) the device server refuses it; the station logs the
// lost command, writes no "Router Take." line and tells the operator, whose panel may be closed by
// then ("Take / Done"), with the lost command's record. Once the port is open again, takes are
// taken and logged as before.
TEST(RouterTakePanel, ATakeTheDeviceServerRefusesIsNotLoggedAsDoneAndTheOperatorIsTold) {
    struct Row {
        const char* name;
        int protocol;        // brindle's protocol for the router
        bool port_closed;
        int button;
        std::string record;
    };
    const Row rows[] = {
        {"a closed port", brindle::kProtocolSony, true, 1,
         "the device server refused the command for router 2 on card 1 (no open port or network link serves it); "
         "the command was not carried out"},
        {"a closed port, Take / Done", brindle::kProtocolSony, true, 2,
         "the device server refused the command for router 2 on card 1 (no open port or network link serves it); "
         "the command was not carried out"},
        {"a protocol that sends nothing", brindle::kProtocolZvk, false, 1,
         "the device server refused the command for router 2 on card 1 (its protocol cannot carry the take); the "
         "command was not carried out"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RouterDeckRig r;
        r.router_protocol = row.protocol;
        r.Start(StandardLists());
        r.LogOn();
        if (row.port_closed) r.ds->pump().comPORT(1).SetPortOpen(false);
        frmRTR* p = OpenPanel(r);
        ASSERT_NE(p, nullptr);
        p->cmbRTR.UserSelect(1);
        const size_t boxes = r.t.services.Boxes().size();
        r.t.services.QueueAnswer(platform::MsgAnswer::OK);
        p->cmdTAKE(row.button).Click();
        r.t.Advance(5);
        EXPECT_EQ(r.dl->link().Retries(1), 0) << "the refusal answered the take";
        EXPECT_TRUE(r.LogLines("Router Take.").empty());
        EXPECT_EQ(r.LogLines("Device link: " + row.record).size(), 1u) << r.t.Log();
        ASSERT_EQ(r.t.services.Boxes().size(), boxes + 1);
        const platform::MessageBoxRequest& box = *r.t.services.LastBox();
        std::string told = row.record;
        told[0] = 'T';
        EXPECT_EQ(box.text, "The take on router 2 (Master) was not done.  " + told + ".");
        EXPECT_EQ(box.title, "Warning!");
        EXPECT_EQ(box.icon, platform::MsgIcon::Exclamation);
        EXPECT_EQ(r.t.st->views().IsOpen(qvx::ViewKindId::RouterView), row.button == 1);
        r.Step(50);
        EXPECT_EQ(r.router.Received(), "");
        if (!row.port_closed) continue;
        // The port open again: the next take is taken and logged.
        ASSERT_TRUE(r.ds->pump().comPORT(1).SetPortOpen(true));
        p = OpenPanel(r);
        ASSERT_NE(p, nullptr);
        p->cmdTAKE(1).Click();
        r.t.Advance(5);
        EXPECT_EQ(r.LogLines("Router Take.").size(), 1u);
        EXPECT_EQ(r.t.services.Boxes().size(), boxes + 1);
    }
}

TEST(RouterPanelTakeLogLine, NamesRouterLevelsNumbersLabelsAndUser) {
    EXPECT_EQ(qvx::RouterPanelTakeLogLine(2, "C 1010000000070003VTR1    TX      ", "ops"),
              "Router Take.  Router#: 2 Levels:10100000 Source:0007(VTR1    ) Destination:0003(TX      ) "
              "Router View, user ops");
    EXPECT_EQ(qvx::RouterPanelTakeLogLine(2, "C 1", "ops"), "");
}
