// frmQC: the QC view. Its left part is a channel panel of the QC channel, station channel 0 (time
// code, loaded clip, marks, transport buttons, knob, soft menu, lamps, meters and progress bar);
// beside and below it up to 32 picons, small tiles that each show one server channel (label,
// loaded ID, status, time code, next-event countdown, meter and auto-rotate member box).
//
// Choosing a picon loads the clip that the picon's channel has loaded (its recording) on the QC
// channel, cues it Cue_Back_Time before the end of what is recorded so far and plays it from there,
// so that the operator watches the recording a little behind live; auto-rotation steps through the
// recording members on its own. A watchdog marks channels that went silent ("NO COMM.") and those
// whose time code stands still while they play or record ("KRT FAULT"), and the picon whose clip
// is on the QC channel.
//
// Everything the view sends goes to the QC channel through the link's queue; picks, drops and
// the panel's controls first check the QC channel's key lock, that it answers and the operator's
// level. QCViewPresenter draws what the replies bring on the view through ViewControls; the view
// itself follows the change notices of the QC channel and the picons' channels for what it draws
// of them together (the lamps, the progress bar, the picon whose clip the QC channel holds). It
// reads the channels through the decoders' ChannelView and changes the link's records only
// through the link's named commands.
//
// The view is made of three parts, each in a file of its own, which it holds as members: the panel
// of the QC channel with its transport strip (QcPanel, qc_panel.h), the picons with their pages and
// watchdog (QcPicons, qc_picons.h) and the choice of a picon with its cue-play and the rotation
// (QcRotation, qc_rotation.h). The picons and the rotation reach the view only through their ports
// (QcPiconHost, QcRotationHost), which the view plays by two small members of its own rather than
// as bases. The window holds them together: its title bar, its opening and closing, the drops, the
// change notices and what the presenter draws.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "channel_views/qc_view_presenter.h"
#include "channel_views/view_controls.h"
#include "forms/forms_controls.h"
#include "panel_kit/timecode_label.h"
#include "panels/clip_drop.h"
#include "panels/panel_face.h"
#include "panels/panel_link.h"
#include "qc/qc_layout.h"
#include "qc/qc_panel.h"
#include "qc/qc_picons.h"
#include "qc/qc_rotation.h"
#include "platform/timer.h"
#include "server_link/channel_events.h"
#include "station/dialog_windows.h"
#include "station/view_windows.h"

namespace qvx {

class QcViews;
struct KnobShared;

class frmQC : public ViewForm, public ViewControls, public SettingsListener, public ChannelObserver {
public:
    frmQC(Station& station, QcViews& views);
    ~frmQC() override;

private:
    QcViews& views_;
    const PanelLink& server_;

public:
    // The panel of the QC channel (its controls made first: the view's own lie over them).
    QcPanel panel;

    // --- Public methods ---------------------------------------------------------------------------
    // A clip dragged from the SpotBase grid was dropped on the view: loaded on the QC channel (and
    // its protect partner). A play still waiting for an earlier drop on play is not pressed.
    void DRAGnDROP();
    // The same with the clip named (the drop reads the SpotBase grid's dragged clip).
    void DropClip(const DraggedClip& clip);
    // A clip dropped on the play button: loaded as any drop, then played once the server has
    // answered every load the drop asked (the QC channel's and its partner's), so that the play
    // reaches the server after the load, or once kPlayAfterLoadLimitMs have passed without them;
    // a drop that loads nothing presses play at once.
    void DropOnPlay();
    // The server answered a load asked on a channel (through QcViews, LoadAnswers): a drop on play
    // waiting for it plays when no other answer is waited for.
    void LoadAnswered(int channel, const std::string& id);
    // A load asked by its long ID goes on by the clip's ClipID8: its answer is waited for under
    // that ID.
    void LoadIdLookedUp(int channel, const std::string& long_id, const std::string& id8);
    // Whether a drop on play still waits for the answers to its loads.
    bool PlayWaitsForLoad() const { return play_after_load_.Active(); }

    // --- What the view shows, for the tests and the subsystem -------------------------------------
    int PiconChannel(int picon) const;
    int Page() const { return picons_.Page(); }
    bool Vertical() const { return vertical_; }
    QcPicon& Picon(int picon) { return picons_.Picon(picon); }
    const QcPicon& Picon(int picon) const { return picons_.Picon(picon); }
    int WatchedChannel() const { return rotation_.WatchedChannel(); }
    int RotatePosition() const { return rotation_.RotatePosition(); }

    // --- ViewControls -------------------------------------------------------------------------------
    using platform::Form::SetVisible;
    void SetCaption(ViewControl control, int index, std::string_view text) override;
    void SetTimecode(ViewControl control, int index, const Timecode& timecode) override;
    std::string Text(ViewControl control, int index) const override;
    void SetPicture(ViewControl control, int index, int picture) override;
    int Picture(ViewControl control, int index) const override;
    void SetFillColor(ViewControl control, int index, platform::Color color) override;
    void SetVisible(ViewControl control, int index, bool visible) override;
    void SetTop(ViewControl, int, int) override {}
    void SetValue(ViewControl, int, int) override {}
    void DrawLine(ViewControl control, int index, int x1, int y1, int x2, int y2, platform::Color color) override;
    std::optional<uint64_t> DrawingRevision(ViewControl control, int index) const override;
    void SetTimerEnabled(ViewControl control, int index, bool enabled) override;

