// Why a start came off its time, was not done or was taken twice: the drawn faults on its server,
// device or stations, the automation's clock as the stations set it and as drawn steps moved it,
// and the windows the EventBase mirroring leaves at a kill or a restart of the master. The ledger's
// tally (drill_ledger.cpp) asks these before it counts a start as late, lost or doubled.
#include "drill/drill_ledger.h"

#include "drill/drill_ledger_names.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qvx {

namespace {

// How long a step of a station's clock may keep the automation off time: until the next clock set
// from the servers (every half minute, but none in the minutes around midnight).
constexpr double kStepReachSeconds = 600.0;

std::string At(const DrillFault& f) { return " at " + RunTimeText(f.at_ms); }

}  // namespace

const DrillFault* StartLedger::ClockStepReaching(double from, double to) const {
    const DrillFault* step = nullptr;
    for (const DrillFault& f : faults_) {
        const double at = static_cast<double>(f.at_ms) / 1000.0;
        if ((f.kind == DrillFaultKind::ClockBack || f.kind == DrillFaultKind::ClockForward ||
             f.kind == DrillFaultKind::ClockJitter) &&
            at <= to + 1.0 && at >= from - kStepReachSeconds)
            step = &f;
    }
    return step;
}

// The offsets of the automation's clock from the run's, but where a drawn step moved it.
std::vector<std::pair<double, double>> StartLedger::ClockSetOffsets() const {
    std::vector<std::pair<double, double>> set;
    for (const auto& o : offsets_)
        if (!ClockStepReaching(o.first, o.first)) set.push_back(o);
    return set;
}

std::string StartLedger::RunDateTimeText(double run_seconds) const {
    const double local = window_.start_seconds + run_seconds;
    return DateTimeText(window_.first_date + DateValue::Days{std::floor(local / 86400.0)}, std::fmod(local, 86400.0));
}

void StartLedger::ClockOffset(double run_seconds, double offset_ms) {
    if (!offsets_.empty() && std::fabs(offsets_.back().second - offset_ms) < 1.0) return;
    offsets_.push_back({run_seconds, offset_ms});
}

double StartLedger::OffsetAt(double t) const {
    const auto it = std::upper_bound(offsets_.begin(), offsets_.end(), t,
                                     [](double v, const std::pair<double, double>& o) { return v < o.first; });
    return it == offsets_.begin() ? 0.0 : std::prev(it)->second;
}

std::string StartLedger::ServerFaultCause(const Entry& e, double from, double to, bool partner) const {
    const auto server_of = [](int channel) { return (channel - 1) / kDrillCodecsPerServer + 1; };
    const int server = server_of(e.due.channel);
    const bool protected_channel = e.due.channel >= kDrillFirstProtected &&
                                   e.due.channel < kDrillFirstProtected + kDrillProtectOffset;
    const int partner_server = partner && protected_channel ? server_of(e.due.channel + kDrillProtectOffset) : 0;
    for (const DrillFault& f : faults_) {
        if (f.kind != DrillFaultKind::LossBurst && f.kind != DrillFaultKind::SilentServer &&
            f.kind != DrillFaultKind::SpoiledReplies)
            continue;
        const double at = static_cast<double>(f.at_ms) / 1000.0;
        const double end = static_cast<double>(f.at_ms + f.length_ms) / 1000.0;
        // A start sent while its server lost datagrams, or queued behind the resends.
        if ((f.server == server || f.server == partner_server) && at <= to && end + 15.0 >= from)
            return std::string(DrillFaultName(f.kind)) + " (server " + std::to_string(f.server) + ")" + At(f);
    }
    return "";
}

std::string StartLedger::RestartCause(double from, double to) const {
    for (const DrillFault& f : faults_) {
        if (f.kind != DrillFaultKind::MasterRestart) continue;
        const double at = static_cast<double>(f.at_ms) / 1000.0;
        const double end = static_cast<double>(f.at_ms + f.length_ms) / 1000.0;
        // The backup takes over some seconds after the master falls silent, and gives the
        // automation back when the master is up again.
        if (at - 15.0 <= to && end + 60.0 >= from) return std::string(DrillFaultName(f.kind)) + At(f);
    }
    return "";
}

