// What a window reads of a channel through its view (the channel's settings and domain beside
// its record, state, readings and clip), and the link's named command that idles a silent
// channel's transport for the windows that show it.
#include <gtest/gtest.h>

#include <string>

#include "server_link/channel_view.h"
#include "tests/server_link/decoder_test_station.h"
#include "server_link/link_records.h"

namespace qvx {
namespace {

TEST(ChannelView, CarriesTheChannelsSettingsAndItsDomain) {
    DecoderStation s;
    s.config.channels[3].label = "Ingest 3";
    s.config.channels[3].domain = 2;
    s.config.channels[4].domain = 0;   // names no domain
    s.Start();
    LinkRecords::Domain(s.link, 2)->LongIDs = true;

    const ChannelView three = s.decoders.View(3);
    ASSERT_TRUE(three.Valid());
    ASSERT_NE(three.config, nullptr);
    EXPECT_EQ(three.config->label, "Ingest 3");
    EXPECT_EQ(three.config, s.link.ChannelConfig(3));
    ASSERT_NE(three.domain, nullptr);
    EXPECT_TRUE(three.domain->LongIDs);
    EXPECT_EQ(three.domain, s.link.Domain(2));

    const ChannelView four = s.decoders.View(4);
    EXPECT_TRUE(four.Valid());
    EXPECT_NE(four.config, nullptr);
    EXPECT_EQ(four.domain, nullptr);

    for (int bad : {-1, 97}) {
        SCOPED_TRACE(bad);
        const ChannelView none = s.decoders.View(bad);
        EXPECT_FALSE(none.Valid());
        EXPECT_EQ(none.config, nullptr);
        EXPECT_EQ(none.domain, nullptr);
    }
}

TEST(ServerLink, IdleSilentChannelIdlesWhatTheChannelLastReportedOnce) {
    TestStation s;
    s.Start();
    // Recording, in shuttle, EE on, servo locked: bytes 1, 2 and 4 of the status.
    std::string status(11, '\0');
    status[1] = '\x02';
    status[2] = static_cast<char>(0x20 | 0x80);
    status[4] = '\x40';
    s.link.DecodeChannelStatus(5, status);
    const ChannelState& state = *s.link.ChannelStates(5);
    ASSERT_TRUE(state.Recording && state.Shuttle && state.ServoLock && state.EE);

    EXPECT_TRUE(s.link.IdleSilentChannel(5));
    EXPECT_FALSE(state.Recording || state.Shuttle || state.ServoLock || state.EE);
    for (int16_t b : *s.link.ChannelStatusBytesOf(5)) EXPECT_EQ(b, 0);
    // Nothing held any more: nothing to idle, and the panel need not repaint for it.
    EXPECT_FALSE(s.link.IdleSilentChannel(5));
    // A channel that reported nothing, and numbers that are no channel.
    EXPECT_FALSE(s.link.IdleSilentChannel(6));
    EXPECT_FALSE(s.link.IdleSilentChannel(-1));
    EXPECT_FALSE(s.link.IdleSilentChannel(97));
}

}  // namespace
}  // namespace qvx
