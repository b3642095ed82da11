#include "label_editor/main_window.h"

#include <gtest/gtest.h>

#include "forms/forms_pictures.h"
#include "label_editor/about_box.h"
#include "tests/label_editor/test_editor.h"
#include "tests/support/front_end_events.h"

using namespace tessary;
using namespace tessary_test;
using platform::MsgAnswer;

namespace {

const std::filesystem::path kGolden = QVX_GOLDEN_DIR;

// An editor on the golden lists (router 1 sources, router 2 destinations) with three icons.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        t.AddIcon("VTR.ICO");
        t.AddIcon("CAM.ICO", 40, 200, 40);
        t.AddIcon("MON.ICO", 40, 40, 200);
        std::filesystem::copy_file(kGolden / "RT-IN1.LST", t.home / "RT-IN1.LST");
        std::filesystem::copy_file(kGolden / "RT-OUT2.LST", t.home / "RT-OUT2.LST");
        t.Start();
    }
    void ToDestinations() { t.w().tabLists.UserSelectTab(1); }
    void Left(int n = 1) { for (int i = 0; i < n; ++i) t.w().cmdRTRLeft.Click(); }
    void Right(int n = 1) { for (int i = 0; i < n; ++i) t.w().cmdRTRRight.Click(); }

    TestEditor t;
};

}  // namespace

TEST_F(EditorTest, OpensOnRouterOneRecordOneWithItsControlsFilled) {
    frmMain& w = t.w();
    EXPECT_TRUE(w.Visible());
    EXPECT_EQ(w.Caption(), kProgramTitle);
    EXPECT_EQ(w.lblRTR.Caption(), "1");
    EXPECT_EQ(w.lblSRC.Caption(), "1");
    EXPECT_EQ(w.lblDES.Caption(), "1");
    EXPECT_EQ(w.tabLists.Tab(), 0);
    ASSERT_EQ(w.cmbSRC.ListCount(), 1280);
    EXPECT_EQ(w.cmbSRC.List(0), "1");
    EXPECT_EQ(w.cmbDES.List(1279), "1280");
    // The icons in name order, each in the image list and both icon lists.
    ASSERT_EQ(w.imgSRC.ListCount(), 3);
    EXPECT_EQ(w.imgSRC.List(0), "CAM.ICO");
    EXPECT_EQ(w.imgDES.ItemKey(2), "VTR.ICO");
    EXPECT_EQ(w.imglstIcons.Count(), 3);
    EXPECT_GE(w.imgSRC.ItemPicture(0), platform::Desktop::kFirstFilePicture);
    EXPECT_EQ(t.ed().desktop().PictureFile(w.imgSRC.ItemPicture(2)), (t.home / "ICONS" / "VTR.ICO").string());

    // Source 1 of router 1: shown, VTR.ICO, input 7, VTR1, levels 1 and 2.
    EXPECT_EQ(w.chkSRC.Value(), 1);
    EXPECT_EQ(w.imgSRC.Text(), "VTR.ICO");
    EXPECT_EQ(w.txtSRCDESC.Text(), "Tape deck one");
    EXPECT_EQ(w.cmbSRC.ListIndex(), 6);
    EXPECT_EQ(w.txtSRCLBL.Text(), "VTR1");
    for (int l = 0; l < 8; ++l) EXPECT_EQ(w.LevelBoxes()[static_cast<size_t>(l)]->Value(), l < 2 ? 1 : 0) << l;
    // Destination 1 of router 1 has no list: hidden, no number, the first icon.
    EXPECT_EQ(w.chkDES.Value(), 0);
    EXPECT_EQ(w.cmbDES.ListIndex(), -1);
    EXPECT_EQ(w.imgDES.ListIndex(), 0);
    EXPECT_FALSE(t.ed().ListsChanged);
    EXPECT_TRUE(t.services.Boxes().empty());
}

TEST_F(EditorTest, RouterArrowsStopAtTheEndsAndReturnBothSidesToRecordOne) {
    frmMain& w = t.w();
    Left();   // on router 1: nothing, not even a fresh showing
    EXPECT_EQ(w.CurrentRouter, 1);
    w.cmdSRCRight.Click();
    w.cmdSRCRight.Click();
    ToDestinations();
    w.cmdDESRight.Click();
    EXPECT_EQ(w.lblSRC.Caption(), "3");
    Left();
    EXPECT_EQ(w.CurrentSourceRecord, 3);
    EXPECT_EQ(w.CurrentDestinationRecord, 2);

    Right();
    EXPECT_EQ(w.CurrentRouter, 2);
    EXPECT_EQ(w.lblRTR.Caption(), "2");
    EXPECT_EQ(w.CurrentSourceRecord, 1);
    EXPECT_EQ(w.CurrentDestinationRecord, 1);
    EXPECT_EQ(w.lblSRC.Caption(), "1");
    EXPECT_EQ(w.lblDES.Caption(), "1");
    // Router 2's destination 1 is shown at once.
    EXPECT_EQ(w.txtDESLBL.Text(), "MON1");
    EXPECT_EQ(w.imgDES.Text(), "MON.ICO");
    EXPECT_EQ(w.chkSRC.Value(), 0);

    Right(10);
    EXPECT_EQ(w.CurrentRouter, 8);
    EXPECT_EQ(w.lblRTR.Caption(), "8");
    w.cmdDESRight.Click();
    Right();   // on router 8: nothing
    EXPECT_EQ(w.CurrentDestinationRecord, 2);
    EXPECT_FALSE(t.ed().ListsChanged);
}

