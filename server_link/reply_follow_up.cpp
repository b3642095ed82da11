#include "server_link/reply_follow_up.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "core/dates.h"
#include "core/number_reading.h"
#include "core/text_utils.h"
#include "server_link/clip_info_block.h"
#include "server_link/clip_attributes.h"
#include "server_link/handler_guard.h"
#include "server_link/id_blocks.h"
#include "server_link/id_conversations.h"
#include "server_link/id_utilities.h"
#include "server_link/link_texts.h"
#include "server_link/reply_acceptance.h"
#include "server_link/server_clock.h"
#include "server_link/server_command.h"
#include "server_link/server_datagram.h"
#include "server_link/link_records.h"

namespace qvx {

namespace {

namespace tag = request_tag;



// --- The server has nothing for the ID asked about ----------------------------------------------

constexpr int kTextIdNotInVozavIvav = 235;   // "does not exist in the VozavIvav."

void SendQueued(ServerLink& link, int channel, std::string_view block, int tag) {
    link.SendChannelCommand(channel, block, tag, false);
}

// Long-ID domains whose servers take their texts as UTF-16 are told so before each creation; the
// domain is the one of the channel that answered, wherever the creation goes.
void SendUnicodeFirst(ServerLink& link, int reply_domain, int target) {
    const ServerDomain* d = link.Domain(reply_domain);
    if (d && d->Unicode) SendQueued(link, target, server_command::kUnicodeMode, 0);
}

void SendTimecodeMode(ServerLink& link, int channel, int mode) {
    if (mode >= 1) SendQueued(link, channel, TimecodeModeBlock(mode), 0);
}

// CF C2: the creation of a clip under a long ID, whose reference comes by the request's ticket.
void SendCreation(IdConversations& conv, ServerLink& link, int channel, const std::string& head,
                  const std::string& long_id, int tag) {
    const std::string block = LongIdCreationBlock(head, long_id);
    conv.AwaitCreationRequest(channel, tag, block);
    SendQueued(link, channel, block, tag);
}

// D0 C3: the clip just loaded has no long ID; the channel's long ID becomes the placeholder.
void NoExtendedId(ServerLink& link, ReplyDecoders& decoders, const ServerReplyContext& r) {
    if (r.tag != 0) return;
    ChannelLinkRecord* c = LinkRecords::Channel(link, r.channel);
    if (!c) return;
    c->ChannelLoadedID32 = std::string(kUnknownLongId);
    decoders.Events().Raise(r.channel, ChannelChange::LongIdUnknown);
}

// D0 C4: no clip has the long ID looked up. Who asked decides: the creation of the new clip, the
// rename, or the operator's warning.
void LongIdNotFound(ServerLink& link, IdConversations& conv, const ServerReplyContext& r) {
    const ChannelConversation* c = conv.Channel(r.channel);
    if (!c) return;
    switch (r.tag) {
        case 2:   // the ID information window's rename: the new name is free (RenameNameFree)
            conv.DeliverRename(r);
            return;
        case 3:   // Add ID, gang Add ID, digitizing
        case 6:   // a sub clip
        case 9:   // a crash record
            // A creation's lookup: the creation whose lookup it answers takes it by its ticket.
            if (!conv.DeliverCreationLookup(r)) conv.FollowUp().CreationNameFree(r);
            return;
        case 5: {
            const std::string id = conv.AnsweredLoadId(r, server_command::kLongIdLookup);
            conv.TellLoadRefused(r.channel, id,
                                 IdConversations::LoadRefusalText(*c, id, IdConversations::LoadAskedBy::LongId,
                                                                  link.services().Text(kTextIdNotInVozavIvav)));
            return;
        }
        default: break;
    }
}

}  // namespace

void ReplyFollowUp::RenameNameFree(const ServerReplyContext& r) {
    if (!conv_.Channel(r.channel)) return;
    const std::string block = RenameBlock(conv_.Rename().id8, conv_.Rename().new_id);
    conv_.AwaitRenameAnswer(r.channel, tag::kIdInformation, block);
    SendQueued(link_, r.channel, block, tag::kIdInformation);
}

void ReplyFollowUp::CreationNameFree(const ServerReplyContext& r) {
    const ChannelConversation* c = conv_.Channel(r.channel);
    if (!c) return;
    switch (r.tag) {
        case tag::kManualRecord:
            // The channel's input before a clip is created on it.
            AskCreationRecordSettings(r.channel);
            SendUnicodeFirst(link_, r.domain, r.channel);
            SendTimecodeMode(link_, r.channel, c->AddIDTimecodeMode);
            SendCreation(conv_, link_, r.channel, kNoParent, c->AddIDNewID32, tag::kManualRecord);
            return;
        case tag::kSubClip: {
            const IdConversations::SubClipVariables sub = conv_.SubClip();
            if (!conv_.Channel(sub.channel)) return;
            SendUnicodeFirst(link_, r.domain, sub.channel);
            SendCreation(conv_, link_, sub.channel, std::string(2, '\0') + PadID8(sub.parent_id), sub.id32, tag::kSubClip);
            return;
        }
        case tag::kCrashRecord:
            SendUnicodeFirst(link_, r.domain, r.channel);
            SendCreation(conv_, link_, r.channel, kNoParent, c->CrashRecordName, tag::kCrashRecord);
            return;
        default: return;
    }
}

FollowUpRoute RouteFollowUp(std::string_view payload) {
    if (payload.size() < 2) return FollowUpRoute::None;
    return RouteFollowUpCode(ReplyCode(payload));
}

ReplyFollowUp::ReplyFollowUp(ServerLink& link, ReplyDecoders& decoders, IdConversations& conversations,
                             platform::EventLoop& loop)
    : link_(link), loop_(loop), decoders_(decoders), conv_(conversations),
      clip_info_(link, decoders, conversations, loop) {}

void ReplyFollowUp::Attach() {
    ReplyDispatcher& d = link_.dispatcher();
    // Behind the reply decoders' entry, so that a handler the clip store put in front of it keeps
    // its place whichever attaches first.
    decoders_.SetSecondDispatcher(
        [this](const ServerReplyContext& r) { RunGuarded(link_.services(), "DecodeMoreServerReplies", [&] { DecodeMoreServerReplies(r); }); });
    d.SetDecoder(ReplyRoute::StatusFollowUp,
                 [this](const ServerReplyContext& r) { RunGuarded(link_.services(), "DecodeStatusFollowUp", [&] { DecodeStatusFollowUp(r); }); });
    clip_info_.SetAttached(true);
}

FollowUpChannel* ReplyFollowUp::Channel(int channel) {
    return channel >= 0 && channel <= kMaxChannel ? &channels_[channel] : nullptr;
}

void ReplyFollowUp::SetNewIdWide(int channel, bool wide) {
    if (FollowUpChannel* c = Channel(channel)) {
        c->ChannelNewIDWide = wide;
        c->ChannelNewIDKeepsAspect = false;
        creation_aspect_[static_cast<size_t>(channel)] = RecordAspect{wide, false};
    }
}

void ReplyFollowUp::KeepNewIdAspect(int channel) {
    if (FollowUpChannel* c = Channel(channel)) {
        c->ChannelNewIDKeepsAspect = true;
        creation_aspect_[static_cast<size_t>(channel)].keep = true;
    }
}

void ReplyFollowUp::SetJobNewIdWide(int channel, bool wide) {
    if (FollowUpChannel* c = Channel(channel)) {
        c->ChannelNewIDWide = wide;
        c->ChannelNewIDKeepsAspect = false;
    }
}

AnswerTicket ReplyFollowUp::RecordSettingsTicket(int channel, RecordAspect aspect) {
    const LinkChannelConfig* cc = link_.ChannelConfig(channel);
    return link_.tickets().Issue(TicketKind::RecordSettings, channel, tag::kManualRecord, InputSelectBlock(!cc || cc->auto_input),
                                 kRecordSettingsLimitMs,
                                 [this, aspect](const ServerReplyContext& r) { WriteBackRecordSettings(r, aspect); });
}

void ReplyFollowUp::AskCreationRecordSettings(int channel) {
    if (!Channel(channel)) return;
    const LinkChannelConfig* cc = link_.ChannelConfig(channel);
    const auto i = static_cast<size_t>(channel);
    creation_settings_[i] = RecordSettingsTicket(channel, creation_aspect_[i]);
    Send(channel, InputSelectBlock(!cc || cc->auto_input), tag::kManualRecord);
}

void ReplyFollowUp::Send(int channel, std::string_view block, int tag) {
    link_.SendChannelCommand(channel, block, tag, false);
}

std::string ReplyFollowUp::Label(int channel) const {
    const LinkChannelConfig* cc = link_.ChannelConfig(channel);
    return cc ? cc->label : std::string();
}

std::string ReplyFollowUp::UserText() const {
    return decoders_.CurrentUserName() + link_.services().Text(709);
}

std::string ReplyFollowUp::TodayPlusDays(int days) const {
    const platform::LocalDateTime now = loop_.clock().LocalNow();
    return ShortDateText(DateSerial(now.year, now.month, static_cast<long long>(now.day) + days));
}

VideoStandard ReplyFollowUp::Standard() const {
    return link_.StationConfig().video_standard_pal ? VideoStandard::Pal : VideoStandard::Ntsc;
}

// --- The second dispatcher ------------------------------------------------------------------------

void ReplyFollowUp::DecodeMoreServerReplies(const ServerReplyContext& r) {
    const FollowUpRoute route = RouteFollowUp(r.payload);
    switch (route) {
        case FollowUpRoute::None: return;
        case FollowUpRoute::Levels2:
        case FollowUpRoute::Levels4:
        case FollowUpRoute::LevelsCounted:
            if (reports_.EditorLevelReply(r)) return;
            if (decoders_.DecodeGeneralReply(r)) return;
            break;
        case FollowUpRoute::ServerClock:
            if (reports_.GangStartReply(r)) return;
            if (decoders_.DecodeGeneralReply(r)) return;
            break;
        case FollowUpRoute::AudioCount:
            if (decoders_.DecodeGeneralReply(r)) return;
            break;
        case FollowUpRoute::StorageCounts:
            reports_.StorageCountsReply(r);
            return;
        case FollowUpRoute::RemainingTime:
        case FollowUpRoute::RemainingTimeLong:
            reports_.RemainingTimeReply(r);
            return;
        case FollowUpRoute::DigitizingStatus:
            reports_.DigitizingStatusReply(r);
            return;
        case FollowUpRoute::ReversePlay: ReversePlay(r); return;
        case FollowUpRoute::CreationReference: CreationReference(r); return;
        case FollowUpRoute::RenameReference: RenameReference(r); return;
        case FollowUpRoute::DeletionReference: DeletionReference(r); return;
        case FollowUpRoute::Accepted: return;
        case FollowUpRoute::FormatClass:
            if (ChannelLinkRecord* c = LinkRecords::Channel(link_, r.channel); c && r.payload.size() >= 3)
                c->ChannelFormatClass = ByteAt(r.payload, 2);
            return;
        case FollowUpRoute::OperationStatus:
            // A flow whose status handler lives elsewhere keeps it.
            OperationStatus(r);
            return;
        case FollowUpRoute::NewId:
            NewId(r);
            return;
        case FollowUpRoute::NoExtendedId:
            if (r.tag != 0 && clip_info_.DecodeNoAttributeReply(r)) return;
            NoExtendedId(link_, decoders_, r);
            return;
        case FollowUpRoute::Attribute:
            clip_info_.DecodeAttributeReply(r);
            return;
        case FollowUpRoute::LongIdNotFound:
            LongIdNotFound(link_, conv_, r);
            return;
        case FollowUpRoute::RecordSettings: RecordSettings(r, false); return;
        case FollowUpRoute::RecordSettingsCounted: RecordSettings(r, true); return;
        default: break;
    }
}

// --- Reverse play and operation references -------------------------------------------------------

void ReplyFollowUp::ReversePlay(const ServerReplyContext& r) {
    FollowUpChannel* c = Channel(r.channel);
    if (!c || r.payload.size() < 4) return;   // no second data byte: nothing to say
    const bool lit = ByteAt(r.payload, 3) == 0x9C;
    c->ReversePlayLit = lit;
    // The views are told at every answer, not only at a change: a panel opened on the channel
    // while the play runs lights its button at the next answer, and a view that just lit its
    // button for a new reverse play stops its poll on the answer that says the play is over.
    if (ChannelReadings* readings = LinkRecords::Readings(decoders_, r.channel)) readings->ReversePlayLit = lit;
    decoders_.Events().Raise(r.channel, ChannelChange::ReversePlay);
}

void ReplyFollowUp::CreationReference(const ServerReplyContext& r) {
    if (!Channel(r.channel)) return;
    // The creation whose request this answers takes it by its ticket.
    if (conv_.DeliverCreationRequest(r)) return;
    TakeCreationReference(r);
}

void ReplyFollowUp::TakeCreationReference(const ServerReplyContext& r) {
    FollowUpChannel* c = Channel(r.channel);
    if (!c) return;
    const std::string ref(r.payload.substr(2));
    switch (r.tag) {
        case tag::kManualRecord:
            c->AddIDCreatedRef = ref;
            operation_creation_[static_cast<size_t>(r.channel)] = conv_.AskedCreation(r.channel);
            break;
        case tag::kSubClip: SubClipCreatedRef = ref; break;
        case tag::kCrashRecord: c->CrashRecordCreatedRef = ref; break;
        default: return;
    }
    // A new reference is a new operation: its wait starts afresh with its first question, whatever
    // became of the last one under this channel and tag (given up, the channel gone silent).
    StatusStep step = OperationStep(r.channel, r.tag);
    AskOperationStatus(r.channel, r.tag, ref, step.what, std::move(step.abandoned));
}

void ReplyFollowUp::RenameReference(const ServerReplyContext& r) {
    if (r.tag != tag::kIdInformation || !Channel(r.channel)) return;
    conv_.DeliverRename(r);
}

void ReplyFollowUp::RenameReferenced(const ServerReplyContext& r) {
    if (!Channel(r.channel) || r.payload.size() < 2) return;
    SpotInfoRenameRef = std::string(r.payload.substr(2));
    StatusStep step = SpotInfoRenameWait();   // a new operation, a fresh wait
    conv_.AwaitRenameAnswer(r.channel, tag::kIdInformation, server_command::kOperationStatus + SpotInfoRenameRef);
    AskOperationStatus(r.channel, tag::kIdInformation, SpotInfoRenameRef, step.what, std::move(step.abandoned));
}

void ReplyFollowUp::RenameStatus(const ServerReplyContext& r) {
    if (!Channel(r.channel) || r.payload.size() < 6) return;
    SpotInfoRenameStatus(r, ByteAt(r.payload, 4) << 8 | ByteAt(r.payload, 5));
}

void ReplyFollowUp::DeletionReference(const ServerReplyContext& r) {
    FollowUpChannel* c = Channel(r.channel);
    if (r.tag != tag::kDeleteId || !c) return;
    const std::string ref(r.payload.substr(2));
    c->DeleteIDRef = ref;
    // The deletion this reference is of: the one whose ClipID8 its delete carried. Another may have
    // been queued on the channel since; its own reference follows.
    std::string id8;
    for (const ServerCommand* command : {&server_command::kDeleteLongId, &server_command::kDeleteId})
        if (r.request.size() >= 2 && r.request.substr(0, 2) == command->Bytes()) id8 = PadID8(r.request.substr(2));
    FollowUpChannel::Deletion* d = nullptr;
    for (FollowUpChannel::Deletion& e : c->Deletions)
        if (e.ref.empty() && (id8.empty() || PadID8(e.id8) == id8)) {
            d = &e;
            break;
        }
    if (!d) {
        c->Deletions.push_back({id8, std::string(), c->DeleteIDName});
        d = &c->Deletions.back();
    }
    d->ref = ref;
    // A new operation, a fresh wait of its own beside any other deletion the server works at.
    const int channel = r.channel;
    AskOperationStatus(channel, tag::kDeleteId, ref, "deletion of ID " + d->name,
                       [this, channel, ref] { ForgetDeletion(channel, ref); }, ref);
}

FollowUpChannel::Deletion* ReplyFollowUp::DeletionAsked(FollowUpChannel& c, const ServerReplyContext& r) {
    std::string ref = c.DeleteIDRef;
    if (r.request.size() >= 2 && r.request.substr(0, 2) == server_command::kOperationStatus.Bytes())
        ref = std::string(r.request.substr(2));
    for (FollowUpChannel::Deletion& e : c.Deletions)
        if (e.ref == ref) return &e;
    return nullptr;
}

void ReplyFollowUp::ForgetDeletion(int channel, const std::string& ref) {
    if (FollowUpChannel* c = Channel(channel))
        std::erase_if(c->Deletions, [&](const FollowUpChannel::Deletion& e) { return e.ref == ref; });
}

// --- Status of a pending operation --------------------------------------------------------------

std::function<void(const std::string&)> ReplyFollowUp::OperationEnding(std::function<void()> gave_up) {
    return [this, gave_up = std::move(gave_up)](const std::string& text) {
        RunGuarded(link_.services(), "operation status wait", [&] {
            link_.services().Log(text);
            link_.services().Warn(text, BoxIcon::Critical);
            if (gave_up) gave_up();
        });
    };
}

bool ReplyFollowUp::RepeatOperationStatus(int channel, int tag, const std::string& ref, const std::string& what,
                                          std::function<void()> gave_up, const std::string& subject) {
    const bool asking = operation_waits_.Busy(channel, tag, what, OperationEnding(std::move(gave_up)), subject);
    if (asking) link_.SendChannelCommandDelayed(channel, server_command::kOperationStatus + ref, tag);
    return asking;
}

bool ReplyFollowUp::AnswersCreation(const ServerReplyContext& r, const std::string& ref) {
    const std::string_view asked = r.request;
    bool answers = true;
    if (asked.size() >= 2 && (asked.substr(0, 2) == server_command::kOperationStatus.Bytes() ||
                              asked.substr(0, 2) == server_command::kNextNewId.Bytes())) {
        answers = asked.substr(2) == ref;
    }
    if (!answers)
        link_.services().Log("SV:" + SignedNumberText(r.channel) +
                             " the server's answer about a creation given up came after the channel went on to "
                             "another; nothing was done.");
    return answers;
}

void ReplyFollowUp::AskOperationStatus(int channel, int tag, const std::string& ref, const std::string& what,
                                       std::function<void()> gave_up, const std::string& subject) {
    operation_waits_.Begin(channel, tag, what, OperationEnding(std::move(gave_up)), subject);
    Send(channel, server_command::kOperationStatus + ref, tag);
}

ReplyFollowUp::StatusStep ReplyFollowUp::OperationStep(int channel, int tag) {
    const FollowUpChannel* c = Channel(channel);
    const ChannelConversation* cv = conv_.Channel(channel);
    StatusStep step;
    step.what = tag == tag::kManualRecord ? "ID " + (cv ? cv->AddIDNewID32 : std::string())
                : tag == tag::kSubClip    ? "sub clip " + conv_.SubClipID32
                : tag == tag::kDeleteId   ? "deletion of ID " + (c ? c->DeleteIDName : std::string())
                                          : "crash record " + CrashRecordId(channel);
    // A recording ID whose creation was given up is as refused to whoever waits on it: the
    // creation asked about, not one the channel went on to while the operator read that it was
    // given up. A sub clip's given up ends its creation on the road.
    const bool recording_id = tag == tag::kManualRecord;
    const bool sub_clip = tag == tag::kSubClip;
    if (tag == tag::kCrashRecord) {
        step.abandoned = CrashRecordGivenUp(channel);
        return step;
    }
    const SubClipRoad& road = conv_.SubClipBusy();
    step.abandoned = [this, channel, recording_id, sub_clip, holder = road.Holder(), name = road.Name(),
                      answered = conv_.AskedCreation(channel)] {
        if (sub_clip) {
            if (conv_.SubClipBusy().Carries(holder, name)) conv_.SubclipReplyReceived = true;
            return;
        }
        ChannelConversation* waiting = conv_.WritableChannel(channel);
        if (!recording_id || !waiting || !conv_.StillAsked(channel, answered)) return;
        StopAddIdProgress(channel, *waiting);
        conv_.EndIdWait(channel);
    };
    return step;
}

bool ReplyFollowUp::OperationCreationLeft(int channel) const {
    const std::optional<IdConversations::CreationAsked>& made = operation_creation_[static_cast<size_t>(channel)];
    return made && !conv_.StillAsked(channel, *made);
}

void ReplyFollowUp::OperationStatus(const ServerReplyContext& r) {
    FollowUpChannel* c = Channel(r.channel);
    // The status word is data bytes 3 and 4; a reply without them says nothing.
    if (!c || r.payload.size() < 6) return;
    // A recording's creation given up while the server made its clip (a digitizing row's limit):
    // the operation is left there, asked no more, and its new ID never reaches the channel's
    // present creation.
    if (r.tag == tag::kManualRecord && OperationCreationLeft(r.channel)) {
        operation_waits_.End(r.channel, r.tag);
        return;
    }
    const int status = ByteAt(r.payload, 4) << 8 | ByteAt(r.payload, 5);
    const ServerCommand& next = server_command::kNextNewId;
    ChannelConversation* cv = conv_.WritableChannel(r.channel);
    // A deletion's answer is its own operation's, named by the reference its question carried:
    // another deletion may be under way on the channel beside it.
    const bool deletion = r.tag == tag::kDeleteId;
    const FollowUpChannel::Deletion* asked = deletion ? DeletionAsked(*c, r) : nullptr;
    if (deletion && !asked && r.request.substr(0, 2) == server_command::kOperationStatus.Bytes()) {
        // A deletion whose wait is over (reported, or given up at its limit): nothing of it goes on,
        // and another deletion of the channel does not take its answer.
        link_.services().Log("SV:" + SignedNumberText(r.channel) +
                             " the server's answer about a deletion no longer waited for came late; nothing was done.");
        return;
    }
    const std::string subject = asked ? asked->ref : std::string();
    const auto failed = [&](const std::string& about) {
        operation_waits_.End(r.channel, r.tag, subject);
        // A sub clip's refusal is the server's answer: the creation waits for the operator now.
        std::optional<SubClipRoad::Question> asking;
        if (r.tag == tag::kSubClip) asking.emplace(conv_.SubClipBusy());
        const std::string text = GetServerErrorText(status, link_.services().strings ? *link_.services().strings
                                                                                      : StringTable::Station());
        link_.services().Log("SV:" + SignedNumberText(r.channel) + " " + about + ": " + text);
        link_.services().Warn(about + ": " + text, BoxIcon::Critical);
    };
    switch (r.tag) {
        case tag::kIdInformation:
            conv_.DeliverRename(r);   // RenameStatus
            return;
        case tag::kManualRecord:
        case tag::kSubClip:
        case tag::kDeleteId:
        case tag::kCrashRecord: {
            const std::string ref = r.tag == tag::kManualRecord ? c->AddIDCreatedRef
                                    : r.tag == tag::kSubClip    ? SubClipCreatedRef
                                    : asked                     ? asked->ref
                                    : r.tag == tag::kDeleteId   ? c->DeleteIDRef
                                                                : c->CrashRecordCreatedRef;
            if (!deletion && !AnswersCreation(r, ref)) return;
            StatusStep step = OperationStep(r.channel, r.tag);
            if (asked) {
                const int channel = r.channel;
                step = StatusStep{"deletion of ID " + asked->name, [this, channel, ref] { ForgetDeletion(channel, ref); }};
            }
            const std::string about = step.what;
            if (status == 0) {
                const bool asking =
                    RepeatOperationStatus(r.channel, r.tag, ref, about, std::move(step.abandoned), subject);
                // The server is still at the sub clip: the road stays with it.
                if (r.tag == tag::kSubClip && asking) conv_.SubClipBusy().Heard();
                return;
            }
            if (status == 1) {
                // A creation is over only once its new clip's ID has come: the wait goes on
                // through that question, so an ID the server never tells ends it at its limit.
                if (r.tag != tag::kDeleteId) {
                    Send(r.channel, next + ref, r.tag);
                } else {
                    operation_waits_.End(r.channel, r.tag, subject);
                    ForgetDeletion(r.channel, subject);
                }
                return;
            }
            operation_waits_.End(r.channel, r.tag, subject);
            if (deletion) ForgetDeletion(r.channel, subject);
            // A refused recording ID: the window waiting on this channel stops showing the
            // firmware notice and the wait pointer before the operator is told why.
            if (r.tag == tag::kManualRecord && cv) StopAddIdProgress(r.channel, *cv);
            // A refused crash-record clip is the end of that crash record: its "Starting Crash
            // Record" notice goes with the refusal, and the crash-record key asks again at once.
            if (r.tag == tag::kCrashRecord) {
                conv_.EndCrashRecord(r.channel);
                if (CrashRecordNotices* notices = link_.roles().Find<CrashRecordNotices>()) notices->HideCrashNotice(r.channel);
            }
            // The refusal ends the creation it answered, not one the channel went on to while the
            // box was up.
            const IdConversations::CreationAsked answered = conv_.AskedCreation(r.channel);
            failed(about);
            if (r.tag == tag::kManualRecord && cv) conv_.RefuseAskedCreation(r.channel, answered);
            if (r.tag == tag::kSubClip) conv_.SubclipReplyReceived = true;
            return;
        }
        default: return;
    }
}

void ReplyFollowUp::StopAddIdProgress(int channel, const ChannelConversation& cv) {
    AddIdWindows* w = link_.roles().Find<AddIdWindows>();
    if (cv.AddIDByAddIDWindow) {
        conv_.FirmwareProgressStep = 0;
        if (w) w->StopAddIdProgress(channel);
    }
    if (conv_.GangAddOpen && conv_.GangAddSent && cv.AddIDByGangAdd) {
        conv_.FirmwareProgressStep = 0;
        if (w) w->StopGangAddProgress();
    }
}

// --- The ID of a clip just created ---------------------------------------------------------------

void ReplyFollowUp::NewId(const ServerReplyContext& r) {
    if (!Channel(r.channel)) return;
    if (r.tag != tag::kManualRecord && r.tag != tag::kSubClip && r.tag != tag::kCrashRecord) return;
    const FollowUpChannel* fc = Channel(r.channel);
    if (!AnswersCreation(r, r.tag == tag::kSubClip        ? SubClipCreatedRef
                            : r.tag == tag::kManualRecord ? fc->AddIDCreatedRef
                                                          : fc->CrashRecordCreatedRef))
        return;
    const std::optional<std::string> new_id = NewClipId8(r, link_.services());
    if (!new_id) return;
    // The creation's new ID: its operation's wait is over.
    operation_waits_.End(r.channel, r.tag);
    const std::string& id = *new_id;
    ChannelConversation* cv = conv_.WritableChannel(r.channel);
    if (r.tag == tag::kManualRecord && cv) {
        if (OperationCreationLeft(r.channel)) return;
        cv->AddIDNewID = id;
        // The progress display of the window waiting for this recording starts from its first step.
        if (cv->AddIDByAddIDWindow) {
            conv_.FirmwareProgressStep = 0;
            if (AddIdWindows* w = link_.roles().Find<AddIdWindows>()) w->StartAddIdProgress(r.channel);
        }
        if (conv_.GangAddOpen && conv_.GangAddSent && cv->AddIDByGangAdd) {
            conv_.FirmwareProgressStep = 0;
            if (AddIdWindows* w = link_.roles().Find<AddIdWindows>()) w->StartGangAddProgress();
        }
        conv_.SendRecordCueUp(r.channel, cv->AddIDTimecodeMode, cv->AddIDPresetTimecode, id, tag::kManualRecord);
        AskRecordStatus(r.channel, tag::kManualRecord);
        return;
    }
    if (r.tag == tag::kSubClip) {
        SubClipNewId(r, id);
        return;
    }
    if (r.tag == tag::kCrashRecord && cv) {
        cv->ChannelNextRecordID = id;
        Send(r.channel, server_command::kRecordCueUp + id, tag::kCrashRecord);
        AskRecordStatus(r.channel, tag::kCrashRecord);   // a new cue-up, a fresh wait
        return;
    }
}

// --- Channel formats --------------------------------------------------------------------------

void ReplyFollowUp::RecordSettings(const ServerReplyContext& r, bool counted) {
    FollowUpChannel* c = Channel(r.channel);
    if (!c) return;
    const bool was = c->ChannelRecordWide;
    std::string data;
    if (!counted) {
        if (r.payload.size() < 3) return;
        data = std::string(r.payload.substr(2));
        c->ChannelRecordWide = ByteAt(data, 0) >= 16;
    } else {
        // The aspect is data byte 11 after the count byte (payload byte 14: the code's two bytes,
        // the count, then eleven data bytes); a shorter block says nothing of it.
        if (r.payload.size() < 3 + 11) return;
        data = std::string(r.payload.substr(3));
        c->ChannelRecordWide = ByteAt(data, 10) != 0;
    }
    if (ChannelReadings* readings = LinkRecords::Readings(decoders_, r.channel)) readings->RecordWide = c->ChannelRecordWide;
    if (was != c->ChannelRecordWide) decoders_.Events().Raise(r.channel, ChannelChange::RecordAspect);
    if (r.tag != tag::kManualRecord) return;
    // Under the creations' tag the settings are written back for the clip about to be created: in
    // the aspect of the creation whose request this answers, by its ticket. An answer to a request
    // whose creation has ended since is nobody's. One sent outside the conversations (no ticket)
    // is written back in the channel's next clip's aspect.
    if (link_.tickets().Deliver(TicketKind::RecordSettings, r) != AnswerTickets::Delivery::NoTicket) return;
    WriteBackRecordSettings(r, RecordAspect{c->ChannelNewIDWide, c->ChannelNewIDKeepsAspect});
}

void ReplyFollowUp::WriteBackRecordSettings(const ServerReplyContext& r, RecordAspect aspect) {
    FollowUpChannel* c = Channel(r.channel);
    if (!c || aspect.keep || aspect.wide == c->ChannelRecordWide) return;
    const bool counted = ReplyCode(r.payload) == reply_code::kRecordSettingsCounted;
    if (!counted) {
        if (r.payload.size() < 3) return;
        std::string data(r.payload.substr(2));
        const int v = ByteAt(data, 0);
        std::string block = server_command::kRecordSettings + static_cast<char>(aspect.wide ? v + 16 : v - 16);
        std::string rest = data.substr(1);
        rest.resize(7, '\0');   // data bytes 2 to 8: C8 C1 carries eight bytes
        Send(r.channel, block + rest, tag::kManualRecord);
    } else {
        if (r.payload.size() < 3 + 11) return;
        std::string data(r.payload.substr(3));
        data[10] = aspect.wide ? 1 : 0;
        // The count byte says how much follows it: the five bytes of the request and the settings
        // block as the server sent it (48 for the usual 43-byte block).
        const size_t count = data.size() + 5;
        if (count > 0xFF) return;
        std::string block = server_command::kRecordSettingsCounted + static_cast<char>(count) +
                            std::string(server_command::kRecordSettingsHead);
        Send(r.channel, block + data, tag::kManualRecord);
    }
}

// --- Status follow-ups ------------------------------------------------------------------------

void ReplyFollowUp::DecodeStatusFollowUp(const ServerReplyContext& r) {
    if (!Channel(r.channel)) return;
    // A status reply without all its status bytes stored nothing: a step that waits for a flag
    // must not read the previous reply's flags from it. It asks again instead, so that its wait
    // goes on under its bound.
    const bool complete = StatusReplyComplete(r.payload);
    switch (r.tag) {
        case tag::kOrdinary:
            if (complete) StatusViews(r.channel);
            return;
        case tag::kManualRecord: ManualCueUp(r.channel, complete); return;
        case tag::kManualRecordOut: ManualOutPoint(r.channel, complete); return;
        case tag::kCrashRecord: CrashCueUp(r.channel, complete); return;
        case tag::kCrashRecordOut: CrashRecord(r.channel, complete); return;
        default: return;
    }
}

void ReplyFollowUp::StatusViews(int channel) {
    const ChannelState* st = link_.ChannelStates(channel);
    FollowUpChannel* c = Channel(channel);
    if (!st || !c) return;
    // The channel's panels, picons and the QC view's lamps draw the new state.
    decoders_.Events().Raise(channel, ChannelChange::Transport);
    // The level poll follows what the output shows: input levels while it shows the input.
    if (c->ChannelLastEE != st->EE) {
        Send(channel, st->EE ? server_command::kLevelsSlowInput : server_command::kLevelsSlow, 0);
        c->ChannelLastEE = st->EE;
    }
}

void ReplyFollowUp::WriteManualAttributes(int channel) {
    ChannelConversation* cv = conv_.WritableChannel(channel);
    if (!cv) return;
    ClipAttributes a;
    a.id = cv->AddIDNewID;
    a.start_timecode = cv->AddIDStartTimecode;
    a.kill_date = cv->AddIDKillDate;
    a.description = cv->AddIDDescription;
    a.agency = cv->AddIDAgency;
    a.type = cv->AddIDType;
    a.source = Label(channel) + "-QVX_MAN";
    a.user = UserText();
    a.department = cv->AddIDDepartment;
    a.title = cv->AddIDTitle;
    for (int i = 0; i < 4; ++i) a.user_fields[i] = cv->AddIDUserFields[i + 1];
    decoders_.WriteClipAttributes(channel, a);
    cv->AddIDStartTimecode.clear();
    conv_.EndCreation(channel);
    if (AddIdWindows* w = link_.roles().Find<AddIdWindows>()) w->UnloadAddId(channel);
}

void ReplyFollowUp::EndAddIdNotice(int channel, const IdConversations::CreationAsked& asked) {
    if (!conv_.SameCreation(channel, asked)) return;
    conv_.EndCreation(channel);
    if (const ChannelConversation* cv = conv_.Channel(channel)) StopAddIdProgress(channel, *cv);
}

// A clip the channel creates as the server knows it: its long name on a domain of long IDs, the
// 8-byte ID elsewhere.
std::string ReplyFollowUp::IdOnServer(int channel, const std::string ChannelConversation::*long_name,
                                      const std::string ChannelConversation::*id8) const {
    const ChannelConversation* cv = conv_.WritableChannel(channel);
    if (!cv) return {};
    const LinkChannelConfig* cc = link_.ChannelConfig(channel);
    const ServerDomain* d = cc ? link_.Domain(cc->domain) : nullptr;
    return d && d->LongIDs ? cv->*long_name : ShownID8(cv->*id8);
}

std::string ReplyFollowUp::ManualRecordId(int channel) const {
    return IdOnServer(channel, &ChannelConversation::AddIDNewID32, &ChannelConversation::AddIDNewID);
}

std::string ReplyFollowUp::CrashRecordId(int channel) const {
    return IdOnServer(channel, &ChannelConversation::CrashRecordName, &ChannelConversation::ChannelNextRecordID);
}

ReplyFollowUp::StatusStep ReplyFollowUp::RecordStatusStep(int channel, int tag) {
    StatusStep step;
    const ChannelConversation* cv = conv_.Channel(channel);
    if (!cv) return step;
    switch (tag) {
        case tag::kManualRecord:
        case tag::kManualRecordOut:
            step.what = (tag == tag::kManualRecord ? "cue-up of ID " : "out point of ID ") + ManualRecordId(channel);
            step.abandoned = [this, channel, asked = conv_.AskedCreation(channel)] { EndAddIdNotice(channel, asked); };
            break;
        case tag::kCrashRecord:
            step.what = "cue-up of crash record " + CrashRecordId(channel);
            step.abandoned = CrashRecordGivenUp(channel);
            break;
        case tag::kCrashRecordOut:
            step.what = "out point of crash record " + CrashRecordId(channel);
            step.abandoned = CrashRecordGivenUp(channel);
            break;
        default: break;
    }
    return step;
}

// A crash record whose step is given up (no answer within its limit) is over, as one its server
// refuses: its notice goes and the crash-record key asks again. Only the crash record that asked:
// one started on the channel since is left alone.
std::function<void()> ReplyFollowUp::CrashRecordGivenUp(int channel) {
    return [this, channel, started = conv_.CrashRecordStarted(channel)] {
        if (!conv_.EndCrashRecordStartedAt(channel, started)) return;
        if (CrashRecordNotices* notices = link_.roles().Find<CrashRecordNotices>()) notices->HideCrashNotice(channel);
    };
}

void ReplyFollowUp::AskRecordStatus(int channel, int tag) {
    StatusStep step = RecordStatusStep(channel, tag);
    conv_.AskStatus(channel, tag, step.what, std::move(step.abandoned));
}

void ReplyFollowUp::ManualCueUp(int channel, bool complete) {
    const ChannelState* st = link_.ChannelStates(channel);
    ChannelConversation* cv = conv_.WritableChannel(channel);
    if (!st || !cv) return;
    // The cue-up this status answers belongs to a creation the channel has left: its answer is
    // not the present creation's, whose own cue-up starts its own wait.
    if (!conv_.CuedCreationCurrent(channel)) {
        conv_.EndStatusWait(channel, 3);
        return;
    }
    if (!complete || !st->Cued) {
        StatusStep step = RecordStatusStep(channel, 3);
        conv_.RepeatStatusRequest(channel, 3, step.what, std::move(step.abandoned));
        return;
    }
    conv_.EndStatusWait(channel, 3);
    if (cv->AddIDOpenEndedRecord) {
        WriteManualAttributes(channel);
        return;
    }
    // The preset and the duration are the Add ID window's texts, read here as values: the fields
    // as typed, or the preset's end as the arithmetic reads its operands.
    const VideoStandard vs = Standard();
    const Timecode out = cv->AddIDTimecodeMode == 1
                             ? CalcTimecodeWrap(vs, TimecodeOperand(vs, cv->AddIDPresetTimecode),
                                                TimecodeOperand(vs, cv->AddIDDuration), TimecodeOp::Add, false)
                             : Timecode::FromTextFields(vs, cv->AddIDDuration);
    const TimecodeBcd bcd = TimecodeToBcd(out, false);
    Send(channel, server_command::kOutPoint + std::string(bcd.begin(), bcd.end()), 4);
    if (cv->AddIDTimecodeMode == 1) cv->AddIDPresetTimecode = kEmptyTimecode;
    AskRecordStatus(channel, 4);   // a new out point, a fresh wait
}

void ReplyFollowUp::ManualOutPoint(int channel, bool complete) {
    const ChannelState* st = link_.ChannelStates(channel);
    ChannelConversation* cv = conv_.WritableChannel(channel);
    if (!st || !cv) return;
    if (!conv_.CuedCreationCurrent(channel)) {
        conv_.EndStatusWait(channel, 4);
        return;
    }
    if (!cv->AddIDLoopRecord) {
        conv_.EndStatusWait(channel, 4);
        WriteManualAttributes(channel);
        cv->ChannelIdReplyReceived = true;
        cv->ChannelIdAccepted = true;
        return;
    }
    if (!complete || !st->OutSet) {
        StatusStep step = RecordStatusStep(channel, 4);
        conv_.RepeatStatusRequest(channel, 4, step.what, std::move(step.abandoned));
        return;
    }
    conv_.EndStatusWait(channel, 4);
    Send(channel, server_command::kClipProperty + cv->AddIDNewID + std::string(server_command::kLoopMark), 4);
    WriteManualAttributes(channel);
}

void ReplyFollowUp::CrashCueUp(int channel, bool complete) {
    const ChannelState* st = link_.ChannelStates(channel);
    ChannelConversation* cv = conv_.WritableChannel(channel);
    if (!st || !cv) return;
    if (!complete || !st->Cued) {
        StatusStep step = RecordStatusStep(channel, 9);
        conv_.RepeatStatusRequest(channel, 9, step.what, std::move(step.abandoned));
        return;
    }
    conv_.EndStatusWait(channel, 9);
    const TimecodeBcd bcd = TimecodeToBcd(Settings.crash_record_duration, false);
    Send(channel, server_command::kOutPoint + std::string(bcd.begin(), bcd.end()), 9);
    AskRecordStatus(channel, 8);   // a new out point, a fresh wait
    if (ChannelLinkRecord* rec = LinkRecords::Channel(link_, channel)) rec->ChannelRecordDuration = Settings.crash_record_duration;
}

std::string ReplyFollowUp::CrashKillDate() const {
    if (Settings.add_id_kill_days != 0) return TodayPlusDays(Settings.add_id_kill_days);
    if (!Trim(Settings.add_id_last_kill_date).empty()) return Settings.add_id_last_kill_date;
    return ShortDateText(DateValueOf(OneMonthOn(loop_.clock().LocalNow().ToDate())));
}

void ReplyFollowUp::CrashRecord(int channel, bool complete) {
    const ChannelState* st = link_.ChannelStates(channel);
    ChannelConversation* cv = conv_.WritableChannel(channel);
    if (!st || !cv) return;
    if (!complete || !st->OutSet) {
        StatusStep step = RecordStatusStep(channel, 8);
        conv_.RepeatStatusRequest(channel, 8, step.what, std::move(step.abandoned));
        return;
    }
    conv_.EndStatusWait(channel, 8);
    Send(channel, server_command::kRecord, 9);
    ClipAttributes a;
    a.id = cv->ChannelNextRecordID;
    RunGuarded(link_.services(), "CrashRecord (kill date)", [&] { a.kill_date = CrashKillDate(); });
    a.source = Label(channel) + "-QVX_CRASH";
    a.user = UserText();
    a.department = a.title = "<QVX>";
    for (std::string& f : a.user_fields) f = "<QVX>";
    decoders_.WriteClipAttributes(channel, a);
    if (CrashRecordNotices* notices = link_.roles().Find<CrashRecordNotices>()) notices->CrashRecordSent(channel);
    link_.services().Log("Crash Record!  Channel=" + Label(channel) + " ID=" + cv->ChannelNextRecordID + " / " +
                         cv->CrashRecordName);
    conv_.EndCrashRecord(channel);
}

}  // namespace qvx
