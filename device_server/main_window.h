// The device server's main window.
#pragma once

#include "platform/forms.h"

namespace brindle {

class DeviceServer;

class frmMain : public platform::Form {
public:
    explicit frmMain(DeviceServer& server);
    DeviceServer& server() const { return ds_; }

private:
    DeviceServer& ds_;
};

}  // namespace brindle
