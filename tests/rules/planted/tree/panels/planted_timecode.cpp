// Planted breaches of timecode-text-arithmetic (5), and value arithmetic the rule lets pass.
#include "core/timecode.h"

void PlantedText(qvx::VideoStandard vs, const std::string& a, const std::string& b, std::string& out) {
    out = qvx::CalcTimecode(vs, a, b, qvx::TimecodeOp::Add);                          // breach
    const std::string end = CalcTimecodeWrap(vs, a, "24:00:00;00", qvx::TimecodeOp::Subtract, false);  // breach
    if (qvx::TimecodeToFrames(vs, a) < 10) out = end;                                 // breach
    out = qvx::FramesToTimecode(vs, 25);                                              // breach
    out = ReadTimecodeFields(b).hours > 23 ? a : b;                                   // breach
}

void PlantedValues(qvx::VideoStandard vs, const qvx::Timecode& now, const std::string& back, const Label& eom) {
    Show(qvx::CalcTimecode(vs, now, qvx::TimecodeOperand(vs, back), qvx::TimecodeOp::Subtract));
    Show(qvx::CalcTimecode(vs, eom.Value(), now, qvx::TimecodeOp::Add));
    const qvx::Timecode into = qvx::CalcTimecodeWrap(vs, now, now, qvx::TimecodeOp::Subtract, true);
    Show(qvx::CalcTimecodeWrap(vs, now, qvx::Timecode::Day(vs), qvx::TimecodeOp::Subtract, false).Text());
    if (qvx::CalcTimecode(vs, now, now, qvx::TimecodeOp::Add).Frames() > 0) Show("");
    // A comment's CalcTimecode(vs, a, b) and TimecodeToFrames(vs, a) pass.
    Show("TimecodeToFrames(vs, a)");
}
