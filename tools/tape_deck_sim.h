// A tape-deck simulator: one deck speaking the Sony 9-pin protocol on a pseudo-terminal, as the
// device server's COM ports meet it. It answers every whole block (checksum checked) as a deck
// frames its replies, each with its checksum: status sense with the asked status bytes,
// current-time sense with its time code (LTC 74 04, VITC 74 06 or corrected LTC 74 14, as set and
// as asked), transport commands (play, stop, record, eject, fast forward, rewind, standby, jog,
// shuttle, variable speed, cue up) with the acknowledgement 10 01 11, a bad checksum or an unknown
// command with a NAK. Its time code runs in PAL frames while it plays or records, ten times as
// fast while it winds. Its status moves as a deck's does: the servo locks a moment after play or
// record starts, a cue winds the tape towards its point and reports cue complete (still) only
// once it is there, an eject leaves the deck without a tape. Answers leave at once, or after a set
// delay (the protocol allows a deck 9 ms).
//
// For fault tests the deck can fall silent, report only ten status bytes (7A 20 ...), put any
// bytes on the line, or hold a tape whose record protection is on (it acknowledges a record
// command and does not record).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/event_loop.h"
#include "platform/timer.h"
#include "tools/pty_line.h"

namespace qvx {

class TapeDeckSim {
public:
    explicit TapeDeckSim(platform::EventLoop& loop);
    ~TapeDeckSim();

    bool Ok() const { return line_.Ok(); }
    const std::string& DevicePath() const { return line_.DevicePath(); }
    PtyLine& line() { return line_; }

    enum class Transport { Stopped, Playing, Recording, FastForward, Rewind, Still, Jog, Shuttle, Var, Cueing };
    Transport transport() const { return transport_; }
    static const char* TransportName(Transport t);
    // The time code as frames since midnight (25 frames a second).
    int64_t Frames() const;
    void SetFrames(int64_t frames);
    // hh:mm:ss:ff of the time code.
    std::string TimecodeText() const;
    bool TapeIn() const { return tape_in_; }
    void InsertTape() { tape_in_ = true; }
    void SetLocal(bool on) { local_ = on; }
    // A tape with its record tab out: the deck takes every command but never records on it.
    void SetRecordInhibit(bool on) { record_inhibit_ = on; }
    bool RecordInhibit() const { return record_inhibit_; }
    bool Standby() const { return standby_; }
    bool CueComplete() const { return cue_complete_; }
    // The servo locks kServoLockMs after the tape starts playing or recording.
    bool ServoLocked() const;
    // Which time code the deck gives when asked for its current time without naming one (61 0C 03,
    // as the device server asks): LTC (74 04, the default), VITC (74 06, with the field flag of the
    // field being read in the seconds byte), LTC corrected by the deck's own count (74 14), or as
    // a deck set to automatic does, VITC below half play speed (still, jog, slow) and LTC above.
    // A request naming LTC (01) or VITC (02) alone gets that one.
    enum class TimeSource { Ltc, Vitc, CorrectedLtc, Auto };
    void SetTimeSource(TimeSource s) { time_source_ = s; }
    TimeSource time_source() const { return time_source_; }
    // "ltc", "vitc", "corrected-ltc", "auto".
    static std::optional<TimeSource> TimeSourceNamed(std::string_view name);
    // The longest a cue takes, however far the point: the deck winds at kCueSpeed times play
    // speed, faster when that would take longer than this.
    void SetLongestCueMs(int ms) { longest_cue_ms_ = ms; }
    // The 11 status bytes of a status reply.
    std::string StatusBytes() const;

    // Faults and variants.
    void GoSilent(bool on = true) { silent_ = on; }
    void SetTenStatusBytes(bool on) { ten_status_bytes_ = on; }
    void SetReplyDelayMs(int ms) { writes_.SetDelayMs(ms); }
    void SendRaw(std::string_view bytes) { line_.Write(bytes); }

    // Every whole block received, in order, and every reply sent.
    const std::vector<std::string>& ReceivedBlocks() const { return received_; }
    const std::vector<std::string>& SentReplies() const { return writes_.Sent(); }
    void ClearRecords() { received_.clear(); writes_.ClearSent(); }

    // The reply to one block (the deck's state changes it asks for are made). Public for tests
    // and the fuzz target: a block of any bytes gives an answer or a NAK.
    std::string Answer(std::string_view block);

    static constexpr int kFramesPerSecond = 25;
    static constexpr int64_t kFramesPerDay = 24LL * 3600 * kFramesPerSecond;
    static constexpr int kServoLockMs = 400;
    static constexpr double kCueSpeed = 50.0;
    static constexpr int kLongestCueMs = 1000;

private:
    void OnBytes(std::string_view bytes);
    // Speed in frames per frame while the tape moves (negative backwards).
    double Speed() const;
    void SetTransport(Transport t, double speed = 0);
    void StartCue(int64_t target);
    void CueArrived();
    std::string TimeReply(uint8_t asked) const;

    platform::EventLoop& loop_;
    PtyLine line_;
    DelayedWrites writes_;
    platform::Timer cue_timer_;
    int64_t cue_target_ = 0;
    int longest_cue_ms_ = kLongestCueMs;
    int64_t servo_lock_at_ms_ = 0;
    TimeSource time_source_ = TimeSource::Ltc;
    std::string pending_;   // bytes of a block not yet complete
    Transport transport_ = Transport::Stopped;
    double speed_ = 0;
    int64_t base_frames_ = 10 * 3600 * kFramesPerSecond;   // 10:00:00:00
    int64_t base_ms_ = 0;
    bool tape_in_ = true;
    bool local_ = false;
    bool record_inhibit_ = false;
    bool standby_ = true;
    bool cue_complete_ = false;
    bool silent_ = false;
    bool ten_status_bytes_ = false;
    std::vector<std::string> received_;
};

}  // namespace qvx
