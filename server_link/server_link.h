// The server channel link: the station's conversation with its video-server channels 0..96.
//
// Every command for a channel goes through SendChannelCommand, which frames it as one datagram,
// keeps it in the channel's 20-slot queue and sends it when nothing is in flight on that channel.
// One datagram per channel is in flight at a time; it is resent every 50 ms until the channel
// answers, at most 4 times; channels on one server address take the 50 ms resend turns in
// rotation. A 1 ms pump gives every channel a turn, sending its next queued command or, for
// channels that windows show, the idle poll that is due. A channel whose server leaves a request
// unanswered for 5 s goes offline, forgets its state and switches to its other server address (a
// channel the station does not ask stays as it is, however long it is quiet). Replies are
// accepted when they carry the header of the datagram in flight and come from the channel's own
// server, then go through the first reply dispatcher to their decoder.
//
// ServerLink owns the per-channel tables (queues, sequence digits, clear-to-send counters,
// online flags, channel states, active addresses), the server domain table, the channel sockets
// and the link's timers. The station owns one ServerLink and wires its services and hooks.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <string_view>

#include "core/timecode.h"
#include "platform/event_loop.h"
#include "platform/timer.h"
#include "platform/udp_socket.h"
#include "server_link/channel_state.h"
#include "server_link/command_guards.h"
#include "server_link/link_config.h"
#include "server_link/link_services.h"
#include "server_link/reply_acceptance.h"
#include "server_link/reply_dispatcher.h"
#include "server_link/server_datagram.h"
#include "server_link/server_domain.h"

namespace qvx {

inline constexpr int kChannelQueueSlots = 20;
inline constexpr int kChannelResends = 4;
inline constexpr int kClearToSendMs = 50;
inline constexpr int kSilenceWatchdogMs = 5000;
inline constexpr int64_t kForeignLogEveryMs = 60000;

// Time accumulated since each idle poll was last sent, in seconds.
struct ChannelPollAges {
    double Input = 0;
    double MetersSlow = 0;
    double LoadedID = 0;
    double Status = 0;
    double Timecode = 0;
    double MetersFast = 0;
};

// The link's tables for one channel.
struct ChannelLinkRecord {
    std::array<std::string, kChannelQueueSlots> ChannelQueue;   // slot 0 is the head
    int ChannelClearToSend = 0;          // resends left for the datagram in flight; 0 = clear
    std::string ChannelLastSent;         // the datagram in flight (or last sent)
    int ChannelSequence = 0;             // rolling sequence digit
    // Steady-clock milliseconds of the last idle-poll turn; kNeverPolled before the first, which
    // finds every poll due. Intervals never follow the time of day: the station sets the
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
    std::string ChannelRecordTimeLeft = "23:59:59;29";
    std::string ChannelTimecode{kEmptyTimecode};
    std::string ChannelLoadedID;
    std::string ChannelCachedID;
    std::string ChannelLoadedID32;
    std::string ChannelMarkIn{kEmptyTimecode};
    std::string ChannelMarkOut{kEmptyTimecode};
    std::string ChannelTimeRemaining{kEmptyTimecode};   // time left of the clip or recording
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

// What the link asks of subsystems that are not its own. Each is optional.
struct LinkHooks {
    // The device link's and the processing-amplifier sender's pump forms, for network cards 1..4.
    std::function<void(int card)> device_link_pump;
    std::function<void(int card)> proc_pump;
    // Whether the device link and the processing-amplifier sender hold work for the pump (a
    // queued message, a shown deck or unit to poll). The pump rests only while both say no; a
    // pump form without its answer keeps the pump awake. A sender that queues while the pump
    // rests calls ServerLink::Wake.
    std::function<bool()> device_link_busy;
    std::function<bool()> proc_busy;
    // SendVozavIvavListCommand(domain, channel, mode). Without it, mode 1 (the list preparation)
    // is sent by the link itself: C1 C7 05 three times, C0 C3, C1 C7 00, all with tag 0.
    std::function<void(int domain, int channel, int mode)> send_vozavivav_list_command;
    // The domain's paging timer timeMB(domain) is stopped when a new list channel is elected.
    std::function<void(int domain)> stop_list_paging;
    std::function<void(int domain)> clear_vozavivav_domain;
    std::function<void(int domain, bool focus)> refresh_spotbase_grid;
    // The low-time warning: true starts timeLowTime, false hides lblLowTime and stops it.
    std::function<void(bool active)> low_time_warning;
    // Told after the silence watchdog has taken a channel offline and cleared its state.
    std::function<void(int channel)> channel_offline;
};

class ServerLink {
public:
    ServerLink(platform::EventLoop& loop, LinkServices services);
    ~ServerLink();
    ServerLink(const ServerLink&) = delete;
    ServerLink& operator=(const ServerLink&) = delete;

