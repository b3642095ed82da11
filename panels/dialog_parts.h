// What the channel dialogs (Fast Cue, Re-Stripe, Preset Out) share: their own title bar, the time
// code field that only takes keys through the station's time code filter, the checks a dialog's
// command goes through before it reaches a channel, and the rule that a box the dialog shows itself
// (a question, a refusal, the privilege check's message) neither closes the dialog nor reloads it.
#pragma once

#include <functional>
#include <string>

#include "forms/forms.h"
#include "forms/forms_controls.h"
#include "panels/panel_link.h"
#include "platform/services.h"
#include "server_link/command_guards.h"

namespace qvx {

class ServerLink;
class Station;

// The pictures of the main window's title list a dialog shows (server windows, VTR windows).
inline constexpr int kTitleServerInactive = 3;
inline constexpr int kTitleServerActive = 4;
inline constexpr int kTitleVtrInactive = 7;
inline constexpr int kTitleVtrActive = 8;

inline constexpr int kDialogTitleHeight = 315;

// The controls of a dialog's own title bar: the bar, the active / inactive picture, the title
// text (the drag handle) and the exit image.
struct DialogTitleBar {
    platform::PictureBox& bar;
    platform::Image& back;
    platform::Label& caption;
    platform::Image& exit;
};

// Styles and places the title bar over the full width of a dialog width twips wide; a left press
// on the title drags the window, the exit image runs `exit_click`.
void BuildDialogTitleBar(platform::Form& form, const DialogTitleBar& t, int width, std::function<void()> exit_click);
// Shows title-list picture 3/4 (server) or 7/8 (VTR).
void ShowDialogTitle(const DialogTitleBar& t, int picture);

// A dialog's window: no system frame (the dialog draws its own title bar), centred on the screen.
void StyleDialogWindow(platform::Form& form, int client_width, int client_height);

// The "ID:" caption and the loaded ID beside it, the ID's top `top` twips down a dialog
// `client_width` twips wide.
void BuildIdRow(platform::Label& caption, platform::Label& id, int top, int client_width);
// The ID loaded on the channel (its long form in a domain of long IDs) in `id`; left as it stands
// for a channel the link does not know.
void ShowLoadedId(const ServerLink& link, int channel, platform::Label& id);

// The clip a channel has loaded (or records), as a dialog notes it when it opens: its 8-byte ID and
// its long ID, each cleaned of padding.
struct LoadedClipNote {
    std::string id8;
    std::string id32;
};
LoadedClipNote NoteLoadedClip(const ServerLink& link, int channel);
// True when the channel now holds another clip than the one noted: an ID known both then and now
// differs. An ID that only became known since (the long ID's follow-up, an ID added to a recording)
// is no other clip.
bool LoadedClipChanged(const ServerLink& link, int channel, const LoadedClipNote& noted);
// The large amber time code box at the dialog's left, `top` twips down.
void BuildTimecodeBox(platform::TextBox& box, int top, const std::string& tip);

// A time code text box edited only through the time code filter: the focus takes the field's text
// as the text being edited, Delete is swallowed, each typed key goes through the filter at the
// caret, and any other change (a paste) is undone. With the whole field selected (Ctrl+A) a typed
// digit replaces it: the field starts again from 00:00:00;00 with that digit first (Backspace
// clears it). A double click, where wired, clears the field.
class TimecodeField {
public:
    TimecodeField(Station& station, const PanelLink& server, platform::TextBox& box);

    // Puts a time code in the field from code: the edited text too, so the change guard keeps it.
    void Set(const std::string& text);
    const std::string& Text() const { return box_.Text(); }
    // txtSOM / txtEOM: a double click clears the field and puts the caret at its start.
    void ClearOnDoubleClick();

private:
    Station& st_;
    const PanelLink& server_;
    platform::TextBox& box_;
    std::string edit_text_;   // the last text the filter accepted (TimecodeEditText)
};

// The checks the channel panel's transport buttons make, for a dialog's command on a channel 0..96:
// the command guard with its message (off line, key lock, play only for a record command), a
// channel locked by another application ("locked by another application"), then the operator's
// privilege. The guard does not ask before a recording is ended: no dialog command ends one.
bool DialogMayCommand(Station& st, const PanelLink& server, const std::function<bool(int)>& channel_locked, int channel, bool record);


// Message 792: the channel is locked by another application. The dialogs' box has default button 2,
// the channel panel's own controls' box 1.
void ShowChannelLocked(Station& st, int default_button = 2);

// The checks the channel panel's own controls (transport, marks, keys, faders) make for a command on
// a channel 1..96: the command guard (`checks`: play / record, asking before a recording is ended
// with EndsRecording), a channel locked by another application (message 792), then the operator's
// privilege.
bool PanelMayCommand(Station& st, const PanelLink& server, const std::function<bool(int)>& channel_locked, int channel,
                     CommandCheck checks);
// The same for a command sent without a word to the operator (a held key, the faders' timer): the
// guard's quiet form, a locked channel refused silently, the privilege read rather than asked.
// The guard's quiet checks (off line, key lock, recording) and another application's lock.
bool PanelChannelTakesCommandsQuietly(const PanelLink& server, const std::function<bool(int)>& channel_locked, int channel,
                                      bool play);
// The same and the operator's privilege.
bool PanelMayCommandQuietly(Station& st, const PanelLink& server, const std::function<bool(int)>& channel_locked, int channel, bool play);

// A channel locked by another application (`locked`: the lock table's word) whose lock is the
// one to tell: it is on line and not key-locked, whose own messages come first.
bool LockToTell(ServerLink& link, bool locked, int channel);
// The command guard in its own order with the lock table's test in its place: off line and key lock
// (the link's guard), a channel locked by another application (message 792, told unless `quiet`),
// then the guard's question before a recording is disturbed (`ask`). The external controller's
// keys and the gang's member checks.
bool GuardInLockOrder(Station& st, ServerLink& link, bool locked, int channel, bool record, bool quiet, bool ask);

// A message box of the station's services.
platform::MsgAnswer ShowDialogBox(Station& st, std::string text, std::string title, platform::MsgButtons buttons,
                                  platform::MsgIcon icon, int default_button = 1);

}  // namespace qvx
