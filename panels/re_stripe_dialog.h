// frmReStripe, the Re-Stripe dialog: gives the clip loaded on one server channel a new start time
// code (SOM). The operator types the new SOM, or ("Current Frame") the time code the frame at the
// channel's current position should carry, from which the dialog works out the SOM. "Goto" cues
// the channel to the typed time code.
//
// One dialog serves the station; its channel is the hand-over's ReStripeChannel, set by the
// opener. It closes as soon as another window becomes active (a box of its own does not count),
// so every opening starts afresh: the field shows the clip's SOM and the drop-frame boxes follow
// the clip's rate (drop frame only for a 29.97 clip; 25- and 24-frame clips never count drop
// frame, and their boxes are greyed).
//
// Re-Stripe and Goto pass the panel's checks (the command guard, a channel locked by another
// application, the Operator privilege). With no clip loaded the re-stripe sends nothing. On a
// channel that is not recording the server cues the clip to its first frame after a re-stripe,
// so the operator is asked first.
#pragma once

#include <string>

#include "forms/forms.h"
#include "forms/forms_controls.h"
#include "panels/dialog_parts.h"
#include "panels/panel_link.h"

namespace qvx {

class ChannelPanels;
class Station;

inline constexpr int kTextReStripe = 784;

class frmReStripe : public platform::Form {
public:
    frmReStripe(Station& station, ChannelPanels& panels);

    int TitlePicture() const { return title_picture_; }

    platform::PictureBox picFORM{*this, "picFORM"};
    platform::Image imgFORM{picFORM, "imgFORM"};
    platform::Label lblFORM{picFORM, "lblFORM"};
    platform::Image imgEXIT{picFORM, "imgEXIT"};

    platform::Label Label1{*this, "Label1", "ID:"};
    platform::Label lblID{*this, "lblID"};
    platform::TextBox txtSOM{*this, "txtSOM", "00:00:00;00"};
    platform::CheckBox chkSom{*this, "chkSom", "SOM"};
    platform::CheckBox chkCur{*this, "chkCur", "Current Frame"};
    platform::CheckBox chkDF{*this, "chkDF", "Drop Frame"};
    platform::CheckBox chkNDF{*this, "chkNDF", "Non-Drop Frame"};
    platform::CommandButton cmdReStripe{*this, "cmdReStripe", "Re-Stripe"};
    platform::CommandButton cmdGoTo{*this, "cmdGoTo", "Goto"};
    platform::CommandButton cmdDone{*this, "cmdDone", "Done"};

    // Handlers (public so that tests can drive them as the operator would).
    void cmdReStripe_Click();
    void cmdGoTo_Click();

private:
    void Form_Load();
    void Form_Activate();
    void Form_Deactivate();
    int Channel() const;
    DialogTitleBar TitleBar() { return {picFORM, imgFORM, lblFORM, imgEXIT}; }

    Station& st_;
    ChannelPanels& panels_;
    const PanelLink& server_;
    TimecodeField field_;
    int title_picture_ = kTitleServerInactive;
    int own_box_depth_ = 0;
    // The clip the dialog was opened for: its start fills the field.
    LoadedClipNote opened_for_;
    bool set_up_ = false;
};

}  // namespace qvx