    // SettingsListener: the server settings were committed: the title and the key-lock lamp
    // follow the QC channel's label and lock, the picons their channels' labels.
    void ChannelLabelsChanged() override;

    // ChannelObserver: a change of the QC channel or of a picon's channel.
    void ChannelChanged(int channel, ChannelChange what) override;

    // UpdateQCLamps: the panel's transport buttons and lamps from the QC channel's status, after
    // each of its status replies.
    void UpdateQCLamps();

    // --- Controls ---------------------------------------------------------------------------------
    platform::PictureBox picFORM{*this, "picFORM"};
    platform::Image imgFORM{picFORM, "imgFORM"};
    platform::Label lblFORM{picFORM, "lblFORM"};
    platform::Image imgEXIT{picFORM, "imgEXIT"};

private:
    // The view as the picons' and the rotation's host: the presenter keeps which channel a picon
    // shows; a press on a picon stops the rotation, its click chooses it; the member boxes are on
    // the picons; the QC channel's key lock and answer and its commands are the panel's.
    class PiconPort final : public QcPiconHost {
    public:
        explicit PiconPort(frmQC& view) : view_(view) {}
        int PiconChannel(int picon) const override { return view_.PiconChannel(picon); }
        void ShowPiconChannel(int picon, int channel) override { view_.ShowPiconChannel(picon, channel); }
        void PiconPressed(int picon) override { view_.Picon_MouseDown(picon); }
        void PiconChosen(int picon) override { view_.lblPiconSV_Click(picon); }
        void PiconPageShown() override { view_.FollowChannels(); }

    private:
        frmQC& view_;
    };
    class RotationPort final : public QcRotationHost {
    public:
        explicit RotationPort(frmQC& view) : view_(view) {}
        int PiconChannel(int picon) const override { return view_.PiconChannel(picon); }
        bool PiconIsMember(int picon) override { return view_.Picon(picon).chkAuto.Value() == 1; }
        bool QcTakesCommands() const override { return !view_.panel.KeyLocked() && view_.panel.Online(); }
        void SendToQc(std::string_view block, int tag) override { view_.SendToQc(block, tag); }

    private:
        frmQC& view_;
    };
    PiconPort picon_port_{*this};
    RotationPort rotation_port_{*this};
    QcRotation rotation_;
    QcPicons picons_;

public:
    platform::Shape& imgPage(int page) { return picons_.imgPage(page); }
    platform::Label& lblPage(int page) { return picons_.lblPage(page); }
    platform::Timer& timeMain = picons_.timeMain;
    platform::CheckBox& chkAuto0 = rotation_.chkAuto0;
    platform::Timer& timeAutoRotate = rotation_.timeAutoRotate;
    platform::Timer& timeCuePlay = rotation_.timeCuePlay;
    // timeStart: the view's first look at the QC channel (menu, lamps, knob mode, progress) 1 ms
    // after it opens, once the window is on screen and its presenter follows the channel.
    platform::Timer timeStart;
    // timeDropPlay: the limit of a drop on play's wait for the answers to its loads.
    platform::Timer timeDropPlay;

    // --- Handlers (public so that tests drive them as the operator and the timers would) ----------
    void lblPiconSV_Click(int picon) { rotation_.lblPiconSV_Click(picon); }   // choose a picon
    void Picon_MouseDown(int picon) { rotation_.Picon_MouseDown(picon); }     // stops the rotation
    void chkAuto_Click(int index) { rotation_.chkAuto_Click(index); }
    void Page_MouseDown(int page) { picons_.Page_MouseDown(page); }
    void timeMain_Timer() { picons_.timeMain_Timer(); }
    void timeAutoRotate_Timer() { rotation_.timeAutoRotate_Timer(); }
    void timeCuePlay_Timer() { rotation_.timeCuePlay_Timer(); }
    void timeStart_Timer();
    void timeDropPlay_Timer();

private:
    void Form_Load();
    void Form_Unload();
    void Form_Activate();
    void Form_Deactivate();
    void Form_Resize();
    void StyleControls();
    void ReleaseSearchKnob();
    // Subscribes to the change notices of the QC channel and of the channels the picons show (again
    // once another page of picons is shown).
    void FollowChannels();
    // The presenter keeps which channel a picon shows; the link polls the channels shown.
    void ShowPiconChannel(int picon, int channel);
    void ShowTitleAndKeyLamp();
    // One block of the picons' choice or the rotation to the QC channel.
    void SendToQc(std::string_view block, int tag);
    platform::Label* LabelOf(ViewControl control, int index);
    TimecodeLabel* TimecodeLabelOf(ViewControl control);
    const std::string& ChannelLabel(int channel) const;
    std::string QcTitle() const;

    // Queues the loads of a dropped clip after the drop's checks; the loads queued (channel and the
    // ID each carries, the QC channel's first), none when the drop was refused.
    std::vector<QueuedClipLoad> QueueClipLoads(const DraggedClip& clip);
    void EndPlayAfterLoad();

    std::unique_ptr<QCViewPresenter> presenter_;
    // A clip dropped on play waiting for the answers to its loads: the loads not answered yet.
    PlayAfterLoad play_after_load_;
    PanelPictures pictures_;   // the button list's picture each control shows
    bool vertical_ = true;
    int picon_count_ = 32;
};

}  // namespace qvx
