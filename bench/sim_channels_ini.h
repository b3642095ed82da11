#pragma once
// The QVX.INI of a bench station whose server channels 1..`channels` are the simulator's, each on
// a port of its own; the other channels of the 96 have no server.

#include <string>

#include "tools/video_server_sim.h"

namespace bench {

inline std::string SimChannelsIni(const qvx::VideoServerSim& sim, int channels) {
    std::string ini = "[Network_Settings]\r\nNetwork_Card_1_IP_Address=127.0.0.1\r\n";
    for (int n = 0; n <= 96; ++n) {
        ini += "[SV " + std::to_string(n) + "]\r\n";
        if (n >= 1 && n <= channels) {
            ini += "SV_IP_Address=127.0.0.1\r\nSV_IP_Address_2=\r\nSV_Port=" + std::to_string(sim.Port(n)) +
                   "\r\nSV_Channel=1\r\nSV_Domain=1\r\n";
        } else {
            ini += "SV_IP_Address=\r\nSV_IP_Address_2=\r\n";
        }
    }
    return ini;
}

}  // namespace bench
