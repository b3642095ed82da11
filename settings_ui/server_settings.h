// frmSetServers, "Server Settings": the configuration of the 97 server channels (0 the QC
// channel) and of the 8 server domains. A tree on the left picks a channel's communication or
// router page, or the domain page. Channel edits go to a working copy; "Apply And Save" checks
// the addresses, the Unicode switches of the domains and the protect channels, then stores the
// working copy and the domains in one step, saves QVX.INI, asks every channel for its ID size
// and Unicode state again and asks the operator to restart the program.
//
// While the dialog loads (it adds some 2,500 list entries and 391 tree nodes), the station does
// not read its sockets, so the channel silence watchdog is paused from the menu choice until one
// second after the load (timeComm) and whenever the dialog closes earlier.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "forms/forms.h"
#include "forms/forms_controls.h"
#include "platform/timer.h"
#include "settings_ui/server_working_copy.h"
#include "settings_ui/umd_page.h"
#include "station/station_parts.h"

namespace qvx {

class Station;

// The node keys of the settings tree: "P" + channel (two digits, 99 for the domains) + "C" + page
// (two digits) + "I0"; the "Domains" node is "P99I00I0".
struct SettingsTreeKey {
    int channel = 0;   // 0..96, or 99 for the domains
    int page = 0;      // 0 the node itself, 1 communication (or domain settings), 2 router, 3 UMD
};
SettingsTreeKey ReadSettingsTreeKey(const std::string& key);
std::string SettingsTreeNodeKey(int channel, int page);

// What the page without settings says for a node that shows no controls (a channel or the
// "Domains" node itself, a page this station does not edit): its caption and what it is for.
struct BlankPageText {
    std::string caption;
    std::string text;
};
BlankPageText BlankPageTextOf(int channel, int page);

class frmSetServers : public platform::Form {
public:
    frmSetServers(Station& station, const StationParts& parts);
    ~frmSetServers() override;

    platform::TreeView treeView{*this, "treeView"};
    platform::ImageList imgTree{*this, "imgTree"};
    platform::Frame frameBlank{*this, "frameBlank"};
    platform::Label lblBlank{frameBlank, "lblBlank"};

    // --- Channel page ---
    platform::Frame frameComm{*this, "frameComm", "Orvik Channel Settings"};
    platform::Label lblLB{frameComm, "lblLB", "Channel Label"};
    platform::TextBox txtLB{frameComm, "txtLB"};
    platform::CheckBox chkKL{frameComm, "chkKL", "Key Lock"};
    platform::Frame frameChannel{frameComm, "frameChannel", "Orvik Server Channel Settings"};
    platform::Label lblNicOne{frameChannel, "lblNicOne", "Local Network Card 1"};
    platform::ComboBox cmbNicOne{frameChannel, "cmbNicOne", platform::ComboStyle::DropdownList};
    platform::Label lblIPOne{frameChannel, "lblIPOne", "Orvik IP Address 1"};
    platform::TextBox txtIPOne{frameChannel, "txtIPOne"};
    platform::Label lblNicTwo{frameChannel, "lblNicTwo", "Local Network Card 2"};
    platform::ComboBox cmbNicTwo{frameChannel, "cmbNicTwo", platform::ComboStyle::DropdownList};
    platform::Label lblIPTwo{frameChannel, "lblIPTwo", "Orvik IP Address 2"};
    platform::TextBox txtIPTwo{frameChannel, "txtIPTwo"};
    platform::Label lblNUM{frameChannel, "lblNUM", "Orvik Channel #"};
    platform::ComboBox cmbNUM{frameChannel, "cmbNUM", platform::ComboStyle::DropdownList};
    platform::Label lblDomain{frameChannel, "lblDomain", "QVX Domain #"};
    platform::ComboBox cmbDomain{frameChannel, "cmbDomain", platform::ComboStyle::DropdownList};
    platform::Label lblType{frameChannel, "lblType", "Codec Type"};
    platform::ComboBox cmbType{frameChannel, "cmbType", platform::ComboStyle::DropdownList};
    platform::Label lblFunction{frameChannel, "lblFunction", "Codec Function"};
    platform::ComboBox cmbFunction{frameChannel, "cmbFunction", platform::ComboStyle::DropdownList};
    platform::CheckBox chkAutoInput{frameChannel, "chkAutoInput", "Auto Input Enabled"};
    platform::Frame frameProtect{frameComm, "frameProtect", "Orvik Protect Channel Settings"};
    platform::Label lblPro{frameProtect, "lblPro", "Protect Channel"};
    platform::ComboBox cmbPro{frameProtect, "cmbPro", platform::ComboStyle::DropdownList};
    platform::Label lblProRecord{frameProtect, "lblProRecord", "Record Protect"};
    platform::ComboBox cmbProRecord{frameProtect, "cmbProRecord", platform::ComboStyle::DropdownList};
    platform::Label lblProPlay{frameProtect, "lblProPlay", "Review Protect (Play)"};
    platform::ComboBox cmbProPlay{frameProtect, "cmbProPlay", platform::ComboStyle::DropdownList};

