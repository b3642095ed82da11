// A test station with the reply decoders attached (the views over them: tests/channel_views/
// view_station.h).
#pragma once

#include <vector>

#include "server_link/reply_decoders.h"
#include "tests/server_link/link_test_station.h"

namespace qvx {

// The station plays the decoders' roles itself: the clock service, the clip store's agency and
// type lists and the operator's name, each recorded.
struct DecoderStation : TestStation, SystemClockSetting, DomainListOffers, CurrentOperator {
    ReplyDecoders decoders{link, loop};
    std::vector<platform::LocalDateTime> clock_sets;
    std::vector<std::pair<int, std::string>> agencies, types;
    std::string user = "Mara";

    explicit DecoderStation(platform::LocalDateTime start = {2026, 1, 1, 8, 0, 0, 0, 4})
        : TestStation(start) {
        decoders.Attach();
        link.roles().Register<SystemClockSetting>(*this);
        link.roles().Register<DomainListOffers>(*this);
        link.roles().Register<CurrentOperator>(*this);
    }

    platform::ClockSetResult SetSystemClock(const platform::LocalDateTime& t) override {
        clock_sets.push_back(t);
        return platform::ClockSetResult::Set;
    }
    void AddDomainAgency(int d, std::string_view a) override { agencies.emplace_back(d, a); }
    void AddDomainType(int d, std::string_view ty) override { types.emplace_back(d, ty); }
    std::string CurrentUserName() const override { return user; }

    // Hands a reply to the decoders as the dispatcher would.
    static ServerReplyContext Reply(int channel, const std::string& payload, int tag = 0, int domain = 1) {
        ServerReplyContext r;
        r.channel = channel;
        r.payload = payload;
        r.tag = tag;
        r.job_index = tag >= 11 ? tag - 10 : 0;
        r.domain = domain;
        return r;
    }
};

}  // namespace qvx
