// How the ledger names what it judges in its findings and notes: the blocks a server command's
// start sends (by job_command's numbers: 2-4 records, 5-6 plays, 7-10 Stop, Pause, Rewind and Fast
// Forward), the stations, and a date and time of day. Shared by the ledger's tally
// (drill_ledger.cpp), its reading of what each start sent (drill_content.cpp) and what explains a
// start (drill_explain.cpp).
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

#include "drill/drill_ledger.h"
#include "drill/drill_schedule.h"

namespace qvx {

// A date and time of day as the findings give it ("2026-03-04 10:00:00.000").
inline std::string DateTimeText(DateValue date, double seconds) {
    const platform::Date d = DayOf(date);
    const long t = static_cast<long>(std::floor(seconds));
    const int ms = static_cast<int>(std::lround((seconds - std::floor(seconds)) * 1000.0)) % 1000;
    char b[64];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d %02ld:%02ld:%02ld.%03d", static_cast<int>(d.Year()),
                  static_cast<int>(d.Month()), static_cast<int>(d.Day()), t / 3600, t / 60 % 60, t % 60, ms);
    return b;
}

inline const char* StationName(int station) { return station == 1 ? "master" : station == 2 ? "backup" : "device"; }

// The block a command's start sends first, and the one that runs its clip.
inline DrillServerKind FirstKindOf(int command) {
    switch (command) {
        case 2:
        case 3:
        case 4: return DrillServerKind::IdQuery;
        case 5:
        case 6: return DrillServerKind::IdCue;
        case 7: return DrillServerKind::Stop;
        case 8: return DrillServerKind::Pause;
        case 9: return DrillServerKind::Rewind;
        case 10: return DrillServerKind::FastForward;
        default: return DrillServerKind::None;
    }
}
inline DrillServerKind RunKindOf(int command) {
    return command >= 2 && command <= 4 ? DrillServerKind::Record
           : command == 5 || command == 6 ? DrillServerKind::Play
                                          : DrillServerKind::None;
}

// The block that runs a command's clip, by its name in the findings.
inline const char* RunBlockName(int command) {
    switch (command) {
        case 2:
        case 3:
        case 4: return "record command 20 02";
        case 5:
        case 6: return "play command 20 01";
        default: return "";
    }
}

// Whether a channel's protect partner gets a copy of a command's start, by the channel's protect
// settings: a record's when record protection is 1 or 2, a play's when play protection is 1 or
// more; a Stop when either is exactly 1, Pause, Rewind and Fast Forward when play protection is.
inline bool PartnerCopies(int command) {
    const bool record = kDrillProtectRecord == 1 || kDrillProtectRecord == 2;
    if (command >= 2 && command <= 4) return record;
    if (command == 5 || command == 6) return kDrillProtectPlay >= 1;
    if (command == 7) return kDrillProtectPlay == 1 || kDrillProtectRecord == 1;
    return command >= 8 && command <= 10 && kDrillProtectPlay == 1;
}

inline std::string SenderText(int sender) { return sender == 1 ? " from the master" : sender == 2 ? " from the backup" : ""; }

}  // namespace qvx
