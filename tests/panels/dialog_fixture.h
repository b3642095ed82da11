// A station with one channel panel open on channel 1 (its protect partner channel 2), for the
// channel dialogs: the soft-menu entries that open them, clips on the simulated server, and the
// blocks each channel received, picked by command.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "channel_views/channel_menu.h"
#include "panels/fast_cue_dialog.h"
#include "panels/preset_out_dialog.h"
#include "panels/re_stripe_dialog.h"
#include "server_link/reply_decoders.h"
#include "tests/panels/panel_fixture.h"
#include "server_link/link_records.h"

namespace qvx {

// Main page buttons of the panel's soft menu that turn to a page, and the dialogs' entries on it.
inline constexpr int kMarkPage = 3, kGotoPage = 5;
inline constexpr int kMarkReStripe = 5, kMarkFastCue = 6, kGotoPreset = 2, kGotoFastCue = 6;

struct DialogFixture : OpenPanelFixture {
    explicit DialogFixture(std::string sv1 = ProtectKeys(), std::string extra = "")
        : OpenPanelFixture(std::move(sv1), std::move(extra)) {
        t.services.ClearBoxes();
    }

    // What the channels received and the boxes shown so far.
    void Clear() {
        OpenPanelFixture::Clear();
        t.services.ClearBoxes();
    }
    // The blocks a channel received that begin with one of the commands (two bytes each).
    std::vector<std::string> Sent(int channel, std::initializer_list<int> commands) {
        std::vector<std::string> out;
        for (const std::string& b : sim->Channel(channel)->ReceivedBlocks()) {
            if (b.size() < 2) continue;
            const int code = static_cast<uint8_t>(b[0]) << 8 | static_cast<uint8_t>(b[1]);
            for (int c : commands)
                if (c == code) out.push_back(b);
        }
        return out;
    }
    // The request tags (datagram byte 2) of the datagrams a channel received with that command.
    std::vector<int> Tags(int channel, int command) {
        std::vector<int> out;
        for (const auto& d : sim->Channel(channel)->ReceivedDatagrams()) {
            if (d.datagram.size() < 7) continue;
            const int code = static_cast<uint8_t>(d.datagram[5]) << 8 | static_cast<uint8_t>(d.datagram[6]);
            if (code == command) out.push_back(static_cast<uint8_t>(d.datagram[1]));
        }
        return out;
    }
    // A press of the panel's soft menu: from the main page, the page's button, then the entry.
    void Menu(int page_button, int entry) {
        p->lblMenu(1).Click();
        t.Advance(300);
        if (page_button != 1) {
            p->lblMenu(page_button).Click();
            t.Advance(300);
        }
        p->lblMenu(entry).Click();
        t.Advance(300);
    }
    // Adds a clip to the server's catalogue and loads it on channel 1 (cued at its start); waits for
    // its clip information.
    void LoadClip(const char* name, SimClip clip) {
        clip.description = std::string("Clip ") + name;
        clip.description.resize(25, '\0');
        if (clip.duration_frames == 0) clip.duration_frames = 1800;
        sim->options().AddClip(Id8(name), clip);
        link().SendChannelCommand(1, std::string("\xA8\x04", 2) + Id8(name), 0, false);
        for (int i = 0; i < 100 && p->lblDes.Caption() != std::string("Clip ") + name; ++i) t.Advance(100);
        ASSERT_EQ(p->lblDes.Caption(), std::string("Clip ") + name);
        t.Advance(500);
    }
    // The same for a clip that starts at 10:00:00;00, its rate code 1: the dialogs' usual clip.
    void LoadTenHourClip(const char* name) {
        SimClip clip;
        clip.som_frames = 10LL * 3600 * 30;
        clip.rate_code = 1;
        LoadClip(name, clip);
    }
    const ClipInfoSlot& ClipInfo(int channel = 1) { return *t.st->decoders().ClipInfo(channel); }
};

// A way a dialog's command is refused, set up on a fresh fixture, and the message it shows ("" for a
// silent refusal).
struct RefusalCase {
    const char* what;
    std::function<void(DialogFixture&)> set;
    const char* box;
};

// The dialog's own refusals and after them the ones every dialog command meets: nobody logged in,
// the key lock, channel 1 locked by another application.
inline std::vector<RefusalCase> WithCommonRefusals(std::vector<RefusalCase> own) {
    own.push_back({"nobody logged in", [](DialogFixture& f) { f.t.w().LogOff(); }, "do not have the privilege"});
    own.push_back({"key lock", [](DialogFixture& f) { LinkRecords::Config(f.link(), 1)->key_lock = true; }, "key lock on"});
    own.push_back({"locked by another application",
                   [](DialogFixture& f) { f.locks.locked = [](int c) { return c == 1; }; },
                   "locked by another application"});
    return own;
}

}  // namespace qvx
