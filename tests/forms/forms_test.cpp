// The headless forms model: events raised by the operator and by code, observers, control
// arrays, option groups, key handling, focus and activation, closing with QueryUnload.
#include "forms/forms.h"

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace platform {
namespace {

// Records what observers are told.
struct Recorder : ControlObserver {
    // One entry for each notification, in order of arrival. The name is kept as text, so an entry
    // stays readable after its control is gone.
    std::vector<std::pair<std::string, Prop>> changes;
    int destroyed = 0;
    void ControlChanged(Control& c, const Change& ch) override {
        changes.emplace_back(c.FullName(), ch.prop);
    }
    void ControlDestroyed(Control&) override { ++destroyed; }
    // Counts by property alone, whichever control it came from, so a recorder attached to several
    // controls gives their joint count.
    int Count(Prop p) const {
        int n = 0;
        for (const auto& [name, prop] : changes) n += prop == p ? 1 : 0;
        return n;
    }
};

// A desktop observer that lets a test act while a modal form is open.
struct ScriptedDesktop : DesktopObserver {
    // Stands in for the front end's modal loop. RunModal calls it and returns as soon as it
    // returns, so a script that wants the dialog closed by then unloads it inside; when it is not
    // set, RunModal returns at once.
    std::function<void(Form&)> modal;
    // Popping up only notes the menu's name and picks no item, so a test makes the choice itself
    // with a click afterwards.
    std::vector<std::string> popups;
    int loaded = 0;
    int added = 0;
    void FormLoaded(Form&) override { ++loaded; }
    void FormUnloaded(Form&) override {}
    void FormDestroyed(Form&) override {}
    void ControlAdded(Control&) override { ++added; }
    void ActiveFormChanged(Form*) override {}
    void RunModal(Form& f) override {
        if (modal) modal(f);
    }
    void ShowPopupMenu(Form&, Menu& m, int, int) override { popups.push_back(m.Name()); }
    void BeginWindowDrag(Form&) override {}
    void BeginDrag(Control&) override {}
};

// A small window in the shape the station's windows take.
class frmTest : public Form {
public:
    // The controls are members and exist before this body runs, so their handlers can be wired
    // here. The lambdas hold this, so the object must stay where it was built. A test that assigns
    // its own handler, as several do with cmdOK.OnClick, replaces the one here and with it that
    // control's log entry.
    explicit frmTest(Desktop& d, std::string name = "frmTest") : Form(d, std::move(name)) {
        SetCaption("Test");
        txtLabel.SetMaxLength(8);
        txtLabel.OnChange = [this] { log.push_back("txtLabel_Change:" + txtLabel.Text()); };
        txtLabel.OnKeyPress = [this](int& k) { txtLabel_KeyPress(k); };
        chkShow.OnClick = [this] { log.push_back("chkShow_Click:" + std::to_string(chkShow.Value())); };
        cmbNum.OnClick = [this] { log.push_back("cmbNum_Click:" + std::to_string(cmbNum.ListIndex())); };
        imgIcon.OnClick = [this] { log.push_back("imgIcon_Click:" + std::to_string(imgIcon.ListIndex())); };
        cmdOK.OnClick = [this] { log.push_back("cmdOK_Click"); };
        OnLoad = [this] { log.push_back("Form_Load"); };
        OnActivate = [this] { log.push_back(Name() + "_Activate"); };
        OnDeactivate = [this] { log.push_back(Name() + "_Deactivate"); };
        // The reason is logged as a number before the refusal is decided, so a refused close
        // leaves an entry too. The tests below see 0 for the operator's close, 1 for Unload() from
        // code and 4 for a child asked because its main window is closing.
        OnQueryUnload = [this](int& cancel, UnloadMode mode) {
            log.push_back("Form_QueryUnload:" + std::to_string(static_cast<int>(mode)));
            if (refuse_close) cancel = 1;
        };
        OnUnload = [this](int&) { log.push_back("Form_Unload"); };
        AfterUnload = [this] { log.push_back("AfterUnload"); };
    }

    std::vector<std::string> log;
    bool refuse_close = false;

    // Members are built in this order and destroyed in reverse, so the frame must stand before the
    // boxes that refer to it. The log stands before the controls as well and outlives the handlers
    // that write to it.
    Frame fraDetails{*this, "fraDetails", "Details"};
    TextBox txtLabel{fraDetails, "txtLabel"};
    CheckBox chkShow{fraDetails, "chkShow", "Show This Source "};
    ComboBox cmbNum{fraDetails, "cmbNum", ComboStyle::DropdownList};
    ImageCombo imgIcon{fraDetails, "imgIcon"};
    CommandButton cmdOK{*this, "cmdOK", "OK"};
    CommandButton cmdCancel{*this, "cmdCancel", "Cancel"};

private:
    // The label filter: no double quote, no comma, small letters become capitals.
    void txtLabel_KeyPress(int& k) {
        // The key is changed in place, and 0 swallows it. A small a is 97 and becomes 65, a
        // capital; a key already set to 0 fails the range test and stays 0. Letters outside a to
        // z, such as ß or é, pass as they are.
        if (k == '"' || k == ',') k = 0;
        if (k >= 'a' && k <= 'z') k -= 32;
    }
};

TEST(Forms, PropertyChangesReachObserversOnlyWhenTheyChange) {
    Desktop d;
    frmTest f(d);
    Recorder r;
    f.cmdOK.AddObserver(&r);
    f.cmdOK.SetCaption("Save");
    f.cmdOK.SetCaption("Save");
    f.cmdOK.Move(120, 240, 1000, 375);
    f.cmdOK.SetBackColor(Rgb(0, 255, 255));
    f.cmdOK.SetEnabled(false);
    f.cmdOK.SetTag("3");
    EXPECT_EQ(r.Count(Prop::Caption), 1);
    EXPECT_EQ(r.Count(Prop::Geometry), 1);
    EXPECT_EQ(r.Count(Prop::BackColor), 1);
    EXPECT_EQ(r.Count(Prop::Enabled), 1);
    EXPECT_EQ(r.Count(Prop::Tag), 1);
    EXPECT_EQ(f.cmdOK.BackColor(), 0xFFFF00);   // cyan: red in the low byte
    // The recorder is declared after the form and so is destroyed first. Left attached, it would
    // be told of the button's destruction after its own end. The caption change that follows shows
    // that a removed observer hears nothing more.
    f.cmdOK.RemoveObserver(&r);
    f.cmdOK.SetCaption("Other");
    EXPECT_EQ(r.Count(Prop::Caption), 1);
}

TEST(Forms, ValuesSetFromCodeRaiseTheEventsTheWindowsRelyOn) {
    Desktop d;
    frmTest f(d);
    f.cmbNum.AddItem("1");
    f.cmbNum.AddItem("2");
    f.imgIcon.AddItem("A.ICO", "A.ICO", 0);
    f.imgIcon.AddItem("B.ICO", "B.ICO", 0);

    f.txtLabel.SetText("AB");
    f.txtLabel.SetText("AB");              // the same text: no Change
    f.chkShow.SetValue(1);
    f.chkShow.SetValue(1);                 // no change: no Click
    f.chkShow.SetValue(7);                 // out of range: ignored
    f.cmbNum.SetListIndex(1);
    f.cmbNum.SetListIndex(1);
    f.cmbNum.SetListIndex(5);              // out of range: ignored
    f.imgIcon.SetListIndex(1);             // an image combo chosen from code raises nothing
    f.imgIcon.UserSelect(0);               // the operator's choice raises Click
    f.imgIcon.UserSelect(0);               // also when chosen again
    // Ten sets and choices leave five entries. The AddItem calls before them leave none, and
    // neither do a repeated value, a value out of range or an index set on the image combo from
    // code. The refused index 5 also leaves cmbNum on index 1, whose text is "2".
    const std::vector<std::string> want = {
        "txtLabel_Change:AB", "chkShow_Click:1", "cmbNum_Click:1", "imgIcon_Click:0",
        "imgIcon_Click:0"};
    EXPECT_EQ(f.log, want);
    EXPECT_EQ(f.cmbNum.Text(), "2");
    EXPECT_EQ(f.chkShow.Value(), 1);
}

TEST(Forms, RangeControlsIgnoreValuesOutsideTheirRange) {
    Desktop d;
    Form f(d, "frmRange");
    UpDown ud(f, "udPAGE", 1, 8);
    ProgressBar bar(f, "progBAR", 0, 10240);
    Slider sld(f, "sldAudio", 0, 65535);
    int changes = 0;
    ud.OnChange = [&] { ++changes; };
    sld.OnChange = [&] { ++changes; };
    // One above the top of 8. The value is dropped, not cut to the limit, so the control stays at
    // the 1 it started with. The progress bar treats 10241 the same way, while 8, 10240 and 65535,
    // the limits themselves, are accepted.
    ud.SetValue(9);
    EXPECT_EQ(ud.Value(), 1);
    ud.SetValue(8);
    bar.SetValue(10241);
    EXPECT_EQ(bar.Value(), 0);
    bar.SetValue(10240);
    EXPECT_EQ(bar.Value(), 10240);
    sld.SetValue(65535);
    // One change comes from the step to 8 and one from the slider; the refused 9 raised none.
    EXPECT_EQ(changes, 2);
    ud.UserUp();                          // at the top without wrap: stays, no Change
    EXPECT_EQ(ud.Value(), 8);
    EXPECT_EQ(changes, 2);
    // With wrap on, the same step up from 8 goes round to 1 and counts as the third change.
    ud.SetWrap(true);
    ud.UserUp();
    EXPECT_EQ(ud.Value(), 1);
    EXPECT_EQ(changes, 3);
}

TEST(Forms, KeyPressHandlerSwallowsOrReplacesTypedCharacters) {
    Desktop d;
    frmTest f(d);
    // Six characters are typed. The quote and the comma are set to 0 and never reach the text, the
    // three letters arrive as capitals and the space passes unchanged, so the text grows through
    // A, AB and "AB " to "AB C" in four changes.
    f.txtLabel.UserTyped("a\"b, c");
    EXPECT_EQ(f.txtLabel.Text(), "AB C");
    // One Change per character that went in.
    EXPECT_EQ(f.log.size(), 4u);
    EXPECT_EQ(f.log.back(), "txtLabel_Change:AB C");
}

TEST(Forms, TypingFollowsMaxLengthLockedSelectionAndEditingKeys) {
    Desktop d;
    frmTest f(d);
    // Each row sets its own text, caret and selection, so no row depends on the result of another.
    // Positions and lengths count characters, as the accented rows show.
    struct Row {
        const char* start;
        int sel_start, sel_length;
        const char* typed;
        const char* want;
    };
    // In the second row the box is full with 8 characters, yet x goes in, because the selected CDE
    // leaves first: AB, X and FGH make 6. In the last row 7 characters leave room for one, so C is
    // taken and D is dropped; counted as UTF-8 bytes, that text would already be 12 long.
    const Row rows[] = {
        {"", 0, 0, "ABCDEFGHIJ", "ABCDEFGH"},          // cut at MaxLength 8
        {"ABCDEFGH", 2, 3, "x", "ABXFGH"},              // replaces the selection
        {"ABCDEFGH", 8, 0, "\b\b", "ABCDEF"},           // backspace
        {"AB", 0, 0, "\b", "AB"},                       // backspace at the start: nothing
        {"ÄÖÜ", 3, 0, "ßéA", "ÄÖÜßéA"},                 // characters, not bytes
        {"ÄÖÜßéAB", 7, 0, "CD", "ÄÖÜßéABC"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.typed);
        f.txtLabel.SetText(r.start);
        f.txtLabel.SetSelStart(r.sel_start);
        f.txtLabel.SetSelLength(r.sel_length);
        f.txtLabel.UserTyped(r.typed);
        EXPECT_EQ(f.txtLabel.Text(), r.want);
    }
    f.txtLabel.SetText("ABC");
    f.txtLabel.SetSelStart(1);
    // False means that the key has been used up. With the caret at 1, Delete takes the B out of
    // ABC.
    EXPECT_FALSE(f.txtLabel.UserKeyDown(kKeyDelete, 0));   // done by the model
    EXPECT_EQ(f.txtLabel.Text(), "AC");
    // Locked holds against typing and against pasting alike, so the text stays AC through both
    // attempts.
    f.txtLabel.SetLocked(true);
    f.txtLabel.UserTyped("Z");
    f.txtLabel.UserSetText("pasted");
    EXPECT_EQ(f.txtLabel.Text(), "AC");

    TextBox notes(f, "txtLIC");
    notes.SetMultiLine(true);
    // In a multi-line box a typed CR is stored as CR LF, so the text is four characters long. The
    // first backspace takes the b and the second takes both halves of the line break, which leaves
    // the a alone.
    notes.UserTyped("a\rb");
    EXPECT_EQ(notes.Text(), "a\r\nb");
    notes.UserKeyPress(8);
    notes.UserKeyPress(8);                 // CR LF goes as one
    EXPECT_EQ(notes.Text(), "a");
}

TEST(Forms, PastedTextBypassesTheKeyFilterButRaisesChange) {
    Desktop d;
    frmTest f(d);
    // The whole text goes in at once with no KeyPress for its characters, so the quote, the comma
    // and the small letters stay. Code that reads the label can't count on the filter alone to
    // keep them out.
    f.txtLabel.UserSetText("a,\"b");
    EXPECT_EQ(f.txtLabel.Text(), "a,\"b");
    ASSERT_FALSE(f.log.empty());
    EXPECT_EQ(f.log.back(), "txtLabel_Change:a,\"b");
}

TEST(Forms, EnterAndEscapePressTheDefaultAndCancelButtons) {
    Desktop d;
    frmTest f(d);
    int presses = 0, cancels = 0, keypress = 0;
    f.cmdOK.SetDefault(true);
    f.cmdCancel.SetCancel(true);
    f.cmdOK.OnClick = [&] { ++presses; };
    f.cmdCancel.OnClick = [&] { ++cancels; };
    f.txtLabel.OnKeyPress = [&](int&) { ++keypress; };
    // The keys are given to the text box, yet they end as clicks on the two buttons. Each is used
    // up by that, which is why the box's KeyPress count is still 0 afterwards.
    f.txtLabel.UserKey(kKeyReturn, 0, 13);
    f.txtLabel.UserKey(kKeyEscape, 0, 27);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(keypress, 0);
    // With no enabled default button, Enter is an ordinary key for the box again: presses stays at
    // 1 and KeyPress is raised for the first time.
    f.cmdOK.SetEnabled(false);
    f.txtLabel.UserKey(kKeyReturn, 0, 13);   // a disabled default button is not pressed
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(keypress, 1);
}

// A button holding the focus takes Enter itself (the front end's button has no Enter of its
// own), and Escape still reaches the Cancel button; no KeyPress follows either.
TEST(Forms, EnterPressesTheFocusedButtonAndEscapeStillTheCancelButton) {
    // One key sent to one focused button, with the clicks wanted on cmdOK, on cmdCancel and on the
    // extra button. At most one of the three is 1, since a key presses no more than one button.
    struct Row {
        const char* focus;
        int key, shift;
        int want_ok, want_cancel, want_other;
    };
    const Row rows[] = {
        {"cmdOther", kKeyReturn, 0, 0, 0, 1},   // the focused button, not the default one
        {"cmdOther", kKeyEscape, 0, 0, 1, 0},
        {"cmdCancel", kKeyReturn, 0, 0, 1, 0},
        {"cmdOK", kKeyEscape, 0, 0, 1, 0},
        {"cmdOther", kKeyReturn, kShiftMask, 0, 0, 0},   // Shift+Enter presses nothing
        {"cmdOther", 'A', 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.focus) + " key " + std::to_string(r.key) + " shift " + std::to_string(r.shift));
        Desktop d;
        frmTest f(d);
        CommandButton other(f, "cmdOther", "Apply");
        f.cmdOK.SetDefault(true);
        f.cmdCancel.SetCancel(true);
        int ok = 0, cancel = 0, applied = 0, keypress = 0;
        f.cmdOK.OnClick = [&] { ++ok; };
        f.cmdCancel.OnClick = [&] { ++cancel; };
        other.OnClick = [&] { ++applied; };
        CommandButton& focus = std::string(r.focus) == "cmdOK" ? f.cmdOK : std::string(r.focus) == "cmdCancel" ? f.cmdCancel : other;
        focus.OnKeyPress = [&](int&) { ++keypress; };
        // The button must hold the focus before the key comes. The first row shows the difference:
        // Enter clicks cmdOther although cmdOK is the default button.
        focus.UserFocus();
        // The key code and the typed character are separate arguments. The letter has the code 'A'
        // but types a small a, while Enter and Escape pass the same number for both.
        focus.UserKey(r.key, r.shift, r.key == 'A' ? 'a' : r.key);
        EXPECT_EQ(ok, r.want_ok);
        EXPECT_EQ(cancel, r.want_cancel);
        EXPECT_EQ(applied, r.want_other);
        // KeyPress is due just when no button was pressed. The sum is taken before the comparison,
        // so Shift+Enter and the letter, whose three wanted counts add up to 0, expect one
        // KeyPress and the other rows expect none.
        EXPECT_EQ(keypress, r.want_ok + r.want_cancel + r.want_other == 0 ? 1 : 0);
    }
}

TEST(Forms, KeyPreviewLetsTheFormSeeAndCancelKeysFirst) {
    Desktop d;
    frmTest f(d);
    f.SetKeyPreview(true);
    std::vector<std::string> seen;
    // The form's handler runs before the box's. Setting F1 (112) to 0 ends the key there: the box
    // hears nothing and UserKeyDown returns false. Left (37) is not touched, so it goes on to the
    // box and the call returns true.
    f.OnKeyDown = [&](int& k, int) {
        seen.push_back("form:" + std::to_string(k));
        if (k == kKeyF1) k = 0;
    };
    f.txtLabel.OnKeyDown = [&](int& k, int) { seen.push_back("box:" + std::to_string(k)); };
    EXPECT_FALSE(f.txtLabel.UserKeyDown(kKeyF1, 0));
    EXPECT_TRUE(f.txtLabel.UserKeyDown(kKeyLeft, 0));
    const std::vector<std::string> want = {"form:112", "form:37", "box:37"};
    EXPECT_EQ(seen, want);
}

TEST(Forms, OptionButtonsFormOneGroupPerContainer) {
    Desktop d;
    Form f(d, "frmOpt");
    Frame a(f, "fraA"), b(f, "fraB");
    OptionButton a1(a, "optA1"), a2(a, "optA2"), b1(b, "optB1"), b2(b, "optB2");
    int clicks = 0;
    for (auto* o : {&a1, &a2, &b1, &b2}) o->OnClick = [&] { ++clicks; };
    a1.SetValue(true);
    b2.Click();
    a2.Click();
    EXPECT_FALSE(a1.Value());
    EXPECT_TRUE(a2.Value());
    EXPECT_FALSE(b1.Value());
    EXPECT_TRUE(b2.Value());
    a2.Click();                 // the operator's click on a selected button still clicks
    a2.SetValue(true);          // code setting a selected button does not
    // The four clicks are a1 set from code, b2 and a2 clicked, and a2 clicked again. A button
    // turned off by its neighbour raises no Click, so a1 going off when a2 is chosen adds nothing.
    EXPECT_EQ(clicks, 4);
    // Moving a button into the other frame moves it into that group.
    a1.SetContainer(b);
    // a1 was turned off when a2 was chosen, so it came into the second frame unselected. Selecting
    // it now turns b2 off and leaves a2 on, since a2's group no longer has a1 in it.
    a1.SetValue(true);
    EXPECT_FALSE(b2.Value());
    EXPECT_TRUE(a2.Value());
}

// Space typed on a check box or option button clicks it, unless a KeyPress handler took the key
// (a list's check box hands its keys to another box); other characters click nothing.
TEST(Forms, SpaceClicksABoxUnlessItsKeyPressTookIt) {
    Desktop d;
    Form f(d, "frmBoxes");
    f.Show();
    CheckBox chk(f, "chkGRID");
    OptionButton o1(f, "opt1"), o2(f, "opt2");
    o2.SetValue(true);
    chk.UserKey(' ', 0, ' ');
    EXPECT_EQ(chk.Value(), 1);
    chk.UserKey('M', 0, 'm');
    EXPECT_EQ(chk.Value(), 1);
    o1.UserKey(' ', 0, ' ');
    EXPECT_TRUE(o1.Value());
    EXPECT_FALSE(o2.Value());
    std::vector<int> taken;
    // KeyPress comes before the click that Space would cause, so the handler can still stop it. It
    // sees the 32 once and sets it to 0, and the box keeps its value of 1.
    chk.OnKeyPress = [&](int& key) {
        taken.push_back(key);
        key = 0;
    };
    o2.OnKeyPress = [&](int& key) { key = 0; };
    chk.UserKey(' ', 0, ' ');
    o2.UserKey(' ', 0, ' ');
    EXPECT_EQ(taken, std::vector<int>{' '});
    EXPECT_EQ(chk.Value(), 1);
    EXPECT_TRUE(o1.Value());
    EXPECT_FALSE(o2.Value());
}

// The mouse's click on a check box or option button: MouseDown, the turn, MouseUp, Click, so
// that a window's MouseUp handler reads the value the click gave the box.
TEST(Forms, AMouseClickTurnsTheBoxBeforeMouseUpAndClicksLast) {
    Desktop d;
    Form f(d, "frmBoxes");
    f.Show();
    CheckBox chk(f, "chkProcSB");
    OptionButton o1(f, "opt1"), o2(f, "opt2");
    o2.SetValue(true);
    std::vector<std::string> log;
    chk.OnMouseDown = [&](int, int, int, int) { log.push_back("down " + std::to_string(chk.Value())); };
    chk.OnMouseUp = [&](int, int, int, int) { log.push_back("up " + std::to_string(chk.Value())); };
    chk.OnClick = [&] { log.push_back("click " + std::to_string(chk.Value())); };
    // Pressing alone changes nothing, so the handler still reads 0. The release then does the rest
    // in one call: it turns the box, raises MouseUp and then raises Click, both of which read 1.
    chk.UserMouseDown(kLeftButton, 0, 30, 30);
    chk.UserMouseClickRelease(kLeftButton, 0, 30, 30);
    EXPECT_EQ(log, (std::vector<std::string>{"down 0", "up 1", "click 1"}));
    log.clear();
    chk.SetValue(2);   // greyed: the click ticks it
    // SetValue from code raises Click as well and has just logged it, so the log is emptied a
    // second time to hold the release alone.
    log.clear();
    chk.UserMouseClickRelease(kLeftButton, 0, 30, 30);
    EXPECT_EQ(log, (std::vector<std::string>{"up 1", "click 1"}));

    auto both = [&] { return std::string(o1.Value() ? "1" : "-") + (o2.Value() ? "2" : "-"); };
    o1.OnMouseUp = [&](int, int, int, int) { log.push_back("up " + both()); };
    o1.OnClick = [&] { log.push_back("click " + both()); };
    log.clear();
    // The second release meets a button that is already selected. It stays selected and still
    // raises MouseUp and Click, so the two releases log the same pair.
    o1.UserMouseClickRelease(kLeftButton, 0, 30, 30);
    o1.UserMouseClickRelease(kLeftButton, 0, 30, 30);
    EXPECT_EQ(log, (std::vector<std::string>{"up 1-", "click 1-", "up 1-", "click 1-"}));

    // A disabled box takes no click.
    chk.SetEnabled(false);
    log.clear();
    chk.UserMouseClickRelease(kLeftButton, 0, 30, 30);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(chk.Value(), 1);
}

TEST(Forms, ControlArraysLoadCopiesUnloadAndGuardIndexes) {
    Desktop d;
    ScriptedDesktop obs;
    d.SetObserver(&obs);
    std::vector<std::string> errors;
    d.SetErrorSink([&](const std::string& e) { errors.push_back(e); });
    Form f(d, "frmArr");
    ControlArray<Label> lblPill(f, "lblPill", 1, 3);
    std::vector<int> clicked;
    // The wiring is kept for elements loaded later, not only for the three present now, which is
    // how element 5 comes to report its own number. The index is captured by value, because the
    // parameter is gone when the handler runs.
    lblPill.WireEach([&](int i, Label& l) { l.OnClick = [&clicked, i] { clicked.push_back(i); }; });
    lblPill(1).SetCaption("CH1");
    lblPill(1).Move(100, 200, 900, 300);
    // The form is loaded before the next element is made. The observer ends with one control
    // added, element 5, so the three elements that were there before the load are not told to it
    // one by one.
    f.Load();

    Label& five = lblPill.Load(5);
    EXPECT_EQ(five.Caption(), "CH1");          // copied from the lowest element
    EXPECT_EQ(five.Left(), 100);
    EXPECT_FALSE(five.Visible());              // hidden until shown
    EXPECT_EQ(five.Index(), 5);
    EXPECT_EQ(obs.added, 1);
    EXPECT_EQ(&lblPill.Load(5), &five);        // loading a loaded index gives it back
    // The array may have gaps. Elements 1, 2, 3 and 5 are loaded, so the upper bound is 5 while
    // the count is 4, and a loop up to the bound meets index 4, which is not loaded.
    EXPECT_EQ(lblPill.UBound(), 5);
    EXPECT_EQ(lblPill.LBound(), 1);
    EXPECT_EQ(lblPill.Count(), 4);
    // A new element starts hidden, and a hidden control takes no click, so it must be shown before
    // the click can reach its handler.
    five.SetVisible(true);
    five.Click();                              // wired when loaded
    EXPECT_EQ(clicked, std::vector<int>{5});

    EXPECT_FALSE(lblPill.Unload(2));           // design-time elements stay
    // The reference five must not be used after this, since the element it names goes away.
    EXPECT_TRUE(lblPill.Unload(5));
    EXPECT_FALSE(lblPill.IsLoaded(5));
    EXPECT_EQ(f.FindControl("lblPill", 5), nullptr);

    // An element that is not loaded: writes go to a spare nothing shows, and are reported.
    lblPill(9).SetCaption("lost");
    EXPECT_EQ(f.FindControl("lblPill", 9), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "lblPill(9) is not loaded");
}

TEST(Forms, AnElementMayUnloadItselfFromItsOwnEvent) {
    Desktop d;
    Form f(d, "frmArr");
    ControlArray<CommandButton> cmdSlot(f, "cmdSlot", 0, 0);
    CommandButton& b = cmdSlot.Load(1);
    b.SetVisible(true);
    int after = 0;
    // The handler is stored in the very button it unloads and still uses what it captured after
    // Unload returns. Destroying the element at once would take the running handler away from
    // under it, so its end waits until the event is over.
    b.OnClick = [&] {
        cmdSlot.Unload(1);
        ++after;   // the element is still alive here (destroyed after the handler)
    };
    b.Click();
    EXPECT_EQ(after, 1);
    EXPECT_FALSE(cmdSlot.IsLoaded(1));
    EXPECT_EQ(d.EventDepth(), 0);
}

TEST(Forms, MenuArrayElementsAreLoadedAfterTheirSiblings) {
    Desktop d;
    Form f(d, "MDIMain");
    Menu menuUser(f, "menuUserS", "User");
    Menu menuIn(menuUser, "menuUserIn", "Log On");
    ControlArray<Menu> menuSpecial(menuUser, "menuSpecial", 1, 1);
    Menu menuOut(menuUser, "menuUserOut", "Log Off");
    menuSpecial(1).SetCaption("Layout 1");
    // Element 2 is made after Log Off but must be listed straight after element 1. In plain order
    // of creation it would stand below Log Off, at the foot of the menu.
    menuSpecial.Load(2).SetCaption("Layout 2");
    std::vector<std::string> order;
    for (Menu* m : menuUser.Items()) order.push_back(m->Caption());
    const std::vector<std::string> want = {"Log On", "Layout 1", "Layout 2", "Log Off"};
    EXPECT_EQ(order, want);

    int clicks = 0;
    menuOut.OnClick = [&] { ++clicks; };
    menuOut.Click();
    menuUser.SetEnabled(false);
    menuOut.Click();                           // under a disabled menu: nothing
    EXPECT_EQ(clicks, 1);
}

TEST(Forms, QueryUnloadCanCancelClosingAndTellsWhy) {
    Desktop d;
    frmTest f(d);
    f.Show();
    f.refuse_close = true;
    // Showing the form has already logged its load and activation; these are dropped so that the
    // list below holds the closing alone.
    f.log.clear();
    f.UserClose();
    EXPECT_TRUE(f.Loaded());
    EXPECT_TRUE(f.Visible());
    f.refuse_close = false;
    EXPECT_TRUE(f.Unload());
    EXPECT_FALSE(f.Loaded());
    EXPECT_FALSE(f.Visible());
    // The refused close leaves one entry, since a refusal stops before Form_Unload. The second
    // close passes through all three steps. There is no Deactivate among them, although the form
    // was the active one.
    const std::vector<std::string> want = {"Form_QueryUnload:0", "Form_QueryUnload:1",
                                           "Form_Unload", "AfterUnload"};
    EXPECT_EQ(f.log, want);
}

TEST(Forms, TheMainWindowClosesOnlyWhenEveryChildAgrees) {
    Desktop d;
    frmTest main(d, "MDIMain");
    main.SetMdiParent(true);
    frmTest child(d, "frmSRV");
    child.SetMdiChild(true);
    child.Show();                               // shows the main window first
    EXPECT_TRUE(main.Visible());
    // The main window hears of a close its own QueryUnload let pass and a child refused.
    int refused = 0;
    main.OnUnloadRefused = [&] { ++refused; };
    // The main window's own QueryUnload comes first. When it refuses, the close ends there and
    // OnUnloadRefused is not raised.
    main.refuse_close = true;
    EXPECT_FALSE(main.Unload(UnloadMode::ControlMenu));
    EXPECT_EQ(refused, 0);                      // refused by itself: it knows already
    main.refuse_close = false;
    child.refuse_close = true;
    // Now the main window agrees, then the child is asked and refuses, so both stay loaded. The
    // main window has to be told, because its own handler saw only a close it had let pass.
    EXPECT_FALSE(main.Unload(UnloadMode::ControlMenu));
    EXPECT_TRUE(main.Loaded());
    EXPECT_TRUE(child.Loaded());
    EXPECT_EQ(child.log.back(), "Form_QueryUnload:4");
    EXPECT_EQ(refused, 1);
    child.refuse_close = false;
    EXPECT_TRUE(main.Unload(UnloadMode::ControlMenu));
    EXPECT_FALSE(child.Loaded());
    EXPECT_FALSE(main.Loaded());
    EXPECT_EQ(refused, 1);
}

TEST(Forms, ShowingAndClosingMovesTheActivation) {
    Desktop d;
    frmTest a(d, "frmA"), b(d, "frmB");
    a.Show();
    b.Show();
    EXPECT_EQ(d.ActiveForm(), &b);
    b.Unload();
    EXPECT_EQ(d.ActiveForm(), &a);
    // The load comes once, before the first activation. Showing b takes the activation away from
    // a, and unloading b gives it back without another load.
    const std::vector<std::string> want_a = {"Form_Load", "frmA_Activate", "frmA_Deactivate",
                                             "frmA_Activate"};
    EXPECT_EQ(a.log, want_a);
}

TEST(Forms, ABoxThatClosesOnDeactivationClosesWhenAnotherWindowIsActivated) {
    Desktop d;
    frmTest main(d, "frmMain"), about(d, "frmAbout");
    // This unloads a window while the activation is still on its way to another one. The unload
    // must not send it elsewhere: the main window has to end up active.
    about.OnDeactivate = [&] { about.Unload(); };
    main.Show();
    about.Show();
    main.UserActivated();
    EXPECT_FALSE(about.Loaded());
    EXPECT_EQ(d.ActiveForm(), &main);
}

TEST(Forms, FocusMovesWithLostAndGotFocus) {
    Desktop d;
    Form f(d, "frmFocus");
    TextBox a(f, "txtA"), b(f, "txtB");
    Label l(f, "lblX");
    std::vector<std::string> log;
    a.OnGotFocus = [&] { log.push_back("a got"); };
    a.OnLostFocus = [&] { log.push_back("a lost"); };
    b.OnGotFocus = [&] { log.push_back("b got"); };
    f.Show();
    a.SetFocus();
    b.SetFocus();
    l.SetFocus();                 // a label takes no focus
    a.SetEnabled(false);
    a.SetFocus();                 // nor does a disabled box
    // b has no LostFocus handler here, so the log would not show it losing the focus. This line
    // does: the two refused calls leave the focus where it was.
    EXPECT_EQ(f.ActiveControl(), &b);
    const std::vector<std::string> want = {"a got", "a lost", "b got"};
    EXPECT_EQ(log, want);
}

TEST(Forms, TheOperatorCannotReachHiddenDisabledOrBlockedControls) {
    Desktop d;
    ScriptedDesktop obs;
    d.SetObserver(&obs);
    frmTest main(d, "frmMain");
    frmTest dialog(d, "frmDialog");
    main.Show();
    int clicks = 0;
    main.cmdOK.OnClick = [&] { ++clicks; };
    main.chkShow.OnClick = [&] { ++clicks; };

    // The box's own Enabled and Visible stay as they are throughout. Whether the operator can
    // reach it depends on the frame around it, so both clicks are lost and its value stays 0.
    main.fraDetails.SetEnabled(false);
    main.chkShow.Click();                   // inside a disabled frame
    main.fraDetails.SetEnabled(true);
    main.fraDetails.SetVisible(false);
    main.chkShow.Click();                   // inside a hidden frame
    main.fraDetails.SetVisible(true);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(main.chkShow.Value(), 0);

    bool ran = false;
    // Runs inside Show(true), while the dialog is modal. It tries the blocked main window first
    // and then closes the dialog through the dialog's own button, so that by the time Show returns
    // no modal form is left.
    obs.modal = [&](Form& f) {
        ran = true;
        EXPECT_EQ(&f, &dialog);
        EXPECT_EQ(d.ModalForm(), &dialog);
        main.cmdOK.Click();                 // the main window is blocked while the dialog is up
        dialog.cmdOK.OnClick = [&] { dialog.Unload(); };
        dialog.cmdOK.Click();
    };
    dialog.Show(true);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(dialog.Loaded());
    EXPECT_EQ(d.ModalForm(), nullptr);
    EXPECT_EQ(clicks, 0);
    // The same click that was lost during the dialog now counts, so the block ended with the
    // dialog.
    main.cmdOK.Click();
    EXPECT_EQ(clicks, 1);
}

TEST(Forms, ControlsOnAHiddenTabPageTakeNoInput) {
    Desktop d;
    Form f(d, "frmTabs");
    TabStrip tabs(f, "SSTab1", 2);
    tabs.SetTabCaption(0, "Sources (Inputs)");
    tabs.SetTabCaption(1, "Destination (Outputs)");
    CheckBox src(f, "chkSRC"), des(f, "chkDES");
    src.SetContainer(tabs, 0);
    des.SetContainer(tabs, 1);
    int tab_clicks = 0;
    tabs.OnClick = [&] { ++tab_clicks; };
    // Page 0 is in front at the start, so the box on page 1 gets no click and keeps 0. After the
    // switch it is the other way round: the same click sets it to 1 and the box on page 0 can't be
    // reached.
    des.Click();
    EXPECT_EQ(des.Value(), 0);
    tabs.UserSelectTab(1);
    EXPECT_EQ(tabs.PreviousTab(), 0);
    des.Click();
    src.Click();
    EXPECT_EQ(des.Value(), 1);
    EXPECT_EQ(src.Value(), 0);
    EXPECT_EQ(tab_clicks, 1);
}

TEST(Forms, GridKeepsCellsSelectionAndScrollingInRange) {
    Desktop d;
    Form f(d, "frmGrid");
    Grid g(f, "gridEvent", 3, 4);
    std::vector<std::string> events;
    g.OnLeaveCell = [&] { events.push_back("leave"); };
    g.OnEnterCell = [&] { events.push_back("enter"); };
    g.OnRowColChange = [&] { events.push_back("rowcol"); };
    g.OnSelChange = [&] { events.push_back("sel"); };
    g.OnScroll = [&] { events.push_back("scroll"); };
    g.SetTextMatrix(0, 1, "ID");
    g.SetTextMatrix(9, 9, "nowhere");          // ignored
    EXPECT_EQ(g.TextMatrix(0, 1), "ID");
    EXPECT_EQ(g.TextMatrix(9, 9), "");
    g.AddItem("A\tB\tC\tD");
    // Goes in at row 1 and pushes the rows below down by one, so the row A to D, added as row 3,
    // ends as row 4. Three rows and two added make 5.
    g.AddItem("x\ty", 1);
    EXPECT_EQ(g.Rows(), 5);
    EXPECT_EQ(g.TextMatrix(1, 1), "y");
    EXPECT_EQ(g.TextMatrix(4, 3), "D");
    g.SetRow(2);
    g.SetRow(2);                               // no move: no events
    // One move raises four events in this fixed order. The AddItem calls before it raised none of
    // them, as the list has no earlier entries.
    EXPECT_EQ((std::vector<std::string>{"leave", "enter", "rowcol", "sel"}), events);
    events.clear();
    g.SetRowSel(4);
    // With fill on, one colour write covers the whole selection and not just the current cell. The
    // selection runs from row 2 to row 4, so row 3 turns red while row 1, outside it, keeps its
    // -1.
    g.SetFillRepeat(true);
    g.SetCellBackColor(kRed);
    EXPECT_EQ(g.CellAt(3, 1)->back, kRed);
    EXPECT_EQ(g.CellAt(1, 1)->back, -1);
    g.SetTopRow(3);
    g.SetTopRow(0);                            // a heading row cannot be the top row
    EXPECT_EQ(g.TopRow(), 3);
    EXPECT_EQ((std::vector<std::string>{"sel", "scroll"}), events);
    // Only the heading and row 1 are left, so the current row 2 and the top row 3 would both lie
    // outside the grid; each is pulled back to 1.
    g.SetRows(2);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.TopRow(), 1);
    g.RemoveItem(1);                           // the last row under the headings stays
    EXPECT_EQ(g.Rows(), 2);
    // Clear empties the heading cells too, so a list that uses it has to write its headings again.
    g.Clear();
    EXPECT_EQ(g.TextMatrix(0, 1), "");
}

