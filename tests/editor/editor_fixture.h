// A station with the EventBase store and the event editor, on the manual clock: channels 1 and 2
// are served by the video-server simulator (on ports of its own), every channel labelled "SV-n".
// The administrator is logged in unless a test logs off; EventBase > Add opens the editor.
#pragma once

#include <memory>
#include <string>

#include "editor/event_editor.h"
#include "editor/event_editor_window.h"
#include "eventbase/eventbase_store.h"
#include "forms/forms_pictures.h"
#include "server_link/server_link.h"
#include "station/station.h"
#include "tests/station/test_station.h"
#include "tests/support/byte_text.h"
#include "tools/video_server_sim.h"

namespace editor_test {

using qvx::frmAddEvent;

// The 97 channel sections: channels 1 and 2 on the simulator in domain 1 (channel 2 with the keys
// sv2 too), the others with no server; every channel "SV-n".
inline std::string ChannelSections(const qvx::VideoServerSim& sim, const std::string& sv1, const std::string& sv2) {
    std::string ini;
    for (int n = 0; n <= 96; ++n) {
        ini += "[SV " + std::to_string(n) + "]\r\nSV_Label=SV-" + std::to_string(n) + "\r\n";
        if (n == 1) ini += sv1;
        if (n == 2) ini += sv2;
        if (n == 1 || n == 2)
            ini += "SV_IP_Address=127.0.0.1\r\nSV_IP_Address_2=\r\nSV_Port=" + std::to_string(sim.Port(n)) +
                   "\r\nSV_Channel=1\r\n";
        else
            ini += "SV_IP_Address=\r\nSV_IP_Address_2=\r\n";
    }
    return ini;
}

struct EditorFixture {
    station_test::TestStation t;
    std::unique_ptr<qvx::VideoServerSim> sim;
    qvx::EventEditor* editor = nullptr;

    // general: keys of [General_Settings]; sv1, sv2: more keys of channels 1 and 2; extra: more
    // sections.
    explicit EditorFixture(const std::string& general = "", const std::string& sv1 = "SV_Domain=1\r\n",
                           const std::string& sv2 = "SV_Domain=1\r\n", const std::string& extra = "",
                           bool start = true) {
        sim = std::make_unique<qvx::VideoServerSim>(t.loop);
        sim->AddChannel({1, "127.0.0.1", 0, 1, 1});
        sim->AddChannel({2, "127.0.0.1", 0, 1, 1});
        t.extra_ini = ChannelSections(*sim, sv1, sv2) + "[General_Settings]\r\n" + general + extra;
        t.Create();
        t.st->AddSubsystem(std::make_unique<qvx::EventBaseStore>());
        editor = &t.st->AddSubsystem(std::make_unique<qvx::EventEditor>());
        if (start) StartAndLogIn();
    }
    // Starts the station, waits out its splash and logs the administrator in.
    void StartAndLogIn() {
        t.Start();
        t.Advance(3000);
        for (int waited = 0; t.st->splash() != nullptr && waited < 60000; waited += 100) t.Advance(100);
        t.Advance(2000);
        t.LoginAsAdmin();
        t.Advance(500);
    }

    // EventBase > Add, as the operator chooses it.
    frmAddEvent& Add() {
        t.w().menuEBAdd.Click();
        frmAddEvent* w = editor->Window();
        EXPECT_NE(w, nullptr);
        return *w;
    }
    frmAddEvent& w() { return *editor->Window(); }
    // The EventBase store, which keeps the editor's hand-over.
    qvx::EventBaseStore& Store() { return *t.st->FindSubsystem<qvx::EventBaseStore>(); }
    // Brings the control's tab pages to the front, as the operator does before using it.
    template <class C>
    C& On(C& control) {
        platform::Control* c = &control;
        std::vector<std::pair<platform::TabStrip*, int>> pages;
        for (; c->Container(); c = c->Container())
            if (c->Container()->Kind() == platform::ControlKind::TabStrip)
                pages.emplace_back(static_cast<platform::TabStrip*>(c->Container()), c->ContainerTab());
        for (auto it = pages.rbegin(); it != pages.rend(); ++it) it->first->UserSelectTab(it->second);
        return control;
    }
    qvx::ServerLink& link() { return t.st->link(); }
    void LogOff() { t.st->users().SetCurrentUserIndex(0); }
    void ClearSim() {
        sim->Channel(1)->ClearReceived();
        sim->Channel(2)->ClearReceived();
    }
};

// The command blocks a channel received with their request tags, those whose first two bytes are
// c1 c2.
struct TaggedBlock {
    int tag;
    std::string block;
    int64_t at_ms;
};
inline std::vector<TaggedBlock> Blocks(qvx::VideoServerSim& sim, int channel, int c1, int c2) {
    std::vector<TaggedBlock> out;
    for (const auto& r : sim.Channel(channel)->ReceivedDatagrams()) {
        if (r.datagram.size() < 7) continue;
        const std::string b = r.datagram.substr(5);
        if (static_cast<uint8_t>(b[0]) == c1 && static_cast<uint8_t>(b[1]) == c2)
            out.push_back({static_cast<uint8_t>(r.datagram[1]), b, r.at_ms});
    }
    return out;
}

}  // namespace editor_test
