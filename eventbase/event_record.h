// The EventBase's schedule in memory: one EventRecord per automation event (its overall part and
// fixed slots for 2 server, 2 tape-deck, 4 router, 1 alarm, 1 GPI and 2 processing-amplifier
// sub-events) held in the EventTable. Element 0 of the table is the event editor's working copy;
// stored events are elements 1 and up. A stored element whose Sort key is blank is a free slot:
// a deleted event leaves one behind, and a later commit reuses it, so an event keeps its index
// for as long as it stays stored (running automation actions and the list rows hold indexes).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/timecode.h"
#include "eventbase/table_memory.h"

namespace qvx {

// EventStatus: what the scheduler last decided about an event.
enum EventStatusCode : int16_t {
    kStatusWaiting = 0,
    kStatusStarted = 1,
    kStatusEnded = 2,
    kStatusBeforeFrom = 3,
    kStatusPastTo = 4,
    kStatusSkippedOnce = 5,
    kStatusNotActive = 6,
};

// EventActive: how the operator wants the event run; 0 marks a freed slot.
enum EventActiveCode : int16_t {
    kActiveFree = 0,
    kActiveActive = 1,
    kActiveNotActive = 2,
    kActiveSkipOnce = 3,
    kActiveOneTime = 4,
};

// Slot codes: the number 1..12 that names one device slot of an event (LastDevice holds one).
inline constexpr int kServerSlots = 2, kVtrSlots = 2, kRouterSlots = 4, kProcSlots = 2;
inline constexpr int kSlotCodeCount = 12;
inline constexpr int16_t ServerSlotCode(int s) { return static_cast<int16_t>(s); }
inline constexpr int16_t VtrSlotCode(int s) { return static_cast<int16_t>(s + 2); }
inline constexpr int16_t RouterSlotCode(int s) { return static_cast<int16_t>(s + 4); }
inline constexpr int16_t kAlarmSlotCode = 9;
inline constexpr int16_t kGpiSlotCode = 10;
inline constexpr int16_t ProcSlotCode(int s) { return static_cast<int16_t>(s + 10); }

// The date an event keeps once deleted, and the "never" of the once-a-day guards: 2001-01-01.
DateValue NeverDate();

// The seven day flags, Sunday first.
using DayFlags = std::array<bool, 7>;

struct OverallPart {
    DateValue FromDate;
    DateValue ToDate;
    TimecodeText StartTime;
    TimecodeText EndTime;
    TimecodeText Duration;
    DayFlags Days{};          // Sunday .. Saturday
    int16_t Status = 0;       // EventStatus; never in files
    int16_t Active = 0;       // EventActive
    int16_t LastDevice = 0;   // slot code of the slot that ends last
    std::string Sort;         // "yyyymmdd" of FromDate + StartTime; blank in a free slot
    std::string Description;
    friend bool operator==(const OverallPart&, const OverallPart&) = default;
};

struct SubEventHead {
    bool Enabled = false;
    int16_t SubStatus = 0;
    DateValue LastStartDate;   // the once-a-day guards of the scheduler; never in files
    DateValue LastEndDate;
    TimecodeText StartTime;
    TimecodeText Duration;
    double StartSeconds = 0;
    double EndSeconds = 0;    // less 86400 when the slot ends on the next day
    DayFlags Days{};          // the slot's own days (moved a day on when it passes midnight)
    friend bool operator==(const SubEventHead&, const SubEventHead&) = default;
};

struct ServerPart {
    SubEventHead head;
    std::string EveryDayID;
    std::array<std::string, 7> DayIDs;   // SunID .. SatID
    int16_t Server = 0;                   // channel 1..96
    int16_t Command = 0;                  // 1 None .. 10 Fast Forward
    std::string Description;
    std::string Agency;
    std::string Type;
    int16_t ExpireDays = 0;
    bool Increment = false;
    std::array<double, 16> AudioLevels{};   // AudioLevel1..16
    int16_t Aspect = 0;                     // 1 4:3, 2 16:9
    bool EjectSent = false;                 // never in files
    int16_t TimecodeType = 0;               // 0 Disabled .. 5 LTC
    TimecodeText PresetTimecode;              // blank reads as 00:00:00;00
    friend bool operator==(const ServerPart&, const ServerPart&) = default;
};

struct VtrPart {
    SubEventHead head;
    int16_t VTR = 0;
    int16_t StartCommand = 0;   // 1 Record .. 11 None
    int16_t EndCommand = 0;
    TimecodeText StartCueTC;
    TimecodeText EndCueTC;
    friend bool operator==(const VtrPart&, const VtrPart&) = default;
};

struct RouterPart {
    SubEventHead head;
    int16_t Router = 0;
    int16_t Source = 0;
    int16_t Destination = 0;
    std::string SourceName;
    std::string DestinationName;
    std::array<bool, 8> Levels{};   // Level1..8
    friend bool operator==(const RouterPart&, const RouterPart&) = default;
};

struct AlarmPart {
    SubEventHead head;
    int16_t StartAlarmType = 0;   // 1 Audio/Visual, 2 Visual Only, 3 None
    std::string StartMsg;
    int16_t EndAlarmType = 0;
    std::string EndMsg;
    friend bool operator==(const AlarmPart&, const AlarmPart&) = default;
};

struct GpiPart {
    SubEventHead head;
    int16_t GPI = 0;
    int16_t StartOutput = 0;
    int16_t EndOutput = 0;
    friend bool operator==(const GpiPart&, const GpiPart&) = default;
};

// Settings 1..19 of a processing-amplifier slot, in the order of the units' stored defaults.
struct ProcPart {
    SubEventHead head;
    int16_t Proc = 0;   // 1..16 processing amplifier, 17..32 converter Proc - 16
    bool Default = false;
    bool EndUnity = false;
    bool LockKeys = false;
    bool GimmeBars = false;
    int16_t VideoSource = 0, Luma = 0, Black = 0, Chroma = 0, Hue = 0;
    bool KelvoLink = false, NoiseReduction = false, VideoAgc = false;
    int16_t Audio1Source = 0, Audio2Source = 0, Gain1Right = 0, Gain1Left = 0, Gain2Right = 0,
            Gain2Left = 0;
    bool BrevoSync = false;
    int16_t Delay1A = 0, Delay1B = 0, Delay2A = 0, Delay2B = 0;
    friend bool operator==(const ProcPart&, const ProcPart&) = default;
};

struct EventRecord {
    OverallPart overall;
    std::array<ServerPart, kServerSlots> server;
    std::array<VtrPart, kVtrSlots> vtr;
    std::array<RouterPart, kRouterSlots> router;
    AlarmPart alarm;
    GpiPart gpi;
    std::array<ProcPart, kProcSlots> proc;

