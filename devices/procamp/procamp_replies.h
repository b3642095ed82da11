// What the station does with a processing amplifier's answers (every datagram from the address of
// the unit it names, whether it answers the frame in flight or comes late): display rows and the
// lamp block are kept, and become what the panel shows when they come from the unit it shows and
// differ from what it shows; gain values read by the panel become its faders' places. Each of
// those raises its change for the unit on Events(), where the panel listens. Setting values read
// by a download go to the download's target, chosen by the
// requester tag: 1..2 the event editor's working copy of proc slot 1..2, 11..26 the stored
// defaults of unit 1..16. A stored default is taken only while the download of its tag runs, so a
// late answer never rewrites stored defaults after the operator has left the dialog; the editor's
// slot takes its answers, late ones too, for as long as the editor hands its settings.
#pragma once

#include <array>
#include <map>
#include <string>

#include "core/settings.h"
#include "device_link/device_events.h"
#include "device_link/device_frame.h"
#include "devices/procamp/procamp_link.h"
#include "devices/procamp/procamp_protocol.h"

namespace qvx {

// The unit's display and lamps as last received and as the panel shows them, and the faders'
// places the panel's unit read back last.
struct ProcDisplayCache {
    std::array<std::string, proc::kDisplayRows + 1> ProcDisplayText;    // rows 1..4
    std::array<std::string, proc::kDisplayRows + 1> ProcDisplayShown;
    std::string ProcLedBits;
    std::string ProcLedShown;
    std::array<int, kProcFaders + 1> ProcFaderLeft{};                   // faders 1..4, twips
};

// What the decoder asks of the station. Played by the processing-amplifier subsystem.
class ProcReplySite {
public:
    // The unit shown on the panel, 0 when no panel.
    virtual int ProcPanelUnit() const = 0;
    // The event editor's working copy of the settings of proc slot 1..2 (EventProcSettings), or
    // nullptr while no editor hands its own: the decoder keeps one until then.
    virtual ProcSettingValues* EventProcSettings(int /*slot*/) { return nullptr; }

protected:
    ~ProcReplySite() = default;
};

// The stored default of one setting of a unit (a field of ProcUnitSettings), in the form the
// unit's replies and the event settings use: an on/off setting (Kelvo link, noise reduction,
// video AGC, Brevo sync) is -1 or 0 there and a bool in the settings.
int16_t ProcDefault(const ProcUnitSettings& units, int unit, ProcSetting setting);
void SetProcDefault(ProcUnitSettings& units, int unit, ProcSetting setting, int16_t value);

// The fader's knob edge for a gain value: (v - 88) x 30 + 1200 twips.
inline int ProcFaderLeftOf(int value) { return (value - 88) * 30 + 1200; }

class ProcReplyDecoder final : public ProcAnswers {
public:
    ProcReplyDecoder(ProcUnitSettings& units, ProcReplySite& site);

    void Decode(const DeviceFrameView& frame);
    // Every answer the sender takes from a unit.
    void ProcAnswer(int /*card*/, const DeviceFrameView& frame) override { Decode(frame); }

    ProcDisplayCache display;

    // The changes of the panel's unit: DisplayRowChange(row), Lamps and FaderChange(fader), each raised once
    // the cache holds what the panel is to show.
    DeviceEvents& Events() { return events_; }

    // --- Downloads -------------------------------------------------------------------------------
    // A download of tag starts (its reply count back to 0) or ends. While it runs, setting replies
    // carrying its tag are stored and counted. An editor slot's download reads `unit` (0: any):
    // its slot takes the answers of that unit only, also late ones after its end, so that a slow
    // unit's answers to an earlier download never land in a slot read from another unit since.
    void BeginDownload(int tag, int unit = 0);
    void EndDownload(int tag);
    bool DownloadRunning(int tag) const;
    int ProcDownloadReplies(int tag) const;

    // The decoder's own working copy of the settings of proc slots 1..2, used while the site
    // hands none.
    std::array<ProcSettingValues, 3> EventProcSettings{};

private:
    void StoreSetting(int tag, int unit, const ProcSettingReply& reply);

    ProcUnitSettings& units_;
    ProcReplySite& site_;
    DeviceEvents events_;
    std::map<int, int> downloads_;   // running downloads: tag -> replies counted
    std::map<int, int> download_units_;   // tag -> the unit its last download read (0: any)
};

}  // namespace qvx