// A list that changes one row puts it in, takes it out or moves it: each row keeps its texts,
// colours and height, the current cell, the selection and the first row shown stay on the rows
// they were on, no event is raised, and the viewer is told which rows changed place.
TEST(Forms, GridRowsPutInTakenOutAndMovedKeepTheSelectionAndScrollOnTheirRows) {
    struct Start {
        int row, row_sel, top;
    };
    struct Case {
        const char* what;
        // Where the current row, the far end of the selection and the first row shown stand before
        // the change. Each of the three follows its own row, so they can move by different
        // amounts.
        Start start;
        std::function<bool(Grid&)> change;
        bool done;
        std::vector<std::string> rows;   // column 0 of rows 1.., after
        // When the current row is taken out, the number stays and the next row moves into it. The
        // first row shown goes with its row, from 4 to 5 when a row is put in at 4, except in a
        // grid standing at 1: it stays there, so the new first row is seen.
        int row, row_sel, top;           // after
        // The first and last row whose place changed. A row put in at 2 changes rows 2 to 11, the
        // new last row; one taken out at 2 changes 2 to 10, the old last row. A move gives the
        // smaller number first, so 6 to 2 is told as 2 and 6.
        int told_a, told_b;              // Prop::GridRows (-2: none)
    };
    // Returns a change to be run later on the grid, with its row captured by value. InsertRow
    // gives the new row's cells, or none when it refuses. The text is written straight into them
    // and not through SetTextMatrix, so CellsWritten follows once it is in place.
    auto put_in = [](int at) { return [at](Grid& g) {
        const std::span<GridCell> cells = g.InsertRow(at);
        if (cells.empty()) return false;
        cells[0].text = "new";
        g.CellsWritten();
        return true;
    }; };
    auto take_out = [](int row) { return [row](Grid& g) { return g.DeleteRow(row); }; };
    auto move = [](int from, int to) { return [from, to](Grid& g) { return g.MoveRow(from, to); }; };
    // Of ten data rows, r6 is current, the selection ends on r7 and r4 is the first shown. A row
    // put in at 2 pushes these to 7, 8 and 5; r2 moved down to 8 lets them rise to 5, 6 and 3.
    const Start mid{6, 7, 4};
    const std::vector<Case> cases = {
        {"put in above the rows shown", mid, put_in(2), true,
         {"r1", "new", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9", "r10"}, 7, 8, 5, 2, 11},
        {"put in at the first row shown", mid, put_in(4), true,
         {"r1", "r2", "r3", "new", "r4", "r5", "r6", "r7", "r8", "r9", "r10"}, 7, 8, 5, 4, 11},
        {"put in below the selection", mid, put_in(9), true,
         {"r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "new", "r9", "r10"}, 6, 7, 4, 9, 11},
        {"put in at the end", mid, put_in(11), true,
         {"r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9", "r10", "new"}, 6, 7, 4, 11, 11},
        {"put in at the top of a grid at its top", {3, 3, 1}, put_in(1), true,
         {"new", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9", "r10"}, 4, 4, 1, 1, 11},
        {"taken out above the rows shown", mid, take_out(2), true,
         {"r1", "r3", "r4", "r5", "r6", "r7", "r8", "r9", "r10"}, 5, 6, 3, 2, 10},
        {"the current row taken out: the next takes its place", mid, take_out(6), true,
         {"r1", "r2", "r3", "r4", "r5", "r7", "r8", "r9", "r10"}, 6, 6, 4, 6, 10},
        {"the last row taken out while current: the one before", {10, 10, 8}, take_out(10), true,
         {"r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9"}, 9, 9, 8, 10, 10},
        {"moved down past the selection", mid, move(2, 8), true,
         {"r1", "r3", "r4", "r5", "r6", "r7", "r8", "r2", "r9", "r10"}, 5, 6, 3, 2, 8},
        {"the current row moved up: the selection goes with it", mid, move(6, 2), true,
         {"r1", "r6", "r2", "r3", "r4", "r5", "r7", "r8", "r9", "r10"}, 2, 7, 5, 2, 6},
        {"the first row shown moved away: the next is first", mid, move(4, 9), true,
         {"r1", "r2", "r3", "r5", "r6", "r7", "r8", "r9", "r4", "r10"}, 5, 6, 4, 4, 9},
        {"a heading row is never put in, taken out or moved", mid,
         [&](Grid& g) { return !put_in(0)(g) && !g.DeleteRow(0) && !g.MoveRow(0, 3) && !g.MoveRow(3, 0) && !g.MoveRow(3, 11); },
         true, {"r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9", "r10"}, 6, 7, 4, -2, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Desktop d;
        Form f(d, "frmGrid");
        Grid g(f, "gridEvent", 11, 3);
        for (int r = 1; r <= 10; ++r) {
            g.SetTextMatrix(r, 0, "r" + std::to_string(r));
            g.RowCells(r)[2].back = r;   // a colour of its own
        }
        g.SetRowHeight(5, 500);
        // Setting the row raises SelChange as well, so the selection's far end is set after it and
        // not before.
        g.SetRow(c.start.row);
        g.SetRowSel(c.start.row_sel);
        g.SetTopRow(c.start.top);
        int events = 0;
        // One counter serves five events. It is wired after the setup above, which raises some of
        // them itself, so what it counts comes from the change under test.
        g.OnRowColChange = g.OnSelChange = g.OnScroll = g.OnEnterCell = g.OnLeaveCell = [&] { ++events; };
        // Keeps the last GridRows notice. Both numbers stay at -2 when none came, which is what
        // the refused changes expect.
        struct Rows : ControlObserver {
            int a = -2, b = -2;
            void ControlChanged(Control&, const Change& ch) override {
                if (ch.prop == Prop::GridRows) a = ch.a, b = ch.b;
            }
            void ControlDestroyed(Control&) override {}
        } rows_told;
        g.AddObserver(&rows_told);
        EXPECT_EQ(c.change(g), c.done);
        g.RemoveObserver(&rows_told);
        std::vector<std::string> shown;
        for (int r = 1; r < g.Rows(); ++r) {
            const std::string text = g.TextMatrix(r, 0);
            shown.push_back(text);
            // Colours and heights went with their rows.
            const int number = text == "new" ? 0 : std::stoi(text.substr(1));
            EXPECT_EQ(g.CellAt(r, 2)->back, number == 0 ? -1 : number) << text;
            EXPECT_EQ(g.RowHeight(r), number == 5 ? 500 : g.DefaultRowHeight()) << text;
        }
        EXPECT_EQ(shown, c.rows);
        EXPECT_EQ(g.Row(), c.row);
        EXPECT_EQ(g.RowSel(), c.row_sel);
        EXPECT_EQ(g.TopRow(), c.top);
        EXPECT_EQ(rows_told.a, c.told_a);
        EXPECT_EQ(rows_told.b, c.told_b);
        EXPECT_EQ(events, 0);
    }
    // The grid keeps one data row, as RemoveItem does.
    Desktop d;
    Form f(d, "frmGrid");
    Grid g(f, "gridEvent", 2, 3);
    EXPECT_FALSE(g.DeleteRow(1));
    EXPECT_EQ(g.Rows(), 2);
}

TEST(Forms, TreeRefusesDuplicateKeysAndPlacesNodesByRelation) {
    Desktop d;
    Form f(d, "frmSpotBase");
    TreeView t(f, "treeView");
    const int p = t.AddRoot("P01", "Domain 1");
    ASSERT_NE(p, 0);
    // An id of 0 means refused, both for a key already in use and for a parent that does not
    // exist.
    EXPECT_EQ(t.AddRoot("P01", "again"), 0);
    EXPECT_EQ(t.AddChild("nope", "X", "x"), 0);
    const int agency = t.AddChild("P01", "P01C04I0", "By Agency");
    const int a2 = t.AddChild("P01C04I0", "P01C04I2", "second");
    // Placed before the node named, not under it, so the node added last becomes the first child.
    // The order of the children therefore need not be the order in which they were added.
    t.Add("P01C04I2", TreeRelation::Previous, "P01C04I1", "first");
    const TreeNode* n = t.Node(agency);
    ASSERT_NE(n, nullptr);
    ASSERT_EQ(n->children.size(), 2u);
    EXPECT_EQ(t.Node(n->children[0])->text, "first");
    EXPECT_EQ(t.Node(n->children[1])->id, a2);

    std::string clicked;
    t.OnNodeClick = [&](const TreeNode& node) {
        // The key is copied out before the tree is cleared, since the node it is read from goes
        // with the tree. The click must survive that, and the selection falls back to 0.
        clicked = node.key;
        t.Clear();                              // a handler may rebuild the tree
    };
    t.UserNodeClick(a2);
    EXPECT_EQ(clicked, "P01C04I2");
    EXPECT_EQ(t.NodeCount(), 0);
    EXPECT_EQ(t.SelectedNode(), 0);
}

TEST(Forms, ListBoxSelectsByTheMultiSelectMode) {
    Desktop d;
    Form f(d, "frmList");
    ListBox l(f, "lstItems");
    for (const char* s : {"a", "b", "c", "d"}) l.AddItem(s);
    int clicks = 0;
    l.OnClick = [&] { ++clicks; };
    l.UserClickItem(1);
    EXPECT_EQ(l.ListIndex(), 1);
    EXPECT_EQ(l.SelCount(), 1);
    l.SetMultiSelect(2);
    // The earlier click on item 1 is the anchor, so Shift selects 1 to 3. Ctrl then turns item 2
    // off alone, leaving 1 and 3, and makes it the current item.
    l.UserClickItem(3, kShiftMask);
    EXPECT_EQ(l.SelCount(), 3);
    l.UserClickItem(2, kCtrlMask);
    EXPECT_EQ(l.SelCount(), 2);
    EXPECT_FALSE(l.Selected(2));
    // Item 3 lies behind the current item 2, so the index stays. Neither the removal nor the
    // change of mode raises Click: the count is 3, one for each item clicked.
    l.RemoveItem(3);
    EXPECT_EQ(l.ListIndex(), 2);
    EXPECT_EQ(clicks, 3);
    ListBox sorted(f, "lstSorted");
    sorted.SetSorted(true);
    for (const char* s : {"b", "C", "a"}) sorted.AddItem(s);
    // Sorted without regard to case. By character code the capital C, 67, would come before the
    // small a, 97.
    EXPECT_EQ(sorted.List(0) + sorted.List(1) + sorted.List(2), "abC");
}

// A drop-down list finds its items by name whatever the letter case of any letter, accented ones
// too, as a list of icon file names needs: the text set from code, the letter the operator types,
// and the place a sorted list gives a new item.
TEST(Forms, ADropDownListMatchesItsItemsIgnoringTheCaseOfEveryLetter) {
    Desktop d;
    frmTest f(d);
    for (const char* s : {"Alpha.ico", "École.ico", "Ölmühle.ico", "Ωmega.ico"}) f.cmbNum.AddItem(s);

    struct Set { const char* text; int want; };
    for (const Set& r : {Set{"école.ico", 1}, Set{"ÉCOLE.ICO", 1}, Set{"ÖLMÜHLE.ICO", 2}, Set{"ωMEGA.ICO", 3},
                         Set{"alpha.ico", 0}, Set{"Ecole.ico", 0}}) {
        SCOPED_TRACE(r.text);
        // Starting from item 0 shows what a text without a match does. "Ecole.ico" finds nothing,
        // since a plain E is not É, and the choice stays at 0.
        f.cmbNum.SetListIndex(0);
        f.cmbNum.SetText(r.text);
        EXPECT_EQ(f.cmbNum.ListIndex(), r.want);
    }

    f.Show();
    f.cmbNum.UserFocus();
    // A letter key goes down, types and goes up; a character the keyboard has no key code for
    // (an accented letter) is only typed, as the front end raises it.
    struct Key { int code; int ascii; int want; };
    // Typed characters are Unicode numbers: 0xE9 and 0xC9 are é and É and both find École, 0xF6 is
    // ö and finds Ölmühle, and 0x3C9 is ω and finds Ωmega.
    for (const Key& r : {Key{0, 0xE9, 1}, Key{0, 0xC9, 1}, Key{0, 0xF6, 2}, Key{0, 0x3C9, 3}, Key{'A', 'a', 0}}) {
        SCOPED_TRACE(r.ascii);
        f.cmbNum.SetListIndex(0);
        if (r.code != 0) f.cmbNum.UserKey(r.code, 0, r.ascii);
        else f.cmbNum.UserKeyPress(r.ascii);
        EXPECT_EQ(f.cmbNum.ListIndex(), r.want);
    }

    ListBox sorted(f, "lstSorted");
    sorted.SetSorted(true);
    // By character number É comes before é, which would put Éb first. With the case ignored the
    // second letters decide, and the order is a, b, c.
    for (const char* s : {"Éb", "éc", "éa"}) sorted.AddItem(s);
    EXPECT_EQ(sorted.List(0) + sorted.List(1) + sorted.List(2), "éaÉbéc");
}

TEST(Forms, FormGeometryAndResizeFollowTheBorderStyle) {
    Desktop d;
    Form f(d, "frmAbout");
    int resized = 0;
    f.OnResize = [&] { ++resized; };
    f.SetBorderStyle(BorderStyle::FixedDialog);
    f.SetCaption("About");
    f.Move(0, 0, 6645, 3200);
    // Lengths are counted at 15 to the pixel. The fixed border takes 6 pixels from the width and,
    // with the caption, 29 from the height, so 6645 by 3200 leaves 6555 by 2765 inside.
    EXPECT_EQ(f.ScaleWidth(), 6645 - 6 * 15);
    EXPECT_EQ(f.ScaleHeight(), 3200 - 29 * 15);
    f.SetStartPosition(StartPosition::CenterScreen);
    f.Show();
    // The screen is 1920 pixels or 28800 units wide, which leaves 22155 beside the form; half of
    // that, with the fraction dropped, is 11077.
    EXPECT_EQ(f.Left(), (1920 * 15 - 6645) / 2);
    EXPECT_EQ(resized, 1);                 // the first show
    f.SetHeight(5865);
    EXPECT_EQ(resized, 2);
    // The operator's new size is the inner one, so the 90 units of border are added to the width.
    // SetHeight above gave the outer height.
    f.UserResized(6000, 3000);
    EXPECT_EQ(f.Width(), 6000 + 90);
    EXPECT_EQ(resized, 3);
}

TEST(Forms, AHandlerThatThrowsIsReportedNotPassedOn) {
    Desktop d;
    std::vector<std::string> errors;
    d.SetErrorSink([&](const std::string& e) { errors.push_back(e); });
    Form f(d, "frmX");
    CommandButton b(f, "cmdBoom");
    b.OnClick = [] { throw std::runtime_error("boom"); };
    // The exception ends inside Click, so the caller goes on as after a normal click. The report
    // must name the control and carry the exception's own text; the rest of its wording is left
    // open.
    EXPECT_NO_THROW(b.Click());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("cmdBoom"), std::string::npos);
    EXPECT_NE(errors[0].find("boom"), std::string::npos);
}

TEST(Forms, PopupMenusAndPictureFilesGoThroughTheDesktop) {
    Desktop d;
    ScriptedDesktop obs;
    d.SetObserver(&obs);
    Form f(d, "MDIMain");
    Menu pop(f, "menuVTRPop", "PopUpVTR");
    pop.SetVisible(false);
    Menu play(pop, "menuVTRPopPlay", "Play / Pause");
    int played = 0;
    play.OnClick = [&played] { ++played; };
    play.Click();
    EXPECT_EQ(played, 0) << "hidden on the menu bar and not popped up: no choice";
    // The menu stays invisible as a control. Having been popped up is what lets the next click on
    // its item through, where the same click before was lost.
    f.PopupMenu(pop);
    EXPECT_EQ(obs.popups, std::vector<std::string>{"menuVTRPop"});
    EXPECT_EQ(d.LastPopupMenu(), &pop);
    // The front end clicks the chosen item once the pop-up has closed.
    play.Click();
    EXPECT_EQ(played, 1);
    play.SetEnabled(false);
    play.Click();
    EXPECT_EQ(played, 1);
    const int n = d.RegisterPictureFile("/station/ICONS/VTR.ICO");
    EXPECT_GE(n, Desktop::kFirstFilePicture);
    // The same path gives the same number again, so loading an icon repeatedly does not use up new
    // ones. A number that was never handed out gives an empty path.
    EXPECT_EQ(d.RegisterPictureFile("/station/ICONS/VTR.ICO"), n);
    EXPECT_EQ(d.PictureFile(n), "/station/ICONS/VTR.ICO");
    EXPECT_EQ(d.PictureFile(5), "");
}

// A picture box cleared and drawn again holds exactly what was drawn since the clear, however much
// of the former drawing the new one repeats; drawing it again as it was tells its observers once,
// of the clear, and leaves its revision where it was.
TEST(Forms, APictureBoxClearedAndDrawnAgainHoldsTheNewDrawing) {
    Desktop d;
    Form f(d, "frmX");
    PictureBox pic(f, "picMeter");
    // Each line is marked by its y, so the list of y values read back shows which lines are held
    // and in what order.
    const auto draw = [&](const std::vector<int>& ys) {
        pic.Cls();
        for (int y : ys) pic.DrawLine(0, y, 600, y, kRed, 1);
    };
    const auto ys_of = [&] {
        std::vector<int> ys;
        for (const DrawOp& op : pic.Drawing()) ys.push_back(op.y1);
        return ys;
    };
    draw({10, 20, 30});
    const uint64_t first = pic.DrawingRevision();
    Recorder r;
    pic.AddObserver(&r);

    draw({10, 20, 30});
    EXPECT_EQ(ys_of(), (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(pic.DrawingRevision(), first) << "the same drawing";
    // The repeated lines match the former drawing step by step, so they bring no notice of their
    // own and the revision returns to what it was.
    EXPECT_EQ(r.Count(Prop::Drawing), 1) << "only the clear is told";

    struct Case {
        std::vector<int> ys;
        const char* what;
    };
    // The cases build on one another, each starting from the drawing the last one left. The second
    // keeps 10 and parts from the former drawing at its second line; the last begins from an empty
    // box. Each result differs from its predecessor, so each must change the revision.
    for (const Case& c : {Case{{10, 20}, "a shorter drawing drops the rest"},
                          Case{{10, 25, 30, 40}, "a drawing that parts from the last"},
                          Case{{}, "a clear alone"},
                          Case{{10}, "a drawing on an empty box"}}) {
        const uint64_t before = pic.DrawingRevision();
        draw(c.ys);
        EXPECT_EQ(ys_of(), c.ys) << c.what;
        EXPECT_NE(pic.DrawingRevision(), before) << c.what;
    }

    // Read between its steps, the drawing is what was drawn so far.
    draw({10});
    // The clear must show at once, although the former line is about to be drawn again. The text
    // that follows is new, so the box then holds two steps, with none left over from before.
    pic.Cls();
    EXPECT_TRUE(pic.Drawing().empty());
    pic.DrawLine(0, 10, 600, 10, kRed, 1);
    pic.PrintAt(0, 50, "A");
    ASSERT_EQ(pic.Drawing().size(), 2u);
    EXPECT_EQ(pic.Drawing()[1].text, "A");
    pic.RemoveObserver(&r);
}

TEST(Forms, DestroyingAControlTellsItsObservers) {
    Desktop d;
    Form f(d, "frmX");
    Recorder r;
    {
        // The label lives in a block of its own, so it ends while both the form and the recorder
        // are still there. The form must drop it from its list, or it would keep a control that no
        // longer exists.
        Label l(f, "lblGone");
        l.AddObserver(&r);
        EXPECT_EQ(f.Controls().size(), 1u);
    }
    EXPECT_EQ(r.destroyed, 1);
    EXPECT_TRUE(f.Controls().empty());
}

}  // namespace
}  // namespace platform
