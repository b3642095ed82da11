/*
 * Plays a tape deck on a serial control line: incoming bytes gather in pending_, are cut into
 * command blocks, and each block is checked, carried out and answered with a checksummed reply. No
 * tick moves the tape. Its position follows from a base frame, the time that base was set and the
 * current speed, so each change of motion must first fix the position reached so far. A cue winds
 * at a computed speed until a timer puts the deck still on the exact target.
 */
#include "tools/tape_deck_sim.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tools/sim_bytes.h"

namespace qvx {

namespace {

// The sum of the bytes modulo 256: 0x10 + 0x01 gives the 0x11 that ends kDeckAck, and 0xFF + 0x02
// wraps to 0x01.
uint8_t DeckChecksum(std::string_view bytes) {
    unsigned s = 0;
    for (char c : bytes) s += static_cast<uint8_t>(c);
    return static_cast<uint8_t>(s & 0xff);
}

std::string WithSum(std::string bytes) {
    bytes += static_cast<char>(DeckChecksum(bytes));
    return bytes;
}

// Two decimal digits in one byte, 29 becoming 0x29; SimFromBcd reverses it. `v` must be 0 to 99,
// as 100 would give 0xA0, which is not BCD.
uint8_t Bcd(int v) { return static_cast<uint8_t>(((v / 10) << 4) | (v % 10)); }

// A deck frames every reply with its checksum, the acknowledgement included.
const std::string kDeckAck{"\x10\x01\x11", 3};

// NAK bits: 01 unknown command, 04 checksum error.
std::string Nak(uint8_t bits) { return WithSum(std::string{"\x11\x12", 2} + static_cast<char>(bits)); }

// Shuttle, jog and variable speed bytes: 0 still, 64 play speed, 79 about 3 times, 118 about 50.
double SpeedOfByte(uint8_t b) {
    // Zero needs its own case: the formula would give 0.01 and the tape would creep instead of
    // standing still. Otherwise 32 steps are a factor of ten: 32 gives 0.1, 64 gives 1, 96 gives
    // 10.
    if (b == 0) return 0;
    return std::pow(10.0, b / 32.0 - 2.0);
}

}  // namespace

TapeDeckSim::TapeDeckSim(platform::EventLoop& loop)
    : loop_(loop), line_(loop), writes_(loop, line_), cue_timer_(loop, 1, false) {
    // Position is counted from this moment. The cue timer's 1 ms is only a starting value;
    // StartCue sets the real interval before enabling it.
    base_ms_ = loop.NowMs();
    line_.OnBytes = [this](std::string_view b) { OnBytes(b); };
    cue_timer_.OnTimer = [this] { CueArrived(); };
}

TapeDeckSim::~TapeDeckSim() = default;

const char* TapeDeckSim::TransportName(Transport t) {
    switch (t) {
        case Transport::Stopped: return "stopped";
        case Transport::Playing: return "playing";
        case Transport::Recording: return "recording";
        case Transport::FastForward: return "fast forward";
        case Transport::Rewind: return "rewind";
        case Transport::Still: return "still";
        case Transport::Jog: return "jog";
        case Transport::Shuttle: return "shuttle";
        case Transport::Var: return "variable speed";
        case Transport::Cueing: return "cueing";
    }
    return "?";
}

// floor, not truncation, makes reverse motion symmetrical with forward: -0.4 frames counts as -1.
// The result wraps at midnight, so one frame back from 0 is kFramesPerDay - 1.
int64_t TapeDeckSim::Frames() const {
    const double moved = static_cast<double>(loop_.NowMs() - base_ms_) * kFramesPerSecond / 1000.0 * speed_;
    int64_t f = base_frames_ + static_cast<int64_t>(std::floor(moved));
    f %= kFramesPerDay;
    if (f < 0) f += kFramesPerDay;
    return f;
}

void TapeDeckSim::SetFrames(int64_t frames) {
    // The second modulo handles negative input, for which % alone gives a negative remainder: -1
    // becomes kFramesPerDay - 1.
    base_frames_ = ((frames % kFramesPerDay) + kFramesPerDay) % kFramesPerDay;
    base_ms_ = loop_.NowMs();
}

std::string TapeDeckSim::TimecodeText() const {
    const int64_t f = Frames();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d:%02d", static_cast<int>(f / (3600 * kFramesPerSecond)),
                  static_cast<int>(f / (60 * kFramesPerSecond) % 60), static_cast<int>(f / kFramesPerSecond % 60),
                  static_cast<int>(f % kFramesPerSecond));
    return buf;
}

