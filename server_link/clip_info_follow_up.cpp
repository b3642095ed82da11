/*
 * Turns the server's answers to attribute and long-ID requests into stored clip fields, and keeps
 * the ID information window's chain moving one request at a time. Each step starts in AskSpotInfo,
 * which leaves a callback with conv_ and sends through Ask; the reply enters by
 * DecodeAttributeReply or DecodeNoAttributeReply, ends its wait and comes back through conv_ to
 * SpotInfoAnswer, whose chain step stores the value and asks the next one. The shared state is
 * waits_, keyed by channel and tag: the timer handler resends or gives up from it, and the timer
 * is switched off once it is empty.
 */
#include "server_link/clip_info_follow_up.h"

#include <algorithm>

#include "core/number_reading.h"
#include "server_link/handler_guard.h"
#include "server_link/id_utilities.h"
#include "server_link/link_texts.h"
#include "server_link/reply_acceptance.h"
#include "server_link/server_command.h"
#include "server_link/server_datagram.h"
#include "server_link/link_records.h"

namespace qvx {

namespace {

namespace attr_tag = attribute_tag;
namespace attr = attribute_number;

// An attribute reply with an empty text (count 0): what a missing attribute stands for.
const std::string kEmptyAttribute{static_cast<char>(reply_code::kAttribute >> 8),
                                  static_cast<char>(reply_code::kAttribute & 0xFF), '\0'};

constexpr int kTextParent = 218;    // "Parent"
constexpr int kTextSubclip = 219;   // "Subclip"
// Much shorter than kAttributeAnswerMs, so an overdue request is noticed about one tick late at
// most: after 2000 to roughly 2250 ms.
constexpr int kWaitLookMs = 250;

bool ListChainTag(int t) { return t >= attr_tag::kListChainBase && t <= attr_tag::kListChainLast; }
bool SpotInfoChainTag(int t) { return t >= attr_tag::kSpotInfoChainFirst && t <= attr_tag::kSpotInfoChainLast; }

// The ID information field and the slot-97 text of each step of the ID information chain.
struct SpotInfoStep {
    int attribute;
    IdInformationField field;
    // A pointer to member, so SpotInfoChainStep can write any step's text into the slot with one
    // statement.
    std::string ClipInfoSlot::*slot_field;
};
// The AFD value has no row here: SpotInfoChainStep handles it before it searches the table, since
// it fills a combo and ends the chain.
constexpr SpotInfoStep kSpotInfoSteps[] = {
    {attr::kUserName, IdInformationField::Owner, &ClipInfoSlot::ClipInfoUserName},
    {attr::kDepartment, IdInformationField::Department, &ClipInfoSlot::ClipInfoDepartment},
    {attr::kTitle, IdInformationField::Title, &ClipInfoSlot::ClipInfoTitle},
    {attr::kDescription, IdInformationField::Description, &ClipInfoSlot::ClipInfoDescription},
    {attr::kAgency, IdInformationField::Agency, &ClipInfoSlot::ClipInfoAgency},
    {attr::kUserField1, IdInformationField::UserField1, &ClipInfoSlot::ClipInfoUserField1},
    {attr::kUserField1 + 1, IdInformationField::UserField2, &ClipInfoSlot::ClipInfoUserField2},
    {attr::kUserField1 + 2, IdInformationField::UserField3, &ClipInfoSlot::ClipInfoUserField3},
    {attr::kUserField1 + 3, IdInformationField::UserField4, &ClipInfoSlot::ClipInfoUserField4},
};

// What a request under the tag asks for, in the station's messages.
std::string WhatIsAsked(int t) {
    // The two family tags, 1 and 2, lie outside both chain ranges. Within a range the base is
    // taken off to get the attribute number: tag 59 gives 59 - 50 = 9, "title", and tag 38 gives
    // 38 - 30 = 8, "department".
    if (t == attr_tag::kSpotInfoFamilyLongId || t == attr_tag::kListFamilyLongId) return "parent ID";
    if (SpotInfoChainTag(t)) return AttributeName(t - attr_tag::kSpotInfoChainBase);
    if (ListChainTag(t)) return AttributeName(t - attr_tag::kListChainBase);
    if (t == attr_tag::kLongDescription) return "description";
    return "long ID";
}

// Text made up of blanks and NULs alone comes back empty, which SpotInfoIdText relies on to fall
// back to the short ID.
std::string TrimTrailingBlanks(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

}  // namespace

// The order has gaps: 9 leads to 12 and 17 leads to 19, because 10, 11 and 18 belong to no chain.
// A number added here for the ID information chain also needs a row in kSpotInfoSteps, or the
// chain stops at its answer.
int NextChainAttribute(int a) {
    switch (a) {
        case attr::kRecordDate: return attr::kCodecRecorded;
        case attr::kCodecRecorded: return attr::kUserName;
        case attr::kUserName: return attr::kDepartment;
        case attr::kDepartment: return attr::kTitle;
        case attr::kTitle: return attr::kDescription;
        case attr::kDescription: return attr::kAgency;
        case attr::kAgency: return attr::kUserField1;
        case attr::kUserField1:
        case attr::kUserField1 + 1:
        case attr::kUserField1 + 2: return a + 1;
        case attr::kUserField1 + 3: return attr::kAfd;
        default: return -1;
    }
}

std::string AttributeName(int a) {
    switch (a) {
        case attr::kRecordDate: return "record date";
        case attr::kCodecRecorded: return "codec";
        case attr::kUserName: return "owner";
        case attr::kDepartment: return "department";
        case attr::kTitle: return "title";
        case attr::kDescription: return "description";
        case attr::kAgency: return "agency";
        case attr::kAfd: return "AFD value";
        default: break;
    }
    // User fields are numbered from 1 in the messages: attribute 15 gives 15 - 14 + 1, "user field
    // 2".
    if (a >= attr::kUserField1 && a <= attr::kUserField1 + 3) return "user field " + std::to_string(a - attr::kUserField1 + 1);
    return "attribute " + std::to_string(a);
}

// All four arguments are kept by reference and must outlive this object.
ClipInfoFollowUp::ClipInfoFollowUp(ServerLink& link, ReplyDecoders& decoders, IdConversations& conversations,
                                   platform::EventLoop& loop)
    : link_(link),
      decoders_(decoders),
      conv_(conversations),
      loop_(loop),
      timeAttribute_(std::make_unique<platform::Timer>(loop, kWaitLookMs, false)) {
    // The handler captures this, which stays valid because the object owns the timer and can be
    // neither copied nor moved.
    timeAttribute_->OnTimer = [this] {
        RunGuarded(link_.services(), "timeAttribute_Timer", [&] { timeAttribute_Timer(); });
    };
}

// timeAttribute_ is the last member declared and so the first destroyed, while the waits_ its
// handler reads still exists.
ClipInfoFollowUp::~ClipInfoFollowUp() = default;

// --- DF C3 ----------------------------------------------------------------------------------------

void ClipInfoFollowUp::DecodeAttributeReply(const ServerReplyContext& r) {
    if (ReplyCode(r.payload) != reply_code::kAttribute || r.channel < 0 || r.channel > kMaxChannel) return;
    // The wait ends before the tag is looked at, so even an answer that has no further effect here
    // stops the resends.
    Answered(r.channel, r.tag);
    // The count byte is not read: the data is everything after it.
    const std::string data = r.payload.size() > 3 ? std::string(r.payload.substr(3)) : std::string();
    switch (r.tag) {
        case attr_tag::kLoadedLongId:
            if (ChannelLinkRecord* c = LinkRecords::Channel(link_, r.channel)) c->ChannelLoadedID32 = data;
            decoders_.Events().Raise(r.channel, ChannelChange::LoadedLongId);
            return;
        case attr_tag::kListFamilyLongId: {
            // Only while no clip store takes the list record's answers.
            ChannelConversation* c = conv_.WritableChannel(r.channel);
            if (!c) return;
            c->PendingIdRecords.ExtFamilyID = data;
            // Sent straight through link_ and not through Ask, so this status request has no entry
            // in waits_ and the timer does not repeat it.
            link_.SendChannelCommand(r.channel, server_command::kIdStatus + c->PendingIdRecords.ID,
                                     attr_tag::kListFamilyLongId, false);
            return;
        }
        case attr_tag::kSpotInfoFamilyLongId: conv_.DeliverSpotInfo(r); return;
        case attr_tag::kLongDescription:
            // The clip information left the description labels alone on these domains (the
            // block's field is too short for their descriptions): this answer is what they show.
            LinkRecords::ClipInfo(decoders_, r.channel)->ClipInfoDescription = data;
            decoders_.Events().Raise(r.channel, ChannelChange::Description);
            return;
        default: break;
    }
    // conv_ decides by ticket whether SpotInfoAnswer gets to see this reply; nothing of the window
    // is changed directly here.
    if (SpotInfoChainTag(r.tag)) conv_.DeliverSpotInfo(r);
    // Tags 30..49 are the clip store's; 12 (the QC view's attribute 11) and every other tag:
    // nothing.
}

void ClipInfoFollowUp::SpotInfoAnswer(const ServerReplyContext& r) {
    std::string data;
    // A "no value" reply leaves data empty and is only logged, so the code below treats it like an
    // attribute that exists but has no text.
    if (ReplyCode(r.payload) == reply_code::kNoExtendedId) {
        link_.services().Log("SV:" + SignedNumberText(r.channel) + " keeps no " + WhatIsAsked(r.tag) + " for ID " +
                             SpotInfoIdText());
    } else if (r.payload.size() > 3) {
        data = std::string(r.payload.substr(3));   // the count byte is not read
    }
    if (r.tag != attr_tag::kSpotInfoFamilyLongId) {
        SpotInfoChainStep(r, data);
        return;
    }
    const ClipInfoSlot& s = *decoders_.ClipInfo(kClipInfoSpotInfo);
    // For an empty parent ID the text simply ends after the colon. The status request follows in
    // either case, so the window's sequence does not stop here.
    conv_.ReplyMessageText = link_.services().Text(kTextSubclip) + "\r" + link_.services().Text(kTextParent) + ":" + data;
    conv_.AskSpotInfoStatus(r.channel, s.ClipInfoRequestedID);
}

void ClipInfoFollowUp::SpotInfoChainStep(const ServerReplyContext& r, const std::string& data) {
    const int attribute = r.tag - attr_tag::kSpotInfoChainBase;
    ClipInfoSlot& s = *LinkRecords::ClipInfo(decoders_, kClipInfoSpotInfo);
    IdConversations::SpotInfoAnswers& read = conv_.spot_info_answers_;
    // Bit n marks attribute n as answered, also when its value is empty, which tells an empty
    // field from one not read yet. The title, attribute 9, sets 0x200.
    if (attribute >= 0 && attribute < 32) read.read |= 1u << attribute;
    if (attribute == attr::kAfd) {
        // The last step: the AFD combo offers the choices of the clip's aspect.
        read.arc = data;
        // The view is optional: without one the value is still kept in read.arc. Returning here
        // ends the chain, as no further step is asked.
        if (AfdChoiceView* afd = link_.roles().Find<AfdChoiceView>()) afd->FillAfdCombo(s.ClipInfoAspect != 2, data);
        return;
    }
    const SpotInfoStep* step = nullptr;
    for (const SpotInfoStep& st : kSpotInfoSteps)
        if (st.attribute == attribute) step = &st;
    if (!step) return;   // 60, 61, 68: no step of the chain
    s.*(step->slot_field) = data;
    conv_.Information().Show(step->field, data);
    switch (attribute) {
        case attr::kDepartment: read.department = data; break;
        case attr::kTitle: read.title = data; break;
        case attr::kDescription: read.description = data; break;
        case attr::kAgency: read.agency = data; break;
        case attr::kUserField1:
        case attr::kUserField1 + 1:
        case attr::kUserField1 + 2:
        // The fields are stored from index 1: attribute 14 goes to user_fields[1] and attribute 17
        // to user_fields[4].
        case attr::kUserField1 + 3: read.user_fields[static_cast<size_t>(attribute - attr::kUserField1 + 1)] = data; break;
        default: break;
    }
    // Never -1 here, since each attribute in kSpotInfoSteps has a successor. After the department
    // (8) comes 9, asked under tag 59; after user field 4 (17) comes 19, asked under tag 69, the
    // last of the range.
    const int next = NextChainAttribute(attribute);
    AskSpotInfo(r.channel, server_command::kAttribute + s.ClipInfoRequestedID + static_cast<char>(next),
                attr_tag::kSpotInfoChainBase + next);
}

// --- D0 C3 under a chain's tag --------------------------------------------------------------------

bool ClipInfoFollowUp::DecodeNoAttributeReply(const ServerReplyContext& r) {
    const int t = r.tag;
    const bool list = t == attr_tag::kListFamilyLongId || ListChainTag(t);
    const bool window = t == attr_tag::kSpotInfoFamilyLongId || SpotInfoChainTag(t);
    // False leaves the reply to the caller. Tag 0 also ends here, so a loaded clip without a long
    // ID is not handled by this method.
    if (!list && !window && t != attr_tag::kLongDescription) return false;
    if (r.channel < 0 || r.channel > kMaxChannel) return true;
    // The window's chain: answered, and the step goes on as with an empty value, by its ticket.
    if (window) {
        // Ended here whether or not conv_ still passes the reply on; otherwise the timer would go
        // on resending a request the server has already answered.
        Answered(r.channel, t);
        conv_.DeliverSpotInfo(r);
        return true;
    }
    const std::string what = WhatIsAsked(t);
    // Only the payload is replaced. Channel, tag and domain stay those of the real reply, so the
    // empty value is routed like a genuine answer.
    ServerReplyContext empty = r;
    empty.payload = kEmptyAttribute;
    if (list) {
        const ServerDomain* d = link_.Domain(r.domain);
        const ChannelConversation* c = conv_.WritableChannel(r.channel);
        if (d && d->VozavIvavLogging && c)
            link_.services().Log("VozavIvav " + what + " of " + c->PendingIdRecords.ID + " not kept by the server");
        // The clip store's chain goes on as if the value were empty (or this object's, without one).
        link_.dispatcher().Run(ReplyRoute::ListAttribute, empty);
        return true;
    }
    const std::string id = CleanIDText(decoders_.ClipInfo(r.channel)->ClipInfoRequestedID);
    link_.services().Log("SV:" + SignedNumberText(r.channel) + " keeps no " + what + " for ID " + id);
    // Takes the normal path with the empty value: the wait ends, the description is cleared and
    // the channel's views are told.
    DecodeAttributeReply(empty);
    return true;
}

// --- Requests and their bounded waits ---------------------------------------------------------------

void ClipInfoFollowUp::Ask(int channel, std::string_view block, int t) {
    link_.SendChannelCommand(channel, block, t, false);
    if (!attached_ || channel < 0 || channel > kMaxChannel) return;
    // Assigning replaces an existing entry, so asking again under the same key starts over with
    // one try and a fresh time.
    waits_[{channel, t}] = Wait{std::string(block), 1, loop_.NowMs()};
    timeAttribute_->SetEnabled(true);
}

void ClipInfoFollowUp::AskSpotInfo(int channel, std::string_view block, int t) {
    // The callback is handed over before the request goes out, so the answer has a taker. Resends
    // from the timer repeat only the datagram and do not register it again.
    conv_.AskSpotInfoStep(channel, block, t, [this](const ServerReplyContext& r) { SpotInfoAnswer(r); });
    Ask(channel, block, t);
}

void ClipInfoFollowUp::Answered(int channel, int t) {
    waits_.erase({channel, t});
    if (waits_.empty()) timeAttribute_->SetEnabled(false);
}

// A request goes out three times in all: tries starts at 1, is raised to 2 and 3 by the two
// resends, and the next expiry finds 3 > 2 and gives up, about six seconds after the first
// sending.
void ClipInfoFollowUp::timeAttribute_Timer() {
    const int64_t now = loop_.NowMs();
    std::vector<std::pair<std::pair<int, int>, std::string>> given_up;
    for (auto& [key, w] : waits_) {
        if (now - w.asked_ms < kAttributeAnswerMs) continue;
        if (w.tries > kAttributeRetries) {
            given_up.emplace_back(key, w.block);
            continue;
        }
        ++w.tries;
        w.asked_ms = now;
        link_.SendChannelCommand(key.first, w.block, key.second, false);
    }
    // Handled after the loop because erasing an entry would invalidate the iterator in use there.
    // The block was copied since its wait is gone by the time GiveUp reads it, and a request made
    // meanwhile can safely add to waits_.
    for (const auto& [key, block] : given_up) {
        waits_.erase(key);
        GiveUp(key.first, key.second, block);
    }
    if (waits_.empty()) timeAttribute_->SetEnabled(false);
}

std::string ClipInfoFollowUp::SpotInfoIdText() const {
    const std::string long_id = TrimTrailingBlanks(conv_.SpotInfoAsked().id32);
    // Prefers the long ID the window asked about; the eight-character one serves when that is
    // blank.
    return long_id.empty() ? ShownID8(decoders_.ClipInfo(kClipInfoSpotInfo)->ClipInfoRequestedID) : long_id;
}

void ClipInfoFollowUp::GiveUp(int channel, int t, const std::string& block) {
    const bool window = t == attr_tag::kSpotInfoFamilyLongId || SpotInfoChainTag(t);
    const std::string what = WhatIsAsked(t);
    // The slot may have moved to another channel since the request was sent, so the ID is then
    // taken from the request itself: the two command bytes are skipped and the next eight are the
    // ClipID8.
    if (window && !decoders_.ClipInfo(kClipInfoSpotInfo)->AnswersFrom(channel)) {
        // The chain of a clip the window showed before, on another channel: the clip it asked
        // about is logged; the window, on another clip now, is not told.
        link_.services().Log("SV:" + SignedNumberText(channel) + " did not answer the request for the " + what +
                             " of ID " + ShownID8(block.substr(std::min<size_t>(2, block.size()), 8)) + " after " +
                             std::to_string(1 + kAttributeRetries) + " tries.");
        return;
    }
    std::string id;
    if (window) {
        id = SpotInfoIdText();
    } else if (const ClipInfoSlot* s = decoders_.ClipInfo(channel)) {
        id = ShownID8(s->ClipInfoRequestedID);
    }
    std::string text = "SV:" + SignedNumberText(channel) + " did not answer the request for the " + what + " of ID " +
                       id + " after " + std::to_string(1 + kAttributeRetries) + " tries.";
    if (window) text += "  The ID information is incomplete.";
    link_.services().Log(text);
    if (!window) return;
    // Only the window's chain brings up a warning, as an operator is looking at it; the other
    // requests end with the log line.
    link_.services().Warn(text);
}

}  // namespace qvx
