/*
 * Builds one tab per unit, fills the fields from the station's live settings on load and reads
 * them back on a save. Field edits stay in the controls until then, but a Store As Default
 * download writes straight into the live settings while the dialog is open. Loading therefore
 * takes a snapshot of the stored defaults, and unloading puts it back unless a save has succeeded.
 * The close paths here go through Unload, so the download is stopped and the defaults settled in
 * one place.
 */
#include "devices/procamp/procamp_settings_dialog.h"

#include <string>
#include <utility>

#include "core/number_reading.h"
#include "core/settings_store.h"
#include "core/text_utils.h"
#include "devices/parts/device_settings_fields.h"
#include "devices/parts/device_settings_parts.h"
#include "devices/procamp/procamp_replies.h"
#include "devices/procamp/procamp_subsystem.h"
#include "server_link/id_utilities.h"
#include "station/dialog_windows.h"
#include "station/station.h"

namespace qvx {

namespace {

// A key press handler also receives Backspace as a character, so a filter has to let it through or
// typed text could not be deleted.
constexpr int kBackspace = 8;

bool IsDigit(int k) { return k >= '0' && k <= '9'; }

// The unit's control number is typed in hexadecimal; a refused key becomes 0.
void HexKeys(int& key) {
    // Lower case is folded first, so the test below needs only A..F: 'b' becomes 'B' and is kept,
    // 'g' becomes 0.
    if (key >= 'a' && key <= 'f') key = key - 'a' + 'A';
    if (!IsDigit(key) && !(key >= 'A' && key <= 'F') && key != kBackspace) key = 0;
}

// A unit's four stored routes, in the order of the tab's rows.
std::array<StoredRoute, 4> StoredRoutes(ProcUnitSettings& p, int unit) {
    // The arrays are indexed by unit number, 1..16. The entries refer to the fields of p itself,
    // so ReadRoute in cmdOK_Click writes into whichever settings were passed in.
    const auto i = static_cast<size_t>(unit);
    return {{
        {p.ProcSdiSourceRouter[i], p.ProcSdiSourceInput[i], p.ProcSdiSourceName[i]},
        {p.ProcSdiDestinationRouter[i], p.ProcSdiDestinationOutput[i], p.ProcSdiDestinationName[i]},
        {p.ProcCmpSourceRouter[i], p.ProcCmpSourceInput[i], p.ProcCmpSourceName[i]},
        {p.ProcCmpDestinationRouter[i], p.ProcCmpDestinationOutput[i], p.ProcCmpDestinationName[i]},
    }};
}

}  // namespace

frmSetProc::frmSetProc(Station& station, ProcAmps& procs)
    : platform::Form(station.desktop(), "frmSetProc"),
      st_(station),
      settings_(procs.SettingsToChange()),
      download_(station.loop(), procs.link(), procs.decoder()) {
    LayOutSettingsDialog(*this, st_.Text(419), {16200, 6360, 5640, 5880, 12480, 14280}, tab1, cmdOK, st_.Text(116), cmdCANCEL,
                         st_.Text(117));
    // Tabs count from 0 and units from 1: unit 1 is tab 0 with text 402, unit 16 is tab 15 with
    // text 417.
    for (int n = 1; n <= kProcUnitCount; ++n) tab1.SetTabCaption(n - 1, st_.Text(401 + n));

    for (int n = 1; n <= kProcUnitCount; ++n) {
        platform::Frame& f1 = frame1(n);
        f1.SetContainer(tab1, n - 1);
        f1.SetCaption(st_.Text(418));
        f1.Move(120, 450, 15720, 5070);

        PlaceIn(lblLABEL(n), f1, 240, 375, 1200, 255);
        lblLABEL(n).SetCaption(st_.Text(100));
        PlaceIn(txtLBL(n), f1, 1440, 330, 4560, 315);
        PlaceIn(chkKL(n), f1, 7080, 345, 1800, 285);
        chkKL(n).SetCaption(st_.Text(105));

        platform::Frame& f2 = frame2(n);
        PlaceIn(f2, f1, 240, 840, 6600, 2280);
        f2.SetCaption(st_.Text(101));
        const struct {
            platform::Label& label;
            int text;
            platform::Control& field;
            int width;
        } net[] = {
            {lblNIC(n), 102, cmbNIC(n), 4440}, {lblIP(n), 103, txtIP(n), 2160},
            {lblPT(n), 104, txtPT(n), 900},   {lblDCN(n), 397, txtDCN(n), 1440},
        };
        // Each row lies 450 below the one before (405, 855, 1305, 1755), and its label 30 lower
        // than its field.
        int top = 405;
        for (const auto& row : net) {
            PlaceIn(row.label, f2, 240, top + 30, 1500, 255);
            row.label.SetCaption(st_.Text(row.text));
            PlaceIn(row.field, f2, 1800, top, row.width, 315);
            top += 450;
        }
        cmbNIC(n).SetStyle(platform::ComboStyle::DropdownList);
        txtIP(n).SetMaxLength(15);
        txtPT(n).SetMaxLength(kPortDigits);
        txtDCN(n).SetMaxLength(8);

        platform::Frame& f3 = frame3(n);
        PlaceIn(f3, f1, 7080, 840, 8400, 4020);
        f3.SetCaption(st_.Text(108));
        BuildRouteRows(Routes(n), f3, n, {st_.Text(113), st_.Text(114), st_.Text(115), st_.Text(100)}, lblRTR, lblLBL, lblIN, lblOUT,
                       [](const RouteRow& r) {
            r.number.OnKeyPress = DigitKeys;
            r.name.OnKeyPress = DescriptionKeys;
        });

        PlaceIn(cmdUNITY(n), f1, 240, 3360, 2400, 420);
        cmdUNITY(n).SetCaption(st_.Text(530));
        PlaceIn(prgUNITY(n), f1, 2820, 3480, 4020, 300);
        prgUNITY(n).SetRange(0, 16);

        txtIP(n).OnKeyPress = AddressKeys;
        txtPT(n).OnKeyPress = DigitKeys;
        txtDCN(n).OnKeyPress = HexKeys;
        // The unit number is captured by value, so each button keeps its own after the loop has
        // moved on.
        cmdUNITY(n).OnClick = [this, n] { cmdUNITY_Click(n); };
    }

    cmdOK.OnClick = [this] { cmdOK_Click(); };
    cmdCANCEL.OnClick = [this] { cmdCANCEL_Click(); };
    OnLoad = [this] { Form_Load(); };
    OnUnload = [this](int&) { Form_Unload(); };
    // The dialog is modeless and closes, unsaved, as soon as another window of the station is
    // activated.
    OnDeactivate = [this] {
        // A message box of the dialog's own deactivates it too. Without the depth test, the box
        // that reports a failed save would close the dialog and lose the edits it is meant to
        // keep.
        if (box_depth_ == 0) Unload();
    };

    download_.OnProgress = [this](int replies) {
        // The unit is checked because the progress bars exist for 1..16 only.
        const int unit = download_.Unit();
        if (unit >= 1 && unit <= kProcUnitCount) prgUNITY(unit).SetValue(replies);
    };
    download_.OnEnd = [this] {
        const int unit = download_.Unit();
        if (unit >= 1 && unit <= kProcUnitCount) prgUNITY(unit).SetValue(0);
    };
}

// A dialog destroyed without having been unloaded still ends its download here, before the members
// go. After a normal unload this is a second Stop.
frmSetProc::~frmSetProc() { download_.Stop(); }

void frmSetProc::Form_Load() {
    const Settings& s = settings_;
    const ProcUnitSettings& p = s.procs;
    for (int n = 1; n <= kProcUnitCount; ++n) {
        const auto i = static_cast<size_t>(n);
        const std::array<RouteRow, 4> routes = Routes(n);
        // The lists are filled before a choice is made in them, because a list index needs its
        // entry to be there.
        FillCardAndRouterLists(cmbNIC(n), routes, s);
        txtLBL(n).SetText(p.ProcLabel[i]);
        chkKL(n).SetValue(p.ProcKeyLock[i] ? 1 : 0);
        // A card or router outside the lists (a hand-edited file) shows no choice.
        cmbNIC(n).SetListIndex(p.ProcNicCard[i] >= 1 && p.ProcNicCard[i] <= 4 ? p.ProcNicCard[i] - 1 : -1);
        txtIP(n).SetText(p.ProcIPAddress[i]);
        txtPT(n).SetText(p.ProcPort[i]);
        txtDCN(n).SetText(p.ProcDcnNumber[i]);
        // Row r of the tab and entry r of the stored routes are paired by position alone, so
        // Routes and StoredRoutes must keep the same order.
        const std::array<StoredRoute, 4> stored = StoredRoutes(settings_.procs, n);
        for (size_t r = 0; r < 4; ++r) ShowRoute(routes[r], stored[r]);
        prgUNITY(n).SetValue(0);
        for (int k = 0; k < kProcSettingCount; ++k)
            defaults_before_[i][static_cast<size_t>(k)] = ProcDefault(settings_.procs, n, static_cast<ProcSetting>(k));
    }
}

void frmSetProc::cmdOK_Click() {
    // The edits go into a copy; the station takes it only once QVX.INI holds it.
    Settings next = settings_;
    // The copy also carries the defaults downloaded since the dialog was loaded, so a save writes
    // them to the file with the edits.
    ProcUnitSettings& p = next.procs;
    for (int n = 1; n <= kProcUnitCount; ++n) {
        const auto i = static_cast<size_t>(n);
        p.ProcLabel[i] = TrimmedField(txtLBL(n).Text());
        p.ProcKeyLock[i] = chkKL(n).Value() == 1;
        // List entry 0 is card 1, so entry 2 is stored as card 3. With no choice the index is -1
        // and 0 is stored, which also replaces a card number outside 1..4 that the list could not
        // show.
        p.ProcNicCard[i] = static_cast<int16_t>(cmbNIC(n).ListIndex() + 1);
        p.ProcIPAddress[i] = TrimmedField(txtIP(n).Text());
        p.ProcPort[i] = TrimmedField(txtPT(n).Text());
        p.ProcDcnNumber[i] = TrimmedField(txtDCN(n).Text());
        const std::array<RouteRow, 4> routes = Routes(n);
        // Taken from the copy, not from settings_: the routes read below must not reach the live
        // settings before the file is written.
        const std::array<StoredRoute, 4> stored = StoredRoutes(p, n);
        for (size_t r = 0; r < 4; ++r) ReadRoute(routes[r], stored[r]);
    }
    // A file that cannot be written is told; the station keeps the settings of QVX.INI, and the
    // dialog stays open with its edits.
    bool saved = false;
    {
        // Counts as a box of the dialog's own for as long as the save runs, so OnDeactivate leaves
        // the dialog open if an error is shown.
        platform::OwnBoxScope scope(*this, box_depth_);
        saved = StationSettingsSaved(st_, next);
    }
    if (!saved) return;
    // Assigned into the object the reference names, so the reply decoder, which refers to its
    // procs part, sees the new values without being rebuilt. The listeners are told afterwards
    // because they may read the settings at once.
    settings_ = std::move(next);
    st_.dialogs().TellSettingsListeners([](SettingsListener& l) { l.DeviceSettingsChanged(); });
    // Must be set before Unload, whose handler would otherwise put the old defaults back over the
    // ones just saved.
    keep_defaults_ = true;
    Unload();
}

void frmSetProc::cmdCANCEL_Click() { Unload(); }

// Pairs a unit's controls with their captions, in the order SDI source, SDI destination, CMP
// source, CMP destination. The last value is true for a source row, which holds a router input,
// and false for a destination row, which holds an output.
std::array<RouteRow, 4> frmSetProc::Routes(int n) {
    return {{
        {lblSDISRC(n), st_.Text(398), cmbSDIINRTR(n), txtSDIIN(n), txtLBSDIIN(n), true},
        {lblSDIDES(n), st_.Text(400), cmbSDIOUTRTR(n), txtSDIOUT(n), txtLBSDIOUT(n), false},
        {lblCMPSRC(n), st_.Text(399), cmbCMPINRTR(n), txtCMPIN(n), txtLBCMPIN(n), true},
        {lblCMPDES(n), st_.Text(401), cmbCMPOUTRTR(n), txtCMPOUT(n), txtLBCMPOUT(n), false},
    }};
}

void frmSetProc::cmdUNITY_Click(int unit) {
    // One download serves all the tabs, so a press on any unit's button is ignored while another
    // unit is still being read.
    if (unit < 1 || unit > kProcUnitCount || download_.Running()) return;
    prgUNITY(unit).SetValue(0);
    // The tag tells the decoder where the answers go: 11..26 stand for the stored defaults of
    // units 1..16, so unit 3 uses 13.
    download_.Start(unit, StoreDefaultTag(unit));
}

void frmSetProc::Form_Unload() {
    // The download is stopped before the defaults are restored. In the other order, an answer
    // arriving late could overwrite a default that had just been put back.
    download_.Stop();
    if (!keep_defaults_) RestoreDefaults();
}

// Puts back the defaults of every unit, not just the downloaded ones, so nothing has to record
// which units were read. Values pass through the same form as in Form_Load, where an on/off
// setting is -1 or 0.
void frmSetProc::RestoreDefaults() {
    for (int n = 1; n <= kProcUnitCount; ++n)
        for (int k = 0; k < kProcSettingCount; ++k)
            SetProcDefault(settings_.procs, n, static_cast<ProcSetting>(k),
                           defaults_before_[static_cast<size_t>(n)][static_cast<size_t>(k)]);
}

}  // namespace qvx
