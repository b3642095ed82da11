/*
 * Plays one converter unit: UDP datagrams change its front-panel state and TCP clients are shown
 * it. A datagram passes CheckDeviceFrame, then FrontPanel turns it into Press or Turn calls that
 * change the menu, input and toggle fields. DisplayTexts and LampBlock read the same fields, and
 * DisplayFrame joins them into the bytes SendTo writes. A key press sends nothing by itself; the
 * change shows in the next frame. Listen has to succeed before ServeAgain, which reuses the host
 * it stored.
 */
#include "tools/converter_sim.h"

#include <algorithm>
#include <cstdio>
#include <deque>

#include "tools/device_frame_sim.h"
#include "tools/procamp_sim.h"

namespace qvx {

namespace {

// Inputs with the lamp (byte, bit) each lights.
struct Input {
    const char* name;
    int byte;
    uint8_t bit;
};
constexpr Input kVideo[] = {{"COMP", 2, 0x04}, {"S-VIDEO", 2, 0x02}, {"CAV", 2, 0x01},
                            {"SDI 1", 2, 0x80}, {"SDI 2", 3, 0x40},   {"DV", 3, 0x20}};
constexpr Input kAudio[] = {{"ANALOG", 1, 0x01}, {"AES", 1, 0x80}, {"SDI", 2, 0x40}, {"DV", 2, 0x20}};
// Press steps the inputs modulo these counts, so they must match the table lengths; a larger count
// would index past the end.
constexpr int kVideoCount = 6, kAudioCount = 4;
constexpr int kPresets = 10;

// Front-panel key press bits (k5..k8) the simulator acts on.
enum Key { kNone, kEnter, kExit, kDefault, kVideoIn, kAudioIn, kFrz, kBypass, kKeyer, kTsg, kNr, kMem };
// Takes a byte number counted from 1 and a one-bit mask: 6 and 0x40 give kVideoIn. A pair not
// listed gives kNone.
Key KeyOf(int byte, uint8_t bit) {
    struct Row {
        int byte;
        uint8_t bit;
        Key key;
    };
    static constexpr Row rows[] = {
        {7, 0x01, kEnter}, {7, 0x02, kExit}, {7, 0x04, kDefault}, {6, 0x40, kVideoIn}, {6, 0x80, kAudioIn},
        {6, 0x10, kFrz},   {6, 0x04, kBypass}, {6, 0x08, kKeyer}, {6, 0x01, kTsg},     {6, 0x02, kNr},
        {5, 0x80, kMem},
    };
    for (const Row& r : rows)
        if (r.byte == byte && r.bit == bit) return r.key;
    return kNone;
}

}  // namespace

// The socket handlers hold a raw pointer to this object, so it lives behind a unique_ptr: its
// address stays the same when clients_ grows or the entry moves to hung_.
struct ConverterSim::Client {
    explicit Client(platform::EventLoop& loop) : socket(loop) {}
    platform::TcpSocket socket;
    bool started = false;   // the station sent its first byte
    bool gone = false;
    std::deque<std::string> pieces;   // pieces of frames still to write, when cut apart in time
};

ConverterSim::ConverterSim(platform::EventLoop& loop, std::array<uint8_t, 4> dcn)
    : loop_(loop), udp_(loop), tcp_(loop), refresh_(loop, kRefreshMs, true), pieces_(loop), dcn_(dcn) {
    udp_.OnDataArrival = [this](const platform::Datagram& d) { OnDatagram(d); };
    tcp_.OnConnectionRequest = [this](platform::ConnectionRequest& request) {
        auto c = std::make_unique<Client>(loop_);
        Client* raw = c.get();
        if (!request.Accept(c->socket)) return;
        c->socket.OnDataArrival = [this, raw](const std::string&) {
            if (raw->started) return;
            raw->started = true;
            SendTo(*raw);
        };
        // Close and error just set a flag. Erasing the client here would destroy the handler while
        // it runs, so that is left to Sweep.
        c->socket.OnClose = [raw] { raw->gone = true; };
        c->socket.OnError = [raw](const platform::SocketStatus&) { raw->gone = true; };
        clients_.push_back(std::move(c));
    };
    refresh_.OnTimer = [this] {
        Sweep();
        SendDisplayNow();
    };
    pieces_.OnTimer = [this] { SendPieces(); };
}

ConverterSim::~ConverterSim() {
    refresh_.SetEnabled(false);
    pieces_.SetEnabled(false);
    for (auto& c : clients_) c->socket.Close();
    for (auto& c : hung_) c->socket.Close();
    tcp_.Close();
    udp_.Close();
}

// Closes both sockets first, so it can be called again for another host. host_ changes on success
// alone, and clients already connected are kept.
platform::SocketStatus ConverterSim::Listen(const std::string& host) {
    udp_.Close();
    tcp_.Close();
    if (const auto st = udp_.Bind(host, kCommandPort); !st.ok()) return st;
    if (const auto st = tcp_.Listen(host, kDisplayPort); !st.ok()) {
        udp_.Close();
        return st;
    }
    host_ = host;
    return {};
}

void ConverterSim::StopServing() {
    DropConnections();
    tcp_.Close();
}

platform::SocketStatus ConverterSim::ServeAgain() { return tcp_.Listen(host_, kDisplayPort); }

void ConverterSim::DropConnections() {
    for (auto& c : clients_) c->socket.Close();
    clients_.clear();
}

// Moving the pointers keeps the sockets open but unserved: the refresh and SendPieces walk
// clients_, and the destructor closes what is in hung_.
void ConverterSim::HangConnections() {
    for (auto& c : clients_) hung_.push_back(std::move(c));
    clients_.clear();
}

int ConverterSim::Clients() const {
    return static_cast<int>(std::count_if(clients_.begin(), clients_.end(), [](const auto& c) { return !c->gone; }));
}

void ConverterSim::Sweep() {
    clients_.erase(std::remove_if(clients_.begin(), clients_.end(),
                                  [](const auto& c) {
                                      if (c->gone) c->socket.Close();
                                      return c->gone;
                                  }),
                   clients_.end());
}

void ConverterSim::SendDisplayNow() {
    for (auto& c : clients_)
        if (c->started && !c->gone) SendTo(*c);
}

void ConverterSim::SetPieceSize(size_t bytes, int gap_ms) {
    piece_ = bytes;
    pieces_.SetEnabled(false);
    pieces_.SetInterval(gap_ms);
}

// Before stuffing the body is 8 header bytes, 4 lines of 128 and 16 lamp bytes, 536 in all. Each
// escaped byte becomes two, so the length on the wire varies.
std::string ConverterSim::DisplayFrame() const {
    std::string body;
    for (uint8_t b : dcn_) body.push_back(static_cast<char>(b));
    body.append(4, '\0');
    for (int n = 1; n <= 4; ++n) body += DisplayLine(n);
    body += LampBlock();
    return StuffDeviceBytes(body);
}

// The cut comes after stuffing, so a piece may end between an escape byte and its code. With
// pieces of 200, a wire frame of 536 bytes goes out as 200, 200 and 136. A frame counts as sent
// even while its pieces are queued.
void ConverterSim::SendTo(Client& c) {
    const std::string wire = DisplayFrame();
    if (piece_ == 0) {
        (void)c.socket.Send(wire);
    } else if (pieces_.Interval() <= 0) {
        for (size_t at = 0; at < wire.size(); at += piece_) (void)c.socket.Send(std::string_view(wire).substr(at, piece_));
    } else {
        for (size_t at = 0; at < wire.size(); at += piece_) c.pieces.push_back(wire.substr(at, piece_));
        // If the timer already runs, the new pieces wait behind the queued ones, which keeps the
        // frames in order. SendPieces stops it when the queues are empty.
        if (!pieces_.Enabled()) {
            SendPieces();   // the first piece at once, the others one every gap
            pieces_.SetEnabled(true);
        }
    }
    ++messages_sent_;
}

void ConverterSim::SendPieces() {
    bool more = false;
    for (auto& c : clients_) {
        if (c->gone || c->pieces.empty()) continue;
        (void)c->socket.Send(c->pieces.front());
        c->pieces.pop_front();
        more = more || !c->pieces.empty();
    }
    if (!more) pieces_.SetEnabled(false);
}

void ConverterSim::OnDatagram(const platform::Datagram& d) {
    const std::optional<CheckedDeviceFrame> frame = CheckDeviceFrame(d.data, dcn_);
    if (!frame) return;
    const std::string& payload = frame->payload;
    // A frame that passes is recorded whatever its payload. A front-panel payload is a 3-byte
    // prefix and a 16-byte block; testing the size first keeps the reads in range.
    received_.push_back({frame->from[2], frame->from[3], payload, d.port});
    if (payload.size() == 19 && FrameByte(payload, 0) == 0xF5 && FrameByte(payload, 1) == 0x02 &&
        FrameByte(payload, 2) == 0x10)
        FrontPanel(payload.substr(3));
}

void ConverterSim::FrontPanel(const std::string& k) {
    // k[0] hold, k[4..7] the key bits (k5..k8), k[8..11] the knob steps.
    if (FrameByte(k, 7) & 0x80) {
        // The steps are a signed number, lowest byte first: FE FF FF FF is -2. The top byte is
        // made unsigned before the shift, which could otherwise reach the sign bit of an int.
        const uint32_t u = FrameByte(k, 8) | (FrameByte(k, 9) << 8) | (FrameByte(k, 10) << 16) |
                           (static_cast<uint32_t>(FrameByte(k, 11)) << 24);
        Turn(static_cast<int32_t>(u));
        return;
    }
    // Byte numbers count from 1, so byte 5 is k[4]. Each set bit is a press of its own, lower
    // bytes first: a block with Video In and Mem presses Mem first.
    for (int byte = 5; byte <= 8; ++byte)
        for (int bit = 0; bit < 8; ++bit)
            if (FrameByte(k, static_cast<size_t>(byte - 1)) & (1 << bit))
                Press(byte, static_cast<uint8_t>(1 << bit), FrameByte(k, 0));
}

// hold changes the text alone; a held key acts like a short press. Mem with hold 1 gives "KEY 5/80
// HELD".
void ConverterSim::Press(int byte, uint8_t bit, int hold) {
    const Key key = KeyOf(byte, bit);
    char buf[40];
    std::snprintf(buf, sizeof buf, "KEY %d/%02X%s", byte, bit, hold == 1 ? " HELD" : hold == 2 ? " HELD 5S" : "");
    last_key_ = buf;
    switch (key) {
        case kExit: menu_ = 0; mem_presses_ = 0; break;
        case kMem:
            // Once the recall list is open, Mem does nothing until Exit. The count stops at 2, so
            // further presses stay on RECALL.
            if (menu_ <= 1) {
                menu_ = 1;
                if (++mem_presses_ >= 2) mem_presses_ = 2;
            }
            break;
        case kEnter:
            // A full recall: Mem twice, Enter opens the list at preset 1, a turn of +4 picks 5,
            // Enter asks, and Enter stores 5 in recalled_. After a single Mem, Enter is ignored.
            // The inputs and the level stay as they were.
            if (menu_ == 1 && mem_presses_ >= 2) { menu_ = 2; choice_ = 1; }
            else if (menu_ == 2) menu_ = 3;
            else if (menu_ == 3) { recalled_ = choice_; menu_ = 4; }
            break;
        case kVideoIn: video_ = (video_ + 1) % kVideoCount; break;
        case kAudioIn: audio_ = (audio_ + 1) % kAudioCount; break;
        case kFrz: freeze_ = !freeze_; break;
        case kBypass: bypass_ = !bypass_; break;
        case kKeyer: keyer_ = !keyer_; break;
        case kTsg: tsg_ = !tsg_; break;
        case kNr: nr_ = !nr_; break;
        case kDefault: if (menu_ == 0) level_ = 0; break;
        case kNone: break;
    }
}

// In menus 1, 3 and 4 the knob does nothing, so the choice is fixed once the question shows.
// Preset 8 turned by +5 stops at 10.
void ConverterSim::Turn(int32_t steps) {
    if (menu_ == 2) choice_ = std::clamp(choice_ + steps, 1, kPresets);
    else if (menu_ == 0) level_ = std::clamp(level_ + steps, -100, 100);
}

std::array<std::string, 4> ConverterSim::DisplayTexts() const {
    std::array<std::string, 4> t;
    t[0] = title_;
    t[1] = std::string("VID ") + kVideo[video_].name + "  AUD " + kAudio[audio_].name;
    char buf[40];
    switch (menu_) {
        case 1: t[2] = mem_presses_ >= 2 ? "MEMORY: RECALL" : "MEMORY: STORE"; break;
        case 2: std::snprintf(buf, sizeof buf, "RECALL > PRESET %d", choice_); t[2] = buf; break;
        case 3: std::snprintf(buf, sizeof buf, "RECALL PRESET %d ?", choice_); t[2] = buf; break;
        case 4: std::snprintf(buf, sizeof buf, "PRESET %d RECALLED", recalled_); t[2] = buf; break;
        default: std::snprintf(buf, sizeof buf, "VIDEO LEVEL %+d", level_); t[2] = buf; break;
    }
    std::string flags;
    if (freeze_) flags += "FRZ ";
    if (bypass_) flags += "BYP ";
    if (keyer_) flags += "KEY ";
    if (tsg_) flags += "TSG ";
    if (nr_) flags += "NR ";
    // The last key shows only while no toggle is on.
    t[3] = flags.empty() ? last_key_ : flags;
    return t;
}

std::string ConverterSim::DisplayLine(int line) const {
    if (line < 1 || line > 4) return std::string(128, '\0');
    return ProcAmpSimTextRow(DisplayTexts()[static_cast<size_t>(line - 1)]);
}

std::string ConverterSim::LampBlock() const {
    // Index 0 stays unused so that indexes match the 1-based byte numbers; b[1] becomes the first
    // byte of the result.
    std::array<uint8_t, 17> b{};
    b[3] |= 0x10 | 0x04 | 0x02;                 // genlock, TBC, BrevoSync
    b[static_cast<size_t>(kVideo[video_].byte)] |= kVideo[video_].bit;
    // Video and audio can share byte 2, hence the OR: video SDI 1 with audio SDI gives 0xC0.
    b[static_cast<size_t>(kAudio[audio_].byte)] |= kAudio[audio_].bit;
    b[4] |= 0x0F;                               // channels 1..4 present
    b[8] |= 0x02 | 0x04 | 0x20 | 0x40;          // audio, video, digital, SD
    // Lamp bits differ from key bits: in byte 6 the Frz key is 0x10 and its lamp 0x04, and Bypass
    // has them the other way round.
    if (freeze_) { b[1] |= 0x04; b[9] |= 0x04; b[6] |= 0x04; }   // minor alarm flashing, Frz lit
    if (bypass_) b[6] |= 0x10;
    if (keyer_) b[6] |= 0x08;
    if (tsg_) b[6] |= 0x40;
    if (nr_) b[6] |= 0x20;
    if (menu_ >= 1) b[5] |= 0x80;               // Mem lit in the memory menus
    if (menu_ == 2 || menu_ == 3) b[15] |= 0x04;   // Default flashes while a preset is picked
    std::string s;
    for (size_t i = 1; i <= 16; ++i) s.push_back(static_cast<char>(b[i]));
    return s;
}

}  // namespace qvx
