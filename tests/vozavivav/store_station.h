// The link, its reply decoders and ID conversations with the clip store (ClipStoreLink) behind
// them, against the video-server simulator on loopback: channels 1-2 serve domain 1, 3-4 domain
// 2, 5 domain 3.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/services.h"
#include "tests/server_link/conversation_station.h"
#include "vozavivav/clip_store_link.h"

namespace qvx {

struct StoreStation : ConversationStation {
    platform::TestServices box_services;
    Settings settings = SettingsOf();
    ClipStoreLink clip_store{link, conv, settings, loop, box_services, Config()};

    StoreStation() { clip_store.Start(); }

    static Settings SettingsOf() {
        Settings s;
        const int domain_of[] = {0, 1, 1, 2, 2, 3};
        for (int ch = 1; ch <= 5; ++ch) s.channels.ChannelDomain[static_cast<size_t>(ch)] = static_cast<int16_t>(domain_of[ch]);
        return s;
    }
    static ClipStoreLinkConfig Config() {
        ClipStoreLinkConfig c;
        c.base_port = 0;
        return c;
    }
    std::optional<VozavIvavClip> Row(int domain, const std::string& id8) {
        const int32_t r = clip_store.store().FindRow(domain, id8);
        if (!r) return std::nullopt;
        return clip_store.store().Table(domain)->Clip(r);
    }
    int32_t Rows(int domain) { return clip_store.store().Table(domain)->RowCount; }
};

}  // namespace qvx
