/*
 * Sorts a unit's answers by parameter, kind and requester tag. Display rows and lamp blocks go to
 * the display cache whatever their tag. Setting values under tag 0 can only move the panel's
 * faders; under other tags StoreSetting takes them to an editor slot or the stored defaults. The
 * cache is updated before a change is raised, so that a listener finds the new state. A download
 * for stored defaults must be begun before its answers arrive, or they are dropped.
 */
#include "devices/procamp/procamp_replies.h"

#include <type_traits>

#include "core/number_reading.h"

namespace qvx {

namespace {

// The on/off settings of a unit, or nothing for a numeric one.
template <class Units>
auto* ProcFlag(Units& u, size_t n, ProcSetting setting) {
    using Flag = std::conditional_t<std::is_const_v<Units>, const bool, bool>;
    // Every return, the null one included, is cast to one pointer type because the auto return
    // type must deduce alike from all of them. Flag is const when the settings are, so one body
    // serves reading and writing.
    switch (setting) {
        case ProcSetting::KelvoLink: return static_cast<Flag*>(&u.ProcKelvoLink[n]);
        case ProcSetting::NoiseReduction: return static_cast<Flag*>(&u.ProcNoiseReduction[n]);
        case ProcSetting::VideoAgc: return static_cast<Flag*>(&u.ProcVideoAgc[n]);
        case ProcSetting::BrevoSync: return static_cast<Flag*>(&u.ProcBrevoSync[n]);
        default: return static_cast<Flag*>(nullptr);
    }
}

// The numeric settings of a unit, or nothing for an on/off one.
template <class Units>
auto* ProcNumber(Units& u, size_t n, ProcSetting setting) {
    using Number = std::conditional_t<std::is_const_v<Units>, const int16_t, int16_t>;
    // With ProcFlag this covers all 19 settings, 4 on/off and 15 numeric. One added to neither
    // switch would be ignored by SetProcDefault and read by ProcDefault as element 0 of the video
    // source.
    switch (setting) {
        case ProcSetting::VideoSource: return static_cast<Number*>(&u.ProcVideoSource[n]);
        case ProcSetting::Luma: return static_cast<Number*>(&u.ProcLuma[n]);
        case ProcSetting::Black: return static_cast<Number*>(&u.ProcBlack[n]);
        case ProcSetting::Chroma: return static_cast<Number*>(&u.ProcChroma[n]);
        case ProcSetting::Hue: return static_cast<Number*>(&u.ProcHue[n]);
        case ProcSetting::Audio1Source: return static_cast<Number*>(&u.ProcAudio1Source[n]);
        case ProcSetting::Audio2Source: return static_cast<Number*>(&u.ProcAudio2Source[n]);
        case ProcSetting::Gain1Right: return static_cast<Number*>(&u.ProcGain1Right[n]);
        case ProcSetting::Gain1Left: return static_cast<Number*>(&u.ProcGain1Left[n]);
        case ProcSetting::Gain2Right: return static_cast<Number*>(&u.ProcGain2Right[n]);
        case ProcSetting::Gain2Left: return static_cast<Number*>(&u.ProcGain2Left[n]);
        case ProcSetting::Delay1A: return static_cast<Number*>(&u.ProcDelay1A[n]);
        case ProcSetting::Delay1B: return static_cast<Number*>(&u.ProcDelay1B[n]);
        case ProcSetting::Delay2A: return static_cast<Number*>(&u.ProcDelay2A[n]);
        case ProcSetting::Delay2B: return static_cast<Number*>(&u.ProcDelay2B[n]);
        default: return static_cast<Number*>(nullptr);
    }
}

// A number outside the units falls to element 0, which belongs to no unit, so it never touches a
// real unit's settings.
size_t UnitIndex(int unit) { return static_cast<size_t>(unit >= 1 && unit <= kProcUnitCount ? unit : 0); }

}  // namespace

int16_t ProcDefault(const ProcUnitSettings& u, int unit, ProcSetting setting) {
    const size_t n = UnitIndex(unit);
    if (const bool* flag = ProcFlag(u, n, setting)) return ToBoolean(*flag);
    if (const int16_t* number = ProcNumber(u, n, setting)) return *number;
    return u.ProcVideoSource[0];
}

void SetProcDefault(ProcUnitSettings& u, int unit, ProcSetting setting, int16_t value) {
    const size_t n = UnitIndex(unit);
    if (bool* flag = ProcFlag(u, n, setting)) {
        *flag = value != 0;
    } else if (int16_t* number = ProcNumber(u, n, setting)) {
        *number = value;
    }
}

// Both are held by reference and must outlive the decoder.
ProcReplyDecoder::ProcReplyDecoder(ProcUnitSettings& units, ProcReplySite& site) : units_(units), site_(site) {}

void ProcReplyDecoder::BeginDownload(int tag, int unit) {
    downloads_[tag] = 0;
    download_units_[tag] = unit;
}
// The download's unit stays recorded, so that StoreSetting can still turn away late answers from
// another unit.
void ProcReplyDecoder::EndDownload(int tag) { downloads_.erase(tag); }
bool ProcReplyDecoder::DownloadRunning(int tag) const { return downloads_.count(tag) != 0; }
int ProcReplyDecoder::ProcDownloadReplies(int tag) const {
    const auto it = downloads_.find(tag);
    return it == downloads_.end() ? 0 : it->second;
}

void ProcReplyDecoder::Decode(const DeviceFrameView& frame) {
    const ProcReplyFields f = ReadProcReplyFields(frame);
    if (!f.unit || !f.tag || !f.parameter || !f.kind) return;
    const int shown = site_.ProcPanelUnit();
    // With no panel shown is 0, which must not match an answer that itself names unit 0.
    const bool for_panel = shown != 0 && *f.unit == shown;
    const uint8_t p = *f.parameter;

    if (p >= proc::kDisplayRow1 && p < proc::kDisplayRow1 + proc::kDisplayRows && *f.kind == proc::kReplyBytes) {
        const auto r = static_cast<size_t>(p - proc::kDisplayRow1 + 1);
        display.ProcDisplayText[r] = ProcReplyData(frame, proc::kDisplayColumns);
        // Compared with what is shown, not with the last text received, so a row already on the
        // panel raises nothing.
        if (display.ProcDisplayText[r] != display.ProcDisplayShown[r] && for_panel) {
            display.ProcDisplayShown[r] = display.ProcDisplayText[r];
            events_.Raise(kDeviceKindProcAmp, shown, DisplayRowChange(static_cast<int>(r)));
        }
        return;
    }
    if (p == proc::kLampBlock && *f.kind == proc::kReplyBytes) {
        display.ProcLedBits = ProcReplyData(frame, proc::kLampBlockSize);
        if (display.ProcLedBits != display.ProcLedShown && for_panel) {
            display.ProcLedShown = display.ProcLedBits;
            events_.Raise(kDeviceKindProcAmp, shown, DeviceChange::Lamps);
        }
        return;
    }
    const ProcSettingReply reply = DecodeProcSettingReply(frame);
    if (reply.empty()) return;
    const int tag = *f.tag;
    if (tag == kProcTagPanel) {
        // The panel's fader read-back.
        const int fader = *f.kind == proc::kReplyByte ? ProcFaderOfParameter(p) : 0;
        if (fader >= 1 && fader <= kProcFaders && for_panel && reply.items[0].value) {
            // A gain of 88 puts the knob at 1200 twips, and 100 at 12 x 30 + 1200 = 1560. The
            // change is raised even when the place is the same as before.
            display.ProcFaderLeft[static_cast<size_t>(fader)] = ProcFaderLeftOf(*reply.items[0].value);
            events_.Raise(kDeviceKindProcAmp, shown, FaderChange(fader));
        }
        return;
    }
    StoreSetting(tag, *f.unit, reply);
}

void ProcReplyDecoder::StoreSetting(int tag, int unit, const ProcSettingReply& reply) {
    const auto running = downloads_.find(tag);
    const bool counted = running != downloads_.end();
    if (tag >= kProcTagEditorSlot1 && tag <= kProcTagEditorSlot1 + 1) {
        // The editor's slot takes its answers for as long as it hands its settings, an answer
        // that comes after the download's last step too; the decoder's own copy only while the
        // download runs.
        const auto read = download_units_.find(tag);
        // A recorded unit of 0, or no record, lets answers from any unit through; a refused answer
        // is not counted either.
        if (read != download_units_.end() && read->second != 0 && read->second != unit) return;
        ProcSettingValues* target = site_.EventProcSettings(tag);
        // With no editor copy and no running download, the answer has nowhere to go.
        if (!target && !counted) return;
        if (!target) target = &EventProcSettings[static_cast<size_t>(tag)];
        for (const auto& item : reply.items)
            if (item.value) At(*target, item.setting) = *item.value;
    } else if (tag > kProcTagStoreDefaultBase && tag <= kProcTagStoreDefaultBase + kProcUnitCount) {
        if (!counted) return;
        // The tag alone names the unit stored for: tag 13 gives unit 3.
        const int stored = tag - kProcTagStoreDefaultBase;
        for (const auto& item : reply.items)
            if (item.value) SetProcDefault(units_, stored, item.setting, *item.value);
    } else {
        // The tags of scheduled actions' writes, 27 and up, end here, so their answers change no
        // setting.
        return;
    }
    // Counts replies, not settings: a delay reply with two values adds 1, so 17 reads answered
    // once each make 17. A reply whose value was missing counts too.
    if (counted) ++running->second;
}

}  // namespace qvx