std::optional<TapeDeckSim::TimeSource> TapeDeckSim::TimeSourceNamed(std::string_view name) {
    if (name == "ltc") return TimeSource::Ltc;
    if (name == "vitc") return TimeSource::Vitc;
    if (name == "corrected-ltc") return TimeSource::CorrectedLtc;
    if (name == "auto") return TimeSource::Auto;
    return std::nullopt;
}

void TapeDeckSim::SetTransport(Transport t, double speed) {
    // This must come before speed_ changes. Otherwise Frames() would apply the new speed to the
    // time already elapsed, and stopping after ten seconds of play would throw the tape back to
    // where play began.
    SetFrames(Frames());   // the time code so far stays, the new speed applies from now
    const auto locked_mode = [](Transport m) { return m == Transport::Playing || m == Transport::Recording; };
    // The servo has to lock again whenever the tape starts running at play speed; going from play
    // to record keeps it locked.
    if (locked_mode(t) && !locked_mode(transport_)) servo_lock_at_ms_ = loop_.NowMs() + kServoLockMs;
    transport_ = t;
    speed_ = speed;
    if (t != Transport::Still) cue_complete_ = false;
    // Any other command during a wind cancels the arrival; a timer left running would later pull
    // the tape to the old cue point.
    if (t != Transport::Cueing) cue_timer_.SetEnabled(false);
}

bool TapeDeckSim::ServoLocked() const {
    return tape_in_ && (transport_ == Transport::Playing || transport_ == Transport::Recording) &&
           loop_.NowMs() >= servo_lock_at_ms_;
}

// The distance is taken within one day and never across midnight: from 23:59:59:00 to 00:00:01:00
// the tape winds backwards through almost the whole day.
void TapeDeckSim::StartCue(int64_t target) {
    cue_target_ = target;
    const int64_t from = Frames();
    const int64_t distance = target - from;
    if (distance == 0) {
        CueArrived();
        return;
    }
    // Frames to wind, at kCueSpeed times play speed; faster when that would take too long.
    const double at_cue_speed_ms = static_cast<double>(std::llabs(distance)) * 1000.0 / (kFramesPerSecond * kCueSpeed);
    const int travel_ms = std::max(1, static_cast<int>(std::min<double>(std::ceil(at_cue_speed_ms), longest_cue_ms_)));
    // Speed is worked out again from the rounded, capped travel time, so the position meets the
    // target as the timer fires. If the cap halves the time, the speed doubles; a target behind
    // the tape gives a negative speed.
    const double speed = static_cast<double>(distance) * 1000.0 / (kFramesPerSecond * static_cast<double>(travel_ms));
    SetTransport(Transport::Cueing, speed);
    cue_timer_.SetInterval(travel_ms);
    // Off and on again restarts the wait when an earlier cue is still winding.
    cue_timer_.SetEnabled(false);
    cue_timer_.SetEnabled(true);
}

void TapeDeckSim::CueArrived() {
    cue_timer_.SetEnabled(false);
    // SetTransport comes first because it keeps the position reached by the wind, which a late
    // timer may have carried past the target; SetFrames then sets the exact frame. The flag comes
    // last, once the deck is on the point.
    SetTransport(Transport::Still);
    SetFrames(cue_target_);
    cue_complete_ = true;
}

