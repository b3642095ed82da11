/*
 * Edits a group of feature settings through text boxes and labels that act as a working copy.
 * Form_Load fills the controls from the station's settings, and changes then stay in the controls,
 * so Cancel has nothing to undo. cmdOK_Click copies them into the live settings and saves; if the
 * save fails the old settings are put back and the dialog stays open, otherwise the user-field
 * lists are loaded again and the dialog closes.
 */
#include "panels/fast_subclip_settings.h"

#include <optional>

#include "core/settings.h"
#include "core/timecode.h"
#include "core/text_utils.h"
#include "platform/services.h"
#include "settings_ui/settings_dialogs.h"
#include "station/station.h"
#include "station/station_roles.h"

namespace qvx {

namespace {

// Rows are 390 apart and their boxes 315 high, which leaves a gap of 75. Build also derives the
// height of Frame1 and everything below it from this step.
constexpr int kRowStep = 390;

}  // namespace

frmSetFastSubClip::frmSetFastSubClip(Station& station, const PanelLink& server)
    : platform::Form(station.desktop(), "frmSetFastSubClip"), st_(station), server_(server) {
    SetCaption("Fast SubClip Tool Settings");
    Build();
    for (int n = 1; n <= 8; ++n) {
        txtSOM(n).SetText(std::string(kEmptyTimecode));
        txtEOM(n).SetText(std::string(kEmptyTimecode));
        // Each field wraps a box that already exists, and slot 0 stays null so that indexes match
        // the control numbers. Row 3, for example, uses slot 3 for its SOM box and slot 11 for its
        // EOM box.
        fields_[static_cast<size_t>(n)] = std::make_unique<TimecodeField>(st_, server_, txtSOM(n));
        fields_[static_cast<size_t>(n + 8)] = std::make_unique<TimecodeField>(st_, server_, txtEOM(n));
    }
    txtAltIn.SetText(std::string(kEmptyTimecode));
    txtAltOut.SetText(std::string(kEmptyTimecode));
    fields_[17] = std::make_unique<TimecodeField>(st_, server_, txtAltIn);
    fields_[18] = std::make_unique<TimecodeField>(st_, server_, txtAltOut);

    OnLoad = [this] { Form_Load(); };
    // Shares box_depth_ with the scope in cmdOK_Click, so that a box raised during the save can be
    // told from the operator leaving the dialog.
    CloseOnDeactivate(*this, box_depth_);
    for (int k = 1; k <= 4; ++k) cmdUDFFile(k).OnClick = [this, k] { cmdUDFFile_Click(k); };
    cmdOK.OnClick = [this] { cmdOK_Click(); };
    cmdCancel.OnClick = [this] { Unload(); };
}

void frmSetFastSubClip::Build() {
    // Frame 1: the eight buttons' offsets; frame 2 beside it: the Alt offsets; frame 3 below both:
    // the user-field files.
    Frame1.Move(120, 120, 4080, 600 + 8 * kRowStep + 120);
    const char* const heads[3] = {"Button", "-SOM Frames", "+EOM Frames"};
    const int lefts[3] = {240, 1200, 2640};
    for (int h = 1; h <= 3; ++h) {
        lblHead(h).SetCaption(heads[h - 1]);
        lblHead(h).SetFontBold(true);
        lblHead(h).Move(lefts[h - 1], 300, 1320, 255);
    }
    static const char* const kNames[9] = {"", "Sub A", "Sub B", "Sub C", "Sub D", "Sub E", "Sub F", "Sub G", "Sub H"};
    for (int n = 1; n <= 8; ++n) {
        const int top = 600 + (n - 1) * kRowStep;
        lblSub(n).SetCaption(kNames[n]);
        lblSub(n).Move(240, top + 30, 900, 255);
        txtSOM(n).Move(1200, top, 1320, 315);
        // Eleven characters are exactly one time code with its separators, as in 00:00:00;00.
        txtSOM(n).SetMaxLength(11);
        txtEOM(n).Move(2640, top, 1320, 315);
        txtEOM(n).SetMaxLength(11);
    }

    Frame2.Move(4320, 120, 3600, 1380);
    lblAltIn.SetCaption("Alt Goto In Minus");
    lblAltIn.Move(240, 390, 1800, 255);
    txtAltIn.Move(2100, 360, 1320, 315);
    txtAltIn.SetMaxLength(11);
    lblAltOut.SetCaption("Alt Goto Out Minus");
    lblAltOut.Move(240, 390 + 480, 1800, 255);
    txtAltOut.Move(2100, 360 + 480, 1320, 315);
    txtAltOut.SetMaxLength(11);

    // The top of Frame1, its height and a gap of 120: 120 + 3840 + 120 = 4080. A change to the
    // height of Frame1 above must be repeated here, or the frames overlap or drift apart.
    const int frame3_top = 120 + 600 + 8 * kRowStep + 120 + 120;
    Frame3.Move(120, frame3_top, 7800, 360 + 4 * 450 + 120);
    for (int k = 1; k <= 4; ++k) {
        const int top = 360 + (k - 1) * 450;
        lblUDF(k).SetCaption("UDF-" + std::to_string(k));
        lblUDF(k).Move(240, top + 45, 720, 255);
        lblUDFFile(k).SetBorderStyle(1);
        lblUDFFile(k).SetBackColor(platform::kWhite);
        lblUDFFile(k).Move(1020, top, 5400, 315);
        cmdUDFFile(k).SetCaption("Change");
        cmdUDFFile(k).Move(6540, top - 15, 1080, 345);
    }
    const int buttons_top = frame3_top + 360 + 4 * 450 + 120 + 120;
    // Both buttons are placed back from 7920, the right edge of Frame2 and Frame3: OK starts at
    // 4440 and Cancel at 6240, with 120 between them.
    cmdOK.Move(7920 - 2 * 1680 - 120, buttons_top, 1680, 390);
    cmdOK.SetDefault(true);
    cmdCancel.Move(7920 - 1680, buttons_top, 1680, 390);
    cmdCancel.SetCancel(true);
    MakeSettingsDialogWindow(*this, 8040, buttons_top + 510);
}

void frmSetFastSubClip::Form_Load() {
    const FeatureSettings& f = st_.settings().features;
    for (int n = 1; n <= 8; ++n) {
        fields_[static_cast<size_t>(n)]->Set(f.FastSubClipInOffsets[static_cast<size_t>(n)]);
        fields_[static_cast<size_t>(n + 8)]->Set(f.FastSubClipOutOffsets[static_cast<size_t>(n)]);
    }
    for (int k = 1; k <= 4; ++k) lblUDFFile(k).SetCaption(f.UdfFileNames[static_cast<size_t>(k)]);
    fields_[17]->Set(f.AltGotoInMinus);
    fields_[18]->Set(f.AltGotoOutMinus);
}

void frmSetFastSubClip::cmdUDFFile_Click(int file) {
    if (file < 1 || file > 4) return;
    platform::FileDialogRequest request;
    request.title = "Open User Field Text File";
    request.filter = "UDF TXT File (*.txt)|*.txt";
    request.file_name = lblUDFFile(file).Caption();
    // A name typed for a file that is not there yet is taken.
    request.file_must_exist = false;
    const std::optional<std::string> chosen = st_.services().OpenFileDialog(request);
    // A cancelled dialog or an empty name keeps the old file. Only the label changes here; the
    // setting follows in cmdOK_Click.
    if (chosen && !chosen->empty()) lblUDFFile(file).SetCaption(*chosen);
}

void frmSetFastSubClip::cmdOK_Click() {
    FeatureSettings& f = st_.settings().features;
    // f refers to the live settings, so this full copy has to be taken before the first
    // assignment. With an offset changed from 00:00:05;00 to 00:00:10;00 and a failed save, the
    // setting returns to 00:00:05;00 while the box still shows 00:00:10;00.
    const FeatureSettings before = f;
    for (int n = 1; n <= 8; ++n) {
        f.FastSubClipInOffsets[static_cast<size_t>(n)] = std::string(Trim(txtSOM(n).Text()));
        f.FastSubClipOutOffsets[static_cast<size_t>(n)] = std::string(Trim(txtEOM(n).Text()));
    }
    for (int k = 1; k <= 4; ++k) f.UdfFileNames[static_cast<size_t>(k)] = std::string(Trim(lblUDFFile(k).Caption()));
    f.AltGotoInMinus = std::string(Trim(txtAltIn.Text()));
    f.AltGotoOutMinus = std::string(Trim(txtAltOut.Text()));
    // Not written: the tool keeps the settings of QVX.INI, and the dialog its edits.
    bool saved = false;
    {
        platform::OwnBoxScope scope(*this, box_depth_);
        saved = SaveStationSettings(st_, [&] { f = before; });
    }
    if (!saved) return;
    // Runs only after a successful save, when the new file names are already in the settings;
    // without the role the step is skipped.
    if (UserFieldLists* lists = st_.roles().Find<UserFieldLists>()) lists->LoadUdfLists();
    Unload();
}

}  // namespace qvx
