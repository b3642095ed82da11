#include "eventbase/event_view.h"

#include <algorithm>
#include <utility>

#include "core/text_utils.h"
#include "core/users.h"
#include "eventbase/editor_state.h"
#include "eventbase/eventbase_store.h"
#include "panel_kit/title_strip.h"
#include "platform/event_loop.h"
#include "platform/services.h"
#include "station/dialog_windows.h"
#include "station/station.h"

namespace qvx {

namespace {

// The columns' widths (twips) as the window sets them when it loads; the Devices column then
// takes whatever the grid has to the right of the others, so that its list shows whole.
constexpr int kColumnWidths[kEventGridColumns] = {1000, 1000, 1200, 1100, 2500, 1200, 1200, 1200, 2500, 0, 0};
constexpr int kDevicesColumn = 8;
// The narrowest the Devices column gets before the grid scrolls sideways: at the window's default
// size the others leave it less than its 2500, and a scroll bar sideways would only scroll the
// columns away into the grid's grey.
constexpr int kDevicesMinWidth = 1000;
// The title strip, the tool strip below it (tools, lamps and view choice, then the file's name)
// and the grid, whose height and width follow the window's: height - 1465, width - 320.
constexpr int kListTitleHeight = 315;
constexpr int kListToolbarTop = 345;
constexpr int kListToolbarHeight = 375;
constexpr int kListFileTop = 735;
constexpr int kListFileHeight = 255;
constexpr int kListGridTop = 1015;
constexpr int kListGridLeft = 100;
constexpr int kGridHeightLess = 1465;
constexpr int kGridWidthLess = 320;
constexpr int kListBorder = 120;   // the sizing border the window's outer size counts (8 pixels)
constexpr int kListStatusHeight = 330;
constexpr int kListScrollRoom = 360;   // the grid's vertical scroll bar and sunken border
// The smallest window (twips): the tool strip and a few rows still show.
constexpr int kListMinWidth = 4000;
constexpr int kListMinHeight = 2000;
constexpr int kLampFirstMs = 1;
constexpr int kLampMs = 500;
constexpr platform::Color kLampGreen = platform::Rgb(0, 160, 0);
constexpr platform::Color kLampRed = platform::Rgb(200, 0, 0);
constexpr const char* kDropEditorChanges =
    "The event editor holds changes that have not been stored.  Open the chosen event and drop them?";

}  // namespace

frmEvent::frmEvent(Station& station, EventBaseStore& store)
    : ViewForm(station, ViewKindId::EventView, "frmEvent"),
      timeRedundancy(station.loop(), kLampFirstMs, false),
      store_(store) {
    const ViewSize size = DefaultViewSize(ViewKindId::EventView);
    // Its own title strip (picFORM) is the only one: no caption and no control box of the
    // frame's, only the sizing border.
    SetBorderStyle(platform::BorderStyle::Sizable);
    SetControlBox(false);
    Move(0, 0, size.width, size.height);

    StyleTitleStrip(picFORM, imgFORM, lblFORM, imgEXIT,
                    {.back = platform::kTitleBarBack, .inactive_picture = platform::kPicTitleInactive,
                     .caption_font = ListViewTitleFont(lblFORM), .hand_on_close = false});
    lblFORM.SetCaption(station.Text(386));
    picTOP.SetBorderStyle(0);

    static const char* kToolCaptions[] = {"Add", "Open", "Save", "Delete", "Export", "Import"};
    static const char* kToolTips[] = {"Add Event", "Load EventBase", "Save EventBase",
                                      "Delete Event", "Export To Text", "Import CSV File"};
    imgTB.ForEach([&](int i, platform::CommandButton& b) {
        b.SetCaption(kToolCaptions[i - 1]);
        b.SetToolTipText(kToolTips[i - 1]);
        b.Move((i - 1) * 1080, kListToolbarTop - kListTitleHeight, 1020, kListToolbarHeight);
    });
    imgTB.WireEach([this](int i, platform::CommandButton& b) { b.OnClick = [this, i] { imgTB_Click(i); }; });

    for (platform::Label* l : {&lblRedEnabled, &lblRedActive}) {
        l->SetAlignment(platform::Alignment::Center);
        l->SetBorderStyle(1);
        l->SetForeColor(platform::kWhite);
        l->SetVisible(false);
    }
    lblRedEnabled.SetCaption("Redundancy");
    lblRedActive.SetCaption("Active");
    lblRedEnabled.SetToolTipText("Redundancy Enabled (when green)");
    lblRedActive.SetToolTipText("Active EventBase (when green).");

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
    ApplyListFont();

    StatusBar1.SetPanelWidth(1, 1800);
    StatusBar1.SetPanelSpring(2, true);

    OnLoad = [this] { Form_Load(); };
    OnResize = [this] { Form_Resize(); };
    OnActivate = [this] { imgFORM.SetPicture(platform::kPicTitleActive); };
    OnDeactivate = [this] { imgFORM.SetPicture(platform::kPicTitleInactive); };
    lblFORM.OnMouseDown = [this](int button, int, int, int) { lblFORM_MouseDown(button); };
    lblFILE.OnMouseDown = [this](int, int, int, int) { lblFILE_MouseDown(); };
    imgEXIT.OnClick = [this] { imgEXIT_Click(); };
    cmbVIEW.OnClick = [this] { cmbVIEW_Click(); };
    dpVIEW.OnChange = [this] { dpVIEW_Change(); };
    gridEvent.OnClick = [this] { gridEvent_Click(); };
    gridEvent.OnDblClick = [this] { gridEvent_DblClick(); };
    gridEvent.OnKeyDown = [this](int& key, int shift) { gridEvent_KeyDown(key, shift); };
    gridEvent.OnMouseDown = [this](int button, int, int, int) { gridEvent_MouseDown(button); };
    gridEvent.OnMouseMove = [this](int button, int, int, int) { gridEvent_MouseMove(button); };
    timeRedundancy.OnTimer = [this] { timeRedundancy_Timer(); };
    Form_Resize();
}

void frmEvent::ApplyListFont() { gridEvent.SetFont(SettingsFont(st_.settings().general, 2, gridEvent.Font())); }

void frmEvent::Form_Load() {
    cmbVIEW.Clear();
    for (int t = 478; t <= 481; ++t) cmbVIEW.AddItem(st_.Text(t));
    dpVIEW.SetValue(DayOf(store_.Today()));
    cmbVIEW.SetListIndex(0);
    timeRedundancy_Timer();
    timeRedundancy.SetEnabled(true);
}

void frmEvent::Form_Resize() {
    if (Width() < kListMinWidth || Height() < kListMinHeight) {
        Move(Left(), Top(), std::max(Width(), kListMinWidth), std::max(Height(), kListMinHeight));
        return;   // the move raises the resize again
    }
    const int w = Width();
    const int h = Height();
    picFORM.Move(0, 0, w + 200, kListTitleHeight);
    imgFORM.Move(0, 0, std::max(0, w - 1935), kListTitleHeight);
    lblFORM.Move(120, 45, std::max(0, w - 1935), kListTitleHeight - 60);
    if (w > 580) imgEXIT.Move(w - 560, 30, 255, 255);
    // The tool strip stands over the grid; in its own coordinates the tools and lamps start at
    // the left, the view choice ends over the grid's right edge, and the file's name runs across
    // the grid's width below them.
    picTOP.Move(kListGridLeft, kListTitleHeight, std::max(0, w - 315), kListGridTop - kListTitleHeight);
    const int top = kListToolbarTop - kListTitleHeight;
    const int right = std::max(0, w - kGridWidthLess);
    dpVIEW.Move(right - 1500, top + 15, 1500, 315);
    cmbVIEW.Move(right - 1500 - 90 - 1800, top + 15, 1800, 315);
    lblVIEW.Move(cmbVIEW.Left() - 690, top + 60, 600, 255);
    lblRedEnabled.Move(6 * 1080 + 120, top + 30, 1200, 300);
    lblRedActive.Move(lblRedEnabled.Left() + 1260, top + 30, 1200, 300);
    lblFILE.Move(0, kListFileTop - kListTitleHeight, right, kListFileHeight);
    // Height less 1465 and width less 320 of the whole window, its border included; measured
    // inside the border, so that the grid ends where the window's inside does whatever border
    // the desktop gives it.
    const int grid_w = ScaleWidth() - (kGridWidthLess - (w - ScaleWidth() > 0 ? kListBorder : 0));
    const int grid_h = ScaleHeight() - (kGridHeightLess - (h - ScaleHeight() > 0 ? kListBorder : 0));
    if (grid_w > 0 && grid_h > 0) gridEvent.Move(kListGridLeft, kListGridTop, grid_w, grid_h);
    StatusBar1.Move(0, ScaleHeight() - kListStatusHeight, ScaleWidth(), kListStatusHeight);
    FitDevicesColumn();
}

void frmEvent::FitDevicesColumn() {
    // What the other columns leave of the grid, less the room of its scroll bar and borders.
    int others = 0;
    for (int c = 0; c < kEventGridColumns; ++c)
        if (c != kDevicesColumn) others += gridEvent.ColWidth(c);
    const int room = gridEvent.Width() - others - kListScrollRoom;
    gridEvent.SetColWidth(kDevicesColumn, std::max(kDevicesMinWidth, room));
}

void frmEvent::lblFORM_MouseDown(int button) {
    if (button == platform::kLeftButton) BeginWindowDrag();
}

void frmEvent::lblFILE_MouseDown() { Activate(); }

void frmEvent::imgEXIT_Click() { st_.views().CloseView(ViewKindId::EventView); }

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
    if (gridEvent.MouseRow() <= 0) return;
    // The empty row of an empty list holds no event: the editor opens for a new one, as Add does.
    OpenEditor(SelectedEventIndex());
}

