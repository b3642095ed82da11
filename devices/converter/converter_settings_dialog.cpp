/*
 * Builds the converter settings form and carries sixteen tabs of edits between its controls and
 * the settings. The constructor places and captions the controls; Form_Load then fills the lists
 * and shows the stored values. cmdOK_Click reads the controls into a copy, has that copy saved,
 * and only after success replaces the settings in force and tells the listeners. Routes and
 * StoredRoutes give the same four rows as controls and as stored fields, paired by index both when
 * loading and when saving.
 */
#include "devices/converter/converter_settings_dialog.h"

#include <string>
#include <utility>

#include "core/number_reading.h"
#include "core/settings_store.h"
#include "core/text_utils.h"
#include "devices/parts/device_settings_parts.h"
#include "station/dialog_windows.h"
#include "station/station.h"

namespace qvx {

namespace {

// The position here is the stored KV2Type (0, 1, 2, as kModelKv1 to kModelKv3), so the order
// cannot change; the count 3 in Form_Load and the test for position 0 in cmdOK_Click rely on it
// too.
constexpr const char* kModels[] = {"KV 1", "KV 2", "KV 3"};

// A unit's four stored routes, in the order of the tab's rows.
std::array<StoredRoute, 4> StoredRoutes(KV2UnitSettings& k, int unit) {
    const auto i = static_cast<size_t>(unit);
    // This order must match Routes(): loading and saving pair the two arrays by index, so a swap
    // in only one of them would put a route under the wrong row.
    return {{
        {k.KV2SdiSourceRouter[i], k.KV2SdiSourceInput[i], k.KV2SdiSourceName[i]},
        {k.KV2SdiDestinationRouter[i], k.KV2SdiDestinationOutput[i], k.KV2SdiDestinationName[i]},
        {k.KV2CmpSourceRouter[i], k.KV2CmpSourceInput[i], k.KV2CmpSourceName[i]},
        {k.KV2CmpDestinationRouter[i], k.KV2CmpDestinationOutput[i], k.KV2CmpDestinationName[i]},
    }};
}

}  // namespace

frmSetKV2::frmSetKV2(Station& station, Settings& settings)
    : platform::Form(station.desktop(), "frmSetKV2"), st_(station), settings_(settings) {
    LayOutSettingsDialog(*this, "KV1 / KV2 / KV3 Settings", {16200, 6360, 5640, 5880, 12480, 14280}, tab1, cmdOK, "Apply And Save", cmdCANCEL,
                         "Cancel");
    for (int n = 1; n <= kKv2UnitCount; ++n) tab1.SetTabCaption(n - 1, "#" + std::to_string(n));

    for (int n = 1; n <= kKv2UnitCount; ++n) {
        platform::Frame& f1 = frame1(n);
        // Tabs count from 0 and units from 1, so unit 1 sits on tab 0 and unit 16 on tab 15.
        f1.SetContainer(tab1, n - 1);
        f1.SetCaption("KV1 / KV2 / KV3");
        f1.Move(120, 450, 15720, 5070);

        PlaceIn(lblLABEL(n), f1, 240, 375, 1200, 255);
        lblLABEL(n).SetCaption("Label");
        PlaceIn(txtLBL(n), f1, 1440, 330, 4560, 315);
        PlaceIn(chkKL(n), f1, 7080, 345, 1800, 285);
        chkKL(n).SetCaption("Key Lock");

        platform::Frame& f2 = frame2(n);
        PlaceIn(f2, f1, 240, 840, 6600, 2730);
        f2.SetCaption("Network Settings");
        const struct {
            platform::Label& label;
            const char* text;
            platform::Control& field;
            int width;
        } net[] = {
            {lblTYPE(n), "Type", cmbType(n), 1800},     {lblNIC(n), "Network Card", cmbNIC(n), 4440},
            {lblIP(n), "IP Address", txtIP(n), 2160},   {lblPT(n), "Port #", txtPT(n), 900},
            {lblDCN(n), "DCN Address", txtDCN(n), 1440},
        };
        // The five rows start at 405, 855, 1305, 1755 and 2205; the last field ends at 2520,
        // inside the frame's height of 2730.
        int top = 405;
        for (const auto& row : net) {
            PlaceIn(row.label, f2, 240, top + 30, 1500, 255);
            row.label.SetCaption(row.text);
            PlaceIn(row.field, f2, 1800, top, row.width, 315);
            top += 450;
        }
        cmbType(n).SetStyle(platform::ComboStyle::DropdownList);
        cmbNIC(n).SetStyle(platform::ComboStyle::DropdownList);
        txtIP(n).SetMaxLength(15);
        txtPT(n).SetMaxLength(kPortDigits);
        // BuildKV2Frame makes a frame only when the trimmed number has exactly 8 characters.
        txtDCN(n).SetMaxLength(8);

        platform::Frame& f4 = frame4(n);
        PlaceIn(f4, f1, 240, 3720, 6600, 1140);
        f4.SetCaption("Preset Unity");
        PlaceIn(lblPRESET(n), f4, 240, 465, 1500, 255);
        lblPRESET(n).SetCaption("Preset List");
        PlaceIn(cmbPreset(n), f4, 1800, 435, 1800, 315);
        cmbPreset(n).SetStyle(platform::ComboStyle::DropdownList);

        platform::Frame& f3 = frame3(n);
        PlaceIn(f3, f1, 7080, 840, 8400, 4020);
        f3.SetCaption("Router Settings");
        BuildRouteRows(Routes(n), f3, n, {"Router", "Input #", "Output #", "Label"}, lblRTR, lblLBL, lblIN, lblOUT,
                       [](const RouteRow& r) { r.number.SetText("0"); });
    }

    cmdOK.OnClick = [this] { cmdOK_Click(); };
    cmdCANCEL.OnClick = [this] { cmdCANCEL_Click(); };
    OnLoad = [this] { Form_Load(); };
    // The dialog is modeless and closes, unsaved, as soon as another window of the station is
    // activated.
    OnDeactivate = [this] {
        // A message box of the dialog's own can also deactivate it; the depth is then above zero,
        // so the form is not unloaded while cmdOK_Click is still running.
        if (box_depth_ == 0) Unload();
    };
}

void frmSetKV2::Form_Load() {
    const Settings& s = settings_;
    const KV2UnitSettings& k = s.kv2s;
    for (int n = 1; n <= kKv2UnitCount; ++n) {
        const auto i = static_cast<size_t>(n);
        const std::array<RouteRow, 4> routes = Routes(n);
        // The lists are filled before any stored value is shown, because a choice needs its entry
        // to exist.
        FillCardAndRouterLists(cmbNIC(n), routes, s);
        cmbPreset(n).Clear();
        for (int p = 1; p <= 10; ++p) cmbPreset(n).AddItem("Preset " + std::to_string(p));
        cmbType(n).Clear();
        for (const char* m : kModels) cmbType(n).AddItem(m);

        // A stored value with no place in its list (a hand-edited file) shows no choice.
        const auto choose = [](platform::ComboBox& c, int position, int count) {
            c.SetListIndex(position >= 0 && position < count ? position : -1);
        };
        txtLBL(n).SetText(k.KV2Label[i]);
        chkKL(n).SetValue(k.KV2KeyLock[i] ? 1 : 0);
        choose(cmbType(n), k.KV2Type[i], 3);
        // Card and preset are stored from 1, list positions run from 0. A stored 4 selects
        // position 3; a stored 0 becomes -1 and a stored 5 becomes 4, which is outside the count,
        // so both show no choice.
        choose(cmbNIC(n), k.KV2NicCard[i] - 1, 4);
        txtIP(n).SetText(k.KV2IPAddress[i]);
        txtPT(n).SetText(k.KV2Port[i]);
        txtDCN(n).SetText(k.KV2DcnNumber[i]);
        choose(cmbPreset(n), k.KV2PresetUnity[i] - 1, 10);
        const std::array<StoredRoute, 4> stored = StoredRoutes(settings_.kv2s, n);
        for (size_t r = 0; r < 4; ++r) ShowRoute(routes[r], stored[r]);
    }
}

void frmSetKV2::cmdOK_Click() {
    for (int n = 1; n <= kKv2UnitCount; ++n) {
        // A tab with no model chosen gives -1 and passes this test. One KV 1 unit stops the save
        // for all tabs, before anything has been copied.
        if (cmbType(n).ListIndex() == 0) {
            platform::OwnBoxScope scope(*this, box_depth_);
            st_.services().MsgBox("KV1 is not yet supported.  Please check with Tarsel for the latest QVX",
                                  platform::MsgButtons::OK, platform::MsgIcon::Critical, "KV1 Error");
            return;
        }
    }
    // The edits go into a copy; the station takes it only once QVX.INI holds it.
    Settings next = settings_;
    KV2UnitSettings& k = next.kv2s;
    for (int n = 1; n <= kKv2UnitCount; ++n) {
        const auto i = static_cast<size_t>(n);
        k.KV2Label[i] = TrimmedField(txtLBL(n).Text());
        k.KV2KeyLock[i] = chkKL(n).Value() == 1;
        k.KV2Type[i] = static_cast<int16_t>(cmbType(n).ListIndex());
        k.KV2IPAddress[i] = TrimmedField(txtIP(n).Text());
        // The reverse of the shift in Form_Load: position 0 is stored as 1, and no choice (-1) as
        // 0, which loads as no choice again.
        k.KV2NicCard[i] = static_cast<int16_t>(cmbNIC(n).ListIndex() + 1);
        k.KV2Port[i] = TrimmedField(txtPT(n).Text());
        k.KV2DcnNumber[i] = TrimmedField(txtDCN(n).Text());
        k.KV2PresetUnity[i] = static_cast<int16_t>(cmbPreset(n).ListIndex() + 1);
        const std::array<RouteRow, 4> routes = Routes(n);
        const std::array<StoredRoute, 4> stored = StoredRoutes(k, n);
        for (size_t r = 0; r < 4; ++r) ReadRoute(routes[r], stored[r]);
    }
    // Not written: told; the station keeps the settings of QVX.INI, and the dialog its edits.
    bool saved = false;
    {
        platform::OwnBoxScope scope(*this, box_depth_);
        saved = StationSettingsSaved(st_, next);
    }
    if (!saved) return;
    // The new settings go in before the listeners are told, so that a listener reading them finds
    // the saved values. After the move neither next nor k may be read.
    settings_ = std::move(next);
    st_.dialogs().TellSettingsListeners([](SettingsListener& l) { l.DeviceSettingsChanged(); });
    Unload();
}

void frmSetKV2::cmdCANCEL_Click() { Unload(); }

// Pairs the controls of unit n afresh on each call and keeps nothing. The closing flag is true for
// the source rows, which store a router input, and false for the destination rows, which store an
// output.
std::array<RouteRow, 4> frmSetKV2::Routes(int n) {
    return {{
        {lblSDISRC(n), "SDI Source", cmbSDIINRTR(n), txtSDIIN(n), txtLBSDIIN(n), true},
        {lblSDIDES(n), "SDI Destination", cmbSDIOUTRTR(n), txtSDIOUT(n), txtLBSDIOUT(n), false},
        {lblCMPSRC(n), "Composite Source", cmbCMPINRTR(n), txtCMPIN(n), txtLBCMPIN(n), true},
        {lblCMPDES(n), "Composite Destination", cmbCMPOUTRTR(n), txtCMPOUT(n), txtLBCMPOUT(n), false},
    }};
}

}  // namespace qvx
