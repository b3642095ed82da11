// What the event list asks of the event editor before it hands the editor another stored event.
// The editor sits above the EventBase and plays this role, registered in the station's roles
// (none when the station runs without an editor).
#pragma once

#include "station/station_subsystem.h"

namespace qvx {

class Station;

class EventEditorState : public SubsystemRole {
public:
    // The stored event the open editor shows (its index in the EventTable); 0 when the editor
    // is hidden or shows a new event.
    virtual int EditorShownEvent() const = 0;
    // The open editor holds changes the operator has not stored (since it last showed the
    // new-event defaults, a stored event or a CSV row).
    virtual bool EditorHoldsUnsavedChanges() const = 0;
};

// Whether the editor may load something else over what it shows: yes when it holds no unstored
// changes, else as the operator answers `question` (Yes drops them).
bool EditorMayLoadOver(Station& st, const char* question);

}  // namespace qvx
