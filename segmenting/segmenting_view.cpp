#include "segmenting/segmenting_view.h"

#include <algorithm>

#include "channel_views/channel_labels.h"
#include "forms/forms_pictures.h"
#include "segmenting/segmenting.h"
#include "server_link/id_conversations.h"
#include "server_link/id_utilities.h"
#include "server_link/jog_shuttle.h"
#include "server_link/server_command.h"
#include "server_link/server_datagram.h"
#include "server_link/server_link.h"
#include "station/main_window.h"
#include "station/station.h"
#include "station/view_windows.h"

namespace qvx {

namespace {

using namespace panel_colour;
using platform::Rgb;

constexpr int kSegTextChannelLocked = 792;   // "... locked by another application."

const std::vector<std::string> kHeaders = {"", "ID", "Description", "Start TC", "End TC", "Duration", "Kill Date",
                                           "Agency", "Type", "Status"};
const std::vector<int> kWidths = {250, 2000, 2000, 1000, 1000, 1000, 1000, 1000, 1000, 0};
// The ID column on a channel whose domain has long IDs: a typical long ID is read whole; one
// wider still is cut with an ellipsis on screen and shown whole as the cell's tip.
constexpr int kLongIdColumnWidth = 4200;

const SegmentListWindowShape kShape{ViewKindId::SegmentingView,
                                    "frmPgmSeg",
                                    "Server Segmenting",
                                    7065,
                                    kSegmentingSlots,
                                    seg_col::kSegmentColumns,
                                    ListOrder::ById,
                                    "Virtual Subclips",
                                    "NO COMMUNICATION",
                                    96,
                                    1,
                                    930,
                                    3030,
                                    6240,
                                    6480};

}  // namespace

frmPgmSeg::frmPgmSeg(Station& station, Segmenting& segmenting)
    : SegmentListWindow(station, kShape),
      timeSUBCLIP(station.loop(), 500),
      seg_(segmenting),
      presenter_(station.decoders(), *this),
      timeRoad_(station.loop(), 500) {
    timeSUBCLIP.OnTimer = [this] { timeSUBCLIP_Timer(); };
    timeRoad_.OnTimer = [this] { timeRoad_Timer(); };
    StylePanelText(lblSVCap, 8, kCaptionGrey, true);
    StylePanelText(lblSV, 8, kValueText, true);
    lblWARNING.SetVisible(false);
    for (int i = 1; i <= 2; ++i) {
        StyleUnitPill(imgSVPill(i), lblSVPill(i), 120 + (i - 1) * 1440, 1950, 330, 60);
        imgSVPill(i).OnClick = [this, i] { Pill_Click(i); };
        lblSVPill(i).OnClick = [this, i] { Pill_Click(i); };
    }
    lblSV.OnClick = [this] { list.txtHIDE.SetFocus(); };
    FinishControls();
}

frmPgmSeg::~frmPgmSeg() = default;

int frmPgmSeg::Channel() const { return st_.views().Selection(ViewKindId::SegmentingView, Slot()); }

int frmPgmSeg::MenuPage() const {
    const int v = Slot();
    return v >= 1 && v <= kSegmentingSlots ? seg_.SegmentMenuPage[static_cast<size_t>(v)] : 1;
}

VideoStandard frmPgmSeg::Standard() const { return seg_.Standard(); }

std::string frmPgmSeg::SourceLabel(int channel) const { return seg_.Channel(channel).label; }

Timecode frmPgmSeg::SourceTimecode() const { return seg_.Channel(Channel()).timecode; }

ListChannelFacts frmPgmSeg::ChannelIdForm() const { return seg_.Channel(Channel()); }

void frmPgmSeg::LayoutOwnControls(int w) {
    lblSVCap.Move(120, 450, 400, 240);
    lblSV.Move(520, 450, 2500, 240);
    lblWARNING.Move(3300, 2010, 2600, 285);
    lblVIRT.Move(90, 2790, std::max(0, w - 210), 240);
}

// --- What the presenter writes ------------------------------------------------------------------------

void frmPgmSeg::SetCaption(ViewControl control, int index, std::string_view text) {
    switch (control) {
        case ViewControl::lblTC:
            if (index >= 1 && index <= 4) lblTC(index).SetCaption(std::string(text));
            return;
        case ViewControl::lblID: {
            const bool changed = lblID.Caption() != text;
            lblID.SetCaption(std::string(text));
            // The next sub-clip ID counts on from the clip now loaded.
            const int n = Slot();
            if (changed && n >= 1 && n <= kSegmentingSlots) seg_.SegmentNextID[static_cast<size_t>(n)] = std::string(text);
            return;
        }
        // The server pads the clip's description with NULs: the label (and the rows made from it)
        // take the text.
        case ViewControl::lblDes: lblDes.SetCaption(CleanIDText(text)); return;
        default: return;
    }
}

std::string frmPgmSeg::Text(ViewControl control, int) const {
    if (control == ViewControl::lblID) return lblID.Caption();
    if (control == ViewControl::lblDes) return lblDes.Caption();
    return {};
}

// --- Loading and start-up --------------------------------------------------------------------------------

void frmPgmSeg::LoadOwnControls() {
    lblSVPill(1).SetCaption("Subclip");
    lblSVPill(2).SetCaption("Done");
    for (int i = 1; i <= 2; ++i) imgSVPill(i).SetPicture(platform::kPicPillOff);
    list.Grid.SetBackColorSel(Rgb(128, 128, 128));
    // The view's keys (the marks, the add key) work from the moment it opens: the keyboard rests
    // on the key box, not on the first control of the window that could take it (the title bar).
    // Given before the window shows, so that it takes the focus with the window and never takes
    // the front from a window opened after it.
    list.txtHIDE.SetFocus();
}

void frmPgmSeg::SetUpSegmentGrid() {
    list.SetUp(kHeaders, kWidths);
    FitIdColumn();
}

void frmPgmSeg::FitIdColumn() {
    list.Grid.SetColWidth(seg_col::kId, seg_.Channel(Channel()).long_ids ? kLongIdColumnWidth : kWidths[static_cast<size_t>(seg_col::kId)]);
}

void frmPgmSeg::FillFromFile(const std::vector<SegmentFields>& rows) {
    SetUpSegmentGrid();
    list.FillRows(rows);
}

void frmPgmSeg::timeStart_Timer() {
    timeStart.SetEnabled(false);
    const int n = Slot();
    if (n < 1 || n > kSegmentingSlots) return;
    seg_.SegmentMenuPage[static_cast<size_t>(n)] = 1;
    RunSegmentMenuCommand(1);
    SetUpSegmentGrid();
    // The views' tables took the hand-over's channel when the window was made (1 when none).
    int c = Channel();
    if (c < 1) c = 1;
    SelectChannel(c);
    st_.link().ForgetCachedID(c);
    const ViewHandOver& h = st_.views().handover();
    const VideoStandard std = Standard();
    if (h.SubClipEOM.FramesAt(std) > h.SubClipSOM.FramesAt(std)) {
        lblMarkIn.Show(h.SubClipSOM);
        lblMarkOut.Show(h.SubClipEOM);
        const SegmentChannelFacts cf = seg_.Channel(c);
        // The rows hold the text the operator reads (a long ID is that already); a ClipID8 is the
        // server's bytes, shown as the ID label shows it.
        const std::string parent = cf.long_ids ? cf.loaded_id32 : ShownID8(cf.loaded_id);
        if (!CleanIDText(parent).empty()) {
            // The parent counted from is shown at once: the server's report of the same clip,
            // which the forgotten cache brings a moment later, is then no change of the ID label
            // and leaves the next ID counting on from this first row.
            SetCaption(ViewControl::lblID, 0, parent);
            modified_ = true;
            std::string& next = seg_.SegmentNextID[static_cast<size_t>(n)];
            next = IncrementID(parent, cf.max_id_length);
            AddSegmentRow(next);
        }
    }
    started_ = true;
}

void frmPgmSeg::SelectChannel(int channel) {
    const int n = Slot();
    st_.views().SetSelection(ViewKindId::SegmentingView, n, static_cast<int16_t>(channel));
    lblSV.SetCaption(SourceLabel(channel));
    FitIdColumn();
    MakeSourceActive(channel);
    presenter_.Show(channel);
    presenter_.ShowTimecode();
}

void frmPgmSeg::ChannelLabelsChanged() {
    // A view not started yet names its channel when it takes it.
    if (!Started()) return;
    lblSV.SetCaption(SourceLabel(Channel()));
    RepaintSourceLabels();
}

void frmPgmSeg::SelectSource(int channel) {
    // The batch's rows were checked against the clip loaded on the view's channel, and each row's
    // request goes to the view's channel: a channel changed under the batch would ask the later
    // rows of another clip. The channel is held while the batch runs.
    if (BatchRunning() && channel != Channel()) {
        Warn("The server channel cannot be changed while the subclips are being created.  Please wait until they are done.");
        return;
    }
    SelectChannel(channel);
}

void frmPgmSeg::SelectionChanged() {
    // The restore has written the slot's channel already: while the batch runs it is put back.
    if (BatchRunning() && batch_channel_ > 0 && Channel() != batch_channel_)
        st_.views().SetSelection(ViewKindId::SegmentingView, Slot(), static_cast<int16_t>(batch_channel_));
    SegmentListWindow::SelectionChanged();
}

void frmPgmSeg::Pill_Click(int pill) {
    if (pill < 1 || pill > 2) return;
    imgSVPill(pill).SetPicture(platform::kPicPillGreen);
    list.PillPressed(pill);
}

// --- Rows ---------------------------------------------------------------------------------------------------

std::vector<std::string> frmPgmSeg::Row(int row) const {
    std::vector<std::string> v;
    for (int c = 0; c < seg_col::kSegmentColumns; ++c) v.push_back(Cell(row, c));
    return v;
}

void frmPgmSeg::AddSegmentRow(const std::string& id) {
    const SegmentChannelFacts cf = seg_.Channel(Channel());
    list.AddRowSorted({"1", id, lblDes.Caption(), lblMarkIn.Caption(), lblMarkOut.Caption(), MarkedDuration(),
                       cf.clip_kill_date, cf.clip_agency, cf.clip_type, "0"},
                      id);
}

void frmPgmSeg::AddRowFromMarks() {
    std::string& next = seg_.SegmentNextID[static_cast<size_t>(Slot())];
    if (DigTrim(next).empty()) return;
    modified_ = true;
    next = IncrementID(next, seg_.Channel(Channel()).max_id_length);
    AddSegmentRow(next);
}

// A left press cues the channel to the row's start (columns 0..3) or end (4 on): only on a
// channel that answers, is not locked and not recording, and only for an operator whom the
// station lets drive the channel; anyone else's click just selects the row. A channel off line,
// key-locked or locked by another application refuses the press quietly: false, and the press
// ends there.
bool frmPgmSeg::CueRow() {
    const int c = Channel();
    const SegmentChannelFacts cf = seg_.Channel(c);
    if (cf.recording) return true;
    if (!st_.link().CheckChannelCommand(c, CommandCheck::Play | CommandCheck::Quiet | CommandCheck::EndsRecording)) return false;
    if (cf.locked) return false;
    if (!st_.privileges().HoldsPrivilege(kOperator)) return true;
    const std::string t = Cell(list.Grid.Row(), CueColumnFor(list.Grid.Col()));
    if (DigTrim(t).empty()) return true;
    st_.link().SendChannelCommand(c, server_command::CueAtBlock(Timecode::FromTextFields(Standard(), t)), request_tag::kOrdinary,
                                  false);
    return true;
}

void frmPgmSeg::OpenGridPopup() {
    seg_.SegmentingPopupView = Slot();
    PopupMenu(st_.main_window().menuSVPop);
}

void frmPgmSeg::OpenSegmentInfo() {
    if (SegmentInfoDialog* d = st_.roles().Find<SegmentInfoDialog>())
        d->ShowSegmentInfo(false, Slot(), list.Grid.Row(), list.Grid.Col(), seg_.Channel(Channel()).domain);
}

void frmPgmSeg::SegmentInfoAccepted(const std::string&, const std::string&, const std::string&) {
    // The row changed: closing or opening another list asks to save it.
    modified_ = true;
    list.SyncChecks();
}

// --- The grid's pop-up menu ---------------------------------------------------------------------------

void frmPgmSeg::PopupPlayPause() {
    const int ch = Channel();
    const SegmentChannelFacts cf = seg_.Channel(ch);
    if (cf.recording) return;
    if (!st_.link().CheckChannelCommand(ch, CommandCheck::Play)) return;
    if (cf.locked) {
        Warn(st_.Text(kSegTextChannelLocked));
        return;
    }
    if (!st_.privileges().MayProceed(kOperator)) return;
    if (!cf.playing) {
        for (const std::string& b : SegmentPlayBlocks()) st_.link().SendChannelCommand(ch, b, request_tag::kOrdinary, false);
        return;
    }
    // The knob mode of the channel panel numbered like the channel (shuttle when none is chosen,
    // which it then becomes). Panels are numbered 1..12: channels 13..96 pause in shuttle.
    int mode = kSearchModeShuttle;
    JogShuttle& knob = st_.link().jog_shuttle();
    if (ch >= 0 && ch <= kSegmentingSlots) {
        if (knob.SearchMode(ch) == kSearchModeNone) knob.SetSearchMode(ch, kSearchModeShuttle);
        mode = knob.SearchMode(ch);
    }
    st_.link().SendChannelCommand(ch, SegmentPauseBlock(mode), request_tag::kOrdinary, false);
}

void frmPgmSeg::PopupEdit() { Grid_DblClick(); }

void frmPgmSeg::PopupCreateSubclip() {
    if (!st_.privileges().MayProceed(kOperator)) return;
    const int r = list.Grid.Row();
    if (!CheckSegmentRow(r) || MakeSubclip(r)) return;
    // Another creation holds the station's sub-clip road: say so, as the sub-clip window does,
    // rather than leave the operator's choice without a word.
    const SubClipRoad& road = st_.conversations().SubClipBusy();
    Warn(road.BusyText());
}

// --- Sub-clip creation ----------------------------------------------------------------------------------

bool frmPgmSeg::CheckSegmentRow(int row) {
    const SegmentChannelFacts cf = seg_.Channel(Channel());
    const SegmentRowCells cells{Cell(row, seg_col::kId), Cell(row, seg_col::kSom), Cell(row, seg_col::kEom),
                                Cell(row, seg_col::kDuration)};
    const SegmentParentClip parent{lblID.Caption(), cf.clip_som, cf.clip_eom, cf.long_ids, cf.unicode};
    const SegmentCheck check = CheckSegmentRowCells(cells, parent, Standard());
    if (check == SegmentCheck::Good) return true;
    Warn(SegmentCheckMessage(check, cells.id));
    return false;
}

bool frmPgmSeg::MakeSubclip(int row, const std::string& parent) {
    const int ch = Channel();
    const SegmentChannelFacts cf = seg_.Channel(ch);
    IdConversations& conv = st_.conversations();
    const SubclipQuery q = MakeSubclipQuery(Cell(row, seg_col::kId), cf.long_ids, cf.unicode);
    const std::string name = cf.long_ids ? q.id32 : ShownID8(q.id8);
    // The station's sub-clip variables belong to one creation at a time.
    SubClipRoad& road = conv.SubClipBusy();
    if (!road.Take(RoadHolder(), name)) return false;
    if (!road.AbandonedText().empty()) st_.WriteLog(road.AbandonedText());
    IdConversations::SubClipVariables v = conv.SubClip();
    v.channel = ch;
    if (cf.long_ids) {
        v.id32 = q.id32;
    } else {
        v.id = q.id8;
        st_.decoders().AwaitClipInfo({kClipInfoSubClip, q.id8});
    }
    v.parent_id = parent.empty() ? cf.clip_id : parent;
    const auto cell = [&](int c) { return DigTrim(Cell(row, c)); };
    v.description = cell(seg_col::kDescription);
    v.agency = cell(seg_col::kAgency);
    v.type = cell(seg_col::kType);
    v.kill_date = cell(seg_col::kKillDate);
    const VideoStandard std = Standard();
    v.som = Timecode::FromText(std, cell(seg_col::kSom));
    v.eom = Timecode::FromText(std, cell(seg_col::kEom));
    v.user_fields = {};
    v.department.clear();
    v.title.clear();
    v.restripe = false;
    conv.SetSubClip(v);
    for (const TaggedBlock& b : q.blocks) {
        conv.AwaitCreationLookup(ch, b.tag, b.block);
        if (b.tag == request_tag::kSubClip) conv.AwaitSubClipCheck(ch, b.block);
        st_.link().SendChannelCommand(ch, b.block, b.tag, false);
    }
    watched_ = name;
    timeRoad_.SetEnabled(true);
    return true;
}

std::string frmPgmSeg::RoadHolder() const { return "segmenting view " + std::to_string(Slot()); }

bool frmPgmSeg::TellUnanswered() {
    if (watched_.empty()) return false;
    const SubClipRoad& road = st_.conversations().SubClipBusy();
    if (!road.Carries(RoadHolder(), watched_)) {
        watched_.clear();
        return false;
    }
    if (!road.Abandoned()) return false;
    const std::string text = road.GivenUpText();
    watched_.clear();
    st_.WriteLog(text);
    Warn(text);
    return true;
}

void frmPgmSeg::timeRoad_Timer() {
    TellUnanswered();
    if (watched_.empty()) timeRoad_.SetEnabled(false);
}

void frmPgmSeg::RunPill(int pill) {
    if (pill >= 1 && pill <= 2) imgSVPill(pill).SetPicture(platform::kPicPillOff);
    if (pill == 2) {
        Unload();
        return;
    }
    if (pill != 1) return;
    if (!st_.privileges().MayProceed(kOperator)) return;
    const int ch = Channel();
    // The clip the rows are checked against: the parent every sub clip of the batch is made from,
    // even when another clip is loaded on the channel while the batch runs.
    const SegmentChannelFacts checked = seg_.Channel(ch);
    const int last = list.Grid.Rows() - 1;
    bool any = false;
    for (int r = 1; r <= last; ++r) {
        if (!RowChecked(r)) continue;
        if (!CheckSegmentRow(r)) return;
        any = true;
    }
    if (!any) {
        Warn(seg_text::kNoValidSelected);
        return;
    }
    if (st_.services().MsgBox(seg_text::kAllValid, platform::MsgButtons::YesNo, platform::MsgIcon::Exclamation, "Warning!",
                              2) != platform::MsgAnswer::Yes)
        return;
    // The rows were checked against this channel's clip and the answer given for it: a view moved
    // to another channel while the question was up makes no sub clips of that channel's clip, nor
    // does a channel on which another clip was loaded meanwhile make sub clips of the new clip.
    if (Channel() != ch) return;
    const SegmentChannelFacts now = seg_.Channel(ch);
    if (now.loaded_id != checked.loaded_id || now.clip_id != checked.clip_id) return;
    StartBatch(checked.clip_id);
}

void frmPgmSeg::StartBatch(const std::string& parent) {
    if (timeSUBCLIP.Enabled()) return;   // this view's batch already runs
    if (!seg_.ClaimBatch(Slot())) {
        Warn("Another segmenting view is creating its subclips.  Please try again when it is done.");
        return;
    }
    SubclipBatchRow = 0;
    batch_channel_ = Channel();
    batch_parent_ = parent;
    awaiting_answer_ = false;
    timeSUBCLIP.SetInterval(1);
    timeSUBCLIP.SetEnabled(false);
    timeSUBCLIP.SetEnabled(true);
}

void frmPgmSeg::timeSUBCLIP_Timer() {
    timeSUBCLIP.SetInterval(500);
    SubClipRoad& road = st_.conversations().SubClipBusy();
    // Only this batch's own request is waited for; another requester's creation on the road is
    // waited out before the next row's values are written.
    if (awaiting_answer_ && road.Busy() && road.Holder() == RoadHolder()) return;
    awaiting_answer_ = false;
    // A row the server never finished is told before the next row is asked (on the next tick).
    if (TellUnanswered()) return;
    if (road.Busy()) return;
    // The list may have changed under the batch: it never looks past the last row there is now.
    const int rows = list.Grid.Rows();
    while (true) {
        ++SubclipBatchRow;
        if (SubclipBatchRow >= rows) {
            timeSUBCLIP.SetEnabled(false);
            seg_.ReleaseBatch(Slot());
            return;
        }
        if (RowChecked(SubclipBatchRow)) break;
    }
    if (MakeSubclip(SubclipBatchRow, batch_parent_)) awaiting_answer_ = true;
    else --SubclipBatchRow;   // the road was taken in between: the same row on the next tick
}

void frmPgmSeg::timeWARNING_Timer() {
    const SegmentChannelFacts cf = seg_.Channel(Channel());
    if (!cf.online || cf.locked) {
        lblWARNING.SetCaption(!cf.online ? seg_text::kNoCommunication : seg_text::kServerLocked);
        lblWARNING.SetVisible(!lblWARNING.Visible());
    } else if (lblWARNING.Visible()) {
        lblWARNING.SetVisible(false);
    }
}

// --- Closing ----------------------------------------------------------------------------------------------

void frmPgmSeg::QueryUnload(int& cancel) {
    // A list without a row in use has nothing to save, whatever keys touched it.
    if (!modified_ || !list.AnyRowInUse()) return;
    const platform::MsgAnswer a =
        st_.services().MsgBox(std::string(seg_text::kSaveOnExit) + "  (" + lblSV.Caption() + ")",
                              platform::MsgButtons::YesNo, platform::MsgIcon::Exclamation, "Warning!");
    if (a == platform::MsgAnswer::Yes && !seg_.SaveSegmentList(Slot())) {
        // Not saved (cancelled or failed): the list stays with its view.
        cancel = 1;
        return;
    }
    modified_ = false;
}

void frmPgmSeg::Form_Unload() {
    timeSUBCLIP.SetEnabled(false);
    timeRoad_.SetEnabled(false);
    watched_.clear();
    seg_.ReleaseBatch(Slot());
    timeWARNING.SetEnabled(false);
    timeStart.SetEnabled(false);
    presenter_.Show(0);
    ReleaseSearchKnob();
}

}  // namespace qvx
