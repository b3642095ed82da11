// The redundancy link between two stations that share one schedule. Every station answers the
// questions that reach its wsStatusRx sockets: whether its EventBase changed, one section
// of one event, or one server channel's status line. A Redundant System or a Client System asks
// its master every 500 ms whether the EventBase changed and, when it has, copies the master's
// whole table section by section; a Redundant System takes the automation over (MasterActive)
// when the master stops answering and hands it back at the master's first answer.
//
// Requests are answered whoever sends them, back to the sender's address and port. Answers are
// taken only from the partner of the link in use, only when they answer the request in flight,
// and only on a station whose role mirrors (never on the master). A copy is gathered aside and
// put in place whole when the master says the table is complete; a copy broken off leaves the
// station's table as it was. The answering side answers each copy from its table as it stood when
// that copy began, so that every copy is of one moment of the table.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "eventbase/event_record.h"
#include "platform/timer.h"
#include "station/station_parts.h"

namespace platform {
struct Datagram;
}

namespace qvx {

class Station;
class EventBaseStore;

inline constexpr int kRedundancyLinks = 2;
inline constexpr int kRedundancyRequestPort = 1890;   // every station's wsStatusRx
inline constexpr int kRedundancyAnswerPort = 1891;    // every station's wsStatusTx

// StationRole (EventBase_Master).
enum class StationRole { Redundant = 0, Master = 1, Client = 2 };

class RedundancyLink {
public:
    // The station's sockets (wsStatusRx / wsStatusTx), its settings (the role and the partner's
    // address) and the server link with its decoders (the channels' state lines) are the ones the
    // EventBase was handed when it joined the station.
    RedundancyLink(Station& st, const StationParts& parts, EventBaseStore& store);
    ~RedundancyLink();

    // Takes the redundancy sockets' events and starts the poll and state-machine timers.
    void Attach();

    // The port the partner takes requests on (its wsStatusRx), where this station's requests go
    // and where the answers it obeys come from. A station's partner always uses 1890; tests whose
    // stations take any free port set it here.
    void SetPartnerRequestPort(int request_port);

    // --- The state the Parts of the station look at ---------------------------------------------
    int LinkIndex() const { return link_index_; }         // 1 or 2, 0 before the first tick
    int LinkState() const { return link_state_; }         // 0, 1 silent, 11/12 answered on link n
    int SilenceTicks() const { return silence_ticks_; }
    bool MirrorStarted() const { return mirror_started_; }
    int ResendCount() const { return resend_count_; }
    const std::string& LastRequest() const { return last_request_; }
    // The events of the copy under way (only element 0 when none is).
    const EventTable& PendingMirror() const { return mirror_; }

    // --- The procedures -----------------------------------------------------------------------
    std::string BuildRedundancyHeader(int code);
    void SendRedundancyRequest(std::string_view text, int code);
    void timeEBStatusBuff_Timer();
    void timeEBStatusCTS_Timer(int link);
    void timeStatus_Timer();
    // The answering side: the answer to one request (empty: none). `asker` names the sender
    // (address and port), so that every station that polls for changes hears of each change.
    std::string AnswerRequest(std::string_view request, std::optional<uint64_t> asker = std::nullopt);

    // The status line of a server channel (1..96) for a partner that asks; the server link
    // provides it where it can, else it is built from what the station holds of the channel.
    std::function<std::string(int channel)> BuildChannelStatusLine;

private:
    StationRole Role() const;
    bool LinkOn() const;
    std::string PeerAddress(int link) const;
    void OnRequest(int card, const platform::Datagram& d);
    void OnAnswer(int link, const platform::Datagram& d);
    bool AnswersLastRequest(std::string_view answer) const;
    void StartFullMirror();
    void FinishMirror();
    void SendNow(const std::string& message);
    std::string DefaultChannelStatusLine(int channel) const;
    // The table a section request is answered from: for a station copying this one, the table as
    // it stood when it asked for its copy's first section; for any other request, the table now.
    const EventTable& CopySourceFor(std::string_view request, int type, int event, std::optional<uint64_t> asker);

    Station& st_;
    StationSockets& sockets_;
    const Settings& settings_;
    ServerLink& link_;
    ReplyDecoders& decoders_;
    EventBaseStore& store_;
    int partner_request_port_ = kRedundancyRequestPort;

    int link_index_ = 0;
    int link_state_ = 0;
    int silence_ticks_ = 0;
    std::array<std::string, 10> queue_;
    int resend_count_ = 0;
    std::string last_request_;
    int sequence_digit_ = 0;
    bool mirror_started_ = false;
    std::string copied_from_;   // the partner (address:port) whose table the copy is of
    EventTable mirror_;
    // The answering side's changed answers: how many changes it has told of, and for each station
    // that polls (address and port), how many of them it has been told.
    uint64_t changes_told_ = 0;
    std::map<uint64_t, uint64_t> askers_;
    // The copies under way from this station, by the station copying (address and port): each is
    // answered from the table as it stood at its first section, so that a change made meanwhile
    // never leaves a copy part old and part new (the change is told at the copier's next poll).
    struct CopySource {
        std::shared_ptr<const EventTable> table;
        std::string first_request;   // a repeat of it, before anything further, is the same copy
        bool moved_on = false;
        uint64_t last_use = 0;
    };
    std::map<uint64_t, CopySource> copies_;
    uint64_t copy_uses_ = 0;
    // The last table taken for a copy, and the revision it was taken at: copies begun before the
    // table changes again share it.
    std::weak_ptr<const EventTable> last_copy_table_;
    uint64_t last_copy_revision_ = 0;

    std::unique_ptr<platform::Timer> timeEBStatusBuff_;
    std::array<std::unique_ptr<platform::Timer>, kRedundancyLinks + 1> timeEBStatusCTS_;
    std::unique_ptr<platform::Timer> timeStatus_;
};

}  // namespace qvx
