#include "station/alarm_window.h"

#include "forms/forms_pictures.h"
#include "platform/services.h"
#include "station/station.h"

namespace qvx {

frmALARM::frmALARM(Station& station, std::string text, bool audible)
    : platform::Form(station.desktop(), "frmALARM"),
      timeAlarm(station.loop(), 1000, false),
      st_(station),
      text_(std::move(text)),
      audible_(audible) {
    SetCaption(st_.Text(469));
    SetBorderStyle(platform::BorderStyle::FixedDialog);
    SetMinButton(false);
    SetMaxButton(false);
    SetStartPosition(platform::StartPosition::CenterScreen);
    Move(0, 0, 6000, 3000);
    SetBackColor(platform::kRed);

    lblTITLE.Move(240, 120, 5400, 495);
    lblTITLE.SetAlignment(platform::Alignment::Center);
    lblTITLE.SetTransparent(true);
    lblTITLE.SetForeColor(platform::kWhite);
    platform::Font f = lblTITLE.Font();
    f.size = 14;
    f.bold = true;
    lblTITLE.SetFont(f);
    lblMSG.Move(240, 720, 5400, 1095);
    lblMSG.SetAlignment(platform::Alignment::Center);
    lblMSG.SetBackColor(platform::kWhite);
    cmdOK.Move(2280, 1980, 1215, 375);
    cmdOK.SetDefault(true);

    OnLoad = [this] {
        cmdOK.SetCaption(st_.Text(182));
        lblTITLE.SetCaption(st_.Text(469));
        lblMSG.SetCaption(text_);
        timeAlarm.SetEnabled(audible_);
        st_.run.AlarmBoxRequests[0] = 0;
        const int16_t out = st_.settings().features.AlarmBoxChannel;
        if (out >= 0 && out <= 4) st_.run.AlarmBoxRequests[static_cast<size_t>(out)] = 2;
    };
    timeAlarm.OnTimer = [this] { st_.services().Beep(); };
    cmdOK.OnClick = [this] { Unload(); };
    lblMSG.OnMouseDown = [this](int, int, int, int) { Activate(); };
    // Any close: the station switches the alarm-box output off once no alarm window is left.
    OnUnload = [this](int&) {
        timeAlarm.SetEnabled(false);
        st_.AlarmClosed(this);
    };
}

frmALARM::~frmALARM() { timeAlarm.SetEnabled(false); }

}  // namespace qvx
