// The ID information window (frmSpotInfo): one clip of a server domain, read from the clip's
// server through the channel the opener chose and shown field by field as the
// replies arrive; the operator's changes go back to the server with OK. On a domain of IDs longer
// than 8 characters the ID itself can be renamed: after a confirmation the rename conversation of the reply
// follow-up runs, writes the changed fields once the server has renamed the clip and closes the
// window; a name the server already has leaves it open with the old name back in txtID.
//
// An opener asks for a clip by one request value (IdConversations::AskSpotInfo: channel, ClipID8,
// long ID), which only the conversations hold; the window takes its own copy as it loads, so that
// what it sends at OK concerns the clip it shows whatever an opener asks later. A rename goes to the
// conversations as a request value holding all that its end writes (AskRename), so that a rename
// finishing after the window was opened on another clip writes its own clip. The replies fill
// the ID information (IdConversations::Information()), which its presenter (spot_info_presenter.h)
// draws on its controls while it is open.
//
// IdInformationEditor joins it to the station: the SpotBase view's double click opens it, and the
// reply follow-up closes it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "channel_views/channel_menu_roles.h"
#include "forms/forms.h"
#include "forms/forms_controls.h"
#include "server_link/id_conversations.h"
#include "spotbase/id_fields.h"
#include "spotbase/spot_info_presenter.h"
#include "server_link/link_roles.h"
#include "station/station_roles.h"
#include "station/station_subsystem.h"

namespace qvx {

class Station;

class frmSpotInfo : public platform::Form, public IdFieldsOwner {
public:
    explicit frmSpotInfo(Station& station);
    ~frmSpotInfo() override;

    IdEditorTitle title{*this};
    platform::Image Image9{*this, "Image9"};
    platform::Label lblLANGID{*this, "lblLANGID"};
    platform::TextBox txtID{*this, "txtID"};
    IdDescriptionControls description{*this};
    platform::Label lblLANGRD{*this, "lblLANGRD"};
    platform::Label lblRD{*this, "lblRD"};
    platform::Label lblLANGED{*this, "lblLANGED"};
    platform::Label lblED{*this, "lblED"};
    IdTimeRow times{*this};
    platform::Label lblLANGAT{*this, "lblLANGAT"};
    platform::Label lblAT{*this, "lblAT"};
    platform::Label lblLANGOWNER{*this, "lblLANGOWNER"};
    platform::Label lblOWNER{*this, "lblOWNER"};
    IdLongFieldControls long_fields{*this};
    platform::Label lblLANGARC{*this, "lblLANGARC"};
    platform::ComboBox cmbARC{*this, "cmbARC", platform::ComboStyle::DropdownList};
    platform::CommandButton cmdOK{*this, "cmdOK"};
    platform::CommandButton cmdCancel{*this, "cmdCancel"};
    KillDatePanel date;

    // Opened from a channel (SpotInfoFromChannel): the first activation shows it, then forgets.
    bool from_channel = false;
    bool Compact() const { return compact_; }

    IdFieldRules FieldRules() const override;
    void RunOk() override { cmdOK_Click(); }
    // The AFD choices of the clip's aspect, the clip's own value shown (the attribute chain's end).
    void FillAfd(bool four_three, std::string_view value);
    void cmdOK_Click();
    void cmdCancel_Click();
    // Closes the window (the reply follow-up's unload_spot_info, Cancel, the window's close box).
    void Close();

private:
    void Form_Load();
    void Form_Unload();
    const ServerDomain* Domain() const;

    void Layout(bool compact);

    Station& st_;
    SpotInfoPresenter presenter_;
    // The clip the window shows, as the opener asked for it when the window loaded.
    IdConversations::SpotInfoRequest clip_;
    bool compact_ = false;
    int box_depth_ = 0;
};

// The ID information editor's place in the station.
// Plays the channel panels' soft menu's SpotInfoWindow.
// Plays the ID conversations' SpotInfoWindowClosing: the rename's end closes the window.
// Plays the clip information follow-up's AfdChoiceView: the chain's AFD answer fills cmbARC.
class IdInformationEditor : public StationSubsystem,
                            public SpotInfoWindow,
                            public SpotBaseSpotInfo,
                            public SpotInfoWindowClosing,
                            public AfdChoiceView {
public:
    IdInformationEditor() = default;
    ~IdInformationEditor() override;
    void Attach(Station& st) override;

    // Shows the window for the clip the opener asked (IdConversations::SpotInfoAsked; a window
    // already open reads the clip again). `from_channel`: a channel opened it, and its
    // first activation shows the server views' picture rather than the catalogue's.
    void ShowSpotInfo(bool from_channel = false);
    // The soft menu's Info entry: the clip it asked for.
    void ShowSpotInfoOf(int) override { ShowSpotInfo(true); }
    // The SpotBase's double-click on a clip.
    void ShowSpotInfoFromSpotBase() override { ShowSpotInfo(); }
    void UnloadSpotInfo() override {
        if (window_) window_->Close();
    }
    void FillAfdCombo(bool four_three, std::string_view afd_value) override {
        if (window_ && window_->Loaded()) window_->FillAfd(four_three, afd_value);
    }
    frmSpotInfo* window() const { return window_.get(); }

private:
    Station* st_ = nullptr;
    std::unique_ptr<frmSpotInfo> window_;
};

}  // namespace qvx