TEST_F(EditorTest, RecordArrowsStepOneRecordAndStopAtBothEnds) {
    frmMain& w = t.w();
    w.cmdSRCLEFT.Click();
    EXPECT_EQ(w.CurrentSourceRecord, 1);
    w.cmdSRCRight.Click();
    EXPECT_EQ(w.lblSRC.Caption(), "2");
    EXPECT_EQ(w.txtSRCLBL.Text(), "CAM2");          // a hidden record shows its texts too
    EXPECT_EQ(w.chkSRC.Value(), 0);
    EXPECT_EQ(w.imgSRC.Text(), "CAM.ICO");
    w.cmdSRCRight.Click();
    w.cmdSRCRight.Click();
    w.cmdSRCRight.Click();
    EXPECT_EQ(w.CurrentSourceRecord, 5);
    // Record 5 names an icon the folder lacks: the first icon is shown, the record keeps its own.
    EXPECT_EQ(w.imgSRC.ListIndex(), 0);
    EXPECT_EQ(t.Source(1, 5).Icon, "gone.ico");
    w.cmdSRCLEFT.Click();
    EXPECT_EQ(w.lblSRC.Caption(), "4");

    // The destination side at its upper end.
    ToDestinations();
    for (int i = 0; i < 1300; ++i) w.cmdDESRight.Click();
    EXPECT_EQ(w.CurrentDestinationRecord, 1280);
    EXPECT_EQ(w.lblDES.Caption(), "1280");
    EXPECT_EQ(w.CurrentSourceRecord, 4);
    EXPECT_FALSE(t.ed().ListsChanged);
}

TEST_F(EditorTest, HeldRecordArrowRepeatsEvery50msAfterHalfASecond) {
    frmMain& w = t.w();
    w.cmdSRCRight.UserMouseDown(platform::kLeftButton, 0, 10, 10);
    t.Advance(549);
    EXPECT_EQ(w.CurrentSourceRecord, 1);
    t.Advance(1);
    EXPECT_EQ(w.CurrentSourceRecord, 2);
    t.Advance(450);                                // ticks at 600 .. 1000 ms
    EXPECT_EQ(w.CurrentSourceRecord, 11);
    EXPECT_EQ(w.lblSRC.Caption(), "11");
    w.cmdSRCRight.UserMouseUp(platform::kLeftButton, 0, 10, 10);
    w.cmdSRCRight.Click();                         // released over the arrow: one more
    EXPECT_EQ(w.CurrentSourceRecord, 12);
    t.Advance(2000);
    EXPECT_EQ(w.CurrentSourceRecord, 12);
    EXPECT_FALSE(w.timeBUT.Enabled());
    EXPECT_FALSE(w.timeBUTSPIN.Enabled());

    // A short click moves one record only.
    w.cmdSRCLEFT.UserMouseDown(platform::kLeftButton, 0, 10, 10);
    t.Advance(300);
    w.cmdSRCLEFT.UserMouseUp(platform::kLeftButton, 0, 10, 10);
    w.cmdSRCLEFT.Click();
    EXPECT_EQ(w.CurrentSourceRecord, 11);
}

TEST_F(EditorTest, HeldArrowStopsAtTheLastRecord) {
    frmMain& w = t.w();
    ToDestinations();
    for (int i = 0; i < 1278; ++i) w.cmdDESRight.Click();
    ASSERT_EQ(w.CurrentDestinationRecord, 1279);
    w.cmdDESRight.UserMouseDown(platform::kLeftButton, 0, 10, 10);
    t.Advance(3000);
    EXPECT_EQ(w.CurrentDestinationRecord, 1280);
    w.cmdDESRight.UserMouseUp(platform::kLeftButton, 0, 10, 10);
    w.cmdDESRight.Click();
    EXPECT_EQ(w.CurrentDestinationRecord, 1280);
    EXPECT_EQ(w.ArrowRepeatDirection, 4);

    // Back down the other way, held on the source side's first record: nothing moves.
    t.w().tabLists.UserSelectTab(0);
    w.cmdSRCLEFT.UserMouseDown(platform::kLeftButton, 0, 10, 10);
    t.Advance(1000);
    w.cmdSRCLEFT.UserMouseUp(platform::kLeftButton, 0, 10, 10);
    EXPECT_EQ(w.CurrentSourceRecord, 1);
    EXPECT_EQ(w.ArrowRepeatDirection, 1);
}

