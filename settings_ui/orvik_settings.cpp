/*
 * Edits four titles in a dialog that shares its layout with the network card settings. Loading
 * fills the boxes, Save passes their values to save_, and the callback then tells the open windows
 * and the menu.
 */
#include "settings_ui/orvik_settings.h"

#include <vector>

#include "core/text_utils.h"
#include "settings_ui/settings_dialogs.h"
#include "station/dialog_windows.h"
#include "station/station.h"

namespace qvx {

frmSetOrvik::frmSetOrvik(Station& station, const StationParts& parts)
    : platform::Form(station.desktop(), "frmSetOrvik"), st_(station), settings_(parts.settings) {
    SetCaption("Orvik Settings");
    LayoutFourBoxDialog(*this, Frame1, lblUF, txtUF, cmdOK, cmdCancel);

    OnLoad = [this] { Form_Load(); };
    CloseOnDeactivate(*this, box_depth_);
    cmdOK.OnClick = [this] { cmdOK_Click(); };
    cmdCancel.OnClick = [this] { Unload(); };
}

void frmSetOrvik::Form_Load() {
    Frame1.SetCaption(st_.Text(708));
    for (int n = 1; n <= 4; ++n) {
        lblUF(n).SetCaption(st_.Text(707) + " #" + std::to_string(n));
        txtUF(n).SetText(settings_.general.UserFieldTitles[static_cast<size_t>(n)]);
    }
}

void frmSetOrvik::cmdOK_Click() {
    if (save_.Running()) return;
    // Five entries for four boxes, since the titles count from 1.
    const std::array<std::string, 5> titles = FourBoxValues(settings_.general.UserFieldTitles, txtUF);
    save_.Start(
        st_, *this, box_depth_, [titles](Settings& s) { s.general.UserFieldTitles = titles; },
        [this, &st = st_](bool open) {
            // Loops over a copy of the list, so a listener that joins or leaves during the call
            // cannot upset the loop.
            for (SettingsListener* l : std::vector(st.dialogs().SettingsListeners())) l->UserFieldTitlesChanged();
            // The menu is optional here: without one, this step is skipped.
            if (auto* menus = st.roles().Find<MainMenuCaptions>()) menus->SetSearchItemCaptions();
            if (open) Unload();
        });
}

}  // namespace qvx
