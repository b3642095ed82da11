#include "server_link/reply_decoders.h"

#include <algorithm>

#include "server_link/handler_guard.h"
#include "server_link/id_utilities.h"
#include "server_link/reply_acceptance.h"
#include "server_link/transport_painting.h"

namespace qvx {

namespace {

constexpr int kTextUnsupportedFormat = 786;

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

std::span<const uint8_t> Bytes(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

void ShowTimecode(ViewControls& view, std::string_view timecode) {
    for (int piece = 1; piece <= 4; ++piece)
        view.SetCaption(ViewControl::lblTC, piece, TimecodePiece(timecode, piece));
}

}  // namespace

std::string TimecodePiece(std::string_view timecode, int piece) {
    static const size_t kStart[5] = {0, 0, 3, 6, 9};
    static const size_t kLength[5] = {0, 3, 3, 3, 2};
    if (piece < 1 || piece > 4 || timecode.size() <= kStart[piece]) return {};
    return std::string(timecode.substr(kStart[piece], kLength[piece]));
}

ReplyDecoders::ReplyDecoders(ServerLink& link, platform::EventLoop& loop)
    : link_(link), loop_(loop), timeSETTIME_(std::make_unique<platform::Timer>(loop, 1000, false)) {
    timeSETTIME_->OnTimer = [this] { RunGuarded(link_.services(), "timeSETTIME", [&] { timeSETTIME_Timer(); }); };
    levels_.fill(65535);
    levels_[0] = 0;
}

ReplyDecoders::~ReplyDecoders() { timeSETTIME_->SetEnabled(false); }

void ReplyDecoders::Attach() {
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

ClipInfoSlot* ReplyDecoders::ClipInfo(int slot) {
    return slot >= 0 && slot < kClipInfoSlots ? &clip_info_[slot] : nullptr;
}

VideoStandard ReplyDecoders::Standard() const {
    return link_.StationConfig().video_standard_pal ? VideoStandard::Pal : VideoStandard::Ntsc;
}

template <typename Fn>
void ReplyDecoders::ForEachPanel(int channel, Fn&& fn) {
    if (channel < 1 || channel > kMaxChannel) return;
    for (int slot = 1; slot <= 12; ++slot)
        if (link_.WindowChannel[slot] == channel && Windows.ServerViews[slot])
            fn(slot, *Windows.ServerViews[slot]);
}

template <typename Fn>
void ReplyDecoders::ForEachSegmentingView(int channel, Fn&& fn) {
    if (channel < 1 || channel > kMaxChannel) return;
    for (int slot = 1; slot <= 12; ++slot)
        if (link_.SegmentingViewChannel[slot] == channel && Windows.SegmentingViews[slot])
            fn(*Windows.SegmentingViews[slot]);
}

template <typename Fn>
void ReplyDecoders::ForEachPicon(int channel, Fn&& fn) {
    if (channel < 1 || channel > kMaxChannel || link_.QCViewChannel < 0 || !Windows.QCView) return;
    for (int p = 1; p <= 32; ++p)
        if (Windows.QCPiconChannel[p] == channel) fn(*Windows.QCView, p);
}

// The QC view's own panel shows channel QCViewChannel (0, the QC channel, while it is open).
ViewControls* ReplyDecoders::QCPanelFor(int channel) {
    return link_.QCViewChannel == channel ? Windows.QCView : nullptr;
}

// --- Time code, loaded ID, nothing loaded ---------------------------------------------------------

void ReplyDecoders::DecodeTimecodeReply(const ServerReplyContext& r) {
    ChannelLinkRecord* c = link_.Channel(r.channel);
    if (!c || r.payload.size() < 2) return;
    const int ch = r.channel;
    c->ChannelTimecode = BcdToTimecode(Bytes(r.payload.substr(2)));
    const ClipInfoSlot& clip = clip_info_[ch];
    const VideoStandard vs = Standard();
    if (!link_.ChannelStates(ch)->Recording) {
        c->ChannelTimeRemaining = CalcTimecodeWrap(vs, clip.ClipInfoEOM, c->ChannelTimecode, "-", true);
    } else {
        const std::string_view duration = TrimBlanks(c->ChannelRecordDuration);
        if (duration.empty() || duration == kEmptyTimecode) {
            c->ChannelTimeRemaining = std::string(kEmptyTimecode);
        } else {
            const TimecodeText end =
                CalcTimecodeWrap(vs, clip.ClipInfoSOM, c->ChannelRecordDuration, "+", true);
            c->ChannelTimeRemaining = CalcTimecodeWrap(vs, end, c->ChannelTimecode, "-", true);
        }
    }
    ForEachPanel(ch, [&](int, ViewControls& v) {
        ShowTimecode(v, c->ChannelTimecode);
        v.SetCaption(ViewControl::lblDurRem, 0, c->ChannelTimeRemaining);
    });
    ForEachSegmentingView(ch, [&](ViewControls& v) { ShowTimecode(v, c->ChannelTimecode); });
    ForEachPicon(ch, [&](ViewControls& v, int p) {
        v.SetCaption(ViewControl::lblPiconTC, p, c->ChannelTimecode);
    });
    if (ViewControls* qc = QCPanelFor(ch)) {
        ShowTimecode(*qc, c->ChannelTimecode);
        qc->SetCaption(ViewControl::lblDurRem, 0, c->ChannelTimeRemaining);
    }
}

void ReplyDecoders::DecodeLoadedIdReply(const ServerReplyContext& r) {
    ChannelLinkRecord* c = link_.Channel(r.channel);
    if (!c || r.payload.size() < 2) return;
    const int ch = r.channel;
    c->ChannelLoadedID = std::string(r.payload.substr(2));
    // The clip information of a loaded clip is asked once; the idle poll empties the cache every
    // third time, so it is asked again now and then.
    if (c->ChannelCachedID == c->ChannelLoadedID) return;
    clip_info_[ch].ClipInfoRequestedID = c->ChannelLoadedID;
    link_.SendChannelCommand(ch, std::string("\xC8\x4A", 2) + c->ChannelLoadedID, 0, false);
    c->ChannelCachedID = c->ChannelLoadedID;
    const ServerDomain* domain = link_.Domain(r.domain);
    if (domain && domain->LongIDs) {
        // On long-ID domains the windows show the long ID that the answer to C8 C3 brings.
        link_.SendChannelCommand(ch, std::string("\xC8\xC3", 2) + c->ChannelLoadedID, 0, false);
        return;
    }
    const std::string shown = CleanIDText(c->ChannelLoadedID);
    ForEachPanel(ch, [&](int, ViewControls& v) { v.SetCaption(ViewControl::lblID, 0, shown); });
    ForEachSegmentingView(ch, [&](ViewControls& v) { v.SetCaption(ViewControl::lblID, 0, shown); });
    ForEachPicon(ch, [&](ViewControls& v, int p) { v.SetCaption(ViewControl::lblPiconID, p, shown); });
    if (ViewControls* qc = QCPanelFor(ch)) qc->SetCaption(ViewControl::lblID, 0, shown);
}

void ReplyDecoders::DecodeNothingLoadedReply(const ServerReplyContext& r) {
    ChannelLinkRecord* c = link_.Channel(r.channel);
    if (!c) return;
    const int ch = r.channel;
    const std::string zero(kEmptyTimecode);
    c->ChannelLoadedID.clear();
    c->ChannelLoadedID32.clear();
    clip_info_[ch].ClipInfoSOM = zero;
    clip_info_[ch].ClipInfoEOM = zero;
    c->ChannelMarkIn = zero;
    c->ChannelMarkOut = zero;
    // The cache keeps its ID: the same clip loaded again brings no request until it is emptied.
    const auto clear_panel = [&](ViewControls& v, bool sub_marks) {
        v.SetCaption(ViewControl::lblID, 0, "");
        v.SetCaption(ViewControl::lblSom, 0, zero);
        v.SetCaption(ViewControl::lblEom, 0, zero);
        v.SetCaption(ViewControl::lblDes, 0, "");
        v.SetCaption(ViewControl::lblDur, 0, zero);
        v.SetCaption(ViewControl::lblDurRem, 0, zero);
        v.SetCaption(ViewControl::lblDF, 0, "");
        v.SetCaption(ViewControl::lblMarkIn, 0, zero);
        if (sub_marks) v.SetCaption(ViewControl::lblSubSOM, 0, zero);
        v.SetCaption(ViewControl::lblMarkOut, 0, zero);
        if (sub_marks) v.SetCaption(ViewControl::lblSubEOM, 0, zero);
        v.SetFillColor(ViewControl::shProtect, 0, kLightGrey);
    };
    ForEachPanel(ch, [&](int, ViewControls& v) { clear_panel(v, true); });
    ForEachSegmentingView(ch, [&](ViewControls& v) {
        v.SetCaption(ViewControl::lblID, 0, "");
        v.SetCaption(ViewControl::lblDes, 0, "");
    });
    ForEachPicon(ch, [&](ViewControls& v, int p) {
        v.SetCaption(ViewControl::lblPiconID, p, "");
        v.SetCaption(ViewControl::lblPiconTC, p, zero);
    });
    if (ViewControls* qc = QCPanelFor(ch)) clear_panel(*qc, false);
}

// --- Clip information ---------------------------------------------------------------------------

void ReplyDecoders::DecodeClipInfo(int domain, int slot, std::string_view block) {
    ClipInfoSlot* s = ClipInfo(slot);
    if (!s) return;
    const ClipInfoBlock b = DecodeClipInfoBlock(block, Standard());
    if (!ApplyClipInfoBlock(*s, b)) return;
    const ServerDomain* d = link_.Domain(domain);
    // Extended-ID domains carry the agency as a text attribute of up to 15 characters; the
    // block's agency field is not theirs.
    if (!(d && d->ExtendedIDs) && hooks_.add_domain_agency) hooks_.add_domain_agency(domain, s->ClipInfoAgency);
    if (hooks_.add_domain_type) hooks_.add_domain_type(domain, s->ClipInfoType);
}

bool ReplyDecoders::CheckClipFormat(int channel, std::string_view block, bool quiet) {
    const ChannelLinkRecord* c = link_.Channel(channel);
    bool allowed = false;
    if (c && block.size() >= 9) allowed = ClipFormatAllowed(static_cast<uint8_t>(block[8]), c->ChannelFormatClass);
    if (!allowed && !quiet) {
        MessageBoxRequest box;
        box.text = link_.services().Text(kTextUnsupportedFormat);
        box.title = link_.services().Text(link_text::kWarningTitle);
        box.icon = BoxIcon::Exclamation;
        box.buttons = BoxButtons::Ok;
        box.default_button = 2;
        link_.services().Show(box);
    }
    return allowed;
}

ClipAttributeBlocks ReplyDecoders::WriteClipAttributes(int channel, const ClipAttributes& a) {
    const LinkChannelConfig* cc = link_.ChannelConfig(channel);
    if (!cc) return {};
    const ServerDomain* d = link_.Domain(cc->domain);
    const std::string user = hooks_.current_user_name ? hooks_.current_user_name() : std::string();
    ClipAttributeBlocks out = BuildClipAttributeBlocks(a, d && d->ExtendedIDs, d && d->Unicode, user);
    for (const std::string& block : out.blocks) link_.SendChannelCommand(channel, block, 0, false);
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

// --- Panels -------------------------------------------------------------------------------------

void ReplyDecoders::PaintChannelButtons(int slot, int channel) {
    if (slot < 1 || slot > 12 || !Valid(channel) || !Windows.ServerViews[slot]) return;
    const StringTable& texts = link_.services().strings ? *link_.services().strings : StringTable::Station();
    qvx::PaintChannelButtons(*Windows.ServerViews[slot], *link_.ChannelStates(channel),
                             link_.Channel(channel)->ChannelLoopMode, texts);
}

void ReplyDecoders::ShowAudioFaderArea(int slot, int audio_count) {
    if (slot < 1 || slot > 12 || !Windows.ServerViews[slot]) return;
    qvx::ShowAudioFaderArea(*Windows.ServerViews[slot], audio_count);
}

// --- Replies of general interest ----------------------------------------------------------------

bool ReplyDecoders::DecodeGeneralReply(const ServerReplyContext& r) {
    const int code = ReplyCode(r.payload);
    ChannelLinkRecord* c = link_.Channel(r.channel);
    if (!c) return false;
    const std::string_view data = r.payload.size() > 2 ? r.payload.substr(2) : std::string_view();
    switch (code) {
        case 0xD4A4: {
            if (r.tag != 0) return false;
            // The computer's clock follows only the answer to the station's own clock request
            // from a configured channel's server, and only where the station is set to follow.
            const LinkChannelConfig* cc = link_.ChannelConfig(r.channel);
            const bool asked = c->ChannelLastSent.size() >= 7 &&
                               std::string_view(c->ChannelLastSent).substr(5, 2) == "\xC0\xA4";
            if (link_.StationConfig().update_pc_clock && cc && cc->enabled && asked)
                SetClockFromServer(data);
            return true;
        }
        case 0xD8C7:
            if (r.tag != 1) return false;
            ShowDiskSpace(data);
            return true;
        case 0xD451:
        case 0xD851:
        case 0xDF51:
            DecodeLevelReply(r, code);
            return true;
        case 0xD450:
            if (data.empty()) return true;
            c->ChannelAudioCount = static_cast<uint8_t>(data[0]);
            if (r.tag == 0)
                ForEachPanel(r.channel, [&](int slot, ViewControls&) { ShowAudioFaderArea(slot, c->ChannelAudioCount); });
            return true;
        default: return false;
    }
}

void ReplyDecoders::DecodeLevelReply(const ServerReplyContext& r, int code) {
    const std::string_view data = r.payload.substr(2);
    DecodeMeterLevels(data, levels_);
    int bars = 8;
    if (code == 0xD451) bars = 2;
    else if (code == 0xD851) bars = 4;
    else if (r.payload.size() >= 20) bars = 16;
    const auto level = [&](int k) { return 65535 - levels_[k]; };
    std::array<int, 17> segments{};
    for (int k = 1; k <= 16; ++k) segments[k] = k <= bars ? ComputeMeterSegments(level(k)) : 0;

    if (r.tag == 1) {
        ForEachPanel(r.channel, [&](int slot, ViewControls& v) { DrawChannelMeters(v, peaks_, slot, bars, segments); });
        if (r.channel >= 1 && link_.QCViewChannel >= 0 && Windows.QCView) {
            // A picon shows the first four audio channels at most.
            const int picon_bars = bars == 2 ? 2 : 4;
            std::array<int, 17> picon{};
            for (int k = 1; k <= picon_bars; ++k) picon[k] = segments[k];
            DrawPiconMeter(*Windows.QCView, Windows.QCPiconChannel, peaks_, r.channel, picon_bars, picon);
        }
    } else if (r.tag == 0) {
        ForEachPanel(r.channel, [&](int slot, ViewControls& v) {
            int first = 1, faders = bars == 2 ? 2 : 4;
            if (code == 0xDF51) {
                const int page = PanelFaderPage[slot];
                if (page < 1 || page > 4) return;
                first = 4 * page - 3;
            }
            for (int j = 0; j < faders; ++j)
                v.SetTop(ViewControl::imgFADER, j + 1, ComputeFaderKnobTop(level(first + j)));
        });
    }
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
    platform::LocalDateTime t = loop_.clock().LocalNow();
    t.hour = pending_clock_->hour;
    t.minute = pending_clock_->minute;
    t.second = pending_clock_->second;
    t.millisecond = 0;
    pending_clock_.reset();
    if (hooks_.set_system_clock) last_clock_set_ = hooks_.set_system_clock(t);
}

void ReplyDecoders::ShowDiskSpace(std::string_view data) {
    if (!Windows.RemainingSpace) return;
    const LinkStationConfig& sc = link_.StationConfig();
    qvx::ShowDiskSpace(*Windows.RemainingSpace, data, sc.remaining_space_offset_1, sc.remaining_space_offset_2);
}

}  // namespace qvx