TEST_F(EditorTest, EveryEditWritesIntoTheShownRecordAndMarksTheListsChanged) {
    frmMain& w = t.w();
    struct Row {
        const char* what;
        std::function<void()> edit;
        std::function<bool()> done;
    };
    const Row rows[] = {
        {"hide the source", [&] { w.chkSRC.Click(); }, [&] { return !t.Source(1, 1).Show; }},
        {"level 8 on", [&] { w.chkL8.Click(); }, [&] { return t.Source(1, 1).Level[7]; }},
        {"level 1 off", [&] { w.chkL1.Click(); }, [&] { return !t.Source(1, 1).Level[0]; }},
        {"input 1280", [&] { w.cmbSRC.UserSelect(1279); }, [&] { return t.Source(1, 1).Number == 1280; }},
        {"an icon", [&] { w.imgSRC.UserSelect(0); }, [&] { return t.Source(1, 1).Icon == "CAM.ICO"; }},
        {"a label", [&] { w.txtSRCLBL.UserSetText("  NEW "); }, [&] { return t.Source(1, 1).Label == "NEW"; }},
        {"a description", [&] { w.txtSRCDESC.UserSetText("Deck 1"); }, [&] { return t.Source(1, 1).Description == "Deck 1"; }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        t.ed().ListsChanged = false;
        r.edit();
        EXPECT_TRUE(r.done());
        EXPECT_TRUE(t.ed().ListsChanged);
    }
    // The box keeps what was typed; the record holds it trimmed.
    EXPECT_EQ(w.txtSRCLBL.Text(), "  NEW ");
    // Choosing an icon hands the focus to Save.
    EXPECT_TRUE(w.cmdSAVE.HasFocus());

    ToDestinations();
    Right();
    w.chkDES.Click();
    w.cmbDES.UserSelect(4);
    w.imgDES.UserSelect(2);
    w.txtDESLBL.UserSetText("OUT5");
    w.txtDESDESC.UserSetText("Fifth output");
    EXPECT_EQ(t.Destination(2, 1), (qvx::RouterOutputRecord{false, "VTR.ICO", "Fifth output", 5, "OUT5"}));
    // Router 1's first source kept its edits.
    EXPECT_EQ(t.Source(1, 1).Number, 1280);
}

TEST_F(EditorTest, TypedCharactersPassTheLabelFilter) {
    frmMain& w = t.w();
    w.cmdSRCRight.Click();
    w.cmdSRCRight.Click();
    w.cmdSRCRight.Click();   // record 4: empty texts
    ASSERT_EQ(w.txtSRCLBL.Text(), "");
    w.txtSRCLBL.UserTyped("AB ");
    EXPECT_EQ(t.Source(1, 4).Label, "AB");
    w.txtSRCLBL.UserTyped("C");
    EXPECT_EQ(t.Source(1, 4).Label, "AB C");
    w.txtSRCLBL.UserTyped("\",_~");
    EXPECT_EQ(w.txtSRCLBL.Text(), "AB C");
    w.txtSRCLBL.UserTyped("@/9xyz");   // 8 characters at most
    EXPECT_EQ(w.txtSRCLBL.Text(), "AB C@/9x");
    EXPECT_EQ(t.Source(1, 4).Label, "AB C@/9x");

    w.txtSRCDESC.UserTyped("Studio \"A\", left");
    EXPECT_EQ(t.Source(1, 4).Description, "Studio A left");
}

// The filter acts on what the operator types or pastes: a label read from a list file keeps the
// characters the filter would refuse and a length the box would not take, when the operator types
// beside them or rubs one out. Keys go down, press and up as the front end raises them.
TEST_F(EditorTest, TheFilterActsOnlyOnWhatIsTypedOrPasted) {
    struct Row {
        const char* name;
        const char* stored;   // the label as the list file gave it
        int caret;
        std::vector<int> keys;   // typed, each key-down, key-press, key-up
        const char* pasted;      // then put at the end another way, or nullptr
        const char* want;
    };
    const Row rows[] = {
        {"a letter before an accented label", "CAF\u00c9", 0, {'X'}, nullptr, "XCAF\u00c9"},
        {"a digit after an underscore", "CAM_1", 5, {'2'}, nullptr, "CAM_12"},
        {"Backspace at the end of an 11-character label", "LONGLABEL11", 11, {platform::kKeyBack}, nullptr,
         "LONGLABEL1"},
        {"a refused key beside a refused stored one", "CAM_1", 5, {'_'}, nullptr, "CAM_1"},
        {"a paste after an underscore", "CAM_1", 5, {}, "_A,B", "CAM_1AB"},
        {"a paste longer than the room left", "CAM_1", 5, {}, "WXYZ", "CAM_1WXY"},
    };
    frmMain& w = t.w();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        t.ed().tables().Input(1, 2)->Label = r.stored;
        w.cmdSRCRight.Click();   // record 2, shown as stored
        ASSERT_EQ(w.txtSRCLBL.Text(), r.stored);
        w.txtSRCLBL.UserFocus();
        w.txtSRCLBL.UserSelect(r.caret, 0);
        for (int k : r.keys) w.txtSRCLBL.UserKey(k, 0, k);
        if (r.pasted) w.txtSRCLBL.UserSetText(std::string(r.stored) + r.pasted);
        EXPECT_EQ(w.txtSRCLBL.Text(), r.want);
        EXPECT_EQ(t.Source(1, 2).Label, r.want);
        w.cmdSRCLEFT.Click();
    }
}