    // --- Router page ---
    platform::Frame frameRouter{*this, "frameRouter", "Orvik Router Settings"};
    platform::Frame frameSource{frameRouter, "frameSource", "Source"};
    platform::Label lblSRC{frameSource, "lblSRC", "Router"};
    platform::ComboBox cmbSRC{frameSource, "cmbSRC", platform::ComboStyle::DropdownList};
    platform::Label lblIN{frameSource, "lblIN", "Input #"};
    platform::TextBox txtIN{frameSource, "txtIN", "0"};
    platform::Label lblSRCLB{frameSource, "lblSRCLB", "Label"};
    platform::TextBox txtSRCLB{frameSource, "txtSRCLB"};
    platform::Frame frameDestination{frameRouter, "frameDestination", "Destination"};
    platform::Label lblDES{frameDestination, "lblDES", "Router"};
    platform::ComboBox cmbDES{frameDestination, "cmbDES", platform::ComboStyle::DropdownList};
    platform::Label lblOUT{frameDestination, "lblOUT", "Output #"};
    platform::TextBox txtOUT{frameDestination, "txtOUT", "0"};
    platform::Label lblDESLB{frameDestination, "lblDESLB", "Label"};
    platform::TextBox txtDESLB{frameDestination, "txtDESLB"};

    // --- Domain page ---
    platform::Frame frameDomain{*this, "frameDomain", "Domain Settings"};
    platform::Frame frameDomainInner{frameDomain, "frameDomainInner", "Domain Settings"};
    platform::Label lblDomainNames{frameDomainInner, "lblDomainNames", "Domain Names"};
    platform::Label lblUnicodeDomain{frameDomainInner, "lblUnicodeDomain", "Unicode Domain"};
    platform::Label lblDTA{frameDomainInner, "lblDTA", "DTA VozavIvav"};
    platform::Label lblMaxRec{frameDomainInner, "lblMaxRec", "Max. Rec."};
    platform::ControlArray<platform::Label> lblDomainRow{frameDomainInner, "lblDomainRow", 1, 8};
    platform::ControlArray<platform::TextBox> txtDomain{frameDomainInner, "txtDomain", 1, 8};
    platform::ControlArray<platform::CheckBox> chkUnicodeOn{frameDomainInner, "chkUnicodeOn", 1, 8};
    platform::ControlArray<platform::CheckBox> chkUnicodeOff{frameDomainInner, "chkUnicodeOff", 1, 8};
    platform::ControlArray<platform::CheckBox> chkDTAOn{frameDomainInner, "chkDTAOn", 1, 8};
    platform::ControlArray<platform::CheckBox> chkDTAOff{frameDomainInner, "chkDTAOff", 1, 8};
    platform::ControlArray<platform::ComboBox> cmbMaxRec{frameDomainInner, "cmbMaxRec", 1, 8};

    // --- UMD page ---
    UmdPage umd{*this};

    platform::CommandButton cmdOK{*this, "cmdOK", "Apply And Save"};
    platform::CommandButton cmdCancel{*this, "cmdCancel", "Cancel"};

    platform::Timer timeComm;
    platform::Timer timeUpdate;

    int16_t CurrentChannel() const { return current_; }
    const EditedChannels& Working() const { return work_; }
    // The working copy of the UMD settings (all 97 channels), stored by "Apply And Save".
    const UmdSettings& UmdWorking() const { return umd_work_; }
    // The tree's node click, by key (what the operator's click on that node does).
    void ClickNode(const std::string& key);

    void cmdOK_Click();

private:
    void Form_Load();
    void BuildSettingsTree();
    void treeView_NodeClick(const platform::TreeNode& node);
    void ShowChannel();
    void ShowBlankPageText(int channel, int page);
    void FillProtectList();
    void timeComm_Timer();
    void timeUpdate_Timer();
    EditedChannel& Current() { return work_[static_cast<size_t>(current_)]; }
    // Stores a list's choice: a list showing no entry (a stored value it has no entry for)
    // keeps the stored value.
    void StoreChoice(const platform::ComboBox& list, int16_t& field, int offset);

    bool ApplyUnicodeChanges(bool communication_changed, std::vector<std::string>& notices);
    void CommitDomainSettings(Settings& settings);
    void PairClick(platform::ControlArray<platform::CheckBox>& self,
                   platform::ControlArray<platform::CheckBox>& other, int d);

    Station& st_;
    Settings& settings_;
    ServerLink& link_;
    EditedChannels work_;
    UmdSettings umd_work_;
    // The size position each domain's list showed at opening: a list the operator left alone
    // keeps the size the settings hold at "Apply And Save" (an overflow may have raised it since).
    std::array<int, 9> size_shown_{};
    int16_t current_ = 0;
    bool showing_ = false;
};

}  // namespace qvx
