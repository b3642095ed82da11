/*
 * Decides whether the event in the table's working copy would use a device at the same time as a
 * stored event, and tells the operator about the first clash. CheckConflicts drives the rest:
 * FindConflict walks the stored events, FamilyConflict pairs the slots of one device family, and
 * SlotsMeet compares days and times. The resulting Conflict holds only a family, an event index
 * and a slot number, so the message builders look the details up again in the same, unchanged
 * table.
 */
#include "eventbase/conflict_check.h"

#include "eventbase/device_labels.h"
#include "platform/services.h"

namespace qvx {

namespace {

bool ShareDay(const DayFlags& a, const DayFlags& b) {
    for (size_t d = 0; d < 7; ++d)
        if (a[d] && b[d]) return true;
    return false;
}

// Whether two sub-events on the same device meet. A slot that passes midnight runs from its start
// to midnight on the event's days and from midnight to its end on its slot days.
bool SlotsMeet(const EventRecord& cand, const SubEventHead& c, const EventRecord& stored, const SubEventHead& k,
               double margin) {
    const double s0 = c.StartSeconds, e0 = c.EndSeconds, sK = k.StartSeconds, eK = k.EndSeconds;
    // Only the candidate is widened, so the margin counts once: with 10, a stored slot starting 10
    // seconds after the candidate's end still meets it, one starting 11 seconds after does not.
    const double a = s0 - margin, b = e0 + margin;
    const bool c_night = s0 > e0, k_night = sK > eK;
    const DayFlags& co = cand.overall.Days;
    const DayFlags& ko = stored.overall.Days;
    if (!c_night && !k_night) return ShareDay(co, ko) && a <= eK && b >= sK;
    // Each half of the stored night slot is bounded by midnight, so one comparison per half is
    // enough. Stored 82800 to 3600 against 1800 to 2700 with margin 0: the evening half fails
    // (2700 < 82800), the morning half meets (1800 <= 3600).
    if (!c_night && k_night)
        return (ShareDay(co, ko) && b >= sK) || (ShareDay(co, k.Days) && a <= eK);
    if (c_night && !k_night)
        return (ShareDay(co, ko) && a <= eK) || (ShareDay(c.Days, ko) && b >= sK);
    // Both slots run through midnight, so a shared slot day is enough and the times need no
    // comparison.
    return ShareDay(c.Days, k.Days);
}

// Returns the stored event's slot, counted from 1, not the candidate's. Disabled slots are passed
// over before their device is compared.
template <class Part, size_t N, class Same>
std::optional<int> FamilyConflict(const EventRecord& cand, const std::array<Part, N>& cs, const EventRecord& stored,
                                  const std::array<Part, N>& ks, double margin, Same same) {
    for (const Part& c : cs) {
        for (size_t j = 0; j < N; ++j) {
            const Part& k = ks[j];
            if (!c.head.Enabled || !k.head.Enabled) continue;
            if (same(c, k) && SlotsMeet(cand, c.head, stored, k.head, margin)) return static_cast<int>(j + 1);
        }
    }
    return std::nullopt;
}

// A slot of 0 wraps to a huge index and gives nullptr, like one past the end.
const SubEventHead* StoredHead(const EventRecord& e, const Conflict& c) {
    const size_t j = static_cast<size_t>(c.slot - 1);
    switch (c.family) {
        case ConflictFamily::Server: return j < e.server.size() ? &e.server[j].head : nullptr;
        case ConflictFamily::Vtr: return j < e.vtr.size() ? &e.vtr[j].head : nullptr;
        case ConflictFamily::Router: return j < e.router.size() ? &e.router[j].head : nullptr;
        case ConflictFamily::Proc: return j < e.proc.size() ? &e.proc[j].head : nullptr;
    }
    return nullptr;
}

}  // namespace

// Event numbers start at 1, so the candidate is never compared with itself. The lowest conflicting
// event wins, and within it the order of the family checks below.
std::optional<Conflict> FindConflict(const EventTable& table, int skip_index) {
    const EventRecord& cand = table.Working();
    if (cand.overall.Active == kActiveNotActive) return std::nullopt;
    for (int k = 1; k <= table.UBound(); ++k) {
        const EventRecord& e = *table.Event(k);
        if (k == skip_index || e.overall.Active == kActiveNotActive) continue;
        // A deleted event keeps its sub-events, but no longer books any device.
        if (e.IsFree()) continue;
        // Both ends are inclusive: ranges that share a single date go on to the slot checks.
        if (cand.overall.ToDate < e.overall.FromDate || cand.overall.FromDate > e.overall.ToDate) continue;
        if (auto j = FamilyConflict(cand, cand.server, e, e.server, ConflictMarginSeconds,
                                    [](const ServerPart& a, const ServerPart& b) { return a.Server == b.Server; }))
            return Conflict{ConflictFamily::Server, k, *j};
        if (auto j = FamilyConflict(cand, cand.vtr, e, e.vtr, ConflictMarginSeconds,
                                    [](const VtrPart& a, const VtrPart& b) { return a.VTR == b.VTR; }))
            return Conflict{ConflictFamily::Vtr, k, *j};
        // Takes on one router clash only when they set the same destination; the source plays no
        // part. With margin 0, a take starting in the second another ends still meets it.
        if (auto j = FamilyConflict(cand, cand.router, e, e.router, 0, [](const RouterPart& a, const RouterPart& b) {
                return a.Router == b.Router && a.Destination == b.Destination;
            }))
            return Conflict{ConflictFamily::Router, k, *j};
        if (auto j = FamilyConflict(cand, cand.proc, e, e.proc, 0,
                                    [](const ProcPart& a, const ProcPart& b) { return a.Proc == b.Proc; }))
            return Conflict{ConflictFamily::Proc, k, *j};
    }
    return std::nullopt;
}

// The family's numeric value picks the text here and in ConflictText, so reordering ConflictFamily
// would change the messages.
std::string ConflictTitle(const StringTable& strings, const Conflict& c) {
    return std::string(strings.Text(678 + static_cast<int>(c.family)));
}

// Gives an empty text if the table has no such event; a missing slot only leaves its time and
// duration blank.
std::string ConflictText(const StringTable& strings, const EventTable& table, const Conflict& c) {
    const EventRecord* e = table.Event(c.event);
    if (!e) return {};
    const SubEventHead* h = StoredHead(*e, c);
    auto t = [&](int n) { return std::string(strings.Text(n)); };
    std::string days;
    for (size_t d = 0; d < 7; ++d) {
        if (!e->overall.Days[d]) continue;
        if (!days.empty()) days += " / ";
        days += t(302 + static_cast<int>(d));
    }
    const char cr = '\r';
    std::string out = t(686) + cr;
    out += t(208) + ":" + e->overall.Description + cr;
    out += t(300) + ":" + ShortDateText(e->overall.FromDate) + cr;
    out += t(301) + ":" + ShortDateText(e->overall.ToDate) + cr;
    out += t(296) + ": " + days + cr;
    out += t(309) + ":" + (h ? h->StartTime : std::string()) + cr;
    out += t(215) + ":" + (h ? h->Duration : std::string()) + cr;
    out += t(682 + static_cast<int>(c.family));
    return out;
}

// Returns "OK" when nothing clashes; an empty string means the operator has already been shown the
// conflict.
std::string CheckConflicts(const EventTable& table, int skip_index, const StringTable& strings,
                           platform::Services& services) {
    const std::optional<Conflict> c = FindConflict(table, skip_index);
    if (!c) return "OK";
    services.MsgBox(ConflictText(strings, table, *c), platform::MsgButtons::OK, platform::MsgIcon::Exclamation,
                    ConflictTitle(strings, *c));
    return {};
}

}  // namespace qvx