TEST_F(EditorTest, PastedQuotesAndCommasAreRefusedLikeTypedOnes) {
    frmMain& w = t.w();
    ToDestinations();
    w.txtDESDESC.UserSetText("Feed \"B\", spare");
    EXPECT_EQ(w.txtDESDESC.Text(), "Feed B spare");
    EXPECT_EQ(t.Destination(1, 1).Description, "Feed B spare");
    w.txtDESLBL.UserSetText("a,b,c,d,e,f,g,h,i,j");
    EXPECT_EQ(w.txtDESLBL.Text(), "abcdefgh");
    EXPECT_EQ(t.Destination(1, 1).Label, "abcdefgh");
    w.txtDESLBL.UserSetText("Ünïcode_");
    EXPECT_EQ(t.Destination(1, 1).Label, "ncode");

    // Whatever was pasted, the saved line reads back as one whole record.
    w.chkDES.Click();
    t.services.QueueAnswer(MsgAnswer::No);   // exit question after the save
    w.cmdSAVE.Click();
    qvx::RouterLabelTables read;
    qvx::LoadRouterLabelLists(t.home.path(), read);
    EXPECT_EQ(*read.Output(1, 1), (qvx::RouterOutputRecord{true, "", "Feed B spare", 0, "ncode"}));
}

TEST_F(EditorTest, NumberZeroAndNumbersBeyondTheListShowNoEntry) {
    frmMain& w = t.w();
    w.cmdSRCRight.Click();
    w.cmdSRCRight.Click();
    w.cmdSRCRight.Click();
    EXPECT_EQ(w.cmbSRC.ListIndex(), -1);
    w.cmbSRC.UserSelect(11);
    EXPECT_EQ(t.Source(1, 4).Number, 12);
    EXPECT_EQ(w.cmbSRC.ListIndex(), 11);

    // A number from a list file that the number list does not hold stays in the record.
    t.ed().tables().Input(1, 6)->Number = 2000;
    w.cmdSRCRight.Click();
    w.cmdSRCRight.Click();
    EXPECT_EQ(w.cmbSRC.ListIndex(), -1);
    EXPECT_EQ(t.Source(1, 6).Number, 2000);
}

TEST_F(EditorTest, SaveRefusesTwoShownSourcesOnOneInputWithOneLevelProfile) {
    frmMain& w = t.w();
    // Router 1 record 5 is shown on input 12, levels 1 and 3; make record 2 its twin.
    w.cmdSRCRight.Click();
    w.chkSRC.Click();
    w.chkL1.Click();
    w.chkL2.Click();
    w.chkL3.Click();
    const std::string before = ReadBytes(t.home / "RT-IN1.LST");
    t.services.QueueAnswer(MsgAnswer::OK);
    w.cmdSAVE.Click();
    ASSERT_EQ(t.services.Boxes().size(), 1u);
    const auto& box = t.services.Boxes()[0].box;
    EXPECT_EQ(box.title, "Error");
    EXPECT_EQ(box.icon, platform::MsgIcon::Exclamation);
    EXPECT_EQ(box.buttons, platform::MsgButtons::OK);
    EXPECT_EQ(box.text,
              "The same physical source with the same level profile cannot be assigned more than once "
              "on the same router.  Details Below:\rRouter # 1\rRecord #'s 2/ 5");
    EXPECT_EQ(ReadBytes(t.home / "RT-IN1.LST"), before);
    EXPECT_TRUE(w.Loaded());
    EXPECT_TRUE(t.ed().DuplicateFound);
    EXPECT_TRUE(t.ed().ListsChanged);
    EXPECT_EQ(w.progBAR.Value(), 0);

    // A different level profile on the same input is allowed.
    w.chkL2.Click();
    t.services.QueueAnswer(MsgAnswer::No);
    w.cmdSAVE.Click();
    EXPECT_EQ(t.BoxTexts().back(), kExitQuestion);
    EXPECT_FALSE(t.ed().DuplicateFound);
    EXPECT_NE(ReadBytes(t.home / "RT-IN1.LST"), before);
}

