// The roles subsystems play in the station's own procedures (see station_subsystem.h): each is a
// small interface that one subsystem registers in its Attach, and the main window, the start-up
// and the other windows find through Station::roles(). A role nobody registered does nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/umd_settings.h"
#include "platform/ini_file.h"
#include "station/station_subsystem.h"

namespace qvx {

// --- Start-up steps -------------------------------------------------------------------------------

// The status outputs' start-up step: UMD.INI read once QVX.INI is, and the outputs started.
class StatusOutputsStartup : public SubsystemRole {
public:
    virtual void LoadUmdSettings() = 0;
};

// The status outputs at shut-down: what they switched on outside the station (an alarm box's
// alarm) is switched off.
class StatusOutputsShutdown : public SubsystemRole {
public:
    virtual void StopStatusOutputs() = 0;
};

// The UMD display settings as the status outputs hold them. The server settings dialog edits a
// copy and hands it back on "Apply And Save", which writes UMD.INI; the displays follow at once.
class UmdSettingsStore : public SubsystemRole {
public:
    virtual const UmdSettings& CurrentUmdSettings() const = 0;
    virtual platform::IniStatus SaveUmdSettings(const UmdSettings& table) = 0;
};

// A channel's next scheduled server event of today, as the automation's scheduler last found it
// (for the Harkel status files).
struct NextServerEvent {
    DateValue from;                // the event's From date
    std::string description;       // the event's own description
    std::string start;             // the server slot's start time (TimecodeText)
    std::string duration;          // its duration (TimecodeText)
    std::string every_day_id;      // the slot's ID that applies to every day
    std::string id_description;
    std::string agency;
};
class NextServerEvents : public SubsystemRole {
public:
    virtual std::optional<NextServerEvent> NextServerEventOf(int channel) const = 0;
};

// The SpotBase's start-up steps: the grid's column profile once the settings are read, and the
// tree of domains, agencies, types and filters once everything else is up.
class SpotBaseStartup : public SubsystemRole {
public:
    virtual void SetSpotBaseColumns(int16_t profile) = 0;
    virtual void BuildSpotBaseTree() = 0;
};

// The user-field lists of the fast sub-clip tool (LoadUdfList1..4): read from the files
// UDF_File_1..4 at start-up and at every Apply of the tool's settings; a channel panel fills its
// four user-field drop-downs from them when it opens.
class UserFieldLists : public SubsystemRole {
public:
    virtual void LoadUdfLists() = 0;
    // The entries of list 1..4 in file order (none for another number).
    virtual const std::vector<std::string>& UdfList(int list) const = 0;
};

// The EventBase's start-up steps: the working tables emptied, then the auto-load of Last_File.
class EventBaseStartup : public SubsystemRole {
public:
    virtual void ResetWorkingTables() = 0;
    // Reads an EventBase file into the event table: nothing on success, else why it failed.
    virtual std::optional<std::string> LoadEventBaseFile(const std::string& path) = 0;
    // The file's name in the event list window (frmEvent.lblFILE).
    virtual void ShowEventBaseFile(const std::string& path) = 0;
};

// The search knob's controller: its poll (timeSK_JLC) once its port is open, and the knob given
// back by a panel that had it; a device selection's display line (UpdateSearchKnobDisplay).
class SearchKnob : public SubsystemRole {
public:
    virtual void StartControllerPoll() = 0;
    virtual void ReleaseSearchKnob() = 0;
    virtual void UpdateSearchKnobDisplay(const std::string& line) { (void)line; }
};

// --- List paging ------------------------------------------------------------------------------------

// The clip lists' paging of a domain (timeMB(domain)), started once the splash has closed. The
// station plays this role itself with its clip store.
class ListPaging : public SubsystemRole {
public:
    virtual void StartListPaging(int domain) = 0;
};

// --- Commands ---------------------------------------------------------------------------------------

// The main window's menu items named after settings: the settings dialogs renew them after a save
// (the general settings the special layouts' names, the Orvik settings the user-field titles).
// Played by the main window itself.
class MainMenuCaptions : public SubsystemRole {
public:
    // The SpotBase search items' captions (ID, Description ... the four user-field titles).
    virtual void SetSearchItemCaptions() = 0;
    // The captions of the special layouts 1..4 in the load menu (their names).
    virtual void SetSpecialLayoutCaptions() = 0;
};

// The EventBase commands of the main window (File > New, Open, Save As: menuFileNewEB,
// menuFileOpenEB, menuFileSaveEB) and the refill of the event list. The main window checks the
// operator's privilege first.
class EventBaseCommands : public SubsystemRole {
public:
    virtual void FileNew() = 0;
    virtual void FileOpen() = 0;
    virtual void FileSaveAs() = 0;
    virtual void FillEventGrid() = 0;
};

// The event editor's hand-over from the main window (EventBase > Add): the editor is to show
// event `index` (0: a new event), loaded afresh at its next activation. The main window opens the
// editor itself. Played by the EventBase store, which keeps the hand-over.
class EventEditorHandOver : public SubsystemRole {
public:
    virtual void HandEventToEditor(int index) = 0;
};

// The SpotBase commands of the main window's VozavIvav menu and of the settings dialogs.
class SpotBaseCommands : public SubsystemRole {
public:
    virtual void UpdateSpotBaseExtraColumns() = 0;
    virtual void RefreshSpotBaseGrid(bool focus, int domain) = 0;
    virtual void ApplySpotBaseSearch(const std::string& search_text) = 0;
    // The name of the sort key in the SpotBase window's status bar.
    virtual void ShowSpotBaseSortKey(int sort_key) = 0;
    // The clip the operator drags from the SpotBase grid to a channel: its ClipID8 and long ID
    // (both empty when nothing is dragged).
    struct DraggedIds {
        std::string id8, id32;
    };
    virtual DraggedIds DraggedClipIds() const { return {}; }
};

// --- The gang -----------------------------------------------------------------------------------------

// The automation's problem windows as the gang window's record watch raises them (played by the
// automation): one gang alert at a time, tagged as the gang's; its closing restarts the watch
// (GangRecordWatch).
class GangProblemAlerts : public SubsystemRole {
public:
    // A gang alert is open: the watch raises no second one.
    virtual bool GangProblemShown() const = 0;
    // Opens a problem window with the text as the gang's alert ("GANG").
    virtual void ShowGangProblem(const std::string& text) = 0;
};

// The gang window's record watch as the closing of a gang alert restarts it (played by gang
// control), so that the watch's next check comes a full interval after the operator's OK.
class GangRecordWatch : public SubsystemRole {
public:
    // Starts the open gang window's record watch again if it runs; nothing without an open window
    // or with the watch off.
    virtual void RestartGangRecordWatch() = 0;
};

// The ID information window as the SpotBase opens it (a double-click on a clip), the clip already
// asked (IdConversations::AskSpotInfo). Played by the ID information editor; without it a
// double-click asks for the clip and opens nothing.
class SpotBaseSpotInfo : public SubsystemRole {
public:
    virtual void ShowSpotInfoFromSpotBase() = 0;
};

// --- What the channel windows show of the schedule ----------------------------------------------------

// The countdown to a channel's next scheduled event (ChannelNextCountdown, channels 1..96; "" until
// the EventBase has counted, or for a channel with nothing scheduled). Played by the EventBase
// store; the channel panels, the overall server view and the QC view's picons show it.
class ChannelNextCountdowns : public SubsystemRole {
public:
    virtual const std::string& ChannelNextCountdown(int channel) const = 0;
};

// The scheduler's text of a channel's next event today ("" without one): the channel panel's
// title tip. Played by the automation.
class ChannelNextEvents : public SubsystemRole {
public:
    virtual std::string ChannelNextEventText(int channel) const = 0;
};

}  // namespace qvx
