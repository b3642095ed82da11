// The soft menu of the channel panels: six buttons under a title whose captions change with the
// menu page (Main, ID, Mark, Subclip, Goto, Trim), and what each button does on each page for the
// panel's channel: turn the page, open an editor or dialog for the channel, mark the channel's
// current time code on the panel, or send a command to the channel's server (with the copy its
// protect partner takes).
//
// A press is checked at once (the channel may be commanded, the operator may act), shows the
// button pressed and runs 250 ms later. Every press keeps its own panel and button until it runs:
// two presses within the 250 ms, on one panel or on two, each run their own entry on their own
// panel. The press's own checks serve every entry: trimming and the protect toggle ask no more;
// a channel locked by another application takes no command from the menu.
//
// No window class appears here: a panel window implements ChannelMenuPanel, and the dialogs and
// views the menu opens, the privilege check and the lock table are roles (channel_menu_roles.h)
// found on the registry the menu is given.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>

#include "channel_views/channel_menu_roles.h"
#include "channel_views/view_controls.h"
#include "core/users.h"
#include "platform/event_loop.h"
#include "platform/timer.h"

namespace qvx {

class ServerLink;
class ReplyDecoders;
class IdConversations;

inline constexpr int kChannelMenuPanels = 12;    // panel slots 1..12
inline constexpr int kChannelMenuButtons = 6;    // btMenu 1..6
inline constexpr int kChannelMenuDelayMs = 250;  // press to action

enum ChannelMenuPageNumber : int16_t {
    kMainMenuPage = 1,
    kIdMenuPage = 2,
    kMarkMenuPage = 3,
    kSubclipMenuPage = 4,
    kGotoMenuPage = 5,
    kTrimMenuPage = 6,
};

// What a channel panel window gives its soft menu.
class ChannelMenuPanel {
public:
    virtual ~ChannelMenuPanel() = default;
    // lblMenu(0) the page title, lblMenu(1..6) the captions under the buttons.
    virtual void SetMenuCaption(int index, std::string_view text) = 0;
    // btMenu(1..6): a picture of the main window's button image list (1-based).
    virtual void SetMenuPicture(int button, int picture) = 0;
    // The caption the menu reads (lblID).
    virtual std::string Caption(ViewControl control) const = 0;
    // The time codes the panel shows, which the menu reads (lblMarkIn, lblMarkOut, lblSom, lblEom)
    // and writes (lblMarkIn, lblMarkOut, lblSubSOM, lblSubEOM): what the panel shows, which can
    // differ from the channel's state.
    virtual Timecode ShownTimecode(ViewControl control) const = 0;
    virtual void ShowTimecode(ViewControl control, const Timecode& timecode) = 0;
};

// The title and the six captions of a page (1..6); empty texts for any other page.
struct ChannelMenuCaptions {
    std::string title;
    std::array<std::string, kChannelMenuButtons + 1> buttons;   // 1..6
};
ChannelMenuCaptions ChannelMenuPageCaptions(int page);

// The button pictures of a page: pressed and released; 0 for a page outside 1..6.
int ChannelMenuPressedPicture(int page);
int ChannelMenuReleasedPicture(int page);

// What the windows the menu opens read when they show (each for the channel it names).
struct ChannelMenuHandOver {
    int AddIDChannel = 0;
    int LoadIDChannel = 0;
    bool SpotInfoFromChannel = false;
    int ReStripeChannel = 0;
    int CueTargetUnit = 0;
    bool CueTargetServer = false;
    int PresetOutChannel = 0;
    Timecode SubClipSOM;   // for the segmenting view that opens (00:00:00;00 until then)
    Timecode SubClipEOM;
};

class ChannelMenu {
public:
    // `roles` is where the windows, the privilege check and the lock table register (the
    // station's roles); it must outlive the menu.
    ChannelMenu(ServerLink& link, ReplyDecoders& decoders, IdConversations& conversations,
                platform::EventLoop& loop, const SubsystemRoles& roles);
    ~ChannelMenu();
    ChannelMenu(const ChannelMenu&) = delete;
    ChannelMenu& operator=(const ChannelMenu&) = delete;

    // ChannelLocked(channel) of the lock table; false while nobody plays it.
    bool ChannelLocked(int channel) const;
    // The same as a test the panels' checks take.
    const std::function<bool(int)>& LockTest() const { return lock_test_; }
    // Pre_Cue: how long before its mark in a Pre-Cue cues.
    std::string PreCue{"00:00:00;00"};   // the setting's text

    // ChannelMenuPage(1..12): the page each panel shows (element 0 is unused).
    std::array<int16_t, kChannelMenuPanels + 1> ChannelMenuPage{};
    ChannelMenuHandOver HandOver;

    // The panel of slot 1..12 starts: page 1, the main page's captions and pictures. The panel
    // must stay alive until ClosePanel.
    void StartPanel(int slot, ChannelMenuPanel& panel);
    // The panel closes: its presses still waiting are dropped.
    void ClosePanel(int slot);
    ChannelMenuPanel* Panel(int slot) const;

    // A click on btMenu(button) or on its caption lblMenu(button) of the panel of slot. Runs the
    // panel's channel check and the privilege check; when both pass, shows the button pressed and
    // runs it kChannelMenuDelayMs later. A click on the title (button 0) does nothing. A press
    // while the panel's earlier one still waits replaces the button it runs (one tick, the first
    // press's). True when the press was taken.
    bool Press(int slot, int button);
    // Presses taken and not yet run.
    int PendingPresses() const { return static_cast<int>(pending_.size()); }

    // One button of the panel of slot, at once, on the page the slot shows.
    void RunChannelMenuCommand(int button, int slot);

    // The windows the panels' function keys open as the menu does, with the same checks and the
    // same hand-over: Add ID (a recording channel), Load ID (a channel that may play) and Create
    // Subclip (a loaded clip between the panel's marks).
    void OpenAddId(int channel);
    void OpenLoadId(int channel);
    void OpenSubClip(int slot, int channel) { SubClip(slot, channel); }

private:
    struct PendingPress;

    void TurnToPage(int slot, int page);
    void PaintReleased(int slot);
    void Tick(PendingPress* press);

    bool Privilege(PrivilegeLevel level) const;
    // Refuses, with its message, a channel locked by another application.
    bool Unlocked(int channel) const;
    // The play and record guards of the entries (the question before a recording is ended).
    bool PlayGuard(int channel) const;
    bool RecordGuard(int channel) const;
    bool HasLoadedID(int channel) const;
    void ShowBox(std::string text, std::string title, int icon_kind) const;

    void Info(int channel);
    void SubClip(int slot, int channel);
    void SegmentingView(int slot, int channel);
    void MarkIn(int slot, int channel);
    void FastCue(int channel);
    void MarkOut(int slot, int channel);
    void Cue(int channel, const Timecode& target);
    void Protect(int channel);
    void Trim(int slot, int channel, bool front);

    ServerLink& link_;
    ReplyDecoders& decoders_;
    IdConversations& conversations_;
    platform::EventLoop& loop_;
    const SubsystemRoles& roles_;
    std::function<bool(int)> lock_test_;
    std::array<ChannelMenuPanel*, kChannelMenuPanels + 1> panels_{};
    std::list<std::unique_ptr<PendingPress>> pending_;
};

}  // namespace qvx
