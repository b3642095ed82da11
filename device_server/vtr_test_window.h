// The tape-deck test window: the 16 VTR IDs with the last time each deck reported, and play and
// stop sent to a deck directly, without a station. It closes as soon as another window of the
// device server becomes the active one.
#pragma once

#include "forms/forms.h"
#include "platform/timer.h"

namespace brindle {

class DeviceServer;

class frmVTRSTAT : public platform::Form {
public:
    explicit frmVTRSTAT(DeviceServer& server);

    platform::ControlArray<platform::Label> lblVTR{*this, "lblVTR", 1, 16};
    platform::ControlArray<platform::Label> lblTC{*this, "lblTC", 1, 16};
    platform::ControlArray<platform::CommandButton> cmdPLAY{*this, "cmdPLAY", 1, 16};
    platform::ControlArray<platform::CommandButton> cmdSTOP{*this, "cmdSTOP", 1, 16};
    platform::CommandButton cmdOK{*this, "cmdOK"};
    platform::Timer timeVTR;   // 100 ms: the time labels

    void timeVTR_Timer();

private:
    DeviceServer& ds_;
};

}  // namespace brindle
