// The editor's overall time and its typed fields: the overall start, end and duration of the
// enabled slots (midnight, the next day, 48 hours), the time-code and duration boxes, the ID and
// description filters by the slot's domain, the kill days, the Every Day ID's copy, and the agency
// and type limits.
#include <gtest/gtest.h>

#include "core/settings.h"
#include "editor/editor_rules.h"
#include "server_link/server_link.h"
#include "tests/editor/editor_fixture.h"
#include "server_link/link_records.h"

namespace editor_test {
namespace {

using qvx::OverallSlotTimes;
using qvx::OverallTimes;
using qvx::VideoStandard;

// Table test of the pure calculation, with no form involved: each row gives a video standard and
// its slots, and the want column lists start, end, duration and the next-day flag in that order.
TEST(OverallTime, EarliestStartLatestEndAndTheNextDay) {
    struct Case {
        const char* name;
        VideoStandard vs;
        std::vector<OverallSlotTimes> slots;
        OverallTimes want;
    };
    // The disabled slot starts at 01:00, before the GPI row's 06:00, so counting it by mistake
    // would pull that row's overall start back to 01:00.
    const OverallSlotTimes off{false, "01:00:00;00", "05:00:00;00"};
    // The overall end is the latest of each start plus its duration, not the end of the earliest
    // slot. Across midnight: 23:30 + 1:00 = 24:30 beats 23:00 + 0:10 = 23:10, so the end wraps to
    // 00:30 and the duration is 24:30 - 23:00 = 1:30. Exactly 24:00 already counts as the next
    // day, while 23:59:59;29 does not. A single day is taken off: 23 + 30 = 53 hours shows as
    // 29:00. The incomplete duration lacks its leading zero; that slot's 05:00 start still counts,
    // giving 06:10 - 05:00 = 1:10.
    const Case cases[] = {
        {"nothing on", VideoStandard::Pal, {off}, {"00:00:00;00", "00:00:00;00", "00:00:00;00", false}},
        {"GPI alone", VideoStandard::Ntsc, {off, {true, "06:00:00;00", "00:00:30;00"}},
         {"06:00:00;00", "06:00:30;00", "00:00:30;00", false}},
        {"across midnight", VideoStandard::Pal,
         {{true, "23:30:00;00", "01:00:00;00"}, {true, "23:00:00;00", "00:10:00;00"}},
         {"23:00:00;00", "00:30:00;00", "01:30:00;00", true}},
        {"ends at midnight", VideoStandard::Pal, {{true, "23:00:00;00", "01:00:00;00"}},
         {"23:00:00;00", "00:00:00;00", "01:00:00;00", true}},
        {"last frame of the day", VideoStandard::Ntsc, {{true, "23:59:59;00", "00:00:00;29"}},
         {"23:59:59;00", "23:59:59;29", "00:00:00;29", false}},
        {"a 30-hour preset: 48 hours less one day", VideoStandard::Pal, {{true, "23:00:00;00", "30:00:00;00"}},
         {"23:00:00;00", "29:00:00;00", "30:00:00;00", true}},
        {"an incomplete duration adds no end", VideoStandard::Pal,
         {{true, "05:00:00;00", "1:00:00;00"}, {true, "06:00:00;00", "00:10:00;00"}},
         {"05:00:00;00", "06:10:00;00", "01:10:00;00", false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qvx::ComputeOverallTime(c.vs, c.slots), c.want);
    }
    // Row positions depend on whether the next-day note is shown; the form test below sees the
    // same layout through its labels' Top values.
    EXPECT_EQ(qvx::OverallRows(false).start, 330);
    EXPECT_EQ(qvx::OverallRows(true).duration, 1050);
}

// Repeats the midnight row of the table through real keystrokes, so the boxes, the calculation and
// the labels are checked together.
TEST(OverallTime, TheFrameFollowsTheBoxesAndMovesItsRowsForTheNote) {
    EditorFixture f("Video_Standard=PAL\r\n");
    frmAddEvent& w = f.Add();
    f.On(w.cmdSVENABLE(1)).Click();
    f.On(w.cmdRTRENABLE(1)).Click();
    // Generic because start times are text boxes and durations are combo boxes. The caret is
    // placed after the focus, so typing begins at a known position.
    auto type = [&f](auto& box, int caret, const std::string& keys) {
        f.On(box).SetFocus();
        box.SetSelStart(caret);
        box.UserTyped(keys);
    };
    // The keys overwrite digits and step over the separators: "2330" from position 0 gives
    // 23:30:00;00.
    type(w.txtSVSTTIME(1), 0, "2330");
    type(w.cmbSVDUR(1), 0, "01");
    type(w.txtRTRSTTIME(1), 0, "23");
    // Position 3 is the first minutes digit, so "10" makes ten minutes and leaves the hours at 00.
    type(w.cmbRTRDUR(1), 3, "10");
    EXPECT_EQ(w.lblST.Caption(), "23:00:00;00");
    EXPECT_EQ(w.lblEND.Caption(), "00:30:00;00");
    EXPECT_EQ(w.lblDURATION.Caption(), "01:30:00;00");
    EXPECT_TRUE(w.lblNEXTDAY.Visible());
    // With the note visible the rows sit 390 apart (270, 660, 1050); once it is hidden the end row
    // moves down to 780.
    EXPECT_EQ(w.lblST.Top(), 270);
    EXPECT_EQ(w.lblEND.Top(), 660);
    EXPECT_EQ(w.lblDUR(0).Top(), 1050);
    // The server slot off: the router's 23:00 for ten minutes is the event.
    f.On(w.cmdSVENABLE(1)).Click();
    EXPECT_EQ(w.lblEND.Caption(), "23:10:00;00");
    EXPECT_FALSE(w.lblNEXTDAY.Visible());
    EXPECT_EQ(w.lblENDTIME.Top(), 780);
}

TEST(EditorFields, TimecodeBoxesTakeKeysOnlyThroughTheFilter) {
    EditorFixture f("Video_Standard=PAL\r\n");
    frmAddEvent& w = f.Add();
    f.On(w.cmdRTRENABLE(3)).Click();
    platform::TextBox& b = f.On(w.txtRTRSTTIME(3));
    b.SetFocus();
    b.SetSelStart(0);
    b.UserTyped("05");
    ASSERT_EQ(b.Text(), "05:00:00;00");
    EXPECT_EQ(w.lblST.Caption(), "05:00:00;00") << "a start time recomputes the overall time";
    b.SetSelStart(0);
    // A key is judged by the whole value it would produce: 2 over the first digit of 05 would read
    // 25 hours. A refused key leaves the caret in place as well as the text.
    b.UserTyped("2");
    EXPECT_EQ(b.Text(), "05:00:00;00") << "25 hours refused";
    EXPECT_EQ(b.SelStart(), 0);
    b.UserTyped("1");
    EXPECT_EQ(b.Text(), "15:00:00;00");
    EXPECT_EQ(b.SelStart(), 1);
    b.UserTyped("x");
    EXPECT_EQ(b.Text(), "15:00:00;00");
    EXPECT_EQ(b.SelStart(), 1);
    b.UserKey(platform::kKeyDelete, 0, 0);
    EXPECT_EQ(b.Text(), "15:00:00;00");
    // Backspace writes a 0 over the digit to the left and moves the caret there, so the text keeps
    // its fixed length and separators.
    b.UserKey(platform::kKeyBack, 0, 8);
    EXPECT_EQ(b.Text(), "05:00:00;00");
    EXPECT_EQ(b.SelStart(), 0);
    // The pasted value is itself a valid time; it is undone because text that did not come through
    // the key filter is replaced by the last accepted text.
    b.UserSetText("12:00:00;00");   // a paste
    EXPECT_EQ(b.Text(), "05:00:00;00");

    // Cue and preset time codes change only themselves.
    f.On(w.cmdSVENABLE(1)).Click();
    f.On(w.cmbTimeCodeType(1)).UserSelect(1);
    // Taken before the preset is edited, so the check below compares against whatever the two
    // enabled slots gave.
    const std::string overall = w.lblST.Caption();
    f.On(w.txtPresetTimeCode(1)).SetFocus();
    w.txtPresetTimeCode(1).SetSelStart(0);
    f.On(w.txtPresetTimeCode(1)).UserTyped("1");
    EXPECT_EQ(w.txtPresetTimeCode(1).Text(), "10:00:00;00");
    EXPECT_EQ(w.lblST.Caption(), overall);
}

TEST(EditorFields, DurationBoxesFilterKeysAndKeepAPickedPreset) {
    EditorFixture f;
    frmAddEvent& w = f.Add();
    f.On(w.cmdSVENABLE(2)).Click();
    platform::ComboBox& d = f.On(w.cmbSVDUR(2));
    d.UserSelect(4);   // 00:00:30;00 at 30 frames
    ASSERT_EQ(d.Text(), "00:00:30;00");
    EXPECT_EQ(w.lblDURATION.Caption(), "00:00:30;00");
    d.SetFocus();
    // A caret at 0 makes the key replace the tens of hours: 00:00:30;00 becomes 10:00:30;00.
    d.SetSelStart(0);
    d.UserTyped("1");
    EXPECT_EQ(d.Text(), "10:00:30;00") << "the next key edits the picked text";
    EXPECT_EQ(d.SelStart(), 1);
    EXPECT_EQ(w.lblDURATION.Caption(), "10:00:30;00");
    d.UserKey(platform::kKeyDelete, 0, 0);
    EXPECT_EQ(d.Text(), "10:00:30;00");
    d.UserSetText("01:02:03;04");   // a paste
    EXPECT_EQ(d.Text(), "10:00:30;00");
    // A pick that the front end also reports as a text change stands.
    d.UserSetText("00:01:00;00");
    // The text change came first and the pick second, so the pick must both set the text and
    // become the value that later refusals restore.
    d.UserSelect(6);
    EXPECT_EQ(d.Text(), "00:01:00;00");
    EXPECT_EQ(w.lblDURATION.Caption(), "00:01:00;00");
    d.UserSetText("3");   // and a later paste falls back to the picked preset
    EXPECT_EQ(d.Text(), "00:01:00;00");
    // Without a preceding text change the pick must still update the restore value; otherwise the
    // next paste would bring back 00:01:00;00.
    d.UserSelect(7);   // a pick alone
    d.UserSetText("4");
    EXPECT_EQ(d.Text(), "00:02:00;00");
}

TEST(EditorFields, IdsAndDescriptionsFollowTheSlotsDomain) {
    // Channel 1 in domain 1 (single-byte), channel 2 in domain 2 (Unicode).
    EditorFixture f("ID_Upper_Case=1\r\n", "SV_Domain=1\r\n", "SV_Domain=2\r\n");
    // Set before the editor is opened, so the form finds domain 2 already Unicode.
    LinkRecords::Domain(f.link(), 2)->Unicode = true;
    frmAddEvent& w = f.Add();
    f.On(w.cmdSVENABLE(1)).Click();
    struct Case { int channel_position; const char* typed; const char* id; const char* description; };
    // In the single-byte domain an ID drops the point, slash, asterisk and quote, while a
    // description drops just the quote. The Unicode domain keeps the point, the comma and the
    // two-byte UTF-8 letter in both. Upper-casing applies to IDs and changes a and b but leaves
    // the accented letter as typed.
    const Case cases[] = {
        {0, "ab_-./*\"", "AB_-", "ab_-./*"},
        {1, "ab.\xC3\xA9,", "AB.\xC3\xA9,", "ab.\xC3\xA9,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel_position);
        w.cmbSV(1).SetListIndex(c.channel_position);
        // Clears what the previous row typed, since the same box serves both rows.
        w.txtIDWED(1).SetText("");
        f.On(w.txtIDWED(1)).SetFocus();
        f.On(w.txtIDWED(1)).UserTyped(c.typed);
        EXPECT_EQ(w.txtIDWED(1).Text(), c.id);
        w.txtIDDESC(1).SetText("");
        f.On(w.txtIDDESC(1)).SetFocus();
        f.On(w.txtIDDESC(1)).UserTyped(c.typed);
        EXPECT_EQ(w.txtIDDESC(1).Text(), c.description);
    }
    // The event's and the alarms' descriptions take every character.
    f.On(w.txtDESC).UserTyped("a,\"b");
    EXPECT_EQ(w.txtDESC.Text(), "a,\"b");
}

TEST(EditorFields, KillDaysTakeDigitsAndEveryDayIdFillsItsOwnSlot) {
    EditorFixture f;
    frmAddEvent& w = f.Add();
    f.On(w.cmdSVENABLE(1)).Click();
    f.On(w.cmdSVENABLE(2)).Click();
    platform::TextBox& k = f.On(w.txtEXDAYS(1));
    k.SetFocus();
    // The box opens holding 30, so the caret goes after it; the signs and the point are refused
    // and the 7 is appended.
    k.SetSelStart(2);
    k.UserTyped("-+.7");
    EXPECT_EQ(k.Text(), "307");
    // Unlike the time-code boxes, this one really deletes characters and may end up empty.
    for (int i = 0; i < 3; ++i) k.UserKey(platform::kKeyBack, 0, 8);
    EXPECT_EQ(k.Text(), "");

    f.On(w.txtID(2)).SetFocus();
    f.On(w.txtID(2)).UserTyped("NEWS1");
    // Each day is checked in both slots, because a copy using the wrong index would fill slot 1
    // instead.
    for (auto* day : {&w.txtIDSUN, &w.txtIDMON, &w.txtIDTUE, &w.txtIDWED, &w.txtIDTHU, &w.txtIDFRI, &w.txtIDSAT}) {
        EXPECT_EQ((*day)(2).Text(), "NEWS1");
        EXPECT_EQ((*day)(1).Text(), "");
    }
    // The copy runs one way: editing Wednesday changes neither the other days nor the Every Day
    // ID.
    f.On(w.txtIDWED(2)).SetFocus();
    w.txtIDWED(2).SetSelStart(5);
    f.On(w.txtIDWED(2)).UserTyped("W");
    EXPECT_EQ(w.txtIDWED(2).Text(), "NEWS1W");
    EXPECT_EQ(w.txtIDTHU(2).Text(), "NEWS1");
    EXPECT_EQ(w.txtID(2).Text(), "NEWS1");
}

TEST(EditorFields, AgencyAndTypeStopAtTheirLimits) {
    EditorFixture f;
    frmAddEvent& w = f.Add();
    f.On(w.cmdSVENABLE(1)).Click();
    platform::ComboBox& a = f.On(w.cmbAGENCY(1));
    a.SetFocus();
    a.UserTyped("ABCDEFGHIJKLMNOPQR");
    EXPECT_EQ(a.Text(), "ABCDEFGHIJKLMNO") << "fifteen, the domain's agency length";
    // Leaves room for one more character, so the quote that follows is refused for what it is and
    // not for the length limit.
    a.UserKey(platform::kKeyBack, 0, 8);
    EXPECT_EQ(a.Text(), "ABCDEFGHIJKLMN");
    a.UserTyped("\"");
    EXPECT_EQ(a.Text(), "ABCDEFGHIJKLMN") << "the servers' text fields refuse a double quote";
    platform::ComboBox& t = f.On(w.cmbTYPE(1));
    t.SetFocus();
    t.UserTyped("SPOTSX");
    EXPECT_EQ(t.Text(), "SPOTS");
    t.UserKey(platform::kKeyBack, 0, 8);
    EXPECT_EQ(t.Text(), "SPOT");
}

TEST(EditorFields, TheChosenChannelsDomainSetsLengthsAndLists) {
    // Channel 2 in a long-ID domain: its IDs take 32 characters and its description 120.
    EditorFixture f("", "SV_Domain=1\r\n", "SV_Domain=3\r\n");
    qvx::ServerDomain* d3 = LinkRecords::Domain(f.link(), 3);
    // The limits are changed before the form opens; they reach the slot's boxes when channel 2 is
    // chosen.
    d3->MaxIDLength = 32;
    d3->MaxDescriptionLength = 120;
    d3->MaxAgencyLength = 4;
    frmAddEvent& w = f.Add();
    f.On(w.cmdSVENABLE(1)).Click();
    EXPECT_EQ(w.txtIDMON(1).MaxLength(), 8);
    f.On(w.cmbAGENCY(1)).SetFocus();
    // Four letters exactly fill domain 3's agency limit, so the text survives the channel change
    // and the next key shows the new limit at work.
    f.On(w.cmbAGENCY(1)).UserTyped("ACME");
    f.On(w.cmbSV(1)).UserSelect(1);
    EXPECT_EQ(w.txtID(1).MaxLength(), 32);
    EXPECT_EQ(w.txtIDMON(1).MaxLength(), 32);
    EXPECT_EQ(w.txtIDDESC(1).MaxLength(), 120);
    EXPECT_EQ(w.cmbAGENCY(1).Text(), "ACME") << "what was typed stays";
    // Puts the caret at the end with nothing selected, so X would be a fifth character.
    w.cmbAGENCY(1).SetSelStart(4);
    f.On(w.cmbAGENCY(1)).UserTyped("X");
    EXPECT_EQ(w.cmbAGENCY(1).Text(), "ACME") << "domain 3's agency length";
}

}  // namespace
}  // namespace editor_test
