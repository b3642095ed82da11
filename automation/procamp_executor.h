// The processing-amplifier and converter executor (timePROC, 100 ms ticks): one element per
// action of a processing-amplifier sub-event. The sub-event names a processing amplifier (Proc
// 1..16) or a converter (Proc 17..32, converter unit Proc - 16).
//
// A processing amplifier gets one parameter a tick: at the start the sub-event's 17 settings (or
// the unit's stored defaults when the sub-event says Use Default), then, as asked, the self
// set-up to bars (the unit is left three seconds for it) and the key-pad lock; at the end, when
// the sub-event asks for it, the stored defaults again and the key pad released. A converter gets
// a preset recalled one key step a tick: the sub-event's preset at the start, the unit's unity
// preset at the end when asked. Nothing waits for the units' answers: the senders queue, resend
// and pace what they were handed.
//
// Each tick reads the sub-event afresh; an event deleted meanwhile, or replaced in its table
// place by another, is carried on as it was when the action started, never the other event.
#pragma once

#include <optional>
#include <string>

#include "devices/procamp/procamp_protocol.h"
#include "eventbase/event_record.h"

namespace qvx {

class StationContacts;
class Executors;

inline constexpr int kProcSteps = 17;
inline constexpr int kConverterFirstUnit = 17;   // Proc 17..32 names converter Proc - 16
inline constexpr int kProcBarsWaitMs = 3000;

// The 19 settings of a processing-amplifier slot, in the order of the stored defaults.
ProcSettingValues ProcSlotValues(const ProcPart& slot);

// The payload of parameter step 1..17 with the values given (parameter byte, operation, data);
// nothing for another step or a value that does not fit one byte. Booleans are -1 / 0.
std::optional<std::string> ProcStepPayload(int step, const ProcSettingValues& values);

// The payloads of the flags: the self set-up to bars and the key-pad lock (on) or release.
std::string ProcBarsPayload();
std::string ProcKeyPadPayload(bool lock);

class ProcAmpExecutor {
public:
    ProcAmpExecutor(StationContacts& contacts, Executors& executors);

    // The tick of element n after the executors' head (BeginExecutorTick).
    void timePROC_Timer(int n);

private:
    void SendStep(int unit, int step, const ProcSettingValues& values, int n);
    void Finish(int n);

    StationContacts& c_;
    Executors& executors_;
};

}  // namespace qvx
