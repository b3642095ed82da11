/*
 * Lets the operator choose where nine text fields start, how long they are and how two time codes
 * are written, and saves the choices. The constructor builds the controls, Form_Load fills the
 * lists and selects the stored values, and cmdOK_Click turns list positions back into values and
 * hands them to the save beside the loop. A start or format equals its list position, while a
 * length is its position plus 1; loading and saving must agree on this. Controls and tables are
 * indexed by field number 1..9, with entry 0 of the tables as a filler.
 */
#include "settings_ui/text_import_settings.h"

#include <array>

#include "platform/services.h"
#include "settings_ui/settings_dialogs.h"
#include "station/station.h"

namespace qvx {

namespace {

constexpr int kTextWarning = 206;   // "Warning!"
constexpr const char* kIdStartRequired =
    "You are required to have a Start Byte for the ID column as this field is required.";

// The highest length each field's list offers (0: the row has a format list instead).
constexpr std::array<int, 10> kLengthLimit = {0, 32, 120, 0, 0, 15, 5, 15, 15, 15};
// The order is that of the field numbers, so it has to match kLengthLimit, FrameOfField and the
// arrays in Form_Load.
const char* const kFieldNames[10] = {"",       "ID",     "Description", "SOM",        "EOM or Duration",
                                     "Agency", "Type",   "Tape #",      "Store Room", "Bin"};
const char* const kFrameCaptions[4] = {"", "Text File ID / Description Byte Position and Length",
                                       "Text File Timecode Byte Position and Format",
                                       "Text File Other Meta-Data Byte Position and Length"};

// The frame a field's row stands in and its row there (0 from the top).
int FrameOfField(int field) { return field <= 2 ? 1 : field <= 4 ? 2 : 3; }
// Field 7 stands in frame 3 at row 2, the third from the top.
int RowInFrame(int field) { return field <= 2 ? field - 1 : field <= 4 ? field - 3 : field - 5; }

// Layout, in twips.
constexpr int kDialogWidth = 8160;
constexpr int kFrameLeft = 120, kFrameWidth = 7920;
constexpr int kHeadTop = 300, kFirstRowTop = 600, kRowStep = 420;
constexpr int kNameLeft = 240, kNameWidth = 2040;
constexpr int kStartLeft = 2400, kStartWidth = 1680;
// Lengths and formats share one left edge, since a frame shows either the one or the other.
constexpr int kSecondLeft = 4320, kLengthWidth = 1680, kFormatWidth = 3360;

// Frame 3 comes to 600 + 5 * 420 + 120 = 2820 twips, the other two to 1560.
int FrameHeight(int frame) {
    const int rows = frame == 3 ? 5 : 2;
    return kFirstRowTop + rows * kRowStep + 120;
}

// The list position of a stored value, or -1 (no choice shown) when the list has no such entry:
// a value written into QVX.INI by hand opens without failing and is kept unless changed.
int PositionOf(const platform::ComboBox& list, int position) {
    // Needs a filled list, as the bound is its present count. A stored start of 300 in a list of
    // 256 entries gives -1, and so does a stored length of 0, which arrives here as -1.
    return position >= 0 && position < list.ListCount() ? position : -1;
}

// The value of a list: its position plus `offset`, or the stored value when nothing is chosen.
int16_t ChosenValue(const platform::ComboBox& list, int offset, int16_t stored) {
    // With offset 1, position 31 of a length list gives 32.
    return list.ListIndex() < 0 ? stored : static_cast<int16_t>(list.ListIndex() + offset);
}

}  // namespace

// The position of a name is the number saved in the settings, so reordering kLayouts would change
// what saved numbers mean. For an end or duration, the second eight follow the first: "DUR
// HHMMSSFF" is 8 + 2 = 10.
std::vector<std::string> ImportFormatNames(bool end_or_duration) {
    static const char* const kLayouts[8] = {"HH:MM:SS:FF", "FF:SS:MM:HH", "HHMMSSFF", "FFSSMMHH",
                                            "HH:MM:SS",    "SS:MM:HH",    "HHMMSS",   "SSMMHH"};
    std::vector<std::string> names;
    if (!end_or_duration) {
        for (const char* l : kLayouts) names.emplace_back(l);
        return names;
    }
    for (const char* l : kLayouts) names.push_back(std::string("EOM ") + l);
    for (const char* l : kLayouts) names.push_back(std::string("DUR ") + l);
    return names;
}

// settings_ refers to the station's own settings, not to a copy. CloseOnDeactivate gets box_depth_
// by reference, so the scopes opened later are seen by the handler.
frmSetVSC::frmSetVSC(Station& station, const StationParts& parts)
    : platform::Form(station.desktop(), "frmSetVSC"), st_(station), settings_(parts.settings) {
    SetCaption("Virtual Subclip / Digitizing Text File Import Settings");
    Build();
    OnLoad = [this] { Form_Load(); };
    CloseOnDeactivate(*this, box_depth_);
    cmdOK.OnClick = [this] { cmdOK_Click(); };
    cmdCANCEL.OnClick = [this] { Unload(); };
}

// The frames are stacked by adding up their heights: they start at 120, 1800 and 3480, which
// leaves top at 6420 for the buttons. The list entries are not made here but in Form_Load.
void frmSetVSC::Build() {
    int top = 120;
    for (int f = 1; f <= 3; ++f) {
        platform::Frame& frame = fraField(f);
        frame.SetCaption(kFrameCaptions[f]);
        frame.Move(kFrameLeft, top, kFrameWidth, FrameHeight(f));
        top += FrameHeight(f) + 120;
        const char* const heads[3] = {"Column Name", "Start Byte", f == 2 ? "Timecode Format" : "Length (Bytes)"};
        const int lefts[3] = {kNameLeft, kStartLeft, kSecondLeft};
        for (int h = 0; h < 3; ++h) {
            // Headings are numbered through all frames, three to each: the first of frame 2 is 4.
            platform::Label& l = lblHead((f - 1) * 3 + h + 1);
            l.SetContainer(frame);
            l.SetCaption(heads[h]);
            l.SetFontBold(true);
            l.Move(lefts[h], kHeadTop, h == 2 ? kFormatWidth : kNameWidth, 255);
        }
    }
    for (int field = 1; field <= 9; ++field) {
        platform::Frame& frame = fraField(FrameOfField(field));
        const int row_top = kFirstRowTop + RowInFrame(field) * kRowStep;
        platform::Label& name = lblField(field);
        name.SetContainer(frame);
        name.SetCaption(kFieldNames[field]);
        name.Move(kNameLeft, row_top + 45, kNameWidth, 255);
        platform::ComboBox& start = cmbBP(field);
        start.SetContainer(frame);
        start.SetStyle(platform::ComboStyle::DropdownList);
        start.Move(kStartLeft, row_top, kStartWidth, 315);
        platform::ComboBox& length = cmbLen(field);
        // The time-code fields 3 and 4 keep a length list that is hidden and never filled, so that
        // the index stays equal to the field number.
        if (kLengthLimit[static_cast<size_t>(field)] == 0) {
            length.SetVisible(false);
            continue;
        }
        length.SetContainer(frame);
        length.SetStyle(platform::ComboStyle::DropdownList);
        length.Move(kSecondLeft, row_top, kLengthWidth, 315);
    }
    for (int n = 1; n <= 2; ++n) {
        platform::ComboBox& format = cmbFormat(n);
        // Formats 1 and 2 stand on the same rows as fields 3 and 4, in the column that the hidden
        // length lists leave free.
        format.SetContainer(fraField(2));
        format.SetStyle(platform::ComboStyle::DropdownList);
        format.Move(kSecondLeft, kFirstRowTop + (n - 1) * kRowStep, kFormatWidth, 315);
    }
    // Cancel ends at 6360 + 1680 = 8040, level with the right edge of the frames. The window
    // height of top + 570 leaves 120 twips below the buttons.
    cmdOK.Move(kDialogWidth - 2 * 1800 - 120, top + 60, 1680, 390);
    cmdOK.SetDefault(true);
    cmdCANCEL.Move(kDialogWidth - 1800, top + 60, 1680, 390);
    cmdCANCEL.SetCancel(true);
    MakeSettingsDialogWindow(*this, kDialogWidth, top + 570);
}

// Filling has to come before selecting, because PositionOf checks each value against the number of
// entries.
void frmSetVSC::Form_Load() {
    // The lists are filled each time the dialog opens.
    for (int field = 1; field <= 9; ++field) {
        platform::ComboBox& start = cmbBP(field);
        start.Clear();
        // This entry takes position 0, so that the position of each following entry is the byte
        // number itself.
        start.AddItem("Disabled");
        for (int p = 1; p <= 255; ++p) start.AddItem(std::to_string(p));
        const int limit = kLengthLimit[static_cast<size_t>(field)];
        if (limit == 0) continue;
        platform::ComboBox& length = cmbLen(field);
        length.Clear();
        for (int n = 1; n <= limit; ++n) length.AddItem(std::to_string(n));
    }
    for (int n = 1; n <= 2; ++n) {
        cmbFormat(n).Clear();
        for (const std::string& name : ImportFormatNames(n == 2)) cmbFormat(n).AddItem(name);
    }

    const TextImportSettings& s = settings_.textImport;
    // Both arrays bring the separately named settings into field order, so that one loop can
    // select them.
    const std::array<int16_t, 10> starts = {0,
                                            s.ImportIDStart,
                                            s.ImportDescriptionStart,
                                            s.ImportSOMStart,
                                            s.ImportEOMStart,
                                            s.ImportAgencyStart,
                                            s.ImportTypeStart,
                                            s.ImportTapeStart,
                                            s.ImportStoreRoomStart,
                                            s.ImportBinStart};
    const std::array<int16_t, 10> lengths = {0, s.ImportIDLength, s.ImportDescriptionLength, 0, 0,
                                             s.ImportAgencyLength, s.ImportTypeLength, s.ImportTapeLength,
                                             s.ImportStoreRoomLength, s.ImportBinLength};
    // A stored length of 32 selects position 31. Fields 3 and 4 are skipped, as their length lists
    // are empty.
    for (int field = 1; field <= 9; ++field) {
        cmbBP(field).SetListIndex(PositionOf(cmbBP(field), starts[static_cast<size_t>(field)]));
        if (kLengthLimit[static_cast<size_t>(field)] != 0)
            cmbLen(field).SetListIndex(PositionOf(cmbLen(field), lengths[static_cast<size_t>(field)] - 1));
    }
    cmbFormat(1).SetListIndex(PositionOf(cmbFormat(1), s.ImportSOMFormat));
    cmbFormat(2).SetListIndex(PositionOf(cmbFormat(2), s.ImportEOMFormat));
}

void frmSetVSC::cmdOK_Click() {
    if (save_.Running()) return;
    // Position 0 alone is refused. With no choice shown the position is -1, and the stored start
    // is kept.
    if (cmbBP(1).ListIndex() == 0) {
        // The raised depth keeps the dialog from closing when the message box takes over as the
        // active window; otherwise the edits would be lost.
        platform::OwnBoxScope scope(*this, box_depth_);
        st_.services().MsgBox(kIdStartRequired, platform::MsgButtons::OK, platform::MsgIcon::Critical,
                              st_.Text(kTextWarning));
        return;
    }
    // Starting from the present settings gives the values for lists with no choice. The edits go
    // into this copy, so the settings in force stay untouched until the file is written.
    TextImportSettings s = settings_.textImport;
    s.ImportIDStart = ChosenValue(cmbBP(1), 0, s.ImportIDStart);
    s.ImportDescriptionStart = ChosenValue(cmbBP(2), 0, s.ImportDescriptionStart);
    s.ImportSOMStart = ChosenValue(cmbBP(3), 0, s.ImportSOMStart);
    s.ImportEOMStart = ChosenValue(cmbBP(4), 0, s.ImportEOMStart);
    s.ImportAgencyStart = ChosenValue(cmbBP(5), 0, s.ImportAgencyStart);
    s.ImportTypeStart = ChosenValue(cmbBP(6), 0, s.ImportTypeStart);
    s.ImportTapeStart = ChosenValue(cmbBP(7), 0, s.ImportTapeStart);
    s.ImportStoreRoomStart = ChosenValue(cmbBP(8), 0, s.ImportStoreRoomStart);
    s.ImportBinStart = ChosenValue(cmbBP(9), 0, s.ImportBinStart);
    // From here on the offset is 1, because the first entry of a length list is "1". The fields
    // jump from 2 to 5, as 3 and 4 have a format instead.
    s.ImportIDLength = ChosenValue(cmbLen(1), 1, s.ImportIDLength);
    s.ImportDescriptionLength = ChosenValue(cmbLen(2), 1, s.ImportDescriptionLength);
    s.ImportAgencyLength = ChosenValue(cmbLen(5), 1, s.ImportAgencyLength);
    s.ImportTypeLength = ChosenValue(cmbLen(6), 1, s.ImportTypeLength);
    s.ImportTapeLength = ChosenValue(cmbLen(7), 1, s.ImportTapeLength);
    s.ImportStoreRoomLength = ChosenValue(cmbLen(8), 1, s.ImportStoreRoomLength);
    s.ImportBinLength = ChosenValue(cmbLen(9), 1, s.ImportBinLength);
    s.ImportSOMFormat = ChosenValue(cmbFormat(1), 0, s.ImportSOMFormat);
    s.ImportEOMFormat = ChosenValue(cmbFormat(2), 0, s.ImportEOMFormat);
    // Not written: the settings in use stay those of QVX.INI, and the dialog keeps the choices.
    save_.Start(st_, *this, box_depth_, [s](Settings& all) { all.textImport = s; }, [this](bool open) {
        // When open is false this form may already be destroyed, so nothing of it may be used
        // outside the test.
        if (open) Unload();
    });
}

}  // namespace qvx
