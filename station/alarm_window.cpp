/*
 * Gives the alarm and problem windows their common look and runs the alarm window from load to
 * unload. Loading starts the beep timer for an audible alarm and enters a request for the
 * configured output in the station's run state. Unloading stops the beeps and calls AlarmClosed
 * only when no other window of the two kinds is loaded.
 */
#include "station/alarm_window.h"

#include "forms/forms_pictures.h"
#include "platform/services.h"
#include "station/station.h"

namespace qvx {

void LayOutRedBox(platform::Form& form, platform::Label& title, platform::Label& message,
                  platform::CommandButton& ok, const RedBoxLayout& layout) {
    form.SetBorderStyle(platform::BorderStyle::FixedDialog);
    form.SetMinButton(false);
    form.SetMaxButton(false);
    form.SetStartPosition(platform::StartPosition::CenterScreen);
    form.Move(0, 0, layout.width, layout.height);
    form.SetBackColor(platform::kRed);

    title.Move(240, 120, layout.width - 600, 495);
    title.SetAlignment(platform::Alignment::Center);
    title.SetTransparent(true);
    title.SetForeColor(platform::kWhite);
    platform::Font f = title.Font();
    f.size = 14;
    f.bold = true;
    title.SetFont(f);
    message.Move(240, 720, layout.width - 600, layout.message_height);
    message.SetAlignment(platform::Alignment::Center);
    message.SetBackColor(platform::kWhite);
    ok.Move(layout.ok_left, layout.ok_top, 1215, 375);
    ok.SetDefault(true);
}

bool AlarmOutputWindowOpen(const platform::Desktop& desktop, const platform::Form* closing) {
    // Windows are told apart by name alone, so renaming either form means changing this test too.
    for (const platform::Form* f : desktop.LoadedForms())
        if (f != closing && (f->Name() == "frmALARM" || f->Name() == "frmPROBLEM")) return true;
    return false;
}

// timeAlarm is declared before st_ and so is built first; it has to take its loop from the
// parameter.
frmALARM::frmALARM(Station& station, std::string text, bool audible)
    : platform::Form(station.desktop(), "frmALARM"),
      timeAlarm(station.loop(), 1000, false),
      st_(station),
      text_(std::move(text)),
      audible_(audible) {
    SetCaption(st_.Text(469));
    LayOutRedBox(*this, lblTITLE, lblMSG, cmdOK, {6000, 3000, 1095, 2280, 1980});

    OnLoad = [this] {
        cmdOK.SetCaption(st_.Text(182));
        lblTITLE.SetCaption(st_.Text(469));
        lblMSG.SetCaption(text_);
        timeAlarm.SetEnabled(audible_);
        // Slot 0 is cleared before the request is set because output 0 uses that same slot: the
        // other order would wipe its 2. With channel 3, slot 0 becomes 0 and slot 3 becomes 2. A
        // channel outside 0..4 requests nothing; a negative one would turn into a huge index in
        // the cast.
        st_.run.AlarmBoxRequests[0] = 0;
        const int16_t out = st_.settings().features.AlarmBoxChannel;
        if (out >= 0 && out <= 4) st_.run.AlarmBoxRequests[static_cast<size_t>(out)] = 2;
    };
    timeAlarm.OnTimer = [this] { st_.services().Beep(); };
    cmdOK.OnClick = [this] { Unload(); };
    lblMSG.OnMouseDown = [this](int, int, int, int) { Activate(); };
    // Any close: the alarm-box output goes off once no alarm or problem window is left.
    OnUnload = [this](int&) {
        timeAlarm.SetEnabled(false);
        // Passing this form leaves it out of the search, so that it cannot take itself for another
        // open alarm.
        if (!AlarmOutputWindowOpen(st_.desktop(), this)) st_.AlarmClosed(this);
    };
}

frmALARM::~frmALARM() { timeAlarm.SetEnabled(false); }

}  // namespace qvx
