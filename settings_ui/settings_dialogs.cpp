#include "settings_ui/settings_dialogs.h"

#include <memory>

#include "core/settings_store.h"
#include "core/text_utils.h"
#include "platform/forms.h"
#include "platform/services.h"
#include "settings_ui/general_settings.h"
#include "settings_ui/gpi_settings.h"
#include "settings_ui/network_card_settings.h"
#include "settings_ui/orvik_settings.h"
#include "settings_ui/server_settings.h"
#include "station/dialog_windows.h"
#include "station/station.h"

namespace qvx {

void SettingsDialogs::Attach(Station& st) {
    DialogWindows& d = st.dialogs();
    d.SetFactory(DialogId::SetNic, [](Station& s) { return std::make_unique<frmSetNic>(s); });
    d.SetFactory(DialogId::SetServers, [](Station& s) { return std::make_unique<frmSetServers>(s); });
    d.SetFactory(DialogId::SetGen, [](Station& s) { return std::make_unique<frmSetGen>(s); });
    d.SetFactory(DialogId::SetGPI, [](Station& s) { return std::make_unique<frmSetGPI>(s); });
    d.SetFactory(DialogId::SetOrvik, [](Station& s) { return std::make_unique<frmSetOrvik>(s); });
}

bool IsDottedQuad(std::string_view address) {
    int parts = 0;
    size_t i = 0;
    while (true) {
        size_t digits = 0;
        int value = 0;
        while (i < address.size() && address[i] >= '0' && address[i] <= '9') {
            value = value * 10 + (address[i] - '0');
            ++digits;
            ++i;
            if (digits > 3) return false;
        }
        if (digits == 0 || value > 255) return false;
        ++parts;
        if (i == address.size()) break;
        if (address[i] != '.' || parts == 4) return false;
        ++i;
    }
    return parts == 4;
}

bool IsPortNumber(std::string_view port) {
    if (port.empty() || port.size() > 5) return false;
    long value = 0;
    for (char c : port) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

bool SaveStationSettings(Station& st) {
    const platform::IniStatus status = SaveSettings(st.settings());
    if (status.ok()) return true;
    st.WriteLog("Settings not saved: " + status.message);
    st.services().MsgBox("The settings could not be saved to QVX.INI (" + status.message +
                             ").  Please check the program folder and try again.",
                         platform::MsgButtons::OK, platform::MsgIcon::Critical, st.Text(206));
    return false;
}

void CloseOnDeactivate(platform::Form& dialog) {
    dialog.OnDeactivate = [&dialog] { dialog.Unload(); };
}

void FilterAddressKey(int& key_ascii) {
    if ((key_ascii >= '0' && key_ascii <= '9') || key_ascii == '.' || key_ascii == 8) return;
    key_ascii = 0;
}

void FilterDigitKey(int& key_ascii) {
    if ((key_ascii >= '0' && key_ascii <= '9') || key_ascii == 8) return;
    key_ascii = 0;
}

}  // namespace qvx
