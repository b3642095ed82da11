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
    // The window asked `ch` (its channel or its protect partner) to load `id` at its OK and that
    // load has not been answered: an answer on `ch` for `id` is the one to this window's load.
    bool AwaitsLoadOn(int ch, const std::string& id) const;
    // The answers to the loads (LoadAnswers, through the ID editors): the lookup of a long ID asked
    // names the clip's ClipID8, by which the load goes on; the load of `id` on `ch` was answered.
    void LoadIdLookedUp(int ch, const std::string& long_id, const std::string& id8);
    void LoadWaitEnded(int ch, const std::string& id);

private:
    void Place(int width);
    void Form_Load();
    void Form_Activate(bool active);
    void SendLoad(int channel);
    bool LoadReachesServer(int channel) const;
    void timeAnswer_Timer();
    const ServerDomain* DomainOf(int ch) const;

    Station& st_;
    int box_depth_ = 0;
    platform::Timer timeAnswer_;
    int64_t asked_ms_ = 0;
    // The loads the last OK asked: the window's channel first, then its protect partner; each by
    // the ID its answers carry and the ID as the operator asked it.
    struct AskedLoad {
        int channel = 0;
        std::string id;
        std::string asked_as;
        bool answered = false;
    };
    std::vector<AskedLoad> asked_;
    const AskedLoad* OwnLoad() const;
};

}  // namespace qvx
