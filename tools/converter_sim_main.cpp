// qvx-converter-sim: serves the converters of a station home, so that the station's converter
// panel can be tried without the units. Reads the sections "KV2 1" .. "KV2 16" of the home's
// QVX.INI and serves the unit whose KV2_IP_Address is the address given with --address
// (127.0.0.1 by default) on that address, as every unit does: commands on port 4750, the display
// stream on 4751, answering to its KV2_DCN_Number (KV2_Port is not used). The station binds port
// 4750 on its own card address, so each converter on the same computer takes a loopback address
// of its own. Ctrl-C stops it.
#include "tools/unit_sim_program.h"

int main(int argc, char** argv) { return qvx::RunUnitSimProgram(argc, argv, qvx::ConverterSimProgram()); }
