/*
 * Shows the router take panel and turns the operator's choice into a router message. Choosing a
 * router refills the source and destination lists from the label tables; choosing a source lights
 * its levels. A take goes from cmdTAKE_Click through TakeRouterFromPanel, which checks the key
 * lock, builds the message and hands it to the device link with its log line. List positions and
 * record numbers differ, since hidden records are left out, so each item's key carries its record.
 * The last take, shared through the device window site, keeps positions and decides what the panel
 * shows when it opens.
 */
#include "devices/router/router_take_panel.h"


#include "core/device_link_protocol.h"
#include "core/number_reading.h"
#include "core/settings.h"
#include "core/text_utils.h"
#include "core/users.h"
#include "device_link/active_device.h"
#include "device_link/device_link.h"
#include "device_link/device_window_site.h"
#include "device_link/router_takes.h"
#include "router_labels/router_label_lists.h"
#include "station/router_lists.h"
#include "station/station.h"

namespace qvx {

namespace {

using platform::Rgb;

constexpr int kWidth = 6600;
constexpr int kHeight = 3900;
constexpr int kTitleHeight = 315;
constexpr int kFrameLeft = 120;
// 6600 less 120 on either side gives 6360; the lists, 300 narrower at 6060, start 150 inside the
// frame and so keep 150 free on the right.
constexpr int kFrameWidth = kWidth - 2 * kFrameLeft;
constexpr int kListWidth = kFrameWidth - 300;

constexpr platform::Color kPanelBack = Rgb(54, 56, 61);
constexpr platform::Color kFrameBack = Rgb(44, 46, 51);
constexpr platform::Color kCaptionText = Rgb(222, 224, 228);
constexpr platform::Color kLevelOn = Rgb(40, 220, 70);
constexpr platform::Color kLevelOff = Rgb(24, 40, 28);

// The record index an item key names ("I7" -> 7); 0 for no key.
int RecordOfKey(const std::string& key) {
    // The leading letter is skipped without being checked, so "O12" gives 12 just as "I12" does. A
    // key with no digits after the letter cannot name a record.
    if (key.size() < 2) return 0;
    const double v = Val(key.substr(1));
    // The range is tested before the conversion to int, so a number outside the record table
    // becomes 0 and not a wrong record.
    return v >= 1 && v <= kRouterRecords ? static_cast<int>(v) : 0;
}

// Puts a blank where a minus sign would stand: 2 becomes " 2" and -1 stays "-1".
std::string SignPlace(int v) { return v < 0 ? std::to_string(v) : " " + std::to_string(v); }

}  // namespace

std::string RouterItemText(const std::string& label, const std::string& description) {
    return " ( " + label + " )  " + description;
}

std::string RouterPanelTakeLogLine(int router, const std::string& take, const std::string& user) {
    // A take that is too short gives an empty line, as substr throws when its start lies past the
    // end.
    if (take.size() < kRouterTakeSize) return "";
    // The take's fields: "C ", 8 level flags, source and destination numbers, the two labels.
    return "Router Take.  Router#:" + SignPlace(router) + " Levels:" + take.substr(2, 8) + " Source:" +
           take.substr(10, 4) + "(" + Windows1252ToUtf8(take.substr(18, 8)) + ")" + " Destination:" +
           take.substr(14, 4) + "(" + Windows1252ToUtf8(take.substr(26, 8)) + ") Router View, user " + user;
}

PanelTakeResult TakeRouterFromPanel(Station& st, DeviceWindowSite& dl, int router, int source, int destination) {
    // Must come before the key-lock lookup, which uses the router as an index. Router() gives 0
    // when no router is chosen, and that ends here.
    if (router < 1 || router > kRouterCount) return PanelTakeResult::NoTake;
    // The lock is read from the settings at the moment of the take, so it holds even if the lamp
    // on the panel was painted earlier.
    if (dl.settings().routers.RTRKeyLock[static_cast<size_t>(router)]) return PanelTakeResult::KeyLocked;
    const std::string take = BuildRouterTakeFromLists(dl.router_lists().tables(), router, source, destination);
    if (take.empty()) return PanelTakeResult::NoTake;
    // The log line is composed now, with the user of this moment, and travels with the take. Sent
    // therefore means handed to the link, not that the router has switched.
    dl.SendOperatorTake(router, take, RouterPanelTakeLogLine(router, take, st.privileges().CurrentUserName()));
    return PanelTakeResult::Sent;
}

// --- The window -------------------------------------------------------------------------------------

frmRTR::frmRTR(Station& station, DeviceWindowSite& dl)
    : ViewForm(station, ViewKindId::RouterView, "frmRTR"), dl_(dl) {
    SetCaption(ViewTitle(ViewKindId::RouterView));
    SetBorderStyle(platform::BorderStyle::None);
    SetBackColor(kPanelBack);
    SetMaxButton(false);
    Move(0, 0, kWidth, kHeight);

    StylePanelTitleBar(TitleBar());
    imgSIZE.SetVisible(false);
    imgSize2.SetVisible(false);
    LayoutPanelTitleBar(TitleBar(), {kTitleHeight, 1845, 45, 30, 750}, kWidth, kHeight);
    lblFORM.SetHeight(kTitleHeight - 45);   // room for the bold caption's full height

    // The three frames differ in top and height alone. Each starts 90 below the one before: 435 +
    // 735 is 1170 and the source frame begins at 1260.
    auto style_frame = [](platform::Frame& f, int top, int height) {
        f.SetBackColor(kFrameBack);
        f.SetForeColor(kCaptionText);
        f.SetFont(PanelFont(8, true));
        f.Move(kFrameLeft, top, kFrameWidth, height);
    };
    style_frame(frameRTR, 435, 735);
    // Taller than the other two by 375, which makes room for the row of level lamps under the
    // list.
    style_frame(frameSRC, 1260, 1110);
    style_frame(frameDES, 2460, 735);

    cmbRTR.SetFont(PanelFont(9, true));
    cmbRTR.Move(150, 300, 3600, 315);
    cmbRTR.SetToolTipText("The router to switch");
    lblKEY.SetTransparent(true);
    lblKEY.SetForeColor(kCaptionText);
    lblKEY.SetFont(PanelFont(7));
    lblKEY.SetAlignment(platform::Alignment::Right);
    lblKEY.SetWordWrap(false);
    lblKEY.Move(4200, 345, 1410, 225);
    shKey.SetFilled(true);
    shKey.SetBorderColor(Rgb(20, 20, 20));
    shKey.Move(5700, 360, 180, 180);
    shKey.SetToolTipText(kRouterKeyLampTip);

    for (platform::ImageCombo* list : {&imgcmbSRC, &imgcmbDES}) {
        list->SetFont(PanelFont(9));
        list->Move(150, 300, kListWidth, 330);
    }
    imgcmbSRC.SetToolTipText("The source to route");
    imgcmbDES.SetToolTipText("The destination to route it to");
    lblLEVELS.SetTransparent(true);
    lblLEVELS.SetForeColor(kCaptionText);
    lblLEVELS.SetFont(PanelFont(7));
    lblLEVELS.SetWordWrap(false);
    lblLEVELS.Move(150, 750, 720, 225);
    for (int k = 1; k <= kRouterLevels; ++k) {
        // Lamps stand 660 apart: the first at 960, the eighth at 5580. The eighth number then ends
        // at 6105, still inside the frame's 6360.
        const int left = 960 + (k - 1) * 660;
        platform::Shape& s = shLEVEL(k);
        s.SetShape(platform::ShapeKind::Circle);
        s.SetFilled(true);
        // Starts unlit; ShowLevels sets the colours once a router's lists are filled.
        s.SetFillColor(kLevelOff);
        s.SetBorderColor(Rgb(16, 16, 16));
        s.Move(left, 765, 180, 180);
        s.SetToolTipText("Router level " + std::to_string(k) + ": lit when the source exists on it and the take switches it");
        platform::Label& l = lblLEVEL(k);
        l.SetCaption(std::to_string(k));
        l.SetTransparent(true);
        l.SetForeColor(kCaptionText);
        l.SetFont(PanelFont(7, true));
        l.SetWordWrap(false);
        l.Move(left + 225, 750, 300, 225);
    }

    // At 3330 the buttons clear the destination frame, which ends at 3195. The close button's
    // right edge, 6480, lines up with that of the frames.
    const int button_top = kHeight - 570;
    cmdTAKE(1).Move(kFrameLeft, button_top, 1500, 420);
    cmdTAKE(2).Move(kFrameLeft + 1620, button_top, 1800, 420);
    cmdDone.Move(kWidth - kFrameLeft - 1500, button_top, 1500, 420);
    // Parked beyond the left edge instead of being made invisible, because it has to be able to
    // take the focus.
    txtFocus.Move(-3000, 0, 300, 285);
    txtFocus.SetTabStop(false);
    for (platform::CommandButton* b : {&cmdTAKE(1), &cmdTAKE(2), &cmdDone}) b->SetFont(PanelFont(9, true));
    cmdTAKE(1).SetToolTipText("Switch the source to the destination");
    cmdTAKE(2).SetToolTipText("Switch the source to the destination and close the panel");
    cmdDone.SetToolTipText("Close the panel without switching");

    // Events.
    OnLoad = [this] { Form_Load(); };
    OnUnload = [this](int&) { Form_Unload(); };
    OnActivate = [this] { Form_Activate(); };
    OnDeactivate = [this] { Form_Deactivate(); };
    WirePanelTitleBar(*this, TitleBar(), [] {}, [] {});
    cmbRTR.OnClick = [this] { cmbRTR_Click(); };
    // The router list never keeps the focus: the window's own focus box takes it, and drops
    // whatever is typed there.
    cmbRTR.OnGotFocus = [this] { txtFocus.SetFocus(); };
    // Nor does Tab stop there: it would only hand the keyboard to the focus box, and the next Tab
    // back to the list.
    cmbRTR.SetTabStop(false);
    txtFocus.OnKeyPress = [](int& key) { key = 0; };
    imgcmbSRC.OnClick = [this] { imgcmbSRC_Click(); };
    imgcmbDES.OnClick = [this] { imgcmbDES_Click(); };
    // The index is captured by value, so each button passes its own number after the loop variable
    // is gone.
    for (int i = 1; i <= 2; ++i) cmdTAKE(i).OnClick = [this, i] { cmdTAKE_Click(i); };
    cmdDone.OnClick = [this] { Unload(); };
    // Enter presses the button that has the focus (the forms model's rule): after a source or
    // destination is chosen that is "Take / Done", so Enter takes and closes.
}

PanelTitleBar frmRTR::TitleBar() { return {picFORM, imgFORM, lblFORM, imgSIZE, imgSize2, imgEXIT}; }

// The list gives -1 when nothing is chosen, which makes this 0; code that indexes by router has to
// test for it.
int frmRTR::Router() const { return cmbRTR.ListIndex() + 1; }

// Takes a position counted from 0. If records 1 and 3 are the ones shown, position 1 has the key
// "I3" and gives 3.
int frmRTR::SourceRecord(int item) const { return RecordOfKey(imgcmbSRC.ItemKey(item)); }

int frmRTR::DestinationRecord(int item) const { return RecordOfKey(imgcmbDES.ItemKey(item)); }

// --- Load, unload, activation -------------------------------------------------------------------------

void frmRTR::Form_Load() {
    lblFORM.SetCaption(st_.Text(391));
    frameRTR.SetCaption(st_.Text(113));
    frameSRC.SetCaption(st_.Text(111));
    frameDES.SetCaption(st_.Text(112));
    cmdTAKE(1).SetCaption(st_.Text(474));
    cmdTAKE(2).SetCaption(st_.Text(760));
    cmdDone.SetCaption(st_.Text(475));

    // Registered from load to unload. Form_Unload has to take it off again, or a later save of the
    // settings would call a panel that is closed.
    st_.dialogs().AddSettingsListener(this);
    cmbRTR.Clear();
    for (int r = 1; r <= kRouterCount; ++r) cmbRTR.AddItem(dl_.settings().routers.RTRLabel[static_cast<size_t>(r)]);
    // Setting the position raises the list's Click, which fills the two lists; the very first
    // position needs it raised by hand.
    const LastRouterTake& last = dl_.last_take();
    // Before any take, or with a router out of range, the panel opens on router 1. A last take on
    // router 3 gives position 2.
    const int want = last.router >= 1 && last.router <= kRouterCount ? last.router - 1 : 0;
    if (cmbRTR.ListIndex() == want) cmbRTR_Click();
    else cmbRTR.SetListIndex(want);
}

void frmRTR::Form_Unload() { st_.dialogs().RemoveSettingsListener(this); }

void frmRTR::DeviceSettingsChanged() {
    // The names are replaced in place. Clearing the list and filling it anew would drop the chosen
    // router and with it the operator's source and destination.
    for (int r = 1; r <= kRouterCount; ++r) cmbRTR.SetList(r - 1, dl_.settings().routers.RTRLabel[static_cast<size_t>(r)]);
    ShowKeyLock();
}

void frmRTR::Form_Activate() {
    ShowPanelTitleActive(TitleBar(), true);
    // No channel or tape-deck panel is driven by the external controller meanwhile.
    st_.views().handover().SearchKnobPanel = 0;
    // From here on the router chosen in the list is the station's active device.
    dl_.SelectActiveDevice(kActiveDeviceRouter, Router());
}

void frmRTR::Form_Deactivate() { ShowPanelTitleActive(TitleBar(), false); }

// --- The lists ----------------------------------------------------------------------------------------

void frmRTR::AddItem(platform::ImageCombo& list, const std::string& key, const std::string& text,
                     const std::string& icon) {
    list.AddItem(text, key, dl_.router_lists().IconPicture(icon));
}

// Rebuilds both lists for the chosen router, restores or defaults the two choices, then brings the
// lamps into line. The order matters, as ShowLevels reads the chosen source.
void frmRTR::cmbRTR_Click() {
    const int r = Router();
    imgcmbSRC.Clear();
    imgcmbDES.Clear();
    const RouterLabelTables& tables = dl_.router_lists().tables();
    for (int i = 1; i <= kRouterRecords; ++i) {
        const RouterInputRecord* in = tables.Input(r, i);
        // A record that is absent or not marked to be shown is passed over, so positions close up
        // while the key keeps the true record number.
        if (in && in->Show) AddItem(imgcmbSRC, "I" + std::to_string(i), RouterItemText(in->Label, in->Description), in->Icon);
        const RouterOutputRecord* out = tables.Output(r, i);
        if (out && out->Show)
            AddItem(imgcmbDES, "O" + std::to_string(i), RouterItemText(out->Label, out->Description), out->Icon);
    }

    const LastRouterTake& last = dl_.last_take();
    // The last take holds positions counted from 1, as cmdTAKE_Click stores them: a source of 5
    // selects position 4. They mean something only in the list of the router they were taken on,
    // so another router starts at its first items.
    if (r == last.router) {
        imgcmbSRC.SetListIndex(last.source - 1);
        imgcmbDES.SetListIndex(last.destination - 1);
    } else {
        if (imgcmbSRC.ListCount() > 0) imgcmbSRC.SetListIndex(0);
        if (imgcmbDES.ListCount() > 0) imgcmbDES.SetListIndex(0);
    }
    ShowLevels();
    ShowKeyLock();

    // With either list empty no take can be made, so the operator is told and router 1 is chosen.
    // If router 1 itself has an empty list, the position does not change, no further Click comes
    // and the message does not repeat.
    if (imgcmbSRC.ListCount() > 0 && imgcmbDES.ListCount() > 0) return;
    st_.services().MsgBox(st_.Text(476), platform::MsgButtons::OK, platform::MsgIcon::Critical, "ERROR");
    // Router 1 instead (no new Click when it is already chosen).
    cmbRTR.SetListIndex(0);
}

// The list position has to be set before this runs, since ShowLevels reads it. The controller's
// wheel and keys step the list first and then call this for that reason.
void frmRTR::imgcmbSRC_Click() {
    ShowLevels();
    cmdTAKE(2).SetFocus();
}

// The lamps are left alone: they depend on the source and not on the destination.
void frmRTR::imgcmbDES_Click() { cmdTAKE(2).SetFocus(); }

void frmRTR::ShowLevels() {
    // With no source chosen the record is 0 and no input is found, which turns every lamp off.
    const RouterInputRecord* in = dl_.router_lists().tables().Input(Router(), SourceRecord(imgcmbSRC.ListIndex()));
    for (int k = 1; k <= kRouterLevels; ++k) {
        // Lamps count from 1 and the level flags from 0, so lamp 1 shows Level[0].
        const bool on = in && in->Level[static_cast<size_t>(k - 1)];
        shLEVEL(k).SetFillColor(on ? kLevelOn : kLevelOff);
    }
}

void frmRTR::ShowKeyLock() {
    const int r = Router();
    // With no router chosen the range test keeps the index within bounds and the lamp shows
    // unlocked.
    const bool locked = r >= 1 && r <= kRouterCount && dl_.settings().routers.RTRKeyLock[static_cast<size_t>(r)];
    shKey.SetFillColor(KeyLockColour(locked));
}

// --- The take -------------------------------------------------------------------------------------------

void frmRTR::cmdTAKE_Click(int index) {
    // The privilege comes first, so a user without it causes no message to the router and no
    // change to the last take.
    if (st_.privileges().CheckPrivilege(1) != kPrivilegeGo) return;
    const int r = Router();
    if (imgcmbSRC.ListCount() == 0 || imgcmbDES.ListCount() == 0) return;
    // Positions are kept apart from records: the take needs the records, the last take the
    // positions.
    const int source_item = imgcmbSRC.ListIndex();
    const int destination_item = imgcmbDES.ListIndex();
    switch (TakeRouterFromPanel(st_, dl_, r, SourceRecord(source_item), DestinationRecord(destination_item))) {
    case PanelTakeResult::KeyLocked:
        // The lock may have been set since the lamp was painted, so the lamp is renewed to agree
        // with the warning.
        ShowKeyLock();
        st_.services().MsgBox(kRouterKeyLockText, platform::MsgButtons::OK, platform::MsgIcon::Exclamation,
                              st_.Text(206));
        return;
    case PanelTakeResult::NoTake:
        return;
    case PanelTakeResult::Sent:
        break;
    }
    // Reached after a sent take alone; a refused one leaves the former choice to be shown at the
    // next opening.
    LastRouterTake& last = dl_.last_take();
    last.router = r;
    // Stored from 1: position 4 becomes 5, and cmbRTR_Click takes the 1 off again.
    last.source = source_item + 1;
    last.destination = destination_item + 1;
    // Last, because the panel is closed by it. Button 1 leaves the panel open with its choice for
    // another take.
    if (index == 2) Unload();
}

}  // namespace qvx
