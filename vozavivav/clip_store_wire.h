// What the clip store's parts (its list paging and its bulk download) ask of the clip store that
// holds them: the server link's wire, the SpotBase grid's refresh and the station's log. The clip
// store on the server link (ClipStoreLink) plays it; a test plays it with a record of its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace qvx {

class ClipStoreWire {
public:
    virtual ~ClipStoreWire() = default;
    // SendChannelCommand(channel, block, tag, not immediate).
    virtual void SendListBlock(int channel, std::string_view block, int tag) = 0;
    // RefreshSpotBaseGrid(give focus false, domain).
    virtual void RefreshGrid(int domain) = 0;
    virtual void WriteLog(std::string_view line) = 0;
    // Whether the channel's server answers (it is on line); a wire that cannot tell says it does.
    virtual bool ChannelAnswers(int /*channel*/) { return true; }
    // The domain's list channel is given up as the silence watchdog gives one up: the next
    // channel of the domain to answer is elected and lists the domain.
    virtual void GiveUpListChannel(int /*domain*/) {}
};

// What the bulk download asks beyond the wire.
class BulkDownloadSite : public ClipStoreWire {
public:
    // The address of the server a channel talks to now (its active path).
    virtual std::string ChannelAddress(int channel) = 0;
    // The file was read: clip-list paging resumes (timeMB enabled).
    virtual void ResumePaging(int domain) = 0;
    // No usable file came: the domain is loaded by its full clip list on the given channel.
    virtual void FullListInstead(int domain, int channel) = 0;
    // While the start-up splash is open: keep it up, and show a domain's running record count.
    virtual void KeepSplash() = 0;
    virtual void SplashCount(int domain, int32_t records) = 0;
    // The domain's splash bar: raised by step records read (back to 0 past its maximum), and
    // filled once the whole file is read.
    virtual void SplashStep(int domain, int32_t step) = 0;
    virtual void SplashFull(int domain) = 0;
    // The station's own clip-file listeners wsDTA(d), when it binds them on its network cards:
    // the address and port of domain d's listener (port 0: none), asked only while
    // UsesStationListeners. The bulk download then binds nothing of its own, and the station's
    // listeners hand their connection requests to OnConnectionRequest.
    virtual bool UsesStationListeners() const = 0;
    virtual std::pair<std::string, int> StationListener(int domain) = 0;
};

}  // namespace qvx
