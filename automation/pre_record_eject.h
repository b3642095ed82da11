// The pre-record eject: with Eject_Start on, the channel of every recording server sub-event is
// cleared ten seconds before the sub-event starts: a channel still recording is ejected (20 0F),
// then 40 20, 40 40 and A4 02 00 00 00 00 prepare it, each also handed to the protect partner as
// the channel panel's Eject button hands it on. The scheduler calls SendPreRecordEject on every
// pass until the slot starts; the routine decides whether the moment has come and sends the
// sequence once per day and slot.
//
// Two rules keep the eject from doing harm: the day the sequence was sent is remembered with the
// slot, so a flag left set by yesterday's start never costs today's eject; and a channel that is
// recording another scheduled event is not touched until that recording's end has come (the
// sequence then goes out, still before the start). The protect partner is waited for on its own:
// one recording another scheduled event gets its copies once that recording's end has come.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "core/dates.h"
#include "eventbase/event_record.h"

namespace qvx {

class StationContacts;

inline constexpr double kEjectLeadSeconds = 10.0;

// The moment of a slot's eject in seconds since midnight: ten seconds before its start, or the
// start itself for a start in the first ten seconds of the day.
double EjectMoment(const ServerPart& slot);
// Record, Loop Record and Exact Record clear their channel first.
bool CommandRecords(int command);
// A server slot ends on the day after its start (its end passed midnight).
bool EndsNextDay(const SubEventHead& head);

class PreRecordEject {
public:
    explicit PreRecordEject(StationContacts& contacts) : c_(contacts) {}

    // One call for (event, slot 1..2) at now (seconds since midnight) on today.
    void SendPreRecordEject(EventTable& table, int event_index, int slot, double now, DateValue today);

    // Whether channel is recording a scheduled event other than (event_index, slot) whose end
    // has not come.
    bool RecordingAnEvent(const EventTable& table, int channel, int event_index, int slot, double now,
                          DateValue today) const;

private:
    // What went for a slot, on which day and for which event: the channel's sequence (the slot's
    // EjectSent), whether it began with the eject, and whether the partner's copies went too.
    struct Sent {
        DateValue day;
        std::string sort;
        bool ejected = false;
        bool partner_sent = false;
    };
    StationContacts& c_;
    std::map<std::pair<int, int>, Sent> sent_;
};

}  // namespace qvx
