/*
 * Lays the about box out once, in the constructor, and fills in the version and the station's
 * texts at load, so they are shown as they stand then. The licence text is in its box from the
 * start; a click on the link label merely switches the form between two heights that cut the box
 * off or leave it in view. OK and loss of activation both end in Unload.
 */
#include "station/about_box.h"

#include "forms/forms_pictures.h"
#include "station/station.h"

namespace qvx {

const char* const kLicenceAgreement =
    "SOFTWARE LICENCE AGREEMENT\r\n"
    "\r\n"
    "This ingest station software is licensed, not sold, for use on the station it was delivered "
    "with, at the site named in the delivery. The licence covers the station program, the device "
    "server and the router label editor.\r\n"
    "\r\n"
    "You may not copy, change, translate or pass on the software, or take it apart to learn how "
    "it is made, except as the law allows despite this agreement.\r\n"
    "\r\n"
    "The software is provided as it is. The maker gives no warranty that it is free of faults or "
    "that it suits a particular purpose, and is not liable for any loss or damage arising from "
    "its use, including lost air time and lost or damaged recordings. Check every schedule and "
    "every recording before it goes on air.\r\n"
    "\r\n"
    "The licence ends when you break its terms; you must then stop using the software and "
    "remove every copy of it.";

frmAbout::frmAbout(Station& station) : platform::Form(station.desktop(), "frmAbout"), st_(station) {
    SetCaption("About");
    SetBorderStyle(platform::BorderStyle::FixedDialog);
    SetMinButton(false);
    SetMaxButton(false);
    SetShowInTaskbar(false);
    SetStartPosition(platform::StartPosition::CenterScreen);
    Move(0, 0, 6000, kShortHeight);

    imgLogo.SetPicture(platform::kPicStationLogo);
    imgLogo.SetStretch(true);
    imgLogo.Move(240, 240, 960, 960);
    lblTitle.Move(1440, 240, 4320, 495);
    platform::Font f = lblTitle.Font();
    f.size = 11;
    f.bold = true;
    lblTitle.SetFont(f);
    lblV.Move(1440, 780, 2160, 255);
    lblVERSION.Move(3600, 780, 1440, 255);
    Label3(1).SetCaption("This product is protected by copyright law and international treaties.");
    Label3(1).Move(240, 1380, 5400, 495);
    Label3(2).SetCaption("Use of this product is subject to the terms of its");
    Label3(2).Move(240, 2040, 3720, 255);
    Label3(3).SetCaption("license.");
    Label3(3).Move(3960, 2040, 900, 255);
    Label3(3).SetForeColor(platform::kBlue);
    platform::Font link = Label3(3).Font();
    link.underline = true;
    Label3(3).SetFont(link);
    Label3(3).SetMousePointer(platform::kPointerHand);
    Command1.Move(4440, 2400, 1215, 375);
    // Default and Cancel together let both Enter and Escape close the box.
    Command1.SetDefault(true);
    Command1.SetCancel(true);
    txtLIC.SetMultiLine(true);
    txtLIC.SetScrollBars(2);
    txtLIC.SetLocked(true);
    txtLIC.SetText(kLicenceAgreement);
    // The box ends at 3120 + 2640 = 5760 twips, within kTallHeight (6300) but beyond kShortHeight
    // (3460).
    txtLIC.Move(240, 3120, 5400, 2640);

    OnLoad = [this] {
        // Back to the short height, so that a box closed with the licence in view opens again
        // without it.
        SetHeight(kShortHeight);
        lblVERSION.SetCaption(StationVersionText());
        lblV.SetCaption(st_.Text(755));
        lblTitle.SetCaption(st_.Text(674));
    };
    // The three labels are all wired, with the index captured by value because i is gone once the
    // wiring is done; Label3_Click picks out the link.
    Label3.WireEach([this](int i, platform::Label& l) { l.OnClick = [this, i] { Label3_Click(i); }; });
    Command1.OnClick = [this] { Unload(); };
    OnDeactivate = [this] { Unload(); };
}

void frmAbout::Open() {
    Show();
    Activate();
}

void frmAbout::Label3_Click(int index) {
    if (index != 3) return;
    // The limit 3500 has to stay between the two heights for the click to toggle: 3460 is below it
    // and grows to 6300, 6300 is above it and shrinks to 3460.
    SetHeight(Height() >= 3500 ? kShortHeight : kTallHeight);
}

}  // namespace qvx
