// qvx-converter-sim: serves the converters of a station home on loopback, so that the station's
// converter panel can be tried without the units. Reads the sections "KV2 1" .. "KV2 16" of the
// home's QVX.INI and serves every unit whose KV2_IP_Address is 127.0.0.1 (or localhost): commands
// on its KV2_Port, the display stream on the port above, answering to its KV2_DCN_Number. The
// station binds local port 4750 on its network card, so units on the same computer need other
// ports. Ctrl-C stops it.
#include <memory>
#include <string>

#include "tools/converter_sim.h"
#include "tools/unit_sim_program.h"

int main(int argc, char** argv) {
    qvx::UnitSimProgram program;
    program.name = "qvx-converter-sim";
    program.section = "KV2";
    program.default_dcn = "4B562002";
    program.start = [](platform::EventLoop& loop, const std::array<uint8_t, 4>& dcn, const std::string& label, int port) {
        auto sim = std::make_shared<qvx::ConverterSim>(loop, dcn);
        if (!label.empty()) sim->SetTitle("KV-2 " + label);
        qvx::UnitSimServing serving;
        (void)port;
        if (const auto st = sim->Listen("127.0.0.1"); !st) {
            serving.error = st.Description();
            return serving;
        }
        serving.where = "4750, display on 4751";
        serving.unit = std::move(sim);
        return serving;
    };
    return qvx::RunUnitSimProgram(argc, argv, program);
}
