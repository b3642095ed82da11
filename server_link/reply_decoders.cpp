#include "server_link/reply_decoders.h"

#include <algorithm>
#include <exception>

#include "server_link/handler_guard.h"
#include "server_link/id_utilities.h"
#include "server_link/reply_acceptance.h"
#include "server_link/server_command.h"
#include "server_link/server_datagram.h"
#include "server_link/link_records.h"

namespace qvx {

namespace {

constexpr int kTextUnsupportedFormat = 786;

// Request tags of the replies of general interest; the station's own clock request, the slow
// level poll and the panel's audio count go with request_tag::kOrdinary.
constexpr int kFastPollTag = 1;         // the fast level poll
constexpr int kRemainingSpaceTag = 1;   // the remaining-space window's disk-space request

// The clock request, as the decoders find it again in the datagram a channel was last sent.
constexpr std::string_view kServerClockRequest = server_command::kServerClock;
// Where the command block starts in a datagram the station sent (after its five header bytes).
constexpr size_t kDatagramHeader = 5;

}  // namespace

ReplyDecoders::ReplyDecoders(ServerLink& link, platform::EventLoop& loop)
    : link_(link), loop_(loop), timeSETTIME_(std::make_unique<platform::Timer>(loop, 1000, false)) {
    timeSETTIME_->OnTimer = [this] { RunGuarded(link_.services(), "timeSETTIME", [&] { timeSETTIME_Timer(); }); };
    events_.on_observer_fault = [this](int channel, std::string_view what) {
        link_.services().Log("A view of SV: " + std::to_string(channel) + " failed to show a change: " +
                             std::string(what));
    };
}

ReplyDecoders::~ReplyDecoders() {
    timeSETTIME_->SetEnabled(false);
    link_.roles().Unregister<ChannelOnlineNotice>(*this);
}

void ReplyDecoders::ChannelOnlineChanged(int channel) {
    if (Valid(channel)) events_.Raise(channel, ChannelChange::Online);
}

void ReplyDecoders::Attach() {
    link_.roles().Register<ChannelOnlineNotice>(*this);
    ReplyDispatcher& d = link_.dispatcher();
    d.SetDecoder(ReplyRoute::Timecode, [this](const ServerReplyContext& r) { DecodeTimecodeReply(r); });
    d.SetDecoder(ReplyRoute::LoadedId, [this](const ServerReplyContext& r) { DecodeLoadedIdReply(r); });
    d.SetDecoder(ReplyRoute::NothingLoaded,
                 [this](const ServerReplyContext& r) { DecodeNothingLoadedReply(r); });
    d.SetDecoder(ReplyRoute::MoreServerReplies, [this](const ServerReplyContext& r) {
        if (second_) {
            second_(r);
        } else {
            (void)DecodeGeneralReply(r);
        }
    });
}

std::string ReplyDecoders::CurrentUserName() const {
    const CurrentOperator* op = link_.roles().Find<CurrentOperator>();
    return op ? op->CurrentUserName() : std::string();
}

ChannelView ReplyDecoders::View(int channel) const {
    ChannelView v;
    if (!Valid(channel)) return v;
    const auto i = static_cast<size_t>(channel);
    v.channel = channel;
    v.record = link_.Channel(channel);
    v.state = link_.ChannelStates(channel);
    v.readings = &readings_[i];
    v.clip = &clip_info_[i];
    v.config = link_.ChannelConfig(channel);
    v.domain = v.config ? link_.Domain(v.config->domain) : nullptr;
    return v;
}

ClipInfoSlot* ReplyDecoders::WritableClipInfo(int slot) {
    return slot >= 0 && slot < kClipInfoSlots ? &clip_info_[slot] : nullptr;
}
const ClipInfoSlot* ReplyDecoders::ClipInfo(int slot) const {
    return slot >= 0 && slot < kClipInfoSlots ? &clip_info_[slot] : nullptr;
}
void ReplyDecoders::AwaitClipInfo(const ClipInfoRequest& request) {
    if (ClipInfoSlot* slot = WritableClipInfo(request.slot)) {
        slot->ClipInfoRequestedID = request.id;
        slot->ClipInfoRequestedChannel = request.channel;
    }
}

ChannelReadings* ReplyDecoders::WritableReadings(int channel) {
    return Valid(channel) ? &readings_[static_cast<size_t>(channel)] : nullptr;
}
const ChannelReadings* ReplyDecoders::Readings(int channel) const {
    return Valid(channel) ? &readings_[static_cast<size_t>(channel)] : nullptr;
}

VideoStandard ReplyDecoders::Standard() const {
    return link_.StationConfig().video_standard_pal ? VideoStandard::Pal : VideoStandard::Ntsc;
}

// --- Time code, loaded ID, nothing loaded ---------------------------------------------------------

void ReplyDecoders::DecodeTimecodeReply(const ServerReplyContext& r) {
    ChannelLinkRecord* c = LinkRecords::Channel(link_, r.channel);
    if (!c || r.payload.size() < 2) return;
    const int ch = r.channel;
    const VideoStandard vs = Standard();
    c->ChannelTimecode = TimecodeFromBcd(vs, DatagramBytes(r.payload.substr(2)));
    const ClipInfoSlot& clip = clip_info_[ch];
    if (!link_.ChannelStates(ch)->Recording) {
        c->ChannelTimeRemaining = CalcTimecodeWrap(vs, clip.ClipInfoEOM, c->ChannelTimecode, TimecodeOp::Subtract, true);
    } else {
        const std::string_view duration = TrimBlankEnds(c->ChannelRecordDuration);
        if (duration.empty() || duration == kEmptyTimecode) {
            c->ChannelTimeRemaining = Timecode(vs, 0);
        } else {
            // The duration is the event's or the settings' text.
            const Timecode end = CalcTimecodeWrap(vs, clip.ClipInfoSOM, TimecodeOperand(vs, c->ChannelRecordDuration),
                                                  TimecodeOp::Add, true);
            c->ChannelTimeRemaining = CalcTimecodeWrap(vs, end, c->ChannelTimecode, TimecodeOp::Subtract, true);
        }
    }
    events_.Raise(ch, ChannelChange::Timecode);
}

void ReplyDecoders::DecodeLoadedIdReply(const ServerReplyContext& r) {
    ChannelLinkRecord* c = LinkRecords::Channel(link_, r.channel);
    if (!c || r.payload.size() < 2) return;
    const int ch = r.channel;
    c->ChannelLoadedID = std::string(r.payload.substr(2));
    // The clip information of a loaded clip is asked once; the idle poll empties the cache every
    // third time, so it is asked again now and then. Every report still reaches the QC picons,
    // which show each loaded-ID reply (a watchdog's mark or a new page's empty label gives way to
    // it); the windows that show the ID once keep it.
    if (c->ChannelCachedID == c->ChannelLoadedID) {
        events_.Raise(ch, ChannelChange::LoadedIdRepeated);
        return;
    }
    clip_info_[ch].ClipInfoRequestedID = c->ChannelLoadedID;
    link_.SendChannelCommand(ch, server_command::kClipInformation + c->ChannelLoadedID, request_tag::kOrdinary, false);
    c->ChannelCachedID = c->ChannelLoadedID;
    const ServerDomain* domain = link_.Domain(r.domain);
    if (domain && domain->LongIDs) {
        // On long-ID domains the windows show the long ID that the answer to C8 C3 brings.
        link_.SendChannelCommand(ch, server_command::kLongIdOf + c->ChannelLoadedID, request_tag::kOrdinary, false);
        return;
    }
    events_.Raise(ch, ChannelChange::LoadedId);
}

void ReplyDecoders::DecodeNothingLoadedReply(const ServerReplyContext& r) {
    ChannelLinkRecord* c = LinkRecords::Channel(link_, r.channel);
    if (!c) return;
    const int ch = r.channel;
    const Timecode zero;
    c->ChannelLoadedID.clear();
    c->ChannelLoadedID32.clear();
    clip_info_[ch].ClipInfoSOM = zero;
    clip_info_[ch].ClipInfoEOM = zero;
    c->ChannelMarkIn = zero;
    c->ChannelMarkOut = zero;
    // The cache keeps its ID: the same clip loaded again brings no request until it is emptied.
    events_.Raise(ch, ChannelChange::NothingLoaded);
}

// --- Clip information ---------------------------------------------------------------------------

void ReplyDecoders::DecodeClipInfo(int domain, int slot, std::string_view block) {
    ClipInfoSlot* s = WritableClipInfo(slot);
    if (!s) return;
    const ClipInfoBlock b = DecodeClipInfoBlock(block, Standard());
    if (!ApplyClipInfoBlock(*s, b)) return;
    const ServerDomain* d = link_.Domain(domain);
    // Extended-ID domains carry the agency as a text attribute of up to 15 characters; the
    // block's agency field is not theirs.
    if (DomainListOffers* lists = link_.roles().Find<DomainListOffers>()) {
        if (!(d && d->ExtendedIDs)) lists->AddDomainAgency(domain, s->ClipInfoAgency);
        lists->AddDomainType(domain, s->ClipInfoType);
    }
}

bool ReplyDecoders::CheckClipFormat(int channel, std::string_view block, bool quiet) {
    const ChannelLinkRecord* c = link_.Channel(channel);
    bool allowed = false;
    if (c && block.size() >= 9) allowed = ClipFormatAllowed(static_cast<uint8_t>(block[8]), c->ChannelFormatClass);
    if (!allowed && !quiet) {
        link_.services().Warn(link_.services().Text(kTextUnsupportedFormat), BoxIcon::Exclamation, 2);
    }
    return allowed;
}

ClipAttributeBlocks ReplyDecoders::WriteClipAttributes(int channel, const ClipAttributes& a) {
    const LinkChannelConfig* cc = link_.ChannelConfig(channel);
    if (!cc) return {};
    const ServerDomain* d = link_.Domain(cc->domain);
    const std::string user = CurrentUserName();
    ClipAttributeBlocks out = BuildClipAttributeBlocks(a, d && d->ExtendedIDs, d && d->Unicode, user);
    for (const std::string& block : out.blocks) link_.SendChannelCommand(channel, block, request_tag::kOrdinary, false);
    for (const auto& r : out.refused) link_.RefuseText(channel, r.text, r.field);
    if (out.kill_date_refused) {
        link_.services().Log("Kill date \"" + a.kill_date + "\" of ID " + CleanIDText(a.id) + " on SV:" +
                             (channel >= 0 ? " " : "") + std::to_string(channel) +
                             " is not a date the server keeps; the other attributes were written without it.");
    }
    return out;
}

std::string ReplyDecoders::BuildNumberedID(int domain, std::string_view id, double count) {
    const ServerDomain* d = link_.Domain(domain);
    return qvx::BuildNumberedID(d && d->LongIDs, id, count);
}

// --- Replies of general interest ----------------------------------------------------------------

bool ReplyDecoders::DecodeGeneralReply(const ServerReplyContext& r) {
    const int code = ReplyCode(r.payload);
    ChannelLinkRecord* c = LinkRecords::Channel(link_, r.channel);
    if (!c) return false;
    const std::string_view data = r.payload.size() > 2 ? r.payload.substr(2) : std::string_view();
    switch (code) {
        case reply_code::kServerClock: {
            if (r.tag != request_tag::kOrdinary) return false;
            // The computer's clock follows only the answer to the station's own clock request
            // from a configured channel's server, and only where the station is set to follow.
            const LinkChannelConfig* cc = link_.ChannelConfig(r.channel);
            const bool asked = c->ChannelLastSent.size() >= kDatagramHeader + kServerClockRequest.size() &&
                               std::string_view(c->ChannelLastSent).substr(kDatagramHeader, kServerClockRequest.size()) ==
                                   kServerClockRequest;
            if (link_.StationConfig().update_pc_clock && cc && cc->enabled && asked)
                SetClockFromServer(data);
            return true;
        }
        case reply_code::kStorageCounts:
            if (r.tag != kRemainingSpaceTag) return false;
            DecodeDiskSpaceReply(r.channel, data);
            return true;
        case reply_code::kLevels2:
        case reply_code::kLevels4:
        case reply_code::kLevelsCounted:
            DecodeLevelReply(r, code);
            return true;
        case reply_code::kAudioCount:
            if (data.empty()) return true;
            c->ChannelAudioCount = static_cast<uint8_t>(data[0]);
            // The fader area follows the count the panel's own request brought.
            if (r.tag == request_tag::kOrdinary) events_.Raise(r.channel, ChannelChange::AudioCount);
            return true;
        default: return false;
    }
}

void ReplyDecoders::DecodeLevelReply(const ServerReplyContext& r, int code) {
    const std::string_view data = r.payload.substr(2);
    DecodeMeterLevels(data, levels_);
    int bars = 8;
    if (code == reply_code::kLevels2) bars = 2;
    else if (code == reply_code::kLevels4) bars = 4;
    else if (r.payload.size() >= 20) bars = 16;
    ChannelReadings& readings = readings_[static_cast<size_t>(r.channel)];
    ChannelChange change = ChannelChange::None;
    if (r.tag == kFastPollTag) {
        readings.MeterLevels = {levels_, bars, false};
        change = ChannelChange::Meters;
    } else if (r.tag == request_tag::kOrdinary) {
        readings.FaderLevels = {levels_, bars, code == reply_code::kLevelsCounted};
        change = ChannelChange::Faders;
    } else {
        return;
    }
    events_.Raise(r.channel, change);
}

// --- Server clock and disk space ----------------------------------------------------------------

void ReplyDecoders::SetClockFromServer(std::string_view data) {
    const std::optional<ServerClockSetting> s = PrepareServerClock(data, link_.StationConfig().video_standard_pal);
    if (!s) return;
    server_clock_time_ = s->ServerClockTime;
    pending_clock_ = s;
    timeSETTIME_->SetInterval(std::max(1, s->delay_ms));
    timeSETTIME_->SetEnabled(true);
}

void ReplyDecoders::timeSETTIME_Timer() {
    timeSETTIME_->SetEnabled(false);
    if (!pending_clock_) return;
    const platform::LocalDateTime now = loop_.clock().LocalNow();
    platform::LocalDateTime t = now;
    t.hour = pending_clock_->hour;
    t.minute = pending_clock_->minute;
    t.second = pending_clock_->second;
    t.millisecond = 0;
    pending_clock_.reset();
    // The server gives a time of day only. Near midnight (or after this computer's clock was
    // stepped over it) that time of day belongs to the neighbouring date: kept on today's date,
    // 23:59:59 set at 00:00:01 would put the clock a whole day ahead, and the automation would
    // run the whole day's schedule at once. The date is the one that moves the clock least.
    constexpr int64_t kDayMs = 24LL * 3600 * 1000;
    const auto of_day = [](const platform::LocalDateTime& d) {
        return ((d.hour * 60LL + d.minute) * 60 + d.second) * 1000 + d.millisecond;
    };
    const int64_t move = of_day(t) - of_day(now);
    if (move > kDayMs / 2) t = t.Plus(-kDayMs);
    else if (move < -kDayMs / 2) t = t.Plus(kDayMs);
    if (SystemClockSetting* clock = link_.roles().Find<SystemClockSetting>()) last_clock_set_ = clock->SetSystemClock(t);
}

void ReplyDecoders::DecodeDiskSpaceReply(int channel, std::string_view data) {
    // Figures that give no share (another length, no capacity) leave the last ones standing.
    const std::optional<DiskSpace> space = DecodeDiskSpace(data);
    if (!space) return;
    readings_[static_cast<size_t>(channel)].Space = space;
    events_.Raise(channel, ChannelChange::DiskSpace);
}

}  // namespace qvx
