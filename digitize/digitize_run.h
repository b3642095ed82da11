// One digitizing view's run: the ID preparation that creates the selected rows' IDs on the
// recording channel (and its protect partner), the per-row state machine that cues the tape,
// presets the out point, rolls the deck, starts the recording 4833 ms after the PLAY left the
// station, stamps the tape's time code and stops the deck, and Stop All.
//
// The run is the view's timers (timeID, timeDIG, timeRECORD, timeStripe, timeTIMEOUT) and their
// ticks; it reaches the station through DigitizeSite, the view's rows through DigitizeRows and what
// the view shows through DigitizeRunView, so that it is tested on a manual clock without a window.
// The ticks keep the cadence the server and the deck see (the status requests of a row's waits,
// the four time-sense rounds, the record cue's question, the ID creations one at a time); what the
// run only watches (the deck cued, the recording started and ended, the deck's servo lock) it acts
// on as soon as the channel's or the deck's change is told, and the next tick finds it done.
//
// Beyond the plain rules: a row is ready only when every channel asked accepted its ID; only rows
// selected with "1" are prepared; a protect ID that comes back the same as the recording
// channel's (both in one domain) refuses the row before any request; and every wait a server may
// leave open (the ID's answer, the channel's cue, the record cue's answer, the record start) ends
// after a limit of its own: the row fails with its own reason, a rolled deck is stopped, and the
// run goes on with the next row.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/timecode.h"
#include "device_link/device_events.h"
#include "digitize/digitize_rules.h"
#include "list_views/list_channel_facts.h"
#include "platform/timer.h"
#include "server_link/channel_events.h"
#include "server_link/id_conversations.h"

namespace platform {
class EventLoop;
}