std::string StartLedger::CatchUpCause(const Entry& e, double at) const {
    const double due = e.due.RunSeconds(window_);
    for (size_t k = 1; k < offsets_.size(); ++k) {
        const auto& [jump, after] = offsets_[k];
        const double before = offsets_[k - 1].second;
        if (after <= before || at < jump - 0.001) continue;
        if (jump > at) break;
        // The clock read jump + before and then jump + after: the due was not yet come by the first
        // reading and had come by the second.
        if (!(due > jump + before / 1000.0 - 0.001 && due <= jump + after / 1000.0 + 0.001)) continue;
        const DrillFault* step = ClockStepReaching(jump, jump);
        if (!step) continue;
        // Sent in the jump's millisecond; a server losing datagrams may hold it behind resends.
        if (at > jump + kDrillLateMs / 1000.0 && ServerFaultCause(e, jump, at, false).empty()) continue;
        char b[160];
        std::snprintf(b, sizeof b, "run at once as the automation's clock jumped %+.0f ms at %s (",
                      after - before, RunTimeText(static_cast<int64_t>(std::llround(jump * 1000.0))).c_str());
        return b + std::string(DrillFaultName(step->kind)) + At(*step) + ")";
    }
    return "";
}

std::string StartLedger::Explain(const Entry& e, double from, double to, std::optional<double> late_ms) const {
    if (std::string why = ServerFaultCause(e, from, to, false); !why.empty()) return why;
    if (std::string why = RestartCause(from, to); !why.empty()) return why;
    if (!late_ms) {
        // A start missing around a step of a station's clock: the step may have carried the clock
        // over it, or the station away from its time.
        for (const DrillFault& f : faults_) {
            if (f.kind != DrillFaultKind::ClockBack && f.kind != DrillFaultKind::ClockForward) continue;
            const double at = static_cast<double>(f.at_ms) / 1000.0;
            if (at <= to && at + std::fabs(static_cast<double>(f.step_ms)) / 1000.0 + 60.0 >= from)
                return std::string(DrillFaultName(f.kind)) + At(f);
        }
        return "";
    }
    // Run at once when a step carried the automation's clock over its time.
    if (std::string why = CatchUpCause(e, to); !why.empty()) return why;
    // The automation's clock off run time by a drawn step of a station's clock (a clock set from
    // the servers puts it right within half a minute): a start on time by that clock, within a
    // frame, is explained by the step. The clock set itself keeps the clock within a frame of the
    // servers', so an offset with no step behind it explains nothing.
    // A start run early (received before its due) looks back from its due to its receipt.
    const DrillFault* step = ClockStepReaching(std::min(from, to), std::max(from, to));
    for (const double off : {OffsetAt(from), OffsetAt(to)}) {
        if (std::fabs(off) <= 5.0 || std::fabs(*late_ms + off) > kDrillLateMs) continue;
        char b[48];
        std::snprintf(b, sizeof b, "the automation's clock %+.0f ms off", off);
        if (step) return std::string(b) + " (" + DrillFaultName(step->kind) + At(*step) + ")";
        // The servers' time code counts whole frames, and a station sets its clock to the frame
        // the server was in when it answered: a frame behind at most.
        if (off < 0 && off >= -kDrillLateMs) return std::string(b) + " (as set from the servers' time code, a frame at most)";
    }
    return "";
}

std::string StartLedger::ExplainFailure(const Entry& e, double first) const {
    // The check reads the status polls of the ten seconds after the start: a server losing or
    // spoiling them, or the protect partner's, leaves the channel's state unknown.
    if (std::string why = ServerFaultCause(e, first - 15.0, first + 20.0, true); !why.empty()) return why;
    if (std::string why = RestartCause(first - 5.0, first + 20.0); !why.empty()) return why;
    // Two starts of one channel run at once by a clock stepped over both: the later takes the
    // channel from the earlier.
    if (std::string why = CatchUpCause(e, first); !why.empty()) {
        for (size_t k : by_channel_.at(e.due.channel)) {
            const Entry& o = entries_[k];
            if (&o == &e) continue;
            for (double at : o.received)
                if (at >= first - 1.0 && at <= first + 20.0) return why + ", with another start of its channel";
        }
        // An Exact Record or Exact Play on an extended-ID domain run early by the stepped clock:
        // its timed start waits for the server's clock, which no step moved, so the clip is not
        // running when the station looks.
        const int command = CommandOf(e);
        if ((command == 4 || command == 6) && DomainOf(e.due.channel).extended_ids && first < e.due.RunSeconds(window_) - 60.0)
            return why + ", its timed start waiting for the server's time";
    }
    return "";
}