TEST_F(EditorTest, SaveRefusesTwoShownDestinationsOnOneOutput) {
    frmMain& w = t.w();
    ToDestinations();
    Right();
    for (int i = 1; i < 7; ++i) w.cmdDESRight.Click();   // record 7: hidden, output 2
    w.cmbDES.UserSelect(0);                              // output 1, like record 1, but hidden
    t.services.QueueAnswer(MsgAnswer::No);
    w.cmdSAVE.Click();
    EXPECT_EQ(t.BoxTexts(), std::vector<std::string>{kExitQuestion});

    w.chkDES.Click();                                    // shown now: a conflict
    t.services.QueueAnswer(MsgAnswer::OK);
    w.cmdSAVE.Click();
    EXPECT_EQ(t.BoxTexts().back(),
              "The same physical destination cannot be assigned more than once on the same router.  "
              "Details Below:\rRouter # 2\rRecord #'s 1/ 7");
    EXPECT_TRUE(w.Loaded());
}

TEST_F(EditorTest, SaveWritesTheListsThenAsksToExit) {
    frmMain& w = t.w();
    Right(2);
    w.chkSRC.Click();                 // router 3 gets its first shown source
    w.txtSRCLBL.UserTyped("R3");
    t.services.QueueAnswer(MsgAnswer::No);
    w.cmdSAVE.Click();
    EXPECT_EQ(t.BoxTexts(), std::vector<std::string>{kExitQuestion});
    EXPECT_EQ(t.services.Boxes()[0].box.default_button, 2);
    EXPECT_EQ(t.services.Boxes()[0].box.title, "Warning");
    EXPECT_TRUE(w.Loaded());
    EXPECT_FALSE(t.ed().ListsChanged);
    EXPECT_TRUE(std::filesystem::exists(t.home / "RT-IN3.LST"));
    // The unchanged lists are written again as they were; sides with nothing shown are not written.
    EXPECT_EQ(ReadBytes(t.home / "RT-IN1.LST"), ReadBytes(kGolden / "RT-IN1.LST"));
    EXPECT_EQ(ReadBytes(t.home / "RT-OUT2.LST"), ReadBytes(kGolden / "RT-OUT2.LST"));
    EXPECT_FALSE(std::filesystem::exists(t.home / "RT-OUT1.LST"));

    // Leaving after the save asks only the exit question.
    t.services.ClearBoxes();
    t.services.QueueAnswer(MsgAnswer::Yes);
    w.cmdDone.Click();
    EXPECT_EQ(t.BoxTexts(), std::vector<std::string>{kExitQuestion});
    EXPECT_FALSE(w.Loaded());
    EXPECT_TRUE(t.ed().Ended());
    t.Advance(1);
    EXPECT_TRUE(t.ended);
}

