/*
 * Plays a video server's clip catalogue. UDP requests reach the handler set in Serve, Answer turns
 * them into replies, and the bulk command leads on to SendBulk, which uploads BulkFile over TCP.
 * They share one map of clips keyed by the 8-byte ID. Adding and removing clips also notes the IDs
 * in two change sets, which a list request empties into the list that ListAnswer walks, one ID a
 * reply. The last header and answer are kept so that a repeated request does not move that walk
 * on.
 */
#include "tools/clip_catalogue_sim.h"

#include <cstdio>

#include "tools/sim_bytes.h"

namespace qvx {

std::string SimUtf16le(const std::string& ascii) {
    std::string s;
    for (char c : ascii) {
        s += c;
        s += '\0';
    }
    return s;
}

// Cuts first, then pads, so the result is exactly width bytes; with a NUL pad it also turns a
// short ID into a key of the clip map.
std::string SimPadded(const std::string& text, size_t width, char pad) {
    std::string s = text.substr(0, width);
    s.resize(width, pad);
    return s;
}

namespace {

std::string Le32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// The mask leaves seven hexadecimal digits, so the text is exactly 8 characters: 10 gives
// V000000A.
std::string IdOf(uint32_t n) {
    char b[16];
    std::snprintf(b, sizeof b, "V%07X", n & 0x0FFFFFFF);
    return std::string(b, 8);
}

bool Loopback(const std::string& host) { return host.rfind("127.", 0) == 0 || host == "localhost"; }

}  // namespace

ClipCatalogueSim::ClipCatalogueSim(platform::EventLoop& loop, CatalogueSimOptions options)
    : loop_(loop), options_(std::move(options)) {}

ClipCatalogueSim::~ClipCatalogueSim() = default;

// Refuses a host that is not loopback before a socket is made. The address is kept in numeric form
// because SendBulk later connects from it.
platform::SocketStatus ClipCatalogueSim::Serve(const std::string& host, int port) {
    if (!Loopback(host)) return platform::SocketStatus{platform::SocketError::InvalidAddress, 0};
    host_ = host == "localhost" ? "127.0.0.1" : host;
    socket_ = std::make_unique<platform::UdpSocket>(loop_);
    socket_->OnDataArrival = [this](const platform::Datagram& d) {
        // A resend comes from the socket that sent the datagram; the same header from another
        // socket is a station started again, whose header count begins where the last run's did.
        const std::string sender = d.host.Text() + " " + std::to_string(d.port);
        // Forgetting the last header here makes a new sender's first request count as new, even
        // when its header equals the stored one.
        if (sender != last_sender_) {
            last_header_.clear();
            last_answer_.clear();
            last_sender_ = sender;
        }
        const std::string answer = Answer(d.data);
        if (!answer.empty()) socket_->SendTo(d.host, d.port, answer);
    };
    return socket_->Bind(host, port);
}

int ClipCatalogueSim::Port() const { return socket_ ? socket_->LocalPort() : 0; }

SimCatalogueClip ClipCatalogueSim::MakeClip(uint32_t n, const std::string& suffix) {
    SimCatalogueClip c;
    c.id8 = IdOf(n);
    c.long_name = "Clip number " + std::to_string(n);
    std::string b(97, '\0');
    // The block of every tenth clip carries the ID of the clip before it: clip 10 has V0000009
    // here, while its own id8 stays V000000A.
    const std::string family = (n % 10 == 0 && n > 1) ? IdOf(n - 1) : c.id8;
    b.replace(0, 8, family);
    b[8] = static_cast<char>(n % 2 ? 0x16 : 0x03);
    b[15] = 0x01;   // start of material 01:00:00;00
    // 30 to 18000 frames, stored low byte first: clip 1 has 60 (3C 00 00), clip 599 has 18000 (50
    // 46 00).
    const uint32_t frames = 30 * (n % 600 + 1);
    b[16] = static_cast<char>(frames & 0xFF);
    b[17] = static_cast<char>((frames >> 8) & 0xFF);
    b[18] = static_cast<char>((frames >> 16) & 0xFF);
    // The day is in the bits from 11 up, the month in the four below, and the years since 1900 in
    // the low seven. Clip 1 gets day 2: 4096 + 1536 + 125 = 5757, stored as 7D 16. Days stay
    // within 1 to 28, so the sum fits two bytes.
    const unsigned rec = (n % 28 + 1) * 2048 + 12 * 128 + 125;   // December 2025
    b[40] = static_cast<char>(rec & 0xFF);
    b[41] = static_cast<char>(rec >> 8);
    // Each text is padded to the width it replaces, which keeps the block at 97 bytes and the
    // later offsets in place.
    b.replace(47, 25, SimPadded("Clip " + std::to_string(n) + suffix, 25));
    b.replace(73, 15, SimPadded("AG" + std::to_string(n % 7), 15));
    b.replace(89, 5, SimPadded("T" + std::to_string(n % 3), 5));
    c.block = b;
    // Read as length and value pairs: attribute 0 is empty, 1 is "XDCAM", 2 to 6 are empty, and 7
    // is "op" in four bytes of UTF-16LE.
    c.attributes = SimBytes({0, 5}) + "XDCAM" + SimBytes({0, 0, 0, 0, 0, 4}) + SimUtf16le("op");
    return c;
}

void ClipCatalogueSim::Fill(uint32_t count) {
    for (uint32_t n = 1; n <= count; ++n) {
        SimCatalogueClip c = MakeClip(n);
        clips_[c.id8] = std::move(c);
    }
}

// An ID is kept in one change set at most, so a clip removed and added again before the next
// asking is reported only as added. A changed clip takes this path too and is reported as added.
void ClipCatalogueSim::AddClip(const SimCatalogueClip& clip) {
    clips_[clip.id8] = clip;
    removed_since_.erase(clip.id8);
    added_since_.insert(clip.id8);
}

void ClipCatalogueSim::ChangeClip(const SimCatalogueClip& clip) { AddClip(clip); }

// The mirror of AddClip: a clip added and removed between two askings appears only in the removed
// list.
void ClipCatalogueSim::RemoveClip(const std::string& id8) {
    clips_.erase(id8);
    added_since_.erase(id8);
    removed_since_.insert(id8);
}

int ClipCatalogueSim::ListRequests(int mode) const {
    const auto it = list_requests_.find(mode);
    return it == list_requests_.end() ? 0 : it->second;
}

// Each record starts with a length that counts its own four bytes, as the 12 of the header and the
// 8 of the trailer do. For clip 1 it is 13 + 8 + 97 + 26 + 17 = 161. The name's byte length goes
// into a single byte, so a long name may have at most 127 characters.
std::string ClipCatalogueSim::BulkFile() const {
    if (!bulk_override_.empty()) return bulk_override_;
    std::string f = Le32(12) + "HEADER00";
    for (const auto& [id, c] : clips_) {
        const std::string name = SimUtf16le(c.long_name);
        const uint32_t length = 13 + 8 + static_cast<uint32_t>(c.block.size() + name.size() + c.attributes.size());
        f += Le32(length) + Le32(0) + static_cast<char>(name.size()) +
             Le32(static_cast<uint32_t>(c.attributes.size())) + c.id8 + c.block + name + c.attributes;
    }
    f += Le32(8) + "LMBE";
    return f;
}

// Steps from one length byte to the next until the number is reached. For number 1 in the area 00
// 05 "XDCAM", it passes the empty attribute 0 and takes five bytes from offset 2. A value cut off
// by the end of the area comes back short.
std::string SimAttribute(const std::string& area, int number) {
    size_t at = 0;
    for (int k = 0; at < area.size(); ++k) {
        const size_t length = static_cast<uint8_t>(area[at]);
        if (k == number) return area.substr(at + 1, length);
        at += 1 + length;
    }
    return {};
}

namespace {

// The text a non-Unicode domain reads: the area's UTF-16LE texts as single bytes.
std::string SingleByte(const std::string& utf16) {
    // Text that cannot be UTF-16LE with zero high bytes is returned unchanged: the five bytes of
    // "XDCAM" pass through, while 6F 00 70 00 becomes "op".
    if (utf16.size() % 2 != 0) return utf16;
    std::string out;
    for (size_t i = 0; i + 1 < utf16.size(); i += 2) {
        if (utf16[i + 1] != '\0') return utf16;
        out += utf16[i];
    }
    return out;
}

std::string TrimmedField(const std::string& block, size_t at, size_t width) {
    // A clip given to AddClip may have a shorter block; the field then reads as empty instead of
    // substr throwing.
    if (block.size() < at + width) return {};
    std::string t = block.substr(at, width);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\0')) t.pop_back();
    return t;
}

}  // namespace

// Each call that finds an ID moves the cursor on, so it must run once per request. The second byte
// tells the first answer (4C) from the following ones (4D), and D0 marks an empty or finished
// list. In the long form the length byte covers ID and name: 8 + 13 = 21 for clip 1. A removed
// clip is no longer in the map, so its name is empty and the length is 8.
std::string ClipCatalogueSim::ListAnswer(bool first) {
    if (cursor_ >= list_.size()) return first ? SimBytes({0xD0, 0x4C}) : SimBytes({0xD0, 0x4D});
    const std::string& id = list_[cursor_++];
    if (!list_long_) return SimBytes({0xD8, first ? 0x4C : 0x4D}) + id;
    const auto it = clips_.find(id);
    const std::string name = it != clips_.end() ? it->second.long_name : "";
    return SimBytes({0xDF, first ? 0x4C : 0x4D, static_cast<int>(8 + name.size())}) + id + name;
}

// The datagram is a 4-byte header, a codec byte and the command block. The checks run in order:
// silence, resend, lost reply. Only what passes them is recorded in received_blocks_ and can
// change the lists. An empty result means that nothing is sent.
std::string ClipCatalogueSim::Answer(const std::string& d) {
    if (d.size() >= 7 && silent_at_ != 0 && (static_cast<uint8_t>(d[5]) << 8 | static_cast<uint8_t>(d[6])) == silent_at_) {
        silent_ = true;
        // Cleared once it fires, so the same command is answered after SetSilent(false).
        silent_at_ = 0;
    }
    if (silent_ || d.size() < 5) return "";
    const std::string header = d.substr(0, 4);
    const std::string codec = d.substr(4, 1);
    const std::string block = d.substr(5);
    if (header == last_header_ && !last_answer_.empty()) return last_answer_;   // a resend
    // A lost request never becomes last_header_, so its resends get past the check above and are
    // dropped here until a different header arrives.
    if (!lost_header_.empty()) {
        if (header == lost_header_) return "";
        lost_header_.clear();
    }
    received_blocks_.push_back(block);
    // The plain acknowledgement stands for each case that leaves the switch without setting a
    // payload.
    std::string payload = SimBytes({0x10, 0x01});
    if (block.size() >= 2) {
        const int code = static_cast<uint8_t>(block[0]) << 8 | static_cast<uint8_t>(block[1]);
        const std::string arg = block.substr(2);
        switch (code) {
            case 0xC0C3: payload = SimBytes({0xD1, 0xC3, options_.max_id_length}); break;
            case 0xC4B1:
                if (arg == SimBytes({0, 0, 0, 2})) {
                    if (!options_.server_information) break;   // answered as any other request
                    payload = SimBytes({0xDF, 0xB1, static_cast<int>(options_.version.size())}) + options_.version;
                }
                break;
            case 0xC14C: {
                const int mode = arg.empty() ? 0 : static_cast<uint8_t>(arg[0]);
                ++list_requests_[mode];
                list_.clear();
                cursor_ = 0;
                list_long_ = mode >= 0x21;
                if (mode == 0x01 || mode == 0x21) {
                    for (const auto& [id, c] : clips_) list_.push_back(id);
                } else if (mode == 0x02 || mode == 0x22) {
                    // The changes are copied and then cleared, so they are reported to one asking
                    // only; later edits do not alter the list being walked.
                    list_.assign(added_since_.begin(), added_since_.end());
                    added_since_.clear();
                } else if (mode == 0x03 || mode == 0x23) {
                    list_.assign(removed_since_.begin(), removed_since_.end());
                    removed_since_.clear();
                }
                payload = ListAnswer(true);
                break;
            }
            case 0xC04D:
                payload = ListAnswer(false);
                // The list has already moved on by now, so the ID in this reply is skipped when
                // the station asks under a new header.
                if (lose_next_list_reply_) {
                    lose_next_list_reply_ = false;
                    lost_header_ = header;
                    return "";
                }
                break;
            case 0xC84A: {
                const auto it = clips_.find(SimPadded(arg, 8, '\0'));
                payload = it == clips_.end() ? SimBytes({0xD0, 0x00}) : SimBytes({0xDF, 0x5F}) + it->second.block;
                break;
            }
            case 0xC884: {
                const auto it = clips_.find(SimPadded(arg, 8, '\0'));
                const bool known = it != clips_.end() && !status_unknown_.count(it->first);
                payload = known ? SimBytes({0xD2, 0x84, 0x00, 0x01}) : SimBytes({0xD0, 0x84});
                break;
            }
            case 0xC8C3: {   // the extended ID of a ClipID8
                const auto it = clips_.find(SimPadded(arg, 8, '\0'));
                const std::string name = it != clips_.end() ? it->second.long_name.substr(0, 255) : "";
                payload = it == clips_.end() ? SimBytes({0xD0, 0xC3})
                                             : SimBytes({0xDF, 0xC3, static_cast<int>(name.size())}) + name;
                break;
            }
            case 0xC9C3: {   // one attribute of a clip: ClipID8, attribute number
                // At least nine bytes are needed, and the ID is not padded here, so a short one
                // must arrive already filled with NULs.
                const auto it = arg.size() >= 9 ? clips_.find(arg.substr(0, 8)) : clips_.end();
                if (it == clips_.end()) {
                    payload = SimBytes({0xD0, 0xC3});
                    break;
                }
                const int number = static_cast<uint8_t>(arg[8]);
                const SimCatalogueClip& c = it->second;
                std::string value;
                if (number == 12) value = TrimmedField(c.block, 47, 25);
                else if (number == 13) value = TrimmedField(c.block, 73, 15);
                else if (number == 19) value = std::string(14, '\0');
                else value = SingleByte(SimAttribute(c.attributes, number));
                // The length goes out as one byte, so the value is cut to what that can state.
                if (value.size() > 255) value.resize(255);
                payload = SimBytes({0xDF, 0xC3, static_cast<int>(value.size())}) + value;
                break;
            }
            case 0xCFA0:
                if (arg.size() >= 9 && !bulk_silent_) {
                    const std::string host = std::to_string(static_cast<uint8_t>(arg[2])) + "." +
                                             std::to_string(static_cast<uint8_t>(arg[3])) + "." +
                                             std::to_string(static_cast<uint8_t>(arg[4])) + "." +
                                             std::to_string(static_cast<uint8_t>(arg[5]));
                    // High byte first: 1F 90 is 31 * 256 + 144 = 8080.
                    const int port = static_cast<uint8_t>(arg[6]) * 256 + static_cast<uint8_t>(arg[7]);
                    // The lambda holds copies of host and port, as both locals are gone once
                    // Answer returns.
                    loop_.Post([this, host, port] { SendBulk(host, port); });
                }
                break;
            default: break;
        }
    }
    // Stored only for a request that got an answer; the reply repeats the request's header and
    // codec byte before the payload.
    last_header_ = header;
    last_answer_ = header + codec + payload;
    return last_answer_;
}

void ClipCatalogueSim::SendBulk(const std::string& host, int port) {
    // The host comes from the datagram, so it is checked here as well as in Serve.
    if (!Loopback(host)) return;
    // The file comes from the address the server serves on, made when the station has connected.
    uploads_.push_back(std::make_unique<SimFileUpload>(loop_, host_, host, port, [this] {
        // Counting and building the file happen when the upload calls back, so the file holds the
        // catalogue as it is then, not as it was at the command.
        ++bulk_connections_;
        return BulkFile();
    }));
}

}  // namespace qvx