std::string StartLedger::ExplainDeviceFailure(const Entry& e, double at) const {
    if (std::string why = RestartCause(at - 5.0, at + 20.0); !why.empty()) return why;
    const int key = e.due.channel;
    const bool deck = key > kDrillDeckKey && key <= kDrillDeckKey + kDrillDecks;
    for (const DrillFault& f : faults_) {
        const double from = static_cast<double>(f.at_ms) / 1000.0;
        const double to = static_cast<double>(f.at_ms + f.length_ms) / 1000.0;
        if (from > at + 20.0 || to + 15.0 < at - 15.0) continue;
        // The decks and the router answer through the device server; a deck's line or the router
        // itself may be gone.
        const bool strikes = (f.kind == DrillFaultKind::DeviceServerRestart && (deck || key == kDrillRouterKey)) ||
                             (f.kind == DrillFaultKind::DeckLineClosed && deck && f.deck == key - kDrillDeckKey) ||
                             (f.kind == DrillFaultKind::RouterSilent && key == kDrillRouterKey);
        if (strikes) return std::string(DrillFaultName(f.kind)) + At(f);
    }
    // Two starts of one device run at once by a clock stepped over both.
    for (const DrillFault& f : faults_) {
        if (f.kind != DrillFaultKind::ClockBack && f.kind != DrillFaultKind::ClockForward) continue;
        const double step = static_cast<double>(f.at_ms) / 1000.0;
        if (at < step - 1.0 || at > step + kStepReachSeconds) continue;
        for (size_t k : by_channel_.at(key)) {
            const Entry& o = entries_[k];
            if (&o == &e) continue;
            for (const ObservedStart& s : o.starts)
                if (std::fabs(s.true_run_seconds - at) <= 20.0)
                    return std::string(DrillFaultName(f.kind)) + At(f) + ", with another start of its device at once";
        }
    }
    return "";
}

std::string StartLedger::ExplainPlayCommand(const Entry& e, double first, double sent, double late_ms) const {
    if (std::string why = ServerFaultCause(e, first - 15.0, sent, false); !why.empty()) return why;
    // The wait for the play command is timed at the first tick, from the automation's clock as it
    // read then.
    const double off = OffsetAt(first);
    const DrillFault* step = ClockStepReaching(first, first);
    if (std::fabs(late_ms + off) <= kDrillLateMs && std::fabs(off) > 5.0) {
        char b[96];
        std::snprintf(b, sizeof b, "timed from the automation's clock %+.0f ms off at its first tick", off);
        if (step) return std::string(b) + " (" + DrillFaultName(step->kind) + At(*step) + ")";
        if (off < 0 && off >= -kDrillLateMs) return std::string(b) + " (as set from the servers' time code, a frame at most)";
    }
    // A stepped clock started it after the play command's own time: no wait is left, and the command
    // goes with the action's next tick, a second on.
    if (step) {
        const double time = e.due.RunSeconds(window_) + kDrillExactLeadSeconds - kDrillExactPlayLeadSeconds;
        if (first + off / 1000.0 > time && std::fabs(sent - first - 1.0) <= kDrillLateMs / 1000.0)
            return std::string("its time passed by the stepped clock at its first tick, sent with the next (") +
                   DrillFaultName(step->kind) + At(*step) + ")";
    }
    return "";
}

bool StartLedger::RerunAfterRestart(const Entry& e) const {
    if (IsServer(e)) {
        // A server start the stepped clock ran early (at once as it jumped, or on time by it), and
        // the master, started again from its file before the start's time, ran once more at it.
        if (e.received.size() != 2) return false;
        const double due = e.due.RunSeconds(window_);
        const double first = e.received[0], second = e.received[1];
        if (first > due - 1.0) return false;
        const std::string early = Explain(e, due, first, (first - due) * 1000.0);
        if (CatchUpCause(e, first).empty() && early.find("the automation's clock") == std::string::npos) return false;
        const double late_ms = (second - due) * 1000.0;
        if (std::fabs(late_ms) > kDrillLateMs && Explain(e, due, second, late_ms).empty()) return false;
        for (const auto& [station, at] : restarts_)
            if (station == 1 && at > first && at <= second) return true;
        return false;
    }
    if (e.starts.size() != 2) return false;
    const ObservedStart& first = e.starts[0];
    const ObservedStart& second = e.starts[1];
    const double due = e.due.RunSeconds(window_);
    // The first came well before its time on the equipment's clock (the station's own clock ran
    // ahead), the second at its time.
    if (first.true_run_seconds < 0 || first.true_run_seconds > due - 60.0) return false;
    if (second.true_run_seconds < due - 5.0) return false;
    for (const auto& [station, at] : restarts_)
        if (at > first.true_run_seconds && at <= second.true_run_seconds && (station == second.station || second.station == 0))
            return true;
    return false;
}

