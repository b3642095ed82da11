// The channel panel's marks and sub-clip tools: the mark in and out taken from the channel's
// running time code, the fast sub-clip bar (Sub A..H around the current position, mark, goto,
// clear, play from the mark in to the mark out, the position into the cue box), the metadata of
// the sub clip to make and the "Subclip" button that asks the channel's server to make it.
//
// The marks belong to the channel, not to the panel: every mark the panel shows is written to the
// channel's ChannelMarkIn / ChannelMarkOut, the same store the soft menu's marks write, and a panel
// switched to the channel shows them again.
//
// Every command here passes the panel's command guard and the privilege check, as the transport
// buttons do. A sub-clip request is handed to SubClipRequests, which keeps each request's own
// values until the server has answered it: a second request waits for the first, so the first
// answer is never taken with the second request's marks, ID or metadata.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "channel_views/view_controls.h"
#include "panel_kit/timecode_label.h"
#include "core/timecode.h"
#include "forms/forms.h"
#include "forms/forms_controls.h"
#include "platform/timer.h"
#include "panels/channel_panel_host.h"
#include "panels/panel_link.h"

namespace qvx {

class Station;
class PanelKnob;
class ServerLink;
class ReplyDecoders;
class IdConversations;

// Out minus in; a day is added when the out is earlier than the in (a sub clip across midnight);
// 00:00:00;00 when either does not show a full time code (eleven characters).
Timecode CalcSubClipDuration(VideoStandard standard, const Timecode& in, const Timecode& out);

// The fast sub-clip bar's pictures (the fast sub-clip image list): pressed and released.
inline constexpr int kSubPicturePressed(int i) { return 2 * i; }
inline constexpr int kSubPictureReleased(int i) { return 2 * i - 1; }
inline constexpr int kSubClearPressed = 18, kSubClearReleased = 17;
inline constexpr int kSubPlayPressed = 20, kSubPlayReleased = 19;
inline constexpr int kSubInPressed = 22, kSubInReleased = 21;
inline constexpr int kSubOutPressed = 24, kSubOutReleased = 23;
inline constexpr int kSubGotoInPressed = 26, kSubGotoInReleased = 25;
inline constexpr int kSubGotoOutPressed = 28, kSubGotoOutReleased = 27;
// The mark buttons of the transport area (the button list): pressed and released.
inline constexpr int kMarkButtonPressed = 4, kMarkButtonReleased = 3;

inline constexpr int kModifierShift = 1;
inline constexpr int kModifierAlt = 4;

// One sub-clip request with every value its creation needs, as the panel took them.
struct SubClipRequest {
    int channel = 0;
    bool long_ids = false;
    bool unicode = false;
    std::string id8;      // the padded ClipID8 (8-byte domains)
    std::string id32;     // the long ID (long-ID domains)
    std::string parent_id;
    Timecode som, eom, duration;   // as the panel showed them
    std::string kill_date, description, agency, type;
    std::array<std::string, 5> user_fields;   // 1..4
    bool restripe = false;
};

// The station's sub-clip requests, one at a time: a request is handed to the server link's
// conversation (its values in the station's sub-clip variables, its request sent under tag 6) only
// when the one before it has been answered, or given up by the sub-clip road (kSubClipAnswerLimitMs
// of the server's silence; a question open to the operator does not count), which the operator
// is told in a warning and the activity log.
class SubClipRequests {
public:
    static constexpr int kWatchMs = 50;
    static constexpr int kSubClipAnswerLimitMs = 10000;   // the sub-clip road's bound

    SubClipRequests(ServerLink& link, ReplyDecoders& decoders, IdConversations& conversations,
                    platform::EventLoop& loop);
    SubClipRequests(const SubClipRequests&) = delete;
    SubClipRequests& operator=(const SubClipRequests&) = delete;

    void Submit(SubClipRequest request);
    bool InFlight() const { return in_flight_; }
    int Waiting() const { return static_cast<int>(waiting_.size()); }

private:
    void Start(const SubClipRequest& r);
    void Watch();

    ServerLink& link_;
    ReplyDecoders& decoders_;
    IdConversations& conv_;
    platform::EventLoop& loop_;
    std::deque<SubClipRequest> waiting_;
    bool in_flight_ = false;
    std::string in_flight_name_;
    platform::Timer watch_;
};

class PanelMarks {
public:
    PanelMarks(Station& station, const PanelLink& server, SubClipRequests& requests, platform::Form& form, TimecodeLabel& mark_in,
               TimecodeLabel& mark_out, PanelKnob& knob, ChannelPanelHost& host);
    ~PanelMarks();
    PanelMarks(const PanelMarks&) = delete;
    PanelMarks& operator=(const PanelMarks&) = delete;

