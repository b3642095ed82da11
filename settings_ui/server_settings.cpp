#include "settings_ui/server_settings.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

#include "core/number_reading.h"
#include "core/settings_store.h"
#include "core/text_utils.h"
#include "forms/forms_pictures.h"
#include "platform/services.h"
#include "server_link/id_utilities.h"
#include "server_link/server_command.h"
#include "server_link/server_link.h"
#include "settings_ui/settings_dialogs.h"
#include "station/dialog_windows.h"
#include "station/station.h"
#include "station/station_roles.h"

namespace qvx {

namespace {

constexpr int kDomainsNode = 99;
constexpr int kPageNode = 0;
constexpr int kPageCommunication = 1;
constexpr int kPageRouter = 2;
constexpr int kPageUmd = 3;

const char* const kRowNames[9] = {"", "First", "Second", "Third", "Fourth", "Fifth", "Sixth", "Seventh", "Eighth"};

std::string TwoDigits(int n) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", n);
    return b;
}

int DigitsAt(const std::string& key, size_t pos) {
    if (key.size() < pos + 2) return -1;
    const char a = key[pos], b = key[pos + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
    return (a - '0') * 10 + (b - '0');
}

// The position a list shows for a stored value: value - offset when the list has that entry,
// else no entry at all.
int PositionOf(const platform::ComboBox& list, int value, int offset) {
    const int pos = value - offset;
    return pos >= 0 && pos < list.ListCount() ? pos : -1;
}

}  // namespace

SettingsTreeKey ReadSettingsTreeKey(const std::string& key) {
    SettingsTreeKey k;
    k.channel = std::max(0, DigitsAt(key, 1));
    k.page = std::max(0, DigitsAt(key, 4));
    return k;
}

std::string SettingsTreeNodeKey(int channel, int page) {
    return "P" + TwoDigits(channel) + "C" + TwoDigits(page) + "I0";
}

BlankPageText BlankPageTextOf(int channel, int page) {
    if (channel == kDomainsNode) {
        if (page == 2)
            return {"FTP Rules", "The server domains' FTP rules have no settings at this station."};
        return {"Domains",
                "The eight server domains, each the VozavIvav its member channels share. Choose "
                "\"Settings\" below to name each domain and set its Unicode mode, bulk VozavIvav "
                "download and VozavIvav size."};
    }
    const std::string name = channel == 0 ? std::string("QC Channel") : "Orvik Channel #" + std::to_string(channel);
    if (channel == 0)
        return {name,
                "The QC channel is the server channel the QC view plays back. "
                "Choose \"Communication Settings\" below to set its label, network cards, server address "
                "and channel number, or \"Router Settings\" for the router source and destination that "
                "feed it."};
    return {name,
            "A server channel the station controls: its panels, recordings and playouts. Choose "
            "\"Communication Settings\" below to set its label, network cards, server address, channel "
            "number and protect channel, or \"Router Settings\" for the router source and destination "
            "that feed it."};
}

frmSetServers::frmSetServers(Station& station, const StationParts& parts)
    : platform::Form(station.desktop(), "frmSetServers"),
      timeComm(station.loop(), 1000, false),
      timeUpdate(station.loop(), 100, false),
      st_(station), settings_(parts.settings), link_(parts.link) {
    SetCaption("Server Settings");
    MakeSettingsDialogWindow(*this, 13200, 7560);

    treeView.Move(120, 120, 3600, 6720);
    const int px = 3840, pw = 9240, ph = 6720;
    for (platform::Frame* f : {&frameBlank, &frameComm, &frameRouter, &frameDomain, &umd.frameUMD})
        f->Move(px, 120, pw, ph);
    lblBlank.Move(240, 480, pw - 480, 1680);
    lblBlank.SetWordWrap(true);
    lblBlank.SetTransparent(true);

    // Channel page.
    lblLB.Move(240, 405, 1560, 255);
    txtLB.Move(1860, 360, 3600, 315);
    chkKL.Move(5760, 360, 1800, 315);
    frameChannel.Move(240, 840, 8280, 3780);
    struct Row { platform::Label* label; platform::Control* box; int width; };
    const Row rows[] = {
        {&lblNicOne, &cmbNicOne, 2400}, {&lblIPOne, &txtIPOne, 2400}, {&lblNicTwo, &cmbNicTwo, 2400},
        {&lblIPTwo, &txtIPTwo, 2400},   {&lblNUM, &cmbNUM, 1080},     {&lblDomain, &cmbDomain, 1080},
        {&lblType, &cmbType, 1080},     {&lblFunction, &cmbFunction, 2400},
    };
    for (size_t r = 0; r < std::size(rows); ++r) {
        const int top = 330 + static_cast<int>(r) * 390;
        rows[r].label->Move(240, top + 45, 2160, 255);
        rows[r].box->Move(2520, top, rows[r].width, 315);
    }
    chkAutoInput.Move(2520, 330 + 8 * 390, 3000, 315);
    frameProtect.Move(240, 4740, 8280, 1560);
    lblPro.Move(240, 375, 2160, 255);
    cmbPro.Move(2520, 330, 3000, 315);
    lblProRecord.Move(240, 765, 2160, 255);
    cmbProRecord.Move(2520, 720, 3000, 315);
    lblProPlay.Move(240, 1155, 2160, 255);
    cmbProPlay.Move(2520, 1110, 3000, 315);
    cmbNicOne.SetToolTipText("QVX's first local network card IP address.");
    txtIPOne.SetToolTipText("IP address of Orvik servers first network card.");
    cmbNUM.SetToolTipText("Server channel on Orvik server to control (1-6).");
    cmbDomain.SetToolTipText("The QVX VozavIvav this channel is a member of.");
    cmbFunction.SetToolTipText("Orvik channel function.");
    txtIPTwo.SetToolTipText("IP address of Orvik servers second network card.");
    cmbNicTwo.SetToolTipText("QVX's second local network card IP address.");
    chkAutoInput.SetToolTipText(
        "Check when the Orvik server channel is configured to automatically detect the input signal "
        "format (default = checked).");
    cmbPro.SetToolTipText("Orvik channel that will protect this channel.");
    cmbProRecord.SetToolTipText("Record protect options.");
    cmbProPlay.SetToolTipText("Play protect options.");
    txtIPOne.SetMaxLength(15);
    txtIPTwo.SetMaxLength(15);

    // Router page.
    frameSource.Move(240, 360, 8280, 1680);
    frameDestination.Move(240, 2280, 8280, 1680);
    for (auto* g : {&frameSource, &frameDestination}) (void)g;
    lblSRC.Move(240, 375, 1560, 255);
    cmbSRC.Move(1920, 330, 3000, 315);
    lblIN.Move(240, 765, 1560, 255);
    txtIN.Move(1920, 720, 1080, 315);
    lblSRCLB.Move(240, 1155, 1560, 255);
    txtSRCLB.Move(1920, 1110, 1800, 315);
    lblDES.Move(240, 375, 1560, 255);
    cmbDES.Move(1920, 330, 3000, 315);
    lblOUT.Move(240, 765, 1560, 255);
    txtOUT.Move(1920, 720, 1080, 315);
    lblDESLB.Move(240, 1155, 1560, 255);
    txtDESLB.Move(1920, 1110, 1800, 315);
    txtIN.SetMaxLength(4);
    txtOUT.SetMaxLength(4);
    txtSRCLB.SetMaxLength(8);
    txtDESLB.SetMaxLength(8);

    // Domain page.
    frameDomainInner.Move(120, 300, 9000, 4800);
    lblDomainNames.Move(2280, 300, 1620, 255);
    lblUnicodeDomain.Move(4020, 300, 1860, 255);
    lblDTA.Move(6000, 300, 1860, 255);
    lblMaxRec.Move(7980, 300, 1000, 255);
    lblMaxRec.SetToolTipText("Maximum Records");
    for (int d = 1; d <= 8; ++d) {
        const int top = 660 + (d - 1) * 480;
        lblDomainRow(d).Move(120, top + 45, 2100, 255);
        lblDomainRow(d).SetCaption(std::string(kRowNames[d]) + " Domain Name");
        txtDomain(d).Move(2280, top, 1620, 315);
        chkUnicodeOn(d).Move(4020, top, 900, 315);
        chkUnicodeOn(d).SetCaption("Enable");
        chkUnicodeOff(d).Move(4920, top, 960, 315);
        chkUnicodeOff(d).SetCaption("Disable");
        chkDTAOn(d).Move(6000, top, 900, 315);
        chkDTAOn(d).SetCaption("Enable");
        chkDTAOff(d).Move(6900, top, 960, 315);
        chkDTAOff(d).SetCaption("Disable");
        cmbMaxRec(d).SetStyle(platform::ComboStyle::DropdownList);
        cmbMaxRec(d).Move(7980, top, 1000, 315);
        cmbMaxRec(d).SetToolTipText("Number of file servers connected to this domain.");
    }

    cmdOK.Move(9840, 7020, 1695, 375);
    cmdCancel.Move(11640, 7020, 1440, 375);
    cmdCancel.SetCancel(true);

    // Events.
    OnLoad = [this] { Form_Load(); };
    // Unlike the other settings dialogs, this one stays open with its edits while the operator
    // works in another station window: an edit of many channels is never lost to a click.
    treeView.OnNodeClick = [this](const platform::TreeNode& node) { treeView_NodeClick(node); };
    timeComm.OnTimer = [this] { timeComm_Timer(); };
    timeUpdate.OnTimer = [this] { timeUpdate_Timer(); };

    txtLB.OnChange = [this] {
        Current().Label = std::string(Trim(txtLB.Text()));
        if (showing_) return;
        timeUpdate.SetEnabled(false);
        timeUpdate.SetEnabled(true);
    };
    chkKL.OnClick = [this] { Current().KeyLock = chkKL.Value() == 1; };
    cmbNicOne.OnClick = [this] { StoreChoice(cmbNicOne, Current().Nic, 1); };
    cmbNicTwo.OnClick = [this] { StoreChoice(cmbNicTwo, Current().Nic2, 1); };
    txtIPOne.OnChange = [this] { Current().Address = std::string(Trim(txtIPOne.Text())); };
    txtIPTwo.OnChange = [this] { Current().Address2 = std::string(Trim(txtIPTwo.Text())); };
    cmbNUM.OnClick = [this] { StoreChoice(cmbNUM, Current().Codec, 1); };
    cmbDomain.OnClick = [this] { StoreChoice(cmbDomain, Current().Domain, 1); };
    cmbType.OnClick = [this] { StoreChoice(cmbType, Current().ServerType, 0); };
    cmbFunction.OnClick = [this] { StoreChoice(cmbFunction, Current().Function, 0); };
    chkAutoInput.OnClick = [this] { Current().AutoInput = chkAutoInput.Value() == 1; };
    cmbPro.OnClick = [this] { StoreChoice(cmbPro, Current().ProtectServer, 0); };
    cmbProRecord.OnClick = [this] { StoreChoice(cmbProRecord, Current().ProtectRecord, 0); };
    cmbProPlay.OnClick = [this] { StoreChoice(cmbProPlay, Current().ProtectPlay, 0); };
    cmbSRC.OnClick = [this] { StoreChoice(cmbSRC, Current().SourceRouter, 1); };
    cmbDES.OnClick = [this] { StoreChoice(cmbDES, Current().DestinationRouter, 1); };
    txtIN.OnChange = [this] { Current().SourceInput = ValInt16(txtIN.Text()).value_or(0); };
    txtOUT.OnChange = [this] { Current().DestinationOutput = ValInt16(txtOUT.Text()).value_or(0); };
    txtSRCLB.OnChange = [this] { Current().SourceName = std::string(Trim(txtSRCLB.Text())); };
    txtDESLB.OnChange = [this] { Current().DestinationName = std::string(Trim(txtDESLB.Text())); };
    txtIPOne.OnKeyPress = [](int& key) { FilterAddressKey(key); };
    txtIPTwo.OnKeyPress = [](int& key) { FilterAddressKey(key); };
    txtIN.OnKeyPress = [](int& key) { FilterDigitKey(key); };
    txtOUT.OnKeyPress = [](int& key) { FilterDigitKey(key); };
    auto label_key = [](int& key) { key = FilterDescriptionKey(key); };
    txtSRCLB.OnKeyPress = label_key;
    txtDESLB.OnKeyPress = label_key;

    chkUnicodeOn.WireEach([this](int d, platform::CheckBox& b) { b.OnClick = [this, d] { PairClick(chkUnicodeOn, chkUnicodeOff, d); }; });
    chkUnicodeOff.WireEach([this](int d, platform::CheckBox& b) { b.OnClick = [this, d] { PairClick(chkUnicodeOff, chkUnicodeOn, d); }; });
    chkDTAOn.WireEach([this](int d, platform::CheckBox& b) { b.OnClick = [this, d] { PairClick(chkDTAOn, chkDTAOff, d); }; });
    chkDTAOff.WireEach([this](int d, platform::CheckBox& b) { b.OnClick = [this, d] { PairClick(chkDTAOff, chkDTAOn, d); }; });

    cmdOK.OnClick = [this] { cmdOK_Click(); };
    cmdCancel.OnClick = [this] { Unload(); };
}

frmSetServers::~frmSetServers() {
    timeComm.SetEnabled(false);
    timeUpdate.SetEnabled(false);
}

void frmSetServers::StoreChoice(const platform::ComboBox& list, int16_t& field, int offset) {
    if (list.ListIndex() < 0) return;
    field = static_cast<int16_t>(list.ListIndex() + offset);
}

void frmSetServers::PairClick(platform::ControlArray<platform::CheckBox>& self,
                              platform::ControlArray<platform::CheckBox>& other, int d) {
    // Exactly one box of a pair is ticked: ticking one clears the other, clearing one ticks it.
    const int want = self(d).Value() == 1 ? 0 : 1;
    if (other(d).Value() != want) other(d).SetValue(want);
}

void frmSetServers::Form_Load() {
    // The watchdog stays idle from the menu choice until the load is over and a second has
    // passed (or the dialog closes before that).
    link_.ServerSettingsOpen = true;
    timeComm.SetEnabled(true);
    showing_ = true;

    // 1. The blank page.
    ShowBlankPageText(0, kPageNode);
    frameBlank.SetVisible(true);
    frameComm.SetVisible(false);
    frameRouter.SetVisible(false);
    frameDomain.SetVisible(false);
    umd.SetVisible(false);

    // 2. The lists of the channel and router pages.
    const Settings& s = settings_;
    for (platform::ComboBox* nic : {&cmbNicOne, &cmbNicTwo}) {
        nic->Clear();
        for (int c = 1; c <= 4; ++c) nic->AddItem(s.general.NetworkCardIp[static_cast<size_t>(c)]);
    }
    cmbNUM.Clear();
    cmbDomain.Clear();
    for (int n = 1; n <= 8; ++n) {
        cmbNUM.AddItem(std::to_string(n));
        cmbDomain.AddItem(std::to_string(n));
    }
    cmbType.Clear();
    for (const char* t : {"SD", "HD"}) cmbType.AddItem(t);
    cmbFunction.Clear();
    for (const char* t : {"Play / Record", "Play Only", "Record Only"}) cmbFunction.AddItem(t);
    cmbPro.Clear();
    cmbPro.AddItem("Disabled");
    for (int n = 1; n <= 96; ++n) cmbPro.AddItem(s.channels.ChannelLabel[static_cast<size_t>(n)]);
    cmbProRecord.Clear();
    for (const char* t : {"Off", "On All", "On EventBase Only", "On Server View Only", "On Digitize View Only",
                          "On Server And Digitize Views Only"})
        cmbProRecord.AddItem(t);
    cmbProPlay.Clear();
    for (const char* t : {"Off", "On All", "On Records (QC Chase)"}) cmbProPlay.AddItem(t);
    for (platform::ComboBox* r : {&cmbSRC, &cmbDES}) {
        r->Clear();
        for (int n = 1; n <= 8; ++n) r->AddItem(s.routers.RTRLabel[static_cast<size_t>(n)]);
    }

    // 3. The domain page shows the domains as configured (not the run-time Unicode state the
    // servers' replies may have cleared), so that an unchanged Apply writes what was there.
    static const char* const kSizes[16] = {"10,000", "20,000", "30,000", "40,000", "50,000", "60,000",
                                           "70,000", "80,000", "90,000", "100,000", "125,000", "150,000",
                                           "175,000", "200,000", "225,000", "250,000"};
    for (int d = 1; d <= 8; ++d) {
        const ServerDomainSettings& dom = s.ServerDomains[static_cast<size_t>(d)];
        txtDomain(d).SetText(dom.Name);
        chkUnicodeOn(d).SetValue(dom.Unicode ? 1 : 0);
        chkUnicodeOff(d).SetValue(dom.Unicode ? 0 : 1);
        chkDTAOn(d).SetValue(dom.BulkDownload ? 1 : 0);
        chkDTAOff(d).SetValue(dom.BulkDownload ? 0 : 1);
        cmbMaxRec(d).Clear();
        for (const char* size : kSizes) cmbMaxRec(d).AddItem(size);
        cmbMaxRec(d).SetListIndex(PositionOf(cmbMaxRec(d), dom.SizeCode, 0));
        size_shown_[static_cast<size_t>(d)] = cmbMaxRec(d).ListIndex();
    }

    // 4. The UMD page's lists.
    umd.FillLists(s.general.NetworkCardIp);

    // 5. The working copies; 6. the tree.
    LoadWorkingCopy(s.channels, work_);
    if (const auto* store = st_.roles().Find<UmdSettingsStore>()) umd_work_ = store->CurrentUmdSettings();
    current_ = 0;
    BuildSettingsTree();
    showing_ = false;
}

void frmSetServers::BuildSettingsTree() {
    treeView.Clear();
    imgTree.Clear();
    imgTree.Add("channel", platform::kPicServer);
    imgTree.Add("page", platform::kPicFolder);
    const int channel_icon = imgTree.PictureAt(1), page_icon = imgTree.PictureAt(2);
    for (int n = 0; n <= 96; ++n) {
        const std::string key = SettingsTreeNodeKey(n, kPageNode);
        treeView.AddRoot(key, n == 0 ? std::string("QC Channel") : "Orvik Channel #" + std::to_string(n), channel_icon);
        treeView.AddChild(key, SettingsTreeNodeKey(n, kPageCommunication), "Communication Settings", page_icon);
        treeView.AddChild(key, SettingsTreeNodeKey(n, kPageRouter), "Router Settings", page_icon);
        treeView.AddChild(key, SettingsTreeNodeKey(n, kPageUmd), "UMD Settings", page_icon);
    }
    treeView.AddRoot("P99I00I0", "Domains", channel_icon);
    treeView.AddChild("P99I00I0", SettingsTreeNodeKey(kDomainsNode, 1), "Settings", page_icon);
    treeView.AddChild("P99I00I0", SettingsTreeNodeKey(kDomainsNode, 2), "FTP Rules", page_icon);
    treeView.SetSelectedNode(treeView.IdOf(SettingsTreeNodeKey(0, kPageNode)));
}

void frmSetServers::ShowBlankPageText(int channel, int page) {
    const BlankPageText t = BlankPageTextOf(channel, page);
    frameBlank.SetCaption(t.caption);
    lblBlank.SetCaption(t.text);
}

void frmSetServers::ClickNode(const std::string& key) {
    const int id = treeView.IdOf(key);
    if (id != 0) treeView.UserNodeClick(id);
}

void frmSetServers::treeView_NodeClick(const platform::TreeNode& node) {
    const SettingsTreeKey k = ReadSettingsTreeKey(node.key);
    ShowBlankPageText(k.channel, k.page);
    frameBlank.SetVisible(true);
    frameComm.SetVisible(false);
    frameRouter.SetVisible(false);
    frameDomain.SetVisible(false);
    umd.SetVisible(false);
    current_ = static_cast<int16_t>(k.channel < kDomainsNode && k.channel <= 96 ? k.channel : 0);
    if (k.channel == kDomainsNode) {
        if (k.page == 1) {
            frameBlank.SetVisible(false);
            frameDomain.SetVisible(true);
        }
        return;
    }
    if (k.page == kPageCommunication) {
        frameBlank.SetVisible(false);
        frameComm.SetVisible(true);
        frameProtect.SetVisible(current_ != 0);
    } else if (k.page == kPageRouter) {
        frameBlank.SetVisible(false);
        frameRouter.SetVisible(true);
    } else if (k.page == kPageUmd) {
        frameBlank.SetVisible(false);
        umd.SetVisible(true);
    }
    ShowChannel();
}

void frmSetServers::ShowChannel() {
    // Each control's edit handler writes the value back into the same entry.
    showing_ = true;
    const EditedChannel e = Current();
    txtLB.SetText(e.Label);
    chkKL.SetValue(e.KeyLock ? 1 : 0);
    cmbNicOne.SetListIndex(PositionOf(cmbNicOne, e.Nic, 1));
    txtIPOne.SetText(e.Address);
    cmbNicTwo.SetListIndex(PositionOf(cmbNicTwo, e.Nic2, 1));
    txtIPTwo.SetText(e.Address2);
    cmbNUM.SetListIndex(PositionOf(cmbNUM, e.Codec, 1));
    cmbDomain.SetListIndex(PositionOf(cmbDomain, e.Domain, 1));
    cmbType.SetListIndex(PositionOf(cmbType, e.ServerType, 0));
    cmbFunction.SetListIndex(PositionOf(cmbFunction, e.Function, 0));
    chkAutoInput.SetValue(e.AutoInput ? 1 : 0);
    cmbPro.SetListIndex(PositionOf(cmbPro, e.ProtectServer, 0));
    cmbProRecord.SetListIndex(PositionOf(cmbProRecord, e.ProtectRecord, 0));
    cmbProPlay.SetListIndex(PositionOf(cmbProPlay, e.ProtectPlay, 0));
    cmbSRC.SetListIndex(PositionOf(cmbSRC, e.SourceRouter, 1));
    txtIN.SetText(std::to_string(e.SourceInput));
    txtSRCLB.SetText(e.SourceName);
    cmbDES.SetListIndex(PositionOf(cmbDES, e.DestinationRouter, 1));
    txtOUT.SetText(std::to_string(e.DestinationOutput));
    txtDESLB.SetText(e.DestinationName);
    umd.ShowChannel(umd_work_.Channel[static_cast<size_t>(current_)]);
    // Showing a channel must not change it: a label's surrounding blanks and the like stay as
    // they were until the operator edits them.
    Current() = e;
    showing_ = false;
}

void frmSetServers::FillProtectList() {
    const int selected = cmbPro.ListIndex();
    const int16_t stored = Current().ProtectServer;
    showing_ = true;
    cmbPro.Clear();
    cmbPro.AddItem("Disabled");
    for (size_t n = 1; n < work_.size(); ++n) cmbPro.AddItem(work_[n].Label);
    cmbPro.SetListIndex(selected);
    Current().ProtectServer = stored;
    showing_ = false;
}

void frmSetServers::timeComm_Timer() {
    link_.ServerSettingsOpen = false;
    timeComm.SetEnabled(false);
}

void frmSetServers::timeUpdate_Timer() {
    FillProtectList();
    timeUpdate.SetEnabled(false);
}

bool frmSetServers::ApplyUnicodeChanges(bool communication_changed, std::vector<std::string>& notices) {
    const std::string title = st_.Text(206);
    platform::Services& sv = st_.services();
    for (int d = 1; d <= 8; ++d) {
        const std::string name(Trim(txtDomain(d).Text()));
        const bool wanted = chkUnicodeOn(d).Value() == 1;
        const bool configured = settings_.ServerDomains[static_cast<size_t>(d)].Unicode;
        if (wanted == configured) continue;
        if (!wanted) {
            notices.push_back("Unicode has been disabled (" + name + ").  YOU MUST RESTART THE PROGRAM NOW!");
            continue;
        }
        auto refuse = [&](const std::string& text) {
            if (!text.empty()) sv.MsgBox(text, platform::MsgButtons::OK, platform::MsgIcon::Critical, title);
            chkUnicodeOn(d).SetValue(0);
            chkUnicodeOff(d).SetValue(1);
            return false;
        };
        if (communication_changed) {
            return refuse(
                "Changes were made to one or more server settings related to communication (Network Card, IP "
                "Address or Domain).  This requires you to restart QVX before you can enable Unicode.  Please "
                "restart QVX and then try to enable Unicode.  Your Unicode settings have not been changed.");
        }
        const ServerDomain* dom = link_.Domain(d);
        if (!dom || !dom->ExtendedIDs) {
            return refuse("The domain is not configured for Unicode (" + name +
                          ").  Contact Tarsel if you want to enable Unicode.");
        }
        const platform::MsgAnswer a =
            sv.MsgBox("Are you sure you want to enable Unicode on domain " + name +
                          "?  Click NO if you are not sure and contact Tarsel support first.",
                      platform::MsgButtons::YesNo, platform::MsgIcon::Critical, title, 2);
        if (a != platform::MsgAnswer::Yes) return refuse("");
        notices.push_back("Unicode has been enabled on domain " + name + ".  YOU MUST RESTART THE PROGRAM NOW!");
    }
    return true;
}

void frmSetServers::CommitDomainSettings(Settings& settings) {
    for (int d = 1; d <= 8; ++d) {
        ServerDomainSettings& dom = settings.ServerDomains[static_cast<size_t>(d)];
        dom.Name = std::string(Trim(txtDomain(d).Text()));
        dom.Unicode = chkUnicodeOn(d).Value() == 1;
        dom.BulkDownload = chkDTAOn(d).Value() == 1;
        // A size the operator did not choose stays as the settings hold it now: the clip store
        // raises it after an overflow, also while this dialog stands open.
        const int size = cmbMaxRec(d).ListIndex();
        if (size >= 0 && size != size_shown_[static_cast<size_t>(d)]) dom.SizeCode = static_cast<int16_t>(size);
    }
}

void frmSetServers::cmdOK_Click() {
    platform::Services& sv = st_.services();
    Settings& shared = settings_;

    // The dialog stays open while the station's other windows are used: a logoff, or a level
    // lowered in User Management, since it opened takes the right to apply it with it. Refused,
    // it keeps the edits for an Administrator who logs on again.
    if (st_.privileges().CheckPrivilege(kAdministrator) != kPrivilegeGo) return;

    // 1. Addresses.
    const std::string complaint = ValidateServerAddresses(work_);
    if (!complaint.empty()) {
        const platform::MsgAnswer a =
            sv.MsgBox(complaint + "  Press YES to apply settings anyway.  Press NO to change.",
                      platform::MsgButtons::YesNo, platform::MsgIcon::Exclamation, "IP / Domain Error", 1);
        if (a != platform::MsgAnswer::Yes) return;
    }
    // 2. and 3. The Unicode step; its restart notices wait until every check has passed.
    const bool communication_changed = CommunicationChanged(work_, shared.channels);
    std::vector<std::string> notices;
    if (!ApplyUnicodeChanges(communication_changed, notices)) return;
    // 4. Protect channels.
    const std::string protect = CheckProtectChannels(work_);
    if (!protect.empty()) {
        sv.MsgBox(protect, platform::MsgButtons::OK, platform::MsgIcon::Critical, "Protect Error");
        return;
    }

    // 5. The commit, in one step: the new tables are saved first, so that a failed save leaves
    // the station on its old settings and the dialog open with every edit.
    Settings next = shared;
    StoreWorkingCopy(work_, next.channels);
    CommitDomainSettings(next);
    for (size_t n = 1; n < next.channels.ChannelEnabled.size(); ++n)
        next.channels.ChannelEnabled[n] = !Trim(next.channels.ChannelAddress[n]).empty();
    if (!StationSettingsSaved(st_, next)) return;
    // The UMD records of all 97 channels, whether their page was opened or not; the displays
    // follow them at their next refresh. A UMD.INI that cannot be written is told like QVX.INI,
    // before anything is taken into use, and the dialog stays open with every edit.
    if (auto* store = st_.roles().Find<UmdSettingsStore>()) {
        if (!SettingsFileSaved(st_, store->SaveUmdSettings(umd_work_), "UMD.INI")) {
            // QVX.INI already holds the new channel tables: it goes back to the ones in force, so
            // that the next start does not load a half of the commit that was never put into use.
            if (const platform::IniStatus back = st_.SaveSettingsInOrder(shared); !back.ok()) {
                // The file keeps the tables the station did not take: the next start would
                // load them without their UMD records, unless the operator saves again.
                st_.WriteLog("Settings not saved: " + back.message);
                sv.MsgBox("QVX.INI could not be put back to the server settings in use (" + back.message +
                              "): it holds the new channel and domain settings, which the next start would load.  "
                              "Please check the program folder and try again.",
                          platform::MsgButtons::OK, platform::MsgIcon::Critical, st_.Text(206));
            }
            return;
        }
    }
    shared.channels = next.channels;
    shared.ServerDomains = next.ServerDomains;

    // The link works from its own copy of the channel settings: labels, key locks, functions and
    // protect partners take effect at once, as does a channel switched off. The address in use
    // stays: a new address is taken at the next start, or by the failover when the channel falls
    // silent while it is on its other path (the failover only switches between the two paths).
    ServerLink& link = link_;
    const LinkConfig config = st_.MakeLinkConfig();
    for (int n = 0; n <= 96; ++n)
        link.SetChannelConfig(n, config.channels[static_cast<size_t>(n)]);
    for (int d = 1; d <= 8; ++d) {
        link.SetDomainName(d, shared.ServerDomains[static_cast<size_t>(d)].Name);
        link.SetDomainBulkDownload(d, shared.ServerDomains[static_cast<size_t>(d)].BulkDownload);
    }

    // The periodic requests ask these every 30 s; asked once now, the domains' flags follow the
    // new settings at once.
    for (int n = 0; n <= 96; ++n) {
        link.SendChannelCommand(n, server_command::kServerIdSizes, 0, false);
        link.SendChannelCommand(n, server_command::kServerUnicode, 1, false);
    }
    const std::vector<SettingsListener*> listeners = st_.dialogs().SettingsListeners();
    for (SettingsListener* l : listeners) {
        l->ChannelLabelsChanged();
        for (int d = 1; d <= 8; ++d) l->DomainNameChanged(d, shared.ServerDomains[static_cast<size_t>(d)].Name);
    }
    for (int n = 0; n <= 96; ++n) link.ForgetReplySeen(n);
    // The Unicode notices come once the new settings are in use: the station runs on while the
    // operator reads them, and whatever saves QVX.INI meanwhile (the clip store raising a domain's
    // size after an overflow) saves them, not the tables they replace.
    for (const std::string& n : notices) sv.MsgBox(n, platform::MsgButtons::OK, platform::MsgIcon::Critical, st_.Text(206));
    // Advice, not a failure: the settings are saved and in force; a restart only makes sure every
    // window and link picks them up. The information icon says so.
    sv.MsgBox("Please restart the QVX software after making changes in Server Settings for best results.",
              platform::MsgButtons::OK, platform::MsgIcon::Information, "Restart QVX");
    Unload();
}

}  // namespace qvx