bool StartLedger::SplitBySender(const Entry& e) {
    if (e.firsts.size() < 2) return false;
    for (size_t a = 0; a < e.firsts.size(); ++a) {
        if (e.firsts[a].sender == 0) return false;
        for (size_t b = a + 1; b < e.firsts.size(); ++b)
            if (e.firsts[a].sender == e.firsts[b].sender) return false;
    }
    return true;
}

int StartLedger::StationAt(int known, double at) const {
    if (known != 0) return known;
    // The master is down from its kill until it is started again: only the backup sends.
    for (const double k : kills_) {
        if (at < k) continue;
        bool up_again = false;
        for (const auto& [station, r] : restarts_) up_again = up_again || (station == 1 && r > k && r <= at);
        if (!up_again) return 2;
    }
    // The backup runs nothing until it takes over, and nothing once it handed back.
    double took = -1e18, gave = -1e18;
    for (const double t : takeovers_)
        if (t <= at) took = std::max(took, t);
    for (const double t : handbacks_)
        if (t <= at) gave = std::max(gave, t);
    if (took < -1e17 || gave >= took) return 1;
    return 0;
}

namespace {
// The backup's catch-up on taking over runs what its copy does not mark as run at its scheduler's
// next tick (10 ms): its first block reaches the server within this of the takeover.
constexpr double kCatchUpSeconds = 2.0;
// The backup sees the first answer of a copy a round trip of the link after the master took the
// table it copies (the rig delivers a datagram a step, a millisecond, after it is sent).
constexpr double kCopyAnswerSeconds = 0.01;
// A block reaches its server a step or two after the station's tick sent it.
constexpr double kDeliverySeconds = 0.1;
// The backup yields within seconds of the master's restart (its first answer, then the next tick).
constexpr double kYieldWithinSeconds = 30.0;
}  // namespace

std::string StartLedger::HandoverWindow(int first_station, double first, int second_station, double second) const {
    char b[320];
    // At a kill: the master's run came after the backup's last whole copy before the kill began,
    // so the backup's table did not mark it, and the backup ran it as it took the automation over.
    for (const double k : kills_) {
        if (!(first < k && second > k)) continue;
        if (StationAt(first_station, first) != 1 || StationAt(second_station, second) != 2) continue;
        const std::pair<double, double>* last = nullptr;
        for (const auto& c : copies_)
            if (c.second <= k && (!last || c.second > last->second)) last = &c;
        if (!last || first < last->first - kCopyAnswerSeconds) continue;
        double took = -1;
        for (const double t : takeovers_)
            if (t > k && t <= second + kDeliverySeconds && t > took) took = t;
        if (took < 0 || second - took > kCatchUpSeconds) continue;
        std::snprintf(b, sizeof b,
                      "the master ran it %.1f s before it was killed, after the backup's last whole copy of its table began "
                      "(%.1f s before the kill), and the backup ran it %.1f s after taking over",
                      k - first, k - last->first, std::max(0.0, second - took));
        return b;
    }
    // At a restart: the master, started again, keeps no record of the backup's runs, and the backup
    // runs the automation until its first tick after the master answers.
    const int a = StationAt(first_station, first), z = StationAt(second_station, second);
    if (a == 0 || z == 0 || a == z) return "";
    for (const auto& [station, r] : restarts_) {
        if (station != 1 || first < r) continue;
        double yielded = -1;
        for (const double t : handbacks_)
            if (t > r && (yielded < 0 || t < yielded)) yielded = t;
        if (yielded < 0 || yielded - r > kYieldWithinSeconds || second > yielded + kDeliverySeconds) continue;
        bool killed_between = false;
        for (const double k : kills_) killed_between = killed_between || (k > r && k < second);
        if (killed_between) continue;
        std::snprintf(b, sizeof b,
                      "the master, started again %.1f s before, and the backup, yielding only %.1f s after, both ran it",
                      first - r, yielded - second);
        return b;
    }
    return "";
}

std::string StartLedger::TakenAgainOnTakeover(double first, double second) const {
    // The backup copies the master's whole table (with the marks of the runs of the day) after each
    // change, which takes a second or two: the takeover, 6-8 s after the master's last answer,
    // runs again what the master ran in that time.
    constexpr double kCopyLagSeconds = 15.0;
    for (const double k : kills_) {
        if (first < 0 || first > k || k - first > kCopyLagSeconds || second < k) continue;
        char b[200];
        std::snprintf(b, sizeof b,
                      ": the master ran it %.1f s before it was killed, and the backup, taking over, had no copy of that run yet",
                      k - first);
        return b;
    }
    return "";
}

}  // namespace qvx
