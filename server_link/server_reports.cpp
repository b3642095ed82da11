#include "server_link/server_reports.h"

#include <span>
#include <string>

#include "core/number_reading.h"
#include "core/text_utils.h"
#include "core/timecode.h"
#include "server_link/server_command.h"
#include "server_link/server_datagram.h"
#include "server_link/link_records.h"

namespace qvx {

namespace {

constexpr int kGangTag = 1;   // Start All's clock request and the members' start times

std::string SvText(int channel) { return "SV:" + SignedNumberText(channel); }

}  // namespace

ServerReports::ServerReports(ServerLink& link, ReplyDecoders& decoders, IdConversations& conversations,
                             platform::EventLoop& loop)
    : link_(link), decoders_(decoders), conv_(conversations), loop_(loop) {}

VideoStandard ServerReports::Standard() const { return StandardOf(link_.StationConfig().video_standard_pal); }

// --- Event editor ---------------------------------------------------------------------------------

const EditorSliderLevels& ServerReports::EditorLevels(int slot) const {
    return slot >= 1 && slot <= kEditorServerSlots ? editor_[static_cast<size_t>(slot)] : editor_[0];
}

bool ServerReports::EditorLevelReply(const ServerReplyContext& r) {
    if (r.tag != 2 && r.tag != 3) return false;
    const int slot = r.tag - 1;
    EditorSliderLevels& e = editor_[static_cast<size_t>(slot)];
    DecodeMeterLevels(r.payload.size() > 2 ? r.payload.substr(2) : std::string_view(), e.Levels);
    const int code = ReplyCode(r.payload);
    e.Sliders = code == reply_code::kLevels2 ? 2 : code == reply_code::kLevels4 ? 4 : 16;
    e.Channel = r.channel;
    if (EditorLevelsView* view = link_.roles().Find<EditorLevelsView>()) view->EditorLevelsChanged(slot);
    return true;
}

// --- Gang start -------------------------------------------------------------------------------------

bool ServerReports::AskGangStartTime() {
    const ServerDomain* d = link_.Domain(1);
    if (!d || d->ListChannel < 1 || d->ListChannel > kMaxChannel) return false;
    const int channel = d->ListChannel;
    link_.SendChannelCommand(channel, server_command::kServerClock, kGangTag, false);
    gang_start_wait_.End(channel, kGangTag);   // a new Start All, a fresh wait
    gang_start_wait_.Ask(channel, kGangTag, [this, channel] {
        const std::string text = SvText(channel) + " did not answer the gang start within " +
                                 std::to_string(kStatusWaitLimitMs / 1000) + " seconds; no member was started.";
        link_.services().Log(text);
        link_.services().Warn(text);
    });
    return true;
}

bool ServerReports::GangStartReply(const ServerReplyContext& r) {
    if (r.tag != kGangTag) return false;
    gang_start_wait_.End(r.channel, kGangTag);
    const std::string_view data = r.payload.size() > 2 ? r.payload.substr(2) : std::string_view();
    const auto plan = PlanGangStart(DatagramBytes(data), GangStartPending, GangOffset, Standard());
    if (!plan) {
        // Starting the gang at a made-up time would start it at the wrong moment; the members
        // stay pending for the next Start All.
        link_.services().Log(SvText(r.channel) + " answered the gang start with no time of day; no member was started.");
        return true;
    }
    for (const GangStartCommand& m : *plan) {
        const bool play = m.pending == kGangPlay;
        const TimecodeBcd bcd = TimecodeToBcd(m.start.Text(), false);
        std::string timed = server_command::kTimedStart.Block();
        for (uint8_t b : bcd) timed.push_back(static_cast<char>(b));
        const ServerCommand& go = play ? server_command::kPlay : server_command::kRecord;
        const ProtectCopy copy = (play ? ProtectCopy::Play : ProtectCopy::Record) | ProtectCopy::FromServerView;
        link_.SendChannelCommand(m.channel, timed, kGangTag, false);
        link_.SendWithProtect(m.channel, timed, kGangTag, copy);
        link_.SendChannelCommand(m.channel, go, request_tag::kOrdinary, false);
        link_.SendWithProtect(m.channel, go, request_tag::kOrdinary, copy);
        GangStartPending[static_cast<size_t>(m.channel)] = kGangNothing;
    }
    return true;
}

// --- Digitizing pre-roll ------------------------------------------------------------------------------

int ServerReports::DigitizePrerollStep(int view) const {
    return view >= 1 && view <= kDigitizingViews ? preroll_step_[static_cast<size_t>(view)] : 0;
}

void ServerReports::SetDigitizePrerollStep(int view, int step) {
    if (view >= 1 && view <= kDigitizingViews) preroll_step_[static_cast<size_t>(view)] = step;
}

void ServerReports::DigitizingStatusReply(const ServerReplyContext& r) {
    if (r.channel < 0 || r.channel > kMaxChannel) return;
    const int status = ByteAt(r.payload, 6);
    const std::pair<int, int> key{r.channel, r.tag};
    if (status >= 1 && status <= 5) {
        cue_waits_.erase(key);
        if (r.tag < 1 || r.tag > kDigitizingViews) return;
        DigitizingPrerollStep* dig = link_.roles().Find<DigitizingPrerollStep>();
        // An answer the view no longer waits for (its run ended, or it records on another
        // channel now) would roll the deck of whatever the view does by then.
        if (dig && !dig->AwaitsRecordCue(r.tag, r.channel)) return;
        preroll_step_[static_cast<size_t>(r.tag)] = 2;
        if (dig) dig->RunDigitizingStep(r.tag);
        return;
    }
    // The server has not answered the cue yet. Asking again the moment it says so would keep the
    // channel busy with nothing else; the question goes again 50 ms later, for a bounded time.
    const int64_t now = loop_.NowMs();
    auto [it, fresh] = cue_waits_.try_emplace(key, CueWait{now, now});
    if (!fresh && now - it->second.last_ms > kRecordCueWaitGapMs) it->second = CueWait{now, now};
    it->second.last_ms = now;
    if (now - it->second.first_ms >= kRecordCueWaitLimitMs) {
        cue_waits_.erase(it);
        link_.services().Log(SvText(r.channel) + " did not answer the record cue of digitizing view " +
                             std::to_string(r.tag) + " within " + std::to_string(kRecordCueWaitLimitMs / 1000) +
                             " seconds.  The request has been abandoned.");
        return;
    }
    link_.SendChannelCommandDelayed(r.channel, server_command::kRecordCueStatus, r.tag);
}

// --- Remaining record time and storage counts -------------------------------------------------------

void ServerReports::RemainingTimeReply(const ServerReplyContext& r) {
    ChannelLinkRecord* c = LinkRecords::Channel(link_, r.channel);
    if (!c) return;
    const std::string_view data = r.payload.size() > 2 ? r.payload.substr(2) : std::string_view();
    const VideoStandard vs = StandardOf(link_.StationConfig().video_standard_pal);
    c->ChannelRecordTimeLeft = ReplyCode(r.payload) == reply_code::kRemainingTimeLong
                                   ? TimecodeFromLongBcd(vs, DatagramBytes(data))
                                   : TimecodeFromBcdKeepHourFlags(vs, DatagramBytes(data));
    decoders_.Events().Raise(r.channel, ChannelChange::RemainingTime);
}

void ServerReports::StorageCountsReply(const ServerReplyContext& r) {
    if (r.channel < 0 || r.channel > kMaxChannel) return;
    // Two 4-byte counts, of which the low three bytes are read; a shorter reply says nothing.
    if (r.payload.size() < 10) return;
    const long a = ByteAt(r.payload, 3) * 65536L + ByteAt(r.payload, 4) * 256L + ByteAt(r.payload, 5);
    const long b = ByteAt(r.payload, 7) * 65536L + ByteAt(r.payload, 8) * 256L + ByteAt(r.payload, 9);
    long v = a;
    if (r.tag == request_tag::kOrdinary) {
        // The end of a list start-up: the coming list's length sizes the domain's splash bar, and
        // the splash stays up three more seconds.
        if (ChannelConversation* cv = conv_.WritableChannel(r.channel)) cv->ListedIdCount = 0;
        v = b - a;
        if (v < 10) v = 10;
        if (ListProgressBar* bar = conv_.ListProgress(r.domain)) {
            bar->Maximum = static_cast<int>(v);
            bar->Value = 0;
        }
        if (ListLoadProgress* splash = link_.roles().Find<ListLoadProgress>()) {
            splash->ShowListProgress(r.domain, static_cast<int>(v), 0);
            splash->RestartSplashClose();
        }
    } else if (r.tag == 1) {
        decoders_.DecodeGeneralReply(r);
    }
    const ServerDomain* d = link_.Domain(r.domain);
    if (d && d->VozavIvavLogging)
        link_.services().Log("Disk Segments on domain " + NumberText(static_cast<long long>(r.domain)) + " = " + NumberText(static_cast<long long>(v)));
}

void ServerReports::SetGangStart(int channel, uint8_t start) {
    if (channel >= 1 && channel <= kMaxChannel) GangStartPending[static_cast<size_t>(channel)] = start;
}

}  // namespace qvx