    friend bool operator==(const EventRecord&, const EventRecord&) = default;

    // The head of the slot with this code (1..12); nullptr for any other code.
    SubEventHead* Head(int slot_code);
    const SubEventHead* Head(int slot_code) const;
    // A free slot: its Sort key is blank.
    bool IsFree() const;
};

// The weekday of a date, 0 Sunday .. 6 Saturday.
int WeekdayOf(DateValue date);

// The editor's scratch record for finding LastDevice: the slot whose end comes last.
struct LatestEnd {
    int16_t SlotCode = 0;
    double EndSeconds = 0;
    bool NextDay = false;
};
// Offers one slot's end; a later offer of an equal end wins, a next-day end beats a same-day one.
void TrackLastDevice(LatestEnd& latest, bool next_day, double end_seconds, int16_t slot_code);

// The EventBase table. Indexes are 16-bit: at most 32767 stored events.
// The table's elements, in table memory of their own (eventbase/table_memory.h).
using EventRecords = std::vector<EventRecord, TableAllocator<EventRecord>>;

class TableSnapshot;

class EventTable {
public:
    static constexpr int kMaxStoredEvents = 32767;

    EventTable() { Reset(); }
    // A copy or a move is a table of its own: a snapshot being taken of the other (a save's) is
    // not taken of it. A table moved away, put in the place of another or let go of first gives
    // a snapshot of it the elements it has not yet copied.
    EventTable(const EventTable& other)
        : events_(other.events_), revision_(other.revision_), whole_revision_(other.whole_revision_),
          touched_(other.touched_), ids_(other.ids_), next_id_(other.next_id_) {}
    EventTable(EventTable&& other) noexcept
        : events_((other.CompleteSnapshot(), std::move(other.events_))), revision_(other.revision_),
          whole_revision_(other.whole_revision_), touched_(std::move(other.touched_)),
          ids_(std::move(other.ids_)), next_id_(other.next_id_) {}
    ~EventTable() { CompleteSnapshot(); }
    // A table put in the place of another is a change of every stored event.
    EventTable& operator=(const EventTable& other) {
        if (this != &other) Replace(EventRecords(other.events_), other.revision_);
        return *this;
    }
    EventTable& operator=(EventTable&& other) noexcept {
        if (this != &other) {
            other.CompleteSnapshot();
            Replace(std::move(other.events_), other.revision_);
        }
        return *this;
    }

