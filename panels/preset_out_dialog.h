// frmPresetOut, the Preset Out dialog: sets a new out point for a recording that runs on a server
// channel. The operator types the time of day at which the recording is to end; "Set" sends it to
// the channel, and to its protect partner when the partner records too and the channel's record
// protection follows the server view, then closes the dialog.
//
// One dialog serves the station; its channel is the hand-over's PresetOutChannel, which the soft
// menu's Preset entry sets (it opens the dialog only while the channel records). The dialog opens
// with 00:00:00;00 and closes as soon as another window becomes active (a box of its own does not
// count). "Set" passes the panel's checks (the command guard, a channel locked by another
// application, the Operator privilege) and refuses a recording that has ended meanwhile.
#pragma once

#include <string>

#include "forms/forms.h"
#include "forms/forms_controls.h"
#include "panels/dialog_parts.h"
#include "panels/panel_link.h"

namespace qvx {

class ChannelPanels;
class Station;

class frmPresetOut : public platform::Form {
public:
    frmPresetOut(Station& station, ChannelPanels& panels);

    int TitlePicture() const { return title_picture_; }

    platform::PictureBox picFORM{*this, "picFORM"};
    platform::Image imgFORM{picFORM, "imgFORM"};
    platform::Label lblFORM{picFORM, "lblFORM", "Preset Out"};
    platform::Image imgEXIT{picFORM, "imgEXIT"};

    platform::Label Label1{*this, "Label1", "New Preset Out ( Time of Day )"};
    platform::TextBox txtEOM{*this, "txtEOM", "00:00:00;00"};
    platform::Label Label2{*this, "Label2", "ID:"};
    platform::Label lblID{*this, "lblID"};
    platform::CommandButton cmdReStripe{*this, "cmdReStripe", "Set"};
    platform::CommandButton cmdDone{*this, "cmdDone", "Cancel"};

    // Handlers (public so that tests can drive them as the operator would).
    void cmdReStripe_Click();

private:
    void Form_Activate();
    void Form_Deactivate();
    void SetOutPoint();
    int Channel() const;
    DialogTitleBar TitleBar() { return {picFORM, imgFORM, lblFORM, imgEXIT}; }

    Station& st_;
    ChannelPanels& panels_;
    const PanelLink& server_;
    TimecodeField field_;
    int title_picture_ = kTitleServerInactive;
    int own_box_depth_ = 0;
    // The recording the dialog was opened for.
    LoadedClipNote opened_for_;
};

}  // namespace qvx