// Only the first three bytes carry state; the rest stay zero. A deck in standby, playing with its
// servo locked, gives 00 81 80.
std::string TapeDeckSim::StatusBytes() const {
    std::string s(11, '\0');
    uint8_t b0 = 0, b1 = 0, b2 = 0;
    if (!tape_in_) b0 |= 0x20;
    if (local_) b0 |= 0x01;
    switch (transport_) {
        case Transport::Playing: b1 |= 0x01; break;
        case Transport::Recording: b1 |= 0x03; break;
        case Transport::FastForward: b1 |= 0x04; break;
        case Transport::Rewind: b1 |= 0x08; b2 |= 0x04; break;
        case Transport::Stopped: b1 |= 0x20; break;
        case Transport::Still: b2 |= 0x02; break;
        case Transport::Jog: b2 |= 0x10; break;
        case Transport::Shuttle: b2 |= 0x20; break;
        case Transport::Var: b2 |= 0x08; break;
        case Transport::Cueing: b1 |= speed_ < 0 ? 0x08 : 0x04; break;   // winding to the cue point
    }
    if (speed_ < 0) b2 |= 0x04;
    if (standby_) b1 |= 0x80;
    if (cue_complete_) b2 |= 0x01;
    if (ServoLocked()) b2 |= 0x80;
    s[0] = static_cast<char>(b0);
    s[1] = static_cast<char>(b1);
    s[2] = static_cast<char>(b2);
    return s;
}

void TapeDeckSim::OnBytes(std::string_view bytes) {
    pending_.append(bytes);
    while (!pending_.empty()) {
        // The first byte's low nibble counts the data bytes; two command bytes and the checksum
        // make the other three. A 0x61 block is 4 bytes long, a 0x24 block 7. An incomplete block
        // waits in pending_ for the next bytes.
        const size_t need = 3u + (static_cast<uint8_t>(pending_[0]) & 0x0f);
        if (pending_.size() < need) break;
        const std::string block = pending_.substr(0, need);
        pending_.erase(0, need);
        received_.push_back(block);
        std::string reply = Answer(block);
        // A silent deck still records and carries out the command; only the reply is withheld.
        if (!silent_ && !reply.empty()) writes_.Write(std::move(reply));
    }
}

std::string TapeDeckSim::TimeReply(uint8_t asked) const {
    // Which time: what the request names, else what the deck is set to give.
    TimeSource source = time_source_;
    if (asked == 0x01) source = time_source_ == TimeSource::CorrectedLtc ? TimeSource::CorrectedLtc : TimeSource::Ltc;
    if (asked == 0x02) source = TimeSource::Vitc;
    // In automatic mode a tape below half play speed, in either direction, gives VITC, and a
    // faster one LTC.
    if (source == TimeSource::Auto) source = std::fabs(speed_) < 0.5 ? TimeSource::Vitc : TimeSource::Ltc;
    const uint8_t kind = source == TimeSource::Vitc ? 0x06 : source == TimeSource::CorrectedLtc ? 0x14 : 0x04;
    // Read once, so all four fields belong to the same instant. At 01:02:03:04 an LTC reply is 74
    // 04 04 03 02 01 82.
    const int64_t f = Frames();
    std::string r{"\x74", 1};
    r += static_cast<char>(kind);
    r += static_cast<char>(Bcd(static_cast<int>(f % kFramesPerSecond)));   // frames first
    uint8_t seconds = Bcd(static_cast<int>(f / kFramesPerSecond % 60));
    // VITC is read from one field at a time: the seconds byte's top bit tells the second field.
    if (kind == 0x06 && (loop_.NowMs() / 20) % 2 == 1) seconds |= 0x80;
    r += static_cast<char>(seconds);
    r += static_cast<char>(Bcd(static_cast<int>(f / (60 * kFramesPerSecond) % 60)));
    r += static_cast<char>(Bcd(static_cast<int>(f / (3600 * kFramesPerSecond))));
    return WithSum(r);
}

