/*
 * Gives the text name of a control, spelled exactly like its enumerator, through a single switch
 * without any state.
 */
#include "channel_views/view_controls.h"

namespace qvx {

// The result is a string literal: it is never null, stays valid for the whole run and must not be
// freed. The name carries no array index, so lblTC 1 and lblTC 4 both give "lblTC", and a caller
// that must tell them apart adds the index itself.
const char* ViewControlName(ViewControl control) {
    // There is no default label, so a compiler that warns about unhandled enumerators can point at
    // a control added to the enum without a case here. A new control needs its case in this switch
    // as well as its entry in the enum.
    switch (control) {
        case ViewControl::btStop: return "btStop";
        case ViewControl::btRew: return "btRew";
        case ViewControl::btFF: return "btFF";
        case ViewControl::btRec: return "btRec";
        case ViewControl::btPlay: return "btPlay";
        case ViewControl::btSH: return "btSH";
        case ViewControl::btJog: return "btJog";
        case ViewControl::btVar: return "btVar";
        case ViewControl::btPause: return "btPause";
        case ViewControl::btLoop: return "btLoop";
        case ViewControl::imgSLL: return "imgSLL";
        case ViewControl::imgSLM: return "imgSLM";
        case ViewControl::imgSLR: return "imgSLR";
        case ViewControl::shServo: return "shServo";
        case ViewControl::lblEE: return "lblEE";
        case ViewControl::imgTWOCH: return "imgTWOCH";
        case ViewControl::cmdFADER: return "cmdFADER";
        case ViewControl::imgFADER: return "imgFADER";
        case ViewControl::picMeter: return "picMeter";
        case ViewControl::lblTC: return "lblTC";
        case ViewControl::lblDurRem: return "lblDurRem";
        case ViewControl::lblID: return "lblID";
        case ViewControl::lblDes: return "lblDes";
        case ViewControl::lblSom: return "lblSom";
        case ViewControl::lblEom: return "lblEom";
        case ViewControl::lblDur: return "lblDur";
        case ViewControl::lblDF: return "lblDF";
        case ViewControl::lblMarkIn: return "lblMarkIn";
        case ViewControl::lblMarkOut: return "lblMarkOut";
        case ViewControl::lblSubSOM: return "lblSubSOM";
        case ViewControl::lblSubEOM: return "lblSubEOM";
        case ViewControl::shProtect: return "shProtect";
        case ViewControl::btPlRev: return "btPlRev";
        case ViewControl::timePLREV: return "timePLREV";
        case ViewControl::lblPiconTC: return "lblPiconTC";
        case ViewControl::lblPiconID: return "lblPiconID";
        case ViewControl::picPiconMeter: return "picPiconMeter";
        case ViewControl::picPicon: return "picPicon";
        case ViewControl::lblPiconStat: return "lblPiconStat";
        case ViewControl::lblPercent: return "lblPercent";
        case ViewControl::progBar: return "progBar";
        case ViewControl::lblUsed: return "lblUsed";
        case ViewControl::lblFree: return "lblFree";
        case ViewControl::lblCapacity: return "lblCapacity";
        case ViewControl::lblA: return "lblA";
        case ViewControl::lblB: return "lblB";
        case ViewControl::cmbA: return "cmbA";
        case ViewControl::cmbB: return "cmbB";
        case ViewControl::lblSPACE: return "lblSPACE";
    }
    // Reached when no case matches, such as a number cast to ViewControl that has no enumerator.
    // Returning a text here keeps the function from running off its end, which would be undefined
    // behaviour.
    return "?";
}

}  // namespace qvx
