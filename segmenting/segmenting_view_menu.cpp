// The segmenting view's soft menu: six pages (Main, Server, Mark, Split, File, Caption), the
// 96-channel window of the Server page, the split of the loaded clip and the File page.
#include "segmenting/segmenting_view.h"

#include <algorithm>

#include "channel_views/channel_menu_roles.h"
#include "segmenting/segmenting.h"
#include "server_link/id_utilities.h"
#include "server_link/server_link.h"
#include "station/station.h"

namespace qvx {

void frmPgmSeg::RunMenuButton(int button) {
    list.txtHIDE.SetFocus();
    RunSegmentMenuCommand(button);
}

void frmPgmSeg::PaintChannelWindow() {
    const int s = channel_list_start_;
    auto& m = list.lblMenu;
    if (s <= 1) {
        for (int k = 2; k <= 5; ++k) m(k).SetCaption(ChannelLabel(k - 1));
        m(6).SetCaption(">>");
    } else if (s >= 92) {
        m(2).SetCaption("<<");
        for (int k = 3; k <= 6; ++k) m(k).SetCaption(ChannelLabel(90 + k));
    } else {
        m(2).SetCaption("<<");
        for (int k = 3; k <= 5; ++k) m(k).SetCaption(ChannelLabel(s + k - 2));
        m(6).SetCaption(">>");
    }
}

void frmPgmSeg::PaintMenu() {
    const auto& split = st_.settings().general.SegmentingSplitDurations;
    const std::string pages[7][7] = {
        {},
        {"Main Menu", "Main", "Server", "Mark", "Split", "File", "Caption"},
        {"Server Menu", "Main", "", "", "", "", ""},
        {"Mark Menu", "Main", "In", "Out", "Add", "Update", "Fast Cue"},
        {"Split Menu", "Main", split[1], split[2], split[3], split[4], split[5]},
        {"File Menu", "Main", "Open", "Import", "Save", "Clear", "TXT/ZTA"},
        {"Caption Menu", "Main", "View", "Open", "", "", ""},
    };
    const int page = MenuPage();
    if (page < 1 || page > 6) return;
    for (int k = 0; k <= 6; ++k) list.lblMenu(k).SetCaption(pages[page][k]);
    const std::string tip = page == 5 ? seg_text::kFileTip : "";
    list.lblMenu(6).SetToolTipText(tip);
    list.btMenu(6).SetToolTipText(tip);
    if (page == 2) PaintChannelWindow();
}

void frmPgmSeg::ClearList() {
    modified_ = false;
    lblID.SetCaption("");
    const int n = Slot();
    if (n >= 1 && n <= kSegmentingSlots) seg_.SegmentNextID[static_cast<size_t>(n)].clear();
    lblDes.SetCaption("");
    lblMarkIn.SetCaption(std::string(kEmptyTimecode));
    lblMarkOut.SetCaption(std::string(kEmptyTimecode));
    for (int i = 1; i <= 4; ++i) lblTC(i).SetCaption(i < 3 ? "00:" : i == 3 ? "00;" : "00");
    if (ChannelLinkRecord* r = st_.link().Channel(Channel())) r->ChannelCachedID.clear();
    SetUpSegmentGrid();
}

void frmPgmSeg::SplitSegmentClip(const std::string& duration) {
    const int n = Slot();
    if (n < 1 || n > kSegmentingSlots) return;
    const SegmentChannelFacts cf = seg_.Channel(Channel());
    std::string& parent_som = seg_.SegmentParentSOM[static_cast<size_t>(n)];
    std::string& next = seg_.SegmentNextID[static_cast<size_t>(n)];
    const SplitResult split = SplitClip(parent_som, cf.clip_eom, duration, Standard());
    std::vector<SegmentFields> rows;
    for (const SplitPiece& p : split.pieces) {
        next = IncrementID(next, cf.max_id_length);
        SegmentFields row;
        row[seg_col::kSelected] = "1";
        row[seg_col::kId] = next;
        row[seg_col::kDescription] = lblDes.Caption();
        row[seg_col::kSom] = p.som;
        row[seg_col::kEom] = p.eom;
        row[seg_col::kDuration] = p.duration;
        row[seg_col::kKillDate] = cf.clip_kill_date;
        row[seg_col::kAgency] = cf.clip_agency;
        row[seg_col::kType] = cf.clip_type;
        row[seg_col::kStatus] = "0";
        rows.push_back(std::move(row));
        parent_som = p.eom;
    }
    // A parent used up sorts the list by ID; a split stopped by the limit keeps the order made.
    list.FillRows(rows, !split.reached_limit);
    if (split.reached_limit) {
        // The selection stays where the cleared grid put it (row 1, the tick column).
        list.Grid.SetCol(seg_col::kSelected);
        list.Grid.SetColSel(seg_col::kSelected);
        Warn(seg_text::kSplitLimitText);
    }
}

void frmPgmSeg::RunSegmentMenuCommand(int button) {
    const int n = Slot();
    if (n < 1 || n > kSegmentingSlots || button < 1 || button > 6) return;
    int& page = seg_.SegmentMenuPage[static_cast<size_t>(n)];
    if (page < 1 || page > 6) return;
    if (button == 1) {
        page = 1;
        PaintMenu();
        return;
    }
    const int ch = Channel();
    switch (page) {
        case 1:
            if (button == 2) channel_list_start_ = 1;
            page = button;
            PaintMenu();
            return;
        case 2: {
            int& s = channel_list_start_;
            if (button == 2) {
                if (s == 1) SelectChannel(1);
                s = std::max(1, s - 1);
            } else if (button >= 3 && button <= 5) {
                SelectChannel(s + button - 2);
            } else if (button == 6) {
                if (s == 92) SelectChannel(96);
                s = std::min(92, s + 1);
            }
            PaintChannelWindow();
            return;
        }
        case 3: {
            const std::string tc = seg_.Channel(ch).timecode;
            if (button == 2) lblMarkIn.SetCaption(tc);
            if (button == 3) lblMarkOut.SetCaption(tc);
            if (button == 4 && MarkCheck()) {
                std::string& next = seg_.SegmentNextID[static_cast<size_t>(n)];
                if (DigTrim(next).empty()) return;
                modified_ = true;
                next = IncrementID(next, seg_.Channel(ch).max_id_length);
                AddSegmentRow(next);
            }
            if (button == 5 && MarkCheck()) {
                modified_ = true;
                const int r = list.Grid.Row();
                if (!DigTrim(Cell(r, seg_col::kSom)).empty()) {
                    SetCell(r, seg_col::kSom, lblMarkIn.Caption());
                    SetCell(r, seg_col::kEom, lblMarkOut.Caption());
                    SetCell(r, seg_col::kDuration,
                            CalcTimecode(Standard(), lblMarkOut.Caption(), lblMarkIn.Caption(), TimecodeOp::Subtract));
                }
            }
            if (button == 6)
                if (FastCueWindow* cue = st_.roles().Find<FastCueWindow>()) cue->ShowFastCue(ch);
            return;
        }
        case 4: {
            const std::string duration = st_.settings().general.SegmentingSplitDurations[static_cast<size_t>(button - 1)];
            SetUpSegmentGrid();
            seg_.SegmentNextID[static_cast<size_t>(n)] = lblID.Caption();
            modified_ = true;
            seg_.SegmentParentSOM[static_cast<size_t>(n)] = seg_.Channel(ch).clip_som;
            SplitSegmentClip(duration);
            return;
        }
        case 5:
            if (button == 2 || button == 3 || button == 6) {
                if (lblID.Caption().empty()) {
                    Warn(seg_text::kLoadFirst);
                    return;
                }
                seg_.SegmentNextID[static_cast<size_t>(n)] = lblID.Caption();
                seg_.SegmentImportRenames = button == 3;
                (void)seg_.OpenSegmentList(n, button == 6);
                return;
            }
            if (button == 4) (void)seg_.SaveSegmentList(n);
            if (button == 5) ClearList();
            return;
        default: return;
    }
}

}  // namespace qvx