bool EditorMayLoadOver(Station& st, const char* question) {
    const EventEditorState* editor = st.roles().Find<EventEditorState>();
    return !editor || !editor->EditorHoldsUnsavedChanges() ||
           st.services().MsgBox(question, platform::MsgButtons::YesNo, platform::MsgIcon::Exclamation, st.Text(206), 2) ==
               platform::MsgAnswer::Yes;
}

void frmEvent::OpenEditor(int index) {
    if (index < 1) {
        store_.ShowEditorAsItStands(0);
        st_.dialogs().Open(DialogId::AddEvent);
        return;
    }
    const EventEditorState* editor = st_.roles().Find<EventEditorState>();
    if (editor && editor->EditorShownEvent() == index) {
        // The editor shows this event already: it comes to the front as it stands.
        store_.ShowEditorAsItStands(index);
        st_.dialogs().Open(DialogId::AddEvent);
        return;
    }
    // Loading another event drops what the operator changed in the editor: only when told so.
    // While the question is up the event may go (a One Time event's end, a mirror replacing the
    // table): the editor opens only on the event asked about, never on what took its index.
    const EventTable& table = std::as_const(store_).table();
    const uint64_t asked = table.Identity(index);
    if (!EditorMayLoadOver(st_, kDropEditorChanges) || table.Identity(index) != asked) {
        FocusGrid();
        return;
    }
    // The editor loads the chosen event at its activation, also while it is open on another one:
    // what it stores is always the event it shows.
    store_.HandEventToEditor(index);
    st_.dialogs().Open(DialogId::AddEvent);
}

