// What the channel panels share with a window that drives a channel beside them with a knob and a
// soft menu of its own (the QC view): the knob state every knob of the station turns (one knob
// design, one last angle) and the soft menu's hand-over. Played by the channel panels; a window
// that finds no player keeps its own knob state and hands nothing over.
#pragma once

#include "core/subsystem_roles.h"

namespace qvx {

struct KnobShared;
struct ChannelMenuHandOver;

class ChannelPanelShares : public SubsystemRole {
public:
    virtual KnobShared& SharedKnob() = 0;
    virtual ChannelMenuHandOver& MenuHandOver() = 0;
};

}  // namespace qvx
