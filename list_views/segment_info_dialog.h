// frmVDINFO, the segment information dialog: the small window, titled "ID Information", in which
// the operator edits one row of a list, a digitizing view's digitize list (13 columns: tape #,
// store room and bin too) or a segmenting view's virtual sub-clip list (10 columns, the short
// layout). It copies the row's cells into the ID editors' field family (spotbase/id_fields.h) by
// the domain of the view's channel; the two time-code boxes take only the time-code filter and the
// duration follows them; OK refuses an end not later than the start (message 512) and otherwise
// writes the fields back into the row and tells the view, which marks its list modified.
//
// One dialog at a time, shown without being modal; the opener fills the steering variables first.
// The view stays live behind it: the dialog keeps the row's ID, Start TC and End TC and finds the
// row again at OK when the list has been sorted meanwhile (refusing, with a message, when it is
// gone). It closes 500 ms after another station window becomes active, dropping any edit.
#pragma once

#include <string>

#include "list_views/segment_list_view.h"
#include "forms/forms.h"
#include "forms/forms_controls.h"
#include "platform/timer.h"
#include "spotbase/id_fields.h"

namespace qvx {

class Station;
struct ServerDomain;

// The steering variables an opener fills before showing the dialog.
struct SegmentInfoSteering {
    bool SegmentInfoDigitizing = false;   // a digitize row (else a segmenting view's row)
    int SegmentInfoView = 0;              // the view's slot: 1..8 digitizing, 1..12 segmenting
    int SegmentInfoChannel = 0;           // the server domain 0..8 of the view's channel
    int SegmentInfoColumn = 0;            // the grid column the operator was on
    int SegmentInfoRow = 0;               // the grid row being edited
};

// A view whose list rows the dialog edits.
class SegmentInfoHost {
public:
    virtual SegmentListView& SegmentInfoList() = 0;
    // OK has written the row: the view takes what it keeps of it (a digitizing view its next ID,
    // its header labels and the last kill date) and marks its list modified.
    virtual void SegmentInfoAccepted(const std::string& id, const std::string& description,
                                     const std::string& kill_date) = 0;

protected:
    ~SegmentInfoHost() = default;
};

inline constexpr int kSegmentInfoWidth = 6330;
inline constexpr int kSegmentInfoFullHeight = 4695;
inline constexpr int kSegmentInfoShortHeight = 4035;

class frmVDINFO : public platform::Form, public IdFieldsOwner {
public:
    frmVDINFO(Station& station, const SegmentInfoSteering& steering);
    ~frmVDINFO() override;

    IdEditorTitle title{*this};
    platform::Image Image9{*this, "Image9"};
    platform::Label lblLANGID{*this, "lblLANGID"};
    platform::TextBox txtID{*this, "txtID"};
    platform::Label lblLANGDESC{*this, "lblLANGDESC"};
    platform::TextBox txtDESC{*this, "txtDESC"};
    platform::Label lblLANGED{*this, "lblLANGED"};
    platform::Label lblED{*this, "lblED"};
    platform::Label lblLANGAG{*this, "lblLANGAG"};
    platform::ComboBox cmbAG{*this, "cmbAG"};
    platform::Label lblLANGTYPE{*this, "lblLANGTYPE"};
    platform::ComboBox cmbTYPE{*this, "cmbTYPE"};
    platform::Label lblLANGSOM{*this, "lblLANGSOM"};
    platform::TextBox txtSOM{*this, "txtSOM"};
    platform::Label lblLANGEOM{*this, "lblLANGEOM"};
    platform::TextBox txtEOM{*this, "txtEOM"};
    platform::Label lblLANGDUR{*this, "lblLANGDUR"};
    platform::Label lblDUR{*this, "lblDUR"};
    platform::Line Line1{*this, "Line1"};
    platform::Label lblLANGTAPE{*this, "lblLANGTAPE"};
    platform::TextBox txtTAPE{*this, "txtTAPE"};
    platform::Label lblLANGSR{*this, "lblLANGSR"};
    platform::TextBox txtSR{*this, "txtSR"};
    platform::Label lblLANGBIN{*this, "lblLANGBIN"};
    platform::TextBox txtBIN{*this, "txtBIN"};
    platform::CommandButton cmdOK{*this, "cmdOK"};
    platform::CommandButton cmdCancel{*this, "cmdCancel"};
    KillDatePanel date;
    platform::Timer timeSTART;
    platform::Timer timeEXIT;

    void cmdOK_Click();
    void cmdCancel_Click();
    void timeSTART_Timer();
    void timeEXIT_Timer();
    // The short layout of a segmenting row (no tape #, store room or bin).
    bool ShortLayout() const { return short_; }
    // The row OK would write now: the row it was opened for, found again by its ID, Start TC and
    // End TC when the list has moved; 0 when it is no longer in the list.
    int TargetRow();

    IdFieldRules FieldRules() const override;
    void RunOk() override { cmdOK_Click(); }

private:
    void Form_Load();
    void Layout(bool short_layout);
    void ShowTitle(bool active);
    void UpdateDuration();
    void WireTimecodeBox(platform::TextBox& box);
    void WireTapeField(platform::TextBox& box);
    void Warn(const std::string& text);
    void Close();
    SegmentInfoHost* Host() const;
    const ServerDomain* Domain() const;
    VideoStandard Standard() const;

    Station& st_;
    const SegmentInfoSteering& steer_;
    TimecodeBoxes timecodes_;
    bool short_ = false;
    int box_depth_ = 0;
    // The row as it was opened: its place and the cells that name it.
    int opened_row_ = 0;
    std::string opened_id_, opened_som_, opened_eom_;
};

}  // namespace qvx
