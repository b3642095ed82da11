// frmCUE, the Fast Cue dialog: cues one server channel or one tape deck to a time code that the
// operator types or steps. It is a live tool: every key released in its field, every step of its
// four spinners and its two preset buttons (Home: where the unit stood when the dialog last became
// active; Clear: 00:00:00;00) cue the unit at once, so the unit follows the field as it is edited.
//
// One dialog serves the station; its target is the hand-over's CueTargetServer / CueTargetUnit,
// which every opener writes before it shows the dialog. Opening it again only changes the target;
// the dialog reads its label and times afresh whenever it becomes the active window, and stays
// open when another window becomes active.
//
// Every cue needs an Operator logged in. A server channel with the key lock on, or locked by
// another application, is refused with a message on each attempt; a recording channel or deck, or a
// deck with its station-side key lock on, gets nothing and no message.
#pragma once

#include <string>

#include "forms/forms.h"
#include "forms/forms_controls.h"
#include "panels/dialog_parts.h"
#include "panels/panel_link.h"

namespace qvx {

class ChannelPanels;
class Station;

inline constexpr int kTextFastCue = 705;

class frmCUE : public platform::Form {
public:
    frmCUE(Station& station, ChannelPanels& panels);

    // The cue itself, for the field's time code (SendFastCue).
    void SendFastCue();
    // Reads the target's label and time code again: the field and Home take its time code.
    void Reload();
    // The title-list picture shown now (3/4 server, 7/8 VTR).
    int TitlePicture() const { return title_picture_; }

    platform::PictureBox picFORM{*this, "picFORM"};
    platform::Image imgFORM{picFORM, "imgFORM"};
    platform::Label lblFORM{picFORM, "lblFORM"};
    platform::Image imgEXIT{picFORM, "imgEXIT"};

    platform::Label lblLabel{*this, "lblLabel"};
    platform::TextBox txtCUE{*this, "txtCUE", "00:00:00;00"};
    platform::ControlArray<platform::UpDown> UpDownSV{*this, "UpDownSV", 0, 3};
    platform::ControlArray<platform::Label> lblStep{*this, "lblStep", 0, 3};
    platform::Label lblHomeCap{*this, "lblHomeCap", "HOME"};
    platform::CommandButton cmdHOME{*this, "cmdHOME", "00:00:00;00"};
    platform::Label lblClearCap{*this, "lblClearCap", "CLEAR"};
    platform::CommandButton cmdCLEAR{*this, "cmdCLEAR", "00:00:00;00"};

    // Handlers (public so that tests can drive them as the operator would).
    void UpDownSV_Step(int index, bool up);
    void cmdHOME_Click();
    void cmdCLEAR_Click();

private:
    void Form_Load();
    void Form_Activate();
    void Form_Deactivate();
    bool TargetIsServer() const;
    int TargetUnit() const;
    void SendToDeck(int vtr);
    void SendToChannel(int channel);
    DialogTitleBar TitleBar() { return {picFORM, imgFORM, lblFORM, imgEXIT}; }

    Station& st_;
    ChannelPanels& panels_;
    const PanelLink& server_;
    TimecodeField field_;
    int title_picture_ = kTitleServerInactive;
    int own_box_depth_ = 0;
};

}  // namespace qvx
