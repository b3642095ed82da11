// A processing-amplifier (TBX 410/510) simulator: one unit on a loopback UDP port, answering
// framed requests as the unit does. It keeps the unit's settings (video and audio sources, luma,
// black, chroma, hue, the on/off settings, audio gains and delays), answers reads with their
// values, takes writes (and echoes the value written), and works its front panel from the key and
// knob messages: a parameter key selects what the knob adjusts, Video In and Audio In step the
// inputs, N/R, TSG and Bypass toggle. Its four-line dot-matrix display shows the inputs and the
// selected setting, and its lamp block lights the input, status and key lamps, both polled by the
// station like any other parameter.
//
// Frames are checked as the unit checks them (start and end bytes, its own DCN address, the
// checksum); a frame that fails is dropped unanswered. For fault tests the unit can go silent,
// answer twice, or answer late.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/event_loop.h"
#include "platform/timer.h"
#include "platform/udp_socket.h"

namespace qvx {

struct ProcAmpReceived {
    int unit = 0;          // source byte 3
    int tag = 0;           // source byte 4, the requester tag
    std::string payload;   // unstuffed
};

class ProcAmpSim {
public:
    // dcn: the unit's 4-byte DCN address (default 50 57 20 1C).
    explicit ProcAmpSim(platform::EventLoop& loop, std::array<uint8_t, 4> dcn = {0x50, 0x57, 0x20, 0x1C});
    ~ProcAmpSim();
    ProcAmpSim(const ProcAmpSim&) = delete;
    ProcAmpSim& operator=(const ProcAmpSim&) = delete;

    // Serves on a loopback address and port (0: any free port).
    platform::SocketStatus Listen(const std::string& host = "127.0.0.1", int port = 0);
    int Port() const { return socket_.LocalPort(); }

    // Every well-formed frame received, in order.
    const std::vector<ProcAmpReceived>& Received() const { return received_; }
    void ClearReceived() { received_.clear(); }

    // --- Faults ----------------------------------------------------------------------------------
    void GoSilent(bool on = true) { silent_ = on; }
    void AnswerTwice(bool on = true) { twice_ = on; }
    // Every answer leaves ms after its request came (0: at once), as from a unit slower than the
    // station's resends; what it says is what the unit held when the request came.
    void AnswerAfter(int ms) { delay_ms_ = ms; }

    // --- The unit's state --------------------------------------------------------------------------
    // One-byte settings by parameter code (0x21 luma ...); the delays as two bytes.
    int Setting(uint8_t parameter) const;
    void SetSetting(uint8_t parameter, int value);
    std::array<uint8_t, 2> Delay(uint8_t parameter) const;
    void SetDelay(uint8_t parameter, uint8_t a, uint8_t b);
    // The parameter the knob adjusts (luma, black, chroma, hue; 0 none).
    int Selected() const { return selected_; }
    bool KeyPadLocked() const { return key_pad_locked_; }
    void SetTitle(const std::string& title) { title_ = title; }

    // What the unit shows: display row 1..4 (128 dot columns, bit 0 the top dot) and the lamp
    // block (16 bytes), as it answers them.
    std::string DisplayRow(int row) const;
    std::string LampBlock() const;
    // The texts of the four rows the display is drawn from.
    std::array<std::string, 4> DisplayTexts() const;

private:
    struct Late {
        int64_t due_ms;
        platform::Ipv4Address host;
        int port;
        std::string reply;
    };
    void OnDatagram(const platform::Datagram& d);
    void SendLate();
    std::string Answer(const std::string& payload);
    void FrontPanel(const std::string& block);
    void Press(int byte, uint8_t bit);
    void Turn(int32_t steps);
    std::string Frame(const std::array<uint8_t, 4>& to, const std::string& payload) const;

    platform::EventLoop& loop_;
    platform::UdpSocket socket_;
    platform::Timer late_timer_;
    std::array<uint8_t, 4> dcn_;
    std::vector<ProcAmpReceived> received_;
    bool silent_ = false;
    bool twice_ = false;
    int delay_ms_ = 0;
    std::deque<Late> late_;
    std::map<int, int> settings_;
    std::map<int, std::array<uint8_t, 2>> delays_;
    int selected_ = 0x21;
    bool key_pad_locked_ = false;
    bool test_signal_ = false;
    bool bypass_ = false;
    std::string title_ = "TBX-510 PROC AMP";
};

// Renders text on a 128-column dot row with the unit's 5 x 7 font (6 columns a character).
std::string ProcAmpSimTextRow(const std::string& text);

}  // namespace qvx
