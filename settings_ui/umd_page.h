// The "UMD Settings" page of the server settings dialog (frameUMD, "Under Monitor Display / Tally
// Settings"): four tabs, one per UMD display of the channel shown, each with the display's
// connection (network card, address, port, protocol), its three text lines (source, colour,
// alignment under its address) and its virtual tally (number 1..500 and condition). The page
// edits one channel's record of the dialog's working copy of the UMD settings; every change of a
// control is stored at once, as the dialog's other pages do.
#pragma once

#include <array>
#include <string>

#include "core/umd_settings.h"
#include "forms/forms.h"
#include "forms/forms_controls.h"

namespace qvx {

class UmdPage {
public:
    explicit UmdPage(platform::Form& form);

    platform::Frame frameUMD;
    platform::TabStrip tabUMD;
    platform::ControlArray<platform::Frame> frameUMDComm;
    platform::ControlArray<platform::Frame> frameUMDOsd;
    platform::ControlArray<platform::Frame> frameUMDGpi;
    platform::ControlArray<platform::Label> lblUMDNic;
    platform::ControlArray<platform::ComboBox> cmbUMDNic;
    platform::ControlArray<platform::Label> lblUMDIP;
    platform::ControlArray<platform::TextBox> txtUMDIP;
    platform::ControlArray<platform::Label> lblUMDPort;
    platform::ControlArray<platform::TextBox> txtUMDPort;
    platform::ControlArray<platform::Label> lblUMDPro;
    platform::ControlArray<platform::ComboBox> cmbUMDPro;
    platform::ControlArray<platform::Label> lblUMDAddress;
    platform::ControlArray<platform::TextBox> txtUMDAddress;
    std::array<platform::ControlArray<platform::Label>, 3> lblUMDLine;
    std::array<platform::ControlArray<platform::ComboBox>, 3> cmbUMDLine;    // cmbUMDLine1..3
    std::array<platform::ControlArray<platform::ComboBox>, 3> cmbUMDColor;   // cmbUMDColor1..3
    std::array<platform::ControlArray<platform::ComboBox>, 3> cmbUMDAlign;   // cmbUMDAlign1..3
    platform::ControlArray<platform::Label> lblUMDGpiNum;
    platform::ControlArray<platform::ComboBox> cmbUMDGpiNum;
    platform::ControlArray<platform::Label> lblUMDGpiType;
    platform::ControlArray<platform::ComboBox> cmbUMDGpiType;

    // The dialog's load: the lists of all four tabs, the network cards 1..4 by their addresses.
    void FillLists(const std::array<std::string, 5>& card_addresses);
    // Shows a channel's record (from the dialog's working copy) and edits it from now on; the page
    // turns back to its first tab.
    void ShowChannel(UmdChannelSettings& record);
    void SetVisible(bool on) { frameUMD.SetVisible(on); }

private:
    void Wire();
    UmdDisplaySettings* Display(int k);

    UmdChannelSettings* record_ = nullptr;
    bool showing_ = false;
};

}  // namespace qvx
