// Arbitrary replies of general interest at the reply decoders, with panels, picons and the
// remaining-space window open (their presenters subscribed to the channels they show): audio
// levels (D4 51, D8 51, DF 51), the audio count (D4 50), the server clock (D4 A4), disk space
// (D8 C7), time code (74 04), loaded ID (D8 03) and nothing loaded (D0 03), and the level
// decoding, segments and knob tops on their own.
//
// Input: byte 0 picks the channel (mod 97), byte 1 the request tag; the rest is the payload
// (reply code and data).
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "channel_views/audio_meters.h"
#include "channel_views/channel_panel_presenter.h"
#include "channel_views/qc_view_presenter.h"
#include "channel_views/remaining_space_presenter.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "server_link/audio_levels.h"
#include "server_link/gang_start.h"
#include "server_link/reply_decoders.h"
#include "server_link/server_link.h"
#include "tests/channel_views/counting_view.h"
#include "server_link/link_records.h"

namespace {

using qvx::CountingView;

// The computer's clock is never really set: every setting is taken as done.
struct ClockTaken : qvx::SystemClockSetting {
    platform::ClockSetResult SetSystemClock(const platform::LocalDateTime&) override {
        return platform::ClockSetResult::Set;
    }
};

struct Harness {
    platform::ManualClock clock;
    platform::EventLoop loop{clock};
    qvx::ServerLink link{loop, qvx::LinkServices{}};
    qvx::ReplyDecoders decoders{link, loop};
    ClockTaken clock_taken;
    CountingView panel, qc, space;
    std::vector<std::unique_ptr<qvx::ChannelPanelPresenter>> panels;
    qvx::QCViewPresenter qc_view{decoders, qc};
    qvx::RemainingSpacePresenter remaining_space{decoders, space};
    qvx::RemainingTimePresenter remaining_time{decoders, space};
    Harness() {
        qvx::LinkConfig config;
        for (auto& c : config.channels) c.enabled = false;   // nothing is sent
        link.Start(config);
        link.Stop();
        decoders.Attach();
        for (int slot = 1; slot <= 12; ++slot) {
            panels.push_back(std::make_unique<qvx::ChannelPanelPresenter>(decoders, panel, slot));
            link.WindowChannel[slot] = slot * 8;
            panels.back()->Show(slot * 8);
            panels.back()->FaderPage = slot % 6;   // pages out of range included
        }
        link.QCViewChannel = 0;
        qc_view.Show(0);
        for (int p = 1; p <= 32; ++p) qc_view.ShowPicon(p, p * 3);
        remaining_time.Show(7);
        link.roles().Register<qvx::SystemClockSetting>(clock_taken);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness* h = new Harness();
    if (size < 2) return 0;
    const int channel = data[0] % qvx::kChannelCount;
    const int tag = data[1];
    const std::string payload(reinterpret_cast<const char*>(data + 2), size - 2);

    qvx::AudioMeterLevelTable levels{};
    qvx::DecodeMeterLevels(payload, levels);
    for (int k = 1; k <= 16; ++k) {
        (void)qvx::ComputeMeterSegments(65535 - levels[k]);
        (void)qvx::ComputeFaderKnobTop(65535 - levels[k]);
    }
    (void)qvx::PrepareServerClock(payload, tag & 1);
    std::array<uint8_t, qvx::kChannelCount> pending{};
    for (size_t ch = 0; ch < pending.size(); ++ch) pending[ch] = static_cast<uint8_t>((ch + tag) % 3);
    const std::string_view clock_data = payload.size() > 2 ? std::string_view(payload).substr(2) : std::string_view();
    (void)qvx::PlanGangStart({reinterpret_cast<const uint8_t*>(clock_data.data()), clock_data.size()}, pending,
                             tag & 4 ? "00:00:00;10" : "12:00:00;00", (tag & 1) ? qvx::VideoStandard::Pal : qvx::VideoStandard::Ntsc);

    qvx::ServerReplyContext r;
    r.channel = channel;
    r.payload = payload;
    r.tag = tag;
    r.job_index = tag >= 11 ? tag - 10 : 0;
    r.domain = channel % 10;
    // The clock answers the station's own request half of the time.
    qvx::LinkRecords::Channel(h->link, channel)->ChannelLastSent = std::string("1\0\0" "0\0", 5) + (tag & 2 ? "\xC0\xA4" : "");
    (void)h->decoders.DecodeGeneralReply(r);
    if (payload.size() >= 2) {
        const qvx::ReplyRoute route = qvx::RouteReply(qvx::ReplyCode(payload), tag);
        (void)h->link.dispatcher().Run(route, r);
    }
    h->decoders.timeSETTIME_Timer();
    return 0;
}
