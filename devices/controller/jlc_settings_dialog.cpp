/*
 * Builds the dialog that assigns functions to the controller's keys and carries edits from the
 * screen to the settings. The constructor lays out four alike pages, draws the controller on each
 * and wires the events; loading then fills the function lists and copies the key tables into
 * working_. A key click records the key and opens the page's list, and the chosen item's index is
 * stored in working_ as the function number. Hovering reads the same working table, so unsaved
 * choices show at once. Only OK carries working_ into the settings, after a successful save; every
 * other way out drops it.
 */
#include "devices/controller/jlc_settings_dialog.h"

#include <utility>

#include "core/settings_store.h"
#include "core/station_limits.h"
#include "core/string_table.h"
#include "station/dialog_windows.h"
#include "station/station.h"

namespace qvx {

namespace {

// The string-table numbers of each page's functions, from function 1 on (0 is "Button Disabled").
constexpr int kButtonDisabled = 746;
// Position decides meaning: the entry at index i is function i + 1, and that number is what the
// key tables hold. Inserting or reordering entries would therefore change what keys already
// assigned show here, including those set to a device label, since the labels follow these texts.
constexpr std::array kServerFunctionTexts = {713, 715, 364, 716, 714, 667, 668, 362, 371, 717, 370, 372, 367, 369,
                                             718, 719, 720, 671, 672, 227, 222, 705, 721, 722, 723, 217, 281, 390, 745};
// Function numbers belong to one page only. Text 715 is function 1 here but function 2 on the
// server page, so a number cannot be moved between pages.
constexpr std::array kVtrFunctionTexts = {715, 364, 716, 107, 667, 668, 362, 371, 370, 372,
                                          367, 369, 718, 724, 725, 671, 672, 546, 745, 747};
constexpr std::array kRouterFunctionTexts = {739, 740, 741, 742, 743, 744, 474};
constexpr std::array kProcFunctionTexts = {726, 619, 727, 728, 431, 729, 730, 474, 731, 732, 733,
                                           432, 435, 436, 437, 438, 734, 455, 735, 736, 737, 738};

// The picture's geometry (twips of the picture, which sits at kPictureLeft x kPictureTop of its tab).
constexpr int kPictureLeft = 120;
// Keys, display and drawing are given in tab twips and have this offset subtracted when placed.
// Changing it moves the picture but leaves all of them where they were on the tab.
constexpr int kPictureTop = 420;
constexpr int kPictureWidth = 5160;
constexpr int kPictureHeight = 6420;
constexpr int kHintPictureHeight = 1020;

// A rectangle in tab coordinates, not picture coordinates. Subtract kPictureLeft and kPictureTop
// before using it inside the picture.
struct KeyPlace {
    int left, top, width, height;
};
// Where each key lies, in twips of the tab (keys 1..20).
constexpr std::array<KeyPlace, kSearchKnobKeyCount> kKeyPlaces = {{
    {870, 1080, 405, 405},  {4020, 1080, 405, 405},                                             // 1, 2
    {870, 2130, 405, 405},  {1500, 2130, 405, 405}, {2130, 2130, 405, 405}, {2760, 2130, 405, 405},
    {3390, 2130, 405, 405}, {4020, 2130, 405, 405},                                             // 3..8
    {1020, 2880, 645, 525}, {1680, 2880, 645, 525}, {2340, 2880, 645, 525}, {3000, 2880, 645, 525},
    {3660, 2880, 645, 525},                                                                    // 9..13
    {870, 5340, 405, 405},  {870, 4530, 405, 405},  {1500, 3870, 405, 405}, {2430, 3630, 405, 405},
    {3390, 3900, 405, 405}, {4020, 4560, 405, 405}, {4020, 5340, 405, 405},                     // 14..20
}};
// Spans 1680 to 3615 across, which fits between key 1 (ending at 1275) and key 2 (starting at
// 4020).
constexpr KeyPlace kDisplayPlace = {1680, 1170, 1935, 225};

// N is deduced, so tables of different lengths share this. Texts are appended in table order,
// which keeps an entry's position equal to its function number.
template <size_t N>
void AddTexts(std::vector<std::string>& list, const std::array<int, N>& numbers, const StringTable& strings) {
    for (int n : numbers) list.emplace_back(strings.Text(n));
}

}  // namespace

// Builds the list so that the index equals the function number: the disabled entry first, then the
// page's fixed texts, then one label per device. Empty labels are kept, because leaving one out
// would shift the numbers of all entries after it.
std::vector<std::string> JlcFunctionCaptions(int page, const Settings& settings, const StringTable& strings) {
    std::vector<std::string> list{std::string(strings.Text(kButtonDisabled))};
    switch (page) {
    case 0:
        AddTexts(list, kServerFunctionTexts, strings);
        // Label arrays are read from index 1. With 29 fixed texts before them, channel 1 becomes
        // function 30 and channel 16 function 45.
        for (int n = 1; n <= 16; ++n) list.push_back(settings.channels.ChannelLabel[static_cast<size_t>(n)]);
        break;
    case 1:
        AddTexts(list, kVtrFunctionTexts, strings);
        // The 20 fixed texts make the first deck function 21.
        for (int n = 1; n <= kVtrCount; ++n) list.push_back(settings.vtrs.VTRLabel[static_cast<size_t>(n)]);
        break;
    case 2:
        AddTexts(list, kRouterFunctionTexts, strings);
        for (int n = 1; n <= kRouterCount; ++n) list.push_back(settings.routers.RTRLabel[static_cast<size_t>(n)]);
        break;
    default:
        AddTexts(list, kProcFunctionTexts, strings);
        for (int n = 1; n <= kProcUnitCount; ++n) list.push_back(settings.procs.ProcLabel[static_cast<size_t>(n)]);
        break;
    }
    return list;
}

// Sets up everything that does not depend on the settings or on translated texts; Form_Load
// supplies those. Each page goes through the same loop, so a layout change applies to all four.
frmSetJLC::frmSetJLC(Station& station, Settings& settings)
    : platform::Form(station.desktop(), "frmSetJLC"), st_(station), settings_(settings) {
    SetBorderStyle(platform::BorderStyle::FixedDialog);
    SetMinButton(false);
    SetMaxButton(false);
    SetShowInTaskbar(false);
    SetStartPosition(platform::StartPosition::CenterScreen);
    // With the constants above, the tab strip is 5400 by 8040 twips. The client area adds 240 to
    // the width for the side margins and 720 to the height for the button row.
    const int tabs_width = kPictureWidth + 240;
    const int tabs_height = kPictureTop + kPictureHeight + kHintPictureHeight + 180;
    SetClientSize(tabs_width + 240, tabs_height + 720);
    SSTab1.Move(120, 120, tabs_width, tabs_height);
    const char* tab_captions[kJlcPages] = {"Server Keys", "VTR Keys", "Router Keys", "Proc. Keys"};
    for (int page = 0; page < kJlcPages; ++page) {
        SSTab1.SetTabCaption(page, tab_captions[page]);
        platform::PictureBox& picture = Image1(page);
        picture.SetContainer(SSTab1, page);
        picture.SetBorderStyle(0);
        picture.Move(kPictureLeft, kPictureTop, kPictureWidth, kPictureHeight);
        // A move over a key reaches the picture too (the key passes it on): only the picture's
        // own area clears the hints.
        picture.OnMouseMove = [this, page](int, int, int x, int y) {
            if (KeyAt(page, x, y) < 0) Image1_MouseMove();
        };
        DrawController(picture);

        platform::PictureBox& hints = Image2(page);
        hints.SetContainer(SSTab1, page);
        hints.SetBorderStyle(0);
        hints.Move(kPictureLeft, kPictureTop + kPictureHeight + 60, kPictureWidth, kHintPictureHeight);
        DrawHints(hints, page);

        platform::ControlArray<platform::CommandButton>& keys = KeyButtons(page);
        for (int k = 0; k < kSearchKnobKeyCount; ++k) {
            const KeyPlace& p = kKeyPlaces[static_cast<size_t>(k)];
            platform::CommandButton& b = keys(k);
            b.SetContainer(picture);
            // The button's container is the picture, so its position is relative to the picture:
            // key 1 at (870, 1080) on the tab lands at (750, 660).
            b.Move(p.left - kPictureLeft, p.top - kPictureTop, p.width, p.height);
            b.SetCaption("");
            b.SetToolTipText("Key " + std::to_string(k + 1));
            // Page and key are captured by value, since both loop variables are gone by the time a
            // click arrives.
            b.OnClick = [this, page, k] { KeyClick(page, k); };
            b.OnMouseMove = [this, page, k](int, int, int, int) { KeyMouseMove(page, k); };
        }
        platform::Label& hint = HintLabel(page);
        hint.SetContainer(picture);
        hint.Move(kDisplayPlace.left - kPictureLeft, kDisplayPlace.top - kPictureTop, kDisplayPlace.width,
                  kDisplayPlace.height);
        hint.SetAlignment(platform::Alignment::Center);
        hint.SetBackColor(platform::Rgb(24, 52, 40));
        hint.SetForeColor(platform::Rgb(140, 255, 170));
        platform::Font lcd;
        lcd.size = 7;
        lcd.bold = true;
        hint.SetFont(lcd);
        hint.SetCaption("");
        PagePopup(page).SetVisible(false);
        // Only item 0 exists at this point. The others are created and wired in Form_Load, once
        // the length of the list is known.
        PageItems(page)(0).OnClick = [this, page] { MenuClick(page, 0); };
    }
    // The Cancel button's right edge lines up with the tab strip's at 5520, and OK ends 120 twips
    // to its left.
    cmdOK.Move(tabs_width + 120 - 2 * 1335 - 120, tabs_height + 240, 1335, 375);
    cmdCANCEL.Move(tabs_width + 120 - 1335, tabs_height + 240, 1335, 375);

    OnLoad = [this] { Form_Load(); };
    // Losing the focus discards the edits, except while the dialog has a box of its own up.
    // Without the depth check, a message shown during saving would close the dialog beneath it.
    OnDeactivate = [this] {
        if (box_depth_ == 0) Unload();
    };
    cmdOK.OnClick = [this] { cmdOK_Click(); };
    cmdCANCEL.OnClick = [this] { cmdCancel_Click(); };
}

// This lookup, the three after it, Table and JlcFunctionCaptions must keep the same page order.
// Any value outside 0..2 falls to the processing page.
platform::ControlArray<platform::CommandButton>& frmSetJLC::KeyButtons(int page) {
    switch (page) {
    case 0: return cmdSVKey;
    case 1: return cmdVTRKey;
    case 2: return cmdRTRKey;
    default: return cmdPROCKey;
    }
}

platform::Label& frmSetJLC::HintLabel(int page) {
    switch (page) {
    case 0: return lblSVDISP;
    case 1: return lblVTRDISP;
    case 2: return lblRTRDISP;
    default: return lblPROCDISP;
    }
}

platform::Menu& frmSetJLC::PagePopup(int page) {
    switch (page) {
    case 0: return SV;
    case 1: return VTR;
    case 2: return RTR;
    default: return PROC;
    }
}

platform::ControlArray<platform::Menu>& frmSetJLC::PageItems(int page) {
    switch (page) {
    case 0: return menuSV;
    case 1: return menuVTR;
    case 2: return menuRTR;
    default: return menuPROC;
    }
}

// Returns a reference, so one function serves both for reading the current tables on load and for
// writing into the copy on OK.
std::array<int16_t, kSearchKnobKeyCount>& frmSetJLC::Table(Settings& settings, int page) {
    SearchKnobKeyMaps& m = settings.searchKnob;
    switch (page) {
    case 0: return m.SearchKnobSVKeys;
    case 1: return m.SearchKnobVTRKeys;
    case 2: return m.SearchKnobRTRKeys;
    default: return m.SearchKnobProcKeys;
    }
}

void frmSetJLC::Form_Load() {
    SetCaption(st_.Text(712));
    cmdOK.SetCaption(st_.Text(116));
    cmdCANCEL.SetCaption(st_.Text(117));
    for (int page = 0; page < kJlcPages; ++page) {
        // Labels are read at this moment; one changed while the dialog is open does not appear in
        // its lists.
        captions_[static_cast<size_t>(page)] = JlcFunctionCaptions(page, settings_, st_.strings());
        const std::vector<std::string>& list = captions_[static_cast<size_t>(page)];
        platform::ControlArray<platform::Menu>& items = PageItems(page);
        items(0).SetCaption(list[0]);
        for (int i = 1; i < static_cast<int>(list.size()); ++i) {
            platform::Menu& item = items.Load(i);
            // A label may be empty or "-": the list shows it as a blank entry, never a separator.
            item.SetCaption(list[static_cast<size_t>(i)] == "-" || list[static_cast<size_t>(i)].empty()
                                ? " "
                                : list[static_cast<size_t>(i)]);
            item.SetVisible(true);
            item.OnClick = [this, page, i] { MenuClick(page, i); };
        }
        // A copy by value: edits stay here and leave the settings untouched until OK.
        working_[static_cast<size_t>(page)] = Table(settings_, page);
    }
    current_key_ = 0;
}

// Before loading there is no list, and the result is empty. A stored number beyond the list shows
// as disabled, but the number itself stays in the table and is saved again unless the key is
// reassigned.
std::string frmSetJLC::FunctionCaption(int page, int number) const {
    const std::vector<std::string>& list = captions_[static_cast<size_t>(page)];
    if (list.empty()) return "";
    if (number < 0 || number >= static_cast<int>(list.size())) return list[0];
    return list[static_cast<size_t>(number)];
}

int frmSetJLC::KeyAt(int page, int x, int y) {
    platform::ControlArray<platform::CommandButton>& keys = KeyButtons(page);
    for (int k = 0; k < kSearchKnobKeyCount; ++k) {
        const platform::CommandButton& b = keys(k);
        // Left and top edges count as inside, right and bottom edges do not. Button positions and
        // the picture's mouse coordinates share one origin, so no offset is needed.
        if (x >= b.Left() && x < b.Left() + b.Width() && y >= b.Top() && y < b.Top() + b.Height()) return k;
    }
    return -1;
}

// The key must be recorded before the menu opens, because a menu item knows its page and function
// number but not the key it is for.
void frmSetJLC::KeyClick(int page, int key_index) {
    current_key_ = key_index;
    PopupMenu(PagePopup(page));
}

// Writes the choice for the key last clicked. On the tape deck page, item 21 chosen for key index
// 4 sets working_[1][4] to 21, the first deck's label.
void frmSetJLC::MenuClick(int page, int item) {
    if (current_key_ < 0 || current_key_ >= kSearchKnobKeyCount) return;
    working_[static_cast<size_t>(page)][static_cast<size_t>(current_key_)] = static_cast<int16_t>(item);
    HintLabel(page).SetCaption(FunctionCaption(page, item));
}

void frmSetJLC::KeyMouseMove(int page, int key_index) {
    HintLabel(page).SetCaption(
        FunctionCaption(page, working_[static_cast<size_t>(page)][static_cast<size_t>(key_index)]));
}

void frmSetJLC::Image1_MouseMove() {
    // Clears the display on all pages, not just the one under the pointer.
    for (int page = 0; page < kJlcPages; ++page) HintLabel(page).SetCaption("");
}

void frmSetJLC::cmdOK_Click() {
    // The tables go into a copy; the station takes it only once QVX.INI holds it.
    Settings next = settings_;
    for (int page = 0; page < kJlcPages; ++page) Table(next, page) = working_[static_cast<size_t>(page)];
    // Not written: told; the station keeps the tables of QVX.INI, and the dialog its edits.
    bool saved = false;
    {
        // Lives just as long as the save call, so the form stays open while a failure is being
        // reported and closes on deactivation again afterwards.
        platform::OwnBoxScope scope(*this, box_depth_);
        saved = StationSettingsSaved(st_, next);
    }
    if (!saved) return;
    // settings_ is a reference to the caller's object, so this assignment is what puts the new
    // tables in force.
    settings_ = std::move(next);
    Unload();
}

void frmSetJLC::cmdCancel_Click() { Unload(); }

// Later shapes cover earlier ones, so the order runs from the housing outward to the wheel and
// legends.
void frmSetJLC::DrawController(platform::PictureBox& p) {
    using platform::Rgb;
    const int ox = -kPictureLeft, oy = -kPictureTop;   // tab twips to picture twips
    p.SetBackColor(Rgb(212, 208, 200));
    // The housing, with a darker rim and a panel for the keys.
    p.DrawBox(600 + ox, 840 + oy, 4700 + ox, 6660 + oy, Rgb(58, 60, 66), true);
    p.DrawBox(660 + ox, 900 + oy, 4640 + ox, 6600 + oy, Rgb(84, 87, 95), true);
    p.DrawBox(660 + ox, 900 + oy, 4640 + ox, 6600 + oy, Rgb(40, 42, 46), false);
    // The display's bezel (the hint label is the display itself).
    p.DrawBox(kDisplayPlace.left - 90 + ox, kDisplayPlace.top - 90 + oy,
              kDisplayPlace.left + kDisplayPlace.width + 90 + ox, kDisplayPlace.top + kDisplayPlace.height + 90 + oy,
              Rgb(20, 22, 24), true);
    // Key wells under the buttons.
    for (const KeyPlace& k : kKeyPlaces)
        p.DrawBox(k.left - 45 + ox, k.top - 45 + oy, k.left + k.width + 45 + ox, k.top + k.height + 45 + oy,
                  Rgb(44, 46, 52), true);
    // The shuttle ring and, inside it, the jog wheel with its finger dimple.
    const int cx = 2650 + ox, cy = 5250 + oy;
    // Discs are stacked from large to small: the ring's rim (1080) and face (1020), then the
    // wheel's rim (690) and face (640). Drawing a larger one later would hide those inside it.
    p.DrawEllipse(cx - 1080, cy - 1080, cx + 1080, cy + 1080, Rgb(30, 31, 34), true);
    p.DrawEllipse(cx - 1020, cy - 1020, cx + 1020, cy + 1020, Rgb(120, 124, 132), true);
    for (int i = 0; i < 12; ++i) {
        // The ring's grip marks.
        static constexpr int kMarks[12][2] = {{0, -1}, {500, -866}, {866, -500}, {1000, 0}, {866, 500}, {500, 866},
                                              {0, 1000}, {-500, 866}, {-866, 500}, {-1000, 0}, {-866, -500}, {-500, -866}};
        // The marks are directions at 30 degree steps, scaled by 1000, and each line runs from
        // radius 800 to 960, on the ring's visible face. Multiplying before dividing matters in
        // integers: (500, -866) starts at (400, -692), while 800 / 1000 alone would be 0.
        const int dx = kMarks[i][0], dy = kMarks[i][1];
        p.DrawLine(cx + dx * 800 / 1000, cy + dy * 800 / 1000, cx + dx * 960 / 1000, cy + dy * 960 / 1000,
                   Rgb(70, 72, 78), 2);
    }
    p.DrawEllipse(cx - 690, cy - 690, cx + 690, cy + 690, Rgb(36, 37, 40), true);
    p.DrawEllipse(cx - 640, cy - 640, cx + 640, cy + 640, Rgb(64, 66, 72), true);
    p.DrawEllipse(cx + 180, cy - 480, cx + 420, cy - 240, Rgb(44, 46, 50), true);
    // Legends.
    p.SetForeColor(Rgb(200, 204, 210));
    p.PrintAt(cx - 300, cy + 720, "SHUTTLE");
    p.PrintAt(cx - 150, cy + 180, "JOG");
    p.PrintAt(700 + ox, 1140 + oy, "1");
    p.PrintAt(4500 + ox, 1140 + oy, "2");
}

void frmSetJLC::DrawHints(platform::PictureBox& p, int page) {
    static const char* const kMode[kJlcPages] = {"Server channel keys", "Tape deck keys", "Router keys",
                                                 "Processing amplifier and converter keys"};
    p.SetBackColor(platform::Rgb(236, 233, 216));
    p.SetForeColor(platform::Rgb(0, 0, 0));
    p.PrintAt(120, 60, kMode[page]);
    p.PrintAt(120, 330, "Point at a key: its function shows in the display.");
    p.PrintAt(120, 600, "Click a key: choose its function from the list.");
}

}  // namespace qvx
