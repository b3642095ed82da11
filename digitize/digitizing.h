// The tape digitizing subsystem: the digitizing views (frmVTRDIG in slots 1..8) joined to the
// station. It makes the views for the station's view windows, opens one on a deck for the VTR
// panels (DigitizingViewWindow), runs a view's state machine at once when the server answers its
// record cue (DigitizingPrerollStep), acts for the main window's grid pop-up menuVTRPop on the
// view that opened it, and is the views' DigitizeSite: the server link (its records changed only
// through its named commands, a channel read through its ChannelView), the ID conversations, the
// server reports, the channels' and the decks' change notices, and the decks through the
// DigitizingDecks role the device link subsystem plays.
//
// The per-view values that outlive a window (DigitizeViewChannel, DigitizeNextID,
// DigitizeMenuPage) and the station-wide LastKillDate live here (played as ConfirmedKillDate for
// the segmenting views' imports). It plays the views' list files (DigitizeListFiles: .vsc save and
// open, the text and ZTA imports, digitize_list_files.cpp) and holds the one segment information
// dialog (SegmentInfoDialog, frmVDINFO), which the segmenting views open for their rows too.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "channel_views/channel_menu_roles.h"
#include "digitize/digitize_run.h"
#include "list_views/list_view_roles.h"
#include "list_views/segment_info_dialog.h"
#include "segment_lists/segment_rows.h"
#include "server_link/link_roles.h"
#include "station/station_subsystem.h"

namespace qvx {

struct ListFileFailure;

class DeviceLink;
class DigitizingDecks;
class Station;
class frmVTRDIG;

inline constexpr int kDigitizingSlots = 8;

// The digitize list files (SaveDigitizeList, OpenDigitizeList). Save: true when the list was
// written (a cancel or an error is false: the view that asked on closing then stays open).
class DigitizeListFiles : public SubsystemRole {
public:
    virtual bool SaveDigitizeList(int view) = 0;
    virtual void OpenDigitizeList(int view, bool text_mode) = 0;
};

class Digitizing : public StationSubsystem,
                   public DigitizingViewWindow,
                   public DigitizingPrerollStep,
                   public DigitizeSite,
                   public DigitizeListFiles,
                   public SegmentInfoDialog,
                   public ConfirmedKillDate {
public:
    Digitizing();
    ~Digitizing() override;

    void Attach(Station& st) override;

    // --- The list files (digitize_list_files.cpp) ------------------------------------------------
    // Save: the save dialog, then the list written to a new file beside the chosen one and renamed
    // over it; a failure is shown and the list stays unsaved. Open: a list with unsaved changes is
    // offered for saving first; then the open dialog, and the file read or imported. A file that
    // cannot be read, a damaged list file or a refused ZTA export leaves the list and its flag as
    // they were.
    bool SaveDigitizeList(int view) override;
    void OpenDigitizeList(int view, bool text_mode) override;
    // The view's list into the file at `path` (as above): the failure's box text, nothing when
    // written.
    std::optional<std::string> WriteDigitizeList(const std::string& path, int view);
    // Each replaces the view's list by the file's rows and returns true, or shows why not and
    // returns false with the list untouched.
    bool ReadDigitizeList(const std::string& path, int view);
    bool ImportDigitizeText(const std::string& path, int view);
    bool ImportDigitizeZTA(const std::string& path, int view);
    // The kill date of imported and new rows: LastKillDate, or today plus one month.
    std::string DefaultKillDate() const;
    // The file name each view's file dialog proposes (the one last chosen in that view).
    std::array<std::string, kDigitizingSlots + 1> DigitizeListFileName{};

    // --- The segment information dialog ---------------------------------------------------------
    void ShowSegmentInfo(bool digitizing, int view, int row, int column, int domain) override;
    // The open dialog, nullptr when none.
    frmVDINFO* SegmentInfoWindow() const;
    SegmentInfoSteering SegmentInfo;

    // DigitizingViewWindow.
    bool OpenDigitizingView(int vtr, const Timecode& mark_in, const Timecode& mark_out) override;
    // DigitizingPrerollStep.
    void RunDigitizingStep(int view) override;
    bool AwaitsRecordCue(int view, int channel) const override;

    // The open view of a slot, nullptr when none.
    frmVTRDIG* View(int slot) const;
    Station& station() const { return *st_; }
    // The tape decks' side of the station (the device link subsystem's role), nullptr before the
    // device link has joined; its link, nullptr then too.
    DigitizingDecks* Decks() const;
    DeviceLink* Link() const;

    // Per-view values that outlive the windows.
    std::array<int, kDigitizingSlots + 1> DigitizeViewChannel{};
    std::array<std::string, kDigitizingSlots + 1> DigitizeNextID{};
    std::array<int, kDigitizingSlots + 1> DigitizeMenuPage{};
    std::string LastKillDate;
    // ConfirmedKillDate: LastKillDate, which the segmenting views' imports take too.
    std::string LastConfirmedKillDate() const override { return LastKillDate; }
    int DigitizePopupView = 0;

    // DigitizeSite.
    VideoStandard Standard() const override;
    DigitizeChannelFacts Channel(int channel) const override;
    DigitizeDeckFacts Deck(int vtr) const override;
    const ChannelConversation* Conversation(int channel) const override;
    IdConversations::AddIdVariables AddId(int channel) const override;
    void SetAddId(int channel, const IdConversations::AddIdVariables& v) override;
    void SetNewIdWide(int channel, bool wide) override;
    void AwaitCreationLookup(int channel, int tag, std::string_view block) override;
    void EndIdWait(int channel) override;
    bool CreationUnderWay(int channel) const override;
    AnswerTicket AskPrepare(int channel, const std::string& id, std::string_view request, int64_t limit_ms) override;
    void SendChannelCommand(int channel, std::string_view block, int tag, bool immediate) override;
    void SendDeckCommand(int vtr, std::string_view block, int tag) override;
    std::string ProtectChannelID(int main_domain, int protect_domain, std::string_view id) const override;
    void SetRecordDuration(int channel, const std::string& duration) override;
    void ClearCachedID(int channel) override;
    int64_t RollStart(int view) const override;
    void SetRollStart(int view, int64_t ms) override;
    int PrerollStep(int view) const override;
    void SetPrerollStep(int view, int step) override;
    void RecordStartLateness(int channel, int view, int64_t late_ms) override;
    void WatchChannel(int channel, ChannelObserver& observer) override;
    void WatchDeck(int vtr, DeviceObserver& observer) override;
    void StopWatching(ChannelObserver& channels, DeviceObserver& decks) override;
    int64_t LastLatenessMs() const { return last_lateness_; }

private:
    void WirePopup();
    // Shows a list file failure in the station's error box.
    void ShowFileError(const std::string& text);
    // The error box's text of a list file failure: "Error! ( description ) ( number )".
    std::string FileErrorText(const ListFileFailure& failure) const;
    // A list file's bytes; a file that cannot be read is shown and gives false.
    bool ReadListFileOrShow(const std::string& path, std::string& bytes);
    bool ReplaceList(int view, std::vector<SegmentFields> rows, bool by_start);
    void MarkUntypeable(int view, const std::vector<SegmentFields>& rows);

    std::unique_ptr<frmVDINFO> segment_info_;

    Station* st_ = nullptr;
    int64_t last_lateness_ = 0;
};

}  // namespace qvx
