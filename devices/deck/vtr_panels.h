// The tape-deck panels of the station (frmVTR, up to 8 at once) and what they share: the record
// gesture's held left button, the knob's block, jog steps and position, each panel's knob mode,
// the refresh after the VTR settings were saved. Owned by the device link subsystem. The panels
// follow the decks' changes on the link's DeviceEvents: each change goes to the panels whose slot
// shows the deck then (a slot's deck may change under its panel: a layout, the hand-over).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/timecode.h"
#include "device_link/device_link.h"
#include "device_link/device_roles.h"

namespace qvx {

class Station;
class DeviceWindowSite;
struct Settings;
class frmVTR;

class VtrPanels : public VtrSettingsFollowers, private DeviceObserver {
public:
    VtrPanels(Station& st, DeviceWindowSite& device_link);
    ~VtrPanels();
    VtrPanels(const VtrPanels&) = delete;
    VtrPanels& operator=(const VtrPanels&) = delete;

    Station& station() { return st_; }
    DeviceWindowSite& device_link() { return dl_; }

    // The panel of view 1..8 (VtrViews), nullptr when the slot holds none.
    frmVTR* Panel(int view) const;
    // VTRViewSelection of view 1..8.
    int Selection(int view) const;
    void SetSelection(int view, int vtr);
    // The deck's time code (VTRTimecode), status and whether it stopped answering.
    const qvx::Timecode& Timecode(int vtr) const;
    const VTRStatus& Status(int vtr) const;
    bool NotResponding(int vtr) const;
    // The deck's last command that its device server refused or never took (an empty message
    // while none was lost), and the station's clock to tell how long ago.
    const LostCommand& LastLost(int vtr) const;
    int64_t NowMs() const;
    // The deck's label (VTRLabel), "" outside 1..16.
    const std::string& Label(int vtr) const;
    bool KeyLocked(int vtr) const;
    // The settings as the panels read them (fonts, pre-rolls).
    const Settings& settings() const;
    // The frame counting of the station's servers, for the panels' time-code arithmetic.
    bool StationVideoPal() const;

    // Every block of a panel: kind VTR, the deck, request tag 0.
    void Send(int vtr, std::string_view block);
    // Cues `vtr` `offset` from where it stands (a frame step, the pre-roll); a deck without time
    // code, or one that stopped answering, is sent nothing.
    void CueFromHere(int vtr, const std::string& offset, TimecodeOp op);
    // The deck's pre-roll setting as a cue offset ("00:00:05;00" when none is set).
    std::string PreRoll(int vtr) const;
    // A digitizing view for `vtr` with the marks: through the digitizing views' role, or the
    // station's view windows (the next digitizing view that starts takes the deck, even when none
    // is free now).
    void OpenDigitizing(int vtr, const qvx::Timecode& mark_in, const qvx::Timecode& mark_out);

    // The VTR settings were saved: every open panel shows the new labels, combo list and key lamp
    // at its next warning tick (VTRViewSettingsChanged of every slot 0..8).
    void VtrSettingsSaved() override { VTRViewSettingsChanged.fill(true); }

    // The knob's last accepted angle, one value for every knob of the station (channel panels,
    // QC view, VTR panels): the VTR panels keep their own until the channel panels share theirs.
    int& KnobLastAngle() { return *knob_last_angle_; }
    void ShareKnobLastAngle(int* angle) { knob_last_angle_ = angle ? angle : &own_knob_last_angle_; }

    // --- Shared by all VTR panels ---------------------------------------------------------------
    // The left button is held on a Rec button: the view whose button it is (0: none). Only that
    // panel's right press records.
    int VTRRecordLeftHeld = 0;
    std::string VTRKnobCommand;
    int VTRJogSpeed = 0;
    int VTRKnobPosition = 1;
    std::array<int16_t, kDeviceViewSlots + 1> VTRViewKnobMode{};
    std::array<bool, kDeviceViewSlots + 1> VTRViewSettingsChanged{};

private:
    void DeviceChanged(int kind, int vtr, DeviceChange what) override;

    Station& st_;
    DeviceWindowSite& dl_;
    int own_knob_last_angle_ = 180;
    int* knob_last_angle_ = &own_knob_last_angle_;
};

}  // namespace qvx
