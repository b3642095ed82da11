// The about box frmAbout: the program's version and, behind the "license." link, the licence
// agreement. It closes with OK or as soon as another window of the station is chosen.
#pragma once

#include "forms/forms.h"
#include "forms/forms_controls.h"

namespace qvx {

class Station;

class frmAbout : public platform::Form {
public:
    explicit frmAbout(Station& station);

    static constexpr int kShortHeight = 3460;   // twips, the licence hidden
    static constexpr int kTallHeight = 6300;    // the licence shown

    // Opens the box (or brings it forward).
    void Open();

    platform::Image imgLogo{*this, "imgLogo"};
    platform::Label lblTitle{*this, "lblTitle"};
    platform::Label lblV{*this, "lblV"};
    platform::Label lblVERSION{*this, "lblVERSION"};
    platform::ControlArray<platform::Label> Label3{*this, "Label3", 1, 3};
    platform::CommandButton Command1{*this, "Command1", "OK"};
    platform::TextBox txtLIC{*this, "txtLIC"};

private:
    void Label3_Click(int index);
    Station& st_;
};

// The licence agreement shown in the about box.
extern const char* const kLicenceAgreement;

}  // namespace qvx