namespace qvx {

struct ChannelConversation;

// What the run reads of a server channel: its set-up and ID form (an unknown channel counts in
// domain 1), its state and what the run needs of its recording.
struct DigitizeChannelFacts : ListChannelFacts {
    DigitizeChannelFacts() { domain = 1; }
    bool recording = false;
    bool cued = false;
    std::string loaded_id;       // ClipID8 the channel reports loaded
    int rate_code = 0;           // 1: drop-frame time code
    // Record time left as the server reported it (blank before it has).
    Timecode remaining = Timecode::Blank(VideoStandard::Ntsc);
    int protect_server = 0;
    int protect_record = 0;
    bool key_locked = false;
    bool play_only = false;
    int destination_router = 1;
    int destination_output = 0;
    bool wide = false;
};

// What the run reads of a tape deck.
struct DigitizeDeckFacts {
    std::string label;
    bool cue_complete = false;
    bool servo_lock = false;
    bool servo_check = true;
    bool recording = false;
    bool playing = false;
    bool cassette_out = false;
    bool local = false;
    bool key_locked = false;
    // The deck's pre-roll setting (VTR_Pre-Roll), read where the setting is read.
    Timecode preroll = Timecode::FromTextFields(VideoStandard::Ntsc, "00:00:05;00");
    // The deck's time code, blank when the deck reports none.
    Timecode timecode = Timecode::Blank(VideoStandard::Ntsc);
    int source_router = 0;
    int source_input = 0;
};

// The station as the run uses it.
class DigitizeSite {
public:
    virtual VideoStandard Standard() const = 0;
    virtual DigitizeChannelFacts Channel(int channel) const = 0;
    virtual DigitizeDeckFacts Deck(int vtr) const = 0;
    // The channel's conversation variables, read: the ID handshake flags and the new-ID fields
    // (nullptr: the station holds no conversation for the channel).
    virtual const ChannelConversation* Conversation(int channel) const = 0;
    // What the run changes of a channel's conversation, each through one named call of the ID
    // conversations: the AddID variables as one value (await_answer clears the creation's answer
    // flags), the creation's wait ended unaccepted, and a preparation of the row's ID.
    virtual IdConversations::AddIdVariables AddId(int channel) const = 0;
    virtual void SetAddId(int channel, const IdConversations::AddIdVariables& v) = 0;
    // Whether the clip the channel creates next is to be 16:9: the server's record settings are
    // written back from it when the creation's answers come in.
    virtual void SetNewIdWide(int channel, bool wide) = 0;
    virtual void EndIdWait(int channel) = 0;
    // A creation handed over on the channel is still waiting for its answer (this run's row, an
    // Add ID window's, a gang member's): its answers read the channel's AddID variables.
    virtual bool CreationUnderWay(int channel) const = 0;
    // A preparation of id on the channel about to send `request` (its tag-8 check): the ID its
    // load carries, its acknowledgement awaited afresh, and the ticket of that request's answer,
    // which the run keeps (IdConversations::AskPrepareLoad). Only a live ticket's answer loads the
    // clip and acknowledges the preparation.
    [[nodiscard]] virtual AnswerTicket AskPrepare(int channel, const std::string& id, std::string_view request,
                                                  int64_t limit_ms) = 0;
    virtual void SendChannelCommand(int channel, std::string_view block, int tag, bool immediate) = 0;
    // A block about to be sent for the channel's creation: a long-ID lookup's answer reaches the
    // row's creation only while it is the channel's last (IdConversations::AwaitCreationLookup).
    // A site without tickets (a scripted station) leaves its answers to the creation as it stands.
    virtual void AwaitCreationLookup(int, int, std::string_view) {}
    virtual void SendDeckCommand(int vtr, std::string_view block, int tag) = 0;
    virtual std::string ProtectChannelID(int main_domain, int protect_domain, std::string_view id) const = 0;
    virtual void SetRecordDuration(int channel, const std::string& duration) = 0;
    // Empties ChannelCachedID: the channel's clip information is asked for afresh.
    virtual void ClearCachedID(int channel) = 0;
    // DigitizeRollStart of the view (the device link stamps it when the PLAY leaves).
    virtual int64_t RollStart(int view) const = 0;
    virtual void SetRollStart(int view, int64_t ms) = 0;
    // DigitizePrerollStep of the view (the reply follow-up sets 2).
    virtual int PrerollStep(int view) const = 0;
    virtual void SetPrerollStep(int view, int step) = 0;
    // How late the record command of the view left, for the trace.
    virtual void RecordStartLateness(int channel, int view, int64_t late_ms) = 0;
    // The change notices of a run's channels (their transport state) and of its deck (its
    // status), while the run goes on. A site without them (a scripted station) leaves the run to
    // its ticks.
    virtual void WatchChannel(int, ChannelObserver&) {}
    virtual void WatchDeck(int, DeviceObserver&) {}
    virtual void StopWatching(ChannelObserver&, DeviceObserver&) {}

protected:
    ~DigitizeSite() = default;
};

// The view's list as the run's rows (row 0 the header). The run reads a row's values afresh each
// time it looks (the operator may edit the list while it runs) and hands back each row it changed:
// the list draws that row's state and description from the values.
class DigitizeRows {
public:
    virtual int RowCount() const = 0;
    virtual DigitizeRow RowValues(int row) const = 0;
    virtual void DrawRow(int row, const DigitizeRow& values) = 0;

protected:
    ~DigitizeRows() = default;
};

// What the run shows on its view and reads of its choices.
class DigitizeRunView {
public:
    virtual int View() const = 0;
    virtual int Channel() const = 0;   // DigitizeViewChannel
    virtual int Deck() const = 0;      // DigitizeViewVTR
    virtual bool TimecodeDF() const = 0;    // chkTC(0)
    virtual bool TimecodeNDF() const = 0;   // chkTC(1)
    virtual bool Wide() const = 0;          // chk169
    virtual void ShowStatus(const std::string& text) = 0;
    virtual void ShowCueTime(const std::string& text) = 0;
    // The ID and description of the row the run digitizes now ("ID #:", "Description:"): after
    // the run they name the last row it took, which the list file's header keeps.
    virtual void ShowWorkedRow(const std::string& id, const std::string& description) = 0;
    // Running: pill "Stop All", channel and time-code choice frozen; idle: "Digitize", free.
    virtual void RunningChanged(bool running) = 0;

protected:
    ~DigitizeRunView() = default;
};

class DigitizeRun final : public ChannelObserver, public DeviceObserver {
public:
    DigitizeRun(platform::EventLoop& loop, DigitizeSite& site, DigitizeRows& rows, DigitizeRunView& view);
    ~DigitizeRun();
    DigitizeRun(const DigitizeRun&) = delete;
    DigitizeRun& operator=(const DigitizeRun&) = delete;

    // The protect partner of `channel` when it takes part in a digitizing view's work, else 0.
    int ProtectTakingPart(int channel) const;

