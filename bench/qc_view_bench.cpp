// The QC view's painting: one second of the replies a busy station's 96 channels bring (each
// channel's time code every 100 ms and its sixteen meter levels every 50 ms, the QC channel's
// levels under the fast poll's tag), decoded in a headless station with the QC view closed and
// open with its 32 picons (the real window, frmQC, on the headless forms). The difference between
// the two is the time the view spends painting a second of station time.
//
//   BM_QcViewReplies/open:0   every reply decoded, the QC view closed
//   BM_QcViewReplies/open:1   the QC view open: its panel and 32 picons painted
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "forms/forms.h"
#include "bench_station.h"
#include "panels/channel_panels.h"
#include "qc/qc_view.h"
#include "qc/qc_views.h"
#include "server_link/reply_decoders.h"
#include "station/view_windows.h"

namespace {

std::string Ini() {
    std::string ini = "[General_Settings]\r\nQC_Channels=32\r\nQC_Vertical=1\r\n";
    // No channel has a server: nothing is sent, the replies are handed to the decoders.
    for (int n = 0; n <= 96; ++n)
        ini += "[SV " + std::to_string(n) + "]\r\nSV_Label=SV-" + std::to_string(n) + "\r\nSV_IP_Address=\r\nSV_IP_Address_2=\r\n";
    return ini;
}

qvx::ServerReplyContext Reply(int channel, const std::string& payload, int tag) {
    qvx::ServerReplyContext r;
    r.channel = channel;
    r.payload = payload;
    r.tag = tag;
    r.domain = 1;
    return r;
}

void BM_QcViewReplies(benchmark::State& state) {
    bench::BenchHome h("qc_view_bench", Ini());
    h.st->AddSubsystem(std::make_unique<qvx::ChannelPanels>());
    auto& qc = h.st->AddSubsystem(std::make_unique<qvx::QcViews>());
    h.Start();
    if (state.range(0) != 0) {
        h.st->views().ShowView(qvx::ViewKindId::QcView, true);
        h.clock.Advance(std::chrono::milliseconds(10));
        if (!qc.View()) {
            state.SkipWithError("the QC view did not open");
            return;
        }
    }
    qvx::ReplyDecoders& decoders = h.st->decoders();
    std::string levels("\xDF\x51\x20", 3);
    for (int k = 1; k <= 16; ++k) levels += std::string{static_cast<char>(k * 12), '\0'};
    std::string timecode("\x74\x04\x12\x34\x56\x10", 6);
    int64_t replies = 0;
    for (auto _ : state) {
        for (int tick = 0; tick < 20; ++tick) {
            timecode[2] = static_cast<char>(tick);   // a running time code: every picon repaints
            for (int ch = 0; ch <= 96; ++ch) {
                decoders.DecodeGeneralReply(Reply(ch, levels, 1));
                ++replies;
                if (tick % 2 == 0) {
                    decoders.DecodeTimecodeReply(Reply(ch, timecode, 0));
                    ++replies;
                }
            }
        }
    }
    state.counters["replies_per_cpu_s"] = benchmark::Counter(static_cast<double>(replies), benchmark::Counter::kIsRate);
    state.SetLabel("CPU time per iteration = CPU per second of station time");
}
BENCHMARK(BM_QcViewReplies)->ArgName("open")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
