// The simulated video server's clip store: the catalogue of each domain, the clip information
// block, the attributes every clip has unwritten, the IDs a codec has created, and the answers to
// the catalogue's commands (lists, look-ups by long ID, attribute reads and writes).
#include "tools/video_server_sim.h"

#include <algorithm>

#include "text/code_page.h"
#include "tools/sim_bytes.h"
#include "tools/video_server_sim_bytes.h"

namespace qvx {

namespace {

// UTF-8 and UTF-16LE for the texts of a Unicode server (the whole Unicode range).
std::string Utf8ToUtf16Le(std::string_view text) {
    std::string out;
    const auto put = [&](uint32_t u) {
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>(u >> 8));
    };
    for (size_t i = 0; i < text.size();) {
        const uint8_t b = static_cast<uint8_t>(text[i]);
        uint32_t cp = 0xFFFD;
        size_t n = 1;
        if (b < 0x80) cp = b;
        else if ((b & 0xE0) == 0xC0) { cp = b & 0x1F; n = 2; }
        else if ((b & 0xF0) == 0xE0) { cp = b & 0x0F; n = 3; }
        else if ((b & 0xF8) == 0xF0) { cp = b & 0x07; n = 4; }
        if (i + n > text.size()) { n = 1; cp = 0xFFFD; }
        for (size_t k = 1; k < n; ++k) cp = cp << 6 | (static_cast<uint8_t>(text[i + k]) & 0x3F);
        i += n;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            put(0xD800 | (cp >> 10));
            put(0xDC00 | (cp & 0x3FF));
        } else {
            put(cp);
        }
    }
    return out;
}

std::string Utf16LeToUtf8(std::string_view bytes) {
    std::string out;
    const auto put = [&](uint32_t cp) {
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | cp >> 6));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | cp >> 12));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | cp >> 18));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    };
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        uint32_t u = static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8;
        if (u >= 0xD800 && u < 0xDC00 && i + 3 < bytes.size()) {
            const uint32_t lo = static_cast<uint8_t>(bytes[i + 2]) | static_cast<uint8_t>(bytes[i + 3]) << 8;
            if (lo >= 0xDC00 && lo < 0xE000) {
                u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
                i += 2;
            }
        }
        put(u);
    }
    return out;
}

}  // namespace

// The attributes a server keeps of every clip without their being written: the record date as a
// file time (100 ns units since 1601, little-endian; noon UTC of the record day, so that the day
// is the same in every time zone) and the name of the codec it was recorded with.
std::string ComputedAttribute(int number, const SimClip& clip) {
    if (number == 0) {
        if (clip.record_date == 0) return {};
        const int year = 1900 + (clip.record_date & 127);
        const unsigned month = (clip.record_date >> 7) & 15;
        const unsigned day = clip.record_date >> 11;
        // Days since 1970 (civil calendar), then since 1601.
        const int y = year - (month <= 2 ? 1 : 0);
        const int era = (y >= 0 ? y : y - 399) / 400;
        const unsigned yoe = static_cast<unsigned>(y - era * 400);
        const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
        const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        const int64_t days = int64_t{era} * 146097 + doe - 719468 + 134774;
        const uint64_t ticks = static_cast<uint64_t>(days * 86400 + 12 * 3600) * 10000000ULL;
        std::string out(8, '\0');
        for (int i = 0; i < 8; ++i) out[i] = static_cast<char>((ticks >> (8 * i)) & 0xFF);
        return out;
    }
    if (number == 1) {
        static const char* const kCodecs[16] = {"JPEG", "MPEG1", "MPEG2 4:2:0", "MPEG2 4:2:2", "DV25", "DV25",
                                                "DV50", "KRGB 8 bits", "KRGB 16 bits", "IMX CBG", "H.264 4:2:0",
                                                "H.264 4:2:2", "H.264 4:2:0 CBG", "H.264 4:2:0 CBG", "Reserved",
                                                "Audio Only"};
        return kCodecs[clip.format_byte & 15];
    }
    return {};
}

// --- SimCatalogue --------------------------------------------------------------------------------

std::string SimCatalogue::FindLongId(const std::string& long_id) const {
    for (const auto& [id, clip] : clips)
        if (!clip.long_id.empty() && clip.long_id == long_id) return id;
    return {};
}

SimClip& SimCatalogue::AddClip(const std::string& id8, SimClip clip) {
    added.push_back(id8);
    SimClip& c = clips[id8] = std::move(clip);
    if (!c.family.empty()) {
        auto parent = clips.find(c.family);
        if (parent != clips.end()) ++parent->second.status_word;
    }
    return c;
}

