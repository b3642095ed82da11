// A station on the manual clock with the segmenting views, its channels 1 and 13 served by the
// video-server simulator on loopback (ephemeral ports), holding the clips NEWS01 (one minute),
// EVENING8 and LONG10 (ten minutes), each starting at 10:00:00;00. Every channel is labelled
// "SV-n"; the others have no server and stay off line.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "segmenting/segmenting.h"
#include "segmenting/segmenting_view.h"
#include "server_link/server_link.h"
#include "station/station.h"
#include "station/view_windows.h"
#include "tests/station/test_station.h"
#include "tests/support/byte_text.h"
#include "tools/video_server_sim.h"

namespace qvx {

using V = std::vector<std::string>;

inline std::string Id8(std::string id) {
    id.resize(8, '\0');
    return id;
}

inline constexpr int64_t kTenHours = 10LL * 3600 * 30;   // 10:00:00;00 at 30 frames a second

struct SegFixture {
    station_test::TestStation t;
    std::unique_ptr<VideoServerSim> sim;
    Segmenting* seg = nullptr;
    std::filesystem::path folder;

    // long_unicode: domain 1 takes long IDs and Unicode texts; login: the administrator logs in.
    explicit SegFixture(bool long_unicode = false, bool login = true) {
        sim = std::make_unique<VideoServerSim>(t.loop);
        sim->options().max_id_length = long_unicode ? 64 : 8;   // 33 and more: Unicode stays on
        sim->AddChannel({1, "127.0.0.1", 0, 1, 1});
        sim->AddChannel({13, "127.0.0.1", 0, 1, 1});
        SimClip news;
        news.som_frames = kTenHours;
        news.duration_frames = 1800;   // one minute
        news.description = "Evening news";
        news.description.resize(25, '\0');
        news.agency = "AP";
        news.agency.resize(15, '\0');
        sim->options().AddClip(Id8("NEWS01"), news);
        SimClip eight = news;
        sim->options().AddClip(Id8("EVENING8"), eight);
        SimClip longer = news;
        longer.duration_frames = 18000;   // ten minutes
        sim->options().AddClip(Id8("LONG10"), longer);
        std::string ini;
        for (int n = 0; n <= 96; ++n) {
            ini += "[SV " + std::to_string(n) + "]\r\nSV_Label=SV-" + std::to_string(n) + "\r\n";
            if (n == 1 || n == 13)
                ini += "SV_IP_Address=127.0.0.1\r\nSV_IP_Address_2=\r\nSV_Port=" + std::to_string(sim->Port(n)) +
                       "\r\nSV_Channel=1\r\nSV_Domain=1\r\n";
            else
                ini += "SV_IP_Address=\r\nSV_IP_Address_2=\r\n";
        }
        if (long_unicode) ini += "[VozavIvav_Domain_1]\r\nUnicode=1\r\n";
        t.extra_ini = ini;
        t.Create();
        seg = &t.st->AddSubsystem(std::make_unique<Segmenting>());
        t.Start();
        t.Advance(3000);
        for (int waited = 0; t.st->splash() != nullptr && waited < 60000; waited += 100) t.Advance(100);
        t.Advance(2000);
        if (login) t.LoginAsAdmin();
        t.Advance(500);
        folder = std::filesystem::temp_directory_path() /
                 ("segmenting_test_" + std::to_string(::getpid()) + "_" + std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::create_directories(folder);
    }
    ~SegFixture() {
        t.st.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // A view from the View menu, started, on `channel`, with `clip` loaded there and shown.
    frmPgmSeg* Open(int channel = 1, const std::string& clip = "NEWS01") {
        const int slot = t.st->views().OpenNewView(ViewKindId::SegmentingView);
        if (slot == 0) return nullptr;
        t.Advance(20);
        frmPgmSeg* w = seg->View(slot);
        if (!w) return nullptr;
        if (channel != 1) w->SelectChannel(channel);
        Load(*w, channel, clip);
        return w;
    }
    // A channel panel's segment command on channel 1 with its marks at 10:00:10;00 and
    // 10:00:20;00 opens segmenting view `slot`.
    frmPgmSeg* OpenFromPanelMarks(int slot) {
        ViewHandOver& h = t.st->views().handover();
        h.SegmentingStartChannel = 1;
        h.SubClipSOM = Timecode::FromText(VideoStandard::Ntsc, "10:00:10;00");
        h.SubClipEOM = Timecode::FromText(VideoStandard::Ntsc, "10:00:20;00");
        t.st->roles().Find<SegmentingViewWindows>()->OpenSegmentingView(slot);
        t.Advance(20);
        return seg->View(slot);
    }
    void Load(frmPgmSeg& w, int channel, const std::string& clip) {
        sim->Channel(channel)->LoadId(Id8(clip));
        // The loaded clip stands at its start.
        sim->Channel(channel)->SetFrames(kTenHours, t.clock.NowMs());
        for (int i = 0; i < 100 && (w.lblID.Caption() != clip || w.lblDes.Caption().empty()); ++i) t.Advance(100);
        t.Advance(500);
        sim->Channel(channel)->ClearReceived();
    }
    void Menu(frmPgmSeg& w, int button) {
        w.btMenu_Click(button);
        t.Advance(150);
    }
    void Pill(frmPgmSeg& w, int pill) {
        w.Pill_Click(pill);
        t.Advance(250);
    }
    // The pill pressed and its create question answered Yes: the batch runs until it has asked
    // `row` and that row's subclip conversation is over (the next tick would ask the next row).
    // False when the batch did not start or never reached the row.
    bool BatchAskedRow(frmPgmSeg& w, int row) {
        t.services.QueueAnswer(platform::MsgAnswer::Yes);
        w.lblSVPill(1).UserMouseDown(1, 0, 30, 30);
        w.lblSVPill(1).UserMouseClickRelease(1, 0, 30, 30);
        t.Advance(250);
        if (!w.BatchRunning()) return false;
        for (int ms = 0; ms < 20000 && w.BatchRow() < row; ms += 10) t.Advance(10);
        if (w.BatchRow() != row) return false;
        for (int ms = 0; ms < 5000 && t.st->conversations().SubClipBusy().Busy(); ms += 10) t.Advance(10);
        return true;
    }
    // Rows as cells (selected, id, som, eom); duration from the two points.
    void Rows(frmPgmSeg& w, const std::vector<std::array<const char*, 4>>& rows) {
        w.list.Grid.SetRows(static_cast<int>(rows.size()) + 1);
        for (size_t i = 0; i < rows.size(); ++i) {
            const int r = static_cast<int>(i) + 1;
            const std::string dur = CalcTimecode(VideoStandard::Ntsc, rows[i][3], rows[i][2], TimecodeOp::Subtract);
            const V cells = {rows[i][0], rows[i][1], "Part", rows[i][2], rows[i][3], dur, "12/31/2027", "AP", "", "0"};
            for (int c = 0; c < 10; ++c) w.list.Grid.SetTextMatrix(r, c, cells[static_cast<size_t>(c)]);
        }
        w.list.SyncChecks();
    }
    // The blocks channel `ch` received with their tags, the link's polls left out.
    V Blocks(int ch = 1) {
        V out;
        for (const auto& r : sim->Channel(ch)->ReceivedDatagrams()) {
            if (r.datagram.size() < 6) continue;
            const std::string h = qvx_test::Hex(r.datagram.substr(5));
            static const char* const polls[] = {"61 20 0B", "61 0C 03", "C0 03", "C1 C7", "C0 50", "C0 C0", "C5 CF",
                                                "C4 A4", "C8 C1", "CF CF", "C4 B1", "C1 4C", "C0 4D", "C4 B3", "C4 B4",
                                                "C1 51", "C1 50", "60 2E", "C0 C2", "C0 C3", "CF 44", "CF CC"};
            bool poll = false;
            for (const char* p : polls)
                if (h.rfind(p, 0) == 0) poll = true;
            const int tag = static_cast<uint8_t>(r.datagram[1]);
            // The link's own look at the loaded clip (its information, its text attributes).
            if (h.rfind("C8 84", 0) == 0 || (h.rfind("C8 4A", 0) == 0 && tag == 0)) poll = true;
            if (!poll) out.push_back(h + " /" + std::to_string(tag));
        }
        return out;
    }
    std::string Box() { return t.services.LastBox() ? t.services.LastBox()->text : std::string(); }
};

}  // namespace qvx
