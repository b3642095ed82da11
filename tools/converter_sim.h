// A converter (KV 2 / KV 3) simulator: one unit on an address of its own, taking front-panel key
// and knob messages on UDP port 4750 and serving its display stream on TCP port 4751, as every
// unit does (the station sends to those ports whatever its settings hold; it binds 4750 itself
// on its own card address, so a simulated unit sits on another loopback address). Frames are checked as
// the unit checks them (start and end bytes, its own DCN address, the checksum, a front-panel
// payload); anything else is dropped. It never answers on UDP.
//
// Its front panel: Video In and Audio In step the inputs (with their lamps), Frz, Bypass, Keyer,
// TSG and N/R toggle (lighting their keys), the knob adjusts the video level, and the memory menu
// recalls presets the way an operator does it: Exit leaves any menu, Mem twice opens the recall
// list, Enter enters it, the knob picks the preset, Enter recalls it and Enter again confirms.
// While the recall list is open the Default key flashes.
//
// The display stream: a client that has sent its first byte gets a display frame at once and
// then one every refresh (200 ms), each written whole: 8 header bytes (the unit's DCN address
// and four zero bytes), four dot lines drawn with a 5 x 7 font and the lamp block, every 0x55,
// 0xAA and 0xF0 escaped (F0 01, F0 02, F0 03), with no start or end byte around it. For the
// fault tests, the unit can drop its connections, forget them without a word, stop serving them
// and cut its frames into pieces, written one after the other or some milliseconds apart.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/event_loop.h"
#include "platform/tcp_socket.h"
#include "platform/timer.h"
#include "platform/udp_socket.h"

namespace qvx {

struct ConverterReceived {
    int unit = 0;          // source byte 3
    int tag = 0;           // source byte 4
    std::string payload;   // unstuffed
    int port = 0;          // the sender's port
};

class ConverterSim {
public:
    static constexpr int kRefreshMs = 200;
    static constexpr int kCommandPort = 4750;
    static constexpr int kDisplayPort = 4751;

    explicit ConverterSim(platform::EventLoop& loop, std::array<uint8_t, 4> dcn = {0x4B, 0x56, 0x20, 0x02});
    ~ConverterSim();
    ConverterSim(const ConverterSim&) = delete;
    ConverterSim& operator=(const ConverterSim&) = delete;

    // Serves on host: commands on port 4750, the display stream on 4751. Nothing is held when
    // either port cannot be had.
    platform::SocketStatus Listen(const std::string& host);
    const std::string& Address() const { return host_; }

    const std::vector<ConverterReceived>& Received() const { return received_; }
    void ClearReceived() { received_.clear(); }

    // --- The unit's state --------------------------------------------------------------------------
    void SetTitle(const std::string& title) { title_ = title; }
    int VideoInput() const { return video_; }
    int AudioInput() const { return audio_; }
    int Level() const { return level_; }
    int RecalledPreset() const { return recalled_; }
    int Menu() const { return menu_; }
    // What the unit shows now: lines 1..4 (128 column bytes) and the lamp block.
    std::string DisplayLine(int line) const;
    std::string LampBlock() const;
    std::array<std::string, 4> DisplayTexts() const;

    // --- The display stream and its faults ----------------------------------------------------------
    int Clients() const;
    int MessagesSent() const { return messages_sent_; }
    void SendDisplayNow();
    void DropConnections();
    // The unit goes away without a word (switched off, its cable pulled): its connections stay
    // open on the station's side, and nothing more comes on them. New connections are served.
    void HangConnections();
    // Stop serving (refusing new connections) or serve again on the same port.
    void StopServing();
    platform::SocketStatus ServeAgain();
    // Cut every frame into pieces of this many bytes, each written on its own (0: whole), one
    // after the other or, with a gap, one every gap_ms.
    void SetPieceSize(size_t bytes, int gap_ms = 0);
    // The bytes of one display frame as the unit writes it now.
    std::string DisplayFrame() const;

private:
    struct Client;
    void OnDatagram(const platform::Datagram& d);
    void FrontPanel(const std::string& block);
    void Press(int byte, uint8_t bit, int hold);
    void Turn(int32_t steps);
    void SendTo(Client& c);
    void SendPieces();
    void Sweep();

    platform::EventLoop& loop_;
    platform::UdpSocket udp_;
    platform::TcpServer tcp_;
    platform::Timer refresh_;
    platform::Timer pieces_;   // writes the next piece of every client's frames, one every gap
    std::array<uint8_t, 4> dcn_;
    std::string host_;
    std::vector<std::unique_ptr<Client>> clients_;
    std::vector<std::unique_ptr<Client>> hung_;   // connections the unit no longer knows of
    std::vector<ConverterReceived> received_;
    int messages_sent_ = 0;
    size_t piece_ = 0;

    std::string title_ = "KV-2 CONVERTER";
    int video_ = 3;     // index into the video inputs
    int audio_ = 1;
    int level_ = 0;     // video level, knob steps
    bool freeze_ = false, bypass_ = false, keyer_ = false, tsg_ = false, nr_ = false;
    int menu_ = 0;      // 0 none, 1 memory, 2 recall list, 3 preset chosen (knob picks), 4 recalled
    int mem_presses_ = 0;
    int choice_ = 1;
    int recalled_ = 0;
    std::string last_key_;
};

}  // namespace qvx
