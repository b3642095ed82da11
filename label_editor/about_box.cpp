/*
 * Builds a fixed dialog with the program's title, version and terms of use. The constructor places
 * the controls once and hooks up the events; from then on the terms link only toggles the window's
 * height. OK and the loss of activation both unload the window.
 */
#include "label_editor/about_box.h"

#include "forms/forms_pictures.h"

namespace tessary {

// The CR LF pairs break the lines in the multi-line text box. Neighbouring literals join without a
// break, so the blank at the end of a piece keeps the words apart.
const char* const kTermsOfUse =
    "Terms of use\r\n"
    "\r\n"
    "This program edits the router source and destination label lists of the ingest station. "
    "It is licensed for use with the station it was delivered with, at the site named in the "
    "delivery.\r\n"
    "\r\n"
    "The label lists it writes are read by the station at its next start. Check the lists in the "
    "station's router panel after every change before they are used on air.\r\n"
    "\r\n"
    "The program is provided as it is, without warranty of any kind. The maker is not liable for "
    "any loss or damage arising from its use, including loss of air time or of recorded "
    "material.\r\n"
    "\r\n"
    "Copying, changing or passing on the program to third parties needs the maker's written "
    "consent.";

frmAbout::frmAbout(LabelEditor& editor) : Form(editor.desktop(), "frmAbout") {
    SetCaption(std::string("About ") + kProgramTitle);
    SetBorderStyle(platform::BorderStyle::FixedDialog);
    SetMinButton(false);
    SetMaxButton(false);
    SetShowInTaskbar(false);
    SetStartPosition(platform::StartPosition::CenterScreen);
    Move(0, 0, 5760, kShortHeight);

    imgLogo.SetPicture(platform::kPicLabelEditorLogo);
    imgLogo.SetStretch(true);
    imgLogo.Move(240, 240, 1800, 720);
    lblTitle.SetCaption(kProgramTitle);
    lblTitle.Move(2160, 240, 3360, 495);
    platform::Font title = lblTitle.Font();
    title.size = 10;
    title.bold = true;
    lblTitle.SetFont(title);
    lblVersion.SetCaption(std::string("Version ") + kVersionText);
    lblVersion.Move(2160, 735, 3360, 255);
    lblCopyright.SetCaption("Router source and destination labels for the ingest station.");
    lblCopyright.Move(240, 1140, 5280, 495);

    // The link that uncovers the terms below the short window.
    lblTerms.Move(240, 1800, 2400, 255);
    lblTerms.SetForeColor(platform::kBlue);
    platform::Font link = lblTerms.Font();
    link.underline = true;
    lblTerms.SetFont(link);
    lblTerms.SetMousePointer(platform::kPointerHand);
    cmdOK.Move(4200, 1800, 1215, 375);
    // Default and Cancel together let both Enter and Escape press OK.
    cmdOK.SetDefault(true);
    cmdOK.SetCancel(true);

    txtTerms.SetMultiLine(true);
    txtTerms.SetScrollBars(2);
    txtTerms.SetLocked(true);
    txtTerms.SetText(kTermsOfUse);
    txtTerms.Move(240, 2880, 5160, 2400);

    lblTerms.OnClick = [this] { lblTerms_Click(); };
    cmdOK.OnClick = [this] { Unload(); };
    // A click into the main window (or anywhere else) closes the box.
    OnDeactivate = [this] { Unload(); };
    // The editor keeps one form object for its whole run, so a height left tall by the last
    // showing is put back here.
    OnLoad = [this] { SetHeight(kShortHeight); };
}

void frmAbout::lblTerms_Click() {
    // The height itself is the state: 3200 is below 3500 and becomes 5865, and 5865 goes back to
    // 3200. The two constants must stay on either side of 3500.
    SetHeight(Height() >= 3500 ? kShortHeight : kTallHeight);
}

}  // namespace tessary
