#include "tools/video_server_sim.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/sim_bytes.h"
#include "tools/video_server_sim_bytes.h"

namespace qvx {

// --- SimCodec ------------------------------------------------------------------------------------

size_t SimCodec::AnsweredCount() const {
    return static_cast<size_t>(std::count_if(received_.begin(), received_.end(),
                                             [](const Received& r) { return r.answered; }));
}

std::vector<std::string> SimCodec::ReceivedBlocks() const {
    std::vector<std::string> blocks;
    for (const auto& r : received_) blocks.push_back(r.datagram.size() > 5 ? r.datagram.substr(5) : "");
    return blocks;
}

void SimCodec::SetDropShare(double share, uint32_t seed) {
    drop_share_ = std::clamp(share, 0.0, 1.0);
    rng_ = seed == 0 ? 0x9E3779B9u : seed;
}

void SimCodec::SetSpoilShare(double share, uint32_t seed) {
    spoil_share_ = std::clamp(share, 0.0, 1.0);
    spoil_rng_ = seed == 0 ? 0x9E3779B9u : seed;
}

std::string SimCodec::Spoiled(std::string answer) {
    if (spoil_share_ <= 0 || answer.size() < 2) return answer;
    const auto next = [this] {
        spoil_rng_ ^= spoil_rng_ << 13;
        spoil_rng_ ^= spoil_rng_ >> 17;
        spoil_rng_ ^= spoil_rng_ << 5;
        return spoil_rng_;
    };
    if (static_cast<double>(next()) / 4294967296.0 >= spoil_share_) return answer;
    if (next() & 1) {
        answer.resize(1 + next() % (answer.size() - 1));   // cut short
    } else {
        for (size_t k = std::min<size_t>(5, answer.size()); k < answer.size(); ++k)
            answer[k] = static_cast<char>(next() & 0xFF);   // garbage after the header
    }
    return answer;
}

bool SimCodec::DropNext() {
    if (drop_share_ <= 0) return false;
    // xorshift32: the same seed drops the same datagrams on every run.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return static_cast<double>(rng_) / 4294967296.0 < drop_share_;
}

bool SimCodec::Ignores(const std::string& datagram) {
    const std::string_view block = std::string_view(datagram).substr(5);
    for (auto& [prefix, count] : ignored_) {
        if (count == 0 || block.substr(0, prefix.size()) != prefix) continue;
        if (count > 0) --count;
        return true;
    }
    return false;
}

void SimCodec::LoadId(const std::string& id8) { loaded_id_ = id8; }

int64_t SimCodec::Frames(int64_t now_ms) const {
    if (!frozen_ && (transport_ == Transport::Playing || transport_ == Transport::Recording))
        return frames_at_ + (now_ms - changed_ms_) * fps_ / 1000;
    if (!frozen_ && Searching()) return static_cast<int64_t>(std::floor(SearchPosition(now_ms)));
    return frames_at_;
}

void SimCodec::SetFrames(int64_t frames, int64_t now_ms) {
    frames_at_ = frames;
    frames_fraction_ = 0;
    changed_ms_ = now_ms;
}

int64_t SimCodec::MsAtFrames(int64_t frames) const {
    // The first millisecond at which Frames() shows `frames`.
    const int64_t ahead = std::max<int64_t>(0, frames - frames_at_);
    return changed_ms_ + (ahead * 1000 + fps_ - 1) / fps_;
}

int64_t SimCodec::PlayEndFrames() const {
    if (transport_ != Transport::Playing) return -1;
    return clip_play_ ? clip_end_frames_ : play_end_frames_;
}

int64_t SimCodec::RecordEnd(int64_t frames) const {
    if (!out_set_ || out_frames_ <= 0) return -1;
    // The station sends the preset start plus the duration after a cue-up at a preset time code,
    // the duration itself otherwise; an out point before the preset start is taken as a length.
    int64_t length = out_frames_ - record_base_frames_;
    if (length <= 0) length = out_frames_;
    return frames + length;
}

void SimCodec::StopAt(int64_t frames, VideoServerSim* server) {
    const int64_t at = MsAtFrames(frames);
    SetTransport(Transport::Stopped, at, server);
    SetFrames(frames, at);
}

void SimCodec::Settle(int64_t now_ms, VideoServerSim* server) {
    if (transport_ == Transport::Recording && record_end_frames_ >= 0 && Frames(now_ms) >= record_end_frames_) {
        // The recording reached its out point: the server ends it there, and the out point is
        // spent (a late status reply must not start a second recording over the clip).
        StopAt(record_end_frames_, server);
        out_set_ = false;
        cued_ = false;
    }
    if (clip_play_ && transport_ == Transport::Playing && Frames(now_ms) >= clip_end_frames_) {
        SetFrames(clip_end_frames_, now_ms);
        transport_ = Transport::Still;
        clip_play_ = false;
    }
    if (transport_ == Transport::Playing && play_end_frames_ >= 0 && Frames(now_ms) >= play_end_frames_)
        StopAt(play_end_frames_, server);
    if (server) StartIfDue(now_ms, *server);
}

int64_t SimCodec::NextChangeMs() const {
    int64_t next = -1;
    const auto take = [&](int64_t ms) {
        if (next < 0 || ms < next) next = ms;
    };
    if (transport_ == Transport::Recording && record_end_frames_ >= 0) take(MsAtFrames(record_end_frames_));
    if (const int64_t end = PlayEndFrames(); end >= 0) take(MsAtFrames(end));
    if (armed_) take(armed_at_ms_);
    return next;
}

void SimCodec::SetTransport(Transport t, int64_t now_ms, VideoServerSim* server) {
    // Any transport change ends a clip's play to its end (A0 05 starts it again after this) and
    // the bounded play of a loaded clip (20 01 bounds it again).
    clip_play_ = false;
    play_end_frames_ = -1;
    const int64_t frames = Frames(now_ms);
    SetFrames(frames, now_ms);
    search_speed_ = 0;
    if (t == Transport::Recording && transport_ != Transport::Recording) record_end_frames_ = RecordEnd(frames);
    if (t != Transport::Recording) record_end_frames_ = -1;
    if (server && !loaded_id_.empty()) {
        SimCatalogue& cat = server->options().Catalogue(domain_);
        auto& clips = cat.clips;
        if (t == Transport::Recording && transport_ != Transport::Recording) {
            // A recording makes the loaded ID a clip starting here, dated today.
            record_start_frames_ = frames;
            // The fields written between the record cue-up and the start belong to the new clip.
            SimClip& clip = clips.count(loaded_id_) ? clips[loaded_id_]
                                                    : cat.AddClip(loaded_id_, record_cued_ ? pending_clip_ : SimClip{});
            record_cued_ = false;
            created_.erase(loaded_id_);
            if (!pending_long_id_.empty()) clip.long_id = pending_long_id_;
            pending_long_id_.clear();
            clip.som_frames = frames;
            clip.duration_frames = 0;
            const platform::LocalDateTime today = server->loop().clock().LocalNow();
            clip.record_date = SimServerDate(today.year, today.month, today.day);
        } else if (t != Transport::Recording && transport_ == Transport::Recording) {
            auto it = clips.find(loaded_id_);
            if (it != clips.end()) {
                it->second.duration_frames = std::max<int64_t>(0, frames - record_start_frames_);
                cat.NoteChanged(loaded_id_);
            }
        }
    }
    transport_ = t;
}

// --- The knob modes -------------------------------------------------------------------------------

bool SimCodec::Searching() const {
    return transport_ == Transport::Jog || transport_ == Transport::Shuttle || transport_ == Transport::VarSpeed;
}

std::pair<int64_t, int64_t> SimCodec::SearchBounds() const {
    if (options_ != nullptr && !loaded_id_.empty()) {
        const SimCatalogue& cat = options_->Catalogue(domain_);
        auto it = cat.clips.find(loaded_id_);
        if (it != cat.clips.end() && it->second.duration_frames > 0)
            return {it->second.som_frames, it->second.som_frames + it->second.duration_frames - 1};
    }
    return {0, int64_t{24} * 3600 * fps_ - 1};
}

double SimCodec::SearchPosition(int64_t now_ms) const {
    const double moved = static_cast<double>(now_ms - changed_ms_) * fps_ * search_speed_ / 1000.0;
    const double at = static_cast<double>(frames_at_) + frames_fraction_ + moved;
    // A server's knob stops at the ends of the clip it holds.
    return std::clamp(at, static_cast<double>(search_low_), static_cast<double>(search_high_));
}

std::string SimCodec::Search(const std::string& block, int64_t now_ms, VideoServerSim& server) {
    const int cmd1 = static_cast<uint8_t>(block[0]);
    const int cc = static_cast<uint8_t>(block[1]);
    const int mode = cc & 0x0F;          // 1 jog, 2 variable speed, 3 shuttle
    const bool reverse = (cc >> 4) == 2;
    // 21 cc carries one speed byte, 22 cc two; a block without them is refused and changes nothing.
    const size_t speed_bytes = cmd1 == 0x21 ? 1 : 2;
    if (block.size() != 2 + speed_bytes) return SimBytes({0x11, 0x12});
    // A knob turned on a recording channel leaves the recording running: a server does not give
    // up what it records for a knob.
    if (transport_ == Transport::Recording) return SimBytes({0x10, 0x01});
    const double n = static_cast<uint8_t>(block[2]) + (speed_bytes == 2 ? static_cast<uint8_t>(block[3]) / 256.0 : 0.0);
    // 21 cc 00 is the still form; any other speed data is the tape deck's: 10^(N/32 - 2).
    const double speed = speed_bytes == 1 && n == 0 ? 0.0 : std::pow(10.0, n / 32.0 - 2.0);
    const Transport t = mode == 1 ? Transport::Jog : mode == 3 ? Transport::Shuttle : Transport::VarSpeed;
    // The channel goes on from where the last block left it, the part of a frame included: the
    // station sends the knob's block every 150 ms, and a slow jog moves less than a frame in that.
    double at = static_cast<double>(Frames(now_ms));
    if (Searching() && !frozen_) at = SearchPosition(now_ms);
    SetTransport(t, now_ms, &server);
    cued_ = false;
    const auto [low, high] = SearchBounds();
    search_low_ = low;
    search_high_ = high;
    at = std::clamp(at, static_cast<double>(low), static_cast<double>(high));
    frames_at_ = static_cast<int64_t>(std::floor(at));
    frames_fraction_ = at - static_cast<double>(frames_at_);
    changed_ms_ = now_ms;
    search_speed_ = reverse ? -speed : speed;
    return SimBytes({0x10, 0x01});
}

void SimCodec::SetRecordsWide(bool wide) {
    uint8_t v = static_cast<uint8_t>(record_settings_[0]);
    if (wide && v < 16) v = static_cast<uint8_t>(v + 16);
    if (!wide && v >= 16) v = static_cast<uint8_t>(v - 16);
    record_settings_[0] = static_cast<char>(v);
    record_settings_long_[10] = wide ? 1 : 0;
}

void SimCodec::SetAudioLevel(int audio_channel, uint16_t level) {
    if (audio_channel >= 1 && audio_channel <= 16) audio_levels_[audio_channel - 1] = level;
}

uint16_t SimCodec::FaderLevel(bool input, int audio_channel) const {
    if (audio_channel < 1 || audio_channel > 16) return 0;
    return fader_levels_[input ? 0 : 1][static_cast<size_t>(audio_channel - 1)];
}

void SimCodec::SetFaderLevel(bool input, int audio_channel, uint16_t level) {
    if (audio_channel >= 1 && audio_channel <= 16) fader_levels_[input ? 0 : 1][static_cast<size_t>(audio_channel - 1)] = level;
}

std::string SimCodec::TakeLevels(const std::string& block) {
    const std::string ack = SimBytes({0x10, 0x01});
    const int cmd1 = static_cast<uint8_t>(block[0]);
    const bool input = static_cast<uint8_t>(block[1]) == 0x52;
    size_t first = 2;
    int count = 0;
    if (cmd1 == 0xC4) count = 2;
    else if (cmd1 == 0xC8) count = 4;
    else if (block.size() >= 3) {
        const int bytes = static_cast<uint8_t>(block[2]);
        first = 3;
        count = bytes == 0x10 ? 8 : bytes == 0x20 ? 16 : 0;
    }
    // A command that does not carry the levels it announces is refused, and changes nothing.
    if (count == 0 || block.size() != first + 2 * static_cast<size_t>(count)) return SimBytes({0x11, 0x12});
    for (int k = 0; k < count; ++k) {
        const size_t at = first + 2 * static_cast<size_t>(k);
        int v = static_cast<uint8_t>(block[at]) << 8 | static_cast<uint8_t>(block[at + 1]);
        // A two-channel codec takes its levels at half scale.
        if (count == 2) v = std::min(65535, 2 * v);
        fader_levels_[input ? 0 : 1][static_cast<size_t>(k)] = static_cast<uint16_t>(v);
    }
    ++level_commands_;
    return ack;
}

std::string SimCodec::LevelReply(const std::array<uint16_t, 16>& source) const {
    std::string levels;
    const auto put = [&](uint16_t v) {
        levels.push_back(static_cast<char>(v >> 8));
        levels.push_back(static_cast<char>(v & 0xFF));
    };
    switch (audio_count_) {
        case 2:
            for (int k = 0; k < 2; ++k) put(static_cast<uint16_t>(source[k] / 2));
            return SimBytes({0xD4, 0x51}) + levels;
        case 8:
        case 16:
            for (int k = 0; k < audio_count_; ++k) put(source[k]);
            return SimBytes({0xDF, 0x51, 2 * audio_count_}) + levels;
        default:
            for (int k = 0; k < 4; ++k) put(source[k]);
            return SimBytes({0xD8, 0x51}) + levels;
    }
}

uint16_t SimServerDate(int year, int month, int day) {
    if (year < 1900 || year > 2027 || month < 1 || month > 12 || day < 1 || day > 31) return 0;
    return static_cast<uint16_t>(day * 2048 + month * 128 + (year - 1900));
}

std::string SimCodec::StatusBytes() const {
    std::string s(11, '\0');
    uint8_t b1 = 0, b2 = 0, b3 = 0, b4 = 0;
    switch (transport_) {
        case Transport::Stopped: b1 |= 0x20; break;
        case Transport::Playing: b1 |= 0x01; b2 |= 0x80; break;
        case Transport::Recording: b1 |= 0x02; b2 |= 0x80; break;
        case Transport::FastForward: b1 |= 0x04; break;
        case Transport::Rewind: b1 |= 0x08; b2 |= 0x04; break;
        case Transport::Still: b2 |= 0x02; break;
        // The knob modes: their own bit, the direction, and still while the speed is 0.
        case Transport::Jog: b2 |= 0x10; break;
        case Transport::Shuttle: b2 |= 0x20; break;
        case Transport::VarSpeed: b2 |= 0x08; break;
    }
    if (Searching()) {
        if (search_speed_ < 0) b2 |= 0x04;
        if (search_speed_ == 0) b2 |= 0x02;
    }
    if (cued_) b2 |= 0x01;
    if (out_set_) b3 |= 0x02;
    if (clip_play_) s[10] = static_cast<char>(s[10] | 0x01);
    // The output shows the input while recording and while nothing is loaded.
    if (transport_ == Transport::Recording || loaded_id_.empty()) b4 |= 0x40;
    s[1] = static_cast<char>(b1);
    s[2] = static_cast<char>(b2);
    s[3] = static_cast<char>(b3);
    s[4] = static_cast<char>(b4);
    return s;
}

std::string SimCodec::Answer(const std::string& d, int64_t now_ms, VideoServerSim& server) {
    const std::string header = d.substr(0, 4);
    const std::string codec_byte = d.substr(4, 1);
    const std::string block = d.size() > 5 ? d.substr(5) : std::string();
    const auto reply = [&](const std::string& payload) { return header + codec_byte + payload; };
    const std::string ack = SimBytes({0x10, 0x01});
    if (block.size() < 2) return reply(ack);
    const int cmd1 = static_cast<uint8_t>(block[0]);
    const int cmd2 = static_cast<uint8_t>(block[1]);
    SimOptions& opt = server.options();
    SimCatalogue& cat = CatalogueFor(opt, block);
    fps_ = opt.pal ? 25 : 30;
    options_ = &opt;
    Settle(now_ms, &server);
    bool handled = false;
    std::string from_catalogue = CatalogueAnswer(cmd1 << 8 | cmd2, block, now_ms, cat, handled);
    if (opt.next_new_id_data && from_catalogue.size() >= 2 && static_cast<uint8_t>(from_catalogue[0]) == 0xD8 &&
        static_cast<uint8_t>(from_catalogue[1]) == 0xB4) {
        // A damaged answer: the new clip is made as ever, its ID goes out as the test asks.
        from_catalogue = from_catalogue.substr(0, 2) + *opt.next_new_id_data;
        opt.next_new_id_data.reset();
    }
    if (handled) return from_catalogue.empty() ? std::string() : reply(from_catalogue);

    StartIfDue(now_ms, server);
    if (const int code = cmd1 << 8 | cmd2;
        code == 0xC4CD || ((code == 0x2001 || code == 0x2002) && timed_start_frames_ >= 0))
        return reply(TimedStart(code, block, now_ms, server));

    switch (cmd1 << 8 | cmd2) {
        case 0x2000: SetTransport(Transport::Stopped, now_ms, &server); cued_ = false; return reply(ack);
        case 0x2001: {
            // A loaded clip plays from where it stands to its end of material; a codec standing
            // outside its clip (no clip, or just past a recording) plays on.
            SetTransport(Transport::Playing, now_ms, &server);
            cued_ = false;
            auto it = cat.clips.find(loaded_id_);
            if (!loaded_id_.empty() && it != cat.clips.end()) {
                const int64_t som = it->second.som_frames;
                const int64_t eom = som + it->second.duration_frames;
                if (frames_at_ >= som && frames_at_ < eom) play_end_frames_ = eom;
            }
            return reply(ack);
        }
        case 0x2002:
            SetTransport(Transport::Recording, now_ms, &server);
            cued_ = false;
            return reply(ack);
        case 0x2111: case 0x2121: case 0x2112: case 0x2122: case 0x2113: case 0x2123:
        case 0x2211: case 0x2221: case 0x2212: case 0x2222: case 0x2213: case 0x2223:
            return reply(Search(block, now_ms, server));
        case 0x2010: SetTransport(Transport::FastForward, now_ms, &server); return reply(ack);
        case 0x2020: SetTransport(Transport::Rewind, now_ms, &server); return reply(ack);
        case 0x200F:   // eject
            SetTransport(Transport::Stopped, now_ms, &server);
            loaded_id_.clear();
            record_cued_ = false;
            cued_ = false;
            out_set_ = false;
            return reply(ack);
        case 0xA402:   // a cue-up with no ID: the panels' eject unloads the clip
            if (block.size() < 6 || block.substr(2, 4).find_first_not_of(std::string("\0 ", 2)) != std::string::npos)
                return reply(ack);
            SetTransport(Transport::Stopped, now_ms, &server);
            loaded_id_.clear();
            record_cued_ = false;
            pending_long_id_.clear();
            cued_ = false;
            out_set_ = false;
            return reply(ack);
        case 0x2431:   // cue to a time code
            SetTransport(Transport::Still, now_ms, &server);
            SetFrames(BcdToFrames(block, 2, fps_), now_ms);
            cued_ = true;
            cued_at_ms_ = now_ms;
            return reply(ack);
        case 0xA804: {  // cue a clip at its start for playing it to its end
            SetTransport(Transport::Still, now_ms, &server);
            loaded_id_ = Id8(block, 2);
            record_cued_ = false;
            out_set_ = false;
            auto it = cat.clips.find(loaded_id_);
            SetFrames(it == cat.clips.end() ? 0 : it->second.som_frames, now_ms);
            cued_ = true;
            cued_at_ms_ = now_ms;
            return reply(ack);
        }
        case 0xA005: {  // play the loaded clip from here to its end
            if (loaded_id_.empty()) return reply(ack);
            auto it = cat.clips.find(loaded_id_);
            const int64_t end = it == cat.clips.end() ? 0 : it->second.som_frames + it->second.duration_frames;
            SetTransport(Transport::Playing, now_ms, &server);
            cued_ = false;
            clip_end_frames_ = end;
            clip_play_ = true;
            Settle(now_ms, &server);   // at or past the end already: nothing to play
            return reply(ack);
        }
        case 0xA006:    // end the clip's play to its end
            if (clip_play_) SetTransport(Transport::Still, now_ms, &server);
            return reply(ack);
        case 0x4415:   // out point: a recording running already ends there too
            out_set_ = true;
            out_set_at_ms_ = now_ms;
            out_frames_ = BcdToFrames(block, 2, fps_);
            if (transport_ == Transport::Recording) record_end_frames_ = RecordEnd(record_start_frames_);
            return reply(ack);
        case 0xCCB6: {  // re-stripe: a new start (0x40 of the frames byte: drop frame), the clip's ID
            if (block.size() < 14) return reply(ack);
            SimClip* clip = PendingOr(cat, Id8(block, 6));
            if (!clip) return reply(SimBytes({0xD0, 0x00}));
            clip->som_frames = BcdToFrames(block, 2, fps_);
            clip->som_drop_frame = (static_cast<uint8_t>(block[2]) & 0x40) != 0;
            cat.NoteChanged(Id8(block, 6));
            return reply(ack);
        }
        case 0x2031: {  // cue the loaded clip to its first frame
            auto it = cat.clips.find(loaded_id_);
            if (loaded_id_.empty() || it == cat.clips.end()) return reply(ack);
            SetTransport(Transport::Still, now_ms, &server);
            SetFrames(it->second.som_frames, now_ms);
            cued_ = true;
            cued_at_ms_ = now_ms;
            return reply(ack);
        }
        case 0xA002: {  // a digitizing run's record cue-up of the ID it loaded after the creation
            if (loaded_id_.empty()) return reply(ack);
            SetTransport(Transport::Stopped, now_ms, &server);
            // The clip's time code comes from the tape: an out point in tape time counts from the
            // start written with the new ID (none: the out point is a duration).
            record_base_frames_ = pending_clip_.som_frames;
            record_cued_ = true;
            cued_ = true;
            cued_at_ms_ = now_ms;
            out_set_ = false;
            return reply(ack);
        }
        case 0xA802:   // record cue-up of an ID
        case 0xAC02: { // ... at a time code
            const bool with_tc = cmd1 == 0xAC;
            const std::string id = Id8(block, with_tc ? 6 : 2);
            // The cue-up of the ID a long-ID creation (CF C2) has just made and cued: the same
            // clip, whose fields stay with it, not another ID left as created.
            const bool same_clip = record_cued_ && id == loaded_id_;
            if (!same_clip) KeepCreated();
            SetTransport(Transport::Stopped, now_ms, &server);
            if (with_tc) SetFrames(BcdToFrames(block, 2, fps_), now_ms);
            record_base_frames_ = with_tc ? BcdToFrames(block, 2, fps_) : 0;
            loaded_id_ = id;
            record_cued_ = true;
            if (!same_clip) pending_clip_ = SimClip{};
            cued_ = true;
            cued_at_ms_ = now_ms;
            out_set_ = false;
            return reply(ack);
        }
        case 0x2831: {  // load a clip (after 40 41): it stands at its start of material
            SetTransport(Transport::Stopped, now_ms, &server);
            if (loaded_id_ != Id8(block, 2)) KeepCreated();
            loaded_id_ = Id8(block, 2);
            if (auto made = created_.find(loaded_id_); made != created_.end()) {
                pending_clip_ = made->second;
                pending_long_id_ = made->second.long_id;
            }
            record_cued_ = false;
            cued_ = false;
            out_set_ = false;
            auto it = cat.clips.find(loaded_id_);
            if (it != cat.clips.end()) SetFrames(it->second.som_frames, now_ms);
            return reply(ack);
        }
        case 0xA818: {  // does the ID exist
            const bool exists = cat.clips.count(Id8(block, 2)) > 0 || Id8(block, 2) == loaded_id_ ||
                                created_.count(Id8(block, 2)) > 0;
            return reply(SimBytes({0x81, 0x18, exists ? 1 : 0}));
        }
        case 0xC84A: {  // clip information
            const std::string id = Id8(block, 2);
            auto it = cat.clips.find(id);
            if (it != cat.clips.end()) {
                // The clip being recorded is as long as the recording so far.
                SimClip clip = it->second;
                if (transport_ == Transport::Recording && id == loaded_id_)
                    clip.duration_frames = std::max<int64_t>(0, Frames(now_ms) - record_start_frames_);
                return reply(SimBytes({0xDF, 0x5F}) + ClipInfoBlock(id, clip));
            }
            // A clip being created, or created and left: what has been written to it so far.
            if (const SimClip* made = PendingOr(cat, id)) return reply(SimBytes({0xDF, 0x5F}) + ClipInfoBlock(id, *made));
            if (id == loaded_id_) return reply(SimBytes({0xDF, 0x5F}) + ClipInfoBlock(id, SimClip{}));
            return reply(SimBytes({0xD0, 0x00}));
        }
        case 0xCF44: {  // clip information fields: ID, field mask, 59-byte field block
            if (block.size() < 70) return reply(ack);
            SimClip* target = PendingOr(cat, Id8(block, 2));
            if (!target) return reply(SimBytes({0xD0, 0x00}));
            SimClip& clip = *target;
            const int mask = static_cast<uint8_t>(block[10]);
            const std::string f = block.substr(11, 59);
            if (mask & 1) clip.som_frames = BcdToFrames(f, 0, fps_);
            if (mask & 8) clip.kill_date = static_cast<uint16_t>(static_cast<uint8_t>(f[12]) | static_cast<uint8_t>(f[13]) << 8);
            if (mask & 16) clip.description = f.substr(14, 25);
            if (mask & 32) clip.agency = f.substr(39, 15);
            if (mask & 64) clip.type = f.substr(54, 5);
            ++clip.attribute_writes;
            cat.NoteChanged(Id8(block, 2));
            return reply(ack);
        }
        case 0xCFCC: {  // one text attribute: count, ID, number, text
            if (block.size() < 12) return reply(ack);
            const size_t count = static_cast<uint8_t>(block[2]);
            SimClip* target = PendingOr(cat, Id8(block, 3));
            if (!target || count < 9) return reply(SimBytes({0xD0, 0x00}));
            target->attributes[static_cast<uint8_t>(block[11])] = block.substr(12, count - 9);
            ++target->attribute_writes;
            cat.NoteChanged(Id8(block, 3));
            return reply(ack);
        }
        case 0xC151: {
            // 02 and 03 ask for the level settings of the input and the output; 00 and 01 for
            // the signal's levels.
            const int selector = block.size() >= 3 ? static_cast<uint8_t>(block[2]) : 0;
            if (selector == 0x02 || selector == 0x03) return reply(LevelReply(fader_levels_[selector == 0x02 ? 0 : 1]));
            return reply(LevelReply(audio_levels_));
        }
        case 0xC452: case 0xC453: case 0xC852: case 0xC853: case 0xCF52: case 0xCF53:
            return reply(TakeLevels(block));
        case 0xC050: return reply(SimBytes({0xD4, 0x50, audio_count_, 0, 0, 0}));
        case 0xC003:
            if (loaded_id_.empty()) return reply(SimBytes({0xD0, 0x03}));
            return reply(SimBytes({0xD8, 0x03}) + loaded_id_);
        case 0x6120: {
            std::string status = StatusBytes();
            if (cued_ && now_ms < cued_at_ms_ + cue_delay_ms_) status[2] = static_cast<char>(status[2] & ~0x01);
            if (out_set_ && now_ms < out_set_at_ms_ + out_delay_ms_) status[3] = static_cast<char>(status[3] & ~0x02);
            if (cut_status_replies_ != 0) {
                if (cut_status_replies_ > 0) --cut_status_replies_;
                status.resize(3);
            }
            return reply(SimBytes({0x7B, 0x20}) + status);
        }
        case 0x602E: return reply(SimBytes({0x72, 0x2E, 0x00, reverse_ ? 0x9C : 0x00}));
        case 0xC0C0:
            if (!record_settings_answered_) return reply(ack);
            return reply(SimBytes({0xD8, 0xC0}) + record_settings_);
        case 0xC8C1:
            if (block.size() >= 10) {
                record_settings_ = block.substr(2, 8);
                record_settings_long_[10] = RecordsWide() ? 1 : 0;
            }
            return reply(ack);
        case 0xC5CF:
            if (!record_settings_answered_) return reply(ack);
            return reply(SimBytes({0xDF, 0xCF}) + std::string(1, CountByte(record_settings_long_.size())) +
                                  record_settings_long_);
        case 0xCFCF:
            // Count, 00 00 03 FF FF, then the block; a count that does not match is refused.
            if (block.size() >= 8 && static_cast<uint8_t>(block[2]) == block.size() - 3) {
                record_settings_long_ = block.substr(8);
                record_settings_long_.resize(43, '\0');
                SetRecordsWide(record_settings_long_[10] != 0);
                return reply(ack);
            }
            return reply(SimBytes({0x11, 0x12}));
        case 0x610C: {
            std::string timecode = FramesToBcd(Frames(now_ms), fps_);
            if (cut_timecode_replies_ != 0) {
                if (cut_timecode_replies_ > 0) --cut_timecode_replies_;
                timecode.resize(1);
            }
            return reply(SimBytes({0x74, 0x04}) + timecode);
        }
        case 0xC0C2: return reply(SimBytes({0xD1, 0xC2, 0x00}));            // any video format
        case 0xC0C3: return reply(SimBytes({0xD1, 0xC3, cat.max_id_length}));
        case 0xC1C7:
            if (block.size() >= 3 && static_cast<uint8_t>(block[2]) == 0x05) {
                // Remaining record time: frames, seconds, minutes, then the hours (low and high
                // BCD bytes and five bytes of zeros in the long form).
                const int h = std::clamp(opt.record_hours_left, 0, 9999);
                if (!opt.remaining_time_long) return reply(SimBytes({0x84, 0x1C, 0, 0, 0, ToBcd(h % 100)}));
                return reply(SimBytes({0xDA, 0xC7, 0, 0, 0, ToBcd(h % 100), ToBcd(h / 100), 0, 0, 0, 0, 0}));
            }
            if (block.size() >= 3 && static_cast<uint8_t>(block[2]) == 0x00) {
                // Storage counts: two 4-byte big-endian counts.
                std::string counts;
                for (uint32_t v : {opt.storage_count_first, opt.storage_count_second})
                    for (int shift = 24; shift >= 0; shift -= 8) counts.push_back(static_cast<char>((v >> shift) & 0xFF));
                return reply(SimBytes({0xD8, 0xC7}) + counts);
            }
            if (block.size() >= 3 && static_cast<uint8_t>(block[2]) == 0x02) {
                // Disk space: free space and capacity in megabits, big-endian.
                std::string counts;
                for (uint32_t v : {opt.disk_free_megabits, opt.disk_capacity_megabits})
                    for (int shift = 24; shift >= 0; shift -= 8) counts.push_back(static_cast<char>((v >> shift) & 0xFF));
                return reply(SimBytes({0xD8, 0xC7}) + counts);
            }
            return reply(SimBytes({0xD8, 0xC7}) + std::string(8, '\0'));
        case 0xC1A4: return reply(SimBytes({0xD5, 0xA4, 0, 0, 0, 0, record_cue_status_}));
        case 0xC0A4: {  // the server clock: the time of day of the loop's clock
            const platform::LocalDateTime t = server.loop().clock().LocalNow();
            const int64_t frames = ((int64_t{t.hour} * 60 + t.minute) * 60 + t.second) * fps_ +
                                   t.millisecond * fps_ / 1000;
            return reply(SimBytes({0xD4, 0xA4}) + FramesToBcd(frames, fps_));
        }
        case 0xC4B1:
        case 0xC8B1: {
            // C8 B1 00 00 00 02 00 00 00 02 also puts the codec into Unicode mode.
            if (cmd1 == 0xC8 && block.size() >= 10) unicode_ = block[9] == 2;
            std::string version = cat.version;
            version.resize(10, ' ');
            return reply(SimBytes({0xDF, 0xB1, 10}) + version);
        }
        default: return reply(ack);
    }
}

std::string SimCodec::TimedStart(int code, const std::string& block, int64_t now_ms, VideoServerSim& server) {
    const std::string ack = SimBytes({0x10, 0x01});
    if (code == 0xC4CD) {
        if (block.size() < 6) return SimBytes({0x11, 0x12});
        timed_start_frames_ = BcdToFrames(block, 2, fps_);
        timed_starts_.push_back(timed_start_frames_);
        return ack;
    }
    // 20 01 or 20 02 waits for the time set: later today, or tomorrow when it has gone by (a
    // start just past midnight asked late in the day).
    const platform::LocalDateTime t = server.loop().clock().LocalNow();
    const int64_t now_ms_of_day = ((int64_t{t.hour} * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond;
    const int64_t start_ms_of_day = timed_start_frames_ / fps_ * 1000 + timed_start_frames_ % fps_ * 1000 / fps_;
    int64_t wait = start_ms_of_day - now_ms_of_day;
    constexpr int64_t kDayMs = int64_t{24} * 3600 * 1000;
    if (wait < -kDayMs / 2) wait += kDayMs;
    armed_ = true;
    armed_transport_ = code == 0x2001 ? Transport::Playing : Transport::Recording;
    armed_at_ms_ = now_ms + std::max<int64_t>(0, wait);
    timed_start_frames_ = -1;
    StartIfDue(now_ms, server);
    return ack;
}

void SimCodec::StartIfDue(int64_t now_ms, VideoServerSim& server) {
    if (!armed_ || now_ms < armed_at_ms_) return;
    armed_ = false;
    SetTransport(armed_transport_, armed_at_ms_, &server);
    cued_ = false;
}

// --- VideoServerSim ------------------------------------------------------------------------------

VideoServerSim::VideoServerSim(platform::EventLoop& loop, SimOptions options)
    : loop_(loop), options_(std::move(options)) {}

VideoServerSim::~VideoServerSim() = default;

platform::SocketStatus VideoServerSim::AddChannel(const SimChannelConfig& config) {
    const std::string host = config.host == "localhost" ? "127.0.0.1" : config.host;
    if (host.rfind("127.", 0) != 0) return platform::SocketStatus::Of(platform::SocketError::InvalidAddress);
    if (config.codec < 1 || config.codec > 256)
        return platform::SocketStatus::Of(platform::SocketError::InvalidAddress);
    Server* server = nullptr;
    if (config.port != 0) {
        for (auto& s : servers_)
            if (s->host == host && s->port == config.port) server = s.get();
    }
    if (!server) {
        auto s = std::make_unique<Server>();
        s->host = host;
        s->socket = std::make_unique<platform::UdpSocket>(loop_);
        const platform::SocketStatus st = s->socket->Bind(host, config.port);
        if (!st) return st;
        s->port = s->socket->LocalPort();
        Server* raw = s.get();
        s->socket->OnDataArrival = [this, raw](const platform::Datagram& d) { OnDatagram(*raw, d); };
        servers_.push_back(std::move(s));
        server = raw;
    }
    CodecOf(*server, config.codec - 1).domain_ = config.domain;
    channels_[config.channel] = {server, config.codec - 1};
    return {};
}

SimCodec& VideoServerSim::CodecOf(Server& server, int codec_byte) {
    auto& c = server.codecs[codec_byte];
    if (!c) {
        c = std::make_unique<SimCodec>();
        c->fps_ = options_.pal ? 25 : 30;
    }
    return *c;
}

void VideoServerSim::ScheduleSettle(SimCodec& codec) {
    const int64_t due = codec.NextChangeMs();
    auto& timer = settle_timers_[&codec];
    if (due < 0) {
        if (timer) timer->SetEnabled(false);
        return;
    }
    if (!timer) {
        timer = std::make_unique<platform::Timer>(loop_);
        SimCodec* c = &codec;
        timer->OnTimer = [this, c] {
            settle_timers_[c]->SetEnabled(false);
            c->Settle(loop_.NowMs(), this);
            ScheduleSettle(*c);
        };
    }
    const int64_t wait = std::clamp<int64_t>(due - loop_.NowMs(), 1, int64_t{24} * 3600 * 1000);
    timer->SetEnabled(false);
    timer->SetInterval(static_cast<int>(wait));
    timer->SetEnabled(true);
}

SimCodec* VideoServerSim::Channel(int channel) {
    auto it = channels_.find(channel);
    if (it == channels_.end()) return nullptr;
    return it->second.first->codecs[it->second.second].get();
}

int VideoServerSim::Port(int channel) const {
    auto it = channels_.find(channel);
    return it == channels_.end() ? 0 : it->second.first->port;
}

void VideoServerSim::OnDatagram(Server& server, const platform::Datagram& d) {
    pending_.remove_if([](const Pending& p) { return p.done; });
    // Not the station's shape: a server has no header to answer with.
    if (d.data.size() < 5) return;
    SimCodec& codec = CodecOf(server, static_cast<uint8_t>(d.data[4]));
    const int64_t now = loop_.NowMs();
    codec.received_.push_back({d.data, now, false, ++arrivals_, d.host, d.port});
    if (codec.silent_ || codec.DropNext() || codec.Ignores(d.data)) return;
    const std::string answer = codec.Spoiled(codec.Answer(d.data, now, *this));
    if (d.data.size() >= 7 && static_cast<uint8_t>(d.data[5]) == 0xCF && static_cast<uint8_t>(d.data[6]) == 0xA0) {
        // A resend of the request the server has taken (the same datagram again, its answer late)
        // is answered again, not carried out twice: the station takes one clip file, and refuses a
        // second connection it did not ask for. A resend comes from the socket that sent the
        // request; the same bytes from another socket are a station started again, whose header
        // count and listener begin where the last run's began, and which waits for its file.
        const std::string request = d.host.Text() + " " + std::to_string(d.port) + " " + d.data;
        if (request != codec.last_bulk_request_) SendBulk(server, codec, d.data.substr(5));
        codec.last_bulk_request_ = request;
    }
    ScheduleSettle(codec);
    if (answer.empty()) return;
    codec.received_.back().answered = true;
    ++answered_;
    if (codec.delay_ms_ <= 0) {
        (void)server.socket->SendTo(d.host, d.port, answer);
        return;
    }
    pending_.emplace_back();
    Pending& p = pending_.back();
    p.timer = std::make_unique<platform::Timer>(loop_, codec.delay_ms_, false);
    platform::UdpSocket* socket = server.socket.get();
    Pending* raw = &p;
    p.timer->OnTimer = [socket, host = d.host, port = d.port, answer, raw] {
        raw->timer->SetEnabled(false);
        raw->done = true;
        (void)socket->SendTo(host, port, answer);
    };
    p.timer->SetEnabled(true);
}

}  // namespace qvx
