// qvx-procamp-sim: serves the processing amplifiers of a station home on loopback, so that the
// station's TBX panel and settings can be tried without the units. Reads the sections "PROC 1" ..
// "PROC 16" of the home's QVX.INI and serves every unit whose PROC_IP_Address is 127.0.0.1 (or
// localhost) on its PROC_Port, answering to its PROC_DCN_Number. The station binds local port 4750
// on its network card, so units on the same computer need other ports. Ctrl-C stops it.
#include <memory>
#include <string>

#include "tools/procamp_sim.h"
#include "tools/unit_sim_program.h"

int main(int argc, char** argv) {
    qvx::UnitSimProgram program;
    program.name = "qvx-procamp-sim";
    program.section = "PROC";
    program.default_dcn = "5057201C";
    program.start = [](platform::EventLoop& loop, const std::array<uint8_t, 4>& dcn, const std::string& label, int port) {
        auto sim = std::make_shared<qvx::ProcAmpSim>(loop, dcn);
        if (!label.empty()) sim->SetTitle("TBX-510 " + label);
        qvx::UnitSimServing serving;
        if (const auto st = sim->Listen("127.0.0.1", port); !st) {
            serving.error = st.Description();
            return serving;
        }
        serving.where = std::to_string(sim->Port());
        serving.unit = std::move(sim);
        return serving;
    };
    return qvx::RunUnitSimProgram(argc, argv, program);
}
