// The Add ID window (frmAddID): prepares a record channel's next recording under a new clip ID
// (ID, description, agency, type, kill date, duration or an open-ended or loop recording, the
// time-code source with its preset, the aspect, four user fields, department and title). OK
// checks the entries in order, stores them in the channel's Add ID tables and sends the first
// request of the creation under request tag 3 to the channel and, where record protection
// covers the server view, to its protect partner. The answers carry the creation on, start the
// firmware notice and close the window.
//
// The open-ended and loop toggles are the window's own until OK: the channel's tables, which a
// creation already under way reads, change only then; and OK is refused while a creation this
// window started on the channel has not ended.
#pragma once

#include <memory>
#include <string>

#include "forms/forms.h"
#include "forms/forms_controls.h"
#include "platform/timer.h"
#include "spotbase/id_fields.h"

namespace qvx {

class Station;
struct ServerDomain;
struct AddIdMemory;

class frmAddID : public platform::Form, public IdFieldsOwner {
public:
    frmAddID(Station& station, AddIdMemory& memory);
    ~frmAddID() override;

    IdEditorTitle title{*this};
    platform::Image Image9{*this, "Image9"};
    platform::Label lblLANGID{*this, "lblLANGID"};
    platform::TextBox txtID{*this, "txtID"};
    IdDescriptionControls description{*this};
    platform::Label lblLANGED{*this, "lblLANGED"};
    platform::Label lblED{*this, "lblED"};
    platform::Label lblLANGDUR{*this, "lblLANGDUR"};
    platform::ComboBox cmbDUR{*this, "cmbDUR"};
    platform::Image imgOE{*this, "imgOE"};
    platform::Label lblLANGOE{*this, "lblLANGOE"};
    platform::Image imgLOOP{*this, "imgLOOP"};
    platform::Label lblLANGLOOP{*this, "lblLANGLOOP"};
    platform::Label lblLANGTimeCode{*this, "lblLANGTimeCode"};
    platform::ComboBox cmbTC{*this, "cmbTC", platform::ComboStyle::DropdownList};
    platform::Label lblPreset{*this, "lblPreset"};
    platform::TextBox txtPreset{*this, "txtPreset"};
    platform::CheckBox chk169{*this, "chk169"};
    platform::Label lbl169{*this, "lbl169"};
    platform::CheckBox chk43{*this, "chk43"};
    platform::Label lbl43{*this, "lbl43"};
    IdLongFieldControls long_fields{*this};
    RecordNoticeBox notice{*this};
    platform::CommandButton cmdOK{*this, "cmdOK"};
    platform::CommandButton cmdCancel{*this, "cmdCancel"};
    KillDatePanel date;

    // The channel the window works on (AddIDChannel), set by the opener before Show.
    int channel = 0;

    void cmdOK_Click();
    void cmdCancel_Click();
    void ToggleOpenEnded();
    void ToggleLoop();
    bool OpenEnded() const { return open_ended_; }
    bool Loop() const { return loop_; }
    bool Compact() const { return compact_; }
    // This opening's OK set a recording going on its channel: its set-up's answers are this
    // opening's (the notice, the closing at its end); a window opened afresh awaits none.
    bool AwaitsItsSetUp() const { return awaits_set_up_; }
    // The firmware notice: started by the answers once the server took the ID.
    void StartFirmwareNotice();
    // ... and stopped when the server refuses the creation: the notice hides, the arrow is back.
    void StopFirmwareNotice();
    void timeFirm_Timer();
    platform::Timer& timeFirm() { return timeFirm_; }
    IdFieldRules FieldRules() const override;
    void RunOk() override { cmdOK_Click(); }
    void Close();

private:
    void Form_Load();
    void Layout(bool compact);
    void ShowToggles();
    void Warn(const std::string& text);
    bool LookupReachesServer(int ch, const std::string& long_id);
    bool StartCreation(int ch, const std::string& id, int main_domain);
    const ServerDomain* DomainOf(int ch) const;

    Station& st_;
    AddIdMemory& memory_;
    TimecodeBoxes timecodes_;
    platform::Timer timeFirm_;
    int box_depth_ = 0;
    bool open_ended_ = false;
    bool loop_ = false;
    bool compact_ = false;
    bool awaits_set_up_ = false;
};

}  // namespace qvx
