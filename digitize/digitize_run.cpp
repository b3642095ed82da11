#include "digitize/digitize_run.h"

#include <cstdlib>

#include "core/device_link_protocol.h"
#include "platform/event_loop.h"
#include "server_link/id_conversations.h"
#include "server_link/id_utilities.h"
#include "server_link/server_command.h"

namespace qvx {

namespace {

namespace sc = server_command;
constexpr int kDeckTimeSenseTag = 5;
constexpr int kDeckPlayTagBase = 10;
constexpr int kAddIdVitc2 = 4;
constexpr int kPrepareTag = request_tag::kCrashRecordOut;   // a preparation's check of its row's ID

}  // namespace

DigitizeRun::DigitizeRun(platform::EventLoop& loop, DigitizeSite& site, DigitizeRows& rows, DigitizeRunView& view)
    : timeID(loop, 500),
      timeDIG(loop, kDigTickMs),
      timeRECORD(loop, 100),
      timeStripe(loop, 1000),
      timeTIMEOUT(loop, 15000),
      loop_(loop),
      site_(site),
      rows_(rows),
      view_(view),
      record_deadline_(loop, 1) {
    timeID.OnTimer = [this] { timeID_Timer(); };
    timeDIG.OnTimer = [this] { timeDIG_Timer(); };
    timeRECORD.OnTimer = [this] { timeRECORD_Timer(); };
    timeStripe.OnTimer = [this] { timeStripe_Timer(); };
    timeTIMEOUT.OnTimer = [this] { timeTIMEOUT_Timer(); };
    record_deadline_.OnTimer = [this] {
        record_deadline_.SetEnabled(false);
        timeRECORD_Timer();
    };
}

DigitizeRun::~DigitizeRun() { Unwatch(); }

int DigitizeRun::ProtectTakingPart(int channel) const {
    const DigitizeChannelFacts c = site_.Channel(channel);
    const int p = c.protect_server;
    if (p <= 0 || p == channel) return 0;
    if (c.protect_record != 1 && c.protect_record != 4 && c.protect_record != 5) return 0;
    const DigitizeChannelFacts pf = site_.Channel(p);
    if (pf.key_locked || pf.play_only) return 0;
    return p;
}

void DigitizeRun::SetState(int row, int state) {
    DigitizeRow r = rows_.RowValues(row);
    r.state = state;
    rows_.DrawRow(row, r);
}

void DigitizeRun::Fail(int row, const std::string& why) {
    DigitizeRow r = rows_.RowValues(row);
    r.state = dig_state::kFailed;
    r.description = why;
    rows_.DrawRow(row, r);
}

// --- Start and Stop All ------------------------------------------------------------------------------

void DigitizeRun::Start() {
    const int ch = view_.Channel();
    const int p = ProtectTakingPart(ch);
    running_ = true;
    view_.RunningChanged(true);
    view_.ShowCueTime("");
    for (int c : {ch, p}) {
        if (c <= 0) continue;
        if (site_.Conversation(c)) site_.EndIdWait(c);
    }
    // The modes come back at every end of the run, the partner's too whether or not it takes part.
    saved_main_ = ch;
    saved_protect_ = site_.Channel(ch).protect_server;
    if (const ChannelConversation* cv = site_.Conversation(saved_main_)) {
        saved_main_mode_ = cv->AddIDTimecodeMode;
        SetTimecodeMode(saved_main_, kAddIdVitc2);
    }
    if (saved_protect_ > 0 && saved_protect_ != saved_main_) {
        if (const ChannelConversation* cv = site_.Conversation(saved_protect_)) {
            saved_protect_mode_ = cv->AddIDTimecodeMode;
            SetTimecodeMode(saved_protect_, kAddIdVitc2);
        }
    } else {
        saved_protect_ = 0;
    }
    row_ = 0;
    row_begun_ = false;
    id_wait_since_ = -1;
    id_answer_lost_ = false;
    FollowSources();
    timeID.SetInterval(1);
    timeID.SetEnabled(true);
}

bool DigitizeRun::OthersCreation(int channel) const {
    if (channel <= 0 || !site_.Conversation(channel) || !site_.CreationUnderWay(channel)) return false;
    const IdConversations::AddIdVariables v = site_.AddId(channel);
    return v.by_add_id_window || v.by_gang_add;
}

void DigitizeRun::SetTimecodeMode(int channel, int mode) {
    // The mode a creation of another window set is the one its answers read.
    if (!site_.Conversation(channel) || OthersCreation(channel)) return;
    IdConversations::AddIdVariables v = site_.AddId(channel);
    v.timecode_mode = mode;
    site_.SetAddId(channel, v);
}

void DigitizeRun::RestoreModes() {
    SetTimecodeMode(saved_main_, saved_main_mode_);
    if (saved_protect_ > 0) SetTimecodeMode(saved_protect_, saved_protect_mode_);
    saved_main_ = saved_protect_ = 0;
}

void DigitizeRun::StopAll(bool send_stops, End end) {
    const int ch = view_.Channel();
    if (send_stops) {
        const int p = ProtectTakingPart(ch);
        site_.SendChannelCommand(ch, sc::kStop, 0, false);
        if (p > 0) site_.SendChannelCommand(p, sc::kStop, 0, false);
        site_.SendDeckCommand(view_.Deck(), vtr_block::kStop, 0);
    }
    if (end == End::Complete) {
        view_.ShowStatus("Digitizing Complete");
        view_.ShowCueTime("");
    } else {
        view_.ShowStatus("");
    }
    running_ = false;
    // The answers of the preparations still awaited reach nobody.
    for (AnswerTicket& t : prepare_tickets_) t.End();
    timeTIMEOUT.SetEnabled(false);
    timeDIG.SetEnabled(false);
    timeRECORD.SetEnabled(false);
    record_deadline_.SetEnabled(false);
    record_pending_ = false;
    timeID.SetEnabled(false);
    RestoreModes();
    Unwatch();
    view_.RunningChanged(false);
}

// --- ID preparation ------------------------------------------------------------------------------------

void DigitizeRun::PrepareDigitizeID(int row, int channel, bool protect) {
    const DigitizeChannelFacts main = site_.Channel(channel);
    const int partner = main.protect_server;
    const int target = protect ? partner : channel;
    const DigitizeChannelFacts t = site_.Channel(target);
    if (!site_.Conversation(target)) return;
    // The creation's variables as this run sets them, handed to the conversation with the
    // creation's answer awaited.
    IdConversations::AddIdVariables v = site_.AddId(target);
    const DigitizeRow r = rows_.RowValues(row);
    std::string id;
    if (protect)
        id = site_.ProtectChannelID(main.domain, t.domain, DigTrimRight(r.id));
    else
        id = main.long_ids ? DigTrimRight(r.id) : r.id;
    if (t.long_ids) v.new_id32 = CutLongId(id);
    else v.new_id = PadShownID8(id);   // the server's code page, one byte a letter
    const bool use_tc = view_.TimecodeDF() || view_.TimecodeNDF();
    v.start_timecode = use_tc ? r.som.Text() : std::string();
    v.description = DigTrim(r.description);
    v.agency = DigTrim(r.agency);
    v.type = DigTrim(r.type);
    v.kill_date = DigTrim(r.kill_date);
    v.duration = r.duration.Text();
    v.aspect169 = view_.Wide();
    for (auto& f : v.user_fields) f.clear();
    v.department.clear();
    v.title.clear();
    v.open_ended = false;
    v.loop = false;
    v.by_add_id_window = false;
    v.by_gang_add = false;
    v.await_answer = true;
    site_.SetAddId(target, v);
    site_.SetNewIdWide(target, v.aspect169);
    for (const TaggedBlock& b : CreateIdBlocks(t.long_ids ? v.new_id32 : id, t.long_ids, t.unicode)) {
        site_.AwaitCreationLookup(target, b.tag, b.block);
        site_.SendChannelCommand(target, b.block, b.tag, false);
    }
    site_.SetRecordDuration(target, r.duration.Text());
}

void DigitizeRun::timeID_Timer() {
    const int ch = view_.Channel();
    const int p = ProtectTakingPart(ch);
    timeID.SetInterval(500);
    const ChannelConversation* mc = site_.Conversation(ch);
    const ChannelConversation* pc = p > 0 ? site_.Conversation(p) : nullptr;
    const bool row_waits = id_wait_since_ >= 0 && row_ > 0 && row_ < rows_.RowCount();
    if (OthersCreation(ch) || OthersCreation(p)) {
        // An Add ID window or a gang member creates an ID on the channel (begun after the row's
        // answer came in, between two looks): its answers read the channel's AddID variables and
        // flags, so the list waits for it without writing them, and the row's limit counts from
        // its end.
        if (row_waits) {
            id_answer_lost_ = true;
            id_wait_since_ = loop_.NowMs();
        }
        return;
    }
    const bool main_in = !mc || mc->ChannelIdReplyReceived;
    const bool protect_in = !pc || pc->ChannelIdReplyReceived;
    if (row_waits && id_answer_lost_) {
        // The flags now tell the other creation's answer: the row's own is not known, so the row
        // is not recorded.
        Fail(row_, dig_text::kIdAnswerLost);
    } else if (!main_in || !protect_in) {
        // The server may never answer a creation: after the limit the row fails and the list goes on.
        if (row_waits && loop_.NowMs() - id_wait_since_ >= kIdAnswerLimitMs) {
            Fail(row_, dig_text::kIdCreateTimeOut);
            if (mc) site_.EndIdWait(ch);
            if (pc) site_.EndIdWait(p);
            id_wait_since_ = -1;
        }
        return;
    } else if (row_waits) {
        // Ready only when every channel asked has accepted the ID. A row failed at the limit waits
        // no more and keeps its 99; a 99 or 25 an earlier run left is written afresh.
        const bool accepted = (!mc || mc->ChannelIdAccepted) && (!pc || pc->ChannelIdAccepted);
        SetState(row_, accepted ? dig_state::kReady : dig_state::kIdle);
    }
    id_wait_since_ = -1;
    id_answer_lost_ = false;
    for (;;) {
        ++row_;
        if (row_ >= rows_.RowCount()) break;
        const DigitizeRow r = rows_.RowValues(row_);
        if (!r.selected) continue;
        if (p > 0) {
            const DigitizeChannelFacts main = site_.Channel(ch);
            const DigitizeChannelFacts pf = site_.Channel(p);
            if (main.domain == pf.domain) {
                // In one domain the partner's ID must differ, or both channels would record into
                // one clip; a suffix cut off again by the domain's length does not.
                const std::string id = DigTrimRight(r.id);
                const std::string pid = site_.ProtectChannelID(main.domain, pf.domain, id);
                const auto shape = [&](const std::string& s) -> std::string {
                    const std::string t = DigTrimRight(s);
                    return pf.long_ids ? CutLongId(t) : PadShownID8(s);
                };
                if (shape(pid) == shape(main.long_ids ? id : r.id)) {
                    Fail(row_, dig_text::kProtectIdClash);
                    continue;
                }
            }
        }
        PrepareDigitizeID(row_, ch, false);
        view_.ShowStatus("Adding ID to VozavIvav. " + DigTrimRight(r.id));
        if (p > 0) PrepareDigitizeID(row_, ch, true);
        id_wait_since_ = loop_.NowMs();
        return;
    }
    timeID.SetEnabled(false);
    for (int r = 1; r < rows_.RowCount(); ++r) {
        const DigitizeRow values = rows_.RowValues(r);
        if (values.selected && values.state == dig_state::kReady) {
            row_ = 1;
            row_begun_ = false;
            timeDIG.SetEnabled(true);
            return;
        }
    }
    // No row was accepted: the run ends without a word, and the status line no longer says that an
    // ID is being added.
    StopAll(false);
}

// --- The state machine -------------------------------------------------------------------------------

bool DigitizeRun::AwaitsRecordCue(int channel) const {
    if (!running_ || !timeDIG.Enabled() || view_.Channel() != channel) return false;
    if (row_ < 1 || row_ >= rows_.RowCount()) return false;
    const DigitizeRow row = rows_.RowValues(row_);
    return (row.selected || row_begun_) && row.state == dig_state::kHandshake;
}

void DigitizeRun::timeDIG_Timer() {
    const int v = view_.View();
    const int ch = view_.Channel();
    const int vtr = view_.Deck();
    const bool tape_tc = view_.TimecodeDF() || view_.TimecodeNDF();
    const int p = ProtectTakingPart(ch);
    if (running_) FollowSources();
    if (row_ < 1) row_ = 1;
    if (row_ >= rows_.RowCount()) {
        StopAll(false, End::Complete);
        return;
    }
    const DigitizeRow row = rows_.RowValues(row_);
    const int state = row.state;
    // A row unticked once the run has begun it is still carried to its end: left half way, the
    // channel would go on recording it and the deck playing while the next row was cued.
    if ((!row.selected && !row_begun_) || state == 0 || state > 24) {
        ++row_;
        row_begun_ = false;
        channel_cue_since_ = handshake_since_ = record_sent_at_ = -1;
        if (row_ >= rows_.RowCount()) StopAll(false, End::Complete);
        return;
    }
    const std::string id = DigTrimRight(row.id);
    const DigitizeChannelFacts cf = site_.Channel(ch);
    const DigitizeDeckFacts deck = site_.Deck(vtr);
    const ChannelConversation* mc = site_.Conversation(ch);
    const ChannelConversation* pc = p > 0 ? site_.Conversation(p) : nullptr;
    const auto both = [&](std::string_view block) {
        site_.SendChannelCommand(ch, block, 0, false);
        if (p > 0) site_.SendChannelCommand(p, block, 0, false);
    };
    const VideoStandard standard = site_.Standard();
    const auto cue_deck = [&] {
        // The pre-roll before the row's start: where the tape is cued.
        const Timecode cue = CalcTimecode(standard, row.som, deck.preroll, TimecodeOp::Subtract);
        site_.SendDeckCommand(vtr, DeckCueBlock(cue), 0);
        view_.ShowCueTime(kCueTimeStart);
        cue_timeout_count_ = 0;
        timeTIMEOUT.SetEnabled(false);
        timeTIMEOUT.SetEnabled(true);
    };
    // The preparation's check goes out with its ticket (the main channel's first, the protect
    // channel's second); the row's earlier one, if any, ends with it.
    const auto prepare = [&](int target, const std::string& tid) {
        const DigitizeChannelFacts t = site_.Channel(target);
        const bool held = site_.Conversation(target) != nullptr;
        AnswerTicket& ticket = prepare_tickets_[target == ch ? 0 : 1];
        ticket.End();
        for (const TaggedBlock& b : PrepareIdBlocks(tid, t.long_ids, t.unicode)) {
            if (held && b.tag == kPrepareTag)
                ticket = site_.AskPrepare(target, t.long_ids ? CutLongId(tid) : PadShownID8(tid), b.block, kPrepareAnswerLimitMs);
            site_.SendChannelCommand(target, b.block, b.tag, false);
        }
    };
    // Only an acknowledgement heard counts: a channel the station holds no conversation for
    // never acknowledged anything, so its row fails at the last look as an unanswered one does.
    const bool main_ack = mc && mc->ChannelPrepareAcknowledged;
    const bool prot_ack = p <= 0 || (pc && pc->ChannelPrepareAcknowledged);
    const int64_t now = loop_.NowMs();

    switch (state) {
        case dig_state::kReady:
            prepare(ch, cf.long_ids ? id : row.id);
            view_.ShowWorkedRow(id, row.description);
            view_.ShowStatus("Preparing ID: " + id);
            SetState(row_, dig_state::kPrepared);
            row_begun_ = true;
            if (p > 0) prepare(p, site_.ProtectChannelID(cf.domain, site_.Channel(p).domain, id));
            return;
        case 2: case 3: case 4: case 5:
            SetState(row_, main_ack && prot_ack ? dig_state::kCue : state + 1);
            return;
        case dig_state::kLastLook:
            // Not the deck's cue time-out: the server never acknowledged the ID it was to record.
            if (!main_ack || !prot_ack) Fail(row_, dig_text::kIdPrepareTimeOut);
            else SetState(row_, dig_state::kCue);
            return;
        case dig_state::kCue:
            view_.ShowStatus("Cueing VTR for digitizing ID: " + id);
            both(sc::kRecordCue);
            cue_deck();
            SetState(row_, dig_state::kOutPoint);
            return;
        case dig_state::kOutPoint: {
            // The recording stops at the tape's end point, or after the row's duration.
            const Timecode out = tape_tc ? row.eom : row.duration;
            for (int c : {ch, p}) {
                if (c <= 0) continue;
                site_.SendChannelCommand(c, sc::OutPointBlock(out), 0, false);
                site_.SendChannelCommand(c, sc::kStatusSense, 0, false);
                site_.SetRecordDuration(c, row.duration.Text());
            }
            cue_deck();
            SetState(row_, dig_state::kWaitCue);
            channel_cue_since_ = -1;
            return;
        }
        case dig_state::kWaitCue:
            if (deck.cue_complete) {
                DeckCued(id);
                const bool main_cued = cf.cued;
                const bool prot_cued = p <= 0 || site_.Channel(p).cued;
                if (main_cued && prot_cued) {
                    channel_cue_since_ = -1;
                    SetState(row_, dig_state::kPollFirst);
                    return;
                }
                if (channel_cue_since_ < 0) channel_cue_since_ = now;
                if (now - channel_cue_since_ >= kChannelCueLimitMs) {
                    channel_cue_since_ = -1;
                    Fail(row_, dig_text::kServerCueTimeOut);
                    return;
                }
                site_.SendChannelCommand(!main_cued ? ch : p, sc::kStatusSense, 0, false);
                return;
            }
            if (cue_timeout_count_ >= 16) Fail(row_, dig_text::kCueTimeOut);
            return;
        case 10: case 11: case 12: case 13:
            SetState(row_, state + 1);
            site_.SendDeckCommand(vtr, kTimeSenseRequest, kDeckTimeSenseTag);
            both(sc::kTimecodeSense);
            both(sc::kLoadedIdRequest);
            site_.SetPrerollStep(v, 0);
            handshake_since_ = -1;
            return;
        case dig_state::kHandshake: {
            const int step = site_.PrerollStep(v);
            if (step == 0 || step == 1) {
                if (handshake_since_ < 0) handshake_since_ = now;
                if (now - handshake_since_ >= kHandshakeLimitMs) {
                    // The deck has not rolled: nothing to stop.
                    handshake_since_ = -1;
                    Fail(row_, dig_text::kRecordCueTimeOut);
                    return;
                }
                site_.SetPrerollStep(v, 1);
                site_.SendChannelCommand(ch, sc::kRecordCueStatus, v, true);
                return;
            }
            if (step != 2) return;
            site_.SetPrerollStep(v, 0);
            handshake_since_ = -1;
            // Stamped before the send: when the PLAY leaves at once the link stamps the same
            // moment, when it waits in the card's queue the link's later stamp wins.
            site_.SetRollStart(v, now);
            site_.SendDeckCommand(vtr, vtr_block::kPlay, kDeckPlayTagBase + v);
            record_pending_ = true;
            record_channel_ = ch;
            record_protect_ = p;
            record_sent_at_ = -1;
            timeRECORD.SetEnabled(false);
            timeRECORD.SetEnabled(true);
            view_.ShowStatus("Pre-rolling VTR for ID: " + id);
            protect_record_channel_ = p;
            SetState(row_, dig_state::kRecordStart);
            return;
        }
        case dig_state::kRecordStart:
            if (!record_pending_) {
                view_.ShowStatus("Digitizing ID: " + id);
                if (cf.recording) {
                    RecordingSeen(p, tape_tc);
                } else if (record_sent_at_ >= 0 && now - record_sent_at_ >= kRecordStartLimitMs) {
                    // The server never started: the rolled deck stops, the row fails.
                    record_sent_at_ = -1;
                    site_.SendDeckCommand(vtr, vtr_block::kStop, 0);
                    Fail(row_, dig_text::kRecordStartTimeOut);
                    return;
                }
            }
            both(sc::kStatusSense);
            return;
        case dig_state::kRecording:
            if (!cf.recording) {
                SetState(row_, dig_state::kDeckStop);
                return;
            }
            both(sc::kStatusSense);
            if (deck.servo_check && !deck.servo_lock) ServoLost(ch, p, vtr);
            return;
        case dig_state::kDeckStop:
            view_.ShowStatus("Digitizing done on ID: " + id);
            site_.SendDeckCommand(vtr, vtr_block::kStop, 0);
            SetState(row_, dig_state::kStandbyOff);
            return;
        case dig_state::kStandbyOff:
            site_.SendDeckCommand(vtr, vtr_block::kStandbyOff, 0);
            SetState(row_, state + 1);
            return;
        default:
            if (state >= 19 && state <= 24) SetState(row_, state + 1);
            return;
    }
}

// --- What the run watches -----------------------------------------------------------------------------

void DigitizeRun::DeckCued(const std::string& id) {
    view_.ShowStatus("VTR Cued for ID: " + id);
    view_.ShowCueTime("");
    timeTIMEOUT.SetEnabled(false);
}

void DigitizeRun::RecordingSeen(int protect, bool tape_tc) {
    SetState(row_, dig_state::kRecording);
    record_sent_at_ = -1;
    if (tape_tc) {
        timeStripe.SetEnabled(true);
        protect_record_channel_ = protect;
    }
}

void DigitizeRun::ServoLost(int channel, int protect, int vtr) {
    // A recording from a deck that lost its servo lock is no good: both ends stop, the row fails.
    site_.SendChannelCommand(channel, server_command::kStop, 0, false);
    site_.SendDeckCommand(vtr, vtr_block::kStop, 0);
    if (protect > 0) site_.SendChannelCommand(protect, server_command::kStop, 0, false);
    Fail(row_, dig_text::kServoProblem);
}

void DigitizeRun::FollowSources() {
    const int ch = view_.Channel();
    const int p = site_.Channel(ch).protect_server;
    const int vtr = view_.Deck();
    if (ch == watched_channel_ && p == watched_protect_ && vtr == watched_vtr_) return;
    Unwatch();
    watched_channel_ = ch;
    watched_protect_ = p;
    watched_vtr_ = vtr;
    site_.WatchChannel(ch, *this);
    if (p > 0 && p != ch) site_.WatchChannel(p, *this);
    site_.WatchDeck(vtr, *this);
}

void DigitizeRun::Unwatch() {
    if (watched_channel_ == 0 && watched_protect_ == 0 && watched_vtr_ == 0) return;
    site_.StopWatching(*this, *this);
    watched_channel_ = watched_protect_ = watched_vtr_ = 0;
}

void DigitizeRun::ChannelChanged(int channel, ChannelChange what) {
    if (!Names(what, ChannelChange::Transport)) return;
    if (channel != view_.Channel() && channel != ProtectTakingPart(view_.Channel())) return;
    Watch();
}

void DigitizeRun::DeviceChanged(int kind, int device, DeviceChange what) {
    if (kind != kDeviceKindVtr || device != view_.Deck() || !Names(what, DeviceChange::Status)) return;
    Watch();
}

void DigitizeRun::Watch() {
    // Only a row the state machine is on, while the run goes on; the polls and the sends that keep
    // the server's and the deck's cadence stay with the tick.
    if (!running_ || !timeDIG.Enabled() || row_ < 1 || row_ >= rows_.RowCount()) return;
    const DigitizeRow row = rows_.RowValues(row_);
    if (!row.selected && !row_begun_) return;
    const int ch = view_.Channel();
    const int p = ProtectTakingPart(ch);
    const int vtr = view_.Deck();
    switch (row.state) {
        case dig_state::kWaitCue: {
            if (!site_.Deck(vtr).cue_complete) return;
            DeckCued(DigTrimRight(row.id));
            if (site_.Channel(ch).cued && (p <= 0 || site_.Channel(p).cued)) {
                channel_cue_since_ = -1;
                SetState(row_, dig_state::kPollFirst);
            }
            return;
        }
        case dig_state::kRecordStart:
            if (record_pending_ || !site_.Channel(ch).recording) return;
            view_.ShowStatus("Digitizing ID: " + DigTrimRight(row.id));
            RecordingSeen(p, view_.TimecodeDF() || view_.TimecodeNDF());
            return;
        case dig_state::kRecording: {
            if (!site_.Channel(ch).recording) {
                SetState(row_, dig_state::kDeckStop);
                return;
            }
            const DigitizeDeckFacts deck = site_.Deck(vtr);
            if (deck.servo_check && !deck.servo_lock) ServoLost(ch, p, vtr);
            return;
        }
        default: return;
    }
}

// --- Record start, stripe, cue count-down ----------------------------------------------------------------

void DigitizeRun::SendRecord() {
    const int64_t now = loop_.NowMs();
    const int v = view_.View();
    site_.SendChannelCommand(record_channel_, sc::kRecord, 0, true);
    if (protect_record_channel_ > 0) site_.SendChannelCommand(protect_record_channel_, sc::kRecord, 0, true);
    last_lateness_ms_ = now - (site_.RollStart(v) + kRecordDelayMs);
    site_.RecordStartLateness(record_channel_, v, last_lateness_ms_);
    record_pending_ = false;
    record_sent_at_ = now;
    timeRECORD.SetEnabled(false);
    record_deadline_.SetEnabled(false);
}

void DigitizeRun::ArmRecordDeadline() {
    const int64_t left = site_.RollStart(view_.View()) + kRecordDelayMs - loop_.NowMs();
    record_deadline_.SetEnabled(false);
    record_deadline_.SetInterval(static_cast<int>(std::max<int64_t>(1, left)));
    record_deadline_.SetEnabled(true);
}

void DigitizeRun::timeRECORD_Timer() {
    if (!record_pending_) {
        timeRECORD.SetEnabled(false);
        return;
    }
    const int64_t elapsed = loop_.NowMs() - site_.RollStart(view_.View());
    if (elapsed >= kRecordDelayMs) {
        SendRecord();
        return;
    }
    // Within the last coarse tick the moment is taken by a deadline of its own, not by polling;
    // the link may still move the roll's stamp (a PLAY that waited in its queue), so the
    // deadline is worked out again when it fires.
    if (elapsed >= kRecordDelayMs - timeRECORD.Interval() - 1) ArmRecordDeadline();
}

void DigitizeRun::timeStripe_Timer() {
    const int ch = view_.Channel();
    timeStripe.SetEnabled(false);
    if (row_ < 1 || row_ >= rows_.RowCount()) return;
    // The row's start as the tape's time code, stamped only when the cell holds a whole one.
    const Timecode som = rows_.RowValues(row_).som;
    const DigitizeChannelFacts cf = site_.Channel(ch);
    bool df = cf.rate_code == 1;
    if (view_.TimecodeDF()) df = true;
    if (view_.TimecodeNDF()) df = false;
    if (!som.IsBlank()) {
        site_.SendChannelCommand(ch, StripeBlock(som, df, cf.loaded_id), 0, false);
        site_.ClearCachedID(ch);
    }
    if (protect_record_channel_ > 0) {
        const DigitizeChannelFacts pf = site_.Channel(protect_record_channel_);
        if (!som.IsBlank()) {
            site_.SendChannelCommand(protect_record_channel_, StripeBlock(som, pf.rate_code == 1, pf.loaded_id), 0,
                                     false);
            site_.ClearCachedID(protect_record_channel_);
        }
    }
}

void DigitizeRun::timeTIMEOUT_Timer() {
    ++cue_timeout_count_;
    if (auto text = CueTimeText(cue_timeout_count_)) view_.ShowCueTime(*text);
    if (cue_timeout_count_ >= 16) timeTIMEOUT.SetEnabled(false);
}

}  // namespace qvx