void frmEvent::gridEvent_MouseDown(int) {
    // A press selects the whole row.
    gridEvent.SetCol(0);
    gridEvent.SetColSel(kEventGridColumns - 1);
}

void frmEvent::gridEvent_MouseMove(int button) {
    if (button != platform::kLeftButton) return;
    const int row = gridEvent.MouseRow();
    if (row > 0 && row < gridEvent.Rows() && row != gridEvent.Row()) SelectRow(row);
}

void frmEvent::gridEvent_KeyDown(int& key_code, int) {
    if (key_code != platform::kKeyDelete) return;
    DeleteSelectedEvent();
}

void frmEvent::DeleteSelectedEvent() {
    // Deleting asks what storing asks: an operator who may add and update events may remove them.
    if (!store_.PrivilegeGo(kOperator)) return;
    if (!st_.CheckMasterStation(true)) return;
    const int index = SelectedEventIndex();
    if (index < 1 || !store_.table().Event(index)) return;
    // While the question is up the station may stop being the master and take the master's table:
    // only the event asked about goes, and only from the master. The event is known by its
    // identity, not by its values: the automation changes its status and run dates meanwhile
    // (its start or end coming due), and it is still the event asked about.
    const EventTable& table = std::as_const(store_).table();
    const uint64_t asked = table.Identity(index);
    if (st_.services().MsgBox(st_.Text(482), platform::MsgButtons::YesNo, platform::MsgIcon::Exclamation,
                              st_.Text(206), 2) == platform::MsgAnswer::Yes &&
        st_.CheckMasterStation(true) && table.Event(index) && table.Identity(index) == asked) {
        store_.DeleteEvent(index);
    }
    FocusGrid();
}

void frmEvent::imgTB_Click(int index) {
    if (!store_.PrivilegeGo(kOperator)) return;
    switch (index) {
        case 1:
            // A new event; an editor open on a stored event keeps it, and stores only over it.
            if (st_.CheckMasterStation(true)) {
                store_.ShowEditorAsItStands(0);
                st_.dialogs().Open(DialogId::AddEvent);
            }
            break;
        case 2:
            if (st_.CheckMasterStation(true)) store_.OpenEventBase();
            break;
        case 3: store_.SaveEventBaseAsOffLoop(); break;
        case 4: DeleteSelectedEvent(); break;
        case 5: store_.ExportEventBaseAs(); break;
        case 6:
            if (st_.CheckMasterStation(true)) st_.dialogs().Open(DialogId::EventCSV);
            break;
        default: break;
    }
}

void frmEvent::timeRedundancy_Timer() {
    timeRedundancy.SetInterval(kLampMs);
    const bool redundancy = st_.settings().general.EventBaseRedundancy;
    lblRedEnabled.SetVisible(redundancy);
    lblRedActive.SetVisible(redundancy);
    if (!redundancy) return;
    lblRedEnabled.SetBackColor(kLampGreen);
    lblRedActive.SetBackColor(st_.run.MasterActive ? kLampGreen : kLampRed);
}

}  // namespace qvx
