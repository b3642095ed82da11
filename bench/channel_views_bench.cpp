// The reply decoders and the views that draw their changes: one second of the replies a busy
// station's 96 channels bring (each channel's time code every 100 ms and its sixteen meter levels
// every 50 ms), decoded with no view open and with twelve panels and the QC view's 32 picons open
// (on a window double that only counts what it is given).
//
//   BM_ShownReplies/views:0   every reply decoded, no window open: the decoders' own work
//   BM_ShownReplies/views:1   twelve panels and 32 picons showing 44 of the channels
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "channel_views/channel_panel_presenter.h"
#include "channel_views/qc_view_presenter.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "server_link/reply_decoders.h"
#include "server_link/server_link.h"
#include "tests/channel_views/counting_view.h"

namespace {

using qvx::CountingView;

struct Station {
    platform::ManualClock clock;
    platform::EventLoop loop{clock};
    qvx::ServerLink link{loop, qvx::LinkServices{}};
    qvx::ReplyDecoders decoders{link, loop};
    CountingView panel, qc;
    std::vector<std::unique_ptr<qvx::ChannelPanelPresenter>> panels;
    std::unique_ptr<qvx::QCViewPresenter> qc_view;

    explicit Station(bool views) {
        qvx::LinkConfig config;
        for (auto& c : config.channels) c.enabled = false;   // nothing is sent
        link.Start(config);
        link.Stop();
        decoders.Attach();
        if (!views) return;
        for (int slot = 1; slot <= 12; ++slot) {
            link.WindowChannel[slot] = slot;
            panels.push_back(std::make_unique<qvx::ChannelPanelPresenter>(decoders, panel, slot));
            panels.back()->Show(slot);
        }
        link.QCViewChannel = 0;
        qc_view = std::make_unique<qvx::QCViewPresenter>(decoders, qc);
        qc_view->Show(0);
        for (int p = 1; p <= 32; ++p) qc_view->ShowPicon(p, 12 + p);
    }
};

qvx::ServerReplyContext Reply(int channel, const std::string& payload, int tag) {
    qvx::ServerReplyContext r;
    r.channel = channel;
    r.payload = payload;
    r.tag = tag;
    r.domain = 1;
    return r;
}

void BM_ShownReplies(benchmark::State& state) {
    Station s(state.range(0) != 0);
    std::string levels("\xDF\x51\x20", 3);
    for (int k = 1; k <= 16; ++k) levels += std::string{static_cast<char>(k * 12), '\0'};
    const std::string timecode("\x74\x04\x12\x34\x56\x10", 6);
    int64_t replies = 0;
    for (auto _ : state) {
        for (int tick = 0; tick < 20; ++tick) {
            for (int ch = 1; ch <= 96; ++ch) {
                s.decoders.DecodeGeneralReply(Reply(ch, levels, 1));
                ++replies;
                if (tick % 2 == 0) {
                    s.decoders.DecodeTimecodeReply(Reply(ch, timecode, 0));
                    ++replies;
                }
            }
        }
    }
    benchmark::DoNotOptimize(s.panel.n + s.qc.n);
    state.counters["replies_per_cpu_s"] = benchmark::Counter(static_cast<double>(replies), benchmark::Counter::kIsRate);
    state.SetLabel("CPU time per iteration = CPU per second of station time");
}
BENCHMARK(BM_ShownReplies)->ArgName("views")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
