/*
 * Layout and field helpers shared by the device settings dialogs. A dialog sets up its frame, tabs
 * and buttons, places its network and route rows, fills the lists, shows the stored routes and
 * reads them back. The lists must be filled before a route is shown, since the choice is a
 * position in them.
 */
#include "devices/parts/device_settings_parts.h"

#include "core/number_reading.h"
#include "core/text_utils.h"

namespace qvx {

void LayOutSettingsDialog(platform::Form& form, const std::string& caption, const SettingsDialogLayout& layout,
                          platform::TabStrip& tabs, platform::CommandButton& ok, const std::string& ok_caption,
                          platform::CommandButton& cancel, const std::string& cancel_caption) {
    form.SetCaption(caption);
    form.SetBorderStyle(platform::BorderStyle::FixedDialog);
    form.SetMinButton(false);
    form.SetMaxButton(false);
    form.SetShowInTaskbar(false);
    form.SetStartPosition(platform::StartPosition::CenterScreen);
    form.SetClientSize(layout.width, layout.height);
    // The strip keeps a margin of 120 on both sides, hence the 240 taken off the width.
    tabs.Move(120, 120, layout.width - 240, layout.tabs_height);
    tabs.SetTabHeight(330);
    ok.SetCaption(ok_caption);
    ok.Move(layout.ok_left, layout.buttons_top, 1695, 375);
    cancel.SetCaption(cancel_caption);
    // Makes Esc work as this button.
    cancel.SetCancel(true);
    cancel.Move(layout.cancel_left, layout.buttons_top, 1695, 375);
}

// The container is set first because the coordinates of the move are relative to it.
void PlaceIn(platform::Control& c, platform::Control& in, int left, int top, int width, int height) {
    c.SetContainer(in);
    c.Move(left, top, width, height);
}

void PlaceIn(platform::Control& c, platform::Control& in, int tab, int left, int top, int width, int height) {
    c.SetContainer(in, tab);
    c.Move(left, top, width, height);
}

void PlaceFieldRow(platform::Label& label, platform::Control& field, platform::Control& in, int label_left,
                   int field_left, int top, int label_width, int field_width) {
    // The label sits 45 lower than its field and ends at top + 300, within the field's height of
    // 315.
    PlaceIn(label, in, label_left, top + 45, label_width, 255);
    PlaceIn(field, in, field_left, top, field_width, 315);
}

void PlaceNetworkRows(platform::Frame& frame, std::initializer_list<NetworkRow> rows) {
    // The first row is at 405 and the following ones at 855, 1305 and so on.
    int top = 405;
    for (const NetworkRow& row : rows) {
        PlaceFieldRow(row.label, row.field, frame, 240, 1980, top, 1620, row.field_width);
        row.label.SetCaption(row.caption);
        top += 450;
    }
}

void StyleAddressFields(platform::ComboBox& nic, platform::TextBox& ip, platform::TextBox& port,
                        platform::ComboBox& number) {
    nic.SetStyle(platform::ComboStyle::DropdownList);
    number.SetStyle(platform::ComboStyle::DropdownList);
    // Fifteen characters hold the longest dotted IPv4 address, 255.255.255.255.
    ip.SetMaxLength(15);
    port.SetMaxLength(kPortDigits);
}

void BuildRouteRows(const std::array<RouteRow, 4>& rows, platform::Frame& frame, int unit, const RouteCaptions& captions,
                    platform::ControlArray<platform::Label>& lblRTR, platform::ControlArray<platform::Label>& lblLBL,
                    platform::ControlArray<platform::Label>& lblIN, platform::ControlArray<platform::Label>& lblOUT,
                    const std::function<void(const RouteRow&)>& each) {
    for (int k = 0; k < 4; ++k) {
        const RouteRow& r = rows[static_cast<size_t>(k)];
        // The four routes start at 360, 1260, 2160 and 3060; each has a heading with its fields
        // 300 below.
        const int t = 360 + k * 900;
        PlaceIn(r.heading, frame, 240, t, 3000, 255);
        r.heading.SetCaption(r.caption);
        r.heading.SetFontBold(true);
        // The label arrays are shared by all units, four labels to each: unit 1 uses 1 to 4, unit
        // 2 uses 5 to 8.
        platform::Label& rtr = lblRTR((unit - 1) * 4 + k + 1);
        PlaceIn(rtr, frame, 240, t + 345, 720, 255);
        rtr.SetCaption(captions.router);
        PlaceIn(r.router, frame, 960, t + 300, 3240, 315);
        r.router.SetStyle(platform::ComboStyle::DropdownList);
        // Input and output labels have two per unit in each array: for unit 2, rows 0 and 1 use
        // index 3, rows 2 and 3 use index 4. Each pair of rows must therefore hold one input and
        // one output, or both would claim the same label.
        const int io_index = (unit - 1) * 2 + (k < 2 ? 1 : 2);
        platform::Label& io = r.input ? lblIN(io_index) : lblOUT(io_index);
        PlaceIn(io, frame, 4440, t + 345, 900, 255);
        io.SetCaption(r.input ? captions.input : captions.output);
        PlaceIn(r.number, frame, 5340, t + 300, 720, 315);
        r.number.SetMaxLength(4);
        platform::Label& lbl = lblLBL((unit - 1) * 4 + k + 1);
        PlaceIn(lbl, frame, 6300, t + 345, 600, 255);
        lbl.SetCaption(captions.label);
        PlaceIn(r.name, frame, 6900, t + 300, 1260, 315);
        r.name.SetMaxLength(8);
        // The callback is optional; an empty function would throw if called.
        if (each) each(r);
    }
}

// Clearing first keeps a second filling from doubling the entries, but it also drops the choice,
// so routes are shown afterwards. Entries are added in number order, which puts card or router n
// at position n - 1.
void FillCardAndRouterLists(platform::ComboBox& nic, const std::array<RouteRow, 4>& rows, const Settings& s) {
    nic.Clear();
    for (int card = 1; card <= 4; ++card) nic.AddItem(s.general.NetworkCardIp[static_cast<size_t>(card)]);
    for (const RouteRow& r : rows) {
        r.router.Clear();
        for (int n = 1; n <= 8; ++n) r.router.AddItem(s.routers.RTRLabel[static_cast<size_t>(n)]);
    }
}

void ShowRoute(const RouteRow& row, const StoredRoute& stored) {
    // A stored router outside 1 to 8 shows as no choice: 3 selects position 2, while 0 selects
    // nothing.
    row.router.SetListIndex(stored.router >= 1 && stored.router <= 8 ? stored.router - 1 : -1);
    row.number.SetText(std::to_string(stored.number));
    row.name.SetText(stored.name);
}

// The members of StoredRoute are references, so assigning through the const parameter changes the
// values they are bound to.
void ReadRoute(const RouteRow& row, const StoredRoute& stored) {
    // No choice is position -1 and is stored as 0, which ShowRoute shows as no choice again.
    stored.router = static_cast<int16_t>(row.router.ListIndex() + 1);
    stored.number = NumberField(row.number.Text());
    stored.name = TrimmedField(row.name.Text());
}

std::string TrimmedField(const std::string& s) { return std::string(Trim(s)); }

// Text from which ValInt16 gets no value counts as 0, so reading a field never fails.
int16_t NumberField(const std::string& text) { return ValInt16(text).value_or(0); }

}  // namespace qvx