    // Start-up: takes the settings, sets every channel's active address to its first address,
    // marks the protect pairs and fills the domain flags. Creates the channel sockets and starts
    // the pump, the slow poll and the record-delay countdown.
    void Start(const LinkConfig& config);
    // The start-up splash starts every channel's silence watchdog.
    void StartWatchdogs();
    // timeStartup starts the periodic requests (first after 2 s, then every 30 s).
    void StartPeriodicRequests();
    // Stops every timer (the station is closing).
    void Stop();
    // Something outside the channel queues has work for the pump (a device message queued, a
    // window opened on a channel, deck or unit): a resting pump takes its next turn now.
    void Wake();

    // The one road to a server channel. immediate replaces the queue head and sends it now,
    // whatever is queued or in flight. An empty block queues nothing: the head is sent when the
    // channel is clear, or else the idle poll that is due (the pump's form).
    void SendChannelCommand(int channel, std::string_view block, int tag, bool immediate);
    // Sends block with tag to the channel 50 ms from now (the channel's delayed-send slot, one
    // shot); a reply handler uses it to ask again for a flag it waits for.
    void SendChannelCommandDelayed(int channel, std::string_view block, int tag);

    // The command guards, on the channel's own tables.
    bool CheckChannelCommand(int channel, bool play, bool record, bool limited, bool quiet,
                             bool ends_recording);
    bool CheckRecordDelay(int channel);
    bool ConfirmInterruptChannel(int channel);
    // Repeats a command on the channel's protect partner as its protect settings ask. The caller
    // sends to the channel itself.
    void SendWithProtect(int channel, std::string_view block, int tag, bool play, bool record,
                         bool from_server_view, bool from_digitize_view, bool from_eventbase,
                         bool immediate);
    std::string ProtectChannelID(int main_domain, int protect_domain, std::string_view id) const;

    // Tells the operator (once the current event is over) and the activity log that a text for
    // the channel's server was not sent because the server cannot store it: "SV: 3 cannot store
    // the <field> "<text>": ...".
    void RefuseText(int channel, std::string_view text, std::string_view field = "text");

    // Decodes status data (the 7B 20 payload from its third byte) into the channel's state.
    void DecodeChannelStatus(int channel, std::string_view data);

    // --- Tables (checked: an index out of range gives nullptr) ---------------------------------
    ChannelLinkRecord* Channel(int channel);
    const ChannelLinkRecord* Channel(int channel) const;
    ChannelState* ChannelStates(int channel);
    ChannelStatusBytes* ChannelStatusBytesOf(int channel);
    ServerDomain* Domain(int domain);
    LinkChannelConfig* ChannelConfig(int channel);
    const LinkStationConfig& StationConfig() const { return config_.station; }
    char StationAddress() const { return station_address_; }
    bool Online(int channel) const;
    void SetChannelTrace(int channel, bool on);

    // What windows show, read by the idle poll: WindowChannel(1..12) of the channel panels,
    // SegmentingViewChannel(1..12) of the segmenting views (0 = slot free) and QCViewChannel
    // (0 while the QC view is open, -1 while it is closed).
    std::array<int, 13> WindowChannel{};
    std::array<int, 13> SegmentingViewChannel{};
    int QCViewChannel = -1;
    int QCPollShare = 0;
    int PumpStart = 0;
    bool ServerSettingsOpen = false;   // the watchdog does nothing while it is set
    bool LowTimeWarningActive = false;

