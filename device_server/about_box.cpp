/*
 * Builds the about window in its constructor: places the controls, fills in the terms and wires
 * the events. Loading sets the short height and the version, a click on lblLicense switches
 * between the two heights, and the button or a loss of activation unloads the window. The terms
 * box is there at either height; the window's height decides how much of it shows.
 */
#include "device_server/about_box.h"

#include "device_server/device_server.h"
#include "forms/forms_pictures.h"

namespace brindle {

const char* const kDeviceServerTerms =
    "Terms of use\r\n"
    "\r\n"
    "This device server connects the tape decks and routers of an ingest station to the "
    "station's network. It is licensed for use with the station it was delivered with, at the "
    "site named in the delivery.\r\n"
    "\r\n"
    "While the device server is stopped the stations cannot reach the equipment connected to it. "
    "Stop it only when no recording, playout or router take depends on that equipment.\r\n"
    "\r\n"
    "The program is provided as it is, without warranty of any kind. The maker is not liable for "
    "any loss or damage arising from its use, including loss of air time or of recorded "
    "material.\r\n"
    "\r\n"
    "Copying, changing or passing on the program to third parties needs the maker's written "
    "consent.";

frmAbout::frmAbout(DeviceServer& server) : platform::Form(server.desktop(), "frmAbout") {
    SetCaption("About");
    SetBorderStyle(platform::BorderStyle::FixedDialog);
    SetMinButton(false);
    SetMaxButton(false);
    SetShowInTaskbar(false);
    SetStartPosition(platform::StartPosition::CenterScreen);
    Move(0, 0, 6645, kShortHeight);
    // Read after Move, since the inner width follows from the window's size; the controls below
    // are laid out from it.
    const int w = ScaleWidth();

    imgLogo.SetPicture(platform::kPicDeviceServerLogo);
    imgLogo.SetStretch(true);
    imgLogo.Move(240, 120, 1800, 720);
    Command1.Move(w - 1215 - 240, 120, 1215, 375);
    Command1.SetDefault(true);
    Command1.SetCancel(true);

    platform::Font large = lblProduct.Font();
    large.size = 12;
    large.bold = true;
    lblProduct.SetFont(large);
    lblProduct.SetWordWrap(false);
    lblProduct.Move(240, 960, 3600, 360);
    lblVersion.SetFont(large);
    lblVersion.SetForeColor(platform::kBlue);
    lblVersion.Move(3840, 960, 1200, 360);
    lblSubject.Move(240, 1320, w - 480, 255);
    lblSubject.SetWordWrap(false);
    lblLicense.SetForeColor(platform::kBlue);
    platform::Font link = lblLicense.Font();
    link.underline = true;
    lblLicense.SetFont(link);
    lblLicense.SetMousePointer(platform::kPointerHand);
    // The link opens the next line: the sentence before it takes the window's whole width.
    lblLicense.Move(240, 1575, 720, 255);
    lblAgree.Move(240, 1875, w - 480, 255);

    txtTerms.SetMultiLine(true);
    txtTerms.SetScrollBars(2);
    txtTerms.SetLocked(true);
    txtTerms.SetText(kDeviceServerTerms);
    // Runs from 2640 to 5280, so the short height of 3090 cuts it off while the tall 5865 reaches
    // past its end.
    txtTerms.Move(240, 2640, w - 480, 2640);

    // Set at each load rather than once in the constructor, so a window left tall opens short
    // again.
    OnLoad = [this] {
        SetHeight(kShortHeight);
        lblVersion.SetCaption(std::to_string(DeviceServerVersion::kMajor) + "." +
                              std::to_string(DeviceServerVersion::kMinor));
    };
    lblLicense.OnClick = [this] { lblLicense_Click(); };
    Command1.OnClick = [this] { Unload(); };
    OnDeactivate = [this] { Unload(); };
}

// 3500 only has to lie between the two heights: 3090 is below it and grows to 5865, 5865 is above
// it and goes back to 3090.
void frmAbout::lblLicense_Click() { SetHeight(Height() >= 3500 ? kShortHeight : kTallHeight); }

}  // namespace brindle
