/*
 * Builds the shared look of channel dialogs, filters what is typed in their time code boxes and
 * decides whether a command may go to a channel. The build and style functions only set properties
 * and handlers on controls the caller owns, so those controls and the form have to outlive the
 * handlers. The time code field keeps its own copy of the accepted text and restores it whenever
 * the box drifts from it. The command checks combine the link's guard, a lock test passed in by
 * the caller and the station's privileges, and stop at the first refusal so that later checks show
 * nothing.
 */
#include "panels/dialog_parts.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "channel_views/channel_labels.h"
#include "core/string_table.h"
#include "core/timecode.h"
#include "core/users.h"
#include "forms/forms_pictures.h"
#include "panel_kit/panel_parts.h"
#include "server_link/id_utilities.h"
#include "server_link/server_link.h"
#include "station/station.h"

namespace qvx {

namespace {

using platform::Rgb;

constexpr int kTextWarningTitle = 206;   // "Warning!"
constexpr int kTextChannelLocked = 792;

}  // namespace

void BuildDialogTitleBar(platform::Form& form, const DialogTitleBar& t, int width, std::function<void()> exit_click) {
    t.bar.SetBorderStyle(0);
    t.bar.SetBackColor(Rgb(24, 26, 30));
    t.bar.Move(0, 0, width, kDialogTitleHeight);
    t.back.SetStretch(true);
    t.back.SetPicture(platform::kPicTitleInactive);
    // Widths are clamped at 0 for a very narrow dialog. At width 6000 the picture ends at 5520,
    // the title text at 5400, and the exit image runs from 5640 to 5895, so neither reaches under
    // it.
    t.back.Move(0, 0, std::max(0, width - 480), kDialogTitleHeight);
    t.caption.SetTransparent(true);
    t.caption.SetForeColor(platform::kWhite);
    t.caption.SetFont(PanelFont(9, true));
    t.caption.SetWordWrap(false);
    t.caption.Move(120, 30, std::max(0, width - 720), 270);
    t.exit.SetStretch(true);
    t.exit.SetPicture(platform::kPicExit);
    t.exit.SetMousePointer(platform::kPointerHand);
    t.exit.SetToolTipText("Close");
    t.exit.Move(width - 360, 30, 255, 255);
    // A press with any button brings the dialog forward, but only the left one starts a drag. The
    // handler keeps a reference to the form.
    t.caption.OnMouseDown = [&form](int button, int, int, int) {
        form.Activate();
        if (button == platform::kLeftButton) form.BeginWindowDrag();
    };
    t.exit.OnClick = std::move(exit_click);
}

void ShowDialogTitle(const DialogTitleBar& t, int picture) {
    // Any number other than the two active ones, an unknown one included, shows the inactive
    // picture.
    const bool active = picture == kTitleServerActive || picture == kTitleVtrActive;
    t.back.SetPicture(active ? platform::kPicTitleActive : platform::kPicTitleInactive);
    t.caption.Refresh();
}

void StyleDialogWindow(platform::Form& form, int client_width, int client_height) {
    form.SetBorderStyle(platform::BorderStyle::None);
    form.SetControlBox(false);
    form.SetMinButton(false);
    form.SetMaxButton(false);
    form.SetShowInTaskbar(false);
    form.SetStartPosition(platform::StartPosition::CenterScreen);
    form.SetBackColor(panel_colour::kPanelBack);
    form.SetClientSize(client_width, client_height);
}

void BuildIdRow(platform::Label& caption, platform::Label& id, int top, int client_width) {
    caption.SetTransparent(true);
    caption.SetForeColor(panel_colour::kCaptionGrey);
    caption.SetFont(PanelFont(8, true));
    caption.Move(120, top + 45, 360, 240);
    id.SetTransparent(true);
    id.SetForeColor(panel_colour::kValueText);
    id.SetFont(PanelFont(10, true));
    id.SetWordWrap(false);
    // A long ID has up to 32 characters: drawn smaller where it is wider than the row, so that it
    // is read whole.
    id.SetFitFloor(kSmallestPanelText);
    // The row starts at 510 and ends 120 short of the right edge, so the client width has to be
    // more than 630.
    id.Move(510, top, client_width - 630, 285);
}

void ShowLoadedId(const ServerLink& link, int channel, platform::Label& id) {
    const ChannelLinkRecord* record = link.Channel(channel);
    const LinkChannelConfig* config = link.ChannelConfig(channel);
    // Without a channel configuration there is no domain either, and the 8-character ID is shown.
    const ServerDomain* domain = config ? link.Domain(config->domain) : nullptr;
    if (record) id.SetCaption(domain && domain->LongIDs ? record->ChannelLoadedID32 : ShownID8(record->ChannelLoadedID));
    // The whole ID in the tip as well, for an ID too wide for the row even at its smallest size.
    id.SetToolTipText(id.Caption());
}

LoadedClipNote NoteLoadedClip(const ServerLink& link, int channel) {
    const ChannelLinkRecord* record = link.Channel(channel);
    // An unknown channel gives two empty IDs, which LoadedClipChanged never counts as a
    // difference.
    if (!record) return {};
    return {CleanIDText(record->ChannelLoadedID), CleanIDText(record->ChannelLoadedID32)};
}

bool LoadedClipChanged(const ServerLink& link, int channel, const LoadedClipNote& noted) {
    const LoadedClipNote now = NoteLoadedClip(link, channel);
    const auto differs = [](const std::string& then, const std::string& current) {
        return !then.empty() && !current.empty() && then != current;
    };
    // One differing ID is enough. Noted "AB" and an empty long ID, now "AB" and "LONG1", is no
    // change; now "CD" is one, whatever the long ID says.
    return differs(noted.id8, now.id8) || differs(noted.id32, now.id32);
}

void BuildTimecodeBox(platform::TextBox& box, int top, const std::string& tip) {
    box.SetFont(PanelFont(16, true, "Courier New"));
    box.SetForeColor(panel_colour::kTimecodeText);
    box.SetBackColor(platform::kBlack);
    box.SetAlignment(platform::Alignment::Center);
    box.SetToolTipText(tip);
    box.Move(120, top, 2520, 480);
}

// --- The time code field ---------------------------------------------------------------------------

TimecodeField::TimecodeField(Station& station, const PanelLink& server, platform::TextBox& box)
    : st_(station), server_(server), box_(box), edit_text_(box.Text()) {
    // Text put in the box by other code before it had the focus becomes the starting point for
    // editing. These handlers capture this object, so it must stay in place as long as the box can
    // raise events.
    box_.OnGotFocus = [this] { edit_text_ = box_.Text(); };
    box_.OnKeyDown = [](int& key_code, int) {
        if (key_code == platform::kKeyDelete) key_code = 0;
    };
    box_.OnKeyPress = [this](int& key_ascii) {
        const VideoStandard vs = StandardOf(server_.link.StationConfig().video_standard_pal);
        // Clamped before narrowing, because a plain cast could wrap a large code into a digit:
        // 65585 would become 49, which is "1".
        auto key = static_cast<int16_t>(std::clamp(key_ascii, -32768, 32767));
        auto caret = static_cast<int16_t>(box_.SelStart());
        const auto selection = static_cast<int16_t>(box_.SelLength());
        const std::string& text = box_.Text();
        if (caret == 0 && !text.empty() && selection >= static_cast<int>(text.size())) {
            // Zeroed before any of the returns below, so the box never inserts the character
            // itself; the handler writes the result.
            key_ascii = 0;
            // The whole field is selected (Ctrl+A): what is typed replaces it, so the operator
            // types a new time code from its first digit. Spread over every digit, as the filter
            // does with a part selected, a typed 1 would give 11:11:11;11 and the next digits
            // would land from the start again.
            if (key == 8) {
                Set(std::string(kEmptyTimecode));
                box_.SetSelStart(0);
                return;
            }
            if (key < '0' || key > '9') return;
            // The filter works on a copy, so a refused digit leaves the accepted text untouched.
            // The position starts at 0 and moves on only when the digit is taken.
            std::string edited = edit_text_;
            int16_t at = 0;
            const std::string next = FilterTimecodeKey(vs, kEmptyTimecode, key, at, 0, edited);
            if (at == 0) return;   // refused as a first digit: the field and its selection stay
            Set(next);
            box_.SetSelStart(at);
            return;
        }
        const std::string next = FilterTimecodeKey(vs, text, key, caret, selection, edit_text_);
        key_ascii = 0;
        // The filter has already been given the accepted text and the caret to update, so the new
        // text passes the change handler and the caret then goes where the filter left it.
        box_.SetText(next);
        box_.SetSelStart(caret);
    };
    box_.OnChange = [this] {
        // Only the filter (and the dialog's own code, through Set) changes the field while it is
        // edited: a paste or any other edit is undone.
        if (!box_.HasFocus()) {
            // Without the focus a change comes from code, and it becomes the new accepted text.
            edit_text_ = box_.Text();
            return;
        }
        // Putting the text back makes both equal, so a change event raised by this call finds
        // nothing more to undo.
        if (box_.Text() != edit_text_) box_.SetText(edit_text_);
    };
}

void TimecodeField::Set(const std::string& text) {
    // The accepted text is set first: with the focus in the box, the change handler would
    // otherwise put the old text back.
    edit_text_ = text;
    box_.SetText(text);
}

void TimecodeField::ClearOnDoubleClick() {
    box_.OnDblClick = [this] {
        Set(std::string(kEmptyTimecode));
        box_.SetSelStart(0);
    };
}

// --- The dialog's own boxes ------------------------------------------------------------------------

bool DialogMayCommand(Station& st, const PanelLink& server, const std::function<bool(int)>& channel_locked, int channel, bool record) {
    ServerLink& link = server.link;
    // A channel without a configuration is refused without a message.
    if (!link.ChannelConfig(channel)) return false;
    if (!link.CheckChannelCommand(channel, CheckOf(!record, CommandCheck::Play) | CheckOf(record, CommandCheck::Record))) return false;
    if (channel_locked && channel_locked(channel)) {
        ShowChannelLocked(st);
        return false;
    }
    // Asked last, so a privilege message can appear only when nothing else has refused. An empty
    // lock test counts as not locked.
    return st.privileges().CheckPrivilege(kOperator) == kPrivilegeGo;
}

void ShowChannelLocked(Station& st, int default_button) {
    const StringTable& texts = StringTable::Station();
    ShowDialogBox(st, std::string(texts.Text(kTextChannelLocked)), std::string(texts.Text(kTextWarningTitle)),
                  platform::MsgButtons::OK, platform::MsgIcon::Exclamation, default_button);
}

bool LockToTell(ServerLink& link, bool locked, int channel) {
    const LinkChannelConfig* config = link.ChannelConfig(channel);
    // For a locked channel that is off line or key-locked this is false, which leaves the refusal
    // to the link's guard and its own message.
    return locked && link.Online(channel) && !(config && config->key_lock);
}

bool GuardInLockOrder(Station& st, ServerLink& link, bool locked, int channel, bool record, bool quiet, bool ask) {
    if (LockToTell(link, locked, channel)) {
        if (!quiet) ShowChannelLocked(st, 1);
        return false;
    }
    // Also reached by a locked channel whose lock was not the one to tell, so refusing it depends
    // on this guard turning down off-line and key-locked channels.
    return link.CheckChannelCommand(channel, CheckOf(record, CommandCheck::Record) | CheckOf(quiet, CommandCheck::Quiet) | CheckOf(ask, CommandCheck::EndsRecording));
}

bool PanelMayCommand(Station& st, const PanelLink& server, const std::function<bool(int)>& channel_locked, int channel,
                     CommandCheck checks) {
    // Checked first, so the lock test is never called with a number outside the range.
    if (channel < 1 || channel > 96) return false;
    // One box at most, in the guard's order: off line, key lock, another application's lock, the
    // question before a recording is ended.
    if (!GuardInLockOrder(st, server.link, channel_locked && channel_locked(channel), channel,
                          Has(checks, CommandCheck::Record), Has(checks, CommandCheck::Quiet),
                          Has(checks, CommandCheck::EndsRecording)))
        return false;
    return st.privileges().CheckPrivilege(kOperator) == kPrivilegeGo;
}

bool PanelChannelTakesCommandsQuietly(const PanelLink& server, const std::function<bool(int)>& channel_locked, int channel,
                                      bool play) {
    if (channel < 1 || channel > 96) return false;
    if (!server.link.CheckChannelCommand(channel, CheckOf(play, CommandCheck::Play) | CommandCheck::Quiet)) return false;
    return !(channel_locked && channel_locked(channel));
}

bool PanelMayCommandQuietly(Station& st, const PanelLink& server, const std::function<bool(int)>& channel_locked, int channel, bool play) {
    // The privilege is read only after the channel has passed.
    return PanelChannelTakesCommandsQuietly(server, channel_locked, channel, play) && st.privileges().HoldsPrivilege(kOperator);
}

platform::MsgAnswer ShowDialogBox(Station& st, std::string text, std::string title, platform::MsgButtons buttons,
                                  platform::MsgIcon icon, int default_button) {
    return st.services().MsgBox(platform::MessageBoxRequest{std::move(text), std::move(title), buttons, icon, default_button});
}

}  // namespace qvx
