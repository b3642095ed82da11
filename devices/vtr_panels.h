// The tape-deck panels of the station (frmVTR, up to 8 at once) and what they share: the record
// gesture's held left button, the knob's block, jog steps and position, each panel's knob mode,
// the refresh after the VTR settings were saved, and the hooks to the Fast Cue dialog and the
// digitizing views. Owned by the device link subsystem, which paints the panels from the decks'
// replies through it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "devices/device_link.h"

namespace qvx {

class Station;
class DeviceLinkSubsystem;
class frmVTR;

// What the VTR panels hand to the windows other subsystems own.
struct VtrPanelHooks {
    // The Fast Cue dialog, cueing tape deck `vtr` (not a server channel), shown with the focus.
    std::function<void(int vtr)> open_fast_cue;
    // A digitizing view on deck `vtr` with the panel's marks (trimmed), in the first free slot.
    // False when all eight are open: the next digitizing view that starts takes the deck. Unset,
    // the station's view windows open the view through their hand-over.
    std::function<bool(int vtr, const std::string& mark_in, const std::string& mark_out)> open_digitizing_view;
};

class VtrPanels {
public:
    VtrPanels(Station& st, DeviceLinkSubsystem& device_link);
    ~VtrPanels();
    VtrPanels(const VtrPanels&) = delete;
    VtrPanels& operator=(const VtrPanels&) = delete;

    Station& station() { return st_; }
    DeviceLinkSubsystem& device_link() { return dl_; }
    VtrPanelHooks& hooks() { return hooks_; }

    // The panel of view 1..8 (VtrViews), nullptr when the slot holds none.
    frmVTR* Panel(int view) const;
    // VTRViewSelection of view 1..8.
    int Selection(int view) const;
    void SetSelection(int view, int vtr);
    // The deck's time code (VTRTimecode), status and whether it stopped answering.
    const std::string& Timecode(int vtr) const;
    const VTRStatus& Status(int vtr) const;
    bool NotResponding(int vtr) const;
    // The deck's label (VTRLabel), "" outside 1..16.
    const std::string& Label(int vtr) const;
    bool KeyLocked(int vtr) const;

    // Every block of a panel: kind VTR, the deck, request tag 0.
    void Send(int vtr, std::string_view block);

    // The VTR settings were saved: every open panel shows the new labels, combo list and key lamp
    // at its next warning tick (VTRViewSettingsChanged of every slot 0..8).
    void VtrSettingsSaved() { VTRViewSettingsChanged.fill(true); }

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
    void PaintPanel(int view, int vtr);
    void PanelTime(int view, const std::string& timecode);
    void Responding(int vtr, bool responding);

    Station& st_;
    DeviceLinkSubsystem& dl_;
    VtrPanelHooks hooks_;
    int own_knob_last_angle_ = 180;
    int* knob_last_angle_ = &own_knob_last_angle_;
    std::function<void(int, int)> next_paint_;
    std::function<void(int, const std::string&)> next_time_;
    std::function<void(int, bool)> next_responding_;
};

}  // namespace qvx
