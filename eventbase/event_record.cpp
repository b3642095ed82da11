/*
 * Keeps the stored events in an array counted from 1 and records which of them changed, so that a
 * list can redo single rows. Storing takes over a given slot, else the first free one, else a new
 * one at the end; deleting only empties a slot, so the other events keep their indexes. Stores and
 * deletions mark the slot through Touch, ChangedSince reads those marks back, and Reset marks the
 * table as changed whole. An index of 0 stands for no event.
 */
#include "eventbase/event_record.h"

#include <cmath>

#include "core/text_utils.h"
#include "eventbase/table_snapshot.h"

namespace qvx {

DateValue NeverDate() { return DateSerial(2001, 1, 1); }

// Counts from Sunday as 0: day 0 gives 6 and day 1 gives 0. Before day 0 the remainder can be
// negative, so day -7 gives -1, then 6. A date that is not finite counts as day 0.
int WeekdayOf(DateValue date) {
    // Day 0, 30 December 1899, was a Saturday.
    const long long day = static_cast<long long>(std::floor(date.IsFinite() ? date.Serial() : 0.0));
    const long long w = (day + 6) % 7;
    return static_cast<int>(w < 0 ? w + 7 : w);
}

SubEventHead* EventRecord::Head(int code) {
    return const_cast<SubEventHead*>(static_cast<const EventRecord&>(*this).Head(code));
}

// Codes run on through the device arrays, so code 6 is router[1]. Any code outside them gives
// null, which callers must test for.
const SubEventHead* EventRecord::Head(int code) const {
    if (code >= 1 && code <= 2) return &server[static_cast<size_t>(code - 1)].head;
    if (code >= 3 && code <= 4) return &vtr[static_cast<size_t>(code - 3)].head;
    if (code >= 5 && code <= 8) return &router[static_cast<size_t>(code - 5)].head;
    if (code == kAlarmSlotCode) return &alarm.head;
    if (code == kGpiSlotCode) return &gpi.head;
    if (code >= 11 && code <= 12) return &proc[static_cast<size_t>(code - 11)].head;
    return nullptr;
}

// A Sort of blanks alone also counts as free, so a record stored with one leaves its slot open to
// the next Store.
bool EventRecord::IsFree() const { return Trim(overall.Sort).empty(); }

// Called once per device, it keeps the latest end. An end on the next day beats any on the same
// day: 3600 next day replaces 82800, and a later 86000 of the same day changes nothing. Of equal
// ends the last one given wins.
void TrackLastDevice(LatestEnd& latest, bool next_day, double end_seconds, int16_t slot_code) {
    bool replace = false;
    if (latest.NextDay) {
        replace = next_day && end_seconds >= latest.EndSeconds;
    } else if (next_day) {
        replace = true;
        latest.NextDay = true;
    } else {
        replace = end_seconds >= latest.EndSeconds;
    }
    if (!replace) return;
    latest.EndSeconds = end_seconds;
    latest.SlotCode = slot_code;
}

void EventTable::Reset() {
    // The snapshot must copy what it still lacks before the records are cleared.
    CompleteSnapshot();
    whole_revision_ = ++revision_;
    const TableRoomChange room(events_, 1);
    events_.clear();
    events_.emplace_back();
    RenewIdentities();
}

void EventTable::RenewIdentities() {
    ids_.resize(events_.size());
    for (uint64_t& id : ids_) id = next_id_++;
    touched_.assign(events_.size(), revision_);
}

void EventTable::CompleteSnapshot() noexcept {
    if (snapshot_) snapshot_->CopyRest();
}

void EventTable::KeepForSnapshot(int index) noexcept {
    if (index >= 1) snapshot_->BeforeChange(static_cast<size_t>(index));
}

// The comparison is strict, so a caller passing the revision it last showed gets only later
// changes, freed slots included, in ascending order.
std::vector<int> EventTable::ChangedSince(uint64_t revision) const {
    std::vector<int> out;
    for (size_t i = 1; i < touched_.size(); ++i)
        if (touched_[i] > revision) out.push_back(static_cast<int>(i));
    return out;
}

void EventTable::Reserve(int elements) {
    // The table memory is 2 MB blocks of its own (eventbase/table_memory.h).
    const TableRoomChange room(events_, 0);
    events_.reserve(static_cast<size_t>(std::max(0, std::min(elements, kMaxStoredEvents + 1))));
}

int EventTable::Append() {
    if (UBound() >= kMaxStoredEvents) return 0;
    {
        const TableRoomChange room(events_, 1);
        events_.emplace_back();
    }
    ids_.resize(events_.size());
    ids_.back() = next_id_++;
    touched_.resize(events_.size());
    Touch(UBound());
    return UBound();
}

void EventTable::AppendUnbuilt(size_t count) {
    count = std::min(count, static_cast<size_t>(kMaxStoredEvents - UBound()));
    // Nothing may fail once the unbuilt records are in: their room first.
    ids_.reserve(events_.size() + count);
    touched_.reserve(events_.size() + count);
    {
        const TableRoomChange room(events_, count);
        const UnbuiltElements unbuilt;
        events_.resize(events_.size() + count);
    }
    ids_.resize(events_.size());
    touched_.resize(events_.size());
    for (size_t k = events_.size() - count; k < events_.size(); ++k) {
        ids_[k] = next_id_++;
        Touch(static_cast<int>(k));
    }
}

int EventTable::Store(const EventRecord& given, int index) {
    // The record may be one of the table's own (the working copy): appending may move it.
    const EventRecord record = given;
    const bool in_place = index >= 1 && index <= UBound();
    if (!in_place) {
        index = 0;
        for (int i = 1; i <= UBound(); ++i) {
            if (events_[static_cast<size_t>(i)].IsFree()) {
                index = i;
                break;
            }
        }
        if (index == 0) index = Append();
        if (index == 0) return 0;
    }
    Touch(index);
    events_[static_cast<size_t>(index)] = record;
    // A new event in a reused slot gets a new id, while one replaced in place keeps its own.
    if (!in_place && static_cast<size_t>(index) < ids_.size()) ids_[static_cast<size_t>(index)] = next_id_++;
    return index;
}

bool EventTable::Free(int index) {
    if (index < 1 || index > UBound()) return false;
    Touch(index);
    if (static_cast<size_t>(index) < ids_.size()) ids_[static_cast<size_t>(index)] = next_id_++;
    OverallPart& o = events_[static_cast<size_t>(index)].overall;
    o.FromDate = NeverDate();
    o.ToDate = NeverDate();
    // The empty Sort is what makes IsFree true.
    o.Sort.clear();
    o.LastDevice = 0;
    o.Days = {};
    o.StartTime.clear();
    o.EndTime.clear();
    o.Duration.clear();
    o.Description.clear();
    o.Active = kActiveFree;
    o.Status = kStatusWaiting;
    return true;
}

int EventTable::StoredCount() const {
    int n = 0;
    for (int i = 1; i <= UBound(); ++i)
        if (!events_[static_cast<size_t>(i)].IsFree()) ++n;
    return n;
}

}  // namespace qvx
