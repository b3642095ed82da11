#pragma once
// The home folder of a bench station whose server channels 1..`channels` are the simulator's: a
// folder of its own under /tmp holding the QVX.INI that names them (the other channels of the 96
// have no server), the services with message boxes answered with their default, and the station
// made on it with no fixed ports. The bench removes the folder when it is done.

#include <stdlib.h>

#include <fstream>
#include <memory>
#include <string>

#include "platform/event_loop.h"
#include "platform/services.h"
#include "station/station.h"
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

class SimStationHome {
public:
    // `name` names the folder.
    SimStationHome(const std::string& name, const qvx::VideoServerSim& sim, int channels) {
        std::string folder = "/tmp/qvx_" + name + "_XXXXXX";
        home = ::mkdtemp(folder.data());
        services.SetFolders(home, home + "/logs");
        services.SetOnBox([](const platform::MessageBoxRequest& box) { return box.DefaultAnswer(); });
        std::ofstream(home + "/QVX.INI", std::ios::binary) << SimChannelsIni(sim, channels);
    }
    SimStationHome(const SimStationHome&) = delete;
    SimStationHome& operator=(const SimStationHome&) = delete;

    std::unique_ptr<qvx::Station> MakeStation(platform::EventLoop& loop) {
        qvx::StationOptions options;
        options.hash_cost = qvx::PasswordHashCost::Minimum();
        options.ports = qvx::StationPorts{0, 0, 0, 0, 0};
        return std::make_unique<qvx::Station>(loop, services, desktop, home, options);
    }

    std::string home;
    platform::TestServices services;
    platform::Desktop desktop;
};

}  // namespace bench
