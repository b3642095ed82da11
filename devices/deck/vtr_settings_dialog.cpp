/*
 * Builds one tab of fields per tape deck, fills the fields from the live settings and, on OK,
 * reads them back into a copy. The copy replaces the live settings only after the save has
 * succeeded; then the VTR panels and the settings listeners are told, and the dialog closes. The
 * constructor places the controls and hooks up the handlers, while the values arrive later through
 * Form_Load. Controls and settings are both indexed by deck number from 1, the tabs from 0.
 */
#include "devices/deck/vtr_settings_dialog.h"

#include <string>
#include <utility>

#include "core/settings.h"
#include "core/text_utils.h"
#include "device_link/device_link.h"
#include "device_link/device_roles.h"
#include "device_link/device_window_site.h"
#include "devices/parts/device_settings_parts.h"
#include "station/dialog_windows.h"
#include "station/station.h"

namespace qvx {

namespace {

// How many entries of NetworkCardIp, from 1 up, each deck's card list offers; ShowListValue gets
// the same number, so list and limit must change together.
constexpr int kCards = 4;
constexpr const char* kNoPreRoll = "00:00:00;00";

}  // namespace

// Every tab is laid out here, once. Nothing is read from the deck settings yet, so the pre-roll
// boxes made below are ready when Form_Load puts the stored values in.
frmSetVTR::frmSetVTR(Station& station, DeviceWindowSite& devices)
    : platform::Form(station.desktop(), "frmSetVTR"), st_(station), settings_(devices.SettingsToChange()) {
    LayOutSettingsDialog(*this, st_.Text(109), {15360, 5220, 4440, 4710, 11730, 13545}, tab1, cmdOK, st_.Text(116),
                         cmdCancel, st_.Text(117));

    // A reference to the setting itself and not a local copy: should a TimecodeBox hold on to what
    // it is given, that still exists after the constructor returns.
    const bool& pal = settings_.general.VideoStandardPal;
    for (int n = 1; n <= kVtrCount; ++n) {
        // Deck 1 takes text 131 and tab 0, deck 2 text 132 and tab 1, and so on.
        const std::string deck = st_.Text(130 + n);
        tab1.SetTabCaption(n - 1, deck);
        platform::Frame& f1 = frame1(n);
        f1.SetContainer(tab1, n - 1);
        f1.SetCaption(deck);
        f1.Move(120, 450, 14880, 3870);

        PlaceFieldRow(lbl1(n), txtLB(n), f1, 240, 1140, 330, 840, 3960);
        lbl1(n).SetCaption(st_.Text(100));
        PlaceIn(chkKL(n), f1, 6840, 345, 2400, 285);
        chkKL(n).SetCaption(st_.Text(105));

        // The deck at its device server.
        platform::Frame& f2 = frame2(n);
        PlaceIn(f2, f1, 240, 840, 6360, 2790);
        f2.SetCaption(st_.Text(101));
        PlaceNetworkRows(f2, {{lbl2(n), st_.Text(102), cmbNIC(n), 3600},
                              {lbl3(n), st_.Text(103), txtIP(n), 2160},
                              {lbl4(n), st_.Text(104), txtPT(n), 900},
                              {lbl5(n), st_.Text(106), cmbNUM(n), 900},
                              {lbl14(n), st_.Text(107), txtTC(n), 1440}});
        StyleAddressFields(cmbNIC(n), txtIP(n), txtPT(n), cmbNUM(n));
        // Element 0 of pre_roll_ stays null, because decks count from 1.
        pre_roll_[static_cast<size_t>(n)] = std::make_unique<TimecodeBox>(txtTC(n), pal, kNoPreRoll);

        // Where the deck sits on the routers: the input its output reaches, the output that feeds it.
        platform::Frame& f3 = frame3(n);
        PlaceIn(f3, f1, 6840, 840, 7800, 2790);
        f3.SetCaption(st_.Text(108));
        // The two directions have the same fields, so each is one row of this table and the loop
        // below places both. The rows hold references to this deck's controls and live only for
        // this pass.
        const struct {
            platform::Label& heading;
            int heading_text;
            platform::Label& router_label;
            platform::ComboBox& router;
            platform::Label& number_label;
            int number_text;
            platform::TextBox& number;
            platform::Label& name_label;
            platform::TextBox& name;
        } routes[] = {
            {lbl6(n), 111, lbl7(n), cmbSRC(n), lbl8(n), 114, txtIN(n), lbl9(n), txtSRCLB(n)},
            {lbl10(n), 112, lbl11(n), cmbDES(n), lbl12(n), 115, txtOUT(n), lbl13(n), txtDESLB(n)},
        };
        // The source block starts at 330 and the destination block at 1530. Within a block the
        // router list lies 330 below the start and the number and name 750 below, so the second
        // block has them at 1860 and 2280, inside the frame's height of 2790.
        int top = 330;
        for (const auto& r : routes) {
            PlaceIn(r.heading, f3, 240, top, 3000, 255);
            r.heading.SetCaption(st_.Text(r.heading_text));
            r.heading.SetFontBold(true);
            PlaceFieldRow(r.router_label, r.router, f3, 240, 1200, top + 330, 900, 5400);
            r.router_label.SetCaption(st_.Text(113));
            r.router.SetStyle(platform::ComboStyle::DropdownList);
            PlaceFieldRow(r.number_label, r.number, f3, 240, 1200, top + 750, 900, 900);
            r.number_label.SetCaption(st_.Text(r.number_text));
            // Four characters end a typed number at 9999, which fits even a 16-bit field.
            r.number.SetMaxLength(4);
            r.number.SetText("0");
            r.number.OnKeyPress = DigitKeys;
            PlaceFieldRow(r.name_label, r.name, f3, 2460, 3120, top + 750, 600, 1500);
            r.name_label.SetCaption(st_.Text(100));
            r.name.SetMaxLength(8);
            r.name.OnKeyPress = DescriptionKeys;
            top += 1200;
        }

        txtIP(n).OnKeyPress = AddressKeys;
        txtPT(n).OnKeyPress = DigitKeys;
    }

    cmdOK.OnClick = [this] { cmdOK_Click(); };
    cmdCancel.OnClick = [this] { cmdCancel_Click(); };
    OnLoad = [this] { Form_Load(); };
    // The dialog is modeless and closes, unsaved, as soon as another window of the station is
    // activated.
    OnDeactivate = [this] {
        // A message box of the dialog's own deactivates it too. While cmdOK_Click saves,
        // box_depth_ is above 0 and the dialog stays, so the edits survive a save that fails.
        if (box_depth_ == 0) Unload();
    };
}

frmSetVTR::~frmSetVTR() = default;

// Each list is emptied and filled before ShowListValue selects in it, since a value can only be
// shown among entries that are there. Clearing first also keeps a second load from doubling them.
void frmSetVTR::Form_Load() {
    const Settings& s = settings_;
    const VTRSettings& v = s.vtrs;
    for (int n = 1; n <= kVtrCount; ++n) {
        const auto i = static_cast<size_t>(n);
        cmbNIC(n).Clear();
        // Entries go in by rising number from 1, so card 1 is the first entry; the deck numbers
        // and routers below follow the same order.
        for (int card = 1; card <= kCards; ++card) cmbNIC(n).AddItem(s.general.NetworkCardIp[static_cast<size_t>(card)]);
        cmbNUM(n).Clear();
        for (int d = 1; d <= kVtrCount; ++d) cmbNUM(n).AddItem(std::to_string(d));
        for (platform::ComboBox* routers : {&cmbSRC(n), &cmbDES(n)}) {
            routers->Clear();
            for (int r = 1; r <= kRouterCount; ++r) routers->AddItem(s.routers.RTRLabel[static_cast<size_t>(r)]);
        }

        txtLB(n).SetText(v.VTRLabel[i]);
        chkKL(n).SetValue(v.VTRKeyLock[i] ? 1 : 0);
        ShowListValue(cmbNIC(n), v.VTRNicCard[i], kCards);
        txtIP(n).SetText(v.VTRIPAddress[i]);
        txtPT(n).SetText(v.VTRPort[i]);
        ShowListValue(cmbNUM(n), v.VTRNumber[i], kVtrCount);
        // A blank pre-roll shows (and is saved as) no pre-roll at all.
        if (!Trim(v.VTRPreRoll[i]).empty()) pre_roll_[i]->Show(v.VTRPreRoll[i]);
        ShowListValue(cmbSRC(n), v.VTRSourceRouter[i], kRouterCount);
        txtIN(n).SetText(std::to_string(v.VTRSourceInput[i]));
        txtSRCLB(n).SetText(v.VTRSourceName[i]);
        ShowListValue(cmbDES(n), v.VTRDestinationRouter[i], kRouterCount);
        txtOUT(n).SetText(std::to_string(v.VTRDestinationOutput[i]));
        txtDESLB(n).SetText(v.VTRDestinationName[i]);
    }
}

// Reads every tab, not just the one in front. A failed save returns early and leaves both the live
// settings and the typed fields as they were.
void frmSetVTR::cmdOK_Click() {
    // The edits go into a copy; the station takes it only once QVX.INI holds it.
    Settings next = settings_;
    // The copy also carries the settings this dialog does not show, so they are saved with their
    // present values.
    VTRSettings& v = next.vtrs;
    for (int n = 1; n <= kVtrCount; ++n) {
        const auto i = static_cast<size_t>(n);
        v.VTRLabel[i] = TrimmedField(txtLB(n).Text());
        // Only the value 1 locks the deck; any other state of the box is saved as unlocked.
        v.VTRKeyLock[i] = chkKL(n).Value() == 1;
        v.VTRNicCard[i] = ListValue(cmbNIC(n), v.VTRNicCard[i]);
        v.VTRIPAddress[i] = TrimmedField(txtIP(n).Text());
        v.VTRPort[i] = TrimmedField(txtPT(n).Text());
        v.VTRNumber[i] = ListValue(cmbNUM(n), v.VTRNumber[i]);
        // A saved 00:00:00;00 counts as a pre-roll that is set: VtrPanels::PreRoll returns it as
        // it stands and falls back to five seconds only for an empty text.
        v.VTRPreRoll[i] = txtTC(n).Text();
        v.VTRSourceRouter[i] = ListValue(cmbSRC(n), v.VTRSourceRouter[i]);
        v.VTRSourceInput[i] = NumberField(txtIN(n).Text());
        v.VTRSourceName[i] = TrimmedField(txtSRCLB(n).Text());
        v.VTRDestinationRouter[i] = ListValue(cmbDES(n), v.VTRDestinationRouter[i]);
        v.VTRDestinationOutput[i] = NumberField(txtOUT(n).Text());
        v.VTRDestinationName[i] = TrimmedField(txtDESLB(n).Text());
    }
    // Not written: the station keeps the settings of QVX.INI, and the dialog its edits.
    bool saved = false;
    {
        // The braces limit the scope to the save, the step that may put up a box.
        platform::OwnBoxScope scope(*this, box_depth_);
        saved = StationSettingsSaved(st_, next);
    }
    if (!saved) return;
    // settings_ is a reference, so this assignment changes the device link's own settings. It must
    // come before the notifications, whose receivers would otherwise read the old values. `next`
    // is not to be used afterwards.
    settings_ = std::move(next);
    // The VTR panels show the new labels and key locks at their next warning tick.
    if (auto* followers = st_.roles().Find<VtrSettingsFollowers>()) followers->VtrSettingsSaved();
    st_.dialogs().TellSettingsListeners([](SettingsListener& l) { l.DeviceSettingsChanged(); });
    Unload();
}

// Nothing needs undoing, as typed values stay in the controls until OK reads them.
void frmSetVTR::cmdCancel_Click() { Unload(); }

}  // namespace qvx
