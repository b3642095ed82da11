// The converter command link: every command is one front-panel key or knob message in one device
// frame, sent at once as one UDP datagram to port 4750 of the unit's address (whatever its
// KV2_Port holds; the station binds no local port for it). There is no queue, no
// acknowledgement and no resend, and nothing the unit might send back on UDP is read; what the
// unit shows comes back on its display stream (converter_stream.h).
//
// Two senders share the framing: the converter panel and the external controller
// (SendKV2Command, on the panel's socket) and the automation's preset recall
// (SendKV2PresetStep, on the main window's socket). The remote host and port are set before
// every send, so one socket serves all 16 units in turn. Sending never reports a failure.
#pragma once

#include <string_view>

#include "core/settings.h"
#include "platform/udp_socket.h"

namespace qvx {

class Kv2Link {
public:
    Kv2Link(KV2UnitSettings& units, platform::UdpSocket& panel_socket, platform::UdpSocket& main_socket);

    // One command to unit 1..16. An empty payload sends nothing; a unit whose DCN number is not
    // 8 characters (after trimming) gets nothing either. The key lock is the caller's business.
    void SendKV2Command(int unit, std::string_view payload);

    // Step 1..18 of the automation's recall of preset 1..10 on unit 1..16 (see
    // Kv2PresetStepPayloads). Nothing is sent for a preset below 1. The station-side key lock is
    // not consulted: it is the operators' lock, and the schedule recalls presets on locked units.
    void SendKV2PresetStep(int unit, int step, int preset);

    // Datagrams sent so far (both sockets), for the status and the tests.
    int Sent() const { return sent_; }

private:
    bool Send(platform::UdpSocket& socket, int unit, std::string_view payload);

    KV2UnitSettings& units_;
    platform::UdpSocket& panel_socket_;
    platform::UdpSocket& main_socket_;
    int sent_ = 0;
};

}  // namespace qvx