    ReplyDispatcher& dispatcher() { return dispatcher_; }
    LinkHooks& hooks() { return hooks_; }
    LinkServices& services() { return services_; }
    platform::UdpSocket* wsSV(int channel);

    // The socket event of channel's socket; public so that tests and the fuzz target can hand
    // datagrams to the reply side directly.
    void wsSV_DataArrival(int channel, const platform::Datagram& datagram);

    // Timer ticks (the timers call them; public for tests that step a handler by hand).
    void timeBuffer_Timer();
    void timeSVCTS_Timer(int channel);
    void time50ms_Timer(int channel);
    void timeSVONLINE_Timer(int channel);
    void timeSVSlow_Timer();
    void timeRequest_Timer();
    void timeRecordDelay_Timer();

    platform::Timer& timeBuffer() { return *timeBuffer_; }
    platform::Timer& timeSVSlow() { return *timeSVSlow_; }
    platform::Timer& timeRequest() { return *timeRequest_; }
    platform::Timer& timeRecordDelay() { return *timeRecordDelay_; }
    platform::Timer* timeSVCTS(int channel);
    platform::Timer* time50ms(int channel);
    platform::Timer* timeSVONLINE(int channel);

private:
    enum class PollSchedule { None, Full, Protect, Loop };

    std::string BuildDatagram(int channel, int tag, std::string_view block);
    void SendHead(int channel);
    void Transmit(int channel, const std::string& datagram);
    void CompactQueue(ChannelLinkRecord& c);
    void IdlePoll(int channel, int tag);
    bool IdleSchedule(int channel, PollSchedule schedule, int tag);
    bool IsShown(int channel) const;
    double SecondsSinceMidnight() const;
    int64_t SteadyNowMs() const;
    void Resend(int channel);
    void NoteForeignDatagram(int channel, const platform::Datagram& datagram);
    void ClearChannelOnSilence(int channel);
    void ElectListChannel(int channel);
    void Dispatch(int channel, const ServerReply& reply);
    GuardChannel GuardOf(int channel) const;
    void Trace(int channel, bool sent, std::string_view datagram, bool retry);
    bool DomainUnicode(int channel) const;
    static bool Valid(int channel) { return channel >= 0 && channel <= kMaxChannel; }

    platform::EventLoop& loop_;
    LinkServices services_;
    LinkHooks hooks_;
    ReplyDispatcher dispatcher_;
    LinkConfig config_;
    char station_address_ = '1';
    std::array<ChannelLinkRecord, kChannelCount> channels_;
    std::array<ChannelState, kChannelCount> states_;
    std::array<ChannelStatusBytes, kChannelCount> status_bytes_{};
    std::array<ServerDomain, 9> domains_;
    std::array<ChannelPeer, kChannelCount> peers_{};
    std::array<std::unique_ptr<platform::UdpSocket>, kChannelCount> sockets_;
    std::unique_ptr<platform::Timer> timeBuffer_;
    // The pump rests while no queue holds a datagram and no channel is polled while idle: it
    // then only looks every kPumpRestMs for an idle poll to make (a window opened on a channel:
    // its first poll may wait that long, well inside the polls' own 0.1 .. 5 s rhythm)
    // and is woken at once by a queued datagram.
    static constexpr int kPumpRestMs = 250;
    bool pump_resting_ = false;
    int64_t pump_rest_since_ = 0;   // the clock time of the last turn before the rest
    bool PumpNeeded() const;
    void WakePump(bool turn_now);
    std::unique_ptr<platform::Timer> timeSVSlow_;
    std::unique_ptr<platform::Timer> timeRequest_;
    std::unique_ptr<platform::Timer> timeRecordDelay_;
    platform::TimerArray timeSVCTS_;
    platform::TimerArray time50ms_;
    platform::TimerArray timeSVONLINE_;
    // Foreign senders: when each was last logged and how many were dropped since.
    struct ForeignSender {
        int64_t logged_ms = 0;
        uint64_t dropped_since = 0;
    };
    std::map<std::string, ForeignSender> foreign_senders_;
};

}  // namespace qvx
