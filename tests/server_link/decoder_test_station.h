// A test station with the reply decoders attached (the views over them: tests/channel_views/
// view_station.h).
#pragma once

#include <vector>

#include "server_link/reply_decoders.h"
#include "tests/server_link/link_test_station.h"

namespace qvx {

struct DecoderStation : TestStation {
    ReplyDecoders decoders{link, loop};
    std::vector<platform::LocalDateTime> clock_sets;
    std::vector<std::pair<int, std::string>> agencies, types;
    std::string user = "Mara";

    explicit DecoderStation(platform::LocalDateTime start = {2026, 1, 1, 8, 0, 0, 0, 4})
        : TestStation(start) {
        decoders.Attach();
        ReplyDecoderHooks& h = decoders.hooks();
        h.set_system_clock = [this](const platform::LocalDateTime& t) {
            clock_sets.push_back(t);
            return platform::ClockSetResult::Set;
        };
        h.add_domain_agency = [this](int d, std::string_view a) { agencies.emplace_back(d, a); };
        h.add_domain_type = [this](int d, std::string_view ty) { types.emplace_back(d, ty); };
        h.current_user_name = [this] { return user; };
    }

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
