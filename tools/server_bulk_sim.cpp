// The simulated server's bulk clip file: the whole catalogue of a domain as one file, sent over
// TCP to the station's listener when the station asks with the bulk download command (CF A0).
#include <algorithm>

#include "text/code_page.h"
#include "tools/video_server_sim.h"

namespace qvx {

namespace {

std::string BulkLe32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// UTF-8 as UTF-16LE (the basic plane; anything else as a replacement character).
std::string BulkUtf16le(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const uint8_t b = static_cast<uint8_t>(utf8[i]);
        uint32_t cp = b;
        size_t n = 1;
        if ((b & 0xE0) == 0xC0) { cp = b & 0x1F; n = 2; }
        else if ((b & 0xF0) == 0xE0) { cp = b & 0x0F; n = 3; }
        else if (b >= 0x80) { cp = 0xFFFD; n = (b & 0xF8) == 0xF0 ? 4 : 1; }
        if (i + n > utf8.size()) n = 1;
        for (size_t k = 1; k < n && cp != 0xFFFD; ++k) cp = cp << 6 | (static_cast<uint8_t>(utf8[i + k]) & 0x3F);
        if (cp > 0xFFFF) cp = 0xFFFD;
        out.push_back(static_cast<char>(cp & 0xFF));
        out.push_back(static_cast<char>(cp >> 8));
        i += n;
    }
    return out;
}

// The attributes the file carries as UTF-16LE text: owner, department, title, description,
// agency and the user fields.
bool BulkTextAttribute(int number) { return number == 7 || number == 8 || number == 9 || (number >= 12 && number <= 17); }

}  // namespace

std::string ComputedAttribute(int number, const SimClip& clip);

std::string SimCatalogueBulkFile(const SimCatalogue& catalogue, int fps, bool unicode) {
    SimCodec shape;
    shape.fps_ = fps;
    std::string f = BulkLe32(12) + "HEADER00";
    for (const auto& [id, clip] : catalogue.clips) {
        std::string block = shape.ClipInfoBlock(id, clip);
        block.resize(97, '\0');   // the two flag bytes at the end: a record to store
        const std::string name = BulkUtf16le(clip.long_id);
        std::string area;
        int last = -1;
        for (const auto& [number, value] : clip.attributes) last = std::max(last, number);
        last = std::max(last, 1);
        for (int k = 0; k <= std::min(last, 24); ++k) {
            auto a = clip.attributes.find(k);
            std::string value = a != clip.attributes.end() ? a->second : ComputedAttribute(k, clip);
            if (BulkTextAttribute(k) && !unicode) value = BulkUtf16le(Windows1252ToUtf8(value));
            if (value.size() > 255) value.resize(255);
            area += static_cast<char>(value.size());
            area += value;
        }
        const uint32_t length = 13 + 8 + static_cast<uint32_t>(block.size() + name.size() + area.size());
        f += BulkLe32(length) + BulkLe32(0) + static_cast<char>(std::min<size_t>(name.size(), 255)) +
             BulkLe32(static_cast<uint32_t>(area.size())) + id + block + name + area;
    }
    f += BulkLe32(8) + "LMBE";
    return f;
}

void VideoServerSim::SendBulk(const Server& server, const SimCodec& codec, const std::string& block) {
    // CF A0 10 01, the listener's address (four bytes), its port (high byte first), ...
    if (block.size() < 10) return;
    const auto byte = [&](size_t i) { return static_cast<int>(static_cast<uint8_t>(block[i])); };
    const std::string host = std::to_string(byte(4)) + "." + std::to_string(byte(5)) + "." + std::to_string(byte(6)) +
                             "." + std::to_string(byte(7));
    const int port = byte(8) * 256 + byte(9);
    if (host.rfind("127.", 0) != 0 || port == 0) return;
    uploads_.erase(std::remove_if(uploads_.begin(), uploads_.end(), [](const auto& u) { return u->Done(); }),
                   uploads_.end());
    const std::string file = SimCatalogueBulkFile(options_.Catalogue(codec.Domain()), options_.pal ? 25 : 30,
                                                  codec.UnicodeMode());
    uploads_.push_back(std::make_unique<SimFileUpload>(loop_, server.host, host, port, [file] { return file; }));
}

}  // namespace qvx
