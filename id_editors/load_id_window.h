// The Load ID dialog (frmLoadID): the operator types an ID and the channel (and its protect
// partner, where it follows the channel's play) is asked to load it. The dialog only starts the
// job: the answers under request tag 5 to its own load load the clip and close the dialog, or
// tell that the ID does not exist, and the dialog stays open for another ID. Another asker's load
// under the same tag (a panel or gang drop, the QC view) leaves the dialog as it is. An answer
// that never comes is waited for kAnswerLimitMs; then the operator is told and the activity log
// says so.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "forms/forms.h"
#include "forms/forms_controls.h"
#include "platform/timer.h"
#include "spotbase/id_fields.h"

namespace qvx {

class Station;
struct ServerDomain;

class frmLoadID : public platform::Form, public IdFieldsOwner {
public:
    static constexpr int kAnswerLimitMs = 10000;

    explicit frmLoadID(Station& station);
    ~frmLoadID() override;

    IdEditorTitle title{*this};
    platform::Image Image9{*this, "Image9"};
    platform::Label lblLANGID{*this, "lblLANGID"};
    platform::TextBox txtID{*this, "txtID"};
    platform::CommandButton cmdOK{*this, "cmdOK"};
    platform::CommandButton cmdCancel{*this, "cmdCancel"};

    // The channel the dialog loads on (LoadIDChannel), set by the opener before Show.
    int channel = 0;

    void cmdOK_Click();
    void cmdCancel_Click();
    IdFieldRules FieldRules() const override;
    void RunOk() override { cmdOK_Click(); }
    void Close();
    // The window asked `ch` (its channel or its protect partner) to load at its OK and no answer
    // has come on it since: an answer on `ch` now is the one to this window's load.
    bool AwaitsLoadOn(int ch) const;

private:
    void Place(int width);
    void Form_Load();
    void Form_Activate(bool active);
    void SendLoad(int channel);
    void timeAnswer_Timer();
    const ServerDomain* DomainOf(int ch) const;

    Station& st_;
    int box_depth_ = 0;
    platform::Timer timeAnswer_;
    uint32_t answers_at_ok_ = 0;
    int64_t asked_ms_ = 0;
    // The channels the last OK asked, each with its count of answered loads at that moment.
    std::vector<std::pair<int, uint32_t>> asked_;
};

}  // namespace qvx
