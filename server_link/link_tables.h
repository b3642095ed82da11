// The tables the parts of the server channel link share: the settings it was started with, one
// record per channel (queue, in-flight datagram, online flag, what the channel last reported),
// the channel states and status bytes the decoders fill, the server domains and the address each
// channel's answers must come from. The send queue, the link timers and the reply reception work
// on these tables; ServerLink owns them and hands them out through its checked accessors.
//
// LinkViews is what the station's windows and dialogs set for the link to read (which channels
// are shown, the QC view, the server settings dialog) and the few counters tests look at.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/timecode.h"
#include "server_link/channel_state.h"
#include "server_link/command_delivery.h"
#include "server_link/link_config.h"
#include "server_link/link_services.h"
#include "server_link/reply_acceptance.h"
#include "server_link/server_datagram.h"
#include "server_link/server_domain.h"

namespace qvx {

inline constexpr int kChannelQueueSlots = 20;
inline constexpr int kChannelResends = 4;
inline constexpr int kClearToSendMs = 50;
inline constexpr int kDelayedSendMs = 50;
inline constexpr int kSilenceWatchdogMs = 5000;
inline constexpr int64_t kForeignLogEveryMs = 60000;
// Domains 1..8; entry 0 of the domain tables is unused.
inline constexpr int kLinkDomains = 8;

// Time accumulated since each idle poll was last sent, in seconds.
struct ChannelPollAges {
    double Input = 0;
    double MetersSlow = 0;
    double LoadedID = 0;
    double Status = 0;
    double Timecode = 0;
    double MetersFast = 0;
    friend bool operator==(const ChannelPollAges&, const ChannelPollAges&) = default;
};

// What ChannelLoadedID32 holds for a clip the server knows no long ID of (its answer D0 C3).
inline constexpr std::string_view kUnknownLongId = "??????????";

// The link's tables for one channel.
struct ChannelLinkRecord {
    std::array<std::string, kChannelQueueSlots> ChannelQueue;   // slot 0 is the head
    int ChannelClearToSend = 0;          // resends left for the datagram in flight; 0 = clear
    std::string ChannelLastSent;         // the datagram in flight (or last sent)
    int ChannelSequence = 0;             // rolling sequence digit
    // Steady-clock milliseconds of the last idle-poll turn; -1 before the first, which finds
    // every poll due. Intervals never follow the time of day: the station sets the
    // computer's clock from its servers, and a step of it must not fire or stall the polls.
    int64_t ChannelPollStampMs = -1;
    ChannelPollAges ChannelPollAge;
    int ChannelIDPollCount = 0;
    bool ChannelOnline = false;
    bool ChannelReplySeen = false;
    std::string ChannelLastReplyHeader;
    std::string ChannelActiveAddress;
    int ChannelActiveNic = 1;
    std::string ChannelDelayedCommand;   // what time50ms sends
    int ChannelDelayedTag = 0;
    // Every delayed request waiting for time50ms, one per request tag: two flows waiting on one
    // channel each keep their own request (the last one is also in ChannelDelayedCommand/Tag).
    std::vector<std::pair<std::string, int>> ChannelDelayedCommands;
    // What the server last reported, its fields as they came (see Timecode).
    Timecode ChannelRecordTimeLeft = Timecode::FromFields(VideoStandard::Ntsc, {23, 59, 59, 29});
    // Blank ("") until the server has reported a time code; "00:00:00;00" once it fell silent.
    Timecode ChannelTimecode = Timecode::Blank(VideoStandard::Ntsc);
    std::string ChannelLoadedID;
    std::string ChannelCachedID;
    std::string ChannelLoadedID32;   // kUnknownLongId when the server has no long ID for the clip
    // The load last asked on the channel, by its ClipID8, and the name the operator picked the clip
    // by where that is another domain's long ID (the QC channel, on a domain of 8-byte IDs, loading
    // a clip a long-ID channel shows); empty when the load named no other name. While that clip
    // is the one loaded it is shown by that name (ShownLoadedID8).
    std::string ChannelLoadAskedID8, ChannelLoadAskedName;
    Timecode ChannelMarkIn;
    Timecode ChannelMarkOut;
    Timecode ChannelTimeRemaining;       // time left of the clip or recording
    std::string ChannelRecordDuration;   // duration chosen for the channel's recording
    int ChannelFormatClass = 0;          // video formats the channel takes: 0 any, 1 MPEG, 2 DV
    int ChannelAudioCount = 4;           // audio channels, as the server last reported
    bool ChannelTrace = false;           // protocol trace open for the channel
    bool ChannelLoopMode = false;
    bool ChannelProtectPair = false;
    // Steady-clock milliseconds of the channel's last transmission (send or resend): the resend
    // turn of a server address goes to the channel that has waited longest.
    int64_t ChannelLastTransmitMs = 0;
    // Steady-clock milliseconds of the first datagram sent since the server was last heard, -1
    // when nothing has been asked since: silence counts only from a question.
    int64_t ChannelUnansweredSinceMs = -1;
    // Datagrams that arrived at the channel's socket from anyone but its server: dropped unread
    // and logged, one line per sender and minute.
    uint64_t ForeignDatagrams = 0;
    int queued = 0;                      // non-empty queue slots (keeps the idle test cheap)
};

// What windows show, read by the idle poll: WindowChannel(1..12) of the channel panels,
// SegmentingViewChannel(1..12) of the segmenting views (0 = slot free) and QCViewChannel (0 while
// the QC view is open, -1 while it is closed). The station's windows set these on the link.
struct LinkViews {
    std::array<int, 13> WindowChannel{};
    std::array<int, 13> SegmentingViewChannel{};
    int QCViewChannel = -1;
    // The channels the QC view's picons show (the page in view), read while it is open.
    std::array<bool, kChannelCount> QCPiconShown{};
    int PumpStart = 0;                 // the channel the pump's last turn started with
    bool ServerSettingsOpen = false;   // the watchdog does nothing while it is set
    bool LowTimeWarningActive = false;

    // Whether a channel panel, a segmenting view or the QC view shows the channel.
    bool IsShown(int channel) const;
};

struct LinkTables {
    LinkConfig config;
    char station_address = '1';
    std::array<ChannelLinkRecord, kChannelCount> channels;
    std::array<ChannelState, kChannelCount> states;
    std::array<ChannelStatusBytes, kChannelCount> status_bytes{};
    std::array<ServerDomain, kLinkDomains + 1> domains;
    // The only sender each channel takes answers from.
    std::array<ChannelPeer, kChannelCount> peers{};
    // The commands whose delivery the automation asks about afterwards.
    CommandDeliveries deliveries;

    static bool Valid(int channel) { return channel >= 0 && channel <= kMaxChannel; }
    static bool ValidDomain(int domain) { return domain >= 1 && domain <= kLinkDomains; }
    // The channel's domain, when it is one of 1..8.
    ServerDomain* DomainOf(int channel);
    const ServerDomain* DomainOf(int channel) const;
    // Whether the channel's domain carries its texts as UTF-16.
    bool DomainUnicode(int channel) const;
    // One line of the channel's protocol trace, while the trace is open.
    void Trace(const LinkServices& services, int channel, bool sent, std::string_view datagram,
               bool retry) const;
};

}  // namespace qvx
