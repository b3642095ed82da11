// The event editor as a part of the running station: it makes the editor window (frmAddEvent)
// when the EventBase's Add or the event list first opens it, keeps it for the rest of the run
// (Cancel hides it), and puts the level replies asked for its server slots on their faders.
#pragma once

#include <optional>

#include "eventbase/editor_state.h"
#include "server_link/link_roles.h"
#include "station/station_subsystem.h"

namespace qvx {

class Station;
class frmAddEvent;

class EventEditor : public StationSubsystem, public EditorLevelsView, public EventEditorState {
public:
    EventEditor();
    ~EventEditor() override;
    void Wire(const StationParts& parts) override;
    void Attach(Station& st) override;

    // The editor window; nullptr until it was first opened (or after the station closed it).
    frmAddEvent* Window() const;

    void EditorLevelsChanged(int slot) override;
    int EditorShownEvent() const override;
    bool EditorHoldsUnsavedChanges() const override;

private:
    Station* st_ = nullptr;
    std::optional<StationParts> parts_;
};

}  // namespace qvx
