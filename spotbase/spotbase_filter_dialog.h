// The VozavIvav filter settings: the editor of the eight saved filters of the SpotBase view (a name
// and eight rows of column and pattern each). "Apply And Save" checks the rows, stores them in the
// settings, writes QVX.INI, renames the "By Filter" entries of the tree and refreshes the grid;
// "Cancel", or another window becoming active, closes it and keeps nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "forms/forms.h"
#include "forms/forms_controls.h"

namespace qvx {

class Station;
class SpotBase;

class frmSetSBFilter : public platform::Form {
public:
    frmSetSBFilter(Station& station, SpotBase& spotbase);
    ~frmSetSBFilter() override;

    platform::TabStrip SSTab2{*this, "SSTab2", 8};
    platform::ControlArray<platform::Frame> fraFilter{SSTab2, "fraFilter", 1, 8};
    platform::ControlArray<platform::TextBox> txtName{SSTab2, "txtName", 1, 8};
    platform::ControlArray<platform::Label> lblNAME{SSTab2, "lblNAME", 0, 7};
    platform::CommandButton cmdOK{*this, "cmdOK"};
    platform::CommandButton cmdCancel{*this, "cmdCancel"};

    // Row r (1..8) of filter f (1..8): the column drop-down (cmbCOL<f>(r)), the pattern box
    // (txtFIL<f>(r)) and their labels.
    platform::ComboBox& cmbCOL(int filter, int row);
    platform::TextBox& txtFIL(int filter, int row);

    void cmdOK_Click();
    void cmdCancel_Click();

private:
    void Form_Load();
    void cmbCOL_Click(int filter, int row);
    void Close();

    Station& st_;
    SpotBase& sb_;
    std::vector<std::unique_ptr<platform::ControlArray<platform::ComboBox>>> cmb_;   // [filter - 1]
    std::vector<std::unique_ptr<platform::ControlArray<platform::TextBox>>> fil_;
    std::vector<std::unique_ptr<platform::ControlArray<platform::Label>>> lbl_col_;
    std::vector<std::unique_ptr<platform::ControlArray<platform::Label>>> lbl_fil_;
    bool closing_ = false;
    bool asking_ = false;   // a refusal is on show: the dialog stays while its box is open
};

}  // namespace qvx
