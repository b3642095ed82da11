// Planted breaches of timecode-text-arithmetic outside the old engine folders (3): captions read
// back as time codes, and a sum of a row's texts; and value forms the rule lets pass.
#include "list_views/planted_list_times.h"

void PlantedCaptions(qvx::VideoStandard vs, const Label& lblSOM, const Row* row, std::string& out) {
    const qvx::Timecode som = qvx::Timecode::FromText(vs, lblSOM.Caption());         // breach
    if (qvx::TimecodeOperand(vs, row->lblEOM.Caption()) < som) out = "";               // breach
}

void PlantedRowSum(qvx::VideoStandard vs, const PlantedRow& row, std::string& out) {
    out = qvx::CalcTimecode(vs, row.Start, row.Duration, qvx::TimecodeOp::Add);       // breach
}

void PlantedListValues(qvx::VideoStandard vs, PlantedClip& clip, const TextBox& txtSOM, const TimecodeLabel& lblDUR) {
    // The operator's typed text is the screen's edge; a shown value is read as the value.
    const qvx::Timecode typed = qvx::Timecode::FromTextFields(vs, txtSOM.Text());
    clip.EOM = qvx::CalcTimecodeWrap(vs, clip.SOM, clip.Duration, qvx::TimecodeOp::Add, true);
    Show(qvx::CalcTimecode(vs, clip.EOM, PlantedCueBack(), qvx::TimecodeOp::Subtract));
    if (qvx::CalcTimecodeWrap(vs, clip.EOM, typed, qvx::TimecodeOp::Subtract, true).FramesAt(vs) > 0) Show("");
    Show(qvx::CalcTimecode(vs, lblDUR.Value(), typed, qvx::TimecodeOp::Add).Text());
    // A caption's text shown again is no time code read back: Show(lblSOM.Caption()).
}