void SimCatalogue::NoteChanged(const std::string& id8) {
    if (clips.count(id8) == 0 || std::find(added.begin(), added.end(), id8) != added.end()) return;
    added.push_back(id8);
}

bool SimCatalogue::RemoveClip(const std::string& id8) {
    auto it = clips.find(id8);
    if (it == clips.end()) return false;
    if (!it->second.family.empty()) {
        auto parent = clips.find(it->second.family);
        if (parent != clips.end() && parent->second.status_word > 0) --parent->second.status_word;
    }
    removed.emplace_back(id8, it->second.long_id);
    clips.erase(it);
    return true;
}

std::string SimCodec::ClipInfoBlock(const std::string& id8, const SimClip& clip) const {
    std::string b(94, '\0');
    b.replace(0, 8, Id8(clip.family.empty() ? id8 : clip.family, 0));
    b[8] = static_cast<char>(clip.format_byte);
    b.replace(12, 4, FramesToBcd(clip.som_frames, fps_));
    for (int i = 0; i < 3; ++i) b[16 + i] = static_cast<char>((clip.duration_frames >> (8 * i)) & 0xFF);
    b[28] = static_cast<char>(clip.status_word >> 8);
    b[29] = static_cast<char>(clip.status_word & 0xFF);
    b[40] = static_cast<char>(clip.record_date & 0xFF);
    b[41] = static_cast<char>(clip.record_date >> 8);
    b[42] = static_cast<char>(clip.kill_date & 0xFF);
    b[43] = static_cast<char>(clip.kill_date >> 8);
    b[44] = static_cast<char>(clip.rate_code >= 0 ? clip.rate_code : fps_ == 25 ? 2 : 0);
    b.replace(47, 25, (clip.description + std::string(25, '\0')).substr(0, 25));
    b.replace(73, 15, (clip.agency + std::string(15, '\0')).substr(0, 15));
    b.replace(89, 5, (clip.type + std::string(5, '\0')).substr(0, 5));
    return b;
}

SimCatalogue& SimCodec::CatalogueFor(SimOptions& opt, const std::string& block) const {
    SimCatalogue& own = opt.Catalogue(domain_);
    if (!every_domain_) return own;
    // An 8-byte ID after the command's two bytes, or the clip the codec holds.
    const std::string id = block.size() >= 10 ? block.substr(2, 8) : loaded_id_;
    if (id.empty() || own.clips.count(id)) return own;
    if (opt.clips.count(id)) return opt;
    for (auto& [domain, cat] : opt.domains)
        if (cat.clips.count(id)) return cat;
    return own;
}

// A clip of the catalogue, or the clip a record cue-up has announced and the recording will make.
void SimCodec::KeepCreated() {
    if (!record_cued_ || loaded_id_.empty()) return;
    SimClip& kept = created_[loaded_id_] = pending_clip_;
    if (!pending_long_id_.empty()) kept.long_id = pending_long_id_;
}

std::string SimCodec::LongIdOwner(const SimCatalogue& cat, const std::string& long_id) const {
    std::string id8 = cat.FindLongId(long_id);
    // An ID created and not recorded yet is known too.
    for (const auto& [made, clip] : created_)
        if (id8.empty() && clip.long_id == long_id) id8 = made;
    if (id8.empty() && record_cued_ && !pending_long_id_.empty() && pending_long_id_ == long_id) id8 = loaded_id_;
    return id8;
}

std::optional<std::string> SimCodec::LongIdOf(const SimCatalogue& cat, const std::string& id8) const {
    if (auto it = cat.clips.find(id8); it != cat.clips.end()) return it->second.long_id;
    // The ID a creation cued (its long ID waits for the recording that makes the clip), or one
    // created and left for another.
    if (id8 == loaded_id_ && !pending_long_id_.empty()) return pending_long_id_;
    if (auto made = created_.find(id8); made != created_.end()) return made->second.long_id;
    return std::nullopt;
}

SimClip* SimCodec::PendingOr(SimCatalogue& cat, const std::string& id8) {
    auto it = cat.clips.find(id8);
    if (it != cat.clips.end()) return &it->second;
    if (record_cued_ && id8 == loaded_id_) return &pending_clip_;
    auto made = created_.find(id8);
    return made != created_.end() ? &made->second : nullptr;
}

// --- The catalogue -------------------------------------------------------------------------------

// A server not in Unicode mode keeps its texts in Windows-1252, one byte a character.
std::string SimCodec::WireText(std::string_view bytes) const {
    return unicode_ ? Utf16LeToUtf8(bytes) : qvx::Windows1252ToUtf8(bytes);
}

