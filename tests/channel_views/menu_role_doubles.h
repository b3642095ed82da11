// Test players of the channel menu's roles (channel_views/channel_menu_roles.h).
#pragma once

#include <functional>

#include "channel_views/channel_menu_roles.h"

namespace qvx {

// The lock table of another application: a channel is locked while `locked` says so.
struct LockTableDouble : ChannelLockTable {
    std::function<bool(int channel)> locked;
    bool ChannelLocked(int channel) const override { return locked && locked(channel); }
};

}  // namespace qvx
