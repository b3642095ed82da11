// frmRTR, the router take panel ("Router View"): the operator picks one of the 8 routers, a source
// and a destination from that router's label lists (the RT-IN / RT-OUT lists the label editor
// writes), and presses Take. The take goes to the device server of the router as one router
// message; the physical numbers, the labels and the levels (those the source exists on) come
// from the chosen list records.
//
// Beyond the plain panel: a router whose key lock is set refuses takes from here with a warning,
// and every take the router's device server took is written to the activity log ("Router Take.
// Router#: ..."), so that an engineer can tell afterwards who switched what. A take the device
// server refused (no open port serves the router, its protocol cannot carry the take) or never
// answered is not logged as a take: the operator is told, with the lost command's record.
#pragma once

#include <string>

#include "panel_kit/panel_parts.h"
#include "station/dialog_windows.h"
#include "station/view_windows.h"

namespace qvx {

class DeviceWindowSite;
class RouterLabelTables;

// The warning a take on a key-locked router shows (title "Warning!").
inline constexpr const char* kRouterKeyLockText =
    "This function can't be executed because this router has the key lock on.";
// What the key-lock lamp's red says: the lock holds the operator's takes (this panel and the
// controller's router keys), not the scheduler's takes or the test-centre routing.
inline constexpr const char* kRouterKeyLampTip =
    "Red: the router's key lock is on and no take from this panel or the controller reaches it "
    "(scheduled and test-centre takes still do)";

// The texts of the two item lists: " ( LABEL )  Description".
std::string RouterItemText(const std::string& label, const std::string& description);

// What a take from the panel came to.
enum class PanelTakeResult {
    Sent,        // queued on the router's device link (logged when taken)
    KeyLocked,   // the router's key lock is set: nothing sent
    NoTake,      // a record is not in the router's lists (or has no physical number)
};

// The panel's take of source record `source` to destination record `destination` (1-based
// records of router `router`'s lists): refused while the router's key lock is set; otherwise sent
// as a router message with tag 0, and logged with the user who took it once the device server has
// taken it.
PanelTakeResult TakeRouterFromPanel(Station& st, DeviceWindowSite& dl, int router, int source, int destination);

// The activity-log line of a panel take: "Router Take.  Router#: 2 Levels:11111111
// Source:0005(CAM 1   ) Destination:0012(VTR 1   ) Router View, user admin".
std::string RouterPanelTakeLogLine(int router, const std::string& take, const std::string& user);

class frmRTR : public ViewForm, private SettingsListener {
public:
    frmRTR(Station& station, DeviceWindowSite& dl);

    // The take with button index 1 ("Take") or 2 ("Take / Done", which closes the panel after
    // its take). The external controller's take key calls it with 2.
    void cmdTAKE_Click(int index);

    // The router chosen (1..8), and the list record behind a source or destination item
    // (0 when the item does not exist).
    int Router() const;
    int SourceRecord(int item) const;
    int DestinationRecord(int item) const;

    // --- Controls ------------------------------------------------------------------------------
    platform::PictureBox picFORM{*this, "picFORM"};
    platform::Image imgFORM{picFORM, "imgFORM"};
    platform::Label lblFORM{picFORM, "lblFORM"};
    platform::Image imgSIZE{picFORM, "imgSIZE"};     // the panel keeps one size: never shown
    platform::Image imgSize2{picFORM, "imgSize2"};
    platform::Image imgEXIT{picFORM, "imgEXIT"};
    platform::Frame frameRTR{*this, "frameRTR"};
    platform::ComboBox cmbRTR{frameRTR, "cmbRTR", platform::ComboStyle::DropdownList};
    platform::Label lblKEY{frameRTR, "lblKEY", "KEY LOCK"};
    platform::Shape shKey{frameRTR, "shKey", platform::ShapeKind::Circle};
    platform::Frame frameSRC{*this, "frameSRC"};
    platform::ImageCombo imgcmbSRC{frameSRC, "imgcmbSRC"};
    platform::Label lblLEVELS{frameSRC, "lblLEVELS", "Levels"};
    platform::ControlArray<platform::Shape> shLEVEL{frameSRC, "shLEVEL", 1, 8};
    platform::ControlArray<platform::Label> lblLEVEL{frameSRC, "lblLEVEL", 1, 8};
    platform::Frame frameDES{*this, "frameDES"};
    platform::ImageCombo imgcmbDES{frameDES, "imgcmbDES"};
    platform::ControlArray<platform::CommandButton> cmdTAKE{*this, "cmdTAKE", 1, 2};
    platform::CommandButton cmdDone{*this, "cmdDone"};
    // Out of sight: it holds the keyboard when the router list hands the focus on, so that no
    // key struck after a router is chosen moves the list to another router.
    platform::TextBox txtFocus{*this, "txtFocus"};

    // Handlers (public so that tests can drive them as the operator would).
    void cmbRTR_Click();
    void imgcmbSRC_Click();
    void imgcmbDES_Click();

private:
    void Form_Load();
    void Form_Unload();
    void Form_Activate();
    void Form_Deactivate();
    // SettingsListener: the device settings were saved: the router list names the routers anew
    // (the chosen one staying chosen) and the lamp shows the chosen router's key lock.
    void DeviceSettingsChanged() override;
    void AddItem(platform::ImageCombo& list, const std::string& key, const std::string& text, const std::string& icon);
    void ShowLevels();
    void ShowKeyLock();
    PanelTitleBar TitleBar();

    DeviceWindowSite& dl_;
};

}  // namespace qvx
