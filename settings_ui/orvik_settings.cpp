#include "settings_ui/orvik_settings.h"

#include <vector>

#include "core/text_utils.h"
#include "settings_ui/settings_dialogs.h"
#include "station/dialog_windows.h"
#include "station/main_window.h"
#include "station/station.h"

namespace qvx {

frmSetOrvik::frmSetOrvik(Station& station)
    : platform::Form(station.desktop(), "frmSetOrvik"), st_(station) {
    SetCaption("Orvik Settings");
    SetBorderStyle(platform::BorderStyle::FixedDialog);
    SetMinButton(false);
    SetMaxButton(false);
    SetShowInTaskbar(false);
    SetStartPosition(platform::StartPosition::CenterScreen);
    SetClientSize(4680, 2880);

    Frame1.Move(120, 120, 4440, 2040);
    for (int n = 1; n <= 4; ++n) {
        const int top = 360 + (n - 1) * 420;
        lblUF(n).Move(240, top + 45, 1560, 255);
        txtUF(n).Move(1920, top, 2280, 315);
        txtUF(n).SetMaxLength(15);
    }
    cmdOK.Move(2040, 2340, 1215, 375);
    cmdOK.SetDefault(true);
    cmdCancel.Move(3345, 2340, 1215, 375);
    cmdCancel.SetCancel(true);

    OnLoad = [this] { Form_Load(); };
    CloseOnDeactivate(*this);
    cmdOK.OnClick = [this] { cmdOK_Click(); };
    cmdCancel.OnClick = [this] { Unload(); };
}

void frmSetOrvik::Form_Load() {
    Frame1.SetCaption(st_.Text(708));
    for (int n = 1; n <= 4; ++n) {
        lblUF(n).SetCaption(st_.Text(707) + " #" + std::to_string(n));
        txtUF(n).SetText(st_.settings().general.UserFieldTitles[static_cast<size_t>(n)]);
    }
}

void frmSetOrvik::cmdOK_Click() {
    auto& titles = st_.settings().general.UserFieldTitles;
    const auto before = titles;
    for (int n = 1; n <= 4; ++n) titles[static_cast<size_t>(n)] = std::string(Trim(txtUF(n).Text()));
    if (!SaveStationSettings(st_)) {
        titles = before;
        return;
    }
    for (SettingsListener* l : std::vector(st_.dialogs().SettingsListeners())) l->UserFieldTitlesChanged();
    st_.main_window().SetSearchItemCaptions();
    Unload();
}

}  // namespace qvx
