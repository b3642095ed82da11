// The about box: the program's title and version, and the terms of use that a link uncovers. It
// is a window of its own beside the main window and closes as soon as it loses the activation.
#pragma once

#include "forms/forms.h"
#include "label_editor/label_editor.h"

namespace tessary {

class frmAbout : public platform::Form {
public:
    explicit frmAbout(LabelEditor& editor);

    static constexpr int kShortHeight = 3200;   // twips, the terms hidden
    static constexpr int kTallHeight = 5865;    // the terms shown

    platform::Image imgLogo{*this, "imgLogo"};
    platform::Label lblTitle{*this, "lblTitle"};
    platform::Label lblVersion{*this, "lblVersion"};
    platform::Label lblCopyright{*this, "lblCopyright"};
    platform::Label lblTerms{*this, "lblTerms", "Terms of use"};
    platform::CommandButton cmdOK{*this, "cmdOK", "OK"};
    platform::TextBox txtTerms{*this, "txtTerms"};

private:
    void lblTerms_Click();
};

// The terms-of-use text of the about box.
extern const char* const kTermsOfUse;

}  // namespace tessary
