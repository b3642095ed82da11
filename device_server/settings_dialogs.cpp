/*
 * Builds the three settings dialogs of the device server (COM ports, network cards, network
 * devices) and saves what the operator enters. The constructors place the controls and wire their
 * events once; Form_Load fills the controls from ds_.settings() on each load. Edits stay in the
 * controls until OK, whose handler checks them, copies the whole settings table, overwrites the
 * part its dialog shows and passes the copy to SaveSettingsFromDialog. That function writes the
 * file before it replaces the table in memory, and the dialog unloads only when it returns true.
 * Cancel, or another window becoming active, unloads without saving.
 */
#include "device_server/settings_dialogs.h"

#include <array>

#include "core/number_reading.h"
#include "core/string_table.h"
#include "core/text_utils.h"
#include "device_server/device_server.h"
#include "device_server/device_server_settings.h"
#include "device_server/router_protocols.h"
#include "platform/services.h"

namespace brindle {

namespace {

// Used when network fields are loaded or saved, and before an address is checked, so a field
// holding only spaces counts as empty.
std::string TrimmedText(const std::string& s) { return std::string(qvx::Trim(s)); }

// Backspace reaches the key handlers as an ordinary key code, so both filters have to let it
// through or typed text could not be corrected.
constexpr int kBackspace = 8;

void AddressKeys(int& key) {
    // Setting the key to 0 discards it. The filter sees one key at a time and cannot judge the
    // address as a whole, so frmSETNIC::cmdOK_Click still has to check its form.
    if (!(key >= '0' && key <= '9') && key != '.' && key != kBackspace) key = 0;
}
void DigitsOnly(int& key) {
    if (!(key >= '0' && key <= '9') && key != kBackspace) key = 0;
}

void Error(DeviceServer& ds, const std::string& text) {
    ds.services().MsgBox(text, platform::MsgButtons::OK, platform::MsgIcon::Critical, Res(135));
}

// A control placed in a container (a tab page or a frame) at twips.
void Place(platform::Control& c, platform::Control& in, int tab, int left, int top, int width, int height) {
    c.SetContainer(in, tab);
    c.Move(left, top, width, height);
}

// The dialogs have a fixed size because their controls sit at fixed positions and no code here
// lays them out again.
void DialogWindow(platform::Form& f, int width, int height) {
    f.SetBorderStyle(platform::BorderStyle::FixedDialog);
    f.SetMinButton(false);
    f.SetMaxButton(false);
    f.SetShowInTaskbar(false);
    f.SetStartPosition(platform::StartPosition::CenterScreen);
    // The station's light dialog look: the style's own colours throughout.
    f.SetClientSize(width, height);
}

void Fill(platform::ComboBox& c, std::initializer_list<const char*> items) {
    // Form_Load fills the lists again on each load; without Clear the entries would double from
    // the second opening on.
    c.Clear();
    for (const char* i : items) c.AddItem(i);
}

}  // namespace

// Returns true only once the file is written and the table in memory replaced. On false neither
// `edited` nor any part of it has reached ds.settings(), and the callers keep their dialog open so
// the operator's entries are still there to correct or retry.
bool SaveSettingsFromDialog(DeviceServer& ds, const DeviceServerSettings& edited) {
    // A file the start-up could not read has its settings on disk only: the tables shown hold
    // none of them, and writing them whole would empty every port, card and router of the file.
    std::optional<std::string> failure;
    // An empty `failure` means success. With an unread file the save function is not called at
    // all, so the file on disk stays as it is until a restart reads it.
    if (!ds.SettingsUnreadReason().empty())
        failure = "it could not be read when the Device Server started (" + ds.SettingsUnreadReason() +
                  "); restart the Device Server to read it before changing the settings";
    else
        failure = SaveDeviceServerSettings(ds.SettingsFilePath(), edited);
    if (failure) {
        ds.WriteDeviceServerLog("Settings not saved: " + *failure);
        Error(ds, "The settings could not be saved to " + ds.SettingsFilePath() + ": " + *failure);
        return false;
    }
    // Comes after the write so that memory never gets ahead of a file that could not be saved. The
    // dialogs load from this table, while the serial pump takes its port settings from InForce().
    ds.settings() = edited;
    ds.services().MsgBox(Res(148), platform::MsgButtons::OK, platform::MsgIcon::Critical, Res(152));
    return true;
}

// --- Communication ports ----------------------------------------------------------------------

frmSETCOM::frmSETCOM(DeviceServer& server) : platform::Form(server.desktop(), "frmSETCOM"), ds_(server) {
    // Only a first caption: Form_Load replaces it with the text from the string table.
    SetCaption("Communication Ports");
    DialogWindow(*this, 9075, 4500);
    tabBANK.Move(120, 120, 8835, 330);
    tabBANK.SetTabHeight(330);
    // Bank b covers ports b * 8 + 1 to b * 8 + 8, so b = 2 gives "Com 17 - 24".
    for (int b = 0; b < 4; ++b)
        tabBANK.SetTabCaption(b, "Com " + std::to_string(b * 8 + 1) + " - " + std::to_string(b * 8 + 8));
    SSTab1.Move(120, 450, 8835, 3420);
    SSTab1.SetTabHeight(330);
    // Two tab strips share the ports: tabBANK picks a bank of eight, SSTab1 the port within it.
    // Four port frames therefore lie on the same SSTab1 page at the same place, and ShowBank must
    // leave just one of them visible. Port 19 is on page 18 % 8 = 2, together with ports 3, 11 and
    // 27.
    for (int n = 1; n <= kComPorts; ++n) {
        const int tab = (n - 1) % 8;
        Place(fraCOM(n), SSTab1, tab, 60, 390, 8715, 2970);
        fraCOM(n).SetBorderStyle(0);
        Place(chkENABLE(n), fraCOM(n), 0, 240, 90, 2400, 285);
        Place(fraPORT(n), fraCOM(n), 0, 240, 450, 4200, 2460);
        Place(fraEQUIP(n), fraCOM(n), 0, 4560, 450, 4080, 2460);
        // References pair each label with its list, so one loop can place both and keep their rows
        // aligned.
        const struct { platform::Label& l; platform::ComboBox& c; } port[] = {
            {lblBR(n), cmbBR(n)}, {lblPARITY(n), cmbPARITY(n)}, {lblDATA(n), cmbDATA(n)}, {lblSB(n), cmbSB(n)}};
        // Rows are 420 twips apart: 330, 750, 1170 and 1590. The last list ends at 1590 + 315 =
        // 1905, which leaves room for the check boxes at 2040; a fifth row would run into them.
        int top = 330;
        for (const auto& r : port) {
            Place(r.l, fraPORT(n), 0, 180, top + 30, 1320, 255);
            Place(r.c, fraPORT(n), 0, 1560, top, 2400, 315);
            r.c.SetStyle(platform::ComboStyle::DropdownList);
            top += 420;
        }
        Place(chkDTR(n), fraPORT(n), 0, 180, 2040, 1800, 285);
        Place(chkRTS(n), fraPORT(n), 0, 2160, 2040, 1800, 285);
        const struct { platform::Label& l; platform::ComboBox& c; } equip[] = {
            {lblType(n), cmbType(n)}, {lblID(n), cmbID(n)}, {lblPro(n), cmbPro(n)}};
        top = 330;
        for (const auto& r : equip) {
            Place(r.l, fraEQUIP(n), 0, 180, top + 30, 960, 255);
            Place(r.c, fraEQUIP(n), 0, 1200, top, 2700, 315);
            r.c.SetStyle(platform::ComboStyle::DropdownList);
            top += 420;
        }
        // The ID list is the same for any device type and is filled here, once. Form_Load does not
        // clear it, so adding the items there would repeat them at each opening.
        for (int id = 1; id <= kDeviceIds; ++id) cmbID(n).AddItem(std::to_string(id));
    }
    cmdOK.Move(5880, 3990, 1455, 375);
    cmdCANCEL.Move(7500, 3990, 1455, 375);
    cmdCANCEL.SetCancel(true);
    tabBANK.OnClick = [this] { ShowBank(); };

    OnLoad = [this] { Form_Load(); };
    // A message box shown by the OK handler takes the activation away from the dialog. The scope
    // is given box_depth_, which OnDeactivate tests, so that the dialog's own boxes do not close
    // it halfway through a save.
    cmdOK.OnClick = [this] {
        platform::OwnBoxScope boxes(*this, box_depth_);
        cmdOK_Click();
    };
    cmdCANCEL.OnClick = [this] { Unload(); };
    // Losing the activation to another window acts like Cancel: the edits are dropped.
    OnDeactivate = [this] {
        if (box_depth_ == 0) Unload();
    };
    // The port number is captured by value, so each list's click handler keeps its own n after the
    // wiring is done.
    cmbType.WireEach([this](int n, platform::ComboBox& c) { c.OnClick = [this, n] { cmbType_Click(n); }; });
}

void frmSETCOM::Form_Load() {
    SetCaption(Res(103));
    cmdOK.SetCaption(Res(121));
    cmdCANCEL.SetCaption(Res(122));
    for (int n = 1; n <= kComPorts; ++n) {
        chkENABLE(n).SetCaption(Res(109));
        fraPORT(n).SetCaption(Res(110));
        lblBR(n).SetCaption(Res(111));
        lblPARITY(n).SetCaption(Res(112));
        lblDATA(n).SetCaption(Res(113));
        lblSB(n).SetCaption(Res(114));
        chkDTR(n).SetCaption(Res(115));
        chkRTS(n).SetCaption(Res(116));
        fraEQUIP(n).SetCaption(Res(117));
        lblType(n).SetCaption(Res(118));
        lblID(n).SetCaption(Res(119));
        lblPro(n).SetCaption(Res(120));
        // The file stores the position in this list plus one, not the rate: "9600" stands at
        // position 5 and is saved as 6. Inserting or reordering entries would change the meaning
        // of settings already saved; the same holds for the other lists.
        Fill(cmbBR(n), {"110", "300", "600", "1200", "2400", "9600", "14400", "19200", "28800", "38400", "56000",
                        "128000", "256000"});
        Fill(cmbDATA(n), {"5", "6", "7", "8"});
        Fill(cmbSB(n), {"1", "1.5", "2"});
        cmbPARITY(n).Clear();
        // Parity is saved by position in this order, not by string number: 154 is saved as 1, 153
        // as 2 and 155 as 3.
        for (int t : {154, 153, 155}) cmbPARITY(n).AddItem(Res(t));
        Fill(cmbType(n), {"VTR", "Router", "Timecode Reader"});
    }
    // A second loop, because a position can only be selected in a list that already has its
    // entries.
    for (int n = 1; n <= kComPorts; ++n) {
        // Port numbers index the table directly, from 1 upwards.
        const ComPortSettings& p = ds_.settings().ComPorts[static_cast<size_t>(n)];
        chkENABLE(n).SetValue(p.Enabled ? 1 : 0);
        // A position beyond its list is refused and leaves the list as it was.
        cmbBR(n).SetListIndex(p.BaudRate - 1);
        cmbDATA(n).SetListIndex(p.DataBits - 1);
        cmbSB(n).SetListIndex(p.StopBits - 1);
        cmbPARITY(n).SetListIndex(p.Parity - 1);
        chkDTR(n).SetValue(p.DtrEnabled ? 1 : 0);
        chkRTS(n).SetValue(p.RtsEnabled ? 1 : 0);
        // The dialog is opened again on the same controls: a type outside its list leaves no
        // protocol list and an ID outside 1..16 no choice, not what was picked the last time.
        cmbPro(n).Clear();
        // The type has to be set before the protocol: only cmbType_Click fills cmbPro, and it
        // selects the first protocol, which the saved one then replaces two lines below.
        cmbType(n).SetListIndex(p.DeviceType - 1);
        cmbID(n).SetListIndex(p.DeviceId >= 1 && p.DeviceId <= kDeviceIds ? p.DeviceId - 1 : -1);
        cmbPro(n).SetListIndex(p.Protocol - 1);
    }
    tabBANK.SetTab(0);
    SSTab1.SetTab(0);
    ShowBank();
}

// Renames the eight pages for the chosen bank and swaps the frames on them. The selected page
// stays, so going from bank 0 to bank 2 on the third page moves from Com 3 to 2 * 8 + 2 + 1 = Com
// 19.
void frmSETCOM::ShowBank() {
    const int bank = tabBANK.Tab();
    for (int k = 0; k < 8; ++k) SSTab1.SetTabCaption(k, "Com " + std::to_string(bank * 8 + k + 1));
    // Subtracting one before dividing keeps port 8 in bank 0 and puts port 9 in bank 1.
    for (int n = 1; n <= kComPorts; ++n) fraCOM(n).SetVisible((n - 1) / 8 == bank);
}

// Goes to port n as if the operator had picked its tabs; numbers outside the port range are
// ignored. Port 19 gives bank 18 / 8 = 2 and page 18 % 8 = 2.
void frmSETCOM::UserSelectPort(int n) {
    if (n < 1 || n > kComPorts) return;
    tabBANK.UserSelectTab((n - 1) / 8);
    SSTab1.UserSelectTab((n - 1) % 8);
}

// Rebuilds the protocol list to suit the device type, because a protocol number only has a meaning
// within its type. Without a selected type it returns early and leaves the list alone, which is
// why Form_Load clears it beforehand.
void frmSETCOM::cmbType_Click(int n) {
    platform::ComboBox& pro = cmbPro(n);
    switch (cmbType(n).ListIndex()) {
        case 0: pro.Clear(); pro.AddItem(kVtrProtocolName); break;
        case 1:
            pro.Clear();
            // Names are added in protocol order from 1, so position + 1 is the protocol number
            // that gets saved.
            for (int p = 1; p <= kRouterProtocols; ++p) pro.AddItem(std::string(RouterProtocolName(p)));
            break;
        case 2: pro.Clear(); pro.AddItem(kTimecodeReaderProtocolName); break;
        default: return;
    }
    pro.SetListIndex(0);
}

// Checks before it copies: two enabled ports may not serve the same device, meaning the same type
// and the same ID.
void frmSETCOM::cmdOK_Click() {
    for (int i = 1; i <= kComPorts; ++i) {
        for (int j = 1; j <= kComPorts; ++j) {
            // A disabled port takes no part, so it can keep the type and ID of a port in use.
            if (j == i || chkENABLE(i).Value() != 1 || chkENABLE(j).Value() != 1) continue;
            // Positions are compared, so two enabled ports that both have no type and no ID
            // selected also count as a clash. With ports 3 and 7 both set to VTR 2, the message
            // names 3 first and then 7, and the search ends there.
            if (cmbType(i).ListIndex() != cmbType(j).ListIndex() || cmbID(i).ListIndex() != cmbID(j).ListIndex()) continue;
            Error(ds_, Res(149) + Joined(i) + Res(150) + Joined(j) + " " + Res(151));
            return;
        }
    }
    // Starting from a full copy carries over the network cards and devices, which this dialog does
    // not show but which are saved in the same table.
    DeviceServerSettings edited = ds_.settings();
    for (int n = 1; n <= kComPorts; ++n) {
        ComPortSettings& p = edited.ComPorts[static_cast<size_t>(n)];
        p.Enabled = chkENABLE(n).Value() == 1;
        // Turns the list position back into the saved number, the reverse of the - 1 in Form_Load.
        // A list without a selection has position -1 and is saved as 0, which loads as no
        // selection again.
        p.BaudRate = static_cast<int16_t>(cmbBR(n).ListIndex() + 1);
        p.DataBits = static_cast<int16_t>(cmbDATA(n).ListIndex() + 1);
        p.StopBits = static_cast<int16_t>(cmbSB(n).ListIndex() + 1);
        p.Parity = static_cast<int16_t>(cmbPARITY(n).ListIndex() + 1);
        p.DtrEnabled = chkDTR(n).Value() == 1;
        p.RtsEnabled = chkRTS(n).Value() == 1;
        p.DeviceType = static_cast<int16_t>(cmbType(n).ListIndex() + 1);
        p.DeviceId = static_cast<int16_t>(cmbID(n).ListIndex() + 1);
        p.Protocol = static_cast<int16_t>(cmbPro(n).ListIndex() + 1);
    }
    if (SaveSettingsFromDialog(ds_, edited)) Unload();
}

// --- Network cards ----------------------------------------------------------------------------

frmSETNIC::frmSETNIC(DeviceServer& server) : platform::Form(server.desktop(), "frmSETNIC"), ds_(server) {
    SetCaption("Network Settings");
    DialogWindow(*this, 7935, 1800);
    SSTab1.Move(120, 120, 7695, 1020);
    SSTab1.SetTabHeight(330);
    for (int n = 1; n <= kNetworkCards; ++n) {
        const int tab = n - 1;
        Place(lblIP(n), SSTab1, tab, 240, 510, 1560, 315);
        Place(txtIP(n), SSTab1, tab, 1860, 510, 2400, 315);
        Place(lblPT(n), SSTab1, tab, 4500, 510, 1320, 315);
        Place(txtPT(n), SSTab1, tab, 5880, 510, 1080, 315);
        for (platform::Label* l : {&lblIP(n), &lblPT(n)}) {
            l->SetBorderStyle(1);
            l->SetAlignment(platform::Alignment::Center);
        }
        txtIP(n).SetAlignment(platform::Alignment::Center);
        // Fifteen characters fit the longest dotted address, such as 255.255.255.255.
        txtIP(n).SetMaxLength(15);
        txtIP(n).OnKeyPress = AddressKeys;
        txtPT(n).SetAlignment(platform::Alignment::Center);
        txtPT(n).SetMaxLength(4);
        txtPT(n).OnKeyPress = DigitsOnly;
        // The station port is shown here, not changed.
        txtPT(n).SetEnabled(false);
    }
    cmdOK.Move(4740, 1260, 1455, 375);
    cmdCANCEL.Move(6360, 1260, 1455, 375);
    cmdCANCEL.SetCancel(true);
    OnLoad = [this] { Form_Load(); };
    // Same guard as in frmSETCOM: boxes opened while OK is handled must not unload the dialog
    // through OnDeactivate.
    cmdOK.OnClick = [this] {
        platform::OwnBoxScope boxes(*this, box_depth_);
        cmdOK_Click();
    };
    cmdCANCEL.OnClick = [this] { Unload(); };
    OnDeactivate = [this] {
        if (box_depth_ == 0) Unload();
    };
}

void frmSETNIC::Form_Load() {
    SetCaption(Res(104));
    for (int n = 1; n <= kNetworkCards; ++n) {
        // The card names follow one another in the string table, card 1 at 123; string 122 is the
        // Cancel caption, so n has to start at 1.
        SSTab1.SetTabCaption(n - 1, Res(122 + n));
        lblIP(n).SetCaption(Res(127));
        lblPT(n).SetCaption(Res(128));
        txtIP(n).SetText(ds_.settings().NetworkCards[static_cast<size_t>(n)].IpAddress);
        txtPT(n).SetText(ds_.settings().NetworkCards[static_cast<size_t>(n)].Port);
    }
    cmdOK.SetCaption(Res(121));
    cmdCANCEL.SetCaption(Res(122));
    SSTab1.SetTab(0);
}

void frmSETNIC::cmdOK_Click() {
    for (int n = 1; n <= kNetworkCards; ++n) {
        const std::string address = TrimmedText(txtIP(n).Text());
        // A blank address means the card is not used: neither address nor port is checked, and the
        // blank is saved as it stands.
        if (address.empty()) continue;
        int parts = 1;
        for (char c : address) parts += c == '.';
        if (parts != 4) {
            Error(ds_, Res(156) + Joined(n) + Res(157));
            return;
        }
        // The port box is disabled, so its text is what Form_Load put there from the settings. A
        // card with an address but a port that reads as 0 stops the save.
        if (qvx::Val(txtPT(n).Text()) == 0) {
            Error(ds_, Res(156) + Joined(n) + Res(158));
            return;
        }
    }
    // The copy keeps the COM ports and network devices as they are; only the card entries are
    // replaced.
    DeviceServerSettings edited = ds_.settings();
    for (int n = 1; n <= kNetworkCards; ++n) {
        edited.NetworkCards[static_cast<size_t>(n)].IpAddress = TrimmedText(txtIP(n).Text());
        edited.NetworkCards[static_cast<size_t>(n)].Port = TrimmedText(txtPT(n).Text());
    }
    if (SaveSettingsFromDialog(ds_, edited)) Unload();
}

// --- Network devices --------------------------------------------------------------------------

frmSetNetDevices::frmSetNetDevices(DeviceServer& server)
    : platform::Form(server.desktop(), "frmSetNetDevices"), ds_(server) {
    // The captions of this dialog are fixed text set here, so its Form_Load fills only lists and
    // values.
    SetCaption("Network Devices Settings");
    DialogWindow(*this, 9075, 4290);
    SSTab1.Move(120, 120, 8835, 3540);
    SSTab1.SetTabHeight(330);
    for (int n = 1; n <= kNetworkDevices; ++n) {
        const int tab = n - 1;
        SSTab1.SetTabCaption(tab, "Device " + std::to_string(n));
        Place(chkEnabled(n), SSTab1, tab, 240, 450, 2400, 285);
        chkEnabled(n).SetCaption("Hardware Enabled");
        Place(fraPORT(n), SSTab1, tab, 240, 780, 4080, 1620);
        fraPORT(n).SetCaption("TCP / UDP Port Settings");
        Place(fraEQUIP(n), SSTab1, tab, 4500, 780, 4080, 1620);
        fraEQUIP(n).SetCaption("Broadcast Equipment");
        Place(fraLOGIN(n), SSTab1, tab, 240, 2460, 8340, 960);
        fraLOGIN(n).SetCaption("Login Command (optional)");
        // The input is held as a plain Control, so text boxes and lists can share one table. `row`
        // counts from the top of the frame each line belongs to, giving tops of 300, 720 and 1140.
        const struct { platform::Label& l; const char* caption; platform::Control& c; platform::Frame& f; int row; } rows[] = {
            {lblIP(n), "IP Address", txtIP(n), fraPORT(n), 0},   {lblPort(n), "Port #", txtPort(n), fraPORT(n), 1},
            {lblTCPType(n), "Port Type", cmbTCPType(n), fraPORT(n), 2}, {lblType(n), "Type", cmbType(n), fraEQUIP(n), 0},
            {lblID(n), "ID #", cmbID(n), fraEQUIP(n), 1},        {lblPro(n), "Protocol", cmbPro(n), fraEQUIP(n), 2},
        };
        for (const auto& r : rows) {
            const int top = 300 + r.row * 420;
            Place(r.l, r.f, 0, 120, top + 30, 1020, 255);
            r.l.SetCaption(r.caption);
            Place(r.c, r.f, 0, 1260, top, 2640, 315);
        }
        txtIP(n).SetToolTipText("IP address of device to control.");
        txtPort(n).SetToolTipText("TCP or UDP port of device to control.");
        // Stands only until Form_Load puts the saved port in its place.
        txtPort(n).SetText("23");
        for (platform::ComboBox* c : {&cmbTCPType(n), &cmbType(n), &cmbID(n), &cmbPro(n)})
            c->SetStyle(platform::ComboStyle::DropdownList);
        for (int id = 1; id <= kDeviceIds; ++id) cmbID(n).AddItem(std::to_string(id));
        Place(lblUser(n), fraLOGIN(n), 0, 120, 390, 1020, 255);
        lblUser(n).SetCaption("User Name:");
        Place(txtUser(n), fraLOGIN(n), 0, 1260, 360, 2640, 315);
        Place(lblPassWord(n), fraLOGIN(n), 0, 4380, 390, 1020, 255);
        lblPassWord(n).SetCaption("Password:");
        Place(txtPassWord(n), fraLOGIN(n), 0, 5460, 360, 2640, 315);
        // The router's password is not shown to whoever stands behind the operator.
        txtPassWord(n).SetPasswordChar("*");
    }
    cmdOK.SetCaption("Save");
    cmdCANCEL.SetCaption("Cancel");
    cmdOK.Move(5880, 3780, 1455, 375);
    cmdCANCEL.Move(7500, 3780, 1455, 375);
    cmdCANCEL.SetCancel(true);
    OnLoad = [this] { Form_Load(); };
    cmdOK.OnClick = [this] {
        platform::OwnBoxScope boxes(*this, box_depth_);
        cmdOK_Click();
    };
    cmdCANCEL.OnClick = [this] { Unload(); };
    OnDeactivate = [this] {
        if (box_depth_ == 0) Unload();
    };
    cmbType.WireEach([this](int n, platform::ComboBox& c) { c.OnClick = [this, n] { cmbType_Click(n); }; });
}

void frmSetNetDevices::Form_Load() {
    for (int n = 1; n <= kNetworkDevices; ++n) {
        Fill(cmbTCPType(n), {"TCP", "UDP"});
        Fill(cmbType(n), {"VTR", "Router"});
    }
    for (int n = 1; n <= kNetworkDevices; ++n) {
        const NetworkDeviceSettings& d = ds_.settings().NetworkDevices[static_cast<size_t>(n)];
        chkEnabled(n).SetValue(d.Enabled ? 1 : 0);
        txtIP(n).SetText(TrimmedText(d.IpAddress));
        txtPort(n).SetText(TrimmedText(d.Port));
        // Values a hand-edited file may hold beyond a list leave the list without selection.
        cmbTCPType(n).SetListIndex(d.PortType >= 0 && d.PortType <= 1 ? d.PortType : -1);
        // The dialog is opened again on the same controls: a type outside its list leaves no
        // protocol list, not the one (and the choice) of an earlier, cancelled opening.
        cmbPro(n).Clear();
        // Again set before the protocol, since the click handler builds the protocol list and
        // resets its selection.
        cmbType(n).SetListIndex(d.DeviceType >= 1 && d.DeviceType <= 2 ? d.DeviceType - 1 : -1);
        cmbID(n).SetListIndex(d.DeviceId >= 1 && d.DeviceId <= kDeviceIds ? d.DeviceId - 1 : -1);
        cmbPro(n).SetListIndex(d.Protocol - 1);
        txtUser(n).SetText(TrimmedText(d.UserName));
        txtPassWord(n).SetText(TrimmedText(d.Password));
    }
    SSTab1.SetTab(0);
}

void frmSetNetDevices::cmbType_Click(int n) {
    platform::ComboBox& pro = cmbPro(n);
    switch (cmbType(n).ListIndex()) {
        // A VTR gets an empty protocol list here, so there is nothing to select. OK refuses an
        // enabled VTR, which means this state can only be saved for a disabled device.
        case 0: pro.Clear(); break;
        case 1:
            pro.Clear();
            // Uses its own count, but the same names by number as the COM port dialog, so protocol
            // p means the same router protocol in both.
            for (int p = 1; p <= kNetworkRouterProtocols; ++p) pro.AddItem(std::string(RouterProtocolName(p)));
            pro.SetListIndex(0);
            break;
        default: break;
    }
}

void frmSetNetDevices::cmdOK_Click() {
    for (int n = 1; n <= kNetworkDevices; ++n) {
        // Position 0 is "VTR". This check runs before the search for duplicates, so two enabled
        // VTRs with the same ID are reported as unsupported rather than as a clash.
        if (chkEnabled(n).Value() == 1 && cmbType(n).ListIndex() == 0) {
            Error(ds_, "Device port " + Joined(n) +
                           " is set for a VTR.  VTR's are not supported over network connections at this time.");
            return;
        }
    }
    for (int i = 1; i <= kNetworkDevices; ++i) {
        for (int j = 1; j <= kNetworkDevices; ++j) {
            if (j == i || chkEnabled(i).Value() != 1 || chkEnabled(j).Value() != 1) continue;
            // Same rule as for COM ports: type and ID together identify a device, and two enabled
            // entries may not share them. A VTR 1 and a Router 1 would differ in type and pass
            // this test.
            if (cmbType(i).ListIndex() != cmbType(j).ListIndex() || cmbID(i).ListIndex() != cmbID(j).ListIndex()) continue;
            Error(ds_, "Device port " + Joined(i) + " and device port " + Joined(j) + " " + Res(151));
            return;
        }
    }
    // Copying first preserves the COM port and network card settings, which are written to the
    // file along with these.
    DeviceServerSettings edited = ds_.settings();
    for (int n = 1; n <= kNetworkDevices; ++n) {
        NetworkDeviceSettings& d = edited.NetworkDevices[static_cast<size_t>(n)];
        d.Enabled = chkEnabled(n).Value() == 1;
        d.IpAddress = TrimmedText(txtIP(n).Text());
        d.Port = TrimmedText(txtPort(n).Text());
        // No + 1 here, matching the zero-based load; no selection is saved as -1 and loads as no
        // selection.
        d.PortType = static_cast<int16_t>(cmbTCPType(n).ListIndex());
        d.DeviceType = static_cast<int16_t>(cmbType(n).ListIndex() + 1);
        d.DeviceId = static_cast<int16_t>(cmbID(n).ListIndex() + 1);
        d.Protocol = static_cast<int16_t>(cmbPro(n).ListIndex() + 1);
        // User name and password are trimmed both here and on loading, so spaces at either end are
        // not kept.
        d.UserName = TrimmedText(txtUser(n).Text());
        d.Password = TrimmedText(txtPassWord(n).Text());
    }
    // After a failed save the dialog stays open with the entries intact, so the operator can try
    // again or cancel.
    if (SaveSettingsFromDialog(ds_, edited)) Unload();
}

}  // namespace brindle