    // The start of a run once every check has passed.
    void Start();
    // How a run ends: stopped (Stop All, the view closed, or no row's ID accepted: the status line
    // emptied) or complete (every row taken: "Digitizing Complete", the cue time emptied).
    enum class End { Stopped, Complete };
    // The end of a run, however it comes: with `send_stops` the channel (and its taking-part
    // partner) get 20 00 and the deck 20 00 20; the run's timers stop wherever it stood, the saved
    // Add-ID modes come back, nothing is watched any more and the view shows the run idle.
    void StopAll(bool send_stops, End end = End::Stopped);

    bool Running() const { return running_; }
    // Whether the run waits for `channel`'s answer to a record cue: its rows are being digitized
    // (not still having their IDs created), it records on that channel, and the row it is on is
    // at the record cue. Another run's late "ready" on the same channel finds none.
    bool AwaitsRecordCue(int channel) const;
    int Row() const { return row_; }
    // The run's row took another number (the list changed under the run).
    void MoveRow(int row) {
        if (running_) row_ = row;
    }
    int CueTimeoutCount() const { return cue_timeout_count_; }
    int64_t LastLatenessMs() const { return last_lateness_ms_; }
    bool RecordPending() const { return record_pending_; }

    // The state machine's tick (timeDIG).
    static constexpr int kDigTickMs = 500;
    // How long a preparation's answer is waited for: the states from the preparation to its last
    // look, a tick each (a change notice only hastens them).
    static constexpr int64_t kPrepareAnswerLimitMs = (dig_state::kLastLook - dig_state::kReady) * kDigTickMs;

    // The ticks (public: the reply follow-up runs timeDIG at once; tests step them).
    void timeID_Timer();
    void timeDIG_Timer();
    void timeRECORD_Timer();
    void timeStripe_Timer();
    void timeTIMEOUT_Timer();

    // The change notices of the run's channels and deck (public: tests tell them as the link does).
    void ChannelChanged(int channel, ChannelChange what) override;
    void DeviceChanged(int kind, int device, DeviceChange what) override;

    platform::Timer timeID;
    platform::Timer timeDIG;
    platform::Timer timeRECORD;
    platform::Timer timeStripe;
    platform::Timer timeTIMEOUT;

private:
    void RestoreModes();
    // The AddID timecode mode of the channel's conversation (none held: nothing).
    void SetTimecodeMode(int channel, int mode);
    void Fail(int row, const std::string& why);
    // A creation of another window (an Add ID window's, a gang member's) waits on the channel: the
    // run's own rows set neither of their marks.
    bool OthersCreation(int channel) const;
    void SendRecord();
    void ArmRecordDeadline();
    void SetState(int row, int state);
    void PrepareDigitizeID(int row, int channel, bool protect);
    // The run's channel, its partner and its deck watched (again, when the view's choice moved);
    // no longer watched.
    void FollowSources();
    void Unwatch();
    // What the run does on what it watches, whether a tick or a change notice found it.
    void Watch();
    void DeckCued(const std::string& id);
    void RecordingSeen(int protect, bool tape_tc);
    void ServoLost(int channel, int protect, int vtr);

    platform::EventLoop& loop_;
    DigitizeSite& site_;
    DigitizeRows& rows_;
    DigitizeRunView& view_;
    platform::Timer record_deadline_;   // the precise moment of the record command

    bool running_ = false;
    int row_ = 0;
    int cue_timeout_count_ = 0;
    int protect_record_channel_ = 0;
    bool record_pending_ = false;
    int record_channel_ = 0;
    int record_protect_ = 0;
    int64_t last_lateness_ms_ = 0;
    // The channels whose Add-ID time-code mode the run forced, and their modes before.
    int saved_main_ = 0, saved_protect_ = 0;
    int saved_main_mode_ = 0, saved_protect_mode_ = 0;
    // Since when the current row has waited for what the server may never say (-1: not waiting).
    int64_t id_wait_since_ = -1;
    // Another window's creation took the channel while the row waited: the row's answer was read
    // over by that creation's.
    bool id_answer_lost_ = false;
    // The state machine has begun the current row (its ID prepared): the row is carried to its
    // end whatever its tick box says meanwhile, since the channel and the deck work on it.
    bool row_begun_ = false;
    int64_t channel_cue_since_ = -1;
    int64_t handshake_since_ = -1;
    int64_t record_sent_at_ = -1;
    // What the run is subscribed to (0: nothing).
    int watched_channel_ = 0, watched_protect_ = 0, watched_vtr_ = 0;
    // The tickets of the current row's preparations (the main channel's and the protect
    // channel's): the next row's, the run's stop and its close end them.
    std::array<AnswerTicket, 2> prepare_tickets_;
};

}  // namespace qvx