    // --- Controls ----------------------------------------------------------------------------------
    // Transport area: the mark buttons.
    platform::Shape shENIN, shENOUT;
    platform::Label btENIN, btENOUT, lbINOUT;
    // Captions of the marks.
    platform::ControlArray<platform::Label> lblGeneral;   // 0 "Mark In:", 1 "Mark Out:"
    // The fast sub-clip bar.
    platform::ControlArray<platform::Shape> shSub;          // rings of Sub A..H (1..8)
    platform::ControlArray<platform::Label> imgSub;         // Sub A..H (1..8)
    platform::ControlArray<platform::Shape> shTool;         // rings of the seven tools (1..7)
    platform::Label imgSubIn, imgSubOut, imgSubGotoIn, imgSubGotoOut, imgSubClear, imgSubPlay, imgSubMark;
    // The sub clip's metadata.
    platform::Shape shSubBack;
    platform::Label lblSubStart, lblSubEnd, lblSubDuration;
    TimecodeLabel lblSubSOM, lblSubEOM, lblSubDur;
    platform::Label lblSubID, lblSubDescription, lblSubAgency, lblSubType;
    platform::TextBox txtSubID, txtSubDesc;
    platform::ComboBox cmbSubAG, cmbSubTYPE;
    platform::ControlArray<platform::Label> lblSubUDF;      // 1..4
    platform::ControlArray<platform::ComboBox> cmbSubField; // 1..4
    platform::Label lblSubExpire, lblSubED;
    platform::CheckBox chkReStripe, chkAuto;
    platform::Label Label1, Label3;
    platform::CommandButton cmdSubClip, cmdClear;
    platform::PictureBox picDATE;
    platform::MonthView dateED;
    platform::CommandButton cmdDATEOK, cmdDATECAN;
    platform::Timer timeSubDuration;
    platform::Timer timeInToOut;

    // --- Handlers (the keyboard map calls them as the mouse does) ------------------------------------
    void btENIN_MouseUp(int shift);
    void btENOUT_MouseUp(int shift);
    void imgSubGotoIn_MouseUp(int shift);
    void imgSubGotoOut_MouseUp(int shift);
    void imgSub_MouseUp(int index, int shift);
    void imgSubClear_Click();
    void imgSubMark_Click();
    void imgSubPlay_Click();
    void cmdSubClip_Click();
    void cmdClear_Click();
    void timeSubDuration_Timer();
    void timeInToOut_Timer();
    // Cue the channel to a time code: the block to the channel and its copy for the protect
    // partner as a play command. The caller has run the checks.
    void CueTo(int channel, const Timecode& timecode);
    // The mark in / out buttons and the sub-clip go-to buttons, for the in (true) or out side.
    void MarkButton_MouseUp(bool in, int shift);
    void GotoMark_MouseUp(bool in, int shift);
    // A plain click on the mark button, or the external controller's Mark In / Mark Out key (the
    // caller has run its checks): the mark and the sub clip's start or end take the time code, the
    // mark button lights.
    void MarkAt(bool in, const Timecode& tc);
    // The same mark at the channel's position now, without any check (the panel's mark-out key).
    void MarkHere(bool in);

    // --- The panel's side ----------------------------------------------------------------------------
    // The panel loads: the fast sub-clip tool tips, the user-field titles, the metadata cleared.
    void Load();
    // The panel shows a channel (start, pill, combo): its marks and the metadata limits.
    void ShowChannel();
    void Unload();
    // The sub-clip tools and the metadata show only at the panel's full height.
    void Layout(bool full, int width);
    // -1 while a metadata box has the keyboard focus: the panel's keys leave it alone then.
    bool MetadataFocus() const { return metadata_focus_; }
    bool KillDateOpen() const { return picDATE.Visible(); }
    // The labels the soft menu and the reply decoding reach by name (lblSubSOM, lblSubEOM).
    TimecodeLabel* TimecodeLabelOf(ViewControl control);
    // A mark or sub-clip label changed from outside (the soft menu): the duration follows.
    void CaptionChanged(ViewControl control);
    // The picture a mark or fast sub-clip button shows (the numbers of its image list).
    int Picture(const platform::Control& button) const;
    int InToOutStep() const { return in_to_out_step_; }
    // The panel's button timer: every pressed button shows its rest picture again.
    void ReleaseAll();

private:
    void SetMarkIn(const Timecode& tc);
    void SetMarkOut(const Timecode& tc);
    void SetSom(const Timecode& tc);
    void SetEom(const Timecode& tc);
    void ShowDuration();
    void Press(platform::Control& button, int pressed);
    void ClearSubclipFields(bool with_marks);
    void MetadataKeyPress(int& key);
    void WireMetadataBox(platform::Control& box);
    void PrepareSubClipFields();
    Timecode CurrentTimecode(int channel) const;
    // The guard, asking before a recording is ended, and the privilege check for a cue to the
    // marks; false too when the panel was moved to another channel while a box was up.
    bool MayCueToMarks(int channel);
    VideoStandard Standard() const;
    void ShowBox(const std::string& text, const std::string& title, bool critical);

    Station& st_;
    const PanelLink& server_;
    SubClipRequests& requests_;
    TimecodeLabel& lblMarkIn_;
    TimecodeLabel& lblMarkOut_;
    PanelKnob& knob_;
    ChannelPanelHost& host_;
    bool metadata_focus_ = false;
    int in_to_out_step_ = 0;
    int in_to_out_channel_ = 0;   // the channel whose out point the play in to out preset
    // Channels of earlier previews whose out point is still preset: a preview pressed on another
    // channel before their reset went. Each gets its 40 21 at a tick at which it takes commands.
    std::vector<int> owed_resets_;
    // The picture each button shows, by the control.
    struct Shown {
        const platform::Control* button;
        platform::Shape* ring;
        int released;
        int picture;
    };
    std::vector<Shown> shown_;
};

}  // namespace qvx
