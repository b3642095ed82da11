// frmGang: the gang window ("Gang Control"). One row per server channel 1..96 on three tabs (or
// one tab of 16 or 24 rows, by Gang_Channels) with the two membership pills and the channel's
// status, time code and loaded ID; beside the rows the gang's controls:
//
//  - the player gang's transport (Eject, First frame, frame back, Pause, frame forward, Play,
//    Last frame, Stop), the cue box with Cue and Pre-roll;
//  - the recorder gang's Abort, Stop, Start All and Accept;
//  - Stop All and Start All of both gangs; the countdown and SOM box; Add ID(s).
//
// Start All takes the two-button gesture (hold the left button on the button, tap the right) or
// Ctrl+R (recorder gang) / Ctrl+Shift+R (both gangs). It checks every member, readies the players,
// marks the members in the link's GangStartPending and asks domain 1's list channel for the
// server time under request tag 1; the answer starts every member at that time plus 3 s. The
// window counts down meanwhile, re-stripes the recordings with the gang's SOM 7 s after the
// press (a part the window holds, GangStartAll: gang_start_all.h), and from then on watches every
// 3 s that the recorders still record, raising the station's problem window (Tag "GANG") when one
// does not.
//
// Every gang action walks the members in channel order, checks each with the link's command
// guard and queues its blocks without waiting; the window's own poll (one channel every 20 ms)
// asks the members no other window polls, and each member's row is drawn when the reply decoders
// tell of a change on its channel (or the channel goes on or off line).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "forms/forms_controls.h"
#include "gang/gang_start_all.h"
#include "gang/gang_state.h"
#include "panels/panel_link.h"
#include "platform/timer.h"
#include "server_link/channel_events.h"
#include "server_link/command_guards.h"
#include "station/dialog_windows.h"
#include "station/view_windows.h"

namespace qvx {

class GangControl;
class ServerReports;

// A text of the station's string table, as the gang window and its commands show it.
std::string GangText(int number);
inline constexpr int kGangTextWarning = 206;

inline constexpr int kGangPollMs = 20;
inline constexpr int kGangBlinkMs = 500;
inline constexpr int kGangCountdownMs = 1000;
inline constexpr int kGangAlarmMs = 3000;
inline constexpr int kGangDeleteMs = 1000;
inline constexpr int kGangReleaseMs = 250;
inline constexpr int kGangRowsPerTab = 32;
// The privilege level that may delete clips (the abort deletes what the gang recorded).
inline constexpr int kGangDeletePrivilege = 2;
// The most characters of the accept text the attribute block's count byte can carry (9 + text).
inline constexpr size_t kGangAcceptTextLimit = 246;

// The window's picture buttons, each showing a picture of the main window's button list.
enum class GangButton {
    Eject, Start, FrRev, Pause, FrFw, Play, End,
    Stop0, Stop1, Stop2,
    PlRec0, PlRec1, PlRec2,
    Accept, Abort,
    Count,
};
inline constexpr int kGangButtons = static_cast<int>(GangButton::Count);
// The button's picture at rest (its pressed picture is one more; Start All's lit pictures are
// 36 and 44).
int GangButtonUpPicture(GangButton b);

class frmGang : public ViewForm, private ChannelObserver, private SettingsListener, private GangStartAllHost {
public:
    frmGang(Station& station, GangControl& gang);
    ~frmGang() override;

    // --- Controls ----------------------------------------------------------------------------
    platform::PictureBox picFORM{*this, "picFORM"};
    platform::Image imgFORM{picFORM, "imgFORM"};
    platform::Label lblFORM{picFORM, "lblFORM"};
    platform::Image imgEXIT{picFORM, "imgEXIT"};
    platform::TabStrip SSTab1{*this, "SSTab1", 3};
    platform::ControlArray<platform::Label> lblHead{SSTab1, "lblHead", 0, 23};   // 8 a tab
    platform::ControlArray<platform::Image> imgPlayPill{SSTab1, "imgPlayPill", 1, kMaxChannel};
    platform::ControlArray<platform::Label> lblPlayPill{SSTab1, "lblPlayPill", 1, kMaxChannel};
    platform::ControlArray<platform::Image> imgRecPill{SSTab1, "imgRecPill", 1, kMaxChannel};
    platform::ControlArray<platform::Label> lblRecPill{SSTab1, "lblRecPill", 1, kMaxChannel};
    platform::ControlArray<platform::Label> lblStat{SSTab1, "lblStat", 1, kMaxChannel};
    platform::ControlArray<platform::Label> lblTC{SSTab1, "lblTC", 1, kMaxChannel};
    platform::ControlArray<platform::Label> lblID{SSTab1, "lblID", 1, kMaxChannel};

