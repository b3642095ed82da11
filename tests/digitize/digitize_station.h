// A station on the manual clock with the device link and the digitizing views. Decks 3 and 11
// ("Deck 3", "Deck 11") are played by the small device server of the VTR panel tests on loopback;
// every channel is labelled "SV-n" and has no server unless a test adds one.
#pragma once

#include <memory>
#include <string>

#include "digitize/digitizing.h"
#include "digitize/digitizing_view.h"
#include "tests/devices/deck/vtr_fixture.h"

namespace digitize_test {

struct DigitizeStation {
    // `more`: further sections or keys (appended after the decks' sections).
    explicit DigitizeStation(const std::string& more = "", bool login = true) {
        const std::string port = std::to_string(server.socket.LocalPort());
        std::string ini;
        for (int v = 1; v <= 16; ++v) {
            const bool served = v == 3 || v == 11;
            ini += "[VTR " + std::to_string(v) + "]\r\nVTR_Label=Deck " + std::to_string(v) +
                   "\r\nVTR_Nic_Card=1\r\nVTR_IP_Address=127.0.0.1\r\nVTR_Number=1\r\nVTR_Port=" +
                   (served ? port : std::string("9")) + "\r\n";
        }
        for (int c = 1; c <= 96; ++c) ini += "[SV " + std::to_string(c) + "]\r\nSV_Label=SV-" + std::to_string(c) + "\r\n";
        t.extra_ini = "[General_Settings]\r\nVideo_Standard=PAL\r\n" + ini + more;
        t.Create();
        dl = &t.st->AddSubsystem(std::make_unique<qvx::DeviceLinkSubsystem>());
        dig = &t.st->AddSubsystem(std::make_unique<qvx::Digitizing>());
        t.Start();
        if (login) t.LoginAsAdmin();
        t.Advance(100);
    }

    // A digitizing view from the View menu (the first free slot), started.
    qvx::frmVTRDIG* Open() {
        const int slot = t.st->views().OpenNewView(qvx::ViewKindId::DigitizingView);
        if (slot == 0) return nullptr;
        t.Advance(5);
        return dig->View(slot);
    }
    // The view switched to `deck` through its VTR page, with the deck's first replies in.
    qvx::frmVTRDIG* OpenOn(int deck) {
        qvx::frmVTRDIG* w = Open();
        if (!w) return nullptr;
        Menu(*w, 2);   // VTR
        if (deck == 3) Menu(*w, 4);
        if (deck == 11) {
            for (int i = 0; i < 8; ++i) Menu(*w, 6);   // ">>" to the window starting at 9
            Menu(*w, 4);                                 // VTR s + 2 = 11
        }
        t.Advance(600);
        (void)server.Blocks();
        return w;
    }
    // Row 1 chosen, ID `id`, 00:00:10;00 to 00:00:20;00 (ten seconds).
    static void FillRowOne(qvx::frmVTRDIG& w, const std::string& id) {
        w.list.Grid.SetTextMatrix(1, 0, "1");
        w.list.Grid.SetTextMatrix(1, 1, id);
        w.list.Grid.SetTextMatrix(1, 3, "00:00:10;00");
        w.list.Grid.SetTextMatrix(1, 4, "00:00:20;00");
        w.list.Grid.SetTextMatrix(1, 5, "00:00:10;00");
    }
    // A soft-menu press, run after its 150 ms.
    void Menu(qvx::frmVTRDIG& w, int button) {
        w.btMenu_Click(button);
        t.Advance(150);
    }
    void Pill(qvx::frmVTRDIG& w, int pill) {
        w.Pill_Click(pill);
        t.Advance(250);
    }
    std::vector<std::string> Row(qvx::frmVTRDIG& w, int row) {
        std::vector<std::string> v;
        for (int c = 0; c < 13; ++c) v.push_back(w.list.Grid.TextMatrix(row, c));
        return v;
    }

    station_test::TestStation t;
    vtr_test::FakeDeckServer server{t.loop};
    qvx::DeviceLinkSubsystem* dl = nullptr;
    qvx::Digitizing* dig = nullptr;
};

}  // namespace digitize_test
