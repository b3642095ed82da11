// The server segmenting subsystem: the segmenting views (frmPgmSeg in slots 1..12) joined to the
// station. It makes the views for the station's view windows, opens one for a channel panel's
// segment command (SegmentingViewWindows), acts for the main window's grid pop-up menuSVPop on the
// view that opened it, keeps the per-view values that outlive a window (SegmentNextID,
// SegmentMenuPage, SegmentParentSOM), and owns the one sub-clip batch the station runs at a time
// and the views' list files (SaveSegmentList, OpenSegmentList).
#pragma once

#include <array>
#include <string>

#include "channel_views/channel_menu_roles.h"
#include "core/timecode.h"
#include "list_views/list_channel_facts.h"
#include "segmenting/segmenting_rules.h"
#include "station/station_subsystem.h"

namespace qvx {

class Station;
class frmPgmSeg;

// What a segmenting view reads of a channel: its set-up and its domain's ID form (the shared
// facts), its state and the clip loaded on it.
struct SegmentChannelFacts : ListChannelFacts {
    bool online = false, recording = false, playing = false, locked = false;
    Timecode timecode;   // the channel's time code ("00:00:00;00" before it has one)
    std::string loaded_id, loaded_id32;
    // The loaded clip's information (texts cleaned of their padding; its points blank while the
    // channel has no clip information).
    std::string clip_id, clip_kill_date, clip_agency, clip_type;
    Timecode clip_som = Timecode::Blank(VideoStandard::Ntsc);
    Timecode clip_eom = Timecode::Blank(VideoStandard::Ntsc);
};

class Segmenting : public StationSubsystem, public SegmentingViewWindows {
public:
    Segmenting();
    ~Segmenting() override;

    void Attach(Station& st) override;

    // SegmentingViewWindows.
    bool SegmentingViewOpen(int slot) const override;
    void KeepSegmentingStartChannel(int channel) override;
    void OpenSegmentingView(int slot, const SegmentingStart& start) override;
    using SegmentingViewWindows::OpenSegmentingView;

    // The open view of a slot, nullptr when none.
    frmPgmSeg* View(int slot) const;
    Station& station() const { return *st_; }
    VideoStandard Standard() const;
    SegmentChannelFacts Channel(int channel) const;

    // Per-view values that outlive the windows (index 1..12).
    std::array<std::string, kSegmentingSlots + 1> SegmentNextID{};
    std::array<int, kSegmentingSlots + 1> SegmentMenuPage{};
    std::array<Timecode, kSegmentingSlots + 1> SegmentParentSOM{};
    int SegmentingPopupView = 0;
    bool SegmentImportRenames = false;

    // The station runs one sub-clip batch at a time: the view whose batch runs, 0 when none.
    int BatchView() const { return batch_view_; }
    bool ClaimBatch(int view);
    void ReleaseBatch(int view);

    // The list files of view n. Save: true when the list was written (cancel or failure false).
    // Open: true when a list was read or imported (the view's list then replaced).
    bool SaveSegmentList(int view);
    bool OpenSegmentList(int view, bool text_mode);

private:
    void WirePopup();
    std::string KillDateForImport() const;

    Station* st_ = nullptr;
    int batch_view_ = 0;
};

}  // namespace qvx