std::string SimCodec::TextForWire(const std::string& text) const {
    return unicode_ ? Utf8ToUtf16Le(text) : qvx::Utf8ToWindows1252(text);
}

std::string SimCodec::ListEntry(bool first, SimCatalogue&) const {
    if (list_pos_ >= list_.size()) return first ? SimBytes({0xD0, 0x4C}) : SimBytes({0xD0, 0x4D});
    const auto& [id8, long_id] = list_[list_pos_];
    if (!list_long_) return SimBytes({0xD8, first ? 0x4C : 0x4D}) + id8;
    const std::string text = TextForWire(long_id);
    return SimBytes({0xDF, first ? 0x4C : 0x4D}) + std::string(1, CountByte(8 + text.size())) + id8 + text;
}

std::string SimCodec::CatalogueAnswer(int code, const std::string& block, int64_t now_ms, SimCatalogue& cat,
                                      bool& handled) {
    handled = true;
    const std::string ack = SimBytes({0x10, 0x01});
    // A server that runs no operations by reference only acknowledges these.
    if ((code == 0xC4B3 || code == 0xC4B4) && (options_->operation_references || !operations_.empty()))
        return OperationAnswer(code, block, now_ms, cat);
    // A rename is answered with its reference on every server, the station asking its status
    // before it counts the rename done; a server that runs no operations by reference finishes it
    // at once.
    if (running_operation_ == nullptr &&
        (code == 0xCFCA || (options_->operation_references && (code == 0xCFC2 || code == 0xC84F))))
        return StartOperation(code, block, now_ms, cat, *options_);
    // The count-prefixed text of a CF block: count byte at 2, `kept` bytes, then the text.
    const auto cf_text = [&](size_t kept) {
        const size_t count = block.size() > 2 ? static_cast<uint8_t>(block[2]) : 0;
        const size_t end = std::min(block.size(), 3 + count);
        return 3 + kept <= end ? WireText(std::string_view(block).substr(3 + kept, end - 3 - kept)) : std::string();
    };
    switch (code) {
        case 0xC14C: {   // a list: 01/21 all IDs, 02/22 added, 03/23 removed since the last asking
            const int mode = block.size() > 2 ? static_cast<uint8_t>(block[2]) : 1;
            list_long_ = (mode & 0x20) != 0;
            list_.clear();
            list_pos_ = 0;
            switch (mode & 0x0F) {
                case 2:
                    for (const std::string& id : cat.added) {
                        auto it = cat.clips.find(id);
                        if (it != cat.clips.end()) list_.emplace_back(id, it->second.long_id);
                    }
                    cat.added.clear();
                    break;
                case 3:
                    list_ = cat.removed;
                    cat.removed.clear();
                    break;
                default:
                    // The whole list brings the station up to date: what was added or removed
                    // before it is in it.
                    for (const auto& [id, clip] : cat.clips) list_.emplace_back(id, clip.long_id);
                    cat.added.clear();
                    cat.removed.clear();
                    break;
            }
            return ListEntry(true, cat);
        }
        case 0xC04D:   // the next ID of the list
            if (list_pos_ < list_.size()) ++list_pos_;
            return ListEntry(false, cat);
        case 0xC884: {  // ID status: byte A bit 3 in record, byte B bit 0 protected
            auto it = cat.clips.find(Id8(block, 2));
            if (it == cat.clips.end()) return SimBytes({0xD0, 0x84});
            const bool in_record = transport_ == Transport::Recording && loaded_id_ == it->first;
            if (cut_id_status_replies_ != 0) {
                if (cut_id_status_replies_ > 0) --cut_id_status_replies_;
                return SimBytes({0xD2, 0x84, in_record ? 0x08 : 0x00});
            }
            return SimBytes({0xD2, 0x84, in_record ? 0x08 : 0x00, it->second.protect ? 0x01 : 0x00});
        }
        case 0xC8C3: {  // the long ID of a ClipID8
            const std::optional<std::string> long_id = LongIdOf(cat, Id8(block, 2));
            if (!long_id) return SimBytes({0xD0, 0xC3});
            const std::string text = TextForWire(*long_id).substr(0, 255);
            return SimBytes({0xDF, 0xC3}) + std::string(1, CountByte(text.size())) + text;
        }
        case 0xC9C3: {  // one attribute of a clip: ClipID8, attribute number
            auto it = cat.clips.find(Id8(block, 2));
            if (it == cat.clips.end() || block.size() < 11) return SimBytes({0xD0, 0xC3});
            const int number = static_cast<uint8_t>(block[10]);
            if (cat.missing_attributes.count(number)) return SimBytes({0xD0, 0xC3});
            auto a = it->second.attributes.find(number);
            std::string value = a != it->second.attributes.end() ? a->second : ComputedAttribute(number, it->second);
            // One count byte: a longer value is cut to what it can count.
            if (value.size() > 255) value.resize(255);
            return SimBytes({0xDF, 0xC3}) + std::string(1, CountByte(value.size())) + value;
        }
        case 0xCFC4: {  // the ClipID8 of a long ID
            const std::string id8 = LongIdOwner(cat, cf_text(0));
            return id8.empty() ? SimBytes({0xD0, 0xC4}) : SimBytes({0xD8, 0xC4}) + id8;
        }
        case 0xCC84: {  // protection of a clip: ClipID8, 00 01 00, then 01 on or 00 off
            auto it = cat.clips.find(Id8(block, 2));
            if (it != cat.clips.end() && block.size() >= 14) {
                it->second.protect = (block[13] & 0x01) != 0;
                cat.NoteChanged(it->first);
            }
            return ack;
        }
        case 0xA810:    // delete
        case 0xC84F:
            cat.RemoveClip(Id8(block, 2));
            return ack;
        case 0xCF85: {  // a sub clip: new ID, parent ID, start, end
            if (block.size() < 26) return ack;
            const std::string parent = Id8(block, 10);
            SimClip sub;
            auto p = cat.clips.find(parent);
            if (p != cat.clips.end()) sub.format_byte = p->second.format_byte;
            sub.family = parent;
            sub.som_frames = BcdToFrames(block, 18, fps_);
            sub.duration_frames = std::max<int64_t>(0, BcdToFrames(block, 22, fps_) - sub.som_frames);
            // A sub clip that a long-ID creation already made keeps its name and takes its marks.
            if (auto made = cat.clips.find(Id8(block, 2)); made != cat.clips.end() && made->second.family == parent) {
                made->second.som_frames = sub.som_frames;
                made->second.duration_frames = sub.duration_frames;
                cat.NoteChanged(made->first);
                return ack;
            }
            cat.AddClip(Id8(block, 2), sub);
            return ack;
        }
        case 0xCFC2: {  // long-ID record cue-up (ten bytes 00) or sub clip (00 00, parent ID8)
            if (block.size() < 13) return ack;
            const std::string long_id = cf_text(10);
            const std::string parent = block.substr(5, 8);
            char number[16];
            std::snprintf(number, sizeof number, "S%07d", cat.next_server_id++ % 10000000);
            const std::string id8(number, 8);
            if (parent != std::string(8, '\0')) {
                SimClip sub;
                auto p = cat.clips.find(parent);
                if (p != cat.clips.end()) {
                    sub.format_byte = p->second.format_byte;
                    sub.som_frames = p->second.som_frames;
                    sub.duration_frames = p->second.duration_frames;
                }
                sub.family = parent;
                sub.long_id = long_id;
                cat.AddClip(id8, sub);
            } else {
                KeepCreated();
                SetTransport(Transport::Stopped, now_ms);
                loaded_id_ = id8;
                record_base_frames_ = 0;
                pending_long_id_ = long_id;
                record_cued_ = true;
                pending_clip_ = SimClip{};
                cued_ = true;
                cued_at_ms_ = now_ms;
                out_set_ = false;
            }
            return SimBytes({0xD8, 0xB4}) + id8;
        }
        case 0xCFCA: {  // rename: the ClipID8 and the new name
            if (block.size() < 11) return ack;
            auto it = cat.clips.find(Id8(block, 3));
            if (it == cat.clips.end() && cat.max_id_length > 8) {
                // A clip created and not recorded yet is renamed as well: it records under the
                // new name.
                const std::string id8 = Id8(block, 3);
                if (record_cued_ && id8 == loaded_id_ && !pending_long_id_.empty()) {
                    pending_long_id_ = cf_text(8);
                    return ack;
                }
                if (auto made = created_.find(id8); made != created_.end()) {
                    made->second.long_id = cf_text(8);
                    return ack;
                }
            }
            if (it == cat.clips.end()) return SimBytes({0xD0, 0x00});
            std::string name = cf_text(8);
            if (cat.max_id_length > 8) {
                it->second.long_id = name;
                cat.NoteChanged(it->first);
            } else {
                name.resize(8, '\0');
                SimClip clip = it->second;
                cat.RemoveClip(it->first);
                cat.AddClip(name, clip);
            }
            return ack;
        }
        default:
            handled = false;
            return {};
    }
}

}  // namespace qvx
