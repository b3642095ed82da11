// The QC view's choice of a picon, its cue-play and the auto-rotation. Choosing a picon loads the
// clip that the picon's channel has loaded (its recording) on the QC channel, cues it
// Cue_Back_Time before the end of what is recorded so far and plays it from there, so that the
// operator watches the recording a little behind live; the rotation steps through the picons whose
// channels record and whose member boxes are checked, on its own, every QC_Rotate interval.
#pragma once

#include <string_view>

#include "forms/forms.h"
#include "forms/forms_controls.h"
#include "panels/panel_link.h"
#include "platform/timer.h"

namespace qvx {

inline constexpr int kQcCuePlayMs = 250;
inline constexpr int kQcShortRecording = 300;   // frames: a recording this short is only loaded

class Station;

// What the choice and the rotation ask of the view they stand on.
class QcRotationHost {
public:
    // The channel picon 1..32 shows; 0 for a hidden picon.
    virtual int PiconChannel(int picon) const = 0;
    // Whether picon 1..32's member box is checked.
    virtual bool PiconIsMember(int picon) = 0;
    // The QC channel takes a command: its key lock is off and it answers.
    virtual bool QcTakesCommands() const = 0;
    // One block to the QC channel, with its request tag.
    virtual void SendToQc(std::string_view block, int tag) = 0;

protected:
    ~QcRotationHost() = default;
};

class QcRotation {
public:
    QcRotation(platform::Form& form, Station& station, const PanelLink& server, QcRotationHost& host);

    // WatchedChannel: the channel of the picon chosen last, by hand or by rotation.
    int WatchedChannel() const { return watched_channel_; }
    // RotatePosition: the picon of the last rotation step (0 as the view opens).
    int RotatePosition() const { return rotate_position_; }

    platform::CheckBox chkAuto0;
    platform::Label lblAutoRotate;

    // timeAutoRotate: one rotation step every QC_Rotate interval while the box is checked (1 ms
    // once the box is toggled, for a step at once).
    platform::Timer timeAutoRotate;
    // timeCuePlay: the cue 250 ms after a choice's load and the play 250 ms after the cue, as the
    // server takes them in turn.
    platform::Timer timeCuePlay;

    // Choose picon 1..32 (every picon control's click).
    void lblPiconSV_Click(int picon) { Pick(picon, false); }
    // A press on a picon stops the rotation.
    void Picon_MouseDown(int picon);
    void chkAuto_Click(int index);
    void timeAutoRotate_Timer();
    void timeCuePlay_Timer();

    // The member box and its caption along the panel's lower edge.
    void Style();
    // The interval of the rotation from the station's QC_Rotate, as the view opens.
    void Load();
    void Stop();

private:
    // Loads the picon's clip on the QC channel and starts the cue-play; the rotation's picks read
    // the operator's level without asking.
    void Pick(int picon, bool by_rotation);
    void Send(std::string_view block, int tag = 0) { host_.SendToQc(block, tag); }

    Station& station_;
    const PanelLink& server_;
    QcRotationHost& host_;
    int watched_channel_ = 0;
    // CuePlayStep: 0, the next cue-play tick sends the cue; 1, it sends play.
    int CuePlayStep = 0;
    int rotate_position_ = 0;
};

}  // namespace qvx
