#include "panels/panel_marks.h"

#include <algorithm>

#include "core/dates.h"
#include "core/string_table.h"
#include "core/text_utils.h"
#include "core/users.h"
#include "panel_kit/panel_parts.h"
#include "panels/panel_knob.h"
#include "server_link/clip_info_block.h"
#include "server_link/id_blocks.h"
#include "server_link/id_conversations.h"
#include "server_link/id_utilities.h"
#include "server_link/reply_decoders.h"
#include "server_link/server_command.h"
#include "server_link/server_datagram.h"
#include "server_link/server_link.h"
#include "spotbase/id_fields.h"
#include "station/station.h"
#include "text/text_cut.h"
#include "text/utf8.h"

namespace qvx {

namespace {

using platform::Rgb;
using namespace panel_colour;

constexpr platform::Color kToolRest = Rgb(60, 66, 78);
constexpr platform::Color kToolPressed = Rgb(170, 172, 182);
constexpr platform::Color kSubRest = Rgb(52, 92, 120);
constexpr platform::Color kMarkRest = Rgb(30, 70, 40);
constexpr platform::Color kMetadataBack = Rgb(34, 36, 41);

// Texts of the station's string table.
constexpr int kTextLoadAnId = 690;      // "Please load an ID."
constexpr int kTextIdError = 691;       // "ID Error"
constexpr int kTextValidId = 231;       // "Please enter a valid ID!"
constexpr int kTextSameAsParent = 241;  // "ID name cannot be the same as the parent. ..."
constexpr int kTextBadTimecode = 239;   // "Bad timecode.  Please check your Mark In and Out points."
constexpr int kTextWarning = 206;       // "Warning!"

// The top of the lower area (below the channel choice) and of the metadata below the fast bar.
constexpr int kMarksSplitTop = 4230;
constexpr int kBarTop = kMarksSplitTop + 705;
constexpr int kToolTop = kMarksSplitTop + 1095;
constexpr int kMetaTop = kMarksSplitTop + 1395;

// Who holds the sub-clip road while a panel's request is under way.
constexpr const char* kFastSubClipRequester = "the fast sub-clip tool";

const char* const kSubNames[9] = {"", "Sub A", "Sub B", "Sub C", "Sub D", "Sub E", "Sub F", "Sub G", "Sub H"};

std::string MarksText(int number) { return std::string(StringTable::Station().Text(number)); }

void StyleRing(platform::Shape& s, platform::Color fill) {
    s.SetShape(platform::ShapeKind::RoundedRectangle);
    s.SetFilled(true);
    s.SetFillColor(fill);
    s.SetBorderColor(Rgb(10, 10, 10));
}

void StyleButtonCaption(platform::Label& l, double size = 7) {
    StylePanelText(l, size, platform::kWhite, true, platform::Alignment::Center);
    l.SetMousePointer(platform::kPointerHand);
}

}  // namespace

Timecode CalcSubClipDuration(VideoStandard standard, const Timecode& in, const Timecode& out) {
    if (in.TextLength() != 11 || out.TextLength() != 11) return Timecode(standard, 0);
    const FrameCount a = in.FramesAt(standard);
    FrameCount b = out.FramesAt(standard);
    if (b < a) b += FramesPerDay(standard);
    // A start more than a day after the end (hours above 23) has no duration.
    if (b < a) return Timecode(standard, 0);
    return Timecode(standard, b - a);
}

// --- The station's sub-clip requests -------------------------------------------------------------------

SubClipRequests::SubClipRequests(ServerLink& link, ReplyDecoders& decoders, IdConversations& conversations,
                                 platform::EventLoop& loop)
    : link_(link), decoders_(decoders), conv_(conversations), loop_(loop), watch_(loop, kWatchMs, false) {
    watch_.OnTimer = [this] { Watch(); };
}

void SubClipRequests::Submit(SubClipRequest request) {
    // Another requester's creation (the sub-clip window's, a segmenting batch's) holds the road:
    // this one waits for its end rather than being mixed into it.
    if (in_flight_ || conv_.SubClipBusy().Busy()) {
        waiting_.push_back(std::move(request));
        watch_.SetEnabled(true);
        return;
    }
    Start(request);
}

void SubClipRequests::Start(const SubClipRequest& r) {
    SubClipRoad& road = conv_.SubClipBusy();
    if (!road.Take(kFastSubClipRequester, r.long_ids ? r.id32 : ShownID8(r.id8))) {
        waiting_.push_front(r);
        watch_.SetEnabled(true);
        return;
    }
    if (!road.AbandonedText().empty()) link_.services().Log(road.AbandonedText());
    // The values of this request become the station's sub-clip variables, which the answers of
    // tag 6 read, and stay there until this request has been answered.
    conv_.SetSubClip({r.channel, r.id8, r.id32, r.parent_id, r.som, r.eom, r.kill_date, r.description, r.agency,
                      r.type, std::string(), std::string(), r.user_fields, r.restripe});
    if (r.long_ids) {
        if (r.unicode) link_.SendChannelCommand(r.channel, server_command::kUnicodeMode, 0, false);
        std::string block = server_command::kLongIdLookup.Block();
        block.push_back(static_cast<char>(std::min<size_t>(CharCount(r.id32), 255)));
        conv_.AwaitCreationLookup(r.channel, request_tag::kSubClip, block + r.id32);
        link_.SendChannelCommand(r.channel, block + r.id32, request_tag::kSubClip, false);
        in_flight_name_ = r.id32;
    } else {
        decoders_.AwaitClipInfo({kClipInfoSubClip, r.id8});
        conv_.AwaitSubClipCheck(r.channel, server_command::kClipInformation + r.id8);
        link_.SendChannelCommand(r.channel, server_command::kClipInformation + r.id8, request_tag::kSubClip, false);
        in_flight_name_ = ShownID8(r.id8);
    }
    in_flight_ = true;
    watch_.SetEnabled(true);
}

void SubClipRequests::Watch() {
    if (in_flight_) {
        const SubClipRoad& road = conv_.SubClipBusy();
        // The road still carries this request and the creation has not ended: it waits until the
        // road gives the creation up (a question open to the operator holds that bound).
        if (road.Carries(kFastSubClipRequester, in_flight_name_)) {
            if (!road.Abandoned()) return;
            // A server that never finishes the creation must not hold the requests behind it; the
            // operator is told, as the sub-clip window tells, and the next request goes at the
            // next tick.
            in_flight_ = false;
            const std::string text = road.GivenUpText();
            link_.services().Log(text);
            link_.services().Warn(text);
            return;
        }
        in_flight_ = false;
    }
    if (waiting_.empty()) {
        watch_.SetEnabled(false);
        return;
    }
    if (conv_.SubClipBusy().Busy()) return;   // another requester's creation is still under way
    SubClipRequest next = std::move(waiting_.front());
    waiting_.pop_front();
    Start(next);
}

// --- The panel's marks and sub-clip tools --------------------------------------------------------------

PanelMarks::PanelMarks(Station& station, const PanelLink& server, SubClipRequests& requests, platform::Form& form, TimecodeLabel& mark_in,
                       TimecodeLabel& mark_out, PanelKnob& knob, ChannelPanelHost& host)
    : shENIN(form, "shENIN", platform::ShapeKind::RoundedRectangle),
      shENOUT(form, "shENOUT", platform::ShapeKind::RoundedRectangle),
      btENIN(form, "btENIN", "IN"),
      btENOUT(form, "btENOUT", "OUT"),
      lbINOUT(form, "lbINOUT", "MARK"),
      lblGeneral(form, "lblGeneral", 0, 1),
      shSub(form, "shSub", 1, 8),
      imgSub(form, "imgSub", 1, 8),
      shTool(form, "shTool", 1, 7),
      imgSubIn(form, "imgSubIn", "IN"),
      imgSubOut(form, "imgSubOut", "OUT"),
      imgSubGotoIn(form, "imgSubGotoIn", "GO IN"),
      imgSubGotoOut(form, "imgSubGotoOut", "GO OUT"),
      imgSubClear(form, "imgSubClear", "CLEAR"),
      imgSubPlay(form, "imgSubPlay", "IN>OUT"),
      imgSubMark(form, "imgSubMark", "TC>CUE"),
      shSubBack(form, "shSubBack", platform::ShapeKind::Rectangle),
      lblSubStart(form, "lblSubStart", "Start TC"),
      lblSubEnd(form, "lblSubEnd", "End TC"),
      lblSubDuration(form, "lblSubDuration", "Duration"),
      lblSubSOM(form, "lblSubSOM", Timecode()),
      lblSubEOM(form, "lblSubEOM", Timecode()),
      lblSubDur(form, "lblSubDur", Timecode()),
      lblSubID(form, "lblSubID", "Subclip ID:"),
      lblSubDescription(form, "lblSubDescription", "Description"),
      lblSubAgency(form, "lblSubAgency", "Agency"),
      lblSubType(form, "lblSubType", "Type"),
      txtSubID(form, "txtSubID"),
      txtSubDesc(form, "txtSubDesc"),
      cmbSubAG(form, "cmbSubAG"),
      cmbSubTYPE(form, "cmbSubTYPE"),
      lblSubUDF(form, "lblSubUDF", 1, 4),
      cmbSubField(form, "cmbSubField", 1, 4),
      lblSubExpire(form, "lblSubExpire", "Kill Date"),
      lblSubED(form, "lblSubED"),
      chkReStripe(form, "chkReStripe"),
      chkAuto(form, "chkAuto"),
      Label1(form, "Label1", "Restripe Subclip to 00:00:00;00"),
      Label3(form, "Label3", "Auto"),
      cmdSubClip(form, "cmdSubClip", "Subclip"),
      cmdClear(form, "cmdClear", "Clear Metadata"),
      picDATE(form, "picDATE"),
      dateED(picDATE, "dateED"),
      cmdDATEOK(picDATE, "cmdDATEOK", "OK"),
      cmdDATECAN(picDATE, "cmdDATECAN", "Cancel"),
      timeSubDuration(station.loop(), 500, false),
      timeInToOut(station.loop(), 250, false),
      st_(station), server_(server),
      requests_(requests),
      lblMarkIn_(mark_in),
      lblMarkOut_(mark_out),
      knob_(knob),
      host_(host) {
    // --- Look -----------------------------------------------------------------------------------------
    StyleRing(shENIN, kMarkRest);
    StyleRing(shENOUT, kMarkRest);
    StyleButtonCaption(btENIN, 8);
    StyleButtonCaption(btENOUT, 8);
    btENIN.SetToolTipText("Mark In (Shift: go to the mark in)");
    btENOUT.SetToolTipText("Mark Out (Shift: go to the mark out)");
    StylePanelText(lbINOUT, 6, kCaptionGrey, true, platform::Alignment::Center);
    shENIN.Move(4290, 2250, 435, 405);
    btENIN.Move(4290, 2340, 435, 255);
    shENOUT.Move(4770, 2250, 435, 405);
    btENOUT.Move(4770, 2340, 435, 255);
    lbINOUT.Move(4290, 2055, 915, 195);

    StylePanelText(lblGeneral(0), 7, kCaptionGrey);
    lblGeneral(0).SetCaption("Mark In:");
    StylePanelText(lblGeneral(1), 7, kCaptionGrey);
    lblGeneral(1).SetCaption("Mark Out:");
    lblGeneral(0).Move(3840, kMarksSplitTop + 75, 1740, 195);
    lblGeneral(1).Move(5700, kMarksSplitTop + 75, 1740, 195);

    for (int i = 1; i <= 8; ++i) {
        const int left = 90 + (i - 1) * 945;
        StyleRing(shSub(i), kSubRest);
        shSub(i).Move(left, kBarTop, 885, 330);
        StyleButtonCaption(imgSub(i), 8);
        imgSub(i).SetCaption(kSubNames[i]);
        imgSub(i).Move(left, kBarTop + 45, 885, 240);
    }
    platform::Label* tools[8] = {nullptr, &imgSubIn, &imgSubOut, &imgSubGotoIn, &imgSubGotoOut, &imgSubClear, &imgSubPlay, &imgSubMark};
    const char* tips[8] = {"", "Mark In", "Mark Out", "Goto In", "Goto Out", "Clear Marks", "Play From Mark In To Out",
                           "Mark into fast cue window below:"};
    for (int i = 1; i <= 7; ++i) {
        const int left = 90 + (i - 1) * 1080;
        StyleRing(shTool(i), kToolRest);
        shTool(i).Move(left, kToolTop, 1020, 285);
        StyleButtonCaption(*tools[i], 7);
        tools[i]->SetToolTipText(tips[i]);
        tools[i]->Move(left, kToolTop + 45, 1020, 210);
    }

    shSubBack.SetFilled(true);
    shSubBack.SetFillColor(kMetadataBack);
    shSubBack.SetBorderWidth(0);
    shSubBack.Move(0, kMetaTop, 7785, 10080 - kMetaTop);
    const auto tc_field = [](platform::Label& cap, platform::Label& value, int left, int top) {
        StylePanelText(cap, 7, kCaptionGrey);
        cap.Move(left, top, 1500, 195);
        StylePanelText(value, 10, panel_colour::kTimecodeText, true, platform::Alignment::Left, "Courier New");
        value.Move(left, top + 210, 1920, 330);
    };
    tc_field(lblSubStart, lblSubSOM, 90, kMetaTop + 75);
    tc_field(lblSubEnd, lblSubEOM, 2160, kMetaTop + 75);
    tc_field(lblSubDuration, lblSubDur, 4230, kMetaTop + 75);

    const auto caption = [](platform::Label& l, int left, int top, int width) {
        StylePanelText(l, 7, kCaptionGrey);
        l.Move(left, top, width, 195);
    };
    int top = kMetaTop + 645;
    caption(lblSubID, 90, top + 60, 1200);
    txtSubID.Move(1290, top, 3900, 315);
    txtSubID.SetFont(PanelFont(9, true));
    top += 405;
    caption(lblSubDescription, 90, top + 60, 1200);
    txtSubDesc.Move(1290, top, 6405, 315);
    txtSubDesc.SetFont(PanelFont(9));
    top += 405;
    caption(lblSubAgency, 90, top + 60, 1200);
    cmbSubAG.Move(1290, top, 2700, 315);
    caption(lblSubType, 4080, top + 60, 1200);
    cmbSubTYPE.Move(5280, top, 2415, 315);
    top += 405;
    for (int i = 1; i <= 4; ++i) {
        const int row_top = top + ((i - 1) / 2) * 405;
        const bool right = i % 2 == 0;
        caption(lblSubUDF(i), right ? 4080 : 90, row_top + 60, 1200);
        cmbSubField(i).Move(right ? 5280 : 1290, row_top, right ? 2415 : 2700, 315);
    }
    top += 810;
    caption(lblSubExpire, 90, top + 60, 1200);
    StylePanelText(lblSubED, 9, kValueText, true);
    lblSubED.SetTransparent(false);
    lblSubED.SetBackColor(Rgb(20, 21, 24));
    lblSubED.SetBorderStyle(1);
    lblSubED.SetMousePointer(platform::kPointerHand);
    lblSubED.SetToolTipText("Pick the kill date");
    lblSubED.Move(1290, top, 1500, 315);
    chkReStripe.Move(3150, top + 45, 240, 240);
    StylePanelText(Label1, 7, kValueText);
    Label1.Move(3420, top + 60, 3000, 195);
    top += 450;
    chkAuto.Move(90, top + 60, 240, 240);
    chkAuto.SetToolTipText("Auto increment ID and clear metadata.");
    StylePanelText(Label3, 7, kValueText);
    Label3.Move(360, top + 75, 600, 195);
    cmdClear.Move(3630, top, 1905, 390);
    cmdClear.SetToolTipText("Clear all metadata.");
    cmdSubClip.Move(5640, top, 2055, 390);
    cmdSubClip.SetToolTipText("Make a subclip now.");
    cmdSubClip.SetEnabled(false);

    picDATE.SetBorderStyle(1);
    picDATE.SetBackColor(Rgb(45, 48, 54));
    picDATE.Move(1290, kMetaTop + 1050, 3600, 3270);
    dateED.Move(60, 60, 3465, 2640);
    cmdDATEOK.Move(1020, 2790, 1170, 390);
    cmdDATECAN.Move(2280, 2790, 1170, 390);
    picDATE.SetVisible(false);

    // --- Events ---------------------------------------------------------------------------------------
    btENIN.OnMouseUp = [this](int, int shift, int, int) { btENIN_MouseUp(shift); };
    btENOUT.OnMouseUp = [this](int, int shift, int, int) { btENOUT_MouseUp(shift); };
    imgSubIn.OnMouseUp = [this](int, int shift, int, int) { btENIN_MouseUp(shift); };
    imgSubOut.OnMouseUp = [this](int, int shift, int, int) { btENOUT_MouseUp(shift); };
    imgSubGotoIn.OnMouseUp = [this](int, int shift, int, int) { imgSubGotoIn_MouseUp(shift); };
    imgSubGotoOut.OnMouseUp = [this](int, int shift, int, int) { imgSubGotoOut_MouseUp(shift); };
    for (int i = 1; i <= 8; ++i) imgSub(i).OnMouseUp = [this, i](int, int shift, int, int) { imgSub_MouseUp(i, shift); };
    imgSubClear.OnClick = [this] { imgSubClear_Click(); };
    imgSubPlay.OnClick = [this] { imgSubPlay_Click(); };
    imgSubMark.OnClick = [this] { imgSubMark_Click(); };
    // Each key is its coloured face with the caption lying on the middle of it: a click on the face
    // above or below the caption presses the key as well.
    const auto face_takes = [](platform::Shape& face, const platform::Label& caption) {
        face.OnMouseUp = caption.OnMouseUp;
        face.OnClick = caption.OnClick;
    };
    face_takes(shENIN, btENIN);
    face_takes(shENOUT, btENOUT);
    for (int i = 1; i <= 8; ++i) face_takes(shSub(i), imgSub(i));
    const platform::Label* tool_captions[8] = {nullptr, &imgSubIn, &imgSubOut, &imgSubGotoIn, &imgSubGotoOut,
                                               &imgSubClear, &imgSubPlay, &imgSubMark};
    for (int i = 1; i <= 7; ++i) face_takes(shTool(i), *tool_captions[i]);
    cmdSubClip.OnClick = [this] { cmdSubClip_Click(); };
    cmdClear.OnClick = [this] { cmdClear_Click(); };
    timeSubDuration.OnTimer = [this] { timeSubDuration_Timer(); };
    timeInToOut.OnTimer = [this] { timeInToOut_Timer(); };

    WireMetadataBox(txtSubID);
    WireMetadataBox(txtSubDesc);
    WireMetadataBox(cmbSubAG);
    WireMetadataBox(cmbSubTYPE);
    for (int i = 1; i <= 4; ++i) WireMetadataBox(cmbSubField(i));
    txtSubID.OnKeyPress = [this](int& key) { MetadataKeyPress(key); };
    txtSubDesc.OnKeyPress = [this](int& key) { MetadataKeyPress(key); };
    txtSubID.OnChange = [this] { cmdSubClip.SetEnabled(!Trim(txtSubID.Text()).empty()); };
    txtSubDesc.OnMouseDown = [this](int, int, int, int) {
        host_.ActivateHost();
    };
    for (platform::Label* l : {&lblSubID, &lblSubDescription, &lblSubAgency, &lblSubType, &lblSubStart, &lblSubEnd,
                               &lblSubDuration, &lblSubExpire})
        l->OnClick = [this] {
            host_.FocusHost();
        };
    for (int i = 1; i <= 4; ++i)
        lblSubUDF(i).OnClick = [this] {
            host_.FocusHost();
        };

    lblSubED.OnClick = [this] {
        picDATE.SetVisible(true);
        if (const auto date = ParseShortDate(Trim(lblSubED.Caption()))) {
            dateED.SetValue(DayOf(*date));
        }
        dateED.SetFocus();
    };
    // The open calendar's keys are its own, as a metadata box's are: an arrow that moves its day
    // must not play or step the channel through the panel's key map. Closed, the calendar gives
    // the keyboard back to the panel.
    dateED.OnGotFocus = [this] { metadata_focus_ = true; };
    dateED.OnLostFocus = [this] { metadata_focus_ = false; };
    const auto close_date = [this] {
        picDATE.SetVisible(false);
        host_.FocusHost();
    };
    const auto take_date = [this, close_date] {
        lblSubED.SetCaption(ShortDateText(DateValueOf(dateED.Value())));
        close_date();
    };
    cmdDATEOK.OnClick = take_date;
    cmdDATECAN.OnClick = close_date;
    WireKillDateCalendar(dateED, take_date, close_date);

    // The pictures each button shows, starting at rest.
    // The panel's mark labels sit on the lower background: they are drawn above it.
    lblMarkIn_.ZOrder(0);
    lblMarkOut_.ZOrder(0);
    shown_.push_back({&btENIN, &shENIN, kMarkButtonReleased, kMarkButtonReleased});
    shown_.push_back({&btENOUT, &shENOUT, kMarkButtonReleased, kMarkButtonReleased});
    for (int i = 1; i <= 8; ++i) shown_.push_back({&imgSub(i), &shSub(i), kSubPictureReleased(i), kSubPictureReleased(i)});
    shown_.push_back({&imgSubIn, &shTool(1), kSubInReleased, kSubInReleased});
    shown_.push_back({&imgSubOut, &shTool(2), kSubOutReleased, kSubOutReleased});
    shown_.push_back({&imgSubGotoIn, &shTool(3), kSubGotoInReleased, kSubGotoInReleased});
    shown_.push_back({&imgSubGotoOut, &shTool(4), kSubGotoOutReleased, kSubGotoOutReleased});
    shown_.push_back({&imgSubClear, &shTool(5), kSubClearReleased, kSubClearReleased});
    shown_.push_back({&imgSubPlay, &shTool(6), kSubPlayReleased, kSubPlayReleased});
}

PanelMarks::~PanelMarks() = default;

VideoStandard PanelMarks::Standard() const { return StandardOf(server_.link.StationConfig().video_standard_pal); }

Timecode PanelMarks::CurrentTimecode(int channel) const {
    const ChannelLinkRecord* r = server_.View(channel).record;
    return r ? r->ChannelTimecode : Timecode();
}

void PanelMarks::ShowBox(const std::string& text, const std::string& title, bool critical) {
    st_.services().MsgBox(platform::MessageBoxRequest{text, title, platform::MsgButtons::OK,
                                                      critical ? platform::MsgIcon::Critical : platform::MsgIcon::Exclamation, 1});
}

void PanelMarks::WireMetadataBox(platform::Control& box) {
    box.OnGotFocus = [this] { metadata_focus_ = true; };
    box.OnLostFocus = [this] { metadata_focus_ = false; };
    box.OnKeyDown = [this](int& key, int) {
        if (key == platform::kKeyEscape) {
            key = 0;
            host_.FocusHost();
        }
    };
}

// The ID and description boxes take the ID rules: letters, digits, "_", blank, "-" and
// backspace, upper-cased when the station asks for it; Enter makes the sub clip.
void PanelMarks::MetadataKeyPress(int& key) {
    if (key == platform::kKeyReturn) {
        key = 0;
        cmdSubClip_Click();
        return;
    }
    key = UpperCaseIDKey(key, st_.settings().general.IDUpperCase);
    const ServerDomain* d = server_.View(host_.HostChannel()).domain;
    if (!(d && d->Unicode)) key = FilterIDKey(key);
}

// --- Marks -------------------------------------------------------------------------------------------------

void PanelMarks::SetMarkIn(const Timecode& tc) {
    lblMarkIn_.Show(tc);
    server_.link.SetMarkIn(host_.HostChannel(), tc);
}

void PanelMarks::SetMarkOut(const Timecode& tc) {
    lblMarkOut_.Show(tc);
    server_.link.SetMarkOut(host_.HostChannel(), tc);
}

void PanelMarks::SetSom(const Timecode& tc) {
    lblSubSOM.Show(tc);
    ShowDuration();
}

void PanelMarks::SetEom(const Timecode& tc) {
    lblSubEOM.Show(tc);
    ShowDuration();
}

void PanelMarks::ShowDuration() {
    lblSubDur.Show(CalcSubClipDuration(Standard(), lblSubSOM.Value(), lblSubEOM.Value()));
}

TimecodeLabel* PanelMarks::TimecodeLabelOf(ViewControl control) {
    switch (control) {
        case ViewControl::lblSubSOM: return &lblSubSOM;
        case ViewControl::lblSubEOM: return &lblSubEOM;
        default: return nullptr;
    }
}

void PanelMarks::CaptionChanged(ViewControl control) {
    if (control == ViewControl::lblSubSOM || control == ViewControl::lblSubEOM) ShowDuration();
}

void PanelMarks::Press(platform::Control& button, int pressed) {
    for (Shown& s : shown_) {
        if (s.button != &button) continue;
        s.picture = pressed;
        s.ring->SetFillColor(kToolPressed);
    }
    // The rest pictures come back 250 ms later with the transport's momentary buttons.
    host_.HostButtonPressed();
}

void PanelMarks::ReleaseAll() {
    for (Shown& s : shown_) {
        if (s.picture == s.released) continue;
        s.picture = s.released;
        const bool mark = s.button == &btENIN || s.button == &btENOUT;
        bool sub = false;
        for (int i = 1; i <= 8; ++i) sub = sub || s.button == &imgSub(i);
        s.ring->SetFillColor(mark ? kMarkRest : sub ? kSubRest : kToolRest);
    }
}

int PanelMarks::Picture(const platform::Control& button) const {
    for (const Shown& s : shown_)
        if (s.button == &button) return s.picture;
    return 0;
}

void PanelMarks::btENIN_MouseUp(int shift) { MarkButton_MouseUp(true, shift); }

void PanelMarks::btENOUT_MouseUp(int shift) { MarkButton_MouseUp(false, shift); }

void PanelMarks::MarkButton_MouseUp(bool in, int shift) {
    const int c = host_.HostChannel();
    if (shift == 0) {
        // Taking a mark sends nothing: the guard alone, no privilege.
        if (!host_.HostGuardPasses(c)) return;
        MarkAt(in, CurrentTimecode(c));
        return;
    }
    if (shift == kModifierShift) {
        if (!MayCueToMarks(c)) return;
        CueTo(c, (in ? lblMarkIn_ : lblMarkOut_).Value());
    }
    Press(in ? btENIN : btENOUT, kMarkButtonPressed);
}

void PanelMarks::MarkHere(bool in) { MarkAt(in, CurrentTimecode(host_.HostChannel())); }

void PanelMarks::MarkAt(bool in, const Timecode& tc) {
    if (in) {
        SetMarkIn(tc);
        SetSom(tc);
    } else {
        SetMarkOut(tc);
        SetEom(tc);
    }
    Press(in ? btENIN : btENOUT, kMarkButtonPressed);
}

void PanelMarks::imgSubGotoIn_MouseUp(int shift) { GotoMark_MouseUp(true, shift); }

void PanelMarks::imgSubGotoOut_MouseUp(int shift) { GotoMark_MouseUp(false, shift); }

// Goes to the mark; with Alt, to the feature's offset before it.
void PanelMarks::GotoMark_MouseUp(bool in, int shift) {
    const int c = host_.HostChannel();
    if (shift == 0 || shift == kModifierAlt) {
        if (!MayCueToMarks(c)) return;
        const Timecode mark = (in ? lblMarkIn_ : lblMarkOut_).Value();
        const FeatureSettings& f = st_.settings().features;
        const VideoStandard vs = Standard();
        // The offset is the settings' text.
        CueTo(c, shift == 0 ? mark
                            : CalcTimecode(vs, mark, TimecodeOperand(vs, in ? f.AltGotoInMinus : f.AltGotoOutMinus),
                                           TimecodeOp::Subtract));
    }
    if (in)
        Press(imgSubGotoIn, kSubGotoInPressed);
    else
        Press(imgSubGotoOut, kSubGotoOutPressed);
}

void PanelMarks::imgSub_MouseUp(int index, int shift) {
    if (index < 1 || index > 8) return;
    const int c = host_.HostChannel();
    if (shift == 0) {
        // Sub A..H only set the marks around the position: the guard alone, no privilege.
        if (!host_.HostGuardPasses(c)) return;
        const VideoStandard vs = Standard();
        const Timecode now = CurrentTimecode(c);
        const FeatureSettings& f = st_.settings().features;
        // The offsets are the settings' texts.
        const Timecode in = CalcTimecode(vs, now, TimecodeOperand(vs, f.FastSubClipInOffsets[static_cast<size_t>(index)]),
                                         TimecodeOp::Subtract);
        const Timecode out = CalcTimecode(vs, now, TimecodeOperand(vs, f.FastSubClipOutOffsets[static_cast<size_t>(index)]),
                                          TimecodeOp::Add);
        SetMarkIn(in);
        SetSom(in);
        SetMarkOut(out);
        SetEom(out);
    }
    Press(imgSub(index), kSubPicturePressed(index));
}

void PanelMarks::imgSubClear_Click() {
    const Timecode zero;
    SetMarkIn(zero);
    SetSom(zero);
    SetMarkOut(zero);
    SetEom(zero);
    lblSubDur.Show(zero);
    Press(imgSubClear, kSubClearPressed);
}

void PanelMarks::imgSubMark_Click() {
    // The cue box keeps the last accepted text of its editing: the text is stored there first.
    knob_.SetCueText(CurrentTimecode(host_.HostChannel()).Text());
}

bool PanelMarks::MayCueToMarks(int channel) {
    // The question about a recording channel holds the click while the controller may move the
    // panel: the labels show the new channel's marks by then, and the operator answered for the
    // old channel, so neither is cued.
    return host_.HostMayCommand(channel, true) && host_.HostChannel() == channel;
}

void PanelMarks::CueTo(int channel, const Timecode& timecode) {
    const std::string block = server_command::CueAtBlock(timecode);
    ServerLink& link = server_.link;
    link.SendChannelCommand(channel, block, 0, false);
    link.SendWithProtect(channel, block, 0, ProtectCopy::Play | ProtectCopy::FromServerView);
}

void PanelMarks::imgSubPlay_Click() {
    const int c = host_.HostChannel();
    if (!MayCueToMarks(c)) return;
    const VideoStandard vs = Standard();
    const Timecode som = lblSubSOM.Value();
    const Timecode eom = lblSubEOM.Value();
    if (lblSubDur.Value().FramesAt(vs) == 0 || eom.FramesAt(vs) < som.FramesAt(vs)) {
        ShowBox(MarksText(kTextBadTimecode), MarksText(kTextWarning), false);
        return;
    }
    ServerLink& link = server_.link;
    // A preview of another channel still running owes that channel its reset: it goes at a tick,
    // as the preview's own would have.
    const int earlier = in_to_out_channel_;
    if (timeInToOut.Enabled() && earlier != 0 && earlier != c &&
        std::find(owed_resets_.begin(), owed_resets_.end(), earlier) == owed_resets_.end())
        owed_resets_.push_back(earlier);
    // The out point is preset twice, then the channel cues to the in point; the protect partner
    // is not part of a preview.
    link.SendChannelCommand(c, server_command::OutPointBlock(eom), 0, false);
    link.SendChannelCommand(c, server_command::OutPointBlock(eom), 0, false);
    link.SendChannelCommand(c, server_command::CueAtBlock(som), 0, false);
    in_to_out_step_ = 0;
    in_to_out_channel_ = c;
    timeInToOut.SetInterval(250);
    timeInToOut.SetEnabled(true);
    Press(imgSubPlay, kSubPlayPressed);
}

void PanelMarks::timeInToOut_Timer() {
    ServerLink& link = server_.link;
    // Earlier previews' resets, each as soon as its channel takes commands.
    std::erase_if(owed_resets_, [&](int channel) {
        if (channel == in_to_out_channel_) return true;   // its own preview resets it
        if (!host_.HostMayCommandQuietly(channel)) return false;
        link.SendChannelCommand(channel, server_command::kOutPointReset, 0, false);
        return true;
    });
    // The sequence belongs to the channel whose out point it preset and ends only with that out
    // point reset. A tick at which the channel takes no command (off line, locked, nobody with
    // the right) gives up the play, and the reset waits until the channel takes commands again;
    // a panel switched to another channel gives up the preview, and the reset goes at once (the
    // panel no longer follows that channel's play).
    const int c = in_to_out_channel_;
    if (c == 0) {
        // Only earlier previews' resets were left to send.
        if (owed_resets_.empty()) timeInToOut.SetEnabled(false);
        return;
    }
    const bool admitted = host_.HostMayCommandQuietly(c);
    const bool followed = host_.HostChannel() == c;
    if (in_to_out_step_ == 0) {
        in_to_out_step_ = 1;
        if (admitted && followed) {
            link.SendChannelCommand(c, server_command::kPlay, 0, false);
            timeInToOut.SetInterval(1000);
            return;
        }
    }
    if (!admitted) {
        timeInToOut.SetInterval(250);
        return;
    }
    const ChannelState* state = server_.View(c).state;
    if (followed && state && state->Playing) return;
    // Play has ended at the out point: the out point goes back to the clip's end.
    link.SendChannelCommand(c, server_command::kOutPointReset, 0, false);
    in_to_out_channel_ = 0;
    timeInToOut.SetInterval(250);
    if (owed_resets_.empty()) timeInToOut.SetEnabled(false);
}

void PanelMarks::timeSubDuration_Timer() {
    const VideoStandard vs = Standard();
    if (lblSubSOM.Value().FramesAt(vs) > 0 && lblSubEOM.Value().FramesAt(vs) == 0)
        lblSubDur.Show(CalcSubClipDuration(vs, lblSubSOM.Value(), CurrentTimecode(host_.HostChannel())));
}

// --- Metadata and the sub-clip request ----------------------------------------------------------------------

void PanelMarks::ClearSubclipFields(bool with_marks) {
    txtSubDesc.SetText("");
    cmbSubAG.SetText("");
    cmbSubTYPE.SetText("");
    if (with_marks) {
        const Timecode zero;
        SetMarkIn(zero);
        SetSom(zero);
        SetMarkOut(zero);
        SetEom(zero);
        lblSubDur.Show(zero);
    }
    for (int i = 1; i <= 4; ++i) cmbSubField(i).SetText("");
    const std::string last(Trim(server_.conversations.RememberedSubClipKillDate()));
    if (!last.empty()) {
        lblSubED.SetCaption(last);
    } else {
        lblSubED.SetCaption(ShortDateText(DateValueOf(OneMonthOn(st_.loop().clock().LocalNow().ToDate()))));
    }
}

void PanelMarks::cmdClear_Click() { ClearSubclipFields(true); }

void PanelMarks::cmdSubClip_Click() {
    const int c = host_.HostChannel();
    // The guard and the privilege check, as every command of the panel to its channel.
    if (!host_.HostMayCommand(c, false)) return;
    const ChannelLinkRecord* record = server_.View(c).record;
    if (!record) return;
    if (CleanIDText(record->ChannelLoadedID).empty()) {
        ShowBox(MarksText(kTextLoadAnId), MarksText(kTextIdError), true);
        return;
    }
    const std::string id(Trim(txtSubID.Text()));
    if (id.empty()) {
        ShowBox(MarksText(kTextValidId), MarksText(kTextWarning), false);
        return;
    }
    if (id == Trim(host_.HostShownId())) {
        ShowBox(MarksText(kTextSameAsParent), MarksText(kTextWarning), false);
        return;
    }
    const VideoStandard vs = Standard();
    if (lblSubDur.Value().FramesAt(vs) == 0 || lblSubEOM.Value().FramesAt(vs) < lblSubSOM.Value().FramesAt(vs)) {
        ShowBox(MarksText(kTextBadTimecode), MarksText(kTextWarning), false);
        return;
    }
    const ServerDomain* d = server_.View(c).domain;
    SubClipRequest r;
    r.channel = c;
    if (const ClipInfoSlot* clip = server_.View(c).clip) r.parent_id = clip->ClipInfoID;
    r.long_ids = d && d->LongIDs;
    r.unicode = d && d->Unicode;
    if (r.long_ids) {
        std::string long_id = txtSubID.Text();
        while (!long_id.empty() && long_id.back() == ' ') long_id.pop_back();
        r.id32 = CutToChars(long_id, 32);
        // An ID the channel's server cannot store (a letter outside Western European ones, pasted
        // past the box's key filter on a single-byte domain) is refused now, with the link's
        // words: its request would not be sent, and the sub-clip road would be held for it.
        if (!server_.link.TakesBlock(c, LongIdLookupBlock(r.id32))) {
            server_.link.RefuseText(c, r.id32, "ID");
            return;
        }
    } else {
        r.id8 = PadShownID8(txtSubID.Text());   // the server's code page, one byte a letter
    }
    r.description = Trim(txtSubDesc.Text());
    r.agency = Trim(cmbSubAG.Text());
    r.type = Trim(cmbSubTYPE.Text());
    r.kill_date = Trim(lblSubED.Caption());
    r.duration = lblSubDur.Value();
    r.som = lblSubSOM.Value();
    r.eom = lblSubEOM.Value();
    for (int i = 1; i <= 4; ++i) r.user_fields[static_cast<size_t>(i)] = Trim(cmbSubField(i).Text());
    r.restripe = chkReStripe.Value() == 1;
    // The kill date just used becomes the default of the next sub clip on the station; the
    // creation under way keeps its own.
    server_.conversations.RememberSubClipKillDate(r.kill_date);
    requests_.Submit(std::move(r));
    if (chkAuto.Value() == 1) {
        txtSubID.SetText(IncrementID(txtSubID.Text(), d ? d->MaxIDLength : 8));
        ClearSubclipFields(false);
    }
}

// --- The panel's side ------------------------------------------------------------------------------------------

void PanelMarks::PrepareSubClipFields() {
    const ChannelView v = server_.View(host_.HostChannel());
    const LinkChannelConfig* cc = v.config;
    const ServerDomain* d = v.domain;
    // A domain taking IDs longer than 8 characters is asked by the long ID (CF C4): the box takes
    // the domain's length there.
    const int id_limit = d && d->LongIDs ? std::max(8, d->MaxIDLength) : 8;
    const int description_limit = d ? d->MaxDescriptionLength : 25;
    txtSubID.SetMaxLength(id_limit);
    txtSubDesc.SetMaxLength(description_limit);
    // What was typed for the channel before stays within the new channel's limits, in the boxes:
    // an 8-byte domain's server would otherwise get a longer ID cut to 8 characters, unseen.
    if (static_cast<int>(CharCount(txtSubID.Text())) > id_limit) txtSubID.SetText(CutToChars(txtSubID.Text(), id_limit));
    if (description_limit > 0 && static_cast<int>(CharCount(txtSubDesc.Text())) > description_limit)
        txtSubDesc.SetText(CutToChars(txtSubDesc.Text(), description_limit));
    // The agencies and types the domain's clips carry; a channel without a domain offers none.
    FillDomainLists(st_, cc ? cc->domain : 0, cmbSubAG, cmbSubTYPE);
}

void PanelMarks::Load() {
    const FeatureSettings& f = st_.settings().features;
    for (int i = 1; i <= 8; ++i)
        imgSub(i).SetToolTipText("-" + f.FastSubClipInOffsets[static_cast<size_t>(i)] + " / +" +
                                 f.FastSubClipOutOffsets[static_cast<size_t>(i)]);
    const GeneralSettings& g = st_.settings().general;
    for (int i = 1; i <= 4; ++i) {
        const std::string& title = g.UserFieldTitles[static_cast<size_t>(i)];
        lblSubUDF(i).SetCaption(title.empty() ? "Field " + std::to_string(i) : title);
    }
    // The user-field lists as they are now: a later reload reaches panels opened afterwards.
    const UserFieldLists* lists = st_.roles().Find<UserFieldLists>();
    for (int i = 1; i <= 4; ++i) {
        cmbSubField(i).Clear();
        if (!lists) continue;
        for (const std::string& entry : lists->UdfList(i))
            if (!entry.empty()) cmbSubField(i).AddItem(entry);
    }
    // The metadata and marks start cleared on the panel only: the channel's stored marks are its
    // own and come back when the panel shows the channel.
    ClearSubclipFields(false);
    for (TimecodeLabel* l : {&lblMarkIn_, &lblMarkOut_, &lblSubSOM, &lblSubEOM, &lblSubDur}) l->Show(Timecode());
    timeSubDuration.EnableOnGrid();   // with the panels' other refresh timers
}

void PanelMarks::ShowChannel() {
    PrepareSubClipFields();
    const ChannelLinkRecord* r = server_.View(host_.HostChannel()).record;
    if (!r) return;
    // The sub clip's in and out points are the channel's marks as well.
    if (r->ChannelMarkIn.TextLength() == 11) {
        lblMarkIn_.Show(r->ChannelMarkIn);
        lblSubSOM.Show(r->ChannelMarkIn);
    }
    if (r->ChannelMarkOut.TextLength() == 11) {
        lblMarkOut_.Show(r->ChannelMarkOut);
        lblSubEOM.Show(r->ChannelMarkOut);
    }
    ShowDuration();
}

void PanelMarks::Unload() {
    timeSubDuration.SetEnabled(false);
    // The out points the panel's previews preset are reset as it closes, as when it is switched
    // away: no tick will come for them, and the clip's next play would stop there.
    if (timeInToOut.Enabled()) {
        std::vector<int> owed = owed_resets_;
        if (in_to_out_channel_ != 0 && std::find(owed.begin(), owed.end(), in_to_out_channel_) == owed.end())
            owed.push_back(in_to_out_channel_);
        for (int channel : owed)
            if (host_.HostMayCommandQuietly(channel))
                server_.link.SendChannelCommand(channel, server_command::kOutPointReset, 0, false);
    }
    owed_resets_.clear();
    in_to_out_channel_ = 0;
    timeInToOut.SetEnabled(false);
}

void PanelMarks::Layout(bool full, int width) {
    (void)width;
    for (int i = 1; i <= 8; ++i) {
        shSub(i).SetVisible(full);
        imgSub(i).SetVisible(full);
    }
    for (int i = 1; i <= 7; ++i) shTool(i).SetVisible(full);
    for (platform::Control* c : std::initializer_list<platform::Control*>{
             &imgSubIn, &imgSubOut, &imgSubGotoIn, &imgSubGotoOut, &imgSubClear, &imgSubPlay, &imgSubMark, &lblGeneral(0),
             &lblGeneral(1), &shSubBack, &lblSubStart, &lblSubEnd, &lblSubDuration, &lblSubSOM, &lblSubEOM, &lblSubDur,
             &lblSubID, &lblSubDescription, &lblSubAgency, &lblSubType, &txtSubID, &txtSubDesc, &cmbSubAG, &cmbSubTYPE,
             &lblSubExpire, &lblSubED, &chkReStripe, &chkAuto, &Label1, &Label3, &cmdSubClip, &cmdClear})
        c->SetVisible(full);
    for (int i = 1; i <= 4; ++i) {
        lblSubUDF(i).SetVisible(full);
        cmbSubField(i).SetVisible(full);
    }
    if (!full) picDATE.SetVisible(false);
}

}  // namespace qvx
