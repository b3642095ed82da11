/*
 * Handles the ID part of a server link: lists, ID information, and the creation, renaming, loading
 * and deletion of clips. Attach puts decoders on the reply dispatcher, and Route then uses the
 * reply code and request tag to pick one of three conversation objects, which share the
 * per-channel state and the sub clip fields kept here. Await and Ask methods register tickets for
 * requests whose answers must be matched, and the Deliver methods pass a reply to its ticket or
 * log it as late. Running work is judged by a start time and a limit, so a lost answer stops
 * blocking new work once the limit has passed.
 */
#include "server_link/id_conversations.h"

#include <algorithm>
#include <optional>

#include "core/number_reading.h"
#include "core/text_utils.h"
#include "server_link/handler_guard.h"
#include "server_link/id_blocks.h"
#include "server_link/id_creation_conversation.h"
#include "server_link/id_information_conversation.h"
#include "server_link/id_utilities.h"
#include "server_link/list_load_conversation.h"
#include "server_link/reply_acceptance.h"
#include "server_link/reply_follow_up.h"
#include "server_link/server_command.h"
#include "server_link/server_datagram.h"
#include "server_link/link_records.h"
#include "text/code_page.h"
#include "text/utf8.h"

namespace qvx {

namespace {

// Each value stands for one owned conversation object. A new value needs its own case in
// ConversationOf: the switch there has no default, so an unhandled value would let the search run
// on to later rows.
enum class IdConversationKind { ListLoad, IdInformation, Creation };

// One row of the ID route table: the replies of a code under the tags of a range go to the
// conversation it names.
struct IdRouteRow {
    // Compared with the code ReplyCode reads from the payload. One code may have several rows with
    // different tag ranges.
    int code;
    // Both ends are inclusive, so a row naming one tag twice matches that tag alone. The wide
    // range from kAnyTag to kLastTag has to stand below the narrower rows of the same code, or it
    // would take their replies.
    int first_tag, last_tag;
    IdConversationKind conversation;
};

namespace rc = reply_code;
namespace tag = request_tag;
using K = IdConversationKind;

// Which conversation takes each reply the link's route table gives the ID conversations. Rows are
// read top down; the first whose code and tag range match wins. A reply without a row is dropped.
//   code                       tags                                          conversation
constexpr IdRouteRow kIdRoutes[] = {
    // The domain's list, ID sizes and server version.
    {rc::kListFirstId,          kAnyTag, kLastTag,                            K::ListLoad},
    {rc::kListEmpty,            kAnyTag, kLastTag,                            K::ListLoad},
    {rc::kListNextId,           kAnyTag, kLastTag,                            K::ListLoad},
    {rc::kListEnd,              kAnyTag, kLastTag,                            K::ListLoad},
    {rc::kListFirstLongId,      kAnyTag, kLastTag,                            K::ListLoad},
    {rc::kListNextLongId,       kAnyTag, kLastTag,                            K::ListLoad},
    {rc::kIdSizes,              kAnyTag, kLastTag,                            K::ListLoad},
    {rc::kServerInformation,    kAnyTag, kLastTag,                            K::ListLoad},
    // Clip information: the listed clip's record, the ID information window, the rest.
    {rc::kClipInformation,      tag::kListLoad, tag::kListLoad,               K::ListLoad},
    {rc::kClipInformation,      tag::kIdInformation, tag::kIdInformation,     K::IdInformation},
    {rc::kClipInformation,      kAnyTag, kLastTag,                            K::Creation},
    // The ID is not on the server: the end of a listed clip, or the go-ahead for a creation.
    {rc::kIdNotFound,           tag::kListLoad, tag::kListLoad,               K::ListLoad},
    {rc::kIdNotFound,           kAnyTag, kLastTag,                            K::Creation},
    // ID status: the listed clip's status word, the window's relation and rename check, the rest.
    {rc::kIdStatus,             tag::kListLoad, tag::kListLoad,               K::ListLoad},
    {rc::kIdStatus,             tag::kIdInformation, tag::kIdInformation,     K::IdInformation},
    {rc::kIdStatus,             tag::kCrashRecordOut, tag::kCrashRecordOut,   K::IdInformation},
    {rc::kIdStatus,             kAnyTag, kLastTag,                            K::Creation},
    // No status of the listed clip (it went meanwhile): its list goes on.
    {rc::kIdStatusUnknownId,    tag::kListLoad, tag::kListLoad,               K::ListLoad},
    // Existence: loads, the deletion's confirmation, the crash record's load.
    {rc::kIdExistence,          kAnyTag, kLastTag,                            K::Creation},
    // The ClipID8 of a long ID: taken by another clip for the window's rename, else a creation's.
    {rc::kLongIdLookup,         tag::kIdInformation, tag::kIdInformation,     K::IdInformation},
    {rc::kLongIdLookup,         kAnyTag, kLastTag,                            K::Creation},
};

// The link's routes the ID conversations take, with the name a failure is logged under.
struct PluggedRoute {
    ReplyRoute route;
    // Points at a string literal, so the decoder lambdas made in Attach can keep the bare pointer
    // for as long as they live.
    const char* name;
};

// Several routes share a name because the name is only for the log; the conversation is chosen
// from the code in the payload, not from the route. IdStatusUnknownId is not listed here because
// Attach gives it a decoder that tests the tag first.
constexpr PluggedRoute kPluggedRoutes[] = {
    {ReplyRoute::ListFirstId, "DecodeListReply"},
    {ReplyRoute::ListEmpty, "DecodeListReply"},
    {ReplyRoute::ListNextId, "DecodeListReply"},
    {ReplyRoute::ListEnd, "DecodeListReply"},
    {ReplyRoute::ListFirstLongId, "DecodeListReply"},
    {ReplyRoute::ListNextLongId, "DecodeListReply"},
    {ReplyRoute::IdSizes, "DecodeIdSizesReply"},
    {ReplyRoute::ServerInformation, "DecodeServerInformationReply"},
    {ReplyRoute::ClipInformation, "DecodeClipInformationReply"},
    {ReplyRoute::IdNotFound, "DecodeIdNotFoundReply"},
    {ReplyRoute::IdStatusForLists, "DecodeIdStatusReply"},
    {ReplyRoute::IdStatusForPanels, "DecodeIdStatusReply"},
    {ReplyRoute::IdExistence, "DecodeIdExistenceReply"},
    {ReplyRoute::LongIdLookup, "DecodeLongIdLookupReply"},
};

}  // namespace

// The conversations get a reference to this object while it is still being constructed, so their
// constructors must not use members that are initialised later. No decoder is registered here:
// that waits for Attach, and the follow-up is built only when FollowUp is first called.
IdConversations::IdConversations(ServerLink& link, ReplyDecoders& decoders, platform::EventLoop& loop)
    : link_(link),
      decoders_(decoders),
      loop_(loop),
      list_load_(std::make_unique<ListLoadConversation>(*this, link, decoders, loop)),
      information_conversation_(std::make_unique<IdInformationConversation>(*this, link, decoders, loop)),
      creation_(std::make_unique<IdCreationConversation>(*this, link, decoders, loop)) {}

// Defaulted here, where the conversation headers are included, because a unique_ptr needs the
// complete type to delete its object.
IdConversations::~IdConversations() = default;

// A listener added twice is kept once, so it hears each answer once. The list holds bare pointers
// without ownership: a listener has to be removed before it is destroyed.
void IdConversations::AddLoadAnswers(LoadAnswers& listener) {
    if (std::find(load_answers_.begin(), load_answers_.end(), &listener) == load_answers_.end())
        load_answers_.push_back(&listener);
}

// Removing a listener that is not in the list does nothing. The Tell methods walk copies of the
// list, so a listener removed during a round is still called in that round and has to live until
// it ends.
void IdConversations::RemoveLoadAnswers(LoadAnswers& listener) {
    std::erase(load_answers_, &listener);
}

// Entries are appended in the order asked, so this takes out the oldest one with the ID. Two loads
// of the same ID and one answer leave one outstanding. The channel indexes the array directly, so
// callers must have checked it, as the Tell methods do through WritableChannel.
void IdConversations::NoteLoadAnswered(int channel, const std::string& id) {
    std::vector<UnansweredLoad>& loads = unanswered_loads_[static_cast<size_t>(channel)];
    const auto it = std::find_if(loads.begin(), loads.end(), [&](const UnansweredLoad& l) { return l.id == id; });
    if (it != loads.end()) loads.erase(it);
}

// Only counts. Entries past the limit are skipped here and erased by the next AskLoad on the
// channel. An age of exactly kLoadAnswerLimitMs still counts, which agrees with the strict
// comparison AskLoad erases by.
int IdConversations::LoadsUnanswered(int channel, const std::string& id) const {
    if (!ValidChannel(channel)) return 0;
    const int64_t now = loop_.clock().NowMs();
    int n = 0;
    // The whole condition is added as 0 or 1, since += binds more loosely than == and &&.
    for (const UnansweredLoad& l : unanswered_loads_[static_cast<size_t>(channel)])
        n += l.id == id && now - l.asked_ms <= kLoadAnswerLimitMs;
    return n;
}

// The count and the list of outstanding loads are brought up to date before any listener is
// called, so a listener that asks LoadsUnanswered sees the state after this answer. The two rounds
// keep an order: by the first LoadAnswered, each listener in the copy has already had
// LoadWaitEnded.
void IdConversations::TellLoadAnswered(int channel, const std::string& id) {
    ChannelConversation* c = WritableChannel(channel);
    if (!c) return;
    ++c->LoadAnswerCount;
    NoteLoadAnswered(channel, id);
    // A copy: a listener that plays on the answer may make another listener come or go.
    const std::vector<LoadAnswers*> listeners(load_answers_);
    for (LoadAnswers* l : listeners) l->LoadWaitEnded(channel, id);
    for (LoadAnswers* l : listeners) l->LoadAnswered(channel, id);
}

// The load stays outstanding and only its key changes, from the long ID to the ClipID8, so that an
// answer naming the ClipID8 can be matched by NoteLoadAnswered. Only the oldest matching entry is
// changed, and its asked time stays, so the limit runs on from the original request.
void IdConversations::TellLoadIdLookedUp(int channel, const std::string& long_id, const std::string& id8) {
    if (!WritableChannel(channel)) return;
    for (UnansweredLoad& l : unanswered_loads_[static_cast<size_t>(channel)]) {
        if (l.id != long_id) continue;
        l.id = id8;
        break;
    }
    // The temporary copy lives until the loop ends, because a range-for keeps its range
    // expression's result alive.
    for (LoadAnswers* l : std::vector<LoadAnswers*>(load_answers_)) l->LoadIdLookedUp(channel, long_id, id8);
}

// Does the same bookkeeping as TellLoadAnswered, with the warning placed between the two rounds,
// so listeners have ended their waits before the box is shown. The second round copies the list
// afresh and so follows listeners that came or went during the first round or the warning.
void IdConversations::TellLoadRefused(int channel, const std::string& id, const std::string& warning) {
    ChannelConversation* c = WritableChannel(channel);
    if (!c) return;
    ++c->LoadAnswerCount;
    NoteLoadAnswered(channel, id);
    for (LoadAnswers* l : std::vector<LoadAnswers*>(load_answers_)) l->LoadWaitEnded(channel, id);
    link_.services().Warn(warning, BoxIcon::Exclamation, 2);
    for (LoadAnswers* l : std::vector<LoadAnswers*>(load_answers_)) l->LoadAnswered(channel, id);
}

// Finds the ID a reply is about from the request it answers, by cutting the command off the front.
// If the request does not start with the command, the ID the channel last asked to load stands in,
// or an empty string for an invalid channel. Except for the long ID lookup, the bytes after the
// command are returned as they are, padding included.
std::string IdConversations::AnsweredLoadId(const ServerReplyContext& r, std::string_view command) const {
    const ChannelConversation* c = Channel(r.channel);
    const std::string current = c ? c->LoadIDRequestedID : std::string();
    const std::string_view asked = r.request;
    if (asked.size() < command.size() || asked.substr(0, command.size()) != command) return current;
    const std::string_view data = asked.substr(command.size());
    if (command != server_command::kLongIdLookup.Bytes()) return std::string(data);
    // The long ID went as text after its count byte: UTF-16LE on a Unicode domain, Windows-1252
    // on the others. The channel's own ID, when it is the one asked, is taken as it was written.
    const ServerDomain* d = link_.Domain(r.domain);
    // Encodes the current ID as a lookup request and compares that with the whole request. If
    // BlockForWire gives nothing for it, the comparison is false and the text is decoded below.
    // Empty data has to leave here, because the next step reads data[0].
    if (data.empty() || BlockForWire(LongIdLookupBlock(current), d && d->Unicode) == std::optional<std::string>(asked))
        return current;
    // The count is read as unsigned, so a count above 127 does not turn negative, and it is capped
    // at the bytes present: a count of 32 followed by 10 bytes takes 10.
    const std::string_view text = data.substr(1, std::min<size_t>(static_cast<uint8_t>(data[0]), data.size() - 1));
    return d && d->Unicode ? Utf16LeBytesToUtf8(text) : Windows1252ToUtf8(text);
}

// There is one set of sub clip fields, so while a sub clip is busy only the answers on
// SubClipChannel concern it. The Deliver methods add this to their result, so an answer from
// another channel counts as dealt with even without a ticket.
bool IdConversations::SubClipAnswerElsewhere(const ServerReplyContext& r) const {
    return r.tag == request_tag::kSubClip && sub_clip_road_.Busy() && r.channel != SubClipChannel;
}

// Manual and crash recordings have a ticket for each channel, while the sub clip has a single one
// whatever the channel. Null means an invalid channel or a tag that belongs to no creation, and
// callers have to test for it.
AnswerTicket* IdConversations::CreationLookupTicket(int channel, int tag) {
    if (!ValidChannel(channel)) return nullptr;
    const auto i = static_cast<size_t>(channel);
    return tag == request_tag::kManualRecord  ? &creation_lookup_[i]
           : tag == request_tag::kCrashRecord ? &crash_record_lookup_[i]
           : tag == request_tag::kSubClip     ? &sub_clip_lookup_
                                              : nullptr;
}

// Registers the wait for a creation's name lookup, replacing the asker's earlier one.
// CreationRequestTicket accepts the same channels and tags as CreationLookupTicket, so once held
// is not null its result can be dereferenced too; a tag added to one function has to be added to
// the other.
void IdConversations::AwaitCreationLookup(int channel, int tag, std::string_view block) {
    AnswerTicket* held = CreationLookupTicket(channel, tag);
    // A creation of an 8-byte ID asks about its clip's information instead: no lookup.
    if (!held || block.substr(0, 2) != server_command::kLongIdLookup.Bytes()) return;
    // A new creation of the asker: its last request is nobody's now.
    CreationRequestTicket(channel, tag)->End();
    // The ticket keeps the request in its wire form, which depends on whether the channel's domain
    // is Unicode. If BlockForWire cannot convert the block, the block is kept as it stands, so
    // there is still a ticket.
    const LinkChannelConfig* cc = link_.ChannelConfig(channel);
    const ServerDomain* d = cc ? link_.Domain(cc->domain) : nullptr;
    const std::optional<std::string> wire = BlockForWire(block, d && d->Unicode);
    *held = link_.tickets().Issue(TicketKind::CreationLookup, channel, tag, wire ? *wire : std::string(block),
                                  kCreationLookupLimitMs, [this](const ServerReplyContext& r) {
                                      // A lookup reply means that a clip already has the name. Any
                                      // other reply this ticket receives is taken as the name
                                      // being free.
                                      if (ReplyCode(r.payload) == reply_code::kLongIdLookup) creation_->CreationNameTaken(r);
                                      else FollowUp().CreationNameFree(r);
                                  });
}

// Returns true for each outcome but NoTicket, a late answer included, and also for a sub clip
// answer on a foreign channel. False leaves the reply to the caller.
bool IdConversations::DeliverCreationLookup(const ServerReplyContext& r) {
    const AnswerTickets::Delivery d =
        link_.tickets().Deliver(TicketKind::CreationLookup, r, CreationLookupTicket(r.channel, r.tag));
    if (AnswerTickets::Swallowed(d))
        link_.services().Log(AnsweredLoadId(r, server_command::kLongIdLookup) +
                             ": the server's answer came after its creation had asked for another ID or given it up; "
                             "nothing was asked or changed.");
    return d != AnswerTickets::Delivery::NoTicket || SubClipAnswerElsewhere(r);
}

// Follows the same choice by tag as CreationLookupTicket but over separate tickets, because the
// lookup and the creation request are two steps and an answer to one must not be taken for the
// other.
AnswerTicket* IdConversations::CreationRequestTicket(int channel, int tag) {
    if (!ValidChannel(channel)) return nullptr;
    const auto i = static_cast<size_t>(channel);
    return tag == request_tag::kManualRecord  ? &creation_request_[i]
           : tag == request_tag::kCrashRecord ? &crash_record_request_[i]
           : tag == request_tag::kSubClip     ? &sub_clip_request_
                                              : nullptr;
}

// Blocks that do not begin with the long ID creation command are ignored, as are tags without a
// ticket, so this may be called for other blocks of a creation without disturbing the wait that is
// held.
void IdConversations::AwaitCreationRequest(int channel, int tag, std::string_view block) {
    AnswerTicket* held = CreationRequestTicket(channel, tag);
    if (!held || block.substr(0, 2) != server_command::kLongIdCreation.Bytes()) return;
    const LinkChannelConfig* cc = link_.ChannelConfig(channel);
    const ServerDomain* d = cc ? link_.Domain(cc->domain) : nullptr;
    const std::optional<std::string> wire = BlockForWire(block, d && d->Unicode);
    *held = link_.tickets().Issue(TicketKind::CreationRequest, channel, tag, wire ? *wire : std::string(block),
                                  kCreationRequestLimitMs,
                                  [this](const ServerReplyContext& r) { FollowUp().TakeCreationReference(r); });
}

// The result reads as in DeliverCreationLookup: true means the caller has nothing more to do with
// the reply, false that no ticket was found for it.
bool IdConversations::DeliverCreationRequest(const ServerReplyContext& r) {
    const AnswerTickets::Delivery d =
        link_.tickets().Deliver(TicketKind::CreationRequest, r, CreationRequestTicket(r.channel, r.tag));
    if (AnswerTickets::Swallowed(d))
        link_.services().Log("SV:" + SignedNumberText(r.channel) +
                             " the server's answer about a creation given up came after the channel went on to "
                             "another; nothing was done.");
    return d != AnswerTickets::Delivery::NoTicket || SubClipAnswerElsewhere(r);
}

// Only the clip information and ID status requests count as checks; another command leaves the
// present check as it is. Both carry an 8-byte ID rather than text, so the block is registered
// without passing through BlockForWire.
void IdConversations::AwaitSubClipCheck(int channel, std::string_view block) {
    const std::string_view command = block.substr(0, 2);
    if (!ValidChannel(channel) ||
        (command != server_command::kClipInformation.Bytes() && command != server_command::kIdStatus.Bytes()))
        return;
    sub_clip_check_ = link_.tickets().Issue(TicketKind::SubClipCheck, channel, request_tag::kSubClip, std::string(block),
                                            kSubClipCheckLimitMs,
                                            [this](const ServerReplyContext& r) { creation_->SubClipCheckAnswered(r); });
}

bool IdConversations::DeliverSubClipCheck(const ServerReplyContext& r) {
    const AnswerTickets::Delivery d = link_.tickets().Deliver(TicketKind::SubClipCheck, r, &sub_clip_check_);
    // The request's own first two bytes are passed as the command, so the ID is cut out correctly
    // whichever of the two check commands was sent. The minimum keeps the length within a shorter
    // request.
    if (AnswerTickets::Swallowed(d))
        link_.services().Log("Sub clip " + AnsweredId8Text(r, r.request.substr(0, std::min<size_t>(2, r.request.size()))) +
                             ": the server's answer came after its creation was given up; nothing was changed.");
    return d != AnswerTickets::Delivery::NoTicket || SubClipAnswerElsewhere(r);
}

// All steps of the ID information window share spot_info_step_, so issuing a step replaces the one
// before it and the window waits for one answer at a time.
void IdConversations::AskSpotInfoStep(int channel, std::string_view block, int tag, AnswerRoute step) {
    spot_info_step_ = link_.tickets().Issue(TicketKind::SpotInfo, channel, tag, std::string(block), kSpotInfoAnswerLimitMs,
                                            std::move(step));
}

// The ticket is issued before the command is sent, so the answer cannot arrive with nothing
// waiting for it. Both use the same block, which keeps the registered request equal to the one
// sent.
void IdConversations::AskSpotInfoStatus(int channel, const std::string& id8) {
    const std::string block = server_command::kIdStatus + id8;
    AskSpotInfoStep(channel, block, request_tag::kIdInformation,
                    [this](const ServerReplyContext& r) { information_conversation_->Status(r); });
    link_.SendChannelCommand(channel, block, request_tag::kIdInformation, false);
}

// Anything but Delivered is logged as too late, a reply without a ticket included; there is no
// fallback for the caller as there is with creations.
void IdConversations::DeliverSpotInfo(const ServerReplyContext& r) {
    if (link_.tickets().Deliver(TicketKind::SpotInfo, r) == AnswerTickets::Delivery::Delivered) return;
    // The ClipID8 follows the two command bytes of each request of the chain.
    const std::string_view asked = r.request;
    // A 10-byte request gives its bytes 2 to 9. The minimum matters for a request shorter than two
    // bytes: substr throws when the start lies past the end, and here it yields an empty ID
    // instead.
    const std::string id(asked.substr(std::min<size_t>(2, asked.size()), 8));
    link_.services().Log(CleanIDText(id) +
                         ": the server's answer came after the ID information window had stopped waiting for it; "
                         "nothing was shown.");
}

// The decoders capture this object's address and are not taken back by the destructor, so the
// dispatcher must not deliver replies to them after this object is gone.
void IdConversations::Attach() {
    ReplyDispatcher& d = link_.dispatcher();
    // A decoder that throws is logged with its name and the reply's handling ends there.
    for (const PluggedRoute& p : kPluggedRoutes) {
        const char* name = p.name;
        d.SetDecoder(p.route, [this, name](const ServerReplyContext& r) {
            RunGuarded(link_.services(), name, [&] { Route(r); });
        });
    }
    // D0 84 (the status of an ID the server does not know) is accepted and changes nothing, but
    // for a listed clip's: its list goes on with the next ID.
    d.SetDecoder(ReplyRoute::IdStatusUnknownId, [this](const ServerReplyContext& r) {
        // In the route table kIdStatusUnknownId has just the one row, for kListLoad, so Route
        // hands this reply to the list load conversation.
        if (r.tag == request_tag::kListLoad) RunGuarded(link_.services(), "DecodeIdStatusReply", [&] { Route(r); });
    });
}

// For example, kIdStatus under kCrashRecordOut passes over the kListLoad and kIdInformation rows
// and matches the third, giving the information conversation. Under a tag none of those three rows
// name it reaches the wide row and goes to the creation conversation. Null means that no row fits.
IdConversationPart* IdConversations::ConversationOf(int code, int t) {
    for (const IdRouteRow& row : kIdRoutes) {
        if (row.code != code || t < row.first_tag || t > row.last_tag) continue;
        switch (row.conversation) {
            case K::ListLoad: return list_load_.get();
            case K::IdInformation: return information_conversation_.get();
            case K::Creation: return creation_.get();
        }
    }
    return nullptr;
}

// Reads the code from the payload again rather than being told the route, which lets the same
// decoder body serve all the plugged routes.
void IdConversations::Route(const ServerReplyContext& r) {
    const int code = ReplyCode(r.payload);
    if (IdConversationPart* conversation = ConversationOf(code, r.tag)) conversation->Decode(code, r);
}

// Builds the follow-up on the first call and returns that same object afterwards, so what it keeps
// for each channel lasts from one reply to the next.
ReplyFollowUp& IdConversations::FollowUp() {
    if (!follow_up_) follow_up_ = std::make_unique<ReplyFollowUp>(link_, decoders_, *this, loop_);
    return *follow_up_;
}

// Null for a channel out of range, so callers test the pointer instead of checking the number
// first. WritableChannel is the counterpart for code that changes the record.
const ChannelConversation* IdConversations::Channel(int channel) const {
    return ValidChannel(channel) ? &channels_[channel] : nullptr;
}

ChannelConversation* IdConversations::WritableChannel(int channel) {
    return ValidChannel(channel) ? &channels_[channel] : nullptr;
}

ListProgressBar* IdConversations::ListProgress(int domain) { return list_load_->ListProgress(domain); }

const std::optional<IdConversations::PendingDeletion>& IdConversations::DeletionPending() const {
    return creation_->DeletionPending();
}

void IdConversations::CreateSubClipOnServer(int ch) { creation_->CreateSubClipOnServer(ch); }

void IdConversations::Send(int channel, std::string_view block, int tag) {
    link_.SendChannelCommand(channel, block, tag, false);
}

void IdConversations::SendRecordCueUp(int channel, int timecode_mode, std::string_view preset,
                                      std::string_view id, int tag) {
    // The text's fields, at whatever rate: the BCD bytes do not depend on it.
    SendRecordCueUp(channel, timecode_mode, Timecode::FromTextFields(VideoStandard::Ntsc, preset), id, tag);
}

// Ends the status wait of this channel and tag, then sends one or two commands. Mode 0 sends the
// plain cue-up alone; mode 1 sends the timecode mode and then a cue-up carrying the preset; mode 2
// sends the timecode mode and then the plain cue-up. The mode block goes first, with tag 0, so
// that the server has it when the cue-up arrives.
void IdConversations::SendRecordCueUp(int channel, int timecode_mode, const Timecode& preset, std::string_view id,
                                      int tag) {
    EndStatusWait(channel, tag);
    // Keeps a snapshot of the creation being cued, which CuedCreationCurrent later compares with
    // the channel's state. Cue-ups under other tags leave the stored snapshot alone.
    if (tag == request_tag::kManualRecord && ValidChannel(channel))
        cued_creation_[static_cast<size_t>(channel)] = AskedCreation(channel);
    if (timecode_mode >= 1) Send(channel, TimecodeModeBlock(timecode_mode), 0);
    if (timecode_mode != 1) {
        Send(channel, server_command::kRecordCueUp + id, tag);
    } else {
        // The drop-frame setting is read at the moment of sending. The BCD bytes are copied by
        // iterator range because a zero byte is a valid value in them, and building from a C
        // string would stop there.
        const TimecodeBcd bcd = TimecodeToBcd(preset, Settings.preset_drop_frame);
        Send(channel, server_command::kRecordCueUpAt + std::string(bcd.begin(), bcd.end()) + std::string(id), tag);
    }
}

// --- Bounded status waits ---------------------------------------------------------------------

std::function<void()> IdConversations::StatusWaitEnding(int channel, std::string_view what,
                                                       std::function<void()> abandoned) {
    // The message is built now and not when the wait ends, because what is only a view and its
    // text may be gone by then.
    const std::string text = "SV:" + SignedNumberText(channel) + " did not become ready (" + std::string(what) +
                             ") within " + std::to_string(kStatusWaitLimitMs / 1000) +
                             " seconds.  The request has been abandoned.";
    // Runs when the wait gives up: the log and the warning come first and the caller's abandoned
    // last. The guard covers abandoned too, so an exception from it is handled under the name
    // "status wait". An empty abandoned is allowed.
    return [this, text, abandoned = std::move(abandoned)] {
        RunGuarded(link_.services(), "status wait", [&] {
            link_.services().Log(text);
            link_.services().Warn(text);
            if (abandoned) abandoned();
        });
    };
}

// Sends the status request, delayed, only if waits_.Ask agrees to another round. False means that
// nothing was sent; for an invalid channel abandoned is not called either, so the caller has to
// act on the result itself.
bool IdConversations::RepeatStatusRequest(int channel, int tag, std::string_view what,
                                          std::function<void()> abandoned) {
    if (!ValidChannel(channel)) return false;
    const bool asking = waits_.Ask(channel, tag, StatusWaitEnding(channel, what, std::move(abandoned)));
    if (asking) link_.SendChannelCommandDelayed(channel, server_command::kStatusSense, tag);
    return asking;
}

// Starts the wait with Begin where RepeatStatusRequest uses Ask, and sends without delay. The wait
// is begun before the request goes out, so even a prompt answer finds it in place.
void IdConversations::AskStatus(int channel, int tag, std::string_view what, std::function<void()> abandoned) {
    if (!ValidChannel(channel)) return;
    waits_.Begin(channel, tag, StatusWaitEnding(channel, what, std::move(abandoned)));
    Send(channel, server_command::kStatusSense, tag);
}

void IdConversations::EndStatusWait(int channel, int tag) { waits_.End(channel, tag); }

// --- List commands -------------------------------------------------------------------------------

void IdConversations::SendVozavIvavListCommand(int domain, int channel, int mode) {
    // The list requests belong to the clip store's paging, which keeps its queues, the full
    // load's rows and its watch over the list in step with them.
    if (ClipListLoading* lists = link_.roles().Find<ClipListLoading>()) lists->SendVozavIvavListCommand(domain, channel, mode);
}

// --- What every conversation uses ----------------------------------------------------------------

ChannelConversation* IdConversationPart::Channel(int channel) { return conv_.WritableChannel(channel); }

// Gives a domain record that may be changed, through LinkRecords, whereas IdConversations reads
// its domains through link_.Domain. Null when the channel has no configuration.
ServerDomain* IdConversationPart::DomainOf(int channel) {
    const LinkChannelConfig* cc = link_.ChannelConfig(channel);
    return cc ? LinkRecords::Domain(link_, cc->domain) : nullptr;
}

void IdConversationPart::Send(int channel, std::string_view block, int tag) {
    link_.SendChannelCommand(channel, block, tag, false);
}

// Does nothing on a domain that is not Unicode or for a channel without one, so callers need not
// test this themselves.
void IdConversationPart::SendUnicodeBlock(int channel) {
    const ServerDomain* d = DomainOf(channel);
    if (d && d->Unicode) Send(channel, server_command::kUnicodeMode, 0);
}

std::string IdConversationPart::Text(int number) const { return link_.services().Text(number); }

void IdConversationPart::ShowBox(const std::string& text, BoxIcon icon) { link_.services().Warn(text, icon); }

BoxAnswer IdConversationPart::AskYesNo(const std::string& text) { return link_.services().AskWarning(text); }

bool IdConversationPart::Privileged(int level) {
    // Without a privilege check nobody counts as logged in: replacing or deleting stored clips
    // is never allowed by default.
    ClipPrivilegeCheck* check = link_.roles().Find<ClipPrivilegeCheck>();
    return check ? check->CheckPrivilege(level) : false;
}

std::string IdConversationPart::UserName() const { return decoders_.CurrentUserName(); }

std::string IdConversationPart::ChannelLabel(int channel) {
    const LinkChannelConfig* cc = link_.ChannelConfig(channel);
    return cc ? cc->label : std::string();
}

// False means that the channel is invalid or a crash record is still awaited there; nothing has
// been changed then. The start time stored here also identifies this crash record for
// EndCrashRecordStartedAt.
bool IdConversations::AskCrashRecord(int channel, const std::string& first_id, const std::string& name) {
    ChannelConversation* c = WritableChannel(channel);
    if (!c || CrashRecordUnderWay(channel)) return false;
    c->ChannelNextRecordID = first_id;
    c->CrashRecordName = name;
    crash_record_started_ms_[static_cast<size_t>(channel)] = loop_.NowMs();
    return true;
}

// No timer clears the start time; it merely stops counting. Started at 1000, a crash record is
// under way while the clock is below 1000 plus kCrashRecordAnswerLimitMs, and from that moment on
// a new one may be asked.
bool IdConversations::CrashRecordUnderWay(int channel) const {
    if (!ValidChannel(channel)) return false;
    const std::optional<int64_t>& started = crash_record_started_ms_[static_cast<size_t>(channel)];
    return started && loop_.NowMs() - *started < kCrashRecordAnswerLimitMs;
}

void IdConversations::EndCrashRecord(int channel) {
    if (ValidChannel(channel)) crash_record_started_ms_[static_cast<size_t>(channel)].reset();
}

// Unlike CrashRecordUnderWay this gives the start time even after the limit has passed, until
// EndCrashRecord clears it or a new crash record overwrites it.
std::optional<int64_t> IdConversations::CrashRecordStarted(int channel) const {
    return ValidChannel(channel) ? crash_record_started_ms_[static_cast<size_t>(channel)] : std::nullopt;
}

// Ends only the crash record the caller knows. If it saw one start at 5000 and another has been
// asked at 9000, the newer one stays and the result is false. An empty start has to be refused
// first, because two empty optionals compare equal.
bool IdConversations::EndCrashRecordStartedAt(int channel, std::optional<int64_t> started) {
    if (!started || CrashRecordStarted(channel) != started) return false;
    EndCrashRecord(channel);
    return true;
}

void IdConversations::TakeListedFamilyLongId(int channel, const std::string& ext_family_id) {
    if (ChannelConversation* c = WritableChannel(channel)) c->PendingIdRecords.ExtFamilyID = ext_family_id;
}

// The values are matched by position, so their order has to follow SubClipVariables. A field added
// there needs its place here and its line in SetSubClip.
IdConversations::SubClipVariables IdConversations::SubClip() const {
    return SubClipVariables{SubClipChannel, SubClipID, SubClipID32, SubClipParentID, SubClipSOM, SubClipEOM,
                            SubClipKillDate, SubClipDescription, SubClipAgency, SubClipType, SubClipDepartment,
                            SubClipTitle, SubClipUserFields, SubClipReStripe};
}

// The flag alone is not enough: it stays set when the server never answers, and the time limit is
// what lets a rename of another clip through again.
bool IdConversations::RenameRunning() const {
    return rename_running_ && loop_.NowMs() - rename_asked_ms_ < kRenameAnswerLimitMs;
}

// Returns false and changes nothing while another clip's rename is running. Otherwise the request
// is stored and the limit starts anew. Because this ends rename_step_, AwaitRenameAnswer has to be
// called after it; a ticket issued before would be ended here.
bool IdConversations::AskRename(const SpotInfoRenameRequest& rename) {
    // The same clip asked again (an OK pressed again) takes the newer values.
    const bool same_clip = rename.channel == rename_.channel && rename.id8 == rename_.id8;
    // same_clip was worked out against the stored rename, so it has to be known before rename_ is
    // overwritten below.
    if (RenameRunning() && !same_clip) return false;
    rename_ = rename;
    rename_running_ = true;
    rename_asked_ms_ = loop_.NowMs();
    // The step an earlier rename (or this clip's earlier name) waits for is nobody's now.
    rename_step_.End();
    return true;
}

void IdConversations::EndRename() {
    rename_running_ = false;
    rename_step_.End();
}

// One ticket serves the rename's successive steps, each replacing the last. The callback does not
// name the step, since RenameAnswered tells the steps apart by the code of the answer.
void IdConversations::AwaitRenameAnswer(int channel, int tag, std::string_view block) {
    if (!ValidChannel(channel)) return;
    // The request as the reply side gives it back: a name goes as UTF-16LE on a Unicode domain.
    const LinkChannelConfig* cc = link_.ChannelConfig(channel);
    const ServerDomain* d = cc ? link_.Domain(cc->domain) : nullptr;
    std::string wire = BlockForWire(block, d && d->Unicode).value_or(std::string(block));
    rename_step_ = link_.tickets().Issue(TicketKind::Rename, channel, tag, std::move(wire), kRenameAnswerLimitMs,
                                         [this](const ServerReplyContext& r) { RenameAnswered(r); });
}

// Three cases: a reply with a live ticket has already reached RenameAnswered through the callback,
// one without a ticket is passed to it here, and a late one is only logged.
void IdConversations::DeliverRename(const ServerReplyContext& r) {
    const AnswerTickets::Delivery d = link_.tickets().Deliver(TicketKind::Rename, r, &rename_step_);
    if (d == AnswerTickets::Delivery::NoTicket) RenameAnswered(r);
    if (!AnswerTickets::Swallowed(d)) return;
    // The running state tells the user which case it was: a newer rename has taken over, or the
    // rename has ended or run past its limit.
    link_.services().Log("SV:" + SignedNumberText(r.channel) + " the server's answer about a rename given up came after " +
                         (RenameRunning() ? "another rename was asked" : "the rename had ended") + "; nothing was done.");
}

// The rename's step that reads an answer, by the answer's code: the request it answers decided it.
void IdConversations::RenameAnswered(const ServerReplyContext& r) {
    switch (ReplyCode(r.payload)) {
        case reply_code::kIdStatus: information_conversation_->RenameCheck(r); return;
        case reply_code::kLongIdLookup: information_conversation_->RenameTaken(r); return;
        case reply_code::kLongIdNotFound: FollowUp().RenameNameFree(r); return;
        case reply_code::kRenameReference: FollowUp().RenameReferenced(r); return;
        case reply_code::kOperationStatus: FollowUp().RenameStatus(r); return;
        default: return;
    }
}

bool IdConversations::DeletionRunning() const {
    return deletion_running_ && loop_.NowMs() - deletion_asked_ms_ < kDeletionAnswerLimitMs;
}

// Stricter than AskRename: while a deletion runs, a second request is refused even for the same
// clip. Call it before AwaitDeletionCheck, since it ends the check that is held.
bool IdConversations::AskDeletion(const DeletionRequest& deletion) {
    if (DeletionRunning()) return false;
    deletion_request_ = deletion;
    deletion_running_ = true;
    deletion_asked_ms_ = loop_.NowMs();
    deletion_check_.End();
    return true;
}

// The block has to be the request as it is sent, because it is registered unchanged. The tag is
// fixed to kDeleteId, so the check has to be sent under that tag to be matched.
void IdConversations::AwaitDeletionCheck(int channel, std::string_view block) {
    if (!ValidChannel(channel)) return;
    deletion_check_ = link_.tickets().Issue(TicketKind::DeletionCheck, channel, request_tag::kDeleteId, std::string(block),
                                            kDeletionAnswerLimitMs,
                                            [this](const ServerReplyContext& r) { creation_->DeletionCheckAnswered(r); });
}

// True means that the caller must leave the reply alone. With a deletion running on channel 3 and
// no ticket found, a reply from channel 3 gives false and goes on as the deletion's, while one
// from channel 5 gives true. With none running, both give false.
bool IdConversations::DeliverDeletionCheck(const ServerReplyContext& r) {
    const AnswerTickets::Delivery d = link_.tickets().Deliver(TicketKind::DeletionCheck, r, &deletion_check_);
    // An answer no check of the deletion waits for is the deletion's as it stands; while a
    // deletion runs, only on that deletion's own channel: on another it is nobody's.
    if (d == AnswerTickets::Delivery::NoTicket) return DeletionRunning() && r.channel != deletion_request_.channel;
    if (AnswerTickets::Swallowed(d))
        link_.services().Log(AnsweredId8Text(r, r.request.substr(0, std::min<size_t>(2, r.request.size()))) +
                             ": the server's answer to its deletion came after the deletion was given up; nothing was "
                             "deleted.");
    return true;
}

// Sends the delete command at once; what it stores is the name and, for the extended form, a
// record by which a later answer can be tied to the clip. The record is added before sending, so
// it is there when the answer comes. Nothing is sent when the follow-up has no such channel.
void IdConversations::QueueDeletion(int channel, const std::string& id8, const std::string& name, bool extended_form) {
    FollowUpChannel* c = FollowUp().Channel(channel);
    if (!c) return;
    c->DeleteIDName = name;
    if (extended_form) {
        // The extended delete is an operation the server gives a reference for: the deletion is
        // known by its ClipID8 until then. A server that never gives one leaves at most a few.
        constexpr size_t kDeletionsKept = 16;
        // With 16 records held, the oldest is dropped before the new one is added, so the list
        // never grows past 16 here.
        if (c->Deletions.size() >= kDeletionsKept) c->Deletions.erase(c->Deletions.begin());
        c->Deletions.push_back({id8, std::string(), name});
    }
    link_.SendChannelCommand(channel, (extended_form ? server_command::kDeleteLongId : server_command::kDeleteId) + id8,
                             request_tag::kDeleteId, false);
}

// Fills in only the channel, the parent and the two timecodes; the other sub clip fields keep
// their values. It is refused while a sub clip is busy, because that work reads the same fields.
bool IdConversations::OfferSubClipOpening(int channel, const std::string& parent_id, const Timecode& som,
                                          const Timecode& eom) {
    if (sub_clip_road_.Busy()) return false;
    SubClipChannel = channel;
    SubClipParentID = parent_id;
    SubClipSOM = som;
    SubClipEOM = eom;
    return true;
}

// The check and request waits are ended before the fields change, so an answer meant for the
// previous sub clip does not act on the new values.
void IdConversations::SetSubClip(const SubClipVariables& v) {
    sub_clip_check_.End();
    sub_clip_request_.End();
    // The kill date is held a second time in a member of its own, which the snapshot from SubClip
    // does not include.
    remembered_kill_date_ = v.kill_date;
    SubClipChannel = v.channel;
    SubClipID = v.id;
    SubClipID32 = v.id32;
    SubClipParentID = v.parent_id;
    SubClipSOM = v.som;
    SubClipEOM = v.eom;
    SubClipKillDate = v.kill_date;
    SubClipDescription = v.description;
    SubClipAgency = v.agency;
    SubClipType = v.type;
    SubClipDepartment = v.department;
    SubClipTitle = v.title;
    SubClipUserFields = v.user_fields;
    SubClipReStripe = v.restripe;
}

// await_answer is not filled in, because it is an instruction to ApplyAddId and not something the
// channel stores. A field added to a creation has to be copied both here and in ApplyAddId, or it
// is lost when values are read, changed and written back.
IdConversations::AddIdVariables AddIdOf(const ChannelConversation& c) {
    IdConversations::AddIdVariables v;
    v.new_id = c.AddIDNewID;
    v.new_id32 = c.AddIDNewID32;
    v.duration = c.AddIDDuration;
    v.timecode_mode = c.AddIDTimecodeMode;
    v.preset_timecode = c.AddIDPresetTimecode;
    v.start_timecode = c.AddIDStartTimecode;
    v.kill_date = c.AddIDKillDate;
    v.description = c.AddIDDescription;
    v.agency = c.AddIDAgency;
    v.type = c.AddIDType;
    v.department = c.AddIDDepartment;
    v.title = c.AddIDTitle;
    v.user_fields = c.AddIDUserFields;
    v.open_ended = c.AddIDOpenEndedRecord;
    v.loop = c.AddIDLoopRecord;
    v.by_add_id_window = c.AddIDByAddIDWindow;
    v.by_gang_add = c.AddIDByGangAdd;
    v.aspect169 = c.AddIDAspect169;
    return v;
}

void ApplyAddId(ChannelConversation& c, const IdConversations::AddIdVariables& v) {
    c.AddIDNewID = v.new_id;
    c.AddIDNewID32 = v.new_id32;
    c.AddIDDuration = v.duration;
    c.AddIDTimecodeMode = v.timecode_mode;
    c.AddIDPresetTimecode = v.preset_timecode;
    c.AddIDStartTimecode = v.start_timecode;
    c.AddIDKillDate = v.kill_date;
    c.AddIDDescription = v.description;
    c.AddIDAgency = v.agency;
    c.AddIDType = v.type;
    c.AddIDDepartment = v.department;
    c.AddIDTitle = v.title;
    c.AddIDUserFields = v.user_fields;
    c.AddIDOpenEndedRecord = v.open_ended;
    c.AddIDLoopRecord = v.loop;
    c.AddIDByAddIDWindow = v.by_add_id_window;
    c.AddIDByGangAdd = v.by_gang_add;
    c.AddIDAspect169 = v.aspect169;
    // Clearing both flags puts the channel back into waiting, which CreationUnderWay depends on.
    // Without await_answer the values change but a wait already running, or an answer already
    // received, stays as it was.
    if (v.await_answer) {
        c.ChannelIdReplyReceived = false;
        c.ChannelIdAccepted = false;
    }
}

// Only the long ID is cleaned here. The 8-byte ID is taken as the record has it, and TakeSpotInfo
// pads it before use.
IdConversations::SpotInfoRequest IdConversations::SpotInfoRequest::LoadedOn(int channel, const ChannelLinkRecord& record) {
    return {channel, record.ChannelLoadedID, CleanIDText(record.ChannelLoadedID32)};
}

// Prepares the window's first step but sends nothing: the caller has to send the clip information
// request with the padded ID from the returned copy, since the ticket is registered for exactly
// those bytes. The answers and reply text of the previous window are cleared, so they cannot show
// up in the new one.
IdConversations::SpotInfoRequest IdConversations::TakeSpotInfo() {
    spot_info_.id8 = PadID8(spot_info_.id8);
    AskSpotInfoStep(spot_info_.channel, server_command::kClipInformation + spot_info_.id8, request_tag::kIdInformation,
                    [this](const ServerReplyContext& r) { information_conversation_->ClipInformation(r); });
    spot_info_answers_ = SpotInfoAnswers{};
    ReplyMessageText.clear();
    return spot_info_;
}

IdConversations::AddIdVariables IdConversations::AddId(int channel) const {
    return ValidChannel(channel) ? AddIdOf(channels_[static_cast<size_t>(channel)]) : AddIdVariables{};
}

// The start time is set only when an answer is awaited. It is part of a creation's identity in
// SameCreation, so asking again with the same IDs at a later time counts as a new creation.
void IdConversations::SetAddId(int channel, const AddIdVariables& v) {
    if (!ValidChannel(channel)) return;
    ApplyAddId(channels_[static_cast<size_t>(channel)], v);
    if (v.await_answer) creation_started_ms_[static_cast<size_t>(channel)] = loop_.NowMs();
}

bool IdConversations::JobRecordSettingsAwaited(int channel) const {
    return ValidChannel(channel) && job_settings_wait_[static_cast<size_t>(channel)].ticket.Live();
}

// Holds the channel for a job until its record settings arrive. While the ticket is live,
// CreationUnderWay reports true and RunningCreationId gives this ID. The width is passed to the
// follow-up before its ticket is requested for the same width.
void IdConversations::AwaitJobRecordSettings(int channel, bool wide, const std::string& id, int job) {
    if (!ValidChannel(channel)) return;
    FollowUp().SetJobNewIdWide(channel, wide);
    JobRecordSettingsWait& w = job_settings_wait_[static_cast<size_t>(channel)];
    w.ticket = FollowUp().RecordSettingsTicket(channel, ReplyFollowUp::RecordAspect{wide, false});
    w.id = id;
    w.job = job;
}

// Zero marks a slot without a job, so it would match the idle slots and is turned away first.
// Setting the slot to zero afterwards keeps a second call with the same number from touching it
// again.
void IdConversations::EndJobRecordSettings(int job) {
    if (job == 0) return;
    for (JobRecordSettingsWait& w : job_settings_wait_)
        if (w.job == job) {
            w.ticket.End();
            w.job = 0;
        }
}

// A waiting job comes first, because AwaitJobRecordSettings stores its ID only in the slot and the
// AddID fields may still name the creation before it. This does not test whether a creation is
// running; CreationUnderWay answers that.
std::string IdConversations::RunningCreationId(int channel, bool long_ids) const {
    if (!ValidChannel(channel)) return {};
    if (JobRecordSettingsAwaited(channel)) return job_settings_wait_[static_cast<size_t>(channel)].id;
    const ChannelConversation& c = channels_[static_cast<size_t>(channel)];
    return long_ids ? c.AddIDNewID32 : ShownID8(c.AddIDNewID);
}

// Apart from a waiting job, a creation stops being under way in one of three ways: its reply is
// received, EndCreation clears the start time, or the limit passes.
bool IdConversations::CreationUnderWay(int channel) const {
    if (!ValidChannel(channel)) return false;
    if (JobRecordSettingsAwaited(channel)) return true;
    const std::optional<int64_t>& started = creation_started_ms_[static_cast<size_t>(channel)];
    return started && !channels_[static_cast<size_t>(channel)].ChannelIdReplyReceived &&
           loop_.NowMs() - *started < kCreationAnswerLimitMs;
}

// Clearing the start time also changes the creation's identity, so a snapshot taken while it ran
// no longer passes SameCreation. EndIdWait leaves the start time alone and keeps that identity.
void IdConversations::EndCreation(int channel) {
    if (ValidChannel(channel)) creation_started_ms_[static_cast<size_t>(channel)].reset();
}

// Sets the state of an answer that has come and was a refusal, so whoever waits on these flags
// stops waiting and does not go on with the creation.
void IdConversations::EndIdWait(int channel) {
    if (!ValidChannel(channel)) return;
    ChannelConversation& c = channels_[static_cast<size_t>(channel)];
    c.ChannelIdReplyReceived = true;
    c.ChannelIdAccepted = false;
}

// Takes a snapshot that SameCreation and StillAsked can compare later, for instance after a
// question to the user during which the channel may have moved on. Its last member is true while
// no reply has been received.
IdConversations::CreationAsked IdConversations::AskedCreation(int channel) const {
    if (!ValidChannel(channel)) return {};
    const ChannelConversation& c = channels_[static_cast<size_t>(channel)];
    return {c.AddIDNewID, c.AddIDNewID32, creation_started_ms_[static_cast<size_t>(channel)], !c.ChannelIdReplyReceived};
}

// Compares both IDs and the start time but not the waiting state. The same ID asked at 1000 and
// again at 4000 is two creations.
bool IdConversations::SameCreation(int channel, const CreationAsked& asked) const {
    if (!ValidChannel(channel)) return false;
    const CreationAsked now = AskedCreation(channel);
    return now.id == asked.id && now.id32 == asked.id32 && now.started == asked.started;
}

// A snapshot taken while waiting also needs the channel to be waiting still; one taken after the
// answer needs only the same creation.
bool IdConversations::StillAsked(int channel, const CreationAsked& asked) const {
    if (!SameCreation(channel, asked)) return false;
    return !asked.waiting || AskedCreation(channel).waiting;
}

// The test keeps a late refusal of an earlier creation from ending the wait of a newer one on the
// same channel.
void IdConversations::RefuseAskedCreation(int channel, const CreationAsked& asked) {
    if (StillAsked(channel, asked)) EndIdWait(channel);
}

bool IdConversations::CuedCreationCurrent(int channel) const {
    if (!ValidChannel(channel)) return false;
    const std::optional<CreationAsked>& cued = cued_creation_[static_cast<size_t>(channel)];
    // A status under the recording's tags that no cue-up of this station asked for is read as the
    // flow has always read it.
    return !cued || SameCreation(channel, *cued);
}

// Notes the load and returns the ticket for the caller to hold; sending the request is left to the
// caller. The old acknowledgement is cleared so that it cannot pass for this request's. The ID is
// captured by value because the callback runs after this call has returned. An invalid channel
// gives an empty ticket.
AnswerTicket IdConversations::AskPrepareLoad(int channel, const std::string& id, std::string_view request,
                                             int64_t limit_ms) {
    if (!ValidChannel(channel)) return {};
    AskLoad(channel, id);
    channels_[static_cast<size_t>(channel)].ChannelPrepareAcknowledged = false;
    // The request as the reply side gives it back: a long ID goes as UTF-16LE on a Unicode domain.
    const LinkChannelConfig* cc = link_.ChannelConfig(channel);
    const ServerDomain* d = cc ? link_.Domain(cc->domain) : nullptr;
    std::string wire = BlockForWire(request, d && d->Unicode).value_or(std::string(request));
    return link_.tickets().Issue(TicketKind::PrepareLoad, channel, request_tag::kCrashRecordOut, std::move(wire), limit_ms,
                                 [this, id](const ServerReplyContext& r) { creation_->PrepareAnswered(r, id); });
}

// Only books the load; it sends nothing. LoadAskCount rises here, and LoadAnswerCount rises when
// TellLoadAnswered or TellLoadRefused reports the outcome.
void IdConversations::AskLoad(int channel, const std::string& id, const std::string& known_as) {
    if (!ValidChannel(channel)) return;
    ChannelConversation& c = channels_[static_cast<size_t>(channel)];
    c.LoadIDRequestedID = id;
    c.LoadIDAskedName = known_as;
    ++c.LoadAskCount;
    if (ChannelLinkRecord* r = LinkRecords::Channel(link_, channel)) {
        r->ChannelLoadAskedID8 = id;
        r->ChannelLoadAskedName = known_as;
    }
    // Loads whose answer never came (a request the link gave up) are forgotten.
    const int64_t now = loop_.clock().NowMs();
    std::vector<UnansweredLoad>& loads = unanswered_loads_[static_cast<size_t>(channel)];
    std::erase_if(loads, [&](const UnansweredLoad& l) { return now - l.asked_ms > kLoadAnswerLimitMs; });
    // Duplicates are kept on purpose of the count: the same ID asked twice makes two entries, and
    // each answer removes one.
    loads.push_back({id, now});
}

std::string IdConversations::LoadRefusalText(const ChannelConversation& c, const std::string& asked,
                                             LoadAskedBy asked_by, const std::string& not_there) {
    const std::string id = asked_by == LoadAskedBy::Id8 ? ShownID8(asked) : CleanIDText(asked);
    // The name the channel's window gave belongs to the load it asked last.
    const std::string name = asked == c.LoadIDRequestedID ? CleanIDText(c.LoadIDAskedName) : std::string();
    // A long ID the server did not give (its placeholder of question marks) names nothing.
    const bool named = name.find_first_not_of('?') != std::string::npos && name != id;
    // With the ID 12345678, the name News and the text "is not on the server." this gives
    // "12345678 (News) is not on the server." The brackets are left out when the name is empty,
    // made up only of question marks, or the same as the ID.
    return id + (named ? " (" + name + ")" : "") + " " + not_there;
}

// False only when the request begins with the command and names a different ID. A request with
// another command says nothing about the ID, so it is let through as true. Both sides are padded,
// so a short ID equals its padded form.
bool AnswersAboutId8(const ServerReplyContext& r, std::string_view command, const std::string& id8) {
    if (r.request.size() < command.size() || r.request.substr(0, command.size()) != command) return true;
    return PadID8(r.request.substr(command.size())) == PadID8(id8);
}

// The first two payload bytes are the reply code. A payload of 10 bytes leaves 8 and gives the ID;
// one of 9 leaves 7, which is logged and gives nothing. A payload of two bytes or fewer counts as
// 0, without the subtraction wrapping round.
std::optional<std::string> NewClipId8(const ServerReplyContext& r, LinkServices& services) {
    const size_t data = r.payload.size() > 2 ? r.payload.size() - 2 : 0;
    if (data == 8) return std::string(r.payload.substr(2));
    services.Log("SV:" + SignedNumberText(r.channel) + " gave a new clip's ID in " + std::to_string(data) +
                 " bytes, not 8; the answer was ignored.");
    return std::nullopt;
}

// Uses only the length of the command and does not compare its bytes, so the caller has to pass
// one as long as the request's own. A request no longer than the command leaves an empty ID to be
// cleaned.
std::string AnsweredId8Text(const ServerReplyContext& r, std::string_view command) {
    return CleanIDText(std::string(r.request.substr(std::min(command.size(), r.request.size()))));
}

}  // namespace qvx