TEST_F(EditorTest, ExitQuestionsFollowTheUnsavedEdits) {
    struct Row {
        const char* what;
        bool edit;
        std::vector<MsgAnswer> answers;
        std::vector<std::string> boxes;
        bool written;
        bool closed;
    };
    const Row rows[] = {
        {"no edit: only the exit question", false, {MsgAnswer::Yes}, {kExitQuestion}, false, true},
        {"no edit, stay", false, {MsgAnswer::No}, {kExitQuestion}, false, false},
        {"edit, save and leave", true, {MsgAnswer::Yes, MsgAnswer::Yes}, {kSaveQuestion, kExitQuestion}, true, true},
        {"edit, save and stay", true, {MsgAnswer::Yes, MsgAnswer::No}, {kSaveQuestion, kExitQuestion}, true, false},
        {"edit, leave without saving", true, {MsgAnswer::No, MsgAnswer::Yes}, {kSaveQuestion, kExitQuestion}, false, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        TestEditor e;
        e.Start();
        if (r.edit) {
            e.w().chkSRC.Click();
            e.w().txtSRCLBL.UserTyped("X");
        }
        for (MsgAnswer a : r.answers) e.services.QueueAnswer(a);
        e.w().UserClose();
        EXPECT_EQ(e.BoxTexts(), r.boxes);
        EXPECT_EQ(std::filesystem::exists(e.home / "RT-IN1.LST"), r.written);
        EXPECT_EQ(e.w().Loaded(), !r.closed);
        EXPECT_EQ(e.ed().ListsChanged, r.edit && !r.written);
    }
}

TEST_F(EditorTest, SavingFromTheExitQuestionRefusesDuplicatesLikeSave) {
    frmMain& w = t.w();
    // Records 1 and 3 of router 1 become twins: input 7, levels 1 and 2.
    w.cmdSRCRight.Click();
    w.cmdSRCRight.Click();
    w.cmbSRC.UserSelect(6);
    for (int l = 3; l <= 8; ++l) w.LevelBoxes()[static_cast<size_t>(l - 1)]->Click();
    t.services.QueueAnswer(MsgAnswer::Yes);   // save the changes?
    t.services.QueueAnswer(MsgAnswer::OK);
    w.cmdDone.Click();
    EXPECT_EQ(t.BoxTexts(), (std::vector<std::string>{
                                kSaveQuestion,
                                "The same physical source with the same level profile cannot be assigned more than "
                                "once on the same router.  Details Below:\rRouter # 1\rRecord #'s 1/ 3"}));
    EXPECT_EQ(ReadBytes(t.home / "RT-IN1.LST"), ReadBytes(kGolden / "RT-IN1.LST"));
    EXPECT_TRUE(w.Loaded());
    EXPECT_TRUE(t.ed().ListsChanged);
}

TEST_F(EditorTest, AFailedWriteIsReportedAndKeepsTheWindowAndTheEdits) {
    frmMain& w = t.w();
    std::filesystem::create_directory(t.home / "RT-IN3.LST");   // cannot be replaced by a file
    Right(2);
    w.chkSRC.Click();
    t.services.QueueAnswer(MsgAnswer::OK);
    w.cmdSAVE.Click();
    ASSERT_EQ(t.services.Boxes().size(), 1u);
    const auto& box = t.services.Boxes()[0].box;
    EXPECT_EQ(box.title, "Error");
    EXPECT_EQ(box.icon, platform::MsgIcon::Critical);
    EXPECT_NE(box.text.find("RT-IN3.LST"), std::string::npos);
    EXPECT_TRUE(w.Loaded());
    EXPECT_TRUE(t.ed().ListsChanged);
    // The other lists were still written.
    EXPECT_EQ(ReadBytes(t.home / "RT-IN1.LST"), ReadBytes(kGolden / "RT-IN1.LST"));

    // Leaving with "save" fails the same way and does not leave.
    t.services.ClearBoxes();
    t.services.QueueAnswer(MsgAnswer::Yes);
    t.services.QueueAnswer(MsgAnswer::OK);
    w.UserClose();
    EXPECT_EQ(t.services.Boxes().size(), 2u);
    EXPECT_TRUE(w.Loaded());
}

// A list that could be read only in part (here a number that is no number on line 7, and a list
// cut inside a record) still loads its first records, and the save writes the whole side as the
// format says; what the file held beyond the damage is kept, byte for byte, as the list's .BAK
// before the first save of the run replaces it. A whole list gets no copy, and a second save does
// not replace the copy with the first save's list.
TEST(EditorDamagedLists, TheFirstSaveKeepsWhatTheEditorCouldNotRead) {
    TestEditor t;
    t.AddIcon("VTR.ICO");
    std::string damaged = ReadBytes(kGolden / "RT-IN1.LST");
    size_t line7 = 0;
    for (int i = 0; i < 6; ++i) line7 = damaged.find("\r\n", line7) + 2;
    damaged.replace(damaged.find(",0,", line7), 3, ",7x,");
    WriteBytes(t.home / "RT-IN1.LST", damaged);
    const std::string cut = ReadBytes(kGolden / "RT-OUT2.LST").substr(0, 300);
    WriteBytes(t.home / "RT-OUT2.LST", cut);
    std::filesystem::copy_file(kGolden / "RT-OUT2.LST", t.home / "RT-OUT3.LST");
    t.Start();
    frmMain& w = t.w();
    EXPECT_EQ(t.Source(1, 1).Label, "VTR1");
    EXPECT_FALSE(t.Source(1, 7).Show);

    w.txtSRCLBL.UserTyped("X");
    t.services.QueueAnswer(MsgAnswer::No);   // stay after the save
    w.cmdSAVE.Click();
    EXPECT_EQ(t.BoxTexts(), std::vector<std::string>{kExitQuestion});
    EXPECT_EQ(ReadBytes(t.home / "RT-IN1.LST.BAK"), damaged);
    EXPECT_EQ(ReadBytes(t.home / "RT-OUT2.LST.BAK"), cut);
    EXPECT_FALSE(std::filesystem::exists(t.home / "RT-OUT3.LST.BAK"));
    const std::string first_save = ReadBytes(t.home / "RT-IN1.LST");
    EXPECT_NE(t.Source(1, 1).Label, "VTR1");
    EXPECT_NE(first_save.find("\"" + t.Source(1, 1).Label + "\""), std::string::npos);

    // The lists now hold what the editor holds: the next save replaces them without a copy.
    t.services.ClearBoxes();
    w.txtSRCLBL.UserTyped("Y");
    t.services.QueueAnswer(MsgAnswer::No);
    w.cmdSAVE.Click();
    EXPECT_EQ(ReadBytes(t.home / "RT-IN1.LST.BAK"), damaged);
    EXPECT_NE(ReadBytes(t.home / "RT-IN1.LST"), first_save);
}

// When the copy cannot be made, the damaged list is left as it is and the save says so; the
// other lists are still written and the window keeps its edits.
TEST(EditorDamagedLists, ADamagedListWhoseCopyCannotBeMadeIsNotReplaced) {
    TestEditor t;
    t.AddIcon("VTR.ICO");
    std::string damaged = ReadBytes(kGolden / "RT-IN1.LST");
    damaged.replace(damaged.find("#TRUE#"), 6, "#YES#");   // line 1: nothing can be read
    WriteBytes(t.home / "RT-IN1.LST", damaged);
    std::filesystem::create_directory(t.home / "RT-IN1.LST.BAK");
    std::filesystem::copy_file(kGolden / "RT-OUT2.LST", t.home / "RT-OUT2.LST");
    t.Start();
    frmMain& w = t.w();
    w.chkSRC.Click();
    t.services.QueueAnswer(MsgAnswer::OK);
    w.cmdSAVE.Click();
    ASSERT_EQ(t.services.Boxes().size(), 1u);
    EXPECT_EQ(t.services.Boxes()[0].box.title, "Error");
    EXPECT_NE(t.services.Boxes()[0].box.text.find("RT-IN1.LST: its old content could not be kept"), std::string::npos);
    EXPECT_EQ(ReadBytes(t.home / "RT-IN1.LST"), damaged);
    EXPECT_EQ(ReadBytes(t.home / "RT-OUT2.LST"), ReadBytes(kGolden / "RT-OUT2.LST"));
    EXPECT_TRUE(w.Loaded());
    EXPECT_TRUE(t.ed().ListsChanged);
    EXPECT_TRUE(t.Source(1, 1).Show);
}

TEST_F(EditorTest, AboutBoxOpensBesideTheWindowAndUncoversTheTerms) {
    frmMain& w = t.w();
    frmAbout& a = t.ed().about();
    w.cmdABOUT.Click();
    ASSERT_TRUE(a.Visible());
    EXPECT_FALSE(a.Modal());
    EXPECT_EQ(a.Height(), frmAbout::kShortHeight);
    EXPECT_NE(a.lblVersion.Caption().find("1.0.0"), std::string::npos);
    EXPECT_EQ(a.lblTitle.Caption(), kProgramTitle);
    a.lblTerms.Click();
    EXPECT_EQ(a.Height(), frmAbout::kTallHeight);
    EXPECT_FALSE(a.txtTerms.Text().empty());
    EXPECT_TRUE(a.txtTerms.Locked());
    a.lblTerms.Click();
    EXPECT_EQ(a.Height(), frmAbout::kShortHeight);
    a.cmdOK.Click();
    EXPECT_FALSE(a.Loaded());

    // Opened again, a click into the main window closes it.
    w.cmdABOUT.Click();
    ASSERT_TRUE(a.Visible());
    w.UserActivated();
    EXPECT_FALSE(a.Loaded());
    EXPECT_TRUE(w.Loaded());
}

TEST(EditorWithoutIcons, WorksWithAnEmptyOrMissingIconsFolder) {
    for (bool make_folder : {false, true}) {
        SCOPED_TRACE(make_folder ? "empty folder" : "no folder");
        TestEditor t;
        if (make_folder) std::filesystem::create_directory(t.home / "ICONS");
        std::filesystem::copy_file(kGolden / "RT-IN1.LST", t.home / "RT-IN1.LST");
        t.Start();
        frmMain& w = t.w();
        EXPECT_EQ(w.imgSRC.ListCount(), 0);
        EXPECT_EQ(w.imgSRC.ListIndex(), -1);
        EXPECT_EQ(w.txtSRCLBL.Text(), "VTR1");
        w.txtSRCLBL.UserSelect(4, 0);
        w.txtSRCLBL.UserTyped("X");
        t.services.QueueAnswer(MsgAnswer::No);
        w.cmdSAVE.Click();
        // The record's icon name is kept although no icon can be shown.
        qvx::RouterLabelTables read;
        qvx::LoadRouterLabelLists(t.home.path(), read);
        EXPECT_EQ(read.Input(1, 1)->Icon, "VTR.ICO");
        EXPECT_EQ(read.Input(1, 1)->Label, "VTR1X");
    }
}

TEST(EditorIcons, AFileThatIsNoIconIsListedWithTheErrorPicture) {
    TestEditor t;
    t.AddIcon("GOOD.ICO");
    WriteBytes(t.home / "ICONS" / "BROKEN.ICO", "not an icon");
    t.Start();
    ASSERT_EQ(t.w().imgSRC.ListCount(), 2);
    EXPECT_EQ(t.w().imgSRC.List(0), "BROKEN.ICO");
    EXPECT_EQ(t.w().imgSRC.ItemPicture(0), platform::kPicError);
    EXPECT_GE(t.w().imgSRC.ItemPicture(1), platform::Desktop::kFirstFilePicture);
}

TEST(EditorEndToEnd, WhatTheEditorSavesTheStationReads) {
    TestEditor t;
    t.AddIcon("VTR.ICO");
    t.AddIcon("MON.ICO");
    t.Start();
    frmMain& w = t.w();
    // Router 4, source 2: VTR 3 on input 33, levels 1 and 4.
    w.cmdRTRRight.Click();
    w.cmdRTRRight.Click();
    w.cmdRTRRight.Click();
    w.cmdSRCRight.Click();
    w.chkSRC.Click();
    w.imgSRC.UserSelect(1);
    w.txtSRCDESC.UserTyped("Tape deck three");
    w.cmbSRC.UserSelect(32);
    w.txtSRCLBL.UserTyped("VTR3");
    w.chkL1.Click();
    w.chkL4.Click();
    // Router 4, destination 1280: the monitor wall on output 1.
    w.tabLists.UserSelectTab(1);
    w.cmdDESLeft.Click();
    for (int i = 1; i < 1280; ++i) w.cmdDESRight.Click();
    w.chkDES.Click();
    w.imgDES.UserSelect(0);
    w.cmbDES.UserSelect(0);
    w.txtDESLBL.UserTyped("MON");
    w.txtDESDESC.UserTyped("Monitor wall");
    t.services.QueueAnswer(MsgAnswer::Yes);
    w.cmdSAVE.Click();
    EXPECT_FALSE(w.Loaded());

    // The station's start-up reading of the same folder.
    qvx::RouterLabelTables station;
    const qvx::LoadReport report = qvx::LoadRouterLabelLists(t.home.path(), station);
    EXPECT_EQ(report.files[3].result, (qvx::ListReadResult{1280, qvx::ListReadEnd::EndOfFile}));
    EXPECT_EQ(*station.Input(4, 2),
              (qvx::RouterInputRecord{true, "VTR.ICO", "Tape deck three", 33, "VTR3",
                                      {true, false, false, true, false, false, false, false}}));
    EXPECT_EQ(*station.Output(4, 1280), (qvx::RouterOutputRecord{true, "MON.ICO", "Monitor wall", 1, "MON"}));
    EXPECT_TRUE(station == t.ed().tables());
    EXPECT_EQ(ReadBytes(t.home / "RT-OUT4.LST").substr(20 * 1279),
              "#TRUE#,\"MON.ICO\",\"Monitor wall\",1,\"MON\"\r\n");

    // And a fresh editor opens on what was saved.
    TestEditor again;
    std::filesystem::copy_file(t.home / "RT-IN4.LST", again.home / "RT-IN4.LST");
    again.Start();
    for (int i = 0; i < 3; ++i) again.w().cmdRTRRight.Click();
    again.w().cmdSRCRight.Click();
    EXPECT_EQ(again.w().txtSRCLBL.Text(), "VTR3");
    EXPECT_EQ(again.w().cmbSRC.ListIndex(), 32);
}

// Every control of the window, raised as the operator raises it (a press and release over a
// button or box: MouseDown, MouseUp, Click; the focus, then KeyDown, KeyPress and KeyUp), reaches
// its own handler: a record arrow steps its own side exactly once, each level box writes its own
// level, each text box filters the keys into its own field.
TEST_F(EditorTest, EveryControlEventReachesItsOwnHandler) {
    frmMain& w = t.w();
    const auto press = [](platform::Control& c) { qvx_test::FrontClick(c); };
    struct Arrow { platform::CommandButton* button; bool destinations; int want_source, want_destination; };
    const Arrow arrows[] = {
        {&w.cmdSRCRight, false, 3, 2}, {&w.cmdSRCLEFT, false, 1, 2},
        {&w.cmdDESRight, true, 2, 3}, {&w.cmdDESLeft, true, 2, 1},
    };
    for (const Arrow& a : arrows) {
        SCOPED_TRACE(a.button->Name());
        w.tabLists.UserSelectTab(a.destinations ? 1 : 0);
        w.CurrentSourceRecord = 2;
        w.CurrentDestinationRecord = 2;
        press(*a.button);
        t.Advance(100);   // less than the hold's half second
        EXPECT_EQ(w.CurrentSourceRecord, a.want_source);
        EXPECT_EQ(w.CurrentDestinationRecord, a.want_destination);
    }
    w.tabLists.UserSelectTab(0);
    w.cmdSRCLEFT.Click();   // record 1 again, its texts shown
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        platform::CheckBox& box = *w.LevelBoxes()[static_cast<size_t>(i)];
        const bool before = t.Source(1, 1).Level[static_cast<size_t>(i)];
        press(box);
        EXPECT_EQ(t.Source(1, 1).Level[static_cast<size_t>(i)], !before);
    }
    struct Box { platform::TextBox* box; bool destinations; std::function<std::string()> field; };
    const Box boxes[] = {
        {&w.txtSRCLBL, false, [&] { return t.Source(1, 1).Label; }},
        {&w.txtSRCDESC, false, [&] { return t.Source(1, 1).Description; }},
        {&w.txtDESLBL, true, [&] { return t.Destination(1, 1).Label; }},
        {&w.txtDESDESC, true, [&] { return t.Destination(1, 1).Description; }},
    };
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.box->Name());
        w.tabLists.UserSelectTab(b.destinations ? 1 : 0);
        b.box->SetText("");
        b.box->UserFocus();
        for (int ch : {'A', '"', ',', '9', '_'}) b.box->UserKey(ch == '"' ? 222 : ch == ',' ? 188 : ch == '_' ? 189 : ch, 0, ch);
        EXPECT_EQ(b.box->Text(), "A9");
        EXPECT_EQ(b.field(), "A9");
    }
}