    platform::ControlArray<platform::Label> lblCaption{*this, "lblCaption", 0, 9};
    platform::ControlArray<platform::Shape> shBT{*this, "shBT", 0, kGangButtons - 1};
    platform::Image btEject{*this, "btEject"};
    platform::Image btStart{*this, "btStart"};
    platform::Image btFrRev{*this, "btFrRev"};
    platform::Image btPause{*this, "btPause"};
    platform::Image btFrFw{*this, "btFrFw"};
    platform::Image btPlay{*this, "btPlay"};
    platform::Image btEnd{*this, "btEnd"};
    platform::ControlArray<platform::Image> btStop{*this, "btStop", 0, 2};
    platform::ControlArray<platform::Image> btPlRec{*this, "btPlRec", 0, 2};
    platform::Image btAccept{*this, "btAccept"};
    platform::Image imgAbort{*this, "imgAbort"};
    platform::TextBox txtCue{*this, "txtCue"};
    platform::ControlArray<platform::CommandButton> cmdCue{*this, "cmdCue", 0, 1};
    platform::PictureBox picStatus{*this, "picStatus"};
    platform::Label lblText{picStatus, "lblText"};
    platform::Label lblSOM{picStatus, "lblSOM"};
    platform::Image imgAdd{*this, "imgAdd"};
    platform::Label lblAdd{*this, "lblAdd"};

    // Each timer is a cadence a server or the operator sees; the rows have none (they follow
    // their channels' changes).
    platform::Timer timeMAIN;        // the poll: one request to one channel every 20 ms
    platform::Timer timeBlink;       // the Start All buttons blinking while the gang records
    platform::Timer timeGangStart;   // the countdown, one step a second, and the re-stripe at 7 s
    platform::Timer timeAlarm;       // the record watch, every 3 s, a full interval after an alert's OK
    platform::Timer timeDelete;      // the abort's delete sequence, one step a second
    platform::Timer timeContBut;     // a pressed button's picture back after 250 ms

    // --- Handlers (public so that tests drive them as the operator and the timers would) -----
    void Pill_MouseDown(GangPill pill, int channel, int button, int shift);
    void lblTC_Click(int channel);
    void lblID_DragDrop(int channel);
    void AddIDs_Click();
    void btPlRec_MouseDown(int index, int button) { start_all_.ButtonDown(index, button); }
    void btPlRec_MouseUp(int, int button) { start_all_.ButtonUp(button); }
    void Form_KeyDown(int key_code, int shift) { start_all_.KeyDown(key_code, shift); }
    void Form_KeyUp() { start_all_.KeyUp(); }
    void btTransport_Click(GangButton button);   // Eject, Start, FrRev, Pause, FrFw, End
    void btPlay_Click();
    void btStop_Click(int index);
    void cmdCue_Click(int index);
    void btAccept_Click();
    void imgAbort_Click();
    void timeMAIN_Timer();
    // A channel's membership changed (a pill, GangControl::SetMembership): its pills and its row.
    void MembershipChanged(int channel);
    void timeBlink_Timer();
    void timeGangStart_Timer() { start_all_.CountdownTick(); }
    void timeAlarm_Timer();
    // The record watch starts again if it runs (a gang alert closed): its next check a full
    // interval from now.
    void RestartRecordWatch();
    void timeDelete_Timer();
    void timeContBut_Timer();

