#include "automation/server_job_conversation.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/dates.h"
#include "core/number_reading.h"
#include "core/text_utils.h"
#include "platform/event_loop.h"
#include "server_link/channel_state.h"
#include "server_link/clip_attributes.h"
#include "server_link/clip_info_block.h"
#include "server_link/handler_guard.h"
#include "server_link/id_blocks.h"
#include "server_link/id_conversations.h"
#include "server_link/id_utilities.h"
#include "server_link/link_texts.h"
#include "server_link/reply_decoders.h"
#include "server_link/reply_follow_up.h"
#include "server_link/server_clock.h"
#include "server_link/server_command.h"
#include "server_link/server_datagram.h"
#include "server_link/server_link.h"

namespace qvx {

namespace {

namespace tag = request_tag;

using server_command::kClipInformation;
using server_command::kDeleteId;
using server_command::kIdStatus;
using server_command::kLoadId;
using server_command::kOperationStatus;
using server_command::kPrepareLoad;
using server_command::kNextNewId;
using server_command::kPlay;
using server_command::kRecord;
using server_command::kStatusSense;

constexpr int kTextUser = 709;

uint8_t At(std::string_view s, size_t i) { return i < s.size() ? static_cast<uint8_t>(s[i]) : 0; }

bool RecordCommand(int command) {
    namespace jc = job_command;
    return command == jc::kRecord || command == jc::kLoopRecord || command == jc::kExactRecord;
}

// The job lines of the ID steps: "<head><channel> Duration:..." (the head ends "SV:").
std::string StepLine(std::string_view head, int channel, const ServerJob& job, std::string_view id,
                     std::string_view long_id) {
    std::string line(head);
    line += SignedNumberText(channel);
    line += " Duration:" + job.Duration.Text();
    line += " ID:" + std::string(id);
    line += " 32 Byte ID:" + std::string(long_id);
    line += " ID Description:" + job.Description;
    return line;
}

// The job lines of the recording's steps: "<head> <channel> Duration:...".
std::string RecordLine(std::string_view head, int channel, const ServerJob& job, std::string_view id,
                       std::string_view long_id) {
    return std::string(head) + " " + std::to_string(channel) + " Duration:" + job.Duration.Text() + " ID:" +
           std::string(id) + " 32 Byte ID:" + std::string(long_id) + " ID Description:" + job.Description;
}

}  // namespace

ServerJobConversation::ServerJobConversation(ServerLink& link, ReplyDecoders& decoders,
                                             IdConversations& conversations, platform::EventLoop& loop)
    : link_(link), decoders_(decoders), conv_(conversations), loop_(loop) {}

namespace {

// The routes this object takes, each with the decoder and the name a failure is logged under.
struct JobRoute {
    ReplyRoute route;
    void (ServerJobConversation::*decode)(const ServerReplyContext&);
    const char* name;
};

constexpr JobRoute kJobRoutes[] = {
    {ReplyRoute::AutomationOutPoint, &ServerJobConversation::DecodeOutPointStatus, "DecodeStatusFollowUp"},
    {ReplyRoute::AutomationRecordStart, &ServerJobConversation::DecodeRecordStartStatus, "DecodeAutomationRecordStart"},
    {ReplyRoute::AutomationClipInformation, &ServerJobConversation::DecodeClipInformationReply, "DecodeJobClipInformationReply"},
    {ReplyRoute::AutomationIdNotFound, &ServerJobConversation::DecodeIdNotFoundReply, "DecodeIdNotFoundReply"},
    {ReplyRoute::AutomationIdStatus, &ServerJobConversation::DecodeIdStatusReply, "DecodeIdStatusReply"},
    {ReplyRoute::AutomationIdExistence, &ServerJobConversation::DecodeIdExistenceReply, "DecodeIdExistenceReply"},
    {ReplyRoute::AutomationLongIdLookup, &ServerJobConversation::DecodeLongIdLookupReply, "DecodeLongIdLookupReply"},
    {ReplyRoute::AutomationLongIdNotFound, &ServerJobConversation::DecodeLongIdNotFoundReply, "DecodeMoreServerReplies"},
    {ReplyRoute::AutomationCreationReference, &ServerJobConversation::DecodeCreationReference, "DecodeMoreServerReplies"},
    {ReplyRoute::AutomationOperationStatus, &ServerJobConversation::DecodeOperationStatus, "DecodeMoreServerReplies"},
    {ReplyRoute::AutomationNewId, &ServerJobConversation::DecodeNewId, "DecodeMoreServerReplies"},
};

}  // namespace

ServerJobConversation::~ServerJobConversation() {
    // The jobs stop with their conversation: their record settings are nobody's any more.
    for (int n = 1; n <= jobs_.Count(); ++n) conv_.EndJobRecordSettings(n);
    if (!attached_) return;
    for (const JobRoute& r : kJobRoutes) link_.dispatcher().SetDecoder(r.route, nullptr);
}

void ServerJobConversation::Attach() {
    ReplyDispatcher& d = link_.dispatcher();
    // A decoder that throws is logged with its name and the reply's handling ends there.
    for (const JobRoute& jr : kJobRoutes) {
        d.SetDecoder(jr.route, [this, fn = jr.decode, name = jr.name](const ServerReplyContext& r) {
            RunGuarded(link_.services(), name, [&] { (this->*fn)(r); });
        });
    }
    attached_ = true;
}

// --- Helpers -------------------------------------------------------------------------------------

ServerJobConversation::JobSide ServerJobConversation::SideOf(ServerJob& job, int reply_channel) {
    if (job.ProtectChannel == reply_channel)
        return {job.ProtectChannel, &job.ProtectID, &job.ProtectLongID, &job.ProtectIncrement,
                &job.ProtectIncrementCount, true};
    return {job.Channel, &job.MainID, &job.MainLongID, &job.MainIncrement, &job.MainIncrementCount, false};
}

void ServerJobConversation::StopJob(int index) {
    conv_.EndJobRecordSettings(index);
    std::erase_if(side_lookups_, [&](const auto& e) { return e.first.first == index; });
    std::erase_if(side_steps_, [&](const auto& e) { return ServerJobOfTag(e.first.first) == index; });
}

void ServerJobConversation::AwaitSideStep(int t, int channel, std::string_view block) {
    if (ServerJobOfTag(t) == 0) return;
    // The request as the reply side gives it back: a long ID goes as UTF-16LE on a Unicode domain.
    const ServerDomain* d = DomainOf(channel);
    std::string wire = BlockForWire(block, d && d->Unicode).value_or(std::string(block));
    side_steps_[{t, channel}] = link_.tickets().Issue(TicketKind::JobStep, channel, t, std::move(wire), kSideStepLimitMs,
                                                       [this](const ServerReplyContext& r) { SideStepAnswered(r); });
}

// The step that reads a side's answer, by the answer's code: the request it answers decided it.
void ServerJobConversation::SideStepAnswered(const ServerReplyContext& r) {
    switch (ReplyCode(r.payload)) {
        case reply_code::kClipInformation: SideClipInformation(r); return;
        case reply_code::kIdNotFound: SideIdNotFound(r); return;
        case reply_code::kIdStatus: SideIdStatus(r); return;
        case reply_code::kIdExistence: SideIdExistence(r); return;
        case reply_code::kCreationReference: SideCreationReference(r); return;
        case reply_code::kOperationStatus: SideOperationStatus(r); return;
        case reply_code::kNewId: SideNewId(r); return;
        default: return;
    }
}

// The answers to a side's steps go by the tickets of its asks (AwaitSideStep): an earlier event's
// ask ended when a later event took the job and asked its own (or the job stopped, or the wait ran
// past its limit), so its answer reaches nobody. One whose seat has gone is nobody's either while
// the side waits for its own step; a request sent outside the sides' asks is the job's as it stands.
bool ServerJobConversation::DeliverSideStep(const ServerReplyContext& r) {
    const auto held = side_steps_.find({r.tag, r.channel});
    const AnswerTickets::Delivery d =
        link_.tickets().Deliver(TicketKind::JobStep, r, held == side_steps_.end() ? nullptr : &held->second);
    if (!AnswerTickets::Swallowed(d)) return d != AnswerTickets::Delivery::NoTicket;
    const int code = ReplyCode(r.payload);
    if (code == reply_code::kCreationReference || code == reply_code::kOperationStatus || code == reply_code::kNewId)
        link_.services().Log("SV:" + SignedNumberText(r.channel) +
                             " the server's answer about an earlier event's clip creation came after the automation "
                             "event went on to another ID; nothing was done.");
    else
        LogLateAnswer(AnsweredId8Text(r, r.request.substr(0, std::min<size_t>(2, r.request.size()))));
    return true;
}

void ServerJobConversation::AwaitSideLookup(int index, int channel, const std::string& long_id) {
    const ServerDomain* d = DomainOf(channel);
    const std::string block = LongIdLookupBlock(long_id);
    const std::optional<std::string> wire = BlockForWire(block, d && d->Unicode);
    side_lookups_[{index, channel}] = link_.tickets().Issue(
        TicketKind::JobLookup, channel, tag::kJobBase + index, wire ? *wire : block, kSideLookupLimitMs,
        [this, index](const ServerReplyContext& r) {
            ServerJob* job = jobs_.Job(index);
            if (!job) return;
            if (ReplyCode(r.payload) == reply_code::kLongIdLookup) SideLongIdFound(r, *job);
            else SideLongIdNotFound(r, *job);
        });
}

ServerJob* ServerJobConversation::JobOfFirstTag(int t) {
    if (t <= tag::kJobBase || t > tag::kJobRecordStartBase) return nullptr;
    return jobs_.Job(t - tag::kJobBase);
}

void ServerJobConversation::Send(int channel, std::string_view block, int t) {
    link_.SendChannelCommand(channel, block, t, false);
}

const ServerDomain* ServerJobConversation::DomainOf(int channel) const {
    const LinkChannelConfig* cc = link_.ChannelConfig(channel);
    return cc ? link_.Domain(cc->domain) : nullptr;
}

std::string ServerJobConversation::ShownJobId(int channel, const std::string& long_id) const {
    const ServerDomain* d = DomainOf(channel);
    return d && d->LongIDs ? long_id : ShownID8(long_id);
}

void ServerJobConversation::SendUnicodeBlock(int channel) {
    const ServerDomain* d = DomainOf(channel);
    if (d && d->Unicode) Send(channel, server_command::kUnicodeMode, 0);
}

std::string ServerJobConversation::Label(int channel) const {
    const LinkChannelConfig* cc = link_.ChannelConfig(channel);
    return cc ? cc->label : std::string();
}

std::string ServerJobConversation::UserText() const {
    return decoders_.CurrentUserName() + link_.services().Text(kTextUser);
}

std::string ServerJobConversation::TodayPlusDays(int days) const {
    const platform::LocalDateTime now = loop_.clock().LocalNow();
    return ShortDateText(DateSerial(now.year, now.month, static_cast<long long>(now.day) + days));
}

VideoStandard ServerJobConversation::Standard() const {
    return link_.StationConfig().video_standard_pal ? VideoStandard::Pal : VideoStandard::Ntsc;
}

// The answers to a long-ID lookup go by the tickets of the sides' asks (AwaitSideLookup): an
// earlier event's ask ended when a later event took the job and asked its own, so its answer
// reaches nobody. A lookup sent outside the jobs' asks (no ticket) is the job's as it stands.
bool ServerJobConversation::DeliverSideLookup(const ServerReplyContext& r) {
    const auto held = side_lookups_.find({ServerJobOfTag(r.tag), r.channel});
    const AnswerTickets::Delivery d =
        link_.tickets().Deliver(TicketKind::JobLookup, r, held == side_lookups_.end() ? nullptr : &held->second);
    if (AnswerTickets::Swallowed(d)) LogLateAnswer(conv_.AnsweredLoadId(r, server_command::kLongIdLookup));
    return d != AnswerTickets::Delivery::NoTicket;
}

void ServerJobConversation::LogLateAnswer(const std::string& answered_id) {
    link_.services().Log(answered_id +
                         ": the server's answer came after the automation event went on to another ID; nothing was done.");
}

// --- Numbered IDs ----------------------------------------------------------------------------------

void ServerJobConversation::RequestIncrementedId(const ServerReplyContext& r, ServerJob& job, JobSide side) {
    const ServerDomain& d = *link_.Domain(r.domain);
    ++*side.increment_count;
    if (!d.LongIDs) {
        *side.id = decoders_.BuildNumberedID(r.domain, *side.id, *side.increment_count);
        AwaitSideStep(r.tag, side.channel, kClipInformation + *side.id);
        Send(side.channel, kClipInformation + *side.id, r.tag);
    } else {
        *side.long_id = decoders_.BuildNumberedID(r.domain, *side.long_id, *side.increment_count);
        SendUnicodeBlock(side.channel);
        AwaitSideLookup(ServerJobOfTag(r.tag), side.channel, *side.long_id);
        Send(side.channel, LongIdLookupBlock(*side.long_id), r.tag);
    }
    link_.services().Log(StepLine(side.protect ? "Automation Event (Protect) (Request Incremented ID).  SV:"
                                               : "Automation Event (Request Incremented ID).  SV:",
                                  side.channel, job, *side.id, *side.long_id));
}

void ServerJobConversation::RequestIncrementedIdInUse(const ServerReplyContext& r, ServerJob& job) {
    if (!link_.Domain(r.domain)) return;
    JobSide side = SideOf(job, r.channel);
    if (!ValidChannel(side.channel)) return;
    // From now on an existing clip under this side's ID is numbered, never replaced.
    *side.increment = true;
    // A server that calls every number in use would be asked for ever: the side gives up after
    // kIncrementLimit numbers and says so.
    if (*side.increment_count >= kIncrementLimit) {
        link_.services().Log(StepLine(side.protect ? "Automation Event (Protect) (No free numbered ID; recording abandoned).  SV:"
                                                   : "Automation Event (No free numbered ID; recording abandoned).  SV:",
                                      side.channel, job, *side.id, *side.long_id));
        return;
    }
    RequestIncrementedId(r, job, side);
}

// --- DF 5F: the clip under the job's ID ------------------------------------------------------------

void ServerJobConversation::DecodeClipInformationReply(const ServerReplyContext& r) {
    if (!DeliverSideStep(r)) SideClipInformation(r);
}

void ServerJobConversation::SideClipInformation(const ServerReplyContext& r) {
    ServerJob* job = jobs_.Job(ServerJobOfTag(r.tag));
    const ServerDomain* d = link_.Domain(r.domain);
    if (!job || !d || r.payload.size() < 2) return;
    JobSide side = SideOf(*job, r.channel);
    if (r.tag > tag::kJobRecordStartBase) {
        // The second look at an exact record: the head recorded before the event's start time is
        // cut off, from the clip's start up to the frame before the start time.
        if (job->Command != job_command::kExactRecord || r.payload.size() < 18) return;
        const TimecodeBcd last = TimecodeToBcdLessOneFrame(Standard(), job->StartTime);
        Send(side.channel, server_command::kTrim + std::string(r.payload.substr(14, 4)) +
                               std::string(last.begin(), last.end()), r.tag);
        link_.services().Log(StepLine(side.protect ? "Automation Event (Protect) (Trim head of exact record).  SV:"
                                                   : "Automation Event (Trim head of exact record).  SV:",
                                      side.channel, *job, *side.id, *side.long_id));
        return;
    }
    decoders_.AwaitClipInfo({kClipInfoJob, *side.id});
    const ClipInfoSlot& s = *decoders_.ClipInfo(kClipInfoJob);
    const std::string_view block = r.payload.substr(2);
    decoders_.DecodeClipInfo(r.domain, kClipInfoJob, block);
    if (s.ClipInfoFlags > 0 || !ClipInfoBlockComplete(block)) {
        // A parent of sub clips is never replaced, nor a clip whose block was cut short (its
        // sub-clip count unknown): the job takes a numbered ID at once.
        *side.increment = true;
        RequestIncrementedId(r, *job, side);
        return;
    }
    AwaitSideStep(r.tag, side.channel, kIdStatus + s.ClipInfoRequestedID);
    Send(side.channel, kIdStatus + s.ClipInfoRequestedID, r.tag);
}

// --- D0 00: the ID is free -----------------------------------------------------------------------

void ServerJobConversation::DecodeIdNotFoundReply(const ServerReplyContext& r) {
    if (!DeliverSideStep(r)) SideIdNotFound(r);
}

void ServerJobConversation::SideIdNotFound(const ServerReplyContext& r) {
    // Only the first request of a job (tags 11..110) asks whether its ID is free; the second clip
    // information request of an exact record looks at a clip that is recording, and its not-found
    // answer has nothing to start.
    if (!conv_.Channel(r.channel) || !link_.Domain(r.domain)) return;
    ServerJob* job = JobOfFirstTag(r.tag);
    if (!job) return;
    JobSide side = SideOf(*job, r.channel);
    conv_.SendRecordCueUp(side.channel, job->TimecodeType, job->PresetTimecode, *side.id, r.tag);
    AskCueUpStatus(side.channel, r.tag, *side.long_id);
    link_.services().Log(StepLine(side.protect ? "Automation Event (Protect) (ID Not Found. Send Record Cue Up).  SV:"
                                               : "Automation Event (ID Not Found. Send Record Cue Up).  SV:",
                                  side.channel, *job, *side.id, *side.long_id));
}

// --- D2 84: the existing clip's status -------------------------------------------------------------

void ServerJobConversation::DecodeIdStatusReply(const ServerReplyContext& r) {
    if (!DeliverSideStep(r)) SideIdStatus(r);
}

void ServerJobConversation::SideIdStatus(const ServerReplyContext& r) {
    if (!conv_.Channel(r.channel) || !link_.Domain(r.domain)) return;
    ServerJob* job = JobOfFirstTag(r.tag);
    if (!job) return;
    const ServerDomain& d = *link_.Domain(r.domain);
    JobSide side = SideOf(*job, r.channel);
    // A reply cut before its protect flag cannot say that the clip may go: like a protected one
    // (and like a clip whose information came cut short), it is kept and the job takes a
    // numbered ID.
    const bool is_protected = r.payload.size() < 4 || (static_cast<uint8_t>(r.payload[3]) & 0x01);
    if (is_protected) *side.increment = true;
    if (*side.increment) {
        RequestIncrementedId(r, *job, side);
        return;
    }
    // Replace the existing clip: delete it and cue the recording under the same ID. The station
    // writes what it did, since a clip is gone afterwards.
    Send(side.channel, kDeleteId + *side.id, r.tag);
    if (!d.LongIDs) {
        conv_.SendRecordCueUp(side.channel, job->TimecodeType, job->PresetTimecode, *side.id, r.tag);
        AskCueUpStatus(side.channel, r.tag, *side.long_id);
    } else {
        if (d.Unicode) Send(side.channel, server_command::kUnicodeMode, tag::kOrdinary);
        if (job->TimecodeType >= 1)
            Send(side.channel, TimecodeModeBlock(job->TimecodeType), tag::kOrdinary);
        AwaitSideStep(r.tag, side.channel, LongIdCreationBlock(kNoParent, *side.long_id));
        Send(side.channel, LongIdCreationBlock(kNoParent, *side.long_id), r.tag);
    }
    link_.services().Log(StepLine(side.protect ? "Automation Event (Protect) (Replace existing ID).  SV:"
                                               : "Automation Event (Replace existing ID).  SV:",
                                  side.channel, *job, *side.id, *side.long_id));
}

// --- 81 18: a play's clip exists ---------------------------------------------------------------------

void ServerJobConversation::DecodeIdExistenceReply(const ServerReplyContext& r) {
    if (!DeliverSideStep(r)) SideIdExistence(r);
}

void ServerJobConversation::SideIdExistence(const ServerReplyContext& r) {
    if (!conv_.Channel(r.channel) || r.payload.size() < 3) return;
    const bool exists = r.payload[2] != 0;
    ServerJob* job = JobOfFirstTag(r.tag);
    if (!job) return;
    JobSide side = SideOf(*job, r.channel);
    if (!exists) {
        link_.services().Log(StepLine(side.protect ? "Automation Event (Protect) (ID did not exist so do nothing).  SV:"
                                                   : "Automation Event (ID did not exist so do nothing).  SV:",
                                      side.channel, *job, *side.id, *side.long_id));
        return;
    }
    Send(side.channel, kPrepareLoad, r.tag);
    Send(side.channel, kLoadId + *side.id, r.tag);
    if (job->Command == job_command::kPlay) {
        Send(side.channel, kPlay, r.tag);
        link_.services().Log(StepLine(side.protect ? "Automation Event (Protect) (Load and play).  SV:"
                                                   : "Automation Event (Load and play).  SV:",
                                      side.channel, *job, *side.id, *side.long_id));
    }
}

// --- D8 C4: the ClipID8 of the job's long ID ----------------------------------------------------------

void ServerJobConversation::DecodeLongIdLookupReply(const ServerReplyContext& r) {
    if (!conv_.Channel(r.channel) || !link_.Domain(r.domain) || !link_.ChannelConfig(r.channel)) return;
    ServerJob* job = JobOfFirstTag(r.tag);
    if (!job || DeliverSideLookup(r)) return;
    SideLongIdFound(r, *job);
}

void ServerJobConversation::SideLongIdFound(const ServerReplyContext& r, ServerJob& j) {
    if (!conv_.Channel(r.channel) || !link_.Domain(r.domain) || !link_.ChannelConfig(r.channel)) return;
    const std::string id8(r.payload.size() > 2 ? r.payload.substr(2, 8) : std::string_view());
    ServerJob* const job = &j;
    const ServerDomain& d = *link_.Domain(r.domain);
    JobSide side = SideOf(*job, r.channel);
    *side.id = id8;
    const LinkChannelConfig* scc = link_.ChannelConfig(side.channel);
    const bool auto_input = scc ? scc->auto_input : true;
    switch (job->Command) {
        case job_command::kRecord:
        case job_command::kLoopRecord:
        case job_command::kExactRecord:
            // The record settings the server answers under tag 3 are written back in the aspect
            // of the event's clip, not of the channel's last creation.
            conv_.AwaitJobRecordSettings(side.channel, job->Aspect == 2, *side.long_id, r.tag - tag::kJobBase);
            Send(side.channel, InputSelectBlock(auto_input), tag::kManualRecord);
            AwaitSideStep(r.tag, side.channel, kClipInformation + *side.id);
            Send(side.channel, kClipInformation + *side.id, r.tag);
            return;
        case job_command::kPlay:
        case job_command::kExactPlay: {
            const bool exact = job->Command == job_command::kExactPlay;
            Send(side.channel, kPrepareLoad, r.tag);
            Send(side.channel, kLoadId + *side.id, r.tag);
            if (!side.protect)
                for (int i = 0; i < 4; ++i) Send(side.channel, kStatusSense, tag::kOrdinary);
            if (!exact) {
                Send(side.channel, kPlay, r.tag);
            } else if (d.ExtendedIDs) {
                const TimecodeBcd start = TimecodeToBcd(job->StartTime, false);
                Send(side.channel, server_command::kTimedStart + std::string(start.begin(), start.end()), r.tag);
                Send(side.channel, kPlay, r.tag);
            }
            const char* head = exact ? (side.protect ? "Automation Event (Protect) (Cue for exact play).  SV:"
                                                     : "Automation Event (Cue for exact play).  SV:")
                                     : (side.protect ? "Automation Event (Protect) (Load and play).  SV:"
                                                     : "Automation Event (Load and play).  SV:");
            link_.services().Log(StepLine(head, side.channel, *job, *side.id, *side.long_id));
            return;
        }
        default: return;
    }
}

// --- D0 C4: no clip has the job's long ID -----------------------------------------------------------

void ServerJobConversation::DecodeLongIdNotFoundReply(const ServerReplyContext& r) {
    if (!conv_.Channel(r.channel)) return;
    ServerJob* job = JobOfFirstTag(r.tag);
    if (!job || DeliverSideLookup(r)) return;
    SideLongIdNotFound(r, *job);
}

void ServerJobConversation::SideLongIdNotFound(const ServerReplyContext& r, ServerJob& j) {
    ServerJob* const job = &j;
    // Only a recording creates its clip: a play or cue of a clip the server does not have must
    // not set a recording going under that name.
    if (!RecordCommand(job->Command)) return;
    const bool protect = job->ProtectChannel == r.channel;
    const int target = protect ? job->ProtectChannel : job->Channel;
    if (!ValidChannel(target)) return;
    // The record settings the server answers under tag 3 are written back for the new clip's aspect.
    conv_.AwaitJobRecordSettings(target, job->Aspect == 2, protect ? job->ProtectLongID : job->MainLongID,
                                 r.tag - tag::kJobBase);
    const LinkChannelConfig* cc = link_.ChannelConfig(target);
    Send(target, InputSelectBlock(!cc || cc->auto_input), tag::kManualRecord);
    // Long-ID domains whose servers take their texts as UTF-16 are told so before each creation;
    // the domain is the one of the channel that answered, wherever the creation goes.
    const ServerDomain* reply_domain = link_.Domain(r.domain);
    if (reply_domain && reply_domain->Unicode) Send(target, server_command::kUnicodeMode, 0);
    if (job->TimecodeType >= 1) Send(target, TimecodeModeBlock(job->TimecodeType), 0);
    const std::string creation = LongIdCreationBlock(kNoParent, protect ? job->ProtectLongID : job->MainLongID);
    AwaitSideStep(r.tag, target, creation);
    Send(target, creation, r.tag);
}

// --- D4 C2, D4 B3, D8 B4: the creation of the job's clip ----------------------------------------------

void ServerJobConversation::DecodeCreationReference(const ServerReplyContext& r) {
    if (!DeliverSideStep(r)) SideCreationReference(r);
}

void ServerJobConversation::SideCreationReference(const ServerReplyContext& r) {
    if (!ValidChannel(r.channel)) return;
    ServerJob* job = JobOfFirstTag(r.tag);
    if (!job) return;
    const std::string ref(r.payload.substr(2));
    const bool protect = job->ProtectChannel == r.channel;
    // A new reference is a new operation: its wait starts afresh with its first question, whatever
    // became of the last one under this channel and tag (given up, the channel gone silent).
    const int side = protect ? job->ProtectChannel : job->Channel;
    (protect ? job->ProtectCreatedRef : job->MainCreatedRef) = ref;
    operation_waits_.Begin(side, r.tag, "ID " + (protect ? job->ProtectLongID : job->MainLongID), OperationEnding());
    AwaitSideStep(r.tag, side, kOperationStatus + ref);
    Send(side, kOperationStatus + ref, r.tag);
}

std::function<void(const std::string&)> ServerJobConversation::OperationEnding() {
    return [this](const std::string& text) {
        link_.services().Log(text);
        link_.services().Warn(text, BoxIcon::Critical);
    };
}

bool ServerJobConversation::RepeatOperationStatus(int channel, int t, const std::string& ref, const std::string& what) {
    const bool asking = operation_waits_.Busy(channel, t, what, OperationEnding());
    if (!asking) return false;
    AwaitSideStep(t, channel, kOperationStatus + ref);
    link_.SendChannelCommandDelayed(channel, kOperationStatus + ref, t);
    return true;
}

void ServerJobConversation::AskCueUpStatus(int channel, int t, const std::string& long_id) {
    conv_.AskStatus(channel, t, "cue-up of ID " + ShownJobId(channel, long_id));
}

void ServerJobConversation::DecodeOperationStatus(const ServerReplyContext& r) {
    if (!DeliverSideStep(r)) SideOperationStatus(r);
}

void ServerJobConversation::SideOperationStatus(const ServerReplyContext& r) {
    // The status word is data bytes 3 and 4; a reply without them says nothing.
    if (!ValidChannel(r.channel) || r.payload.size() < 6) return;
    const int status = At(r.payload, 4) << 8 | At(r.payload, 5);
    ServerJob* job = JobOfFirstTag(r.tag);
    if (!job) return;
    const bool protect = job->ProtectChannel == r.channel && r.channel != 0;
    const int side = protect ? job->ProtectChannel : job->Channel;
    const std::string& ref = protect ? job->ProtectCreatedRef : job->MainCreatedRef;
    const std::string& id = protect ? job->ProtectID : job->MainID;
    const std::string& long_id = protect ? job->ProtectLongID : job->MainLongID;
    if (status == 0) {
        RepeatOperationStatus(side, r.tag, ref, "ID " + long_id);
        return;
    }
    if (status == 1) {
        // The wait goes on through the new ID's question: the creation is over once it has come.
        AwaitSideStep(r.tag, side, kNextNewId + ref);
        Send(side, kNextNewId + ref, r.tag);
        link_.services().Log(RecordLine(protect ? "Automation Event (Protect) (Request new 8 byte ID).  SV:"
                                                : "Automation Event (Request new 8 byte ID).  SV:",
                                        side, *job, id, long_id));
        return;
    }
    operation_waits_.End(side, r.tag);
    const std::string text =
        GetServerErrorText(status, link_.services().strings ? *link_.services().strings : StringTable::Station());
    link_.services().Log(RecordLine(std::string(protect ? "Automation Event (Protect) (" : "Automation Event (") + text +
                                        ")(Request Incremented ID).  SV:",
                                    side, *job, id, long_id));
    if (status == 6) RequestIncrementedIdInUse(r, *job);
}

void ServerJobConversation::DecodeNewId(const ServerReplyContext& r) {
    if (!DeliverSideStep(r)) SideNewId(r);
}

void ServerJobConversation::SideNewId(const ServerReplyContext& r) {
    if (!ValidChannel(r.channel)) return;
    ServerJob* job = JobOfFirstTag(r.tag);
    if (!job) return;
    const bool protect = job->ProtectChannel == r.channel && r.channel != 0;
    const std::optional<std::string> new_id = NewClipId8(r, link_.services());
    if (!new_id) return;
    const std::string& id = *new_id;
    const int side = protect ? job->ProtectChannel : job->Channel;
    operation_waits_.End(side, r.tag);   // the creation's new ID: its wait is over
    (protect ? job->ProtectID : job->MainID) = id;
    conv_.SendRecordCueUp(side, job->TimecodeType, job->PresetTimecode, id, r.tag);
    AskCueUpStatus(side, r.tag, protect ? job->ProtectLongID : job->MainLongID);
    link_.services().Log(RecordLine(protect ? "Automation Event (Protect) (Send record cue up).  SV:"
                                            : "Automation Event (Send record cue up).  SV:",
                                    side, *job, id, protect ? job->ProtectLongID : job->MainLongID));
}

// --- 7B 20: the recording's cue-up, out point and start ------------------------------------------------

void ServerJobConversation::DecodeOutPointStatus(const ServerReplyContext& r) {
    if (!ValidChannel(r.channel)) return;
    ServerJob* job = JobOfFirstTag(r.tag);
    if (!job) return;
    const bool protect = job->ProtectChannel == r.channel && r.channel != 0;
    const int c = protect ? job->ProtectChannel : job->Channel;
    const ChannelState* st = decoders_.View(c).state;
    if (!st || !ValidChannel(c)) return;
    const std::string& id = protect ? job->ProtectID : job->MainID;
    // A status reply without all its status bytes stored nothing: its flags are the previous
    // reply's, so the status is asked again (the wait stays bounded).
    const std::string& long_id = protect ? job->ProtectLongID : job->MainLongID;
    if (!StatusReplyComplete(r.payload) || !st->Cued) {
        conv_.RepeatStatusRequest(c, r.tag, "cue-up of ID " + ShownJobId(c, long_id));
        return;
    }
    conv_.EndStatusWait(c, r.tag);
    // Each side takes its out point from the job's own in point: the preset time code stays as
    // the scheduler gave it, so the second side is not cut to the bare duration.
    Timecode out_point = job->Duration;
    if (job->TimecodeType == 1)
        out_point = CalcTimecodeWrap(Standard(), job->PresetTimecode, out_point, TimecodeOp::Add, false);
    const TimecodeBcd bcd = TimecodeToBcd(out_point, false);
    Send(c, server_command::kOutPoint + std::string(bcd.begin(), bcd.end()), r.tag);
    record_started_tag_[static_cast<size_t>(c)] = 0;   // this side's record start is still to come
    conv_.AskStatus(c, r.tag + 100, "out point of ID " + ShownJobId(c, long_id));   // a new out point, a fresh wait
    link_.services().Log(RecordLine(protect ? "Automation Event (Protect) (Send Preset Out).  SV:"
                                            : "Automation Event (Send Preset Out).  SV:",
                                    c, *job, id, long_id));
}

void ServerJobConversation::DecodeRecordStartStatus(const ServerReplyContext& r) {
    ServerJob* job = jobs_.Job(r.tag - tag::kJobRecordStartBase);
    if (!job) return;
    const bool protect = job->ProtectChannel == r.channel && r.channel != 0;
    const int c = protect ? job->ProtectChannel : job->Channel;
    const ChannelState* reply_state = decoders_.View(r.channel).state;
    if (!reply_state || !ValidChannel(c)) return;
    const std::string& id = protect ? job->ProtectID : job->MainID;
    const std::string& long_id = protect ? job->ProtectLongID : job->MainLongID;
    // A status reply without all its status bytes stored nothing: asked again, as for a clear flag.
    if (!StatusReplyComplete(r.payload) || !reply_state->OutSet) {
        conv_.RepeatStatusRequest(c, r.tag, "out point of ID " + ShownJobId(c, long_id));
        return;
    }
    conv_.EndStatusWait(c, r.tag);
    // A status reply that repeats the one that started the recording (a request already queued)
    // must not mark, write and start a second time.
    int& started = record_started_tag_[static_cast<size_t>(c)];
    if (started == r.tag) return;
    started = r.tag;

    ClipAttributes a;
    a.id = id;
    RunGuarded(link_.services(), "DecodeAutomationRecordStart (kill date)", [&] { a.kill_date = TodayPlusDays(job->KillDays); });
    a.description = job->Description;
    a.agency = job->Agency;
    a.type = job->ClipType;
    a.source = Label(r.channel) + "-QVX_AUTO";
    a.user = UserText();
    a.department = a.title = "<QVX>";
    for (std::string& f : a.user_fields) f = "<QVX>";

    std::string head;
    if (job->Command == job_command::kLoopRecord) {
        Send(c, server_command::kClipProperty + id + std::string(server_command::kLoopMark), r.tag);
        RunGuarded(link_.services(), "DecodeAutomationRecordStart (attributes)", [&] { decoders_.WriteClipAttributes(c, a); });
        Send(c, kRecord, r.tag);
        head = protect ? "Automation Event (Protect) (Start Loop Recording).  SV:"
                       : "Automation Event (Start Loop Recording).  SV:";
    } else {
        RunGuarded(link_.services(), "DecodeAutomationRecordStart (attributes)", [&] { decoders_.WriteClipAttributes(c, a); });
        const ServerDomain* dom = link_.Domain(r.domain);
        if (dom && dom->ExtendedIDs && job->Command == job_command::kExactRecord) {
            const TimecodeBcd bcd = TimecodeToBcd(job->StartTime, false);
            Send(c, server_command::kTimedStart + std::string(bcd.begin(), bcd.end()), r.tag);
        }
        Send(c, kRecord, r.tag);
        head = protect ? "Automation Event (Protect) (Start Recording).  SV:" : "Automation Event (Start Recording).  SV:";
    }
    link_.services().Log(RecordLine(head, c, *job, id, long_id));
    SendAudioLevels(c, *job, r.tag);
}

void ServerJobConversation::SendAudioLevels(int channel, const ServerJob& job, int t) {
    const ChannelLinkRecord* rec = decoders_.View(channel).record;
    if (!rec) return;
    const int count = rec->ChannelAudioCount;
    const std::string_view command = server_command::AudioLevelsCommand(count);
    if (command.empty()) return;
    std::string block(command);
    for (int k = 1; k <= count; ++k) {
        double level = 65535 - job.AudioLevels[k];
        if (count == 2) level = 65535 - std::floor(std::nearbyint(job.AudioLevels[k]) / 2);
        long v = std::lrint(std::nearbyint(level));
        if (v < 0) v = 0;
        if (v > 65535) v = 65535;
        block += static_cast<char>(v / 256);
        block += static_cast<char>(v % 256);
    }
    Send(channel, block, count <= 4 ? t : 0);
}

}  // namespace qvx
