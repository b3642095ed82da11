// qvx-procamp-sim: serves the processing amplifiers of a station home, so that the station's TBX
// panel and settings can be tried without the units. Reads the sections "PROC 1" .. "PROC 16" of
// the home's QVX.INI and serves every unit whose PROC_IP_Address is the address given with
// --address (127.0.0.1 by default) on that address and its PROC_Port, answering to its
// PROC_DCN_Number. The station binds port 4750 on its own card address, so units on the same
// computer take loopback addresses of their own. Ctrl-C stops it.
#include "tools/unit_sim_program.h"

int main(int argc, char** argv) { return qvx::RunUnitSimProgram(argc, argv, qvx::ProcAmpSimProgram()); }
