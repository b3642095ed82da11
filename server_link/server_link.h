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
// server, then go through the reply route table to their decoder.
//
// ServerLink is made of four parts that share its tables (LinkTables):
//   SendQueue       queues, idle polls, the datagram in flight and its resends, the send pump
//   LinkTimers      silence watchdog and failover, slow poll, periodic requests, record delay
//   ReplyReception  sender check, acceptance, list channel election, dispatch through the table
//   ReplyDispatcher the decoder entries of the reply routes
//   AnswerTickets   which asker's request an answer belongs to (answer_tickets.h): an answer under
//                   a tag shared by several askers reaches only the live ticket of its request
// It keeps the API its callers use and forwards to the parts; tests and fuzz targets reach the
// parts' own seams through queue(), timers() and reception(). Every timer tick and socket event
// runs under the link's one error policy (handler_guard.h). The station owns one ServerLink and
// wires its services; the subsystems that play the link's roles (link_roles.h) register on
// roles().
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
#include "server_link/answer_tickets.h"
#include "server_link/channel_state.h"
#include "server_link/command_guards.h"
#include "server_link/jog_shuttle.h"
#include "server_link/link_config.h"
#include "server_link/link_roles.h"
#include "server_link/link_services.h"
#include "server_link/link_tables.h"
#include "server_link/link_timers.h"
#include "server_link/reply_acceptance.h"
#include "server_link/reply_dispatcher.h"
#include "server_link/reply_reception.h"
#include "server_link/send_queue.h"
#include "server_link/server_datagram.h"
#include "server_link/server_domain.h"

namespace qvx {

// LinkViews: what the station's windows set for the link to read (WindowChannel, QCViewChannel,
// ServerSettingsOpen, ...), kept as members of the link itself.
class ServerLink : public LinkViews {
public:
    ServerLink(platform::EventLoop& loop, LinkServices services);
    ~ServerLink();
    ServerLink(const ServerLink&) = delete;
    ServerLink& operator=(const ServerLink&) = delete;

    // Start-up: takes the settings, sets every channel's active address to its first address,
    // marks the protect pairs and fills the domain flags. Creates the channel sockets and starts
    // the pump, the slow poll and the record-delay countdown.
    void Start(const LinkConfig& config);
    // The station-wide settings saved while the link runs: the station address of every datagram
    // built from now on, the frame rate of the link's time code arithmetic, the warnings. The
    // network cards' addresses stay those of the start.
    void SetStationConfig(const LinkStationConfig& station);
    // The start-up splash starts every channel's silence watchdog.
    void StartWatchdogs();
    // timeStartup starts the periodic requests (first after 2 s, then every 30 s).
    void StartPeriodicRequests();
    // Stops every timer (the station is closing).
    void Stop();
    // Something outside the channel queues has work for the pump (a device message queued, a
    // window opened on a channel, deck or unit, a deck's next poll): a resting pump takes its next
    // turn now, or when that work falls due.
    void Wake() { queue_.Wake(); }

    // The one road to a server channel. immediate replaces the queue head and sends it now,
    // whatever is queued or in flight. An empty block queues nothing: the head is sent when the
    // channel is clear, or else the idle poll that is due (the pump's form).
    void SendChannelCommand(int channel, std::string_view block, int tag, bool immediate) {
        queue_.SendChannelCommand(channel, block, tag, immediate);
    }
    // SendChannelCommand (ordinary form) with a watch on the datagram: the ticket tells later
    // whether the server answered it, it still waits, or it was given up (command_delivery.h).
    int SendWatchedCommand(int channel, std::string_view block, int tag) {
        const int before = CommandDeliveries::SequenceBefore(tables_, channel);
        queue_.SendChannelCommand(channel, block, tag, false);
        return tables_.deliveries.Watch(tables_, channel, tag, before);
    }
    CommandFate DeliveryOf(int ticket) const { return tables_.deliveries.Fate(tables_, ticket); }
    void ForgetDelivery(int ticket) { tables_.deliveries.Forget(ticket); }
    // Sends block with tag to the channel 50 ms from now (the channel's delayed-send slot, one
    // shot); a reply handler uses it to ask again for a flag it waits for.
    void SendChannelCommandDelayed(int channel, std::string_view block, int tag) {
        queue_.SendChannelCommandDelayed(channel, block, tag);
    }

