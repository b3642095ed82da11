// The device link's answers on a station with 16 decks on one card, headless, on the manual
// clock: one status or time answer of the device server at a time, handed to the link as its
// socket hands it, and what the deck's panel shows afterwards.
//
//   BM_DeckStatus/panels:0   a status answer (play and stop by turns) of a deck no window shows
//   BM_DeckStatus/panels:8   the same with eight VTR panels open, one of them on the deck
//   BM_DeckTime/panels:0     a time answer (a new time each) of a deck no window shows
//   BM_DeckTime/panels:8     the same with eight VTR panels open, one of them on the deck
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/device_link_protocol.h"
#include "core/timecode.h"
#include "devices/device_link_subsystem.h"
#include "devices/deck/vtr_panel.h"
#include "devices/deck/vtr_panels.h"
#include "forms/forms.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/services.h"
#include "platform/udp_socket.h"
#include "station/station.h"
#include "station/view_windows.h"

#include "bench_station.h"

namespace {

std::string DecksIni() {
    std::string ini = "[Network_Settings]\r\nNetwork_Card_1_IP_Address=127.0.0.1\r\n";
    ini += "[General_Settings]\r\nVideo_Standard=PAL\r\n";
    for (int v = 1; v <= 16; ++v)
        ini += "[VTR " + std::to_string(v) + "]\r\nVTR_Label=Deck " + std::to_string(v) +
               "\r\nVTR_Nic_Card=1\r\nVTR_IP_Address=127.0.0.1\r\nVTR_Number=" + std::to_string(v) +
               "\r\nVTR_Port=9\r\n";
    for (int c = 0; c <= 96; ++c) ini += "[SV " + std::to_string(c) + "]\r\nSV_IP_Address=\r\nSV_IP_Address_2=\r\n";
    return ini;
}

struct BenchStation : bench::BenchHome {
    qvx::DeviceLinkSubsystem* dl = nullptr;
    qvx::frmVTR* panel = nullptr;   // the panel on the answering deck, if any
    platform::Datagram answer;
    int deck = 0;

    explicit BenchStation(int panels) : BenchHome("device_link_bench", DecksIni()) {
        dl = &st->AddSubsystem(std::make_unique<qvx::DeviceLinkSubsystem>());
        Start();
        for (int k = 1; k <= panels; ++k) {
            const int view = st->views().OpenNewView(qvx::ViewKindId::VtrView);
            clock.Advance(std::chrono::milliseconds(5));
            if (qvx::frmVTR* p = dl->vtr_panels().Panel(view); p && p->Deck() != k) p->cmbCH.UserSelect(k - 1);
        }
        clock.Advance(std::chrono::milliseconds(400));
        if (panels == 0) dl->SendDeviceServerCommand(qvx::kDeviceKindVtr, 3, qvx::kStatusSenseRequest, 0);
        // The answer is to the card's last message, from where it went.
        const std::string& sent = dl->link().LastSent(1);
        deck = static_cast<uint8_t>(sent[2]);
        for (int view = 1; view <= panels; ++view)
            if (qvx::frmVTR* p = dl->vtr_panels().Panel(view); p && p->Deck() == deck) panel = p;
        answer.host = platform::Ipv4Address{0x7F000001};   // 127.0.0.1
        answer.port = 9;
        answer.data = sent.substr(0, qvx::kDeviceServerHeaderSize);
    }
    int Shown() const { return panel ? panel->ButtonPicture(qvx::frmVTR::kBtPlay) + panel->TimecodeShown().size() : 0; }
};

std::string StatusAnswer(bool play) {
    std::string s("\x7B\x20", 2);
    s += std::string(11, '\0');
    s[3] = static_cast<char>(play ? 0x01 : 0x20);
    s[4] = static_cast<char>(0x80);
    return s;
}

void BM_DeckStatus(benchmark::State& state) {
    BenchStation s(static_cast<int>(state.range(0)));
    const std::string header = s.answer.data;
    const std::string answers[2] = {header + StatusAnswer(true), header + StatusAnswer(false)};
    int turn = 0;
    for (auto _ : state) {
        s.answer.data = answers[turn ^= 1];
        s.dl->link().wsDS_DataArrival(1, s.answer);
        benchmark::DoNotOptimize(s.Shown());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DeckStatus)->ArgName("panels")->Arg(0)->Arg(8);

void BM_DeckTime(benchmark::State& state) {
    BenchStation s(static_cast<int>(state.range(0)));
    const std::string header = s.answer.data;
    std::vector<std::string> answers;
    for (int64_t frames = 10LL * 3600 * 25; answers.size() < 1024; ++frames) {
        const qvx::TimecodeBcd bcd =
            qvx::TimecodeToBcd(qvx::FramesToTimecode(qvx::VideoStandard::Pal, frames), false);
        answers.push_back(header + std::string{'\x74', '\x04', static_cast<char>(bcd[0]), static_cast<char>(bcd[1]),
                                               static_cast<char>(bcd[2]), static_cast<char>(bcd[3])});
    }
    size_t turn = 0;
    for (auto _ : state) {
        s.answer.data = answers[turn++ % answers.size()];
        s.dl->link().wsDS_DataArrival(1, s.answer);
        benchmark::DoNotOptimize(s.Shown());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DeckTime)->ArgName("panels")->Arg(0)->Arg(8);

}  // namespace
