/*
 * Copies changed ID information into the open window's controls: each notice is matched against
 * the known fields, and every match has its current text routed to the one control that shows it.
 */
#include "spotbase/spot_info_presenter.h"

#include "spotbase/spot_info_window.h"

namespace qvx {

void SpotInfoPresenter::IdInformationChanged(IdInformationField what) {
    const IdInformationState& s = source_.State();
    // One notice may name several fields; a field it leaves out keeps its control as it is, with
    // whatever the operator has typed there.
    for (IdInformationField field : kIdInformationFields)
        if (Names(what, field)) Draw(field, s.Text(field));
}

void SpotInfoPresenter::Draw(IdInformationField field, const std::string& text) {
    frmSpotInfo& w = window_;
    using F = IdInformationField;
    switch (field) {
        case F::Agency: w.description.cmbAG.SetText(text); return;
        case F::Type: w.description.cmbTYPE.SetText(text); return;
        case F::Description: w.description.txtDESC.SetText(text); return;
        // cmdOK_Click reads this caption back and compares it with the kill date read from the
        // server, so it must hold the date alone.
        case F::KillDate: w.lblED.SetCaption(text); return;
        case F::RecordDate: w.lblRD.SetCaption(text); return;
        case F::Som: w.times.lblSOM.SetCaption(text); return;
        case F::Eom: w.times.lblEOM.SetCaption(text); return;
        case F::Duration: w.times.lblDUR.SetCaption(text); return;
        case F::Relation: {
            // The relation and protection come as lines ended by CR; the label breaks at each.
            std::string lines = text;
            // Replaced one for one, so "A\rB" becomes "A\nB" at the same length.
            for (char& ch : lines)
                if (ch == '\r') ch = '\n';
            w.lblAT.SetCaption(lines);
            return;
        }
        case F::Id: w.txtID.SetText(text); return;
        case F::Owner: w.lblOWNER.SetCaption(text); return;
        case F::Department: w.long_fields.txtDepartment.SetText(text); return;
        case F::Title: w.long_fields.txtTitle.SetText(text); return;
        case F::UserField1: w.long_fields.txtFIELD(1).SetText(text); return;
        case F::UserField2: w.long_fields.txtFIELD(2).SetText(text); return;
        case F::UserField3: w.long_fields.txtFIELD(3).SetText(text); return;
        case F::UserField4: w.long_fields.txtFIELD(4).SetText(text); return;
        // A field without a case above is passed over silently.
        default: return;
    }
}

}  // namespace qvx
