#include "server_link/id_conversations.h"

#include "server_link/reply_follow_up.h"

#include "core/number_reading.h"
#include "core/text_utils.h"
#include "server_link/handler_guard.h"
#include "server_link/id_utilities.h"

namespace qvx {

namespace {

constexpr int kStatusWaitGapMs = 2000;

}  // namespace

IdConversations::IdConversations(ServerLink& link, ReplyDecoders& decoders, platform::EventLoop& loop)
    : link_(link), decoders_(decoders), loop_(loop) {}

IdConversations::~IdConversations() = default;

void IdConversations::TellLoadAnswered(int channel) {
    const ChannelConversation* c = Channel(channel);
    if (c && load_answers_) load_answers_->LoadAnswered(channel, c->LoadIDRequestedID);
}

void IdConversations::Attach() {
    ReplyDispatcher& d = link_.dispatcher();
    // A decoder that throws is logged with its name and the reply's handling ends there.
    const auto plug = [&](ReplyRoute route, void (IdConversations::*fn)(const ServerReplyContext&),
                          const char* name) {
        d.SetDecoder(route, [this, fn, name](const ServerReplyContext& r) {
            RunGuarded(link_.services(), name, [&] { (this->*fn)(r); });
        });
    };
    for (ReplyRoute route : {ReplyRoute::ListFirstId, ReplyRoute::ListEmpty, ReplyRoute::ListNextId,
                             ReplyRoute::ListEnd, ReplyRoute::ListFirstLongId, ReplyRoute::ListNextLongId})
        plug(route, &IdConversations::DecodeListReply, "DecodeListReply");
    plug(ReplyRoute::IdSizes, &IdConversations::DecodeIdSizesReply, "DecodeIdSizesReply");
    plug(ReplyRoute::ServerInformation, &IdConversations::DecodeServerInformationReply,
         "DecodeServerInformationReply");
    plug(ReplyRoute::ClipInformation, &IdConversations::DecodeClipInformationReply, "DecodeClipInformationReply");
    plug(ReplyRoute::IdNotFound, &IdConversations::DecodeIdNotFoundReply, "DecodeIdNotFoundReply");
    plug(ReplyRoute::IdStatusForLists, &IdConversations::DecodeIdStatusReply, "DecodeIdStatusReply");
    plug(ReplyRoute::IdStatusForPanels, &IdConversations::DecodeIdStatusReply, "DecodeIdStatusReply");
    plug(ReplyRoute::IdExistence, &IdConversations::DecodeIdExistenceReply, "DecodeIdExistenceReply");
    plug(ReplyRoute::LongIdLookup, &IdConversations::DecodeLongIdLookupReply, "DecodeLongIdLookupReply");
    // D0 84 (the status of an ID the server does not know) is accepted and changes nothing.
    d.SetDecoder(ReplyRoute::IdStatusUnknownId, [](const ServerReplyContext&) {});
}

ReplyFollowUp& IdConversations::FollowUp() {
    if (!follow_up_) follow_up_ = std::make_unique<ReplyFollowUp>(link_, decoders_, *this, loop_);
    return *follow_up_;
}

ChannelConversation* IdConversations::Channel(int channel) {
    return ValidChannel(channel) ? &channels_[channel] : nullptr;
}

ListProgressBar* IdConversations::ListProgress(int domain) {
    return domain >= 1 && domain <= 8 ? &progress_[domain] : nullptr;
}

ServerDomain* IdConversations::DomainOf(int channel) {
    const LinkChannelConfig* cc = link_.ChannelConfig(channel);
    return cc ? link_.Domain(cc->domain) : nullptr;
}

void IdConversations::Send(int channel, std::string_view block, int tag) {
    link_.SendChannelCommand(channel, block, tag, false);
}

void IdConversations::SendUnicodeBlock(int channel) {
    const ServerDomain* d = DomainOf(channel);
    if (d && d->Unicode) Send(channel, std::string("\xC8\xB1\x00\x00\x00\x02\x00\x00\x00\x02", 10), 0);
}

void IdConversations::ShowBox(const std::string& text, BoxIcon icon) {
    MessageBoxRequest box;
    box.text = text;
    box.title = Text(link_text::kWarningTitle);
    box.icon = icon;
    box.buttons = BoxButtons::Ok;
    link_.services().Show(box);
}

BoxAnswer IdConversations::AskYesNo(const std::string& text) {
    MessageBoxRequest box;
    box.text = text;
    box.title = Text(link_text::kWarningTitle);
    box.icon = BoxIcon::Exclamation;
    box.buttons = BoxButtons::YesNo;
    box.default_button = 2;   // No
    return link_.services().Show(box);
}

bool IdConversations::Privileged(int level) {
    // Without a privilege service nobody counts as logged in: replacing or deleting stored clips
    // is never allowed by default.
    return hooks_.check_privilege ? hooks_.check_privilege(level) : false;
}

std::string IdConversations::UserName() const {
    return decoders_.CurrentUserName();
}

std::string IdConversations::ChannelLabel(int channel) {
    const LinkChannelConfig* cc = link_.ChannelConfig(channel);
    return cc ? cc->label : std::string();
}

void IdConversations::SendRecordCueUp(int channel, int timecode_mode, std::string_view preset,
                                      std::string_view id, int tag) {
    if (timecode_mode >= 1) Send(channel, std::string("\xC1\xB7", 2) + MapTimecodeMode(timecode_mode), 0);
    if (timecode_mode != 1) {
        Send(channel, std::string("\xA8\x02", 2) + std::string(id), tag);
    } else {
        const TimecodeBcd bcd = TimecodeToBcd(preset, Settings.preset_drop_frame);
        Send(channel, std::string("\xAC\x02", 2) + std::string(bcd.begin(), bcd.end()) + std::string(id), tag);
    }
}

// --- Bounded status waits ---------------------------------------------------------------------

bool IdConversations::RepeatStatusRequest(int channel, int tag, std::string_view what) {
    if (!ValidChannel(channel)) return false;
    const int64_t now = loop_.NowMs();
    auto [it, fresh] = waits_.try_emplace({channel, tag}, StatusWait{now, now});
    if (!fresh && now - it->second.last_ms > kStatusWaitGapMs) it->second = StatusWait{now, now};
    if (now - it->second.first_ms >= kStatusWaitLimitMs) {
        waits_.erase(it);
        const std::string text = "SV:" + SignedNumberText(channel) + " did not become ready (" +
                                 std::string(what) + ") within " +
                                 std::to_string(kStatusWaitLimitMs / 1000) +
                                 " seconds.  The request has been abandoned.";
        link_.services().Log(text);
        ShowBox(text);
        return false;
    }
    it->second.last_ms = now;
    link_.SendChannelCommandDelayed(channel, std::string("\x61\x20\x0B", 3), tag);
    return true;
}

void IdConversations::EndStatusWait(int channel, int tag) { waits_.erase({channel, tag}); }

// --- List commands -------------------------------------------------------------------------------

void IdConversations::SendVozavIvavListCommand(int domain, int channel, int mode) {
    // The list requests belong to the clip store's paging, which keeps its queues, the full
    // load's rows and its watch over the list in step with them.
    if (ClipListLoading* lists = link_.roles().Find<ClipListLoading>()) lists->SendVozavIvavListCommand(domain, channel, mode);
}

}  // namespace qvx
