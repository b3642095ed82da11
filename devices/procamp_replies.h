// What the station does with a processing amplifier's answers (every datagram from the address of
// the unit it names, whether it answers the frame in flight or comes late): display rows and the lamp block are kept and drawn on the panel when
// they come from the unit it shows and differ from what it shows; gain values read by the panel
// move its faders; setting values read by a download go to the download's target, chosen by the
// requester tag: 1..2 the event editor's working copy of proc slot 1..2, 11..26 the stored
// defaults of unit 1..16. A setting value is taken only while the download of its tag runs, so a
// late answer never rewrites stored defaults after the operator has left the dialog.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>

#include "core/settings.h"
#include "devices/device_frame.h"
#include "devices/procamp_protocol.h"

namespace qvx {

// The panel as the decoder draws on it.
class ProcPanelDrawing {
public:
    virtual ~ProcPanelDrawing() = default;
    // Paints row 1..4 of ProcDisplayText.
    virtual void DrawProcDisplayRow(int row) = 0;
    // Lights the lamps and key lights of a lamp block.
    virtual void ShowProcLamps(const std::string& block) = 0;
    // Moves fader 1..4's knob to a left edge in twips.
    virtual void SetFaderLeft(int fader, int left) = 0;
};

// The unit's display and lamps as last received and as last drawn on the panel.
struct ProcDisplayCache {
    std::array<std::string, proc::kDisplayRows + 1> ProcDisplayText;    // rows 1..4
    std::array<std::string, proc::kDisplayRows + 1> ProcDisplayShown;
    std::string ProcLedBits;
    std::string ProcLedShown;
};

// The stored default of one setting of a unit (a field of ProcUnitSettings), in the form the
// unit's replies and the event settings use: an on/off setting (Kelvo link, noise reduction,
// video AGC, Brevo sync) is -1 or 0 there and a bool in the settings.
int16_t ProcDefault(const ProcUnitSettings& units, int unit, ProcSetting setting);
void SetProcDefault(ProcUnitSettings& units, int unit, ProcSetting setting, int16_t value);

// The fader's knob edge for a gain value: (v - 88) x 30 + 1200 twips.
inline int ProcFaderLeftOf(int value) { return (value - 88) * 30 + 1200; }

class ProcReplyDecoder {
public:
    explicit ProcReplyDecoder(ProcUnitSettings& units);

    void Decode(const DeviceFrameView& frame);

    // The panel: the unit it shows (0 none) and where it draws.
    std::function<int()> panel_unit;
    ProcPanelDrawing* panel = nullptr;

    ProcDisplayCache display;

    // --- Downloads -------------------------------------------------------------------------------
    // A download of tag starts (its reply count back to 0) or ends. While it runs, setting replies
    // carrying its tag are stored and counted.
    void BeginDownload(int tag);
    void EndDownload(int tag);
    bool DownloadRunning(int tag) const;
    int ProcDownloadReplies(int tag) const;

    // The event editor's working copy of the settings of proc slots 1..2 (EventProcSettings).
    // The editor may hand its own table; until then the decoder keeps one.
    std::function<ProcSettingValues*(int slot)> event_proc_settings;
    std::array<ProcSettingValues, 3> EventProcSettings{};

private:
    void StoreSetting(int tag, const ProcSettingReply& reply);

    ProcUnitSettings& units_;
    std::map<int, int> downloads_;   // running downloads: tag -> replies counted
};

}  // namespace qvx
