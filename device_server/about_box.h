// The device server's about box: its version and the terms of use, which the "license." link
// uncovers below the short window. It closes when it loses the activation.
#pragma once

#include "forms/forms.h"

namespace brindle {

class DeviceServer;

class frmAbout : public platform::Form {
public:
    explicit frmAbout(DeviceServer& server);

    static constexpr int kShortHeight = 3090;   // twips: the terms hidden
    static constexpr int kTallHeight = 5865;    // the terms shown

    platform::Image imgLogo{*this, "imgLogo"};
    platform::Label lblProduct{*this, "lblProduct", "[Device Server] Version:"};
    platform::Label lblVersion{*this, "lblVersion"};
    platform::Label lblSubject{*this, "lblSubject",
                               "This software is subject to the license agreement set forth in the"};
    platform::Label lblLicense{*this, "lblLicense", "license."};
    platform::Label lblAgree{*this, "lblAgree", "Please read and agree to all terms before using this software."};
    platform::TextBox txtTerms{*this, "txtTerms"};
    platform::CommandButton Command1{*this, "Command1", "OK"};

    void lblLicense_Click();
};

extern const char* const kDeviceServerTerms;

}  // namespace brindle
