// The drill's EventBase: about 500 events spread over the day on the 96 server channels and the
// devices, drawn from the seed the way an editor would have stored them (records, Loop Records,
// Exact Records, plays, Exact Plays and each transport command; deck records and plays, router
// takes, processing-amplifier settings, converter presets, alarms and GPI actions; weekly events of
// chosen days and one-time events), and the list of every start the day owes: each slot on each
// date its days, dates and activity make it due. Start times and durations carry frames.
//
// A record takes a time-code mode: none, a preset time code (cued at that time code, its out point
// the preset plus its duration) or one of the server's own modes (a mode block before its cue-up).
// The first records have one each, drawn over the kinds of records; the others draw theirs.
//
// The first events are one of every kind (each server command on a channel of its own and on a
// protected one), placed inside the checked part of the run, so that every run, the two-hour
// seeds too, meets every kind; the rest are drawn over the whole day.
//
// Every event on a channel keeps clear of the others on that channel (the editor's conflict check
// refuses overlaps), so a start seen on a channel at a time names its event without doubt.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/dates.h"
#include "eventbase/event_record.h"

namespace qvx {

class DrillRandom;

// The drill's station channels: main channels 1..80 carry the events, and channels 81..88 are
// protected by 89..96, which record and play with them.
inline constexpr int kDrillChannels = 96;
inline constexpr int kDrillFirstProtected = 81;
inline constexpr int kDrillProtectOffset = 8;
inline constexpr int kDrillServers = 12;
inline constexpr int kDrillCodecsPerServer = 8;
// The protect settings of channels 81..88 (record and play "On All") and the text a record's ID
// takes on its protect partner in the same domain.
inline constexpr int kDrillProtectRecord = 1;
inline constexpr int kDrillProtectPlay = 1;
inline constexpr const char* kDrillProtectAppend = "P";
// The station's domains: the 8-byte domain 1 (its servers take IDs of eight characters) and the
// long-ID domain 2 of server 9's channels 65..72, whose servers take IDs of up to 32 characters
// (named by the long-ID lookup, an Exact Record or Exact Play started by the timed start). Events
// there carry IDs of 9 to 32 characters.
inline constexpr int kDrillLongIdDomain = 2;
inline constexpr int kDrillLongIdFirst = 65;
inline constexpr int kDrillLongIdLast = 72;
inline constexpr bool DrillLongIdChannel(int channel) { return channel >= kDrillLongIdFirst && channel <= kDrillLongIdLast; }

// The devices behind the device server and on the network, each a "channel" of the ledger of its
// own above the server channels: decks 1..4 (the station's VTR 1..4, the device server's decks on
// COM 1..4), the serial router (the station's RTR 1, on COM 5), processing amplifier 1, converter
// 1 and the alarm windows.
inline constexpr int kDrillDecks = 4;
inline constexpr int kDrillDeckKey = 100;        // deck d: 100 + d
inline constexpr int kDrillRouterKey = 110;
inline constexpr int kDrillProcKey = 120;
inline constexpr int kDrillConverterKey = 130;
inline constexpr int kDrillAlarmKey = 140;
inline constexpr int kDrillGpiKey = 150;
enum class DrillDevice { Server, Deck, Router, Proc, Converter, Alarm, Gpi };
// The frames of a second the drill's times count: 25 on a PAL station, 30 on an NTSC one (which
// counts them plainly, never drop-frame).
inline constexpr int kDrillPalFps = 25;
inline constexpr int kDrillNtscFps = 30;
// The ledger's name of a channel key ("SV12", "deck 3", "router", ...).
std::string DrillChannelName(int key);

struct DrillWindow {
    DateValue first_date;         // the date the run starts on
    double start_seconds = 0;     // its time of day
    int hours = 24;
    // Dues inside [start + warm_up, end - tail] are checked; the others may run or not.
    int warm_up_seconds = 120;
    int tail_seconds = 180;
    int fps = kDrillPalFps;       // the stations' video standard: 25 PAL, 30 NTSC
    // The stations' Preset_Drop_Frame: a record cued at a preset time code carries the drop-frame
    // flag on its frames byte (the only drop-frame mark the station ever sends).
    bool preset_drop_frame = true;
};

// One event of the schedule as the generator meant it.
struct PlannedEvent {
    EventRecord record;
    int number = 0;           // 1.. (its description says "Drill <number>")
    int command = 0;          // job_command of its server slot
    int channel = 0;          // a server channel, or a device's key (kDrillDeckKey ...)
    DrillDevice device = DrillDevice::Server;
    double due_seconds = 0;   // when its start action is due (time of day)
    bool one_time = false;
    bool not_active = false;
    bool placed = false;      // one of the first events, placed in the checked part of the run
};

// The kind of an event as the drill names it ("Exact Record", "Loop Record on a protected
// channel", "deck Play", "GPI", ...).
std::string DrillKindName(const PlannedEvent& p);
// Every kind the drill draws, by those names.
std::vector<std::string> DrillKindNames();
// Whether the servers hold a record's day IDs (protected clips, so that the record asks for a
// numbered ID): every fourth record event's.
bool DrillRecordIdsHeld(const PlannedEvent& p);
// What more a record meets, as the drill names it ("record at a preset time code on a protected
// channel", "record told a time-code mode", "record whose day ID its server holds on the long-ID
// domain"); none for another event.
std::vector<std::string> DrillRecordFacets(const PlannedEvent& p);
// Every such facet, each owed in the checked part of every run.
std::vector<std::string> DrillRecordFacetNames();

struct DrillSchedule {
    std::vector<PlannedEvent> events;
    // The clips the play events play: (ID, duration in seconds), to be on the servers (an ID of
    // more than eight characters on the long-ID domain's).
    std::vector<std::pair<std::string, int>> clips;
};

// The schedule of `count` events for a run in `window`, drawn from `random`.
DrillSchedule GenerateSchedule(DrillRandom& random, const DrillWindow& window, int count);

// One start the day owes.
struct DueStart {
    int event = 0;            // PlannedEvent::number
    int channel = 0;
    DateValue date;
    double seconds = 0;       // the slot's start time of day (when its action is due)
    bool checked = false;     // inside the window's checked part
    // Seconds of the run's own time (from the run's start) at which it is due.
    double RunSeconds(const DrillWindow& w) const {
        return (date - w.first_date).count() * 86400.0 + seconds - w.start_seconds;
    }
};

// Every start owed from the day before the run to the day after it.
std::vector<DueStart> DueStarts(const DrillSchedule& schedule, const DrillWindow& window);

// The description an event carries and the event number it names (0 for none).
std::string DrillEventDescription(int number);
int DrillEventOfText(const std::string& text);

}  // namespace qvx