    // The command guards, on the channel's own tables.
    bool CheckChannelCommand(int channel, CommandCheck checks);
    bool CheckRecordDelay(int channel);
    bool ConfirmInterruptChannel(int channel);
    // Repeats a command on the channel's protect partner as its protect settings ask, given what
    // the command is: SendWithProtect(ch, block, 0, ProtectCopy::Play | ProtectCopy::FromServerView).
    // The caller sends to the channel itself.
    void SendWithProtect(int channel, std::string_view block, int tag, ProtectCopy command);
    std::string ProtectChannelID(int main_domain, int protect_domain, std::string_view id) const;

    // The knobs' modes and the block last built from a knob (channel panels, QC view, external
    // controller).
    JogShuttle& jog_shuttle() { return jog_shuttle_; }

    // Tells the operator (once the current event is over) and the activity log that a text for
    // the channel's server was not sent because the server cannot store it: "SV: 3 cannot store
    // the <field> "<text>": ...".
    void RefuseText(int channel, std::string_view text, std::string_view field = "text") {
        queue_.RefuseText(channel, text, field);
    }
    // Whether SendChannelCommand sends the block to the channel, not refusing its text: a window
    // asks before it takes the request as asked, and so waits for no answer to a question the
    // server never got.
    bool TakesBlock(int channel, std::string_view block) const { return queue_.TakesBlock(channel, block); }

    // Decodes status data (the 7B 20 payload from its third byte) into the channel's state.
    void DecodeChannelStatus(int channel, std::string_view data) {
        reception_.DecodeChannelStatus(channel, data);
    }

    // --- Tables (checked: an index out of range gives nullptr) ---------------------------------
    // Every table is read-only outside the link: a window reads a record and changes it through
    // the named commands below; the link's own code writes through LinkRecords (link_records.h).
    const ChannelLinkRecord* Channel(int channel) const;
    const ChannelStatusBytes* ChannelStatusBytesOf(int channel) const;
    const LinkStationConfig& StationConfig() const { return tables_.config.station; }
    char StationAddress() const { return tables_.station_address; }
    bool Online(int channel) const;
    void SetChannelTrace(int channel, bool on);
    // The duration of the channel's next recording as the operator confirmed it ("00:00:00;00"
    // for an open-ended one): the recording's time left and progress count down from it.
    void SetRecordDuration(int channel, std::string_view duration);
    // The link's records are the link's: a window or a run changes them only through these named
    // commands (a bad channel number does nothing).
    // Forgets the loaded clip's cached ID, so that the next loaded-ID reply reads the clip's
    // information again (after a command that changed the clip: marks, protection, a rename).
    void ForgetCachedID(int channel);
    // The channel's marks, which every window that drives the channel shares.
    void SetMarkIn(int channel, const Timecode& tc);
    void SetMarkOut(int channel, const Timecode& tc);
    // Makes the loaded-ID poll due at the next idle turn.
    void MakeLoadedIdPollDue(int channel);
    // Asks for the loaded clip afresh: the poll due, its count restarted and the cached ID
    // forgotten, so that the reply reads the clip's information again.
    void AskLoadedIdAfresh(int channel);
    // Forgets that the channel's server was heard (the server settings' re-test of the channels).
    void ForgetReplySeen(int channel);
    // The server settings' new channel settings, taken at once (labels, key locks, functions,
    // protect partners; a new address from the next failover or start).
    void SetChannelConfig(int channel, const LinkChannelConfig& config);
    // Start-up: the domain's name, bulk download and size code from the settings, and the field
    // lengths of an 8-character domain until its server tells its own.
    void StartDomain(int domain, std::string_view name, bool bulk_download, int size_code);
    void SetDomainName(int domain, std::string_view name);
    // Whether the domain's next list load asks its list channel for the bulk clip file.
    void SetDomainBulkDownload(int domain, bool bulk_download);
    // The clip store's list load of the domain: running or not (the splash's bar and the list
    // paging read it).
    void SetListInProgress(int domain, bool in_progress);
    // Gives up the domain's list channel, whose full list its server no longer answers, as the
    // silence watchdog gives up a list channel outside a full list: the load ends, and the next
    // channel of the domain to answer is elected and lists the domain.
    void GiveUpListChannel(int domain);
    // A channel that has gone silent: forgets the status bytes it last reported and idles its
    // transport flags (stopped, rewind, fast forward, record, play, servo lock, shuttle, jog,
    // variable speed, still, EE), so that the buttons and lamps drawn from them go idle until it
    // answers again. True when any status byte was still held (the flags were then idled); no
    // change is raised: the window that asks repaints what it shows.
    bool IdleSilentChannel(int channel);
    // The tables as a window reads them, when it holds the link and no view (checked: an index
    // out of range gives nullptr).
    const ChannelState* ChannelStates(int channel) const;
    const LinkChannelConfig* ChannelConfig(int channel) const;
    const ServerDomain* Domain(int domain) const;

