#include "automation/procamp_executor.h"

#include "automation/executors.h"
#include "automation/station_contacts.h"
#include "platform/timer.h"

namespace qvx {

namespace {

constexpr int kBarsTick = 18;
constexpr int kLockTick = 19;
constexpr int kRecallSteps = 19;          // a converter's recall: steps 1..19, one a tick
constexpr int kRecallFinishTick = 20;
constexpr int kRestoreLockTick = 18;      // end with restore: the release after the 17 defaults
constexpr int kPresetCount = 10;

struct Step {
    uint8_t parameter;
    ProcSetting setting;
    bool flag;                 // an on/off setting: 01 when set
    ProcSetting second;        // the second byte of a delay pair (delay steps only)
    bool pair;
};

// The order the settings go out in: the three on/off settings right after the video source,
// the levels, the audio sources, BrevoSync before the delays, the four gains last.
constexpr Step kSteps[kProcSteps] = {
    {proc::kVideoSource, ProcSetting::VideoSource, false, {}, false},
    {proc::kKelvoLink, ProcSetting::KelvoLink, true, {}, false},
    {proc::kNoiseReduction, ProcSetting::NoiseReduction, true, {}, false},
    {proc::kVideoAgc, ProcSetting::VideoAgc, true, {}, false},
    {proc::kLuma, ProcSetting::Luma, false, {}, false},
    {proc::kBlack, ProcSetting::Black, false, {}, false},
    {proc::kChroma, ProcSetting::Chroma, false, {}, false},
    {proc::kHue, ProcSetting::Hue, false, {}, false},
    {proc::kAudio1Source, ProcSetting::Audio1Source, false, {}, false},
    {proc::kAudio2Source, ProcSetting::Audio2Source, false, {}, false},
    {proc::kBrevoSync, ProcSetting::BrevoSync, true, {}, false},
    {proc::kAudio1Delay, ProcSetting::Delay1A, false, ProcSetting::Delay1B, true},
    {proc::kAudio2Delay, ProcSetting::Delay2A, false, ProcSetting::Delay2B, true},
    {proc::kGain1Right, ProcSetting::Gain1Right, false, {}, false},
    {proc::kGain1Left, ProcSetting::Gain1Left, false, {}, false},
    {proc::kGain2Right, ProcSetting::Gain2Right, false, {}, false},
    {proc::kGain2Left, ProcSetting::Gain2Left, false, {}, false},
};

bool FitsByte(int v) { return v >= 0 && v <= 255; }

int16_t Flag(bool b) { return static_cast<int16_t>(b ? -1 : 0); }

bool ValidPreset(int preset) { return preset >= 1 && preset <= kPresetCount; }

}  // namespace

ProcSettingValues ProcSlotValues(const ProcPart& p) {
    ProcSettingValues v{};
    At(v, ProcSetting::VideoSource) = p.VideoSource;
    At(v, ProcSetting::Luma) = p.Luma;
    At(v, ProcSetting::Black) = p.Black;
    At(v, ProcSetting::Chroma) = p.Chroma;
    At(v, ProcSetting::Hue) = p.Hue;
    At(v, ProcSetting::KelvoLink) = Flag(p.KelvoLink);
    At(v, ProcSetting::NoiseReduction) = Flag(p.NoiseReduction);
    At(v, ProcSetting::VideoAgc) = Flag(p.VideoAgc);
    At(v, ProcSetting::Audio1Source) = p.Audio1Source;
    At(v, ProcSetting::Audio2Source) = p.Audio2Source;
    At(v, ProcSetting::Gain1Right) = p.Gain1Right;
    At(v, ProcSetting::Gain1Left) = p.Gain1Left;
    At(v, ProcSetting::Gain2Right) = p.Gain2Right;
    At(v, ProcSetting::Gain2Left) = p.Gain2Left;
    At(v, ProcSetting::BrevoSync) = Flag(p.BrevoSync);
    At(v, ProcSetting::Delay1A) = p.Delay1A;
    At(v, ProcSetting::Delay1B) = p.Delay1B;
    At(v, ProcSetting::Delay2A) = p.Delay2A;
    At(v, ProcSetting::Delay2B) = p.Delay2B;
    return v;
}

std::optional<std::string> ProcStepPayload(int step, const ProcSettingValues& values) {
    if (step < 1 || step > kProcSteps) return std::nullopt;
    const Step& s = kSteps[step - 1];
    const int v = values[static_cast<size_t>(s.setting)];
    std::string out(1, static_cast<char>(s.parameter));
    if (s.flag) {
        // An on/off setting is set when it holds -1 (true), whatever else it holds.
        out += static_cast<char>(proc::kWriteByte);
        out += static_cast<char>(v == -1 ? 0x01 : 0x00);
        return out;
    }
    if (s.pair) {
        const int b = values[static_cast<size_t>(s.second)];
        if (!FitsByte(v) || !FitsByte(b)) return std::nullopt;
        out += static_cast<char>(proc::kWriteBytes);
        out += static_cast<char>(2);
        out += static_cast<char>(v);
        out += static_cast<char>(b);
        return out;
    }
    if (!FitsByte(v)) return std::nullopt;
    out += static_cast<char>(proc::kWriteByte);
    out += static_cast<char>(v);
    return out;
}

std::string ProcBarsPayload() { return kProcSelfSetupPayload; }

std::string ProcKeyPadPayload(bool lock) { return ProcWriteBytePayload(proc::kKeyPadLock, lock ? 0x01 : 0x00); }

ProcAmpExecutor::ProcAmpExecutor(StationContacts& contacts, Executors& executors)
    : c_(contacts), executors_(executors) {
    executors_.SetWork(ExecutorKind::Proc, [this](int n) { timePROC_Timer(n); });
}

void ProcAmpExecutor::Finish(int n) { executors_.FinishExecutor(ExecutorKind::Proc, n); }

void ProcAmpExecutor::SendStep(int unit, int step, const ProcSettingValues& values, int n) {
    // A value outside one byte sends nothing; the next tick goes on with the next step.
    if (const std::optional<std::string> payload = ProcStepPayload(step, values))
        c_.SendProcCommand(unit, *payload, ActionProcTag(n));
}

void ProcAmpExecutor::timePROC_Timer(int n) {
    const ExecutorSlot* s = executors_.Slot(ExecutorKind::Proc, n);
    // Every step of a phase sends the settings of one version of the event: an edit stored over it
    // while the steps run reaches the next phase, never half of this one.
    const EventRecord* e = executors_.EventAsLoaded(ExecutorKind::Proc, n);
    if (!s || !e || s->Slot < 1 || s->Slot > kProcSlots) {
        Finish(n);
        return;
    }
    // A copy: the tick's sends may reach code that changes the table.
    const ProcPart p = e->proc[static_cast<size_t>(s->Slot - 1)];
    const int ticks = s->Ticks;
    const bool converter = p.Proc >= kConverterFirstUnit;
    const int unit = converter ? p.Proc - (kConverterFirstUnit - 1) : p.Proc;

    if (s->Phase == kPhaseStart) {
        if (converter) {
            if (ticks >= kRecallFinishTick) return Finish(n);
            const int preset = p.Default ? c_.Kv2UnityPreset(unit) : p.VideoSource;
            if (ValidPreset(preset)) c_.SendKV2PresetStep(unit, ticks, preset);
            return;
        }
        if (ticks <= kProcSteps) {
            const std::optional<ProcSettingValues> values = p.Default ? c_.ProcDefaults(unit) : ProcSlotValues(p);
            if (values) SendStep(unit, ticks, *values, n);
        } else if (ticks == kBarsTick) {
            if (p.GimmeBars) {
                c_.SendProcCommand(unit, ProcBarsPayload(), ActionProcTag(n));
                // The unit sets itself up for seconds: the lock waits for it.
                if (platform::Timer* t = executors_.Timers(ExecutorKind::Proc).Get(n)) t->SetInterval(kProcBarsWaitMs);
            }
        } else if (ticks == kLockTick) {
            if (p.LockKeys) c_.SendProcCommand(unit, ProcKeyPadPayload(true), ActionProcTag(n));
        } else {
            Finish(n);
        }
        return;
    }

    // The end. Use Default at the start means nothing to restore, whatever the check box says.
    if (p.Default || !p.EndUnity) {
        if (ticks >= 2) return Finish(n);
        // The processing-amplifier sender serves units 1..16 only: a converter gets nothing.
        if (p.LockKeys && !converter) c_.SendProcCommand(unit, ProcKeyPadPayload(false), ActionProcTag(n));
        return;
    }
    if (converter) {
        if (ticks >= kRecallFinishTick) return Finish(n);
        const int unity = c_.Kv2UnityPreset(unit);
        if (ticks <= kRecallSteps && ValidPreset(unity)) c_.SendKV2PresetStep(unit, ticks, unity);
        return;
    }
    if (ticks <= kProcSteps) {
        if (const std::optional<ProcSettingValues> values = c_.ProcDefaults(unit)) SendStep(unit, ticks, *values, n);
    } else if (ticks == kRestoreLockTick) {
        if (p.LockKeys) c_.SendProcCommand(unit, ProcKeyPadPayload(false), ActionProcTag(n));
    } else {
        Finish(n);
    }
}

}  // namespace qvx
