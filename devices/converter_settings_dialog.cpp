/*
 * Edits the stored settings of the converter units, one tab per unit. The constructor lays out the
 * controls and hooks the events, Form_Load fills the lists and then the fields from the station's
 * settings, and cmdOK_Click copies the fields back, saves and unloads. Until then the edits live
 * only in the controls, so Cancel has nothing to undo. List positions count from 0 but stored
 * card, preset and router numbers from 1, so loading subtracts one and saving adds it; the type is
 * stored as the position itself.
 */
#include "devices/converter_settings_dialog.h"

#include <string>

#include "core/number_reading.h"
#include "core/settings_store.h"
#include "core/text_utils.h"
#include "station/station.h"

namespace qvx {

namespace {

std::string Trimmed(const std::string& s) { return std::string(Trim(s)); }

// A whole number field: the leading number of the text, rounded; 0 when there is none or it does
// not fit.
int16_t NumberOf(const std::string& text) { return ValInt16(text).value_or(0); }

// The order is part of the stored data: KV2Type holds a position in this array, so reordering it
// changes the meaning of saved settings. Position 0 is the one cmdOK_Click refuses, and the count
// of 3 in Form_Load has to match the length.
constexpr const char* kModels[] = {"KV 1", "KV 2", "KV 3"};

}  // namespace

frmSetKV2::frmSetKV2(Station& station) : platform::Form(station.desktop(), "frmSetKV2"), st_(station) {
    SetCaption("KV1 / KV2 / KV3 Settings");
    SetBorderStyle(platform::BorderStyle::FixedDialog);
    SetMinButton(false);
    SetMaxButton(false);
    SetShowInTaskbar(false);
    SetStartPosition(platform::StartPosition::CenterScreen);
    SetClientSize(16200, 6360);

    tab1.Move(120, 120, 15960, 5640);
    tab1.SetTabHeight(330);
    // Tabs count from 0 and units from 1, so unit 1 is on tab 0, here and where its frame is put
    // on the tab.
    for (int n = 1; n <= kKv2UnitCount; ++n) tab1.SetTabCaption(n - 1, "#" + std::to_string(n));
    cmdOK.SetCaption("Apply And Save");
    cmdOK.Move(12480, 5880, 1695, 375);
    cmdCANCEL.SetCaption("Cancel");
    cmdCANCEL.SetCancel(true);
    cmdCANCEL.Move(14280, 5880, 1695, 375);

    for (int n = 1; n <= kKv2UnitCount; ++n) {
        // Positions are relative to the container: the first network label goes to 240, 435 inside
        // its frame, not inside the dialog. The container is therefore set before the move.
        const auto place = [](platform::Control& c, platform::Control& in, int left, int top, int width, int height) {
            c.SetContainer(in);
            c.Move(left, top, width, height);
        };
        platform::Frame& f1 = frame1(n);
        f1.SetContainer(tab1, n - 1);
        f1.SetCaption("KV1 / KV2 / KV3");
        f1.Move(120, 450, 15720, 5070);

        place(lblLABEL(n), f1, 240, 375, 1200, 255);
        lblLABEL(n).SetCaption("Label");
        place(txtLBL(n), f1, 1440, 330, 4560, 315);
        place(chkKL(n), f1, 7080, 345, 1800, 285);
        chkKL(n).SetCaption("Key Lock");

        platform::Frame& f2 = frame2(n);
        place(f2, f1, 240, 840, 6600, 2730);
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
        // Five rows 450 apart start at 405 and end at 2205, where the last field reaches down to
        // 2520 of the frame's 2730. A sixth row would need a taller frame.
        int top = 405;
        for (const auto& row : net) {
            place(row.label, f2, 240, top + 30, 1500, 255);
            row.label.SetCaption(row.text);
            place(row.field, f2, 1800, top, row.width, 315);
            top += 450;
        }
        cmbType(n).SetStyle(platform::ComboStyle::DropdownList);
        cmbNIC(n).SetStyle(platform::ComboStyle::DropdownList);
        // Fifteen characters hold the longest dotted IPv4 address: four groups of three digits and
        // three dots.
        txtIP(n).SetMaxLength(15);
        txtPT(n).SetMaxLength(4);
        txtDCN(n).SetMaxLength(8);

        platform::Frame& f4 = frame4(n);
        place(f4, f1, 240, 3720, 6600, 1140);
        f4.SetCaption("Preset Unity");
        place(lblPRESET(n), f4, 240, 465, 1500, 255);
        lblPRESET(n).SetCaption("Preset List");
        place(cmbPreset(n), f4, 1800, 435, 1800, 315);
        cmbPreset(n).SetStyle(platform::ComboStyle::DropdownList);

        platform::Frame& f3 = frame3(n);
        place(f3, f1, 7080, 840, 8400, 4020);
        f3.SetCaption("Router Settings");
        // The order of the rows matters: the label numbering below takes the first two as SDI and
        // the last two as composite.
        const struct {
            platform::Label& heading;
            const char* text;
            platform::ComboBox& router;
            platform::TextBox& number;
            platform::TextBox& name;
            bool input;
        } routes[] = {
            {lblSDISRC(n), "SDI Source", cmbSDIINRTR(n), txtSDIIN(n), txtLBSDIIN(n), true},
            {lblSDIDES(n), "SDI Destination", cmbSDIOUTRTR(n), txtSDIOUT(n), txtLBSDIOUT(n), false},
            {lblCMPSRC(n), "Composite Source", cmbCMPINRTR(n), txtCMPIN(n), txtLBCMPIN(n), true},
            {lblCMPDES(n), "Composite Destination", cmbCMPOUTRTR(n), txtCMPOUT(n), txtLBCMPOUT(n), false},
        };
        for (int k = 0; k < 4; ++k) {
            const auto& r = routes[k];
            const int t = 360 + k * 900;
            place(r.heading, f3, 240, t, 3000, 255);
            r.heading.SetCaption(r.text);
            r.heading.SetFontBold(true);
            // These labels are numbered through all units, four to a unit: the third row (k = 2)
            // of unit 2 gets 4 + 2 + 1 = 7.
            platform::Label& rtr = lblRTR((n - 1) * 4 + k + 1);
            place(rtr, f3, 240, t + 345, 720, 255);
            rtr.SetCaption("Router");
            place(r.router, f3, 960, t + 300, 3240, 315);
            r.router.SetStyle(platform::ComboStyle::DropdownList);
            // Input and output labels are two separate sets with two labels per unit, the odd one
            // for SDI and the even one for composite. Unit 3 uses 5 and 6 in both sets; r.input
            // picks the set, so a source and its destination can share a number.
            const int io_index = (n - 1) * 2 + (k < 2 ? 1 : 2);
            platform::Label& io = r.input ? lblIN(io_index) : lblOUT(io_index);
            place(io, f3, 4440, t + 345, 900, 255);
            io.SetCaption(r.input ? "Input #" : "Output #");
            place(r.number, f3, 5340, t + 300, 720, 315);
            r.number.SetMaxLength(4);
            r.number.SetText("0");
            platform::Label& lbl = lblLBL((n - 1) * 4 + k + 1);
            place(lbl, f3, 6300, t + 345, 600, 255);
            lbl.SetCaption("Label");
            place(r.name, f3, 6900, t + 300, 1260, 315);
            r.name.SetMaxLength(8);
        }
    }

    cmdOK.OnClick = [this] { cmdOK_Click(); };
    cmdCANCEL.OnClick = [this] { cmdCANCEL_Click(); };
    OnLoad = [this] { Form_Load(); };
    // The dialog is modeless and closes, unsaved, as soon as another window of the station is
    // activated.
    OnDeactivate = [this] { Unload(); };
}

// The lists are filled before a position is chosen in them, and cleared first so that loading
// again does not double the entries.
void frmSetKV2::Form_Load() {
    const Settings& s = st_.settings();
    const KV2UnitSettings& k = s.kv2s;
    for (int n = 1; n <= kKv2UnitCount; ++n) {
        const auto i = static_cast<size_t>(n);
        cmbNIC(n).Clear();
        // All four cards are added whatever their text, so that a position stays the card number
        // less one.
        for (int card = 1; card <= 4; ++card) cmbNIC(n).AddItem(s.general.NetworkCardIp[static_cast<size_t>(card)]);
        for (platform::ComboBox* c : {&cmbSDIINRTR(n), &cmbSDIOUTRTR(n), &cmbCMPINRTR(n), &cmbCMPOUTRTR(n)}) {
            c->Clear();
            for (int r = 1; r <= 8; ++r) c->AddItem(s.routers.RTRLabel[static_cast<size_t>(r)]);
        }
        cmbPreset(n).Clear();
        for (int p = 1; p <= 10; ++p) cmbPreset(n).AddItem("Preset " + std::to_string(p));
        cmbType(n).Clear();
        for (const char* m : kModels) cmbType(n).AddItem(m);

        // A stored value with no place in its list (a hand-edited file) shows no choice.
        const auto choose = [](platform::ComboBox& c, int position, int count) {
            // With eight routers, a stored 0 becomes position -1 and a stored 9 becomes position
            // 8; neither is in the list, so both show no choice. Pressing OK then stores -1 + 1 =
            // 0 in place of the old number.
            c.SetListIndex(position >= 0 && position < count ? position : -1);
        };
        txtLBL(n).SetText(k.KV2Label[i]);
        // Any stored value other than kFalse ticks the box.
        chkKL(n).SetValue(k.KV2KeyLock[i] != kFalse ? 1 : 0);
        // The type is passed without subtracting one, unlike the choices below.
        choose(cmbType(n), k.KV2Type[i], 3);
        choose(cmbNIC(n), k.KV2NicCard[i] - 1, 4);
        txtIP(n).SetText(k.KV2IPAddress[i]);
        txtPT(n).SetText(k.KV2Port[i]);
        txtDCN(n).SetText(k.KV2DcnNumber[i]);
        choose(cmbPreset(n), k.KV2PresetUnity[i] - 1, 10);
        choose(cmbSDIINRTR(n), k.KV2SdiSourceRouter[i] - 1, 8);
        txtSDIIN(n).SetText(std::to_string(k.KV2SdiSourceInput[i]));
        txtLBSDIIN(n).SetText(k.KV2SdiSourceName[i]);
        choose(cmbSDIOUTRTR(n), k.KV2SdiDestinationRouter[i] - 1, 8);
        txtSDIOUT(n).SetText(std::to_string(k.KV2SdiDestinationOutput[i]));
        txtLBSDIOUT(n).SetText(k.KV2SdiDestinationName[i]);
        choose(cmbCMPINRTR(n), k.KV2CmpSourceRouter[i] - 1, 8);
        txtCMPIN(n).SetText(std::to_string(k.KV2CmpSourceInput[i]));
        txtLBCMPIN(n).SetText(k.KV2CmpSourceName[i]);
        choose(cmbCMPOUTRTR(n), k.KV2CmpDestinationRouter[i] - 1, 8);
        txtCMPOUT(n).SetText(std::to_string(k.KV2CmpDestinationOutput[i]));
        txtLBCMPOUT(n).SetText(k.KV2CmpDestinationName[i]);
    }
}

// Checks every unit before copying the first one, so a refusal leaves the settings of all units as
// they were.
void frmSetKV2::cmdOK_Click() {
    for (int n = 1; n <= kKv2UnitCount; ++n) {
        // A type with no choice has index -1 and passes this test; it is then stored as -1.
        if (cmbType(n).ListIndex() == 0) {
            st_.services().MsgBox("KV1 is not yet supported.  Please check with Tarsel for the latest QVX",
                                  platform::MsgButtons::OK, platform::MsgIcon::Critical, "KV1 Error");
            return;
        }
    }
    // This is a reference to the station's own settings, so each assignment below takes effect in
    // memory at once, before the file is written.
    KV2UnitSettings& k = st_.settings().kv2s;
    for (int n = 1; n <= kKv2UnitCount; ++n) {
        const auto i = static_cast<size_t>(n);
        k.KV2Label[i] = Trimmed(txtLBL(n).Text());
        k.KV2KeyLock[i] = ToBoolean(chkKL(n).Value() == 1);
        k.KV2Type[i] = static_cast<int16_t>(cmbType(n).ListIndex());
        k.KV2IPAddress[i] = Trimmed(txtIP(n).Text());
        // Adding one turns the position back into the card number: the third entry, position 2, is
        // stored as 3, and no choice as 0.
        k.KV2NicCard[i] = static_cast<int16_t>(cmbNIC(n).ListIndex() + 1);
        k.KV2Port[i] = Trimmed(txtPT(n).Text());
        k.KV2DcnNumber[i] = Trimmed(txtDCN(n).Text());
        k.KV2PresetUnity[i] = static_cast<int16_t>(cmbPreset(n).ListIndex() + 1);
        k.KV2SdiSourceRouter[i] = static_cast<int16_t>(cmbSDIINRTR(n).ListIndex() + 1);
        // An emptied field is stored as 0. The four characters allowed keep plain digits to 9999
        // at most, which fits the int16_t.
        k.KV2SdiSourceInput[i] = NumberOf(txtSDIIN(n).Text());
        k.KV2SdiSourceName[i] = Trimmed(txtLBSDIIN(n).Text());
        k.KV2SdiDestinationRouter[i] = static_cast<int16_t>(cmbSDIOUTRTR(n).ListIndex() + 1);
        k.KV2SdiDestinationOutput[i] = NumberOf(txtSDIOUT(n).Text());
        k.KV2SdiDestinationName[i] = Trimmed(txtLBSDIOUT(n).Text());
        k.KV2CmpSourceRouter[i] = static_cast<int16_t>(cmbCMPINRTR(n).ListIndex() + 1);
        k.KV2CmpSourceInput[i] = NumberOf(txtCMPIN(n).Text());
        k.KV2CmpSourceName[i] = Trimmed(txtLBCMPIN(n).Text());
        k.KV2CmpDestinationRouter[i] = static_cast<int16_t>(cmbCMPOUTRTR(n).ListIndex() + 1);
        k.KV2CmpDestinationOutput[i] = NumberOf(txtCMPOUT(n).Text());
        k.KV2CmpDestinationName[i] = Trimmed(txtLBCMPOUT(n).Text());
    }
    // Saves the station's whole settings, not just the converters' part. When the write fails, the
    // log gets the message and the dialog still closes; the new values stay in memory.
    const platform::IniStatus status = SaveSettings(st_.settings());
    if (!status.ok()) st_.WriteLog("QVX.INI could not be written: " + status.message);
    Unload();
}

void frmSetKV2::cmdCANCEL_Click() { Unload(); }

}  // namespace qvx
