/*
 * Registers a factory for each settings dialog with the station and holds the helpers those
 * dialogs share: text checks, key filters, layout and saving. Saving has two routes,
 * SaveStationSettings, which returns the outcome to its caller, and SettingsSaveBesideLoop, which
 * reports it later through callbacks. Both bring the server link, the clip store and the reply
 * settings up to date only after a good write. The factories dereference the parts kept by Wire,
 * so Wire has to run before a dialog is created.
 */
#include "settings_ui/settings_dialogs.h"

#include <memory>
#include <optional>

#include "core/settings_store.h"
#include "core/text_utils.h"
#include "forms/forms.h"
#include "forms/forms_controls.h"
#include "platform/services.h"
#include "settings_ui/general_settings.h"
#include "settings_ui/gpi_settings.h"
#include "settings_ui/network_card_settings.h"
#include "settings_ui/orvik_settings.h"
#include "settings_ui/server_settings.h"
#include "settings_ui/text_import_settings.h"
#include "station/dialog_windows.h"
#include "station/station.h"

namespace qvx {

void SettingsDialogs::Wire(const StationParts& parts) { parts_.emplace(parts); }

// The factories capture this object and read parts_ when they run, not when they are registered,
// so the object must outlive their use.
void SettingsDialogs::Attach(Station& st) {
    DialogWindows& d = st.dialogs();
    d.SetFactory(DialogId::SetNic, [this](Station& s) { return std::make_unique<frmSetNic>(s, *parts_); });
    d.SetFactory(DialogId::SetServers, [this](Station& s) { return std::make_unique<frmSetServers>(s, *parts_); });
    d.SetFactory(DialogId::SetGen, [this](Station& s) { return std::make_unique<frmSetGen>(s, *parts_); });
    d.SetFactory(DialogId::SetGPI, [this](Station& s) { return std::make_unique<frmSetGPI>(s, *parts_); });
    d.SetFactory(DialogId::SetOrvik, [this](Station& s) { return std::make_unique<frmSetOrvik>(s, *parts_); });
    d.SetFactory(DialogId::SetVSC, [this](Station& s) { return std::make_unique<frmSetVSC>(s, *parts_); });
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
            // Leaving at the fourth digit keeps value below 10000, so a long run of digits cannot
            // overflow it.
            if (digits > 3) return false;
        }
        // No digits covers the empty text, a leading dot, two dots in a row and a trailing dot:
        // "1.2.3." fails here on its fourth round.
        if (digits == 0 || value > 255) return false;
        ++parts;
        if (i == address.size()) break;
        if (address[i] != '.' || parts == 4) return false;
        ++i;
    }
    return parts == 4;
}

bool IsPortNumber(std::string_view port) {
    // Five characters at most keep value at 99999 or less. Leading zeros count as characters, so
    // "00080" passes as 80 and "000080" does not.
    if (port.empty() || port.size() > 5) return false;
    long value = 0;
    for (char c : port) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

bool SaveStationSettings(Station& st, const std::function<void()>& put_back) {
    const platform::IniStatus status = st.SaveSettingsInOrder(st.settings());
    if (!status.ok()) {
        // The test is needed because put_back is empty by default, and calling an empty
        // std::function throws.
        if (put_back) put_back();
        return SettingsFileSaved(st, status, "QVX.INI");
    }
    // The server link and the recordings the server replies set going read the saved values
    // from now on.
    st.ApplyLinkStationSettings();
    st.clip_store().FollowStationStandard();
    st.ApplyReplySettings();
    return true;
}

void MakeSettingsDialogWindow(platform::Form& dialog, int width, int height) {
    dialog.SetBorderStyle(platform::BorderStyle::FixedDialog);
    dialog.SetMinButton(false);
    dialog.SetMaxButton(false);
    dialog.SetShowInTaskbar(false);
    dialog.SetStartPosition(platform::StartPosition::CenterScreen);
    dialog.SetClientSize(width, height);
}

// Rows stand 420 twips apart, so the fourth box starts at 1620 and ends at 1935, inside the
// frame's 2040. The Cancel button ends at 4560, level with the frame's right edge. A row added
// here needs a taller frame and lower buttons.
void LayoutFourBoxDialog(platform::Form& dialog, platform::Frame& frame, platform::ControlArray<platform::Label>& labels,
                         platform::ControlArray<platform::TextBox>& boxes, platform::CommandButton& ok,
                         platform::CommandButton& cancel) {
    MakeSettingsDialogWindow(dialog, 4680, 2880);
    frame.Move(120, 120, 4440, 2040);
    for (int n = 1; n <= 4; ++n) {
        const int top = 360 + (n - 1) * 420;
        labels(n).Move(240, top + 45, 1560, 255);
        boxes(n).Move(1920, top, 2280, 315);
        boxes(n).SetMaxLength(15);
    }
    ok.Move(2040, 2340, 1215, 375);
    ok.SetDefault(true);
    cancel.Move(3345, 2340, 1215, 375);
    cancel.SetCancel(true);
}

// Entry 0 has no box and comes back as it was passed in.
std::array<std::string, 5> FourBoxValues(std::array<std::string, 5> values,
                                         platform::ControlArray<platform::TextBox>& boxes) {
    for (int n = 1; n <= 4; ++n) values[static_cast<size_t>(n)] = std::string(Trim(boxes(n).Text()));
    return values;
}

// The change function can run twice, the second time after this call has returned, so it must own
// what it captures and give the same result on both settings.
void SettingsSaveBesideLoop::Start(Station& st, platform::Form& dialog, int& box_depth,
                                   std::function<void(Settings&)> change, std::function<void(bool)> saved) {
    running_ = true;
    st.SaveSettingsBesideLoop(
        change,
        [&st, change](bool written) {
            if (!written) return;
            change(st.settings());
            // The server link and the recordings the server replies set going read the saved
            // values from now on.
            st.ApplyLinkStationSettings();
            st.clip_store().FollowStationStandard();
            st.ApplyReplySettings();
        },
        [this, alive = std::weak_ptr<int>(alive_), &st, &dialog, &box_depth,
         saved = std::move(saved)](const platform::IniStatus& status) {
            // Asked before anything else, because this object, the dialog and box_depth may be
            // gone by now. Only st is used without this test.
            const bool open = !alive.expired();
            if (open) running_ = false;
            if (!status.ok()) {
                // The scope lives until the return, so the dialog does not unload itself while the
                // failure box is up. With the dialog closed there is no depth to raise.
                std::optional<platform::OwnBoxScope> scope;
                if (open) scope.emplace(dialog, box_depth);
                SettingsFileSaved(st, status, "QVX.INI");
                return;
            }
            if (saved) saved(open);
        });
}

// The depth is held by reference and read at each deactivation, so it must live as long as the
// dialog's handler.
void CloseOnDeactivate(platform::Form& dialog, const int& box_depth) {
    dialog.OnDeactivate = [&dialog, &box_depth] {
        if (box_depth == 0) dialog.Unload();
    };
}

// Setting the code to 0 drops the key. Single keys are judged, not the whole text: "1..2" can be
// typed, and IsDottedQuad is what refuses it.
void FilterAddressKey(int& key_ascii) {
    if ((key_ascii >= '0' && key_ascii <= '9') || key_ascii == '.' || key_ascii == 8) return;
    key_ascii = 0;
}

void FilterDigitKey(int& key_ascii) {
    if ((key_ascii >= '0' && key_ascii <= '9') || key_ascii == 8) return;
    key_ascii = 0;
}

}  // namespace qvx
