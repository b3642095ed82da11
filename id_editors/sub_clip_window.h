// The Create Subclip window (frmSubClip): a new clip that stands for the stretch of the clip
// loaded on a channel between its marks. OK checks the entries, takes the sub-clip road (one
// creation at a time, shared with the fast sub-clip tool and the segmenting batch: a creation
// under way refuses this one with a message), writes the road's variables and queues the first
// request under tag 6; the answers carry the creation on and close the window. A road that has
// no end within its bound is given up with a message and a log line.
#pragma once

#include <cstdint>

#include "core/timecode.h"
#include "forms/forms.h"
#include "forms/forms_controls.h"
#include "platform/timer.h"
#include "spotbase/id_fields.h"

namespace qvx {

class Station;
struct ServerDomain;

class frmSubClip : public platform::Form, public IdFieldsOwner {
public:
    explicit frmSubClip(Station& station);
    ~frmSubClip() override;

    IdEditorTitle title{*this};
    platform::Image Image9{*this, "Image9"};
    platform::Label lblLANGID{*this, "lblLANGID"};
    platform::TextBox txtID{*this, "txtID"};
    platform::Label lblLANGPAR{*this, "lblLANGPAR"};
    platform::Label lblPAR{*this, "lblPAR"};
    IdDescriptionControls description{*this};
    platform::Label lblLANGED{*this, "lblLANGED"};
    platform::Label lblED{*this, "lblED"};
    IdTimeRow times{*this};
    IdLongFieldControls long_fields{*this};
    platform::CommandButton cmdOK{*this, "cmdOK"};
    platform::CommandButton cmdCancel{*this, "cmdCancel"};
    KillDatePanel date;

    void cmdOK_Click();
    void cmdCancel_Click();
    bool Compact() const { return compact_; }
    IdFieldRules FieldRules() const override;
    void RunOk() override { cmdOK_Click(); }
    void Close();
    // The title follows the road's channel (a second opening while open changes only that).
    void ShowTitle(bool active);

private:
    void Form_Load();
    void Layout(bool compact);
    void Warn(const std::string& text);
    void timeRoad_Timer();
    const ServerDomain* Domain() const;

    Station& st_;
    platform::Timer timeRoad_;
    bool compact_ = false;
    bool waiting_ = false;
    // The start and end the times row shows, kept beside their captions: OK takes the sub clip's
    // points from what the window shows (the conversation's own may have moved on since).
    Timecode shown_som_ = Timecode::Blank(VideoStandard::Ntsc);
    Timecode shown_eom_ = Timecode::Blank(VideoStandard::Ntsc);
};

}  // namespace qvx
