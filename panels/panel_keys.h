// The channel panel's keyboard: transport keys (J, K, L, the arrows, Space and the letters of the
// left hand), marks and sub-clip keys, the keys that open the Add ID, Load ID and Create Subclip
// windows for the panel's channel, Ctrl+Q (record without the two-button gesture) and the crash
// record Ctrl+Alt+Q, which starts a recording at once under an ID it asks the server for itself.
//
// The keys call the panel's own handlers, so a key sends exactly what its button sends, through
// the same guard and privilege check. The panel previews every key before its controls; a key is
// taken there once, whichever control has the focus (the focus box does not hand its keys on a
// second time).
#pragma once

#include "panels/panel_link.h"
#include "server_link/id_conversations.h"
#include "server_link/operation_status_waits.h"

namespace qvx {

// How long the panel shows "Starting Crash Record" at most. A crash record that starts waits for
// its server twice (the cue-up, then the out point), each wait given up by the link after
// kStatusWaitLimitMs; one that has not started by then never will (its server refused or fell
// silent), and the notice, which refuses a second Ctrl+Alt+Q while it shows, goes. The channel's
// conversations refuse a second crash record on the channel (from another panel showing it) as
// long.
inline constexpr int kCrashNoticeLimitMs = static_cast<int>(IdConversations::kCrashRecordAnswerLimitMs);

class Station;
class ChannelPanels;
class frmSRV;
class PanelMarks;

// Key codes of the map.
namespace panel_key {
inline constexpr int kLeft = 37, kUp = 38, kRight = 39, kDown = 40;
inline constexpr int kDigit1 = 49, kDigit8 = 56, kPad1 = 97, kPad8 = 104;
inline constexpr int kE = 69, kI = 73, kJ = 74, kK = 75, kL = 76, kM = 77, kO = 79, kP = 80, kQ = 81, kS = 83, kU = 85;
inline constexpr int kF1 = 112, kF2 = 113, kF4 = 115;
inline constexpr int kOpenBracket = 219, kCloseBracket = 221;
// Modifier masks as the key events give them: 1 Shift, 2 Ctrl, 4 Alt, compared as whole values.
inline constexpr int kShift = 1, kCtrl = 2, kAlt = 4, kCtrlAlt = 6;
}  // namespace panel_key

class PanelKeys {
public:
    PanelKeys(Station& station, ChannelPanels& panels, frmSRV& panel, PanelMarks& marks);

    // The form's key-down and key-press handlers (the panel previews every key).
    void KeyDown(int key_code, int shift);
    void KeyPress(int key_ascii);

    // Ctrl+Alt+Q: the crash record of the panel's channel (and its protect partner).
    void CrashRecord();

private:
    // Before every key: nothing acts on a recording channel, nor without the operator's level.
    bool Admit();
    bool Playing(int channel) const;
    // The ID request of a crash record on channel, named with label_channel's label: asked; not,
    // because the channel's conversations refuse it (another crash record under way on the
    // channel); or not, because the name the settings make is too long for the server's count or
    // has a letter the server cannot store.
    enum class CrashAsk { Asked, UnderWay, NameTooLong };
    CrashAsk RequestCrashId(int channel, int label_channel);
    void ShowCreateSubclip();

    Station& st_;
    ChannelPanels& panels_;
    const PanelLink& server_;
    frmSRV& panel_;
    PanelMarks& marks_;
};

}  // namespace qvx
