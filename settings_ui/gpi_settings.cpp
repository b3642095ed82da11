/*
 * Runs a four-tab dialog in which one index n ties together the controls and the settings entry of
 * a unit. The constructor places the controls and wires the events, loading fills them from the
 * settings in force, and OK checks the addresses and ports, gathers the boxes into a copy and
 * hands that to save_. Edits stay in the controls until then, so Cancel simply unloads the form.
 * After the save a callback tells the settings listeners and closes the dialog if it is still
 * open.
 */
#include "settings_ui/gpi_settings.h"

#include "core/text_utils.h"
#include "platform/services.h"
#include "settings_ui/settings_dialogs.h"
#include "station/dialog_windows.h"
#include "station/station.h"

namespace qvx {

namespace {
// The page captions, the three pages and the grid of two columns by six rows below all rest on
// this number; change them together, or outputs land on the wrong page or beyond the last one.
constexpr int kOutputsPerPage = 12;
}  // namespace

// Each control is put into its container before it is moved, and its position counts from that
// container: f2 sits at 240, 780 inside f1, not inside the form.
frmSetGPI::frmSetGPI(Station& station, const StationParts& parts)
    : platform::Form(station.desktop(), "frmSetGPI"), st_(station), settings_(parts.settings) {
    MakeSettingsDialogWindow(*this, 9600, 7380);

    Tab1.Move(120, 120, 9360, 6600);
    for (int n = 1; n <= 4; ++n) {
        platform::Frame& f1 = frame1(n);
        // Units count from 1 but tabs from 0, so unit 4 goes on tab 3.
        f1.SetContainer(Tab1, n - 1);
        f1.Move(120, 480, 9120, 5980);
        lbl1(n).SetContainer(f1);
        lbl1(n).Move(240, 360, 600, 255);
        txtLB(n).SetContainer(f1);
        txtLB(n).Move(900, 300, 2000, 315);
        txtLB(n).SetMaxLength(10);
        chkKL(n).SetContainer(f1);
        chkKL(n).Move(3240, 300, 1500, 315);
        chkKL(n).SetCaption("Key Lock");

        platform::Frame& f2 = frame2(n);
        f2.SetContainer(f1);
        f2.Move(240, 780, 8640, 1140);
        lbl2(n).SetContainer(f2);
        lbl2(n).Move(240, 330, 1300, 255);
        cmbNIC(n).SetContainer(f2);
        cmbNIC(n).SetStyle(platform::ComboStyle::DropdownList);
        cmbNIC(n).Move(1560, 270, 2400, 315);
        lbl5(n).SetContainer(f2);
        lbl5(n).Move(4320, 330, 1200, 255);
        cmbNUM(n).SetContainer(f2);
        cmbNUM(n).SetStyle(platform::ComboStyle::DropdownList);
        cmbNUM(n).Move(5580, 270, 900, 315);
        lbl3(n).SetContainer(f2);
        lbl3(n).Move(240, 720, 1300, 255);
        txtIP(n).SetContainer(f2);
        txtIP(n).Move(1560, 660, 2400, 315);
        txtIP(n).SetMaxLength(15);
        lbl4(n).SetContainer(f2);
        lbl4(n).Move(4320, 720, 1200, 255);
        txtPT(n).SetContainer(f2);
        txtPT(n).Move(5580, 660, 900, 315);
        txtPT(n).SetMaxLength(5);   // a network port runs to 65535

        platform::Frame& f3 = Frame3(n);
        f3.SetContainer(f1);
        f3.Move(240, 2040, 8640, 3780);
        platform::TabStrip& pages = SSTab2(n);
        pages.SetContainer(f3);
        pages.Move(120, 300, 8400, 3360);
        pages.SetTabs(3);
        pages.SetTabCaption(0, "1-12");
        pages.SetTabCaption(1, "13-24");
        pages.SetTabCaption(2, "25-36");
        // Output k finds its place by division. For k = 20 the page is 19 / 12 = 1 ("13-24") and i
        // is 19 % 12 = 7, which gives column 1 and row 1: the label goes to 4440, 990 and its box
        // to 5160, 930.
        for (int k = 1; k <= 36; ++k) {
            const int page = (k - 1) / kOutputsPerPage;
            const int i = (k - 1) % kOutputsPerPage;
            const int col = i / 6, row = i % 6;
            platform::Label& l = lblOUT(n)(k);
            l.SetContainer(pages, page);
            l.Move(240 + col * 4200, 540 + row * 450, 600, 255);
            l.SetAlignment(platform::Alignment::Right);
            l.SetCaption(std::to_string(k));
            platform::TextBox& t = txtOUT(n, k);
            t.SetContainer(pages, page);
            t.Move(960 + col * 4200, 480 + row * 450, 2880, 315);
            t.SetMaxLength(15);
        }
    }
    cmdOK.Move(6480, 6870, 1575, 375);
    cmdOK.SetDefault(true);
    cmdCANCEL.Move(8160, 6870, 1320, 375);
    cmdCANCEL.SetCancel(true);

    OnLoad = [this] { Form_Load(); };
    // The box counter goes along so that a message box of the form's own can be told from the
    // operator leaving the dialog.
    CloseOnDeactivate(*this, box_depth_);
    // These filters judge one key at a time and cannot tell whether the finished text is a valid
    // address or port; cmdOK_Click checks the whole value.
    txtIP.WireEach([](int, platform::TextBox& box) { box.OnKeyPress = [](int& key) { FilterAddressKey(key); }; });
    txtPT.WireEach([](int, platform::TextBox& box) { box.OnKeyPress = [](int& key) { FilterDigitKey(key); }; });
    cmdOK.OnClick = [this] { cmdOK_Click(); };
    cmdCANCEL.OnClick = [this] { Unload(); };
}

// Any number other than 1 to 3 ends up at unit 4, so a caller must keep to 1..4, as the
// constructor's loop does.
platform::ControlArray<platform::Label>& frmSetGPI::lblOUT(int unit) {
    switch (unit) {
        case 1: return lblOUT1;
        case 2: return lblOUT2;
        case 3: return lblOUT3;
        default: return lblOUT4;
    }
}

platform::TextBox& frmSetGPI::txtOUT(int unit, int output) {
    switch (unit) {
        case 1: return txtOUT1(output);
        case 2: return txtOUT2(output);
        case 3: return txtOUT3(output);
        default: return txtOUT4(output);
    }
}

// Refills the lists before choosing an entry in them, since a position only has meaning once its
// entry is there.
void frmSetGPI::Form_Load() {
    SetCaption(st_.Text(567));
    cmdOK.SetCaption(st_.Text(116));
    cmdCANCEL.SetCaption(st_.Text(117));
    const GPISettings& g = settings_.gpis;
    const auto& cards = settings_.general.NetworkCardIp;
    for (int n = 1; n <= 4; ++n) {
        const auto u = static_cast<size_t>(n);
        // Texts 568 to 571 name units 1 to 4; cmdOK_Click uses the same numbers, so that a
        // complaint names the unit as its tab does.
        Tab1.SetTabCaption(n - 1, st_.Text(567 + n));
        frame1(n).SetCaption(st_.Text(567 + n));
        lbl1(n).SetCaption(st_.Text(100));
        frame2(n).SetCaption(st_.Text(101));
        lbl2(n).SetCaption(st_.Text(102));
        lbl3(n).SetCaption(st_.Text(103));
        lbl4(n).SetCaption(st_.Text(104));
        lbl5(n).SetCaption(st_.Text(573));
        Frame3(n).SetCaption(st_.Text(572));

        cmbNIC(n).Clear();
        // The operator sees addresses, but the setting stores the card's number, taken from the
        // position. The order must therefore stay that of the cards, and empty addresses must keep
        // their place.
        for (int c = 1; c <= 4; ++c) cmbNIC(n).AddItem(cards[static_cast<size_t>(c)]);
        cmbNUM(n).Clear();
        for (int d = 1; d <= 8; ++d) cmbNUM(n).AddItem(std::to_string(d));

        txtLB(n).SetText(g.GpiLabel[u]);
        chkKL(n).SetValue(g.GpiKeyLock[u] ? 1 : 0);
        // A number outside the list (a hand edit of QVX.INI) shows no entry and is kept as it is
        // unless the operator picks one.
        cmbNIC(n).SetListIndex(g.GpiNicCard[u] >= 1 && g.GpiNicCard[u] <= 4 ? g.GpiNicCard[u] - 1 : -1);
        // A stored 8 selects position 7, while 0 or 9 gives -1.
        cmbNUM(n).SetListIndex(g.GpiNumber[u] >= 1 && g.GpiNumber[u] <= 8 ? g.GpiNumber[u] - 1 : -1);
        txtIP(n).SetText(g.GpiIPAddress[u]);
        txtPT(n).SetText(g.GpiPort[u]);
        for (int k = 1; k <= 36; ++k) txtOUT(n, k).SetText(g.GpiOutputLabels[u][static_cast<size_t>(k)]);
    }
    Tab1.SetTab(0);
}

// Works in two passes: the first checks all four units and stops at the first fault, the second
// collects the values. Nothing is collected or saved while a unit is still wrong.
void frmSetGPI::cmdOK_Click() {
    // A second click during a save is ignored, so that save_ is not started again before it has
    // finished.
    if (save_.Running()) return;
    // The unit's address and port go into the automation's GPI sub-events and to the peer
    // station; a malformed one would fail there, unseen. Empty still means not in use.
    for (int n = 1; n <= 4; ++n) {
        // Trimming comes before the checks, so a box holding only blanks counts as empty and
        // passes.
        const std::string address(Trim(txtIP(n).Text()));
        const std::string port(Trim(txtPT(n).Text()));
        std::string complaint;
        platform::TextBox* box = nullptr;
        // The port is looked at only when the address passes; a unit with both wrong is told about
        // the address first and the port at the next try.
        if (!address.empty() && !IsDottedQuad(address)) {
            complaint = st_.Text(567 + n) + ": the " + st_.Text(103) + " \"" + address +
                        "\" is not a valid IP address (four numbers from 0 to 255, such as 192.168.90.131).";
            box = &txtIP(n);
        } else if (!port.empty() && !IsPortNumber(port)) {
            complaint = st_.Text(567 + n) + ": the " + st_.Text(104) + " \"" + port +
                        "\" is not a valid port number (a number from 1 to 65535).";
            box = &txtPT(n);
        }
        if (complaint.empty()) continue;
        // Declared ahead of the message box and alive until the return, so the box is counted for
        // as long as it is up.
        platform::OwnBoxScope scope(*this, box_depth_);
        st_.services().MsgBox(complaint + "  Please correct it, or leave it empty when the unit is not in use.",
                              platform::MsgButtons::OK, platform::MsgIcon::Critical, st_.Text(206));
        // The unit's tab has to come to the front first: the faulty box may lie on a hidden tab,
        // where it could not take the focus.
        Tab1.SetTab(n - 1);
        box->SetFocus();
        return;
    }

    // Starts from the stored values, so that what the loops below skip keeps its old value.
    GPISettings g = settings_.gpis;
    for (int n = 1; n <= 4; ++n) {
        const auto u = static_cast<size_t>(n);
        g.GpiLabel[u] = std::string(Trim(txtLB(n).Text()));
        g.GpiKeyLock[u] = chkKL(n).Value() == 1;
        // Position 2 stores card 3. With no entry chosen the position is -1 and the stored number
        // stays, even one outside 1..4.
        if (cmbNIC(n).ListIndex() >= 0) g.GpiNicCard[u] = static_cast<int16_t>(cmbNIC(n).ListIndex() + 1);
        g.GpiIPAddress[u] = std::string(Trim(txtIP(n).Text()));
        g.GpiPort[u] = std::string(Trim(txtPT(n).Text()));
        if (cmbNUM(n).ListIndex() >= 0) g.GpiNumber[u] = static_cast<int16_t>(cmbNUM(n).ListIndex() + 1);
    }
    for (int k = 1; k <= 36; ++k)
        for (int n = 1; n <= 4; ++n)
            g.GpiOutputLabels[static_cast<size_t>(n)][static_cast<size_t>(k)] = std::string(Trim(txtOUT(n, k).Text()));
    // The change carries its own copy of g and replaces only the gpis part, leaving the other
    // settings alone. The callback holds the station by its own reference, because it may run when
    // the form is no longer open and its members must not be touched.
    save_.Start(
        st_, *this, box_depth_, [g](Settings& s) { s.gpis = g; },
        [this, &st = st_](bool open) {
            // The open event list names the units by their new labels.
            st.dialogs().TellSettingsListeners([](SettingsListener& l) { l.DeviceSettingsChanged(); });
            // Only this branch uses the form, and it comes last.
            if (open) Unload();
        });
}

}  // namespace qvx
