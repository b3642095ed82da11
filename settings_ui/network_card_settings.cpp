#include "settings_ui/network_card_settings.h"

#include <array>
#include <optional>
#include <string>

#include "core/text_utils.h"
#include "core/users.h"
#include "platform/services.h"
#include "settings_ui/settings_dialogs.h"
#include "station/station.h"

namespace qvx {

frmSetNic::frmSetNic(Station& station, const StationParts& parts)
    : platform::Form(station.desktop(), "frmSetNic"), st_(station), settings_(parts.settings) {
    LayoutFourBoxDialog(*this, Frame1, lbl, txtIP, cmdOK, cmdCancel);

    OnLoad = [this] { Form_Load(); };
    // Opened by the start-up's network problem (nobody logged on yet), the dialog stays up while
    // the main window and the login window come: the operator is meant to see which card is wrong.
    // Opened from the Settings menu it closes, as every settings dialog, when left.
    OnDeactivate = [this] {
        if (!opened_at_startup_ && box_depth_ == 0) Unload();
    };
    txtIP.WireEach([](int, platform::TextBox& box) { box.OnKeyPress = [](int& key) { FilterAddressKey(key); }; });
    cmdOK.OnClick = [this] { cmdOK_Click(); };
    cmdCancel.OnClick = [this] { Unload(); };
}

void frmSetNic::Form_Load() {
    opened_at_startup_ = st_.privileges().CurrentUserIndex() == 0;
    SetCaption(st_.Text(120));
    Frame1.SetCaption(st_.Text(125));
    for (int n = 1; n <= 4; ++n) {
        lbl(n).SetCaption(st_.Text(120 + n));
        txtIP(n).SetText(settings_.general.NetworkCardIp[static_cast<size_t>(n)]);
    }
    cmdOK.SetCaption(st_.Text(179));
    cmdCancel.SetCaption(st_.Text(117));
}

void frmSetNic::cmdOK_Click() {
    if (save_.Running()) return;
    // A card address the sockets cannot bind would only show at the next start, as a network
    // problem; refuse it now, while the operator still sees what was typed.
    for (int n = 1; n <= 4; ++n) {
        const std::string address(Trim(txtIP(n).Text()));
        if (address.empty() || IsDottedQuad(address)) continue;
        platform::OwnBoxScope scope(*this, box_depth_);
        st_.services().MsgBox(st_.Text(120 + n) + " \"" + address +
                                  "\" is not a valid IP address (four numbers from 0 to 255, such as "
                                  "192.168.90.131).  Please correct it, or leave it empty when the "
                                  "card is not in use.",
                              platform::MsgButtons::OK, platform::MsgIcon::Critical, st_.Text(206));
        txtIP(n).SetFocus();
        return;
    }
    const std::array<std::string, 5> before = settings_.general.NetworkCardIp;
    const std::array<std::string, 5> cards = FourBoxValues(before, txtIP);
    save_.Start(
        st_, *this, box_depth_, [cards](Settings& s) { s.general.NetworkCardIp = cards; },
        [this, &st = st_, changed = cards != before](bool open) {
            // The sockets stay on the cards they were bound to at start, while the device dialogs
            // offer the new addresses at once: the operator is told that only a restart puts them
            // into use.
            if (changed) {
                std::optional<platform::OwnBoxScope> scope;
                if (open) scope.emplace(*this, box_depth_);
                st.services().MsgBox(std::string(kCardsTakeEffectAtRestart), platform::MsgButtons::OK,
                                     platform::MsgIcon::Information, "Restart QVX");
            }
            if (open) Unload();
        });
}

}  // namespace qvx
