// The roles the station and its subsystems play for the clip store: each a small interface owned
// here and registered once on the clip store (`ClipStoreLink::roles()`) by the part that plays it.
// A role nobody plays does nothing (or gives the default it names).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/subsystem_roles.h"

namespace qvx {

// An overflow raised a domain's Max_Records and wrote it into the settings: the station saves
// them, so the new size survives a restart. Why they could not be saved, or nothing.
class ClipStoreSettingsSaving : public SubsystemRole {
public:
    virtual std::optional<std::string> SaveClipStoreSettings() = 0;
};

// The SpotBase tree's nodes under "By Agency" / "By Type" for the agencies and types a domain's
// clips name.
class SpotBaseTreeNodes : public SubsystemRole {
public:
    virtual void AddTreeNode(const std::string& parent_key, const std::string& key, const std::string& text) = 0;
};

// The start-up splash while a bulk clip file is read: kept up, and a domain's running record count.
class ClipFileSplash : public SubsystemRole {
public:
    virtual void KeepSplash() = 0;
    virtual void SplashCount(int domain, int32_t records) = 0;
    // The domain's bar raised by step (back to 0 past its maximum); filled at the file's end.
    virtual void SplashStep(int domain, int32_t step) = 0;
    virtual void SplashFull(int domain) = 0;
};

// The address of the server a channel talks to now. Without a player it is the link's active path
// of the channel. The bulk clip file is taken only from that address.
class ChannelServerAddress : public SubsystemRole {
public:
    virtual std::string ServerAddress(int channel) = 0;
};

}  // namespace qvx
