/*
 * Runs the editor's main window, which shows one source and one destination record of the current
 * router and writes the operator's edits straight into the editor's tables. Loading fills the icon
 * lists, reads the label lists and shows the first records; the arrows then move the current
 * numbers and show again. While a record is being shown, the showing_ flag keeps the controls'
 * events from counting as edits. Saving runs the duplicate check first and writes the files only
 * when it finds no conflict. Closing passes through Form_QueryUnload, which offers to save and can
 * keep the window open.
 */
#include "label_editor/main_window.h"

#include <string>

#include "core/text_utils.h"
#include "forms/forms_pictures.h"
#include "label_editor/about_box.h"
#include "label_editor/label_rules.h"

namespace tessary {

namespace {

constexpr platform::Color kDarkGrey = platform::Rgb(64, 64, 64);
constexpr int kRouterPage = 0;
// These are the page indexes of tabLists. Layout uses them both for the captions and for placing
// the controls, so the two stay in step.
constexpr int kSourcePage = 0;
constexpr int kDestinationPage = 1;

// Record arrows as ArrowRepeatDirection numbers them.
constexpr int kSourceBack = 1;
constexpr int kSourceForward = 2;
constexpr int kDestinationBack = 3;
constexpr int kDestinationForward = 4;

// Both limits reach the boxes as MaxLength, and LabelText_Change reads them back from there to cut
// pasted text. A longer text read from a list file is not cut by them.
constexpr int kLabelLength = 8;
constexpr int kDescriptionLength = 25;

void DarkFrame(platform::Frame& f) {
    f.SetBackColor(kDarkGrey);
    f.SetForeColor(platform::kWhite);
}

void DarkCheck(platform::CheckBox& c) {
    c.SetBackColor(kDarkGrey);
    c.SetForeColor(platform::kWhite);
}

void Counter(platform::Label& l, platform::Color fore, double size) {
    l.SetBackColor(platform::kBlack);
    l.SetForeColor(fore);
    l.SetAlignment(platform::Alignment::Center);
    l.SetBorderStyle(1);
    // f is a local copy, so the label takes the new font only with SetFont.
    platform::Font f = l.Font();
    f.name = "Arial";
    f.size = size;
    f.bold = true;
    l.SetFont(f);
}

void Arrow(platform::CommandButton& b, int picture, const std::string& tip) {
    b.SetGraphical(true);
    b.SetPicture(picture);
    b.SetToolTipText(tip);
}

}  // namespace

frmMain::frmMain(LabelEditor& editor)
    : Form(editor.desktop(), "frmMain"),
      timeBUT(editor.loop(), 500),
      timeBUTSPIN(editor.loop(), 50),
      ed(editor) {
    // Layout runs before Wire, so events raised while the controls are set up and the number lists
    // filled find no handler. The editor's pointers to its windows are not set yet either, so
    // neither step may call ed.main() or ed.about().
    Layout();
    Wire();
}

void frmMain::Layout() {
    SetCaption(kProgramTitle);
    SetBorderStyle(platform::BorderStyle::FixedSingle);
    SetMinButton(false);
    SetMaxButton(false);
    SetShowInTaskbar(false);
    SetStartPosition(platform::StartPosition::CenterScreen);
    SetIcon(platform::kPicLabelEditorLogo);
    SetBackColor(kDarkGrey);
    SetClientSize(6480, 7560);

    DarkFrame(fraRouter);
    fraRouter.Move(120, 60, 6240, 1035);
    Arrow(cmdRTRLeft, platform::kPicArrowLeft, "Previous router");
    cmdRTRLeft.Move(240, 300, 720, 555);
    Counter(lblRTR, platform::kCyan, 20);
    lblRTR.Move(1080, 270, 4080, 615);
    Arrow(cmdRTRRight, platform::kPicArrowRight, "Next router");
    cmdRTRRight.Move(5280, 300, 720, 555);

    tabLists.Move(120, 1215, 6240, 5235);
    tabLists.SetTabCaption(kSourcePage, "Sources (Inputs)");
    tabLists.SetTabCaption(kDestinationPage, "Destination (Outputs)");
    tabLists.SetBackColor(kDarkGrey);

    // Both pages have the same shape; the destination page has no levels.
    struct Page {
        platform::Label& heading;
        platform::CommandButton& back;
        platform::Label& counter;
        platform::CommandButton& forward;
        platform::Frame& details;
        platform::Frame& show_frame;
        platform::CheckBox& show;
        platform::Frame& number_frame;
        platform::ComboBox& number;
        platform::Frame& icon_frame;
        platform::ImageCombo& icon;
        platform::Frame& label_frame;
        platform::TextBox& label;
        platform::Frame& description_frame;
        platform::TextBox& description;
        int tab;
        platform::Color counter_colour;
        const char* side;
    };
    // The entries are matched to Page's members by position alone. Two controls of the same type
    // in the wrong order would still compile, so keep each row in the order of the struct.
    const Page pages[] = {
        {lblSRCHeading, cmdSRCLEFT, lblSRC, cmdSRCRight, fraSRCDetails, fraSRCShow, chkSRC,
         fraSRCNumber, cmbSRC, fraSRCIcon, imgSRC, fraSRCLabel, txtSRCLBL, fraSRCDescription,
         txtSRCDESC, kSourcePage, platform::kGreen, "source"},
        {lblDESHeading, cmdDESLeft, lblDES, cmdDESRight, fraDESDetails, fraDESShow, chkDES,
         fraDESNumber, cmbDES, fraDESIcon, imgDES, fraDESLabel, txtDESLBL, fraDESDescription,
         txtDESDESC, kDestinationPage, platform::kRed, "destination"},
    };
    for (const Page& p : pages) {
        for (platform::Control* c : {static_cast<platform::Control*>(&p.heading),
                                     static_cast<platform::Control*>(&p.back),
                                     static_cast<platform::Control*>(&p.counter),
                                     static_cast<platform::Control*>(&p.forward),
                                     static_cast<platform::Control*>(&p.details)})
            c->SetContainer(tabLists, p.tab);
        p.heading.Move(120, 420, 6000, 300);
        p.heading.SetTransparent(true);
        p.heading.SetForeColor(platform::kWhite);
        p.heading.SetAlignment(platform::Alignment::Center);
        p.heading.SetFontBold(true);
        p.heading.SetFontSize(10);
        Arrow(p.back, platform::kPicArrowLeft, std::string("Previous ") + p.side + " record");
        p.back.Move(1560, 780, 720, 480);
        Counter(p.counter, p.counter_colour, 14);
        p.counter.Move(2400, 780, 1440, 480);
        Arrow(p.forward, platform::kPicArrowRight, std::string("Next ") + p.side + " record");
        p.forward.Move(3960, 780, 720, 480);

        DarkFrame(p.details);
        p.details.Move(120, 1380, 6000, 3720);
        for (platform::Frame* f : {&p.show_frame, &p.number_frame, &p.icon_frame, &p.label_frame,
                                   &p.description_frame})
            DarkFrame(*f);
        p.show_frame.Move(120, 240, 2820, 660);
        DarkCheck(p.show);
        p.show.Move(120, 270, 2580, 300);
        p.number_frame.Move(3060, 240, 2820, 660);
        p.number.Move(120, 250, 2580, 315);
        p.icon_frame.Move(120, 960, 2820, 660);
        p.icon.Move(120, 250, 2580, 330);
        p.label_frame.Move(3060, 960, 2820, 660);
        p.label.Move(120, 250, 2580, 315);
        p.label.SetMaxLength(kLabelLength);
        p.description_frame.Move(120, 1680, 5760, 660);
        p.description.Move(120, 250, 5520, 315);
        p.description.SetMaxLength(kDescriptionLength);
    }

    DarkFrame(fraLevels);
    fraLevels.Move(120, 2400, 5760, 1200);
    // i counts from 0 while the captions and lblLevel count from 1. Digit and box share a centre
    // in each column: for i = 0 the digit spans 180 to 555 and the box 240 to 495, both centred on
    // 367.5, and each further level lies 600 to the right.
    for (int i = 0; i < 8; ++i) {
        platform::Label& digit = lblLevel(i + 1);
        digit.SetCaption(std::to_string(i + 1));
        digit.SetTransparent(true);
        digit.SetForeColor(platform::kWhite);
        digit.SetFontBold(true);
        digit.SetAlignment(platform::Alignment::Center);
        digit.Move(180 + i * 600, 300, 375, 255);
        platform::CheckBox& box = *levels_[static_cast<size_t>(i)];
        DarkCheck(box);
        box.Move(240 + i * 600, 600, 255, 255);
        box.SetToolTipText("Level " + std::to_string(i + 1));
    }

    // The number lists hold "1" to "1280" for the whole run; they are filled here, with the
    // window, so that a front end builds them once.
    for (int i = 1; i <= qvx::kRouterRecords; ++i) {
        // The entry at index i - 1 reads i, so index 0 is "1" and index 1279 is "1280".
        // SelectNumber and the combo handlers convert by adding or taking away one, so the lists
        // must stay complete and in this order.
        cmbSRC.AddItem(std::to_string(i));
        cmbDES.AddItem(std::to_string(i));
    }

    progBAR.Move(120, 6570, 6240, 255);
    cmdSAVE.Move(120, 6945, 1815, 495);
    cmdDone.Move(2332, 6945, 1815, 495);
    cmdABOUT.Move(4545, 6945, 1815, 495);
    imglstIcons.SetVisible(false);
    (void)kRouterPage;
}

void frmMain::Wire() {
    // Loading and closing are hooked here as well, so the tables are first read when the window
    // loads and not when it is constructed.
    OnLoad = [this] { Form_Load(); };
    OnQueryUnload = [this](int& cancel, platform::UnloadMode mode) { Form_QueryUnload(cancel, mode); };

    cmdRTRLeft.OnClick = [this] { cmdRTRLeft_Click(); };
    cmdRTRRight.OnClick = [this] { cmdRTRRight_Click(); };

    const std::pair<platform::CommandButton*, int> arrows[] = {
        {&cmdSRCLEFT, kSourceBack}, {&cmdSRCRight, kSourceForward},
        {&cmdDESLeft, kDestinationBack}, {&cmdDESRight, kDestinationForward}};
    // Click makes a single step, while the mouse events only start and stop the timers that repeat
    // it. Each handler gets its own copy of the direction, because the loop's variables are gone
    // by the time a button is pressed.
    for (auto [button, direction] : arrows) {
        button->OnClick = [this, direction = direction] { StepRecord(direction); };
        button->OnMouseDown = [this, direction = direction](int, int, int, int) {
            RecordArrow_MouseDown(direction);
        };
        button->OnMouseUp = [this](int, int, int, int) { RecordArrow_MouseUp(); };
    }
    timeBUT.OnTimer = [this] { timeBUT_Timer(); };
    timeBUTSPIN.OnTimer = [this] { timeBUTSPIN_Timer(); };

    // The handlers below share one pattern: leave if a record is just being shown, look up the
    // current record, change one field, then call Edited. Without the showing_ test, filling the
    // controls would count as an edit by the operator.
    chkSRC.OnClick = [this] {
        if (showing_) return;
        if (auto* r = SourceRecord()) r->Show = chkSRC.Value() == 1;
        Edited();
    };
    chkDES.OnClick = [this] {
        if (showing_) return;
        if (auto* r = DestinationRecord()) r->Show = chkDES.Value() == 1;
        Edited();
    };
    for (int i = 0; i < 8; ++i) {
        // i is captured by value and picks both the check box and the element of Level, so box 0,
        // captioned "1", sets Level[0].
        levels_[static_cast<size_t>(i)]->OnClick = [this, i] {
            if (showing_) return;
            if (auto* r = SourceRecord()) r->Level[static_cast<size_t>(i)] = levels_[static_cast<size_t>(i)]->Value() == 1;
            Edited();
        };
    }
    cmbSRC.OnClick = [this] {
        // An index of -1 means that nothing is chosen, as SelectNumber leaves it for a number
        // outside the list. Without this test, -1 + 1 would store 0 over the number read from the
        // file.
        if (showing_ || cmbSRC.ListIndex() < 0) return;
        if (auto* r = SourceRecord()) r->Number = static_cast<int16_t>(cmbSRC.ListIndex() + 1);
        Edited();
    };
    cmbDES.OnClick = [this] {
        if (showing_ || cmbDES.ListIndex() < 0) return;
        if (auto* r = DestinationRecord()) r->Number = static_cast<int16_t>(cmbDES.ListIndex() + 1);
        Edited();
    };
    imgSRC.OnClick = [this] {
        if (showing_ || imgSRC.ListIndex() < 0) return;
        // The record stores the entry's key, which Form_Load sets to the icon's file name, and not
        // the picture number, which is handed out anew on each load.
        if (auto* r = SourceRecord()) r->Icon = std::string(qvx::Trim(imgSRC.ItemKey(imgSRC.ListIndex())));
        Edited();
        cmdSAVE.SetFocus();
    };
    imgDES.OnClick = [this] {
        if (showing_ || imgDES.ListIndex() < 0) return;
        if (auto* r = DestinationRecord()) r->Icon = std::string(qvx::Trim(imgDES.ItemKey(imgDES.ListIndex())));
        Edited();
        cmdSAVE.SetFocus();
    };

    // The key code is passed by reference, so setting it to 0 drops the key before it reaches the
    // box. Pasted text does not come this way and is filtered in LabelText_Change.
    for (platform::TextBox* box : {&txtSRCLBL, &txtSRCDESC, &txtDESLBL, &txtDESDESC})
        box->OnKeyPress = [](int& key_ascii) { key_ascii = FilterLabelKey(key_ascii); };
    // These four handlers do not test showing_ themselves. LabelText_Change has to run during
    // showing too, because it notes the shown text as the base for the next edit.
    txtSRCLBL.OnChange = [this] {
        if (auto* r = SourceRecord()) LabelText_Change(txtSRCLBL, r->Label);
    };
    txtSRCDESC.OnChange = [this] {
        if (auto* r = SourceRecord()) LabelText_Change(txtSRCDESC, r->Description);
    };
    txtDESLBL.OnChange = [this] {
        if (auto* r = DestinationRecord()) LabelText_Change(txtDESLBL, r->Label);
    };
    txtDESDESC.OnChange = [this] {
        if (auto* r = DestinationRecord()) LabelText_Change(txtDESDESC, r->Description);
    };

    cmdSAVE.OnClick = [this] { cmdSAVE_Click(); };
    cmdDone.OnClick = [this] { cmdDone_Click(); };
    cmdABOUT.OnClick = [this] { cmdABOUT_Click(); };
}

// ---------------------------------------------------------------------------------------------

void frmMain::Form_Load() {
    // A window that is loaded again starts over at router 1, record 1 on both sides. The numbers
    // are set before the records are shown, since the lookups use them.
    CurrentRouter = 1;
    CurrentSourceRecord = 1;
    CurrentDestinationRecord = 1;
    lblRTR.SetCaption("1");
    lblSRC.SetCaption("1");
    lblDES.SetCaption("1");

    // The icon combos are filled before any record is shown, because SelectIcon can only choose
    // among entries already there. They are cleared first so that another load does not double
    // them.
    ed.LoadIcons();
    imglstIcons.Clear();
    imgSRC.Clear();
    imgDES.Clear();
    for (const RouterIcon& icon : ed.icons()) {
        imglstIcons.Add(icon.name, icon.picture);
        imgSRC.AddItem(icon.name, icon.name, icon.picture);
        imgDES.AddItem(icon.name, icon.name, icon.picture);
    }

    ed.LoadRouterLabelLists();
    ShowSourceRecord();
    ShowDestinationRecord();
}

void frmMain::Form_QueryUnload(int& cancel, platform::UnloadMode) {
    using platform::MsgAnswer;
    using platform::MsgButtons;
    using platform::MsgIcon;
    // Whatever the answers, the arrows stop repeating while the questions are open.
    RecordArrow_MouseUp();
    // Answering No to saving drops nothing yet: the edits stay in the tables and ListsChanged
    // stays set. If the operator then declines to leave, work goes on with them and the question
    // comes again at the next close.
    if (ed.ListsChanged) {
        const MsgAnswer save = ed.services().MsgBox("Would you like to save any changes made?",
                                                    MsgButtons::YesNo, MsgIcon::Exclamation, "Warning");
        if (save == MsgAnswer::Yes && !SaveChecked()) {
            // A conflict or a failed write was reported: leaving now would lose the edits.
            cancel = 1;
            return;
        }
    }
    const MsgAnswer leave = ed.services().MsgBox("Are you sure you would like to exit this program?",
                                                 MsgButtons::YesNo, MsgIcon::Exclamation, "Warning", 2);
    // Any answer but Yes keeps the window open, even when the lists have just been saved.
    if (leave != MsgAnswer::Yes) cancel = 1;
}

bool frmMain::SaveChecked() {
    // CheckDuplicateRouterRecords only ever sets the flag, so it is cleared first; a conflict from
    // an earlier try would otherwise block this save. cmdSAVE_Click goes through the same steps,
    // so a change to one belongs in the other.
    ed.DuplicateFound = false;
    CheckDuplicateRouterRecords();
    progBAR.SetValue(0);
    if (ed.DuplicateFound) return false;
    return ed.WriteRouterLabelLists();
}

// ---------------------------------------------------------------------------------------------

qvx::RouterInputRecord* frmMain::SourceRecord() {
    // The record is looked up afresh on each call from the current router and record numbers, both
    // counted from 1. Writing through the pointer changes the table itself, and callers test for
    // null before they use it.
    return ed.tables().Input(CurrentRouter, CurrentSourceRecord);
}

qvx::RouterOutputRecord* frmMain::DestinationRecord() {
    return ed.tables().Output(CurrentRouter, CurrentDestinationRecord);
}

namespace {

// Step 2 of showing a record: the first icon, then the first entry whose key matches the
// record's icon (blanks around either ignored, letter case counting).
void SelectIcon(platform::ImageCombo& list, const std::string& icon) {
    if (list.ListCount() == 0) return;
    // The first icon stays selected when no entry matches, for instance when the named file is
    // gone from the folder. That is display only: showing_ is set during the call, so the record
    // keeps its own icon name.
    list.SetListIndex(0);
    const std::string_view want = qvx::Trim(icon);
    for (int i = 0; i < list.ListCount(); ++i) {
        if (qvx::Trim(list.ItemKey(i)) == want) {
            list.SetListIndex(i);
            return;
        }
    }
}

// Step 4: the entry whose text is the number; none for 0 and for numbers the list lacks (a list
// file may carry any 16-bit number; it stays in the record until the operator chooses one).
void SelectNumber(platform::ComboBox& list, int number) {
    // Number 5 selects index 4, while 0 or 2000 gives -1 and leaves the combo without a choice.
    list.SetListIndex(number >= 1 && number <= list.ListCount() ? number - 1 : -1);
}

}  // namespace

void frmMain::ShowSourceRecord() {
    const qvx::RouterInputRecord* r = SourceRecord();
    if (r == nullptr) return;
    const qvx::RouterInputRecord rec = *r;   // the controls' events must not reach the record
    // Until showing_ is reset, the Click handlers return at once and LabelText_Change only notes
    // the new text. A return added between the two lines would leave the flag set, and later edits
    // would be ignored.
    showing_ = true;
    chkSRC.SetValue(rec.Show ? 1 : 0);
    SelectIcon(imgSRC, rec.Icon);
    txtSRCDESC.SetText(rec.Description);
    SelectNumber(cmbSRC, rec.Number);
    txtSRCLBL.SetText(rec.Label);
    for (size_t i = 0; i < levels_.size(); ++i) levels_[i]->SetValue(rec.Level[i] ? 1 : 0);
    showing_ = false;
}

void frmMain::ShowDestinationRecord() {
    const qvx::RouterOutputRecord* r = DestinationRecord();
    if (r == nullptr) return;
    const qvx::RouterOutputRecord rec = *r;
    // This is the same sequence as for a source, without the levels, which destinations do not
    // have.
    showing_ = true;
    chkDES.SetValue(rec.Show ? 1 : 0);
    SelectIcon(imgDES, rec.Icon);
    txtDESDESC.SetText(rec.Description);
    SelectNumber(cmbDES, rec.Number);
    txtDESLBL.SetText(rec.Label);
    showing_ = false;
}

void frmMain::LabelText_Change(platform::TextBox& box, std::string& field) {
    // A reference into the map, with one remembered text for each box, so assigning to it updates
    // what the next edit is compared with. FilterInsertedText needs this old text to tell what the
    // operator put in from what was there.
    std::string& before = box_texts_[&box];
    if (showing_) {
        before = box.Text();
        return;
    }
    // A pasted double quote or comma would break the list file's line as a typed one would; the
    // same characters the key filter refuses are taken out of what was put in, and the box's
    // length still holds for it. What the box held already (a label read from a list file) is
    // left as it stands.
    const FilteredEdit allowed = FilterInsertedText(before, box.Text(), box.MaxLength());
    if (allowed.text != box.Text()) {
        box.SetText(allowed.text);   // raises Change again, with text that passes
        // The Change raised by SetText has already stored the text in the record by now, so this
        // outer call only places the caret behind the inserted part and must not go on to store
        // again.
        box.SetSelStart(allowed.caret);
        return;
    }
    before = box.Text();
    // Only the record gets the trimmed text; the box keeps its blanks. Someone typing "CAM 1"
    // passes through "CAM " and would lose the blank if the trimmed text were put back.
    field = std::string(qvx::Trim(box.Text()));
    Edited();
}

// ---------------------------------------------------------------------------------------------

void frmMain::cmdRTRLeft_Click() {
    // The routers do not wrap around: at 1 this arrow does nothing, and its counterpart stops at
    // kRouterCount.
    if (CurrentRouter <= 1) return;
    --CurrentRouter;
    RouterChanged();
}

void frmMain::cmdRTRRight_Click() {
    if (CurrentRouter >= qvx::kRouterCount) return;
    ++CurrentRouter;
    RouterChanged();
}

void frmMain::RouterChanged() {
    // Both sides return to record 1, whatever was shown on the previous router. Numbers and
    // captions change before the two show calls, which read the current numbers.
    lblRTR.SetCaption(std::to_string(CurrentRouter));
    CurrentSourceRecord = 1;
    CurrentDestinationRecord = 1;
    lblSRC.SetCaption("1");
    lblDES.SetCaption("1");
    ShowSourceRecord();
    ShowDestinationRecord();
}

void frmMain::StepRecord(int direction) {
    switch (direction) {
        case kSourceBack:
        case kSourceForward: {
            // Both directions of a side share one path, with the step as +1 or -1. From record
            // 1280 a forward step gives 1281 and returns before anything changes, so an arrow held
            // down simply stops at the end of the list. The other side's record is not touched.
            const int next = CurrentSourceRecord + (direction == kSourceForward ? 1 : -1);
            if (next < 1 || next > qvx::kRouterRecords) return;
            CurrentSourceRecord = next;
            lblSRC.SetCaption(std::to_string(next));
            ShowSourceRecord();
            break;
        }
        case kDestinationBack:
        case kDestinationForward: {
            const int next = CurrentDestinationRecord + (direction == kDestinationForward ? 1 : -1);
            if (next < 1 || next > qvx::kRouterRecords) return;
            CurrentDestinationRecord = next;
            lblDES.SetCaption(std::to_string(next));
            ShowDestinationRecord();
            break;
        }
        default: break;
    }
}

void frmMain::RecordArrow_MouseDown(int direction) {
    // The direction is stored because the timer handlers take no argument; timeBUTSPIN_Timer reads
    // it at each tick. Only the longer timer starts here, so a short click does not set off the
    // repeat.
    ArrowRepeatDirection = direction;
    timeBUT.SetEnabled(true);
}

void frmMain::RecordArrow_MouseUp() {
    // Both timers have to stop. timeBUT does not switch itself off in its handler, and if it were
    // left running, its next tick would start the repeat again. Form_QueryUnload calls this too,
    // since a message box may open while an arrow is held.
    timeBUT.SetEnabled(false);
    timeBUTSPIN.SetEnabled(false);
}

// The first timer, with interval 500, serves as the delay before repeating; the second, with
// interval 50, then makes the steps.
void frmMain::timeBUT_Timer() { timeBUTSPIN.SetEnabled(true); }

void frmMain::timeBUTSPIN_Timer() { StepRecord(ArrowRepeatDirection); }

// ---------------------------------------------------------------------------------------------

void frmMain::CheckDuplicateRouterRecords() {
    // The check reports how many records it has walked, and the bar shows that count. With 1280
    // records to a router, a conflict found at router 2, record 5 leaves the bar at 1285 while the
    // message is open.
    const auto conflict = FindDuplicateRouterRecord(ed.tables(), [this](int walked) { progBAR.SetValue(walked); });
    if (!conflict) return;
    ed.services().MsgBox(DuplicateConflictText(*conflict), platform::MsgButtons::OK,
                         platform::MsgIcon::Exclamation, "Error");
    progBAR.SetValue(0);
    // The result goes back through this flag and not as a return value, so callers must read it
    // after the call.
    ed.DuplicateFound = true;
}

void frmMain::cmdSAVE_Click() {
    // The check and the write run even if nothing was edited. A conflict or a failed write ends
    // the method early with the window still open.
    ed.DuplicateFound = false;
    CheckDuplicateRouterRecords();
    progBAR.SetValue(0);
    if (ed.DuplicateFound) return;
    // A list that could not be written was reported; the window stays open with the edits.
    if (!ed.WriteRouterLabelLists()) return;
    // A complete write has cleared ListsChanged, so Form_QueryUnload skips its question about
    // saving and asks only whether to leave.
    Unload(platform::UnloadMode::Code);
}

// Nothing is saved here; Form_QueryUnload asks about unsaved changes on the way out.
void frmMain::cmdDone_Click() { Unload(platform::UnloadMode::Code); }

// The box belongs to the editor and is built after this window, so it is fetched at the click and
// not kept from the constructor.
void frmMain::cmdABOUT_Click() { ed.about().Show(); }

}  // namespace tessary