    // --- What the window shows, for the tests ----------------------------------------------
    int ButtonPicture(GangButton b) const { return pictures_[static_cast<size_t>(b)]; }
    int PlayPillPicture(int channel) const;
    int RecPillPicture(int channel) const;
    int AddPicture() const { return add_picture_; }
    int CountdownStep() const { return start_all_.CountdownStep(); }
    int BlinkPhase() const { return GangBlinkPhase; }
    int DeleteStep() const { return GangDeleteStep; }
    bool LeftButtonHeld() const { return start_all_.LeftButtonHeld(); }
    const std::string& AbortID(int channel) const;
    const GangPoll& poll() const { return poll_; }
    // Rows the layout offers (16, 24 or 96).
    int RowsShown() const { return rows_shown_; }

private:
    // ChannelObserver: a member's channel changed; its row shows the change.
    void ChannelChanged(int channel, ChannelChange what) override;
    // SettingsListener: the server settings were committed: the pills name their channels anew.
    void ChannelLabelsChanged() override;
    // Subscribes to a member's channel and leaves a non-member's.
    void FollowMember(int channel);
    void DrawRow(int channel);
    void Form_Load();
    void Form_Unload();
    void Layout();
    void ShowPills(int channel);
    void SetButtonPicture(GangButton b, int picture);
    void Press(GangButton b);
    bool ShownElsewhere(int channel) const;
    void OpenPanelFor(int channel);
    // GangStartAllHost: what Start All and its countdown ask of the window.
    bool StartMayCommand(int channel, CommandCheck checks) override { return MayCommand(channel, checks); }
    void StartWarn(const std::string& text) override { Warn(text); }
    void StartLit(bool both) override;
    void StartShowText(std::string_view text) override { lblText.SetCaption(std::string(text)); }
    void StartCountdownBegun() override { poll_.Restart(); }
    void StartRecordersStriped() override;
    void Warn(int text_number);
    void Warn(const std::string& text);
    // The member check of every gang action but Stop: not a record command, full checks, its
    // messages, the question when the member records.
    bool MemberPasses(int channel);
    // The command guard of a gang action on a member with its state checks: off line and key
    // lock first (the link's guard), then a channel locked by another application (message 792),
    // then the guard's question before a recording is disturbed.
    // The member check: the guard in the lock table's order, for a command of these checks (record,
    // quiet, ending a recording).
    bool MayCommand(int channel, CommandCheck checks);
    // The channel is locked by another application, and neither off line nor key-locked (whose
    // messages come first).
    bool LockedElsewhere(int channel) const;
    bool TableLocked(int channel) const;   // the lock table's word alone
    void Send(int channel, std::string_view block, ProtectCopy copy, int tag = 0);
    void SendOnly(int channel, std::string_view block, int tag = 0);
    std::string Label(int channel) const;
    VideoStandard Standard() const;
    bool Recording(int channel);
    std::string LoadedID(int channel);

    GangControl& gang_;
    const PanelLink& server_;
    ChannelEvents& events_;
    ServerReports& reports_;
    GangPoll poll_;
    std::array<int, kGangButtons> pictures_{};
    std::array<int, kChannelCount> play_pill_{};
    std::array<int, kChannelCount> rec_pill_{};
    // The time code each row shows, which a click on it copies into the cue box.
    std::array<Timecode, kChannelCount> row_tc_;
    int add_picture_ = kPicturePillOff;
    int rows_shown_ = kMaxChannel;
    int GangBlinkPhase = 0;      // 0 the Start All buttons steady; 1 and 2 the two phases of their blink
    int GangDeleteStep = 0;      // the abort's delete sequence, one step a tick of timeDelete
    std::string cue_accepted_;   // the cue box's last text the key filter let through
    // The ID each recorder member was recording when Abort was confirmed; empty for the others.
    std::array<std::string, kChannelCount> GangAbortIDs;
    std::array<bool, kChannelCount> abort_long_{};
    GangStartAll start_all_;   // Start All, its gesture and its countdown (timeGangStart)
};

}  // namespace qvx
