// What the device settings dialogs (converters, processing amplifiers) have in common: each unit's
// tab carries a "Router Settings" frame of four routes (SDI and Composite, source and
// destination), each a router list, an input or output number and a label, and a network card
// list. These functions build those rows, fill their lists and copy them to and from the stored
// settings the one way every dialog does.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "core/settings.h"
#include "forms/forms.h"
#include "forms/forms_controls.h"

namespace qvx {

// The frame every device settings dialog shares: a fixed dialog in the middle of the screen, the
// units' tabs filling it and OK / Cancel at its bottom right (twips).
struct SettingsDialogLayout {
    int width, height;
    int tabs_height;    // of the tab strip, from 120 twips down
    int buttons_top;
    int ok_left, cancel_left;
};
void LayOutSettingsDialog(platform::Form& form, const std::string& caption, const SettingsDialogLayout& layout,
                          platform::TabStrip& tabs, platform::CommandButton& ok, const std::string& ok_caption,
                          platform::CommandButton& cancel, const std::string& cancel_caption);

// Puts a control in a container (a frame, or tab `tab` of a tab strip) at the given place.
void PlaceIn(platform::Control& c, platform::Control& in, int left, int top, int width, int height);
void PlaceIn(platform::Control& c, platform::Control& in, int tab, int left, int top, int width, int height);
// A caption and its field on one row: the caption sits 45 twips lower so that its text lines up
// with the field's.
void PlaceFieldRow(platform::Label& label, platform::Control& field, platform::Control& in, int label_left,
                   int field_left, int top, int label_width, int field_width);

// A network port runs to 65535: a "Port #" box takes five digits.
inline constexpr int kPortDigits = 5;

// A row of a device's "Network Settings" frame: its caption and its field.
struct NetworkRow {
    platform::Label& label;
    std::string caption;
    platform::Control& field;
    int field_width;
};
// Places the rows one under the other in `frame`.
void PlaceNetworkRows(platform::Frame& frame, std::initializer_list<NetworkRow> rows);
// The address fields of a device at its device server: the card and device number are lists, the
// address and port take at most an IPv4 address and a port's five digits.
void StyleAddressFields(platform::ComboBox& nic, platform::TextBox& ip, platform::TextBox& port,
                        platform::ComboBox& number);

// One route's controls on a unit's tab.
struct RouteRow {
    platform::Label& heading;
    std::string caption;   // "SDI Source", ...
    platform::ComboBox& router;
    platform::TextBox& number;
    platform::TextBox& name;
    bool input;   // a source (input number) or a destination (output number)
};

// The captions the route rows share.
struct RouteCaptions {
    std::string router, input, output, label;
};

// The four rows of unit `unit`'s router frame, laid out in `frame`; the small captions are
// elements of the dialog's per-route (lblRTR, lblLBL) and per-direction (lblIN, lblOUT) arrays.
// `each` finishes a row's number and name fields (their key filters or first text).
void BuildRouteRows(const std::array<RouteRow, 4>& rows, platform::Frame& frame, int unit, const RouteCaptions& captions,
                    platform::ControlArray<platform::Label>& lblRTR, platform::ControlArray<platform::Label>& lblLBL,
                    platform::ControlArray<platform::Label>& lblIN, platform::ControlArray<platform::Label>& lblOUT,
                    const std::function<void(const RouteRow&)>& each);

// Fills the network card list from the station's four cards and the router lists from its eight
// routers.
void FillCardAndRouterLists(platform::ComboBox& nic, const std::array<RouteRow, 4>& rows, const Settings& s);

// One route's stored values.
struct StoredRoute {
    int16_t& router;   // 1..8
    int16_t& number;
    std::string& name;
};

// Shows a stored route; a router outside the list (a hand-edited file) shows no choice.
void ShowRoute(const RouteRow& row, const StoredRoute& stored);
// Copies a route's fields into the stored settings.
void ReadRoute(const RouteRow& row, const StoredRoute& stored);

// A text field as stored: trimmed.
std::string TrimmedField(const std::string& s);
// A whole number field: the leading number of the text, rounded; 0 when there is none or it does
// not fit.
int16_t NumberField(const std::string& text);

}  // namespace qvx
