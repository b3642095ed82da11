/*
 * Lays out a tabbed form, fills it from the settings in force and carries the edits back when they
 * are accepted. The constructor places the controls and wires the handlers; Form_Load puts the
 * values in. cmdOK_Click reads every tab into a copy of the settings, saves that copy, then moves
 * it over the shared object and tells the listeners. Routers and network cards count from 1 in the
 * settings and control arrays, while tabs and list positions count from 0.
 */
#include "devices/router/router_settings_dialog.h"

#include <string>
#include <utility>

#include "core/settings.h"
#include "devices/parts/device_settings_fields.h"
#include "devices/parts/device_settings_parts.h"
#include "station/dialog_windows.h"
#include "station/station.h"

namespace qvx {

namespace {

// Cards 1 to 4 of NetworkCardIp are offered for each router, and the same number bounds the stored
// choice shown in the list.
constexpr int kCards = 4;

// Router n lands at position n - 1. The names come from the stored settings and not from the label
// boxes, so a label edited on a router tab does not show in these lists before the dialog is
// loaded again after a save.
void FillRouterList(platform::ComboBox& list, const RouterSettings& r) {
    list.Clear();
    for (int n = 1; n <= kRouterCount; ++n) list.AddItem(r.RTRLabel[static_cast<size_t>(n)]);
}

}  // namespace

// The settings are held by reference and written on a successful save, so the object must outlive
// the dialog.
frmSetRTR::frmSetRTR(Station& station, Settings& settings)
    : platform::Form(station.desktop(), "frmSetRTR"), st_(station), settings_(settings) {
    LayOutSettingsDialog(*this, st_.Text(108), {9600, 4680, 3900, 4170, 5970, 7785}, tab1, cmdOK, st_.Text(116),
                         cmdCancel, st_.Text(117));

    // Router 3, for example, takes text 173 and sits on tab 2.
    for (int r = 1; r <= kRouterCount; ++r) {
        const std::string router = st_.Text(170 + r);
        tab1.SetTabCaption(r - 1, router);
        platform::Frame& f1 = frame1(r);
        PlaceIn(f1, tab1, r - 1, 120, 450, 9120, 3330);
        f1.SetCaption(router);

        PlaceFieldRow(lbl1(r), txtLB(r), f1, 240, 1140, 330, 840, 3960);
        lbl1(r).SetCaption(st_.Text(100));
        PlaceIn(chkKL(r), f1, 5400, 345, 2400, 285);
        chkKL(r).SetCaption("Key Lock");

        // The router at its device server.
        platform::Frame& f2 = frame2(r);
        PlaceIn(f2, f1, 240, 840, 8640, 2250);
        f2.SetCaption(st_.Text(101));
        PlaceNetworkRows(f2, {{lbl2(r), st_.Text(102), cmbNIC(r), 3000},
                              {lbl3(r), st_.Text(103), txtIP(r), 2160},
                              {lbl4(r), st_.Text(104), txtPT(r), 900},
                              {lbl5(r), st_.Text(119), cmbNUM(r), 900}});
        StyleAddressFields(cmbNIC(r), txtIP(r), txtPT(r), cmbNUM(r));
        txtIP(r).OnKeyPress = AddressKeys;
        txtPT(r).OnKeyPress = DigitKeys;
    }

    // The Monitor tab: the test-centre monitor's output, and the QC server's destination beside it.
    PlaceIn(frameMON, tab1, kMonitorTab, 120, 450, 4440, 3330);
    PlaceIn(frameQC, tab1, kMonitorTab, 4680, 450, 4560, 3330);
    // Pairs the matching controls of the two frames so that one loop places both. The entries are
    // references to members, so the table itself need not outlast the constructor.
    const struct {
        platform::Frame& frame;
        platform::CheckBox& enable;
        platform::Label& router_label;
        platform::ComboBox& router;
        platform::Label& output_label;
        platform::TextBox& output;
        platform::Label& name_label;
        platform::TextBox& name;
    } destinations[] = {
        {frameMON, chkMONEN, lblRouter, cmbDES, lblOUTPUT, txtOUT, lblLABEL, txtDESLB},
        {frameQC, chkQCMONEN, lblQCRouter, cmbQCDes, lblQCOutput, txtQCOut, lblQCLabel, txtQCDesLB},
    };
    // Positions count from the control's own frame, which is why both halves can use the same
    // numbers.
    for (const auto& d : destinations) {
        PlaceIn(d.enable, d.frame, 240, 405, 3960, 285);
        PlaceFieldRow(d.router_label, d.router, d.frame, 240, 1200, 840, 900, 3000);
        PlaceFieldRow(d.output_label, d.output, d.frame, 240, 1200, 1290, 900, 900);
        PlaceFieldRow(d.name_label, d.name, d.frame, 240, 1200, 1740, 900, 1800);
    }
    // The QC controls that carry a caption get it in their declarations, so the monitor's half
    // alone is captioned here.
    frameMON.SetCaption(st_.Text(508));
    chkMONEN.SetCaption(st_.Text(509));
    lblRouter.SetCaption(st_.Text(113));
    lblOUTPUT.SetCaption(st_.Text(115));
    lblLABEL.SetCaption(st_.Text(100));
    txtOUT.SetMaxLength(5);
    txtOUT.OnKeyPress = DigitKeys;
    txtDESLB.OnKeyPress = DescriptionKeys;

    cmdOK.OnClick = [this] { cmdOK_Click(); };
    cmdCancel.OnClick = [this] { cmdCancel_Click(); };
    OnLoad = [this] { Form_Load(); };
    // The dialog is modeless and closes, unsaved, as soon as another window of the station is
    // activated.
    OnDeactivate = [this] {
        // A box raised by the dialog's own save also deactivates it. Without this test that box
        // would close the dialog and lose the edits while cmdOK_Click is still running.
        if (box_depth_ == 0) Unload();
    };
}

// Each list is cleared and filled before its stored value is shown, because a position can be
// chosen only among items that exist.
void frmSetRTR::Form_Load() {
    const Settings& s = settings_;
    const RouterSettings& rs = s.routers;
    for (int r = 1; r <= kRouterCount; ++r) {
        const auto i = static_cast<size_t>(r);
        cmbNIC(r).Clear();
        for (int card = 1; card <= kCards; ++card) cmbNIC(r).AddItem(s.general.NetworkCardIp[static_cast<size_t>(card)]);
        cmbNUM(r).Clear();
        for (int n = 1; n <= kRouterCount; ++n) cmbNUM(r).AddItem(std::to_string(n));

        txtLB(r).SetText(rs.RTRLabel[i]);
        chkKL(r).SetValue(rs.RTRKeyLock[i] ? 1 : 0);
        ShowListValue(cmbNIC(r), rs.RTRNicCard[i], kCards);
        txtIP(r).SetText(rs.RTRIPAddress[i]);
        txtPT(r).SetText(rs.RTRPort[i]);
        ShowListValue(cmbNUM(r), rs.RTRNumber[i], kRouterCount);
    }
    tab1.SetTabCaption(kMonitorTab, st_.Text(510));

    const TestCenterSettings& tc = s.testCenter;
    FillRouterList(cmbDES, rs);
    chkMONEN.SetValue(tc.TestCenterAutoEnabled ? 1 : 0);
    ShowListValue(cmbDES, tc.TestCenterRouter, kRouterCount);
    txtOUT.SetText(std::to_string(tc.TestCenterOutput));
    txtDESLB.SetText(tc.TestCenterOutputName);

    const GeneralSettings& g = s.general;
    FillRouterList(cmbQCDes, rs);
    chkQCMONEN.SetValue(g.QCRouterEnabled ? 1 : 0);
    ShowListValue(cmbQCDes, g.QCRouterNumber, kRouterCount);
    txtQCOut.SetText(std::to_string(g.QCRouterOutput));
    txtQCDesLB.SetText(g.QCRouterOutputLabel);
}

void frmSetRTR::cmdOK_Click() {
    // The edits go into a copy; the station takes it only once QVX.INI holds it.
    Settings s = settings_;
    RouterSettings& rs = s.routers;
    for (int r = 1; r <= kRouterCount; ++r) {
        const auto i = static_cast<size_t>(r);
        // Stray blanks around a router's label, address or port are dropped here, unlike the two
        // destination labels further down.
        rs.RTRLabel[i] = TrimmedField(txtLB(r).Text());
        rs.RTRKeyLock[i] = chkKL(r).Value() == 1;
        rs.RTRNicCard[i] = ListValue(cmbNIC(r), rs.RTRNicCard[i]);
        rs.RTRIPAddress[i] = TrimmedField(txtIP(r).Text());
        rs.RTRPort[i] = TrimmedField(txtPT(r).Text());
        rs.RTRNumber[i] = ListValue(cmbNUM(r), rs.RTRNumber[i]);
    }
    // The test-centre label goes into router takes as typed, blanks and all; the outputs are
    // whole numbers, 0 for an empty or unreadable field.
    TestCenterSettings& tc = s.testCenter;
    tc.TestCenterAutoEnabled = chkMONEN.Value() == 1;
    tc.TestCenterRouter = ListValue(cmbDES, tc.TestCenterRouter);
    tc.TestCenterOutput = NumberField(txtOUT.Text());
    tc.TestCenterOutputName = txtDESLB.Text();

    GeneralSettings& g = s.general;
    g.QCRouterEnabled = chkQCMONEN.Value() == 1;
    g.QCRouterNumber = ListValue(cmbQCDes, g.QCRouterNumber);
    g.QCRouterOutput = NumberField(txtQCOut.Text());
    // Kept untrimmed, like the test-centre label.
    g.QCRouterOutputLabel = txtQCDesLB.Text();

    // Not written: the station keeps the settings of QVX.INI, and the dialog its edits.
    bool saved = false;
    {
        // The inner block ends the scope as soon as the save returns, so the count covers the
        // save's boxes and nothing after them.
        platform::OwnBoxScope scope(*this, box_depth_);
        saved = StationSettingsSaved(st_, s);
    }
    if (!saved) return;
    // Replaces the whole settings object. Sections without controls here keep the values copied at
    // the start of the click.
    settings_ = std::move(s);
    // Listeners read the shared settings, as the take panel does for its labels and key lock, so
    // they are told after the move; earlier they would show the old values.
    st_.dialogs().TellSettingsListeners([](SettingsListener& l) { l.DeviceSettingsChanged(); });
    Unload();
}

// Nothing has to be undone, because the edits stay in the controls until cmdOK_Click copies them.
void frmSetRTR::cmdCancel_Click() { Unload(); }

}  // namespace qvx