    ReplyDispatcher& dispatcher() { return dispatcher_; }
    // The answer tickets of the requests that wait for an answer: an asker takes one as it sends,
    // a decoder hands the answer through it (answer_tickets.h).
    AnswerTickets& tickets() { return tickets_; }
    // The parts, with their own seams for tests and fuzz targets.
    SendQueue& queue() { return queue_; }
    LinkTimers& timers() { return timers_; }
    ReplyReception& reception() { return reception_; }
    // The roles other subsystems play for the link, its decoders and reports (link_roles.h).
    SubsystemRoles& roles() { return roles_; }
    const SubsystemRoles& roles() const { return roles_; }
    LinkServices& services() { return services_; }
    platform::UdpSocket* wsSV(int channel) { return queue_.wsSV(channel); }

    // The socket event of channel's socket; public so that tests and the fuzz target can hand
    // datagrams to the reply side directly.
    void wsSV_DataArrival(int channel, const platform::Datagram& datagram) {
        reception_.wsSV_DataArrival(channel, datagram);
    }

    // Timer ticks (the timers call them; public for tests that step a handler by hand).
    void timeBuffer_Timer() { queue_.timeBuffer_Timer(); }
    void timeSVCTS_Timer(int channel) { queue_.timeSVCTS_Timer(channel); }
    void time50ms_Timer(int channel) { queue_.time50ms_Timer(channel); }
    void timeSVONLINE_Timer(int channel) { timers_.timeSVONLINE_Timer(channel); }
    void timeSVSlow_Timer() { timers_.timeSVSlow_Timer(); }
    void timeRequest_Timer() { timers_.timeRequest_Timer(); }
    void timeRecordDelay_Timer() { timers_.timeRecordDelay_Timer(); }

    platform::Timer& timeBuffer() { return queue_.timeBuffer(); }
    platform::Timer& timeSVSlow() { return timers_.timeSVSlow(); }
    platform::Timer& timeRequest() { return timers_.timeRequest(); }
    platform::Timer& timeRecordDelay() { return timers_.timeRecordDelay(); }
    platform::Timer* timeSVCTS(int channel) { return queue_.timeSVCTS(channel); }
    platform::Timer* time50ms(int channel) { return queue_.time50ms(channel); }
    platform::Timer* timeSVONLINE(int channel) { return timers_.timeSVONLINE(channel); }

private:
    // The writable tables, for the link's own code only (LinkRecords).
    friend class LinkRecords;
    ChannelLinkRecord* WritableChannel(int channel);
    ChannelState* WritableStates(int channel);
    ChannelStatusBytes* WritableStatusBytes(int channel);
    ServerDomain* WritableDomain(int domain);
    LinkChannelConfig* WritableConfig(int channel);

    GuardChannel GuardOf(int channel) const;
    // The station-wide settings as the link holds them (station address as its header byte,
    // the protect suffix cut to 5 characters).
    void AdoptStationConfig(const LinkStationConfig& station);
    static bool Valid(int channel) { return LinkTables::Valid(channel); }

    LinkServices services_;
    SubsystemRoles roles_;
    ReplyDispatcher dispatcher_;
    AnswerTickets tickets_;
    LinkTables tables_;
    SendQueue queue_;
    LinkTimers timers_;
    ReplyReception reception_;
    JogShuttle jog_shuttle_{*this};
};

}  // namespace qvx