    // Element 0 alone, a blank record.
    void Reset();
    // The highest index (0 when only the editor's copy is there).
    int UBound() const { return static_cast<int>(events_.size()) - 1; }
    int Size() const { return static_cast<int>(events_.size()); }
    bool Valid(int index) const { return index >= 0 && index <= UBound(); }
    // Changes whenever a stored event (element 1 and up) may have changed: every way to write to
    // one counts, also a non-const Event(index) that only reads. A reader that keeps something it
    // worked out from the stored events (the scheduler's quiet events) works it out again when
    // the revision has moved. The editor's copy, element 0, does not count.
    uint64_t Revision() const { return revision_; }
    // The revision of the last change that may have reached every element at once (a reset, a
    // table put in this one's place, a write through Records()). Changes since then reached
    // single elements, which ChangedSince names.
    uint64_t WholeRevision() const { return whole_revision_; }
    // The stored elements (1..UBound) that may have changed after `revision`, in index order.
    // Meaningful for a revision at or after WholeRevision(); an element appended since counts.
    std::vector<int> ChangedSince(uint64_t revision) const;
    // The element at index; nullptr out of range.
    EventRecord* Event(int index) {
        if (index >= 1) Touch(index);
        return Valid(index) ? &events_[static_cast<size_t>(index)] : nullptr;
    }
    const EventRecord* Event(int index) const {
        return Valid(index) ? &events_[static_cast<size_t>(index)] : nullptr;
    }
    EventRecord& Working() { return events_[0]; }
    const EventRecord& Working() const { return events_[0]; }
    // Room for this many elements without moving the records again.
    void Reserve(int elements);
    // Appends a blank record and returns its index; 0 (nothing appended) once the table is full.
    int Append();
    // Appends `count` records (fewer where the table fills) left unbuilt, for a load that builds
    // them on the threads that fill them: each must be built once with BuildBlank before anything
    // else touches it, the table's own destruction too. (Building a blank record takes no memory:
    // its texts are empty, its dates and numbers zero; nothing in it can fail.)
    void AppendUnbuilt(size_t count);
    static void BuildBlank(EventRecord& unbuilt) noexcept { ::new (static_cast<void*>(&unbuilt)) EventRecord(); }
    // Stores a record the way the editor's commit does: at `index` when that names a stored
    // element, else in the lowest free slot, else appended. Returns the index used, 0 when full.
    int Store(const EventRecord& record, int index = 0);
    // Frees the stored event at index (1..UBound): dates to 2001-01-01, Sort, texts and days
    // blank, Active and Status 0; the slots keep their values. False for any other index.
    bool Free(int index);
    // Stored events that are not free slots.
    int StoredCount() const;

    // Which event an element holds: a number that stays with a stored event while it is updated in
    // place, and is new for an element freed, filled as a new event, appended, or part of a table
    // put in the place of this one (a new, opened or mirrored EventBase). A window that shows a
    // stored event keeps its index and identity, and writes back only while both still match.
    // 0 for an index out of range (never an identity).
    uint64_t Identity(int index) const {
        return index >= 0 && static_cast<size_t>(index) < ids_.size() ? ids_[static_cast<size_t>(index)] : 0;
    }

    // Every element; writing through the vector after the call is not seen by Revision. The number
    // of elements changes only through the table (which keeps the room past them closed).
    EventRecords& Records() {
        CompleteSnapshot();
        whole_revision_ = ++revision_;
        return events_;
    }
    const EventRecords& Records() const { return events_; }

private:
    friend class TableSnapshot;
    // A snapshot being taken of this table gets every element it has not copied yet, now, and
    // lets go of the table: what follows may change any element.
    void CompleteSnapshot() noexcept;
    void Replace(EventRecords&& events, uint64_t other_revision) {
        CompleteSnapshot();
        {
            const TableRoomChange room(events_, 0);
            events_ = std::move(events);
        }
        revision_ = std::max(revision_, other_revision) + 1;
        whole_revision_ = revision_;
        RenewIdentities();
    }
    void RenewIdentities();
    // A change that may reach the element at index (1..): a new revision, kept for the element.
    void Touch(int index) {
        if (snapshot_) KeepForSnapshot(index);
        ++revision_;
        if (index >= 1 && static_cast<size_t>(index) < touched_.size()) touched_[static_cast<size_t>(index)] = revision_;
    }

    EventRecords events_;
    uint64_t revision_ = 1;
    uint64_t whole_revision_ = 1;
    std::vector<uint64_t> touched_;   // per element: the revision of its last Touch
    std::vector<uint64_t> ids_;   // Identity, index for index
    uint64_t next_id_ = 1;
    // The snapshot being taken of this table (eventbase/table_snapshot.h): it copies an element's
    // value of its moment before the element changes.
    TableSnapshot* snapshot_ = nullptr;
    void KeepForSnapshot(int index) noexcept;
};

}  // namespace qvx
