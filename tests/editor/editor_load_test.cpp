// Opening a stored event in the editor: every slot kind shown as it was stored and stored again
// byte for byte (commit, save, open the file, open the event, commit, save), a router row that
// has gone from the label lists, the processing-amplifier settings as texts, and a CSV row made
// into a new One Time event.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <tuple>

#include "eventbase/event_csv_window.h"
#include "eventbase/event_view.h"
#include "eventbase/eventbase_file.h"
#include "station/dialog_windows.h"
#include "tests/editor/commit_fixture.h"
#include "devices/procamp/procamp_values.h"
#include "tests/support/temp_folder.h"

namespace editor_test {
namespace {

using qvx::EventRecord;
namespace text = qvx::commit_text;

std::filesystem::path TestData(const char* name) {
    const char* data = std::getenv("QVX_EDITOR_TEST_DATA");
    EXPECT_NE(data, nullptr);
    return std::filesystem::path(data ? data : ".") / name;
}

struct LoadFixture : CommitFixture {
    LoadFixture() {
        // A second row of input 12 on router 2, on level 1 alone.
        qvx::RouterInputRecord* r = t.st->router_lists().tables().Input(2, 9);
        r->Show = true;
        r->Label = "CAM1-V";
        r->Description = "vision only";
        r->Number = 12;
        r->Level = {true, false, false, false, false, false, false, false};
    }
    // File > Open of the EventBase at path (an unsaved table is not saved first).
    void OpenFile(const std::filesystem::path& path) {
        if (store->Modified()) t.services.QueueAnswer(platform::MsgAnswer::No);
        t.services.QueueOpenFile(path.string());
        store->OpenEventBase();
        store->FinishFileWork();   // the read off the loop ends
        ASSERT_EQ(store->CurrentFile(), path.string());
    }
    std::string Save(const std::string& name) {
        const std::filesystem::path p = t.home / name;
        t.services.QueueSaveFile(p.string());
        EXPECT_EQ(store->SaveEventBaseAs(), qvx::EventBaseStore::SaveOutcome::Saved);
        return qvx_test::ReadBytes(p);
    }
    // The operator turns to the event list (the editor is no longer the active window).
    void ToTheList() {
        qvx::frmEvent& list = store->EventWindow();
        list.Show();
        list.Activate();
    }
    // A double-click on the event in the list, as far as the editor sees it.
    frmAddEvent& OpenEvent(int index) {
        ToTheList();
        t.Advance(200);
        store->HandEventToEditor(index);
        t.st->dialogs().Open(qvx::DialogId::AddEvent);
        return w();
    }
    void Update(frmAddEvent& w) {
        t.services.ClearBoxes();
        Commit(w, 1);
        EXPECT_TRUE(t.services.Boxes().empty()) << LastBoxText();
        EXPECT_FALSE(w.Visible());
    }
};

// The hand-built event of every slot, with a second event beside it that shows what the first
// does not: the source row of input 12 on level 1 alone, 16:9, LTC, audio levels at a half,
// converter preset 7, and a description with commas and double quotes.
EventRecord Variant(const EventRecord& base) {
    EventRecord e = base;
    // Four weeks on, so that it meets the first event nowhere.
    e.overall.FromDate = e.overall.FromDate + 28 * qvx::kOneDay;
    e.overall.ToDate = e.overall.ToDate + 28 * qvx::kOneDay;
    e.overall.Description = "Feed, \"live\", from A,B";
    e.server[0].Aspect = 2;
    e.server[0].TimecodeType = 5;
    e.server[0].AudioLevels[0] = 32767.5;
    e.server[0].AudioLevels[1] = 32766.5;
    e.server[0].AudioLevels[2] = 1000.5;
    e.router[1].Source = 12;
    e.router[1].Levels = {true, false, false, false, false, false, false, false};
    e.proc[1].VideoSource = 7;
    return e;
}

TEST(EditorLoad, EveryKindOfSlotComesBackAsStoredAndStoresTheSameBytes) {
    LoadFixture f;
    const std::filesystem::path hand_built = TestData("all_slots.ebf");
    f.OpenFile(hand_built);
    ASSERT_EQ(f.table().UBound(), 1);
    f.table().Store(Variant(*f.table().Event(1)), 0);
    ASSERT_EQ(f.table().UBound(), 2);

    // What the editor shows of the second event.
    frmAddEvent& w = f.OpenEvent(2);
    EXPECT_EQ(w.title.lblFORM.Caption(), "Update Event");
    EXPECT_EQ(w.cmdOK(1).Caption(), "Update Event");
    EXPECT_TRUE(w.cmdOK(0).Visible());
    EXPECT_EQ(w.BoundIndex(), 2);
    EXPECT_EQ(w.txtDESC.Text(), "Feed, \"live\", from A,B");
    EXPECT_EQ(w.sldAudio(1, 1).Value(), 32768) << "a half goes to the even level";
    EXPECT_EQ(w.sldAudio(2, 1).Value(), 32766);
    EXPECT_EQ(w.sldAudio(3, 1).Value(), 1000);
    EXPECT_EQ(w.chk43(1).Value(), 0);
    EXPECT_EQ(w.chk169(1).Value(), 1);
    EXPECT_EQ(w.cmbTimeCodeType(1).ListIndex(), 5) << "the stored type is the position itself";
    EXPECT_EQ(w.imgcmbSRC(2).Items()[static_cast<size_t>(w.imgcmbSRC(2).ListIndex())].key, "I9")
        << "the row whose eight levels match, not the first row of input 12";
    EXPECT_EQ(w.imgcmbSRC(1).Items()[static_cast<size_t>(w.imgcmbSRC(1).ListIndex())].key, "I3");
    EXPECT_EQ(w.cmbPreset(2).ListIndex(), 6);
    EXPECT_EQ(w.ServerSlotEnabled[1], true);
    EXPECT_EQ(w.cmdSVENABLE(1).Caption(), "Enabled");

    // Commit both, save, open the file, open and commit both again, save: the same bytes.
    f.Update(w);
    f.Update(f.OpenEvent(1));
    const std::string first = f.Save("first.ebf");
    // The event built by hand stores as the file built by hand.
    const std::string want = qvx_test::ReadBytes(hand_built);
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(first.substr(0, want.size() - 2), want.substr(0, want.size() - 2));
    f.OpenFile(f.t.home / "first.ebf");
    f.Update(f.OpenEvent(1));
    f.Update(f.OpenEvent(2));
    const std::string second = f.Save("second.ebf");
    EXPECT_EQ(second, first);
    EXPECT_EQ(f.table().Event(2)->overall.Description, "Feed, \"live\", from A,B");
    EXPECT_EQ(f.table().Event(2)->server[0].AudioLevels[0], 32768.0);
}

TEST(EditorLoad, OverallPartAndPanelsFollowTheStoredFlags) {
    LoadFixture f;
    f.OpenFile(TestData("all_slots.ebf"));
    EventRecord e = *f.table().Event(1);
    e.server[0].head.Enabled = false;   // only server slot 2 on
    e.overall.Active = 3;
    e.proc[0].Default = true;
    f.table().Store(e, 1);
    frmAddEvent& w = f.OpenEvent(1);
    EXPECT_FALSE(w.ServerSlotEnabled[1]);
    EXPECT_FALSE(w.txtSVSTTIME(1).Enabled()) << "slot 1's panel stays off";
    EXPECT_EQ(w.txtID(1).Text(), "NEWS") << "and still shows its stored values";
    EXPECT_TRUE(w.txtSVSTTIME(2).Enabled());
    EXPECT_EQ(w.chkACTIVE(3).Value(), 1);
    for (int k : {1, 2, 4}) EXPECT_EQ(w.chkACTIVE(k).Value(), 0) << k;
    EXPECT_EQ(w.chkProcDef(1).Value(), 1);
    EXPECT_EQ(w.chkProcSB(1).Value(), 0);
    EXPECT_FALSE(w.tabPROC(1).Enabled());
    EXPECT_FALSE(w.cmdProcGet(1).Enabled());
    EXPECT_EQ(w.ProcDownloadsStarted(1), 0) << "loading downloads nothing";

    // An Active value outside 1..4 leaves Yes.
    e.overall.Active = 7;
    f.table().Store(e, 1);
    w.cmdCANCEL.Click();
    frmAddEvent& again = f.OpenEvent(1);
    EXPECT_EQ(again.chkACTIVE(1).Value(), 1);
}

// The settings pages of a stored slot open as its own unit allows (an amplifier's Video and
// Audio pages, not a converter's), whatever unit the editor's last event left on that slot.
TEST(EditorLoad, AStoredSlotsSettingsPagesFollowItsOwnUnit) {
    LoadFixture f;
    f.OpenFile(TestData("all_slots.ebf"));
    EventRecord e = *f.table().Event(1);
    struct Slot {
        int16_t stored_unit;   // 1..16 amplifier, 17..32 converter
        int earlier_position;  // the unit chosen in the new event before
        bool pages_open;
    };
    const Slot slots[] = {{3, 16, true}, {20, 2, false}};
    for (int s = 1; s <= 2; ++s) {
        qvx::ProcPart& p = e.proc[static_cast<size_t>(s - 1)];
        p.head.Enabled = true;
        p.Proc = slots[s - 1].stored_unit;
        p.Default = false;
        p.VideoSource = 3;
    }
    f.table().Store(e, 1);

    // A new event first: each slot on another kind of unit, its settings chosen with the mouse.
    frmAddEvent& w = f.Add();
    for (int s = 1; s <= 2; ++s) {
        f.On(w.cmdPROCENABLE(s)).Click();
        f.On(w.cmbPROC(s)).UserSelect(slots[s - 1].earlier_position);
        f.On(w.chkProcSB(s)).Click();
        f.On(w.chkProcSB(s)).UserMouseUp(platform::kLeftButton, 0, 10, 10);
        ASSERT_EQ(w.tabPROC(s).TabEnabled(1), !slots[s - 1].pages_open) << s;
    }
    w.cmdCANCEL.Click();
    f.t.Advance(200);

    f.OpenEvent(1);
    for (int s = 1; s <= 2; ++s) {
        EXPECT_TRUE(w.tabPROC(s).Enabled()) << s;
        EXPECT_EQ(w.tabPROC(s).TabEnabled(1), slots[s - 1].pages_open) << s;
        EXPECT_EQ(w.tabPROC(s).TabEnabled(2), slots[s - 1].pages_open) << s;
        // The operator turns to the video settings the slot shows (the device page, then "Video").
        f.On(w.lblProcLuma(s));
        EXPECT_EQ(w.tabPROC(s).Tab(), slots[s - 1].pages_open ? 1 : 0) << s;
    }
    EXPECT_EQ(w.lblProcVidIn(1).Caption(), "SDI");
}

TEST(EditorLoad, ARouterRowGoneFromTheListsLeavesNoChoiceAndTheCommitRefusesIt) {
    LoadFixture f;
    f.OpenFile(TestData("all_slots.ebf"));
    // Router slot 2 takes input 40 (record 7); the label lists no longer hold it.
    EventRecord e = *f.table().Event(1);
    e.router[1].Source = 40;
    e.router[1].Levels.fill(true);
    f.table().Store(e, 1);
    qvx::RouterInputRecord* gone = f.t.st->router_lists().tables().Input(2, 7);
    gone->Number = 41;
    frmAddEvent& w = f.OpenEvent(1);
    EXPECT_EQ(w.imgcmbSRC(2).ListIndex(), -1) << "not the list's first entry";
    EXPECT_GE(w.imgcmbSRC(1).ListIndex(), 0) << "slot 1's row is still there";
    const EventRecord before = *f.table().Event(1);
    f.ExpectBox();
    f.Commit(w, 1);
    EXPECT_EQ(f.LastBoxText(), text::kRouterItems);
    EXPECT_EQ(*f.table().Event(1), before);
    EXPECT_TRUE(w.Visible());
}

TEST(EditorLoad, ADoubleClickOnAnotherEventReloadsTheEditorSoItsStoreLandsOnTheEventShown) {
    LoadFixture f;
    f.OpenFile(TestData("all_slots.ebf"));
    EventRecord other = Variant(*f.table().Event(1));
    other.overall.Description = "Other";
    f.table().Store(other, 0);
    frmAddEvent& w = f.OpenEvent(1);
    w.txtDESC.SetText("Edited first");
    // The list is used while the editor is open: another event is chosen.
    f.ToTheList();
    f.OpenEvent(2);
    EXPECT_EQ(w.txtDESC.Text(), "Other");
    EXPECT_EQ(w.BoundIndex(), 2);
    w.txtDESC.SetText("Other edited");
    f.Update(w);
    EXPECT_EQ(f.table().Event(1)->overall.Description, "Night feed");
    EXPECT_EQ(f.table().Event(2)->overall.Description, "Other edited");
}

// A disabled router slot whose stored row has gone from the label lists shows no choice; the
// commit keeps the slot's names with its numbers, as stored, not blank names beside old numbers.
TEST(EditorLoad, ADisabledRouterSlotWithNoChoiceKeepsItsNamesWithItsNumbers) {
    LoadFixture f;
    f.OpenFile(TestData("all_slots.ebf"));
    EventRecord e = *f.table().Event(1);
    e.router[1].head.Enabled = false;
    e.router[1].Source = 999;   // input and output no record of the lists holds
    e.router[1].SourceName = "OLDSRC  ";
    e.router[1].Destination = 77;
    e.router[1].DestinationName = "GONE    ";
    f.table().Store(e, 1);
    frmAddEvent& w = f.OpenEvent(1);
    ASSERT_FALSE(w.RouterSlotEnabled[2]);
    ASSERT_EQ(w.imgcmbSRC(2).ListIndex(), -1);
    ASSERT_EQ(w.imgcmbDES(2).ListIndex(), -1);
    f.Update(w);
    const qvx::RouterPart& part = f.table().Event(1)->router[1];
    EXPECT_EQ(part.Source, 999);
    EXPECT_EQ(part.SourceName, "OLDSRC  ");
    EXPECT_EQ(part.Destination, 77);
    EXPECT_EQ(part.DestinationName, "GONE    ");
}

// --- The settings as texts ----------------------------------------------------------------------------

TEST(EditorProcPrint, SettingsShowAsTheUnitsTexts) {
    CommitFixture f;
    frmAddEvent& w = f.Add();
    struct Row {
        qvx::EventProcRow settings;
        std::vector<std::pair<platform::Label*, std::string>> want;
    };
    const Row rows[] = {
        {{3, 128, 128, 128, 128, -1, 0, 1, 2, 5, 88, 90, 100, 120, 0, 0, 5, 0, 0},
         {{&w.lblProcVidIn(1), "SDI"}, {&w.lblProcLuma(1), "0.00 dB"}, {&w.lblProcBlack(1), "0.0 IRE"},
          {&w.lblProcChroma(1), "0.00 dB"}, {&w.lblProcHue(1), "+0.01"}, {&w.lblProcDD(1), "Enabled"},
          {&w.lblProcNR(1), "Disabled"}, {&w.lblProcAGC(1), "Disabled"}, {&w.lblProcA1SRC(1), "SDI"},
          {&w.lblProcA2SRC(1), "Mute"}, {&w.lblProcA1DLY(1), "Delay In"}, {&w.lblProcA2DLY(1), "No Delay"},
          {&w.lblProcAudGain1R(1), qvx::FormatAudioGainDb(88)}, {&w.lblProcAudGain2L(1), qvx::FormatAudioGainDb(120)}}},
        // Codes out of range keep the texts shown before; a negative delay is no delay.
        {{7, 128, 128, 128, 128, 0, -1, -1, 9, 6, 88, 88, 88, 88, 0, -3, 0, 4, 0},
         {{&w.lblProcVidIn(1), "SDI"}, {&w.lblProcA1SRC(1), "SDI"}, {&w.lblProcA2SRC(1), "Tone"},
          {&w.lblProcDD(1), "Disabled"}, {&w.lblProcNR(1), "Enabled"}, {&w.lblProcA1DLY(1), "No Delay"},
          {&w.lblProcA2DLY(1), "Delay In"}}},
    };
    for (const Row& r : rows) {
        w.EventProcSettings[1] = r.settings;
        w.PROC_PRINT(1);
        for (const auto& [label, text] : r.want) EXPECT_EQ(label->Caption(), text) << label->Name();
    }
    EXPECT_EQ(w.lblProcVidIn(2).Caption(), "") << "the other slot is untouched";
    // After the panel is reset an unknown source leaves its label blank.
    w.PROC_DISABLE(1);
    w.EventProcSettings[1][0] = 7;
    w.PROC_PRINT(1);
    EXPECT_EQ(w.lblProcVidIn(1).Caption(), "");
}

// --- A CSV row ------------------------------------------------------------------------------------------

TEST(EditorCsv, ARowBecomesANewOneTimeRecordAndRouterEvent) {
    LoadFixture f;
    f.OpenFile(TestData("all_slots.ebf"));
    // The editor is open on the stored event when the row is handed over.
    frmAddEvent& w = f.OpenEvent(1);
    f.ToTheList();
    f.store->HandCsvRowToEditor({"1/9/2026", "Match, \"live\"", "10:00:00;00", "00:30:00;00", "MATCH1", "2",
                                 "Evening match", "AP", "09:59:00;00", "2", " cam1-v ", "mon"});
    f.t.st->dialogs().Open(qvx::DialogId::AddEvent);
    EXPECT_FALSE(f.store->CsvRowPending());
    EXPECT_EQ(w.BoundIndex(), 0) << "a row is always a new event";
    EXPECT_EQ(w.dateFROM.Value(), platform::Date::FromCivil(2026, 1, 9));
    EXPECT_EQ(w.chkFRI.Value(), 1);
    EXPECT_EQ(w.chkACTIVE(4).Value(), 1);
    EXPECT_EQ(w.cmbSV(1).ListIndex(), 1);
    EXPECT_EQ(w.cmbSVCMD(1).ListIndex(), qvx::kSvCmdRecord);
    EXPECT_EQ(w.txtSVSTTIME(1).Text(), "10:00:00;00");
    EXPECT_EQ(w.cmbRTR(1).ListIndex(), 1);
    EXPECT_EQ(w.imgcmbSRC(1).Items()[static_cast<size_t>(w.imgcmbSRC(1).ListIndex())].key, "I9");
    EXPECT_EQ(w.imgcmbDES(1).Items()[static_cast<size_t>(w.imgcmbDES(1).ListIndex())].key, "O2");
    const EventRecord before = *f.table().Event(1);
    f.Update(w);
    ASSERT_EQ(f.table().UBound(), 2);
    EXPECT_EQ(*f.table().Event(1), before) << "the event the editor showed before is untouched";
    const EventRecord& e = *f.table().Event(2);
    EXPECT_EQ(e.overall.Active, qvx::kActiveOneTime);
    EXPECT_EQ(e.overall.Description, "Match, \"live\"");
    EXPECT_EQ(e.server[0].Server, 2);
    EXPECT_EQ(e.server[0].Command, qvx::kSvCmdRecord + 1);
    EXPECT_EQ(e.server[0].EveryDayID, "MATCH1");
    EXPECT_EQ(e.router[0].Router, 2);
    EXPECT_EQ(e.router[0].Source, 12);
    EXPECT_EQ(e.router[0].Destination, 6);
    EXPECT_EQ(e.router[0].head.StartTime, "09:59:00;00");
}

// The import window on a file of rows, as the operator opens it.
qvx::frmEventCSV* OpenCsv(CommitFixture& f, const std::string& rows) {
    const std::filesystem::path p = f.t.home / "rows.csv";
    qvx_test::WriteBytes(p, "Date,Desc,...\r\n" + rows);
    auto* csv = dynamic_cast<qvx::frmEventCSV*>(f.t.st->dialogs().Open(qvx::DialogId::EventCSV));
    EXPECT_NE(csv, nullptr);
    if (!csv) return nullptr;
    f.t.services.QueueOpenFile(p.string());
    csv->imgTB(2).Click();
    return csv;
}
void DoubleClickRow(qvx::frmEventCSV& csv, int row) {
    csv.Activate();
    csv.gridCSV.UserPointAt(row, 1);
    csv.gridCSV.DblClick();
}

constexpr const char* kRowWithRouter = "1/9/2026,A,10:00:00;00,00:30:00;00,IDA,1,dA,AP,09:59:00;00,2,CAM1,TX\r\n";
constexpr const char* kRowWithoutRouter = "1/9/2026,B,11:00:00;00,00:30:00;00,IDB,1,dB,AP,,0,,\r\n";

// A row loaded into an open editor is a new event from the defaults: nothing of the stored event
// or of the row shown before stays in it.
TEST(EditorCsv, ARowLoadedIntoAnOpenEditorStartsFromTheNewEventDefaults) {
    LoadFixture f;
    f.OpenFile(TestData("all_slots.ebf"));
    qvx::frmEventCSV* csv = OpenCsv(f, std::string(kRowWithRouter) + kRowWithoutRouter);
    ASSERT_NE(csv, nullptr);
    frmAddEvent& w = f.OpenEvent(1);
    ASSERT_TRUE(w.VtrSlotEnabled[1]);
    ASSERT_TRUE(w.AlarmSlotEnabled);
    DoubleClickRow(*csv, 2);
    EXPECT_EQ(w.txtDESC.Text(), "B");
    EXPECT_EQ(w.BoundIndex(), 0);
    EXPECT_FALSE(w.VtrSlotEnabled[1]) << "the stored event's deck slot";
    EXPECT_FALSE(w.VtrSlotEnabled[2]);
    EXPECT_FALSE(w.AlarmSlotEnabled) << "the stored event's alarm";
    EXPECT_FALSE(w.RouterSlotEnabled[1]);
    EXPECT_FALSE(w.RouterSlotEnabled[2]);
    EXPECT_FALSE(w.ProcSlotEnabled[1]);
    EXPECT_TRUE(w.ServerSlotEnabled[1]);
    EXPECT_FALSE(w.ServerSlotEnabled[2]);

    // Row A (a router take), then row B (none): A's take is not in B.
    DoubleClickRow(*csv, 1);
    EXPECT_TRUE(w.RouterSlotEnabled[1]);
    DoubleClickRow(*csv, 2);
    EXPECT_EQ(w.txtDESC.Text(), "B");
    EXPECT_FALSE(w.RouterSlotEnabled[1]) << "row A's router take";
}

// A row does not drop what the operator changed in the editor unless told so.
TEST(EditorCsv, ARowOverAnUnstoredEditAsksFirst) {
    LoadFixture f;
    f.OpenFile(TestData("all_slots.ebf"));
    qvx::frmEventCSV* csv = OpenCsv(f, kRowWithRouter);
    ASSERT_NE(csv, nullptr);
    frmAddEvent& w = f.OpenEvent(1);
    w.txtDESC.SetText("Edited");
    f.t.services.ClearBoxes();
    f.t.services.QueueAnswer(platform::MsgAnswer::No);
    DoubleClickRow(*csv, 1);
    ASSERT_EQ(f.t.services.Boxes().size(), 1u);
    EXPECT_EQ(f.LastBoxText(),
              "The event editor holds changes that have not been stored.  Load the chosen row as a new event and drop them?");
    EXPECT_EQ(w.txtDESC.Text(), "Edited");
    EXPECT_EQ(w.BoundIndex(), 1);
    EXPECT_FALSE(f.store->CsvRowPending());
    f.t.services.QueueAnswer(platform::MsgAnswer::Yes);
    DoubleClickRow(*csv, 1);
    EXPECT_EQ(f.t.services.Boxes().size(), 2u);
    EXPECT_EQ(w.txtDESC.Text(), "A");
    EXPECT_EQ(w.BoundIndex(), 0);
    // Unchanged since the row was loaded: the next row asks nothing.
    DoubleClickRow(*csv, 1);
    EXPECT_EQ(f.t.services.Boxes().size(), 2u) << f.LastBoxText();
}

// A row naming a router the editor will not take (it has no destinations) falls back to router 1
// and leaves the slot's choice as router 1 shows it: the named router's labels are not looked up
// in router 1's lists.
// A row planned further ahead than the date pickers' ten years shows and stores its own date, not
// today's beside the row's weekday; the next new event is offered the ten years again.
TEST(EditorCsv, ARowDatedBeyondThePickersTenYearsKeepsItsDate) {
    LoadFixture f;   // today is 7 January 2026: the pickers reach 7 January 2036
    struct Row {
        const char* date;
        platform::Date want;
    };
    const Row rows[] = {{"1/9/2040", platform::Date::FromCivil(2040, 1, 9)},
                        {"2036-01-08", platform::Date::FromCivil(2036, 1, 8)},
                        {"1/7/2036", platform::Date::FromCivil(2036, 1, 7)}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.date);
        qvx::frmEventCSV* csv =
            OpenCsv(f, std::string(r.date) + ",Far,10:00:00;00,00:30:00;00,IDF,1,dF,AP,,0,,\r\n");
        ASSERT_NE(csv, nullptr);
        DoubleClickRow(*csv, 1);
        frmAddEvent& w = f.w();
        EXPECT_EQ(w.dateFROM.Value(), r.want);
        EXPECT_EQ(w.dateTO.Value(), r.want);
        platform::CheckBox* days[] = {&w.chkSUN, &w.chkMON, &w.chkTUE, &w.chkWED, &w.chkTHU, &w.chkFRI, &w.chkSAT};
        for (int d = 0; d < 7; ++d) EXPECT_EQ(days[d]->Value(), d == r.want.Weekday() ? 1 : 0) << d;
        f.Update(w);
        const qvx::OverallPart& o = f.table().Event(f.table().UBound())->overall;
        EXPECT_EQ(o.Description, "Far");
        EXPECT_EQ(qvx::DayOf(o.FromDate), r.want);
        EXPECT_EQ(qvx::DayOf(o.ToDate), r.want);
        f.t.Advance(200);
        EXPECT_EQ(w.dateTO.MaxDate(), platform::Date::FromCivil(2036, 1, 7)) << "the next new event: ten years";
        csv->cmdDone.Click();
    }
}

// A row dated before the earliest day the date pickers show (1 January 1601) is taken as a date
// that cannot be read (30 December 1899): the editor shows that date and its Saturday and the
// commit refuses it, where the pickers kept today beside the row's weekday and, on the same
// weekday, the recording was stored for today.
TEST(EditorCsv, ARowDatedBeforeThePickersEarliestDayIsNotStoredForToday) {
    LoadFixture f;   // today is Wednesday 7 January 2026; 7 January 1503 was a Wednesday too
    qvx::frmEventCSV* csv = OpenCsv(f, "1/7/1503,Old,10:00:00;00,00:30:00;00,IDO,1,dO,AP,,0,,\r\n");
    ASSERT_NE(csv, nullptr);
    DoubleClickRow(*csv, 1);
    frmAddEvent& w = f.w();
    const platform::Date unread = qvx::DayOf(qvx::DateValue{});
    EXPECT_EQ(w.dateFROM.Value(), unread);
    EXPECT_EQ(w.dateTO.Value(), unread);
    EXPECT_EQ(w.chkSAT.Value(), 1);
    EXPECT_EQ(w.chkWED.Value(), 0);
    auto stored = [&f] {
        int n = 0;
        for (int i = 1; i <= f.table().UBound(); ++i) n += f.table().Event(i)->IsFree() ? 0 : 1;
        return n;
    };
    const int before = stored();
    f.t.services.ClearBoxes();
    f.t.services.QueueAnswer(platform::MsgAnswer::OK);
    f.Commit(w, 1);
    EXPECT_EQ(f.LastBoxText(), "The 'From' date must occur on or after the current date.");
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(w.Visible());
}

TEST(EditorCsv, ARowOnARouterTheEditorWillNotTakeLeavesTheChoiceUnchanged) {
    CommitFixture f;
    qvx::RouterLabelTables& lists = f.t.st->router_lists().tables();
    for (const auto& [record, label, number] : {std::tuple{1, "R1A", 101}, std::tuple{5, "R1E", 105}}) {
        qvx::RouterInputRecord* in = lists.Input(1, record);
        in->Show = true;
        in->Label = label;
        in->Number = static_cast<int16_t>(number);
        qvx::RouterOutputRecord* out = lists.Output(1, record);
        out->Show = true;
        out->Label = label;
        out->Number = static_cast<int16_t>(number + 100);
    }
    qvx::RouterInputRecord* only = lists.Input(3, 5);   // router 3: a source, no destination
    only->Show = true;
    only->Label = "CAM3";
    only->Number = 30;
    qvx::frmEventCSV* csv = OpenCsv(f, "1/9/2026,R,,,,0,,,09:59:00;00,3,CAM3,\r\n");
    ASSERT_NE(csv, nullptr);
    f.t.services.ClearBoxes();
    f.ExpectBox();   // router 3 cannot be used
    DoubleClickRow(*csv, 1);
    frmAddEvent& w = f.w();
    EXPECT_EQ(f.t.services.Boxes().size(), 1u);
    EXPECT_EQ(w.cmbRTR(1).ListIndex(), 0);
    ASSERT_GE(w.imgcmbSRC(1).ListIndex(), 0);
    EXPECT_EQ(w.imgcmbSRC(1).Items()[static_cast<size_t>(w.imgcmbSRC(1).ListIndex())].key, "I1")
        << "router 1's record 5 is not router 3's CAM3";
    EXPECT_EQ(w.imgcmbDES(1).Items()[static_cast<size_t>(w.imgcmbDES(1).ListIndex())].key, "O1");
}

// A name that is not a readable file ends the import at once, told in the file error box: a name
// typed in the dialog that names nothing, and a folder of that name (which opens, but holds no
// file's bytes).
TEST(EditorCsv, ANameThatIsNoReadableFileEndsTheImportAtOnce) {
    struct Case {
        const char* name;
        bool folder;
        const char* told;
    };
    for (const Case& c : {Case{"no such file.csv", false, "File not found"}, Case{"plans.csv", true, "Path/File access error"}}) {
        SCOPED_TRACE(c.name);
        CommitFixture f;
        if (c.folder) std::filesystem::create_directory(f.t.home / c.name);
        platform::Form* form = f.t.st->dialogs().Open(qvx::DialogId::EventCSV);
        auto* csv = dynamic_cast<qvx::frmEventCSV*>(form);
        ASSERT_NE(csv, nullptr);
        f.t.services.QueueOpenFile((f.t.home / c.name).string());
        f.ExpectBox();
        csv->imgTB(2).Click();
        EXPECT_NE(f.LastBoxText().find(c.told), std::string::npos) << f.LastBoxText();
        EXPECT_EQ(f.LastBoxTitle(), "Error.");
        EXPECT_EQ(csv->gridCSV.Rows(), 2);
        EXPECT_EQ(csv->gridCSV.TextMatrix(0, 0), "Start Date");
        EXPECT_EQ(csv->gridCSV.TextMatrix(1, 0), "");
    }
}

TEST(EditorCsv, TheImportGridShowsTheFileAndADoubleClickHandsTheRowToTheEditor) {
    CommitFixture f;
    const std::filesystem::path p = f.t.home / "plan.csv";
    // Windows-1252: "Caf\xe9" is "Café".
    qvx_test::WriteBytes(p, "Date,Desc,...\r\n1/9/2026,Caf\xe9,10:00:00;00,00:30:00;00,ID1,1,Desc,AP,,0,,\r\n"
                            "\r\nno comma here\r\n2026-01-10, Two ,,,ID2,3\r\n");
    auto* csv = dynamic_cast<qvx::frmEventCSV*>(f.t.st->dialogs().Open(qvx::DialogId::EventCSV));
    ASSERT_NE(csv, nullptr);
    f.t.services.QueueOpenFile(p.string());
    csv->imgTB(2).Click();
    ASSERT_EQ(csv->gridCSV.Rows(), 3);
    EXPECT_EQ(csv->gridCSV.TextMatrix(1, 1), "Caf\xc3\xa9");
    EXPECT_EQ(csv->gridCSV.TextMatrix(2, 1), "Two");
    EXPECT_EQ(csv->gridCSV.TextMatrix(2, 5), "3");
    csv->gridCSV.UserPointAt(2, 1);
    csv->gridCSV.DblClick();
    frmAddEvent& w = f.w();
    EXPECT_TRUE(w.Visible());
    EXPECT_EQ(w.txtDESC.Text(), "Two");
    EXPECT_EQ(w.cmbSV(1).ListIndex(), 2);
    EXPECT_EQ(w.dateFROM.Value(), platform::Date::FromCivil(2026, 1, 10));
    EXPECT_EQ(w.chkSAT.Value(), 1);
    csv->cmdDone.Click();
    EXPECT_FALSE(f.t.st->dialogs().IsOpen(qvx::DialogId::EventCSV));
}

}  // namespace
}  // namespace editor_test
