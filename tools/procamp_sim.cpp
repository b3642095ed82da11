#include "tools/procamp_sim.h"

#include <cmath>
#include <cstdio>

#include "tools/device_frame_sim.h"

namespace qvx {

namespace {

// 5 x 7 glyphs, one byte per column, bit 0 the top dot.
struct Glyph {
    char c;
    uint8_t col[5];
};
constexpr Glyph kFont[] = {
    {' ', {0x00, 0x00, 0x00, 0x00, 0x00}}, {'.', {0x00, 0x60, 0x60, 0x00, 0x00}},
    {'+', {0x08, 0x08, 0x3E, 0x08, 0x08}}, {'-', {0x08, 0x08, 0x08, 0x08, 0x08}},
    {':', {0x00, 0x36, 0x36, 0x00, 0x00}}, {'/', {0x20, 0x10, 0x08, 0x04, 0x02}},
    {'>', {0x00, 0x41, 0x22, 0x14, 0x08}}, {'=', {0x14, 0x14, 0x14, 0x14, 0x14}},
    {'#', {0x14, 0x7F, 0x14, 0x7F, 0x14}},
    {'0', {0x3E, 0x51, 0x49, 0x45, 0x3E}}, {'1', {0x00, 0x42, 0x7F, 0x40, 0x00}},
    {'2', {0x42, 0x61, 0x51, 0x49, 0x46}}, {'3', {0x21, 0x41, 0x45, 0x4B, 0x31}},
    {'4', {0x18, 0x14, 0x12, 0x7F, 0x10}}, {'5', {0x27, 0x45, 0x45, 0x45, 0x39}},
    {'6', {0x3C, 0x4A, 0x49, 0x49, 0x30}}, {'7', {0x01, 0x71, 0x09, 0x05, 0x03}},
    {'8', {0x36, 0x49, 0x49, 0x49, 0x36}}, {'9', {0x06, 0x49, 0x49, 0x29, 0x1E}},
    {'A', {0x7E, 0x11, 0x11, 0x11, 0x7E}}, {'B', {0x7F, 0x49, 0x49, 0x49, 0x36}},
    {'C', {0x3E, 0x41, 0x41, 0x41, 0x22}}, {'D', {0x7F, 0x41, 0x41, 0x22, 0x1C}},
    {'E', {0x7F, 0x49, 0x49, 0x49, 0x41}}, {'F', {0x7F, 0x09, 0x09, 0x09, 0x01}},
    {'G', {0x3E, 0x41, 0x49, 0x49, 0x7A}}, {'H', {0x7F, 0x08, 0x08, 0x08, 0x7F}},
    {'I', {0x00, 0x41, 0x7F, 0x41, 0x00}}, {'J', {0x20, 0x40, 0x41, 0x3F, 0x01}},
    {'K', {0x7F, 0x08, 0x14, 0x22, 0x41}}, {'L', {0x7F, 0x40, 0x40, 0x40, 0x40}},
    {'M', {0x7F, 0x02, 0x0C, 0x02, 0x7F}}, {'N', {0x7F, 0x04, 0x08, 0x10, 0x7F}},
    {'O', {0x3E, 0x41, 0x41, 0x41, 0x3E}}, {'P', {0x7F, 0x09, 0x09, 0x09, 0x06}},
    {'Q', {0x3E, 0x41, 0x51, 0x21, 0x5E}}, {'R', {0x7F, 0x09, 0x19, 0x29, 0x46}},
    {'S', {0x46, 0x49, 0x49, 0x49, 0x31}}, {'T', {0x01, 0x01, 0x7F, 0x01, 0x01}},
    {'U', {0x3F, 0x40, 0x40, 0x40, 0x3F}}, {'V', {0x1F, 0x20, 0x40, 0x20, 0x1F}},
    {'W', {0x3F, 0x40, 0x38, 0x40, 0x3F}}, {'X', {0x63, 0x14, 0x08, 0x14, 0x63}},
    {'Y', {0x07, 0x08, 0x70, 0x08, 0x07}}, {'Z', {0x61, 0x51, 0x49, 0x45, 0x43}},
};

const Glyph* GlyphOf(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (const Glyph& g : kFont)
        if (g.c == c) return &g;
    return &kFont[0];
}

// The inputs the Video In and Audio In keys step through, with the lamp each lights.
struct ProcampInput {
    const char* name;
    int byte;
    uint8_t bit;
};
constexpr ProcampInput kVideoInputs[] = {{"COMP", 2, 0x04}, {"S-VID", 2, 0x02}, {"CAV", 2, 0x01},
                                  {"SDI", 2, 0x80},  {"DV", 3, 0x40},    {"OPT", 3, 0x20}};
constexpr ProcampInput kAudio1Inputs[] = {{"ANLG", 1, 0x01}, {"AES", 1, 0x80}, {"SDI", 2, 0x40},
                                   {"DV", 2, 0x20},   {"OPT", 2, 0x10}};
constexpr ProcampInput kAudio2Inputs[] = {{"ANLG", 1, 0x40}, {"AES", 1, 0x20}, {"SDI", 1, 0x10},
                                   {"DV", 1, 0x08},   {"OPT", 1, 0x04}};

// Key lights in the lamp block (bytes 5..7), by the key's press bit.
struct KeyLight {
    int press_byte;
    uint8_t press_bit;
    int light_byte;
    uint8_t light_bit;
};
constexpr KeyLight kKeyLights[] = {
    {5, 0x01, 5, 0x40}, {5, 0x20, 5, 0x02}, {5, 0x10, 5, 0x04}, {5, 0x02, 5, 0x20},   // luma black chroma hue
    {6, 0x02, 6, 0x20}, {6, 0x01, 6, 0x40}, {6, 0x04, 6, 0x10},                       // N/R TSG bypass
};

std::string Signed(double v, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%+.*f", decimals, v);
    if (std::string(buf).find_first_not_of("+-0.") == std::string::npos) std::snprintf(buf, sizeof buf, "%.*f", decimals, 0.0);
    return buf;
}

std::string Reading(int parameter, int v) {
    switch (parameter) {
        case 0x21: return "LUMA   " + (v == 0 ? std::string("-99.99") : Signed(20 * std::log10((2.0 * v - 1) / 255.0), 2)) + " DB";
        case 0x23: return "CHROMA " + (v == 0 ? std::string("-99.99") : Signed(20 * std::log10((2.0 * v - 1) / 255.0), 2)) + " DB";
        case 0x22: return "BLACK  " + Signed(4.0 * (v - 128) / 17.0, 1) + " IRE";
        case 0x24: return "HUE    " + Signed(-89.9 + 0.703125 * v, 2);
    }
    return "";
}

int Clamp(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

}  // namespace

std::string ProcAmpSimTextRow(const std::string& text) {
    std::string row(128, '\0');
    size_t col = 1;
    for (char c : text) {
        if (col + 5 > 128) break;
        const Glyph* g = GlyphOf(c);
        for (size_t i = 0; i < 5; ++i) row[col + i] = static_cast<char>(g->col[i]);
        col += 6;
    }
    return row;
}

ProcAmpSim::ProcAmpSim(platform::EventLoop& loop, std::array<uint8_t, 4> dcn)
    : loop_(loop), socket_(loop), late_timer_(loop, 1, false), dcn_(dcn) {
    // A unit out of its box: unity gains, SDI in, AES audio, BrevoSync on.
    for (int p : {0x21, 0x22, 0x23, 0x24, 0x72, 0x73, 0x74, 0x75}) settings_[p] = 128;
    settings_[0x2A] = 3;
    settings_[0x62] = 1;
    settings_[0x63] = 1;
    settings_[0x8A] = 0;
    settings_[0x4E] = 0;
    settings_[0xB9] = 0;
    settings_[0x76] = 1;
    delays_[0x64] = {0, 0};
    delays_[0x71] = {0, 0};
    socket_.OnDataArrival = [this](const platform::Datagram& d) { OnDatagram(d); };
    late_timer_.OnTimer = [this] { SendLate(); };
}

ProcAmpSim::~ProcAmpSim() {
    late_timer_.SetEnabled(false);
    socket_.Close();
}

platform::SocketStatus ProcAmpSim::Listen(const std::string& host, int port) { return socket_.Bind(host, port); }

int ProcAmpSim::Setting(uint8_t parameter) const {
    const auto it = settings_.find(parameter);
    return it == settings_.end() ? 0 : it->second;
}
void ProcAmpSim::SetSetting(uint8_t parameter, int value) { settings_[parameter] = Clamp(value); }
std::array<uint8_t, 2> ProcAmpSim::Delay(uint8_t parameter) const {
    const auto it = delays_.find(parameter);
    return it == delays_.end() ? std::array<uint8_t, 2>{} : it->second;
}
void ProcAmpSim::SetDelay(uint8_t parameter, uint8_t a, uint8_t b) { delays_[parameter] = {a, b}; }

std::string ProcAmpSim::Frame(const std::array<uint8_t, 4>& to, const std::string& payload) const {
    std::string body;
    for (uint8_t b : to) body.push_back(static_cast<char>(b));
    for (uint8_t b : dcn_) body.push_back(static_cast<char>(b));
    body.push_back('\0');
    body.push_back(static_cast<char>(payload.size()));
    body += payload;
    unsigned sum = 0;
    for (char c : body) sum += static_cast<uint8_t>(c);
    body.push_back(static_cast<char>((sum >> 8) & 0xFF));
    body.push_back(static_cast<char>(sum & 0xFF));
    return WrapDeviceFrame(body);
}

void ProcAmpSim::OnDatagram(const platform::Datagram& d) {
    const std::optional<CheckedDeviceFrame> frame = CheckDeviceFrame(d.data, dcn_);
    if (!frame) return;
    const std::array<uint8_t, 4>& from = frame->from;
    received_.push_back({from[2], from[3], frame->payload});
    const std::string answer = Answer(frame->payload);
    if (silent_ || answer.empty()) return;
    const std::string reply = Frame(from, answer);
    for (int copy = twice_ ? 2 : 1; copy > 0; --copy) {
        if (delay_ms_ <= 0) {
            (void)socket_.SendTo(d.host, d.port, reply);
        } else {
            late_.push_back({loop_.NowMs() + delay_ms_, d.host, d.port, reply});
            late_timer_.SetEnabled(true);
        }
    }
}

void ProcAmpSim::SendLate() {
    while (!late_.empty() && late_.front().due_ms <= loop_.NowMs()) {
        (void)socket_.SendTo(late_.front().host, late_.front().port, late_.front().reply);
        late_.pop_front();
    }
    if (late_.empty()) late_timer_.SetEnabled(false);
}

std::string ProcAmpSim::Answer(const std::string& p) {
    if (p.size() < 2) return {};
    const uint8_t param = FrameByte(p, 0), op = FrameByte(p, 1);
    const auto one = [&](int v) { return std::string{static_cast<char>(param), 0x21, static_cast<char>(v)}; };
    const auto many = [&](const std::string& data) {
        return std::string{static_cast<char>(param), 0x22, static_cast<char>(data.size() & 0xFF)} + data;
    };
    if (op == 0x10) {
        if (param >= 0xF0 && param <= 0xF3) return many(DisplayRow(param - 0xEF));
        if (param == 0xF4) return many(LampBlock());
        if (delays_.count(param)) {
            const auto d = Delay(param);
            return many(std::string{static_cast<char>(d[0]), static_cast<char>(d[1])});
        }
        return one(Setting(param));
    }
    if (op == 0x12 && delays_.count(param)) {
        const auto d = Delay(param);
        return many(std::string{static_cast<char>(d[0]), static_cast<char>(d[1])});
    }
    if (op == 0x01 && p.size() >= 3) {
        const int v = FrameByte(p, 2);
        if (param == 0x55) key_pad_locked_ = v != 0;
        else if (param == 0xE1) return one(0);   // self set-up to bars: done
        else settings_[param] = v;
        return one(v);
    }
    if (op == 0x02 && p.size() >= 3) {
        const size_t n = FrameByte(p, 2);
        const std::string data = p.substr(3, n);
        if (param == 0xF5 && data.size() == 16) {
            FrontPanel(data);
            return one(0);
        }
        if (delays_.count(param) && data.size() >= 2) {
            SetDelay(param, FrameByte(data, 0), FrameByte(data, 1));
            return many(data.substr(0, 2));
        }
        return one(0);
    }
    return {};
}

void ProcAmpSim::FrontPanel(const std::string& k) {
    if (FrameByte(k, 7) == 0x80) {
        const int32_t steps = static_cast<int32_t>(static_cast<uint32_t>(FrameByte(k, 8)) | static_cast<uint32_t>(FrameByte(k, 9)) << 8 |
                                                   static_cast<uint32_t>(FrameByte(k, 10)) << 16 | static_cast<uint32_t>(FrameByte(k, 11)) << 24);
        Turn(steps);
        return;
    }
    // Held keys act like presses here.
    for (int byte = 5; byte <= 7; ++byte) {
        for (int j = 0; j < 8; ++j) {
            const auto bit = static_cast<uint8_t>(1 << j);
            if (FrameByte(k, static_cast<size_t>(byte - 1)) & bit) Press(byte, bit);
        }
    }
}

void ProcAmpSim::Press(int byte, uint8_t bit) {
    if (key_pad_locked_) return;
    const auto step = [&](int param, int count) { settings_[param] = (Setting(static_cast<uint8_t>(param)) + 1) % count; };
    if (byte == 5) {
        if (bit == 0x01) selected_ = 0x21;
        else if (bit == 0x20) selected_ = 0x22;
        else if (bit == 0x10) selected_ = 0x23;
        else if (bit == 0x02) selected_ = 0x24;
    } else if (byte == 6) {
        if (bit == 0x40) step(0x2A, 6);
        else if (bit == 0x80) {
            step(0x62, 5);
            step(0x63, 5);
        } else if (bit == 0x02) settings_[0x4E] = Setting(0x4E) ? 0 : 1;
        else if (bit == 0x01) test_signal_ = !test_signal_;
        else if (bit == 0x04) bypass_ = !bypass_;
    } else if (byte == 7) {
        if (bit == 0x04 && selected_) settings_[selected_] = 128;   // Default
        else if (bit == 0x02) selected_ = 0;                       // Exit
    }
}

void ProcAmpSim::Turn(int32_t steps) {
    if (key_pad_locked_ || !selected_) return;
    settings_[selected_] = Clamp(Setting(static_cast<uint8_t>(selected_)) + steps);
}

std::array<std::string, 4> ProcAmpSim::DisplayTexts() const {
    const int v = Setting(0x2A), a = Setting(0x62);
    std::string row2 = std::string("VID:") + kVideoInputs[v % 6].name + " AUD:" + kAudio1Inputs[a % 5].name;
    std::string row3 = selected_ ? Reading(selected_, Setting(static_cast<uint8_t>(selected_))) : "SELECT A PARAMETER";
    std::string row4 = std::string("NR:") + (Setting(0x4E) ? "ON " : "OFF") + (bypass_ ? " BYPASS" : "") +
                       (test_signal_ ? " TSG" : "") + (key_pad_locked_ ? " LOCK" : "");
    return {title_, row2, row3, row4};
}

std::string ProcAmpSim::DisplayRow(int row) const {
    if (row < 1 || row > 4) return std::string(128, '\0');
    return ProcAmpSimTextRow(DisplayTexts()[static_cast<size_t>(row - 1)]);
}

std::string ProcAmpSim::LampBlock() const {
    std::string b(16, '\0');
    const auto light = [&](int byte, uint8_t bit) { b[static_cast<size_t>(byte - 1)] = static_cast<char>(FrameByte(b, static_cast<size_t>(byte - 1)) | bit); };
    light(3, 0x10);   // Genlock
    light(3, 0x04);   // TBC
    if (Setting(0x76)) light(3, 0x02);
    if (Setting(0x8A)) light(3, 0x01);
    const ProcampInput& vi = kVideoInputs[Setting(0x2A) % 6];
    light(vi.byte, vi.bit);
    const ProcampInput& a1 = kAudio1Inputs[Setting(0x62) % 5];
    light(a1.byte, a1.bit);
    const ProcampInput& a2 = kAudio2Inputs[Setting(0x63) % 5];
    light(a2.byte, a2.bit);
    for (const KeyLight& k : kKeyLights) {
        bool on = false;
        if (k.press_byte == 5) {
            on = (selected_ == 0x21 && k.press_bit == 0x01) || (selected_ == 0x22 && k.press_bit == 0x20) ||
                 (selected_ == 0x23 && k.press_bit == 0x10) || (selected_ == 0x24 && k.press_bit == 0x02);
        } else if (k.press_bit == 0x02) {
            on = Setting(0x4E) != 0;
        } else if (k.press_bit == 0x01) {
            on = test_signal_;
        } else if (k.press_bit == 0x04) {
            on = bypass_;
        }
        if (on) light(k.light_byte, k.light_bit);
    }
    return b;
}

}  // namespace qvx