std::string TapeDeckSim::Answer(std::string_view block) {
    if (block.size() < 3) return Nak(0x01);
    if (DeckChecksum(block.substr(0, block.size() - 1)) != static_cast<uint8_t>(block.back())) return Nak(0x04);
    const uint8_t cmd1 = static_cast<uint8_t>(block[0]);
    const uint8_t cmd2 = static_cast<uint8_t>(block[1]);
    const std::string_view data = block.substr(2, block.size() - 3);
    // A data byte the block does not have reads as 0, so short commands need no length checks
    // below.
    const auto d = [&](size_t i) { return i < data.size() ? static_cast<uint8_t>(data[i]) : uint8_t{0}; };

    if (cmd1 == 0x61 && cmd2 == 0x20) {   // status sense: start byte in the high nibble, count in the low
        const int start = (d(0) >> 4) & 0x0f;
        int count = d(0) & 0x0f;
        if (ten_status_bytes_ && count > 10) count = 10;
        std::string bytes = StatusBytes();
        // Start and count are at most 15 each, so 32 bytes always cover the slice asked for. A
        // request byte of 0x0A means ten bytes from byte 0, and the reply begins 7A 20.
        bytes.resize(32, '\0');
        return WithSum(std::string(1, static_cast<char>(0x70 | count)) + '\x20' +
                       bytes.substr(static_cast<size_t>(start), static_cast<size_t>(count)));
    }
    if (cmd1 == 0x61 && cmd2 == 0x0c) return TimeReply(d(0));   // current-time sense
    // Without a tape, or under local control, the motion is skipped but the caller still
    // acknowledges; the controller learns of it from the status bytes alone.
    const auto needs_tape = [&](Transport t, double speed) {
        if (!tape_in_ || local_) return;
        standby_ = true;
        SetTransport(t, speed);
    };
    if ((cmd1 & 0xf0) == 0x20) {
        const double wind = 10.0;
        const double speed = data.empty() ? 1.0 : SpeedOfByte(d(0));
        // Only commands without data are matched here. Any data count turns the value into 0xFF,
        // which no case has, so 21 11 40 passes on to the switch below and jogs at play speed.
        switch ((cmd1 & 0x0f) == 0 ? cmd2 : static_cast<uint8_t>(0x100 - 1)) {
            case 0x00: if (!local_) SetTransport(Transport::Stopped); return kDeckAck;
            case 0x01: needs_tape(Transport::Playing, 1.0); return kDeckAck;
            case 0x02:
                if (!record_inhibit_) needs_tape(Transport::Recording, 1.0);
                return kDeckAck;
            case 0x04: if (!local_) standby_ = false; return kDeckAck;
            case 0x05: if (!local_) standby_ = true; return kDeckAck;
            case 0x0f:   // eject: the cassette comes out, the deck drops out of standby
                if (!local_) {
                    SetTransport(Transport::Stopped);
                    tape_in_ = false;
                    standby_ = false;
                }
                return kDeckAck;
            case 0x10: needs_tape(Transport::FastForward, wind); return kDeckAck;
            case 0x20: needs_tape(Transport::Rewind, -wind); return kDeckAck;
            default: break;
        }
        if ((cmd1 & 0x0f) >= 1) {
            switch (cmd2) {
                case 0x11: needs_tape(Transport::Jog, speed); return kDeckAck;
                case 0x21: needs_tape(Transport::Jog, -speed); return kDeckAck;
                case 0x12: needs_tape(Transport::Var, speed); return kDeckAck;
                case 0x22: needs_tape(Transport::Var, -speed); return kDeckAck;
                case 0x13: needs_tape(Transport::Shuttle, speed); return kDeckAck;
                case 0x23: needs_tape(Transport::Shuttle, -speed); return kDeckAck;
                default: break;
            }
        }
        if (cmd1 == 0x24 && cmd2 == 0x31) {   // cue up to frames, seconds, minutes, hours
            if (tape_in_ && !local_) {
                // Fields come frames first, and the masks drop flag bits above the BCD digits.
                // Data 04 03 02 01 is 3723 seconds and 4 frames, that is 01:02:03:04.
                const int64_t seconds =
                    (SimFromBcd(d(3) & 0x3f) * 60 + SimFromBcd(d(2) & 0x7f)) * 60 + SimFromBcd(d(1) & 0x7f);
                const int64_t point = seconds * int64_t{kFramesPerSecond} + SimFromBcd(d(0) & 0x3f);
                StartCue(point % kFramesPerDay);
            }
            return kDeckAck;
        }
    }
    return Nak(0x01);
}

}  // namespace qvx
