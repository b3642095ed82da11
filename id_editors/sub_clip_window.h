// The Create Subclip window (frmSubClip): a new clip that stands for the stretch of the clip
// loaded on a channel between its marks. OK checks the entries, takes the sub-clip road (one
// creation at a time, shared with the fast sub-clip tool and the segmenting batch: a creation
// under way refuses this one with a message), writes the road's variables and queues the first
// request under tag 6; the answers carry the creation on and close the window. A road that has
// no end within its bound is given up with a message and a log line.
#pragma once

#include <cstdint>
#include <string>

#include "core/timecode.h"
#include "forms/forms.h"
#include "forms/forms_controls.h"
#include "platform/timer.h"
#include "spotbase/id_fields.h"

namespace qvx {

// Who the sub-clip window is on the sub-clip road.
inline constexpr const char* kSubClipWindowRequester = "the sub-clip window";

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
    void ShowTitle(bool active);
    // Takes the opening the opener left (IdConversations::OfferSubClipOpening): the channel, the
    // parent and the marks this window makes its sub clip of, from now on its own. A window
    // already open takes a new opening this way and keeps what the operator typed, fitted to
    // the new channel's domain (FitToDomain).
    void TakeOpening();
    // The creation under way on the sub-clip road is the one this window's OK started: its end
    // closes the window, another requester's leaves it open.
    bool OwnsCreation() const;

private:
    void Form_Load();
    void Layout(bool compact);
    // The ID and description lengths, the agency and type lists and the layout of the channel's
    // domain; what is typed stays, cut to the lengths.
    void FitToDomain();
    void Warn(const std::string& text);
    void timeRoad_Timer();
    const ServerDomain* Domain() const;

    Station& st_;
    platform::Timer timeRoad_;
    bool compact_ = false;
    bool waiting_ = false;
    // The channel, parent and points the window was opened for, kept as its own: OK makes the
    // sub clip of them, whatever another requester has written to the road's variables since.
    int channel_ = 0;
    std::string parent_id_;
    Timecode shown_som_ = Timecode::Blank(VideoStandard::Ntsc);
    Timecode shown_eom_ = Timecode::Blank(VideoStandard::Ntsc);
};

}  // namespace qvx
