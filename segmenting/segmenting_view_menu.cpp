// The segmenting view's soft menu: six pages (Main, Server, Mark, Split, File, Caption); the
// shared window runs Main, the Server page's window of the 96 channels and the Mark page, this
// view the split of the loaded clip and the File page.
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

std::array<std::string, 7> frmPgmSeg::MenuCaptions(int page) const {
    const auto& split = st_.settings().general.SegmentingSplitDurations;
    switch (page) {
        case 1: return {"Main Menu", "Main", "Server", "Mark", "Split", "File", "Caption"};
        case 2: return {"Server Menu", "Main", "", "", "", "", ""};
        case 3: return {"Mark Menu", "Main", "In", "Out", "Add", "Update", "Fast Cue"};
        case 4: return {"Split Menu", "Main", split[1], split[2], split[3], split[4], split[5]};
        case 5: return {"File Menu", "Main", "Open", "Import", "Save", "Clear", "TXT/ZTA"};
        case 6: return {"Caption Menu", "Main", "View", "Open", "", "", ""};
        default: return {};
    }
}

std::string frmPgmSeg::MenuTip(int page) const { return page == 5 ? seg_text::kFileTip : ""; }

void frmPgmSeg::OpenFastCue() {
    if (FastCueWindow* cue = st_.roles().Find<FastCueWindow>()) cue->ShowFastCue(Channel());
}

void frmPgmSeg::ClearList() {
    modified_ = false;
    ClearLabels();
    const int n = Slot();
    if (n >= 1 && n <= kSegmentingSlots) seg_.SegmentNextID[static_cast<size_t>(n)].clear();
    st_.link().ForgetCachedID(Channel());
    SetUpSegmentGrid();
}

void frmPgmSeg::SplitSegmentClip(const std::string& duration) {
    const int n = Slot();
    if (n < 1 || n > kSegmentingSlots) return;
    const SegmentChannelFacts cf = seg_.Channel(Channel());
    Timecode& parent_som = seg_.SegmentParentSOM[static_cast<size_t>(n)];
    std::string& next = seg_.SegmentNextID[static_cast<size_t>(n)];
    const VideoStandard standard = Standard();
    // The Split page's duration is a setting's text, read here.
    const SplitResult split = SplitClip(parent_som, cf.clip_eom, CellTimecode(standard, duration), standard);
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
    }
    // The next split of the parent goes on where this one stopped.
    if (!split.pieces.empty()) parent_som = split.next_som;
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
    // Main, the Server page's channel window and the Mark page.
    if (RunSharedMenuPage(page, button)) return;
    const int ch = Channel();
    // The batch asks the list's checked rows one after another: a list split, cleared or replaced
    // under it would have it ask rows nobody checked or agreed to, or end with rows left unmade.
    const bool replaces = (page == 4 && button >= 2) || (page == 5 && button != 4);
    if (replaces && BatchRunning()) {
        Warn("The list cannot be cleared or replaced while its subclips are being created.  Please wait until they are "
             "done.");
        return;
    }
    switch (page) {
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
