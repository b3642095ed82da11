#include "devices/deck/overall_vtr_view.h"

#include "core/device_link_protocol.h"
#include "core/settings.h"
#include "device_link/device_link.h"
#include "device_link/device_window_site.h"
#include "device_link/vtr_status.h"
#include "panel_kit/panel_parts.h"
#include "station/station.h"
#include "station/station_sockets.h"

namespace qvx {

namespace {

using platform::Rgb;

constexpr int kTitleHeight = 315;
constexpr int kMargin = 90;
constexpr int kColumnWidth = 1000;
constexpr int kRowHeight = 255;
constexpr int kGridRows = kVtrCount + 1;
constexpr int kGridWidth = 3 * kColumnWidth + 60;    // the grid's own border: 2 pixels a side
constexpr int kGridHeight = kGridRows * kRowHeight + 60;
constexpr int kWidth = kGridWidth + 2 * kMargin;
constexpr int kHeight = kTitleHeight + kGridHeight + 2 * kMargin;

constexpr platform::Color kViewBack = Rgb(54, 56, 61);
constexpr int kAlignLeft = 0;
constexpr int kAlignCentre = 2;

}  // namespace

OverallVtrRow OverallVtrRowOf(const std::string& timecode, const VTRStatus& status, bool set_up) {
    if (!set_up) return {"", "Not Set", kOverallVtrNotSet};
    if (timecode.find_first_not_of(' ') == std::string::npos) return {"No", "Comm", kOverallVtrNoComm};
    const platform::Color c = status.Record ? kOverallVtrRecording : status.Play ? kOverallVtrPlaying : kOverallVtrIdle;
    return {timecode, status.StatusText, c};
}

frmOAVTR::frmOAVTR(Station& station, DeviceWindowSite& dl)
    : ViewForm(station, ViewKindId::OverallVtrView, "frmOAVTR"),
      timePrint(station.loop(), kOverallVtrPrintFirstMs, false),
      timeMain(station.loop(), kOverallVtrPollMs, false),
      dl_(dl) {
    SetCaption(ViewTitle(ViewKindId::OverallVtrView));
    SetBorderStyle(platform::BorderStyle::None);
    SetBackColor(kViewBack);
    SetMaxButton(false);
    Move(0, 0, kWidth, kHeight);

    StylePanelTitleBar(TitleBar());
    imgSIZE.SetVisible(false);
    imgSize2.SetVisible(false);
    LayoutPanelTitleBar(TitleBar(), {kTitleHeight, 585, 45, 30, 750}, kWidth, kHeight);
    lblFORM.SetHeight(kTitleHeight - 45);   // room for the bold caption's full height

    gridOA.Move(kMargin, kTitleHeight + kMargin, kGridWidth, kGridHeight);
    gridOA.SetFont(PanelFont(8));
    gridOA.SetFixedRows(1);
    gridOA.SetFixedCols(0);
    gridOA.SetLeftCol(0);   // the label column is an ordinary one: it scrolls into view from 0
    gridOA.SetScrollBars(0);
    gridOA.SetHighLight(0);
    gridOA.SetFocusRect(0);
    gridOA.SetBackColorBkg(kViewBack);
    gridOA.SetBackColorFixed(panel_colour::kBottomBack);
    gridOA.SetForeColorFixed(Rgb(222, 224, 228));
    gridOA.SetGridColor(Rgb(40, 40, 40));
    gridOA.SetForeColor(platform::kBlack);
    gridOA.SetBackColor(kOverallVtrNoComm);
    for (int r = 0; r < kGridRows; ++r) gridOA.SetRowHeight(r, kRowHeight);

    OnLoad = [this] { Form_Load(); };
    OnUnload = [this](int&) { Form_Unload(); };
    OnActivate = [this] { ShowPanelTitleActive(TitleBar(), true); };
    OnDeactivate = [this] { ShowPanelTitleActive(TitleBar(), false); };
    WirePanelTitleBar(*this, TitleBar(), [] {}, [] {});
    timePrint.OnTimer = [this] { timePrint_Timer(); };
    timeMain.OnTimer = [this] { timeMain_Timer(); };
}

frmOAVTR::~frmOAVTR() { dl_.link().Events().UnsubscribeAll(*this); }

PanelTitleBar frmOAVTR::TitleBar() { return {picFORM, imgFORM, lblFORM, imgSIZE, imgSize2, imgEXIT}; }

void frmOAVTR::Form_Load() {
    lblFORM.SetCaption(st_.Text(605));
    gridOA.SetTextMatrix(0, 0, st_.Text(316));
    gridOA.SetTextMatrix(0, 1, st_.Text(272));
    gridOA.SetTextMatrix(0, 2, st_.Text(257));
    gridOA.SetRow(0);
    for (int c = 0; c < 3; ++c) {
        gridOA.SetCol(c);
        gridOA.SetCellFontBold(true);
    }
    for (int c = 0; c < 3; ++c) gridOA.SetColWidth(c, kColumnWidth);
    gridOA.SetColAlignment(0, kAlignLeft);
    gridOA.SetColAlignment(1, kAlignLeft);
    gridOA.SetColAlignment(2, kAlignCentre);
    ShowLabels();
    st_.dialogs().AddSettingsListener(this);
    // A colour set on a selection fills every cell of it.
    gridOA.SetFillRepeat(true);
    OverallVTRPollCursor = 0;
    // The first print draws every row.
    changed_.fill(true);
    dl_.link().Events().Subscribe(kDeviceKindVtr, DeviceEvents::kEveryDevice, *this);
    timePrint.SetInterval(kOverallVtrPrintFirstMs);
    timePrint.SetEnabled(true);
    timeMain.SetEnabled(true);
}

void frmOAVTR::Form_Unload() {
    timePrint.SetEnabled(false);
    timeMain.SetEnabled(false);
    dl_.link().Events().UnsubscribeAll(*this);
    st_.dialogs().RemoveSettingsListener(this);
}

void frmOAVTR::ShowLabels() {
    for (int v = 1; v <= kVtrCount; ++v) gridOA.SetTextMatrix(v, 0, dl_.settings().vtrs.VTRLabel[static_cast<size_t>(v)]);
}

void frmOAVTR::DeviceChanged(int kind, int vtr, DeviceChange what) {
    if (kind != kDeviceKindVtr || vtr < 1 || vtr > kVtrCount) return;
    if (what == DeviceChange::CommandLost || what == DeviceChange::CommandTaken) return;   // the rows show neither
    changed_[static_cast<size_t>(vtr)] = true;
}

void frmOAVTR::timePrint_Timer() {
    const DeviceLink& link = dl_.link();
    // Drawing is held back over the rows drawn, once there is one: a print that finds nothing new
    // has the grid drawn not even once.
    const bool redraw = gridOA.Redraw();
    int last_drawn = 0;
    for (int v = 1; v <= kVtrCount; ++v) {
        const bool set_up = Reachable(v) && !link.VTRNotOnDeviceServer(v);
        const size_t i = static_cast<size_t>(v);
        // The settings and the cards decide the set-up too: they change without a deck's change.
        if (!changed_[i] && drawn_set_up_[i] == set_up) continue;
        changed_[i] = false;
        drawn_set_up_[i] = set_up;
        const OverallVtrRow row = OverallVtrRowOf(link.VTRTimecode(v).Text(), link.Status(v), set_up);
        const platform::Color fore = set_up ? platform::kBlack : kOverallVtrNotSetText;
        // A deck that reported again what its row shows is not drawn again.
        if (RowShows(v, row, fore)) continue;
        if (last_drawn == 0) gridOA.SetRedraw(false);
        gridOA.SetTextMatrix(v, 1, row.timecode);
        gridOA.SetTextMatrix(v, 2, row.status);
        gridOA.SetRow(v);
        gridOA.SetCol(0);
        gridOA.SetRowSel(v);
        gridOA.SetColSel(2);
        gridOA.SetCellBackColor(row.colour);
        gridOA.SetCellForeColor(fore);
        last_drawn = v;
    }
    if (last_drawn != 0 && last_drawn != kVtrCount) {
        // The grid's cursor ends on the last deck's row, as when every row is drawn.
        gridOA.SetRow(kVtrCount);
        gridOA.SetCol(0);
        gridOA.SetRowSel(kVtrCount);
        gridOA.SetColSel(2);
    }
    if (last_drawn != 0) gridOA.SetRedraw(redraw);
    timePrint.SetInterval(kOverallVtrPrintMs);
}

bool frmOAVTR::RowShows(int vtr, const OverallVtrRow& row, platform::Color fore) const {
    if (gridOA.TextMatrix(vtr, 1) != row.timecode || gridOA.TextMatrix(vtr, 2) != row.status) return false;
    for (int c = 0; c < 3; ++c) {
        const platform::GridCell* cell = gridOA.CellAt(vtr, c);
        if (!cell || cell->back != row.colour || cell->fore != fore) return false;
    }
    return true;
}

frmOAVTR::PollTurn frmOAVTR::TurnOf(int vtr) const {
    const ViewWindows& views = st_.views();
    for (int w = 1; w <= kDeviceViewSlots; ++w)
        if (views.Selection(ViewKindId::VtrView, w) == vtr || views.Selection(ViewKindId::DigitizingView, w) == vtr)
            return PollTurn::Skip;   // watched and polled by the link
    if (!Reachable(vtr)) return PollTurn::Skip;
    const int card = dl_.settings().vtrs.VTRNicCard[static_cast<size_t>(vtr)];
    return dl_.link().QueuedCount(card) == 0 ? PollTurn::Ask : PollTurn::Wait;
}

bool frmOAVTR::Reachable(int vtr) const {
    const VTRSettings& s = dl_.settings().vtrs;
    const int card = s.VTRNicCard[static_cast<size_t>(vtr)];
    if (card < 1 || card > kDeviceLinkCards) return false;
    const platform::UdpSocket* socket = dl_.CardSocket(card);
    if (!socket || !socket->IsOpen()) return false;
    return s.VTRIPAddress[static_cast<size_t>(vtr)].find_first_not_of(' ') != std::string::npos;
}

void frmOAVTR::timeMain_Timer() {
    const int v = OverallVTRPollCursor >= kVtrCount ? 1 : OverallVTRPollCursor + 1;
    const PollTurn turn = TurnOf(v);
    // A deck whose card is still busy keeps its turn: the rotation goes on once the card's queue
    // has emptied, so no deck is left out however slowly its device server answers.
    if (turn == PollTurn::Wait) return;
    OverallVTRPollCursor = v;
    if (turn == PollTurn::Skip) return;
    dl_.SendDeviceServerCommand(kDeviceKindVtr, v, kStatusSenseRequest, kRequestTagOrdinary);
    dl_.SendDeviceServerCommand(kDeviceKindVtr, v, kTimeSenseRequest, kRequestTagOrdinary);
}

}  // namespace qvx
