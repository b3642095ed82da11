#include "eventbase/event_view.h"

#include <algorithm>

#include "core/text_utils.h"
#include "core/users.h"
#include "eventbase/eventbase_store.h"
#include "platform/event_loop.h"
#include "platform/services.h"
#include "station/dialog_windows.h"
#include "station/station.h"

namespace qvx {

namespace {

// The dates are written in full (mm/dd/yyyy) and the day marks have fourteen characters: both
// need a little more than the narrowest widths.
constexpr int kColumnWidths[kEventGridColumns] = {1150, 1150, 1350, 1100, 2500, 1200, 1200, 1200, 2500, 0, 0};
constexpr int kToolbarTop = 90;
constexpr int kToolbarHeight = 375;
constexpr int kFileTop = 555;
constexpr int kFileHeight = 285;
constexpr int kGridTop = 900;
constexpr int kStatusHeight = 330;

}  // namespace

frmEvent::frmEvent(Station& station, EventBaseStore& store)
    : ViewForm(station, ViewKindId::EventView, "frmEvent"),
      timeRedundancy(station.loop(), 1000, false),
      store_(store) {
    const ViewSize size = DefaultViewSize(ViewKindId::EventView);
    SetCaption(station.Text(386));
    SetBorderStyle(platform::BorderStyle::Sizable);
    Move(0, 0, size.width, size.height);

    static const char* kToolCaptions[] = {"Open", "Save", "Delete", "Export"};
    static const char* kToolTips[] = {"Open an EventBase file", "Save the EventBase to a file",
                                      "Delete the selected event", "Export the EventBase as text"};
    imgTB.ForEach([&](int i, platform::CommandButton& b) {
        b.SetCaption(kToolCaptions[i - 2]);
        b.SetToolTipText(kToolTips[i - 2]);
        b.Move(120 + (i - 2) * 1080, kToolbarTop, 1020, kToolbarHeight);
    });
    imgTB.WireEach([this](int i, platform::CommandButton& b) { b.OnClick = [this, i] { imgTB_Click(i); }; });

    for (platform::Label* l : {&lblRedEnabled, &lblRedActive}) {
        l->SetAlignment(platform::Alignment::Center);
        l->SetBorderStyle(1);
        l->SetForeColor(platform::kWhite);
        l->SetVisible(false);
    }
    lblRedEnabled.SetCaption("Redundancy");
    lblRedActive.SetCaption("Automation");
    lblRedEnabled.SetToolTipText("Green: this station runs the automation");
    lblRedActive.SetToolTipText("Green: this station runs the automation");

    lblVIEW.SetCaption("View:");
    lblVIEW.SetAlignment(platform::Alignment::Right);
    lblFILE.SetBorderStyle(1);
    lblFILE.SetBackColor(platform::kWhite);

    gridEvent.SetCols(kEventGridColumns);
    gridEvent.SetFixedRows(1);
    gridEvent.SetFixedCols(0);
    gridEvent.SetLeftCol(0);
    gridEvent.SetSelectionMode(1);
    gridEvent.SetAllowUserResizing(true);
    gridEvent.SetFocusRect(0);
    for (int c = 0; c < kEventGridColumns; ++c) gridEvent.SetColWidth(c, kColumnWidths[c]);
    const GeneralSettings& g = station.settings().general;
    if (!g.FontNames[2].empty()) {
        platform::Font f;
        f.name = g.FontNames[2];
        f.size = g.FontSizes[2] > 0 ? g.FontSizes[2] : 8.25;
        f.bold = g.FontBold[2];
        f.italic = g.FontItalic[2];
        gridEvent.SetFont(f);
    }

    StatusBar1.SetPanelWidth(1, 1800);
    StatusBar1.SetPanelSpring(2, true);

    OnLoad = [this] { Form_Load(); };
    OnResize = [this] { Form_Resize(); };
    cmbVIEW.OnClick = [this] { cmbVIEW_Click(); };
    dpVIEW.OnChange = [this] { dpVIEW_Change(); };
    gridEvent.OnClick = [this] { gridEvent_Click(); };
    gridEvent.OnDblClick = [this] { gridEvent_DblClick(); };
    gridEvent.OnKeyDown = [this](int& key, int shift) { gridEvent_KeyDown(key, shift); };
    timeRedundancy.OnTimer = [this] { timeRedundancy_Timer(); };
    Form_Resize();
}

void frmEvent::Form_Load() {
    cmbVIEW.Clear();
    for (int t = 478; t <= 481; ++t) cmbVIEW.AddItem(st_.Text(t));
    dpVIEW.SetValue(DayOf(store_.Today()));
    cmbVIEW.SetListIndex(0);
    timeRedundancy_Timer();
    timeRedundancy.SetEnabled(true);
}

void frmEvent::Form_Resize() {
    const int w = std::max(6000, ScaleWidth());
    const int h = std::max(3000, ScaleHeight());
    const int right = w - 120;
    dpVIEW.Move(right - 1500, kToolbarTop + 15, 1500, 315);
    cmbVIEW.Move(right - 1500 - 90 - 1800, kToolbarTop + 15, 1800, 315);
    lblVIEW.Move(cmbVIEW.Left() - 690, kToolbarTop + 60, 600, 255);
    lblRedEnabled.Move(120 + 4 * 1080 + 240, kToolbarTop + 30, 1200, 300);
    lblRedActive.Move(lblRedEnabled.Left() + 1260, kToolbarTop + 30, 1200, 300);
    lblFILE.Move(120, kFileTop, w - 240, kFileHeight);
    StatusBar1.Move(0, h - kStatusHeight, w, kStatusHeight);
    gridEvent.Move(120, kGridTop, w - 240, std::max(600, h - kStatusHeight - 60 - kGridTop));
}

void frmEvent::FocusGrid() {
    if (Visible()) gridEvent.SetFocus();
}

int frmEvent::SelectedEventIndex() const {
    const int row = gridEvent.Row();
    if (row < 1) return 0;
    const std::optional<int16_t> n = ValInt16(gridEvent.TextMatrix(row, kEventGridIndexColumn));
    if (Trim(gridEvent.TextMatrix(row, kEventGridIndexColumn)).empty() || !n || *n < 1) return 0;
    return *n;
}

void frmEvent::SelectRow(int row) {
    gridEvent.SetRow(row);
    gridEvent.SetCol(0);
    gridEvent.SetRowSel(row);
    gridEvent.SetColSel(kEventGridColumns - 1);
}

void frmEvent::cmbVIEW_Click() {
    const int position = cmbVIEW.ListIndex();
    store_.view.EventViewMode = static_cast<int16_t>(position + 1);
    if (position == 2) {
        dpVIEW.SetEnabled(true);
    } else {
        dpVIEW.SetEnabled(false);
        dpVIEW.SetValue(DayOf(store_.Today()));
    }
    store_.view.EventViewDate = DateValueOf(dpVIEW.Value());
    store_.FillEventGrid();
    FocusGrid();
}

void frmEvent::dpVIEW_Change() {
    store_.view.EventViewDate = DateValueOf(dpVIEW.Value());
    store_.FillEventGrid();
    FocusGrid();
}

void frmEvent::gridEvent_Click() {
    if (gridEvent.MouseRow() != 0) return;
    const int column = gridEvent.MouseCol();
    if (column < 0) return;
    EventGridChoice& v = store_.view;
    if (column == v.EventSortColumn) {
        v.EventSortAscending = !v.EventSortAscending;
    } else {
        v.EventSortAscending = true;
    }
    v.EventSortColumn = static_cast<int16_t>(column);
    gridEvent.SetMousePointer(platform::kPointerHourglass);
    store_.FillEventGrid();
    gridEvent.SetMousePointer(platform::kPointerDefault);
}

void frmEvent::gridEvent_DblClick() {
    if (gridEvent.MouseRow() == 0) return;
    const int index = SelectedEventIndex();
    if (index < 1) return;
    st_.eventbase.EditEventIndex = static_cast<int16_t>(index);
    st_.eventbase.EditorReload = true;
    st_.dialogs().Open(DialogId::AddEvent);
}

void frmEvent::gridEvent_KeyDown(int& key_code, int) {
    if (key_code != platform::kKeyDelete) return;
    DeleteSelectedEvent();
}

void frmEvent::DeleteSelectedEvent() {
    // Deleting needs a Master Operator: a plain operator may add and edit events, not remove them.
    if (!store_.PrivilegeGo(kMasterOperator)) return;
    if (!st_.CheckMasterStation(true)) return;
    const int index = SelectedEventIndex();
    if (index < 1) return;
    if (st_.services().MsgBox(st_.Text(482), platform::MsgButtons::YesNo, platform::MsgIcon::Exclamation,
                              st_.Text(206), 2) == platform::MsgAnswer::Yes) {
        store_.DeleteEvent(index);
    }
    FocusGrid();
}

void frmEvent::imgTB_Click(int index) {
    if (!store_.PrivilegeGo(kOperator)) return;
    switch (index) {
        case 2:
            if (st_.CheckMasterStation(true)) store_.OpenEventBase();
            break;
        case 3: store_.SaveEventBaseAs(); break;
        case 4: DeleteSelectedEvent(); break;
        case 5: store_.ExportEventBaseAs(); break;
        default: break;
    }
}

void frmEvent::timeRedundancy_Timer() {
    const bool redundancy = st_.settings().general.EventBaseRedundancy;
    const platform::Color lamp = st_.run.MasterActive ? platform::Rgb(0, 160, 0) : platform::Rgb(200, 0, 0);
    for (platform::Label* l : {&lblRedEnabled, &lblRedActive}) {
        l->SetVisible(redundancy);
        l->SetBackColor(lamp);
    }
}

}  // namespace qvx
