// The tape-deck panel's wiring: its keys, clicks, double clicks, presses and releases raised as
// the front end raises them (tests/support/front_end_events.h), each reaching its action on the
// panel's deck; a handler that works behind a wiring that drops its event, or lets a control act
// on it too, fails here.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "devices/deck/vtr_panel_blocks.h"
#include "tests/devices/deck/vtr_fixture.h"
#include "tests/support/front_end_events.h"

namespace vtr_test {
namespace {

using qvx::frmVTR;
using qvx_test::FrontClick;
using qvx_test::FrontDblClick;
using qvx_test::FrontKey;
using Rows = std::vector<std::string>;
namespace vp = qvx::vtr_picture;

// Table-driven: a row raises one event on a newly opened panel, lets the clock run, then checks
// the outcome. Rows share no state, so they can be added or reordered freely, but a row that needs
// a mark, a tall panel or a recording deck must set that up itself.
TEST(VtrPanelWiring, EachControlEventReachesItsAction) {
    struct Row {
        const char* event;
        // Raising and checking are separate so that the loop can advance the clock between them;
        // neither function advances it for the final check.
        std::function<void(VtrStation&, frmVTR&)> raise;
        std::function<void(VtrStation&, frmVTR&)> check;
    };
    // Builds the usual check. The whole list is compared, so a block sent twice fails as surely as
    // a missing one, and an empty list demands that the event sent nothing. The inner lambda
    // copies the list because it is run long after this call has returned.
    const auto sends = [](Rows want) {
        return [want](VtrStation& s, frmVTR& p) {
            EXPECT_EQ(s.server.Blocks(), want);
            EXPECT_EQ(p.Deck(), 3) << "the panel stays on its deck";
        };
    };
    // A key struck with the focus in the deck combo (the panel previews every key).
    const auto key = [](int code, int shift, int ascii) {
        // The key's numbers are captured by value, since the stroke is raised only when the row
        // runs. An ascii of 0 marks keys that type no character, such as the arrows.
        return [=](VtrStation&, frmVTR& p) {
            // The focus matters for the arrows and Page Down: a combo would move its own selection
            // on them, and the deck check in sends would then find a deck other than 3.
            p.cmbCH.SetFocus();
            FrontKey(p.cmbCH, code, shift, ascii);
        };
    };
    // Takes a function that finds the control, not the control itself, because no panel exists yet
    // while the table is being built.
    const auto click = [](std::function<platform::Control&(frmVTR&)> c, int shift = 0) {
        return [=](VtrStation&, frmVTR& p) { FrontClick(c(p), shift); };
    };
// The explicit return type is needed: without it the lambda would deduce a plain type and return a
// copy of the control instead of the panel's own. The argument must call the panel p, the name of
// the lambda's parameter.
#define VTR_CONTROL(expr) [](frmVTR& p) -> platform::Control& { return expr; }
    // An expected block ends in the low byte of the sum of the bytes before it: 20 + 01 gives 21,
    // and for the pre-roll 24 + 31 + 00 + 55 + 59 + 09 is 10C, so 0C. A new row needs that last
    // byte worked out in hex. The combo's entries count from 0 and the decks from 1, so picking
    // entry 6 gives deck 7.
    const std::vector<Row> rows = {
        // Keys as whole strokes: key-down, key-press, key-up.
        {"c", key('C', 0, 'c'), sends({"VTR 3: 20 01 21"})},
        {"v", key('V', 0, 'v'), sends({"VTR 3: 20 00 20"})},
        {"x", key('X', 0, 'x'), sends({"VTR 3: 20 10 30"})},
        {"Shift+Z", key('Z', 1, 'Z'), sends({"VTR 3: 20 20 40"})},
        {"Space", key(32, 0, ' '), sends({"VTR 3: 21 13 00 34"})},
        {"q alone records nothing (the gesture's right button)", key('Q', 0, 'q'), sends({})},
        {"Down plays and leaves the combo on its deck", key(40, 0, 0), sends({"VTR 3: 20 01 21"})},
        {"Up does nothing and leaves the combo on its deck", key(38, 0, 0), sends({})},
        {"Page Down leaves the combo on its deck", key(34, 0, 0), sends({})},
        {"Down on a recording deck does nothing, the combo included",
         [](VtrStation& s, frmVTR& p) {
             // The server's state is changed after the panel has opened, so time must pass before
             // the panel's status shows the recording.
             s.server.record = true;
             s.server.stop = false;
             s.t.Advance(1000);
             // Proves the panel knows of the recording before the key is struck; otherwise the row
             // would test an ordinary deck. A failed ASSERT leaves only this lambda, so the row's
             // check still runs.
             ASSERT_TRUE(s.panels().Status(3).Record);
             (void)s.server.Blocks();
             p.cmbCH.SetFocus();
             FrontKey(p.cmbCH, 40, 0, 0);
         },
         sends({})},
        {"m marks in", key('M', 0, 'm'),
         [](VtrStation& s, frmVTR& p) {
             EXPECT_EQ(p.lblMarkIn.Caption(), "10:00:00;00");
             // Marking is the panel's own affair: the caption changes and the deck is sent
             // nothing.
             EXPECT_EQ(s.server.Blocks(), Rows{});
         }},
        {"comma marks out", key(188, 0, ','), [](VtrStation&, frmVTR& p) { EXPECT_EQ(p.lblMarkOut.Caption(), "10:00:00;00"); }},
        {"n cues to the mark in", key('N', 0, 'n'), sends({"VTR 3: 24 31 00 00 00 00 55"})},

        // The buttons and the symbols lying on them.
        {"btPlay click", click(VTR_CONTROL(p.btPlay)), sends({"VTR 3: 20 01 21"})},
        {"btStop click", click(VTR_CONTROL(p.btStop)), sends({"VTR 3: 20 00 20"})},
        {"btFF click", click(VTR_CONTROL(p.btFF)), sends({"VTR 3: 20 10 30"})},
        {"btRew click", click(VTR_CONTROL(p.btRew)), sends({"VTR 3: 20 20 40"})},
        {"btEject click", click(VTR_CONTROL(p.btEject)), sends({"VTR 3: 20 0F 2F"})},
        {"btSTBY click", click(VTR_CONTROL(p.btSTBY)), sends({"VTR 3: 20 04 24"})},
        {"standby's symbol click", click(VTR_CONTROL(p.lblSym(1))), sends({"VTR 3: 20 04 24"})},
        {"btPause click", click(VTR_CONTROL(p.btPause)), sends({"VTR 3: 21 13 00 34"})},
        {"btFrFw click", click(VTR_CONTROL(p.btFrFw)), sends({"VTR 3: 24 31 01 00 00 10 66"})},
        {"btFrRev click", click(VTR_CONTROL(p.btFrRev)), sends({"VTR 3: 24 31 24 59 59 09 34"})},
        {"btPRE click", click(VTR_CONTROL(p.btPRE)), sends({"VTR 3: 24 31 00 55 59 09 0C"})},
        {"pre-roll's symbol click", click(VTR_CONTROL(p.lblSym(2))), sends({"VTR 3: 24 31 00 55 59 09 0C"})},
        {"btRec: left held, right pressed",
         [](VtrStation&, frmVTR& p) {
             // Recording takes the right button going down while the left is held. The single
             // block expected covers both halves: the first right press records, and the last one,
             // after the left was released, adds nothing.
             p.btRec.UserMouseDown(platform::kLeftButton, 0, 30, 30);
             p.btRec.UserMouseDown(platform::kRightButton, 0, 30, 30);
             p.btRec.UserMouseUp(platform::kRightButton, 0, 30, 30);
             p.btRec.UserMouseUp(platform::kLeftButton, 0, 30, 30);
             p.btRec.UserMouseDown(platform::kRightButton, 0, 30, 30);   // the left let go: nothing
         },
         sends({"VTR 3: 20 02 22"})},
        {"btRec: a refusal's box ends the gesture; the right button alone then records nothing",
         [](VtrStation& s, frmVTR& p) {
             p.btRec.UserMouseDown(platform::kLeftButton, 0, 30, 30);
             // Kept so that the same user can be put back before the second right press.
             const int16_t user = s.t.st->users().CurrentUserIndex();
             s.t.st->users().SetCurrentUserIndex(0);   // logged off while the left is held
             // Queued before the press, since the refusal's box opens while the press is being
             // handled.
             s.t.services.QueueAnswer(platform::MsgAnswer::OK);   // the privilege refusal
             p.btRec.UserMouseDown(platform::kRightButton, 0, 30, 30);   // its box takes the releases
             // Makes sure it was the privilege that stopped the recording, not some other refusal.
             EXPECT_NE(s.t.services.Boxes().back().box.text.find("privilege"), std::string::npos);
             s.t.st->users().SetCurrentUserIndex(user);
             // With the user restored, the privilege can no longer be what stops the recording. An
             // empty block list therefore shows that the panel has forgotten the held left button,
             // though its release was never raised.
             p.btRec.UserMouseDown(platform::kRightButton, 0, 30, 30);
             p.btRec.UserMouseUp(platform::kRightButton, 0, 30, 30);
         },
         sends({})},
        {"btENIN release marks in", click(VTR_CONTROL(p.btENIN)),
         [](VtrStation&, frmVTR& p) { EXPECT_EQ(p.lblMarkIn.Caption(), "10:00:00;00"); }},
        {"mark-in symbol release marks in", click(VTR_CONTROL(p.lblSym(3))),
         [](VtrStation&, frmVTR& p) { EXPECT_EQ(p.lblMarkIn.Caption(), "10:00:00;00"); }},
        {"btENOUT release marks out", click(VTR_CONTROL(p.btENOUT)),
         [](VtrStation&, frmVTR& p) { EXPECT_EQ(p.lblMarkOut.Caption(), "10:00:00;00"); }},
        {"mark-out symbol release marks out", click(VTR_CONTROL(p.lblSym(4))),
         [](VtrStation&, frmVTR& p) { EXPECT_EQ(p.lblMarkOut.Caption(), "10:00:00;00"); }},
        {"Shift on btENIN cues to the mark in", click(VTR_CONTROL(p.btENIN), platform::kShiftMask),
         sends({"VTR 3: 24 31 00 00 00 00 55"})},
        {"jog caption click", click(VTR_CONTROL(p.lblMode(2))),
         [](VtrStation& s, frmVTR&) {
             // The index is the panel's number, 1, not its deck's, 3. The caption must both set
             // the panel's knob mode and send the deck its block.
             EXPECT_EQ(s.panels().VTRViewKnobMode[1], qvx::kVtrKnobJog);
             EXPECT_EQ(s.server.Blocks(), Rows{"VTR 3: 21 11 00 32"});
         }},
        {"var caption click", click(VTR_CONTROL(p.lblMode(3))), sends({"VTR 3: 21 12 00 33"})},
        {"shuttle caption click", click(VTR_CONTROL(p.lblMode(1))), sends({"VTR 3: 21 13 00 34"})},

        // The soft menu: button 3 takes the mark in, its caption the same.
        {"btMenu(3) click", click(VTR_CONTROL(p.btMenu(3))),
         [](VtrStation&, frmVTR& p) { EXPECT_EQ(p.lblMarkIn.Caption(), "10:00:00;00"); }},
        {"lblMenu(4) click", click(VTR_CONTROL(p.lblMenu(4))),
         [](VtrStation&, frmVTR& p) { EXPECT_EQ(p.lblMarkOut.Caption(), "10:00:00;00"); }},
        {"lblMenu(1) click cues to the mark in", click(VTR_CONTROL(p.lblMenu(1))), sends({"VTR 3: 24 31 00 00 00 00 55"})},

        // The window: size, pills, page, combo, close.
        {"imgSIZE click", click(VTR_CONTROL(p.imgSIZE)),
         [](VtrStation&, frmVTR& p) { EXPECT_EQ(p.Height(), qvx::kVtrPanelExpanded); }},
        {"pill picture click",
         [](VtrStation&, frmVTR& p) {
             FrontClick(p.imgSIZE);   // the pills show on the tall panel
             FrontClick(p.imgVTRPill(5));
         },
         [](VtrStation&, frmVTR& p) { EXPECT_EQ(p.Deck(), 5); }},
        {"pill caption double click: the deck, and the panel collapses",
         [](VtrStation&, frmVTR& p) {
             // Expands the panel first, so that the compact height checked below can only come
             // from the double click.
             FrontClick(p.imgSIZE);
             FrontDblClick(p.lblVTRPill(4));
         },
         [](VtrStation&, frmVTR& p) {
             EXPECT_EQ(p.Deck(), 4);
             EXPECT_EQ(p.Height(), qvx::kVtrPanelCompact);
         }},
        {"page down arrow",
         [](VtrStation&, frmVTR& p) {
             FrontClick(p.imgSIZE);
             p.udPAGE.UserDown();
         },
         [](VtrStation&, frmVTR& p) {
             // Paging overlaps: pill 5 already picks deck 5 before any paging, and on page 2 that
             // deck's caption stands on pill 1.
             EXPECT_EQ(p.Page(), 2);
             EXPECT_EQ(p.lblVTRPill(1).Caption(), "Deck 5");
         }},
        {"a deck picked from the combo", [](VtrStation&, frmVTR& p) { p.cmbCH.UserSelect(6); },
         [](VtrStation&, frmVTR& p) { EXPECT_EQ(p.Deck(), 7); }},
        {"imgEXIT click closes the panel", click(VTR_CONTROL(p.imgEXIT)),
         [](VtrStation& s, frmVTR&) { EXPECT_EQ(s.panels().Panel(1), nullptr); }},
    };
#undef VTR_CONTROL
    for (const Row& r : rows) {
        SCOPED_TRACE(r.event);
        // A new station for each row, so that marks, page, deck and sent blocks don't carry over.
        VtrStation s;
        // Set before the panel opens, because the block the standby key sends depends on the
        // deck's status.
        s.server.standby = true;
        frmVTR* p = s.Open();
        ASSERT_NE(p, nullptr);
        // The expected cues are worked out from this timecode, their bytes running frames,
        // seconds, minutes, hours. One frame forward is 01 00 00 10, one back is 09:59:59;24 or 24
        // 59 59 09, and the five-second pre-roll is 09:59:55;00 or 00 55 59 09. The rows that cue
        // to the mark in have set no mark, so their cue is all zeros.
        ASSERT_EQ(p->TimecodeShown(), "10:00:00;00");
        r.raise(s, *p);
        s.t.Advance(300);
        r.check(s, *p);
    }
}

// Two quick clicks on a transport key are two presses: the front end raises the second press as
// a double click, and the key sends its block once per click (frame steps and pre-rolls clicked
// in quick succession all reach the deck), through the key, its ring and its symbol. Standby
// takes the first click only.
TEST(VtrPanelWiring, AQuickSecondClickOnATransportKeyIsAClickToo) {
    struct Row {
        const char* key;
        // A plain function pointer is enough here, as the lambdas in the table capture nothing.
        platform::Control& (*control)(frmVTR&);
        std::string once;   // what one click sends to the deck
    };
    const Row rows[] = {
        {"frame forward", [](frmVTR& p) -> platform::Control& { return p.btFrFw; }, "VTR 3: 24 31 01 00 00 10 66"},
        {"frame back", [](frmVTR& p) -> platform::Control& { return p.btFrRev; }, "VTR 3: 24 31 24 59 59 09 34"},
        {"frame forward's ring", [](frmVTR& p) -> platform::Control& { return p.shBT(4); }, "VTR 3: 24 31 01 00 00 10 66"},
        {"pre-roll", [](frmVTR& p) -> platform::Control& { return p.btPRE; }, "VTR 3: 24 31 00 55 59 09 0C"},
        {"pre-roll's symbol", [](frmVTR& p) -> platform::Control& { return p.lblSym(2); }, "VTR 3: 24 31 00 55 59 09 0C"},
        {"play", [](frmVTR& p) -> platform::Control& { return p.btPlay; }, "VTR 3: 20 01 21"},
        {"stop", [](frmVTR& p) -> platform::Control& { return p.btStop; }, "VTR 3: 20 00 20"},
        {"fast forward", [](frmVTR& p) -> platform::Control& { return p.btFF; }, "VTR 3: 20 10 30"},
        {"rewind", [](frmVTR& p) -> platform::Control& { return p.btRew; }, "VTR 3: 20 20 40"},
        {"eject", [](frmVTR& p) -> platform::Control& { return p.btEject; }, "VTR 3: 20 0F 2F"},
        {"pause", [](frmVTR& p) -> platform::Control& { return p.btPause; }, "VTR 3: 21 13 00 34"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        VtrStation s;
        frmVTR* p = s.Open();
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->TimecodeShown(), "10:00:00;00");
        // Both clicks come from this one call, with no advance of the clock between them in the
        // test.
        FrontDblClick(row.control(*p));
        s.t.Advance(300);
        // One block would mean the double click was dropped, three or more that a click was
        // handled twice. Both frame steps carry the same target: the second is not counted on from
        // the first. The extra parentheses keep the macro from splitting its arguments at the
        // comma inside the braces.
        EXPECT_EQ(s.server.Blocks(), (Rows{row.once, row.once}));
    }
    // Standby: one block, as the deck's status stood at the first click.
    VtrStation s;
    // The standby key is tested apart from the table because its second click must send nothing
    // more.
    s.server.standby = true;
    frmVTR* p = s.Open();
    ASSERT_NE(p, nullptr);
    FrontDblClick(p->btSTBY);
    s.t.Advance(300);
    EXPECT_EQ(s.server.Blocks(), Rows{"VTR 3: 20 04 24"});
}

// A press on the title, a pill's caption, the ID or the description activates the panel: the
// external controller follows its deck.
TEST(VtrPanelWiring, APressOnTheTitleAPillOrTheClipLabelsActivatesThePanel) {
    struct Row {
        const char* control;
        std::function<platform::Control&(frmVTR&)> target;
    };
    const std::vector<Row> rows = {
        {"lblFORM", [](frmVTR& p) -> platform::Control& { return p.lblFORM; }},
        {"lblVTRPill(2)", [](frmVTR& p) -> platform::Control& { return p.lblVTRPill(2); }},
        {"lblID", [](frmVTR& p) -> platform::Control& { return p.lblID; }},
        {"lblDes", [](frmVTR& p) -> platform::Control& { return p.lblDes; }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.control);
        VtrStation s;
        frmVTR* p = s.Open();
        ASSERT_NE(p, nullptr);
        FrontClick(p->imgSIZE);   // the pills show
        // Opening a second panel takes the activation away from the first; with p still active,
        // the press below would prove nothing.
        frmVTR* other = s.Open(4);
        ASSERT_NE(other, nullptr);
        ASSERT_FALSE(p->IsActive());
        // Only the press is raised, and with the right button: activation must wait neither for a
        // release nor for a left click.
        r.target(*p).UserMouseDown(platform::kRightButton, 0, 30, 30);
        s.t.Advance(50);
        EXPECT_TRUE(p->IsActive());
        // The controller's panel is the first one's number again, so the press moved the external
        // control as well as the window's activation.
        EXPECT_EQ(s.t.st->views().handover().SearchKnobPanel, 1);
    }
}

}  // namespace
}  // namespace vtr_test
