/*
 * Joins the event editor's window to the station. Wire stores the parts; Attach, which must follow
 * it because it reads them, gives the dialogs a factory for the window and registers this object
 * for two roles. Both roles work through Window, which looks the form up afresh on each call, so
 * no pointer to it is kept here.
 */
#include "editor/event_editor.h"

#include <memory>

#include "editor/event_editor_window.h"
#include "server_link/id_conversations.h"
#include "server_link/reply_follow_up.h"
#include "server_link/server_link.h"
#include "station/dialog_windows.h"
#include "station/station.h"

namespace qvx {

EventEditor::EventEditor() = default;
EventEditor::~EventEditor() {
    // st_ is null when Attach never ran, and then there is no registration to take back.
    if (st_) st_->roles().Unregister<EventEditorState>(*this);
}

void EventEditor::Wire(const StationParts& parts) { parts_.emplace(parts); }

void EventEditor::Attach(Station& st) {
    st_ = &st;
    st.dialogs().SetFactory(DialogId::AddEvent, [this](Station& station) -> std::unique_ptr<platform::Form> {
        const EditorParts editor{parts_->link, parts_->decoders, parts_->conversations.FollowUp().Reports(),
                                 parts_->clip_store, parts_->router_lists};
        return std::make_unique<frmAddEvent>(station, editor);
    });
    parts_->link.roles().Register<EditorLevelsView>(*this);
    // The event list asks before it hands the editor another event.
    st.roles().Register<EventEditorState>(*this);
}

frmAddEvent* EventEditor::Window() const {
    if (!st_) return nullptr;
    return dynamic_cast<frmAddEvent*>(st_->dialogs().Window(DialogId::AddEvent));
}

void EventEditor::EditorLevelsChanged(int slot) {
    if (frmAddEvent* w = Window(); w && w->Loaded()) w->ShowReportedLevels(slot);
}

// 0 unless the window is loaded and visible, so a hidden window counts as showing no event.
int EventEditor::EditorShownEvent() const {
    const frmAddEvent* w = Window();
    return w && w->Loaded() && w->Visible() ? w->BoundIndex() : 0;
}

bool EventEditor::EditorHoldsUnsavedChanges() const {
    frmAddEvent* w = Window();
    return w && w->Loaded() && w->Visible() && w->HoldsUnsavedChanges();
}

}  // namespace qvx
