// The roles the EventBase store plays for the parts of the station above it (see
// station/station_roles.h): the automation that runs its table and the event editor that stores
// into it find the store through these, registered once in EventBaseStore::Attach; a role nobody
// plays is simply not there (a station without the store runs no events and stores none).
#pragma once

#include <string>
#include <vector>

#include "eventbase/event_csv.h"
#include "eventbase/event_record.h"
#include "station/station_subsystem.h"

namespace qvx {

// What the automation asks of the EventBase: the table it runs and the marks its actions leave.
class AutomationEventBase : public SubsystemRole {
public:
    virtual EventTable& table() = 0;
    // Frees the stored event (a One Time event that has run) and refills the list.
    virtual void DeleteEvent(int index) = 0;
    // The events' statuses or active states changed (a scheduler pass): their rows are redrawn
    // a moment later, once with every other row change of the moment, the rest left as they are.
    virtual void EventRowsChanged(const std::vector<int>& indices) = 0;
    // An action of the event's run raised a problem (the run that started on run_date, which is
    // the day before for a check after midnight of an evening's run); an action of its run starts.
    virtual void MarkRunFailed(int index, DateValue run_date) = 0;
    virtual void RunStarting(int index) = 0;
    // The table changed: the partner station copies it again.
    virtual void MarkEventBaseChanged() = 0;
};

// What the event editor asks of the EventBase: the table it shows and stores into, the conflict
// check of a store, the store's notices, and the editor's hand-over. The event list, the CSV
// import and the main window say what the editor is to show (EventBaseStore::HandEventToEditor,
// ShowEditorAsItStands, HandCsvRowToEditor, and the main window's EventEditorRequests); the
// editor reads it at its activation and says here what it took.
class EventBaseEditing : public SubsystemRole {
public:
    virtual EventTable& table() = 0;
    virtual const EventTable& table() const = 0;
    // "OK", or empty after the conflict warning was shown.
    virtual std::string CheckConflicts(int skip_index) = 0;
    // The editor stored its working copy (over event `bound`, or as a new event when 0): the list
    // is refilled, the EventBase counts as unsaved and changed for the partner station, and the
    // editor loads afresh at its next activation, still naming the event it stored over.
    virtual void EditorStoredEvent(int bound) = 0;

    // --- The hand-over -------------------------------------------------------------------------
    // The stored event the editor is to show; 0 for a new event.
    virtual int EditEventIndex() const = 0;
    // Whether the editor loads what it was handed at its next activation.
    virtual bool EditorReloadPending() const = 0;
    // A CSV row waits for the editor (it wins over an event chosen in the list), and the row.
    virtual bool CsvRowPending() const = 0;
    virtual const EventCsvRow& PendingCsvRow() const = 0;
    // The editor loads afresh at its next activation (its first load, a Cancel).
    virtual void EditorMustReload() = 0;
    // The editor's activation took what it was handed.
    virtual void EditorReloaded() = 0;
    virtual void CsvRowTaken() = 0;
};

}  // namespace qvx
