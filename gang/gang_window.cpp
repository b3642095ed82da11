/*
 * Builds and runs the gang window: one row per server channel on three tab pages, the keys that
 * command the gangs, the cue box and the status box. The constructor creates and wires the
 * controls, Form_Load starts the poll and Form_Unload stops the timers, while the gangs themselves
 * stay in GangState. A membership change passes through MembershipChanged, which redraws the
 * pills, follows or drops the channel's events and draws the row; later channel events reach the
 * same drawing through ChannelChanged. Start All is left to GangStartAll, which calls back into
 * the window for its checks, messages and lit buttons.
 */
#include "gang/gang_window.h"

#include <algorithm>

#include "channel_views/channel_menu_roles.h"
#include "core/string_table.h"
#include "core/timecode_settings.h"
#include "forms/forms_pictures.h"
#include "panel_kit/panel_parts.h"
#include "panels/clip_drop.h"
#include "panels/dialog_parts.h"
#include "gang/gang_control.h"
#include "panels/panel_look.h"
#include "text/text_cut.h"
#include "server_link/id_blocks.h"
#include "server_link/id_conversations.h"
#include "server_link/id_utilities.h"
#include "server_link/reply_decoders.h"
#include "server_link/server_command.h"
#include "server_link/server_link.h"
#include "server_link/server_reports.h"
#include "station/station.h"
#include "station/station_roles.h"

namespace qvx {

namespace {

using platform::Rgb;
namespace sc = server_command;

// Texts of the station's string table.
constexpr int kG_TextTitle = 799;            // "Gang Control"
constexpr int kG_TextInRecord = 785;
constexpr int kG_TextNoRecorder = 807;

// ImageBut pictures of the Start All buttons.
constexpr int kG_PicturePlayIdle = 35;
// A lit or pressed picture is the resting number plus one, which Press relies on. 36 is therefore
// also the pressed picture of the plain Play key, and SetButtonPicture has to tell the two apart.
constexpr int kG_PicturePlayLit = 36;
constexpr int kG_PictureRecordIdle = 43;
constexpr int kG_PictureRecordLit = 44;

constexpr int kG_TitleHeight = 315;
constexpr int kG_TabWidth = 9975;
// The tab control starts at 30 and is 9975 wide, so it ends at 10005 and leaves 75 twips before
// this column. The window width follows as 10080 + 3180 + 90 = 13350.
constexpr int kG_Column = 10080;     // the gang controls' column
constexpr int kG_ColumnWidth = 3180;
constexpr int kG_WindowWidth = kG_Column + kG_ColumnWidth + 90;
// The page tabs, and under them the two heading lines and then the rows. The tab row the front end
// draws (25 pixels for its captions) is taller than the 255 twips of the window's design, and the
// heading lines need their 13 pixels each: the rows start 135 twips lower than designed and each
// layout's window is that much taller, so that neither heading line lies under the tabs.
constexpr int kG_TabRowHeight = 375;
constexpr int kG_HeadHeight = 195;     // a heading line
// This is the tab row of 375, a gap of 30 and two heading lines of 195. A change to one of those
// heights has to be carried over here by hand, or the headings run into the first row.
constexpr int kG_FirstRowTop = 795;    // below the tab row and the two heading lines
constexpr int kG_TabRowExtra = kG_FirstRowTop - 660;   // beyond the design's window heights
constexpr int kG_RowPitch = 330;
constexpr int kG_HeadsPerTab = 8;   // two heading lines over the columns of a page

constexpr platform::Color kG_Back = panel_colour::kPanelBack;
constexpr platform::Color kG_Caption = panel_colour::kCaptionGrey;
constexpr platform::Color kG_RowBlack = platform::kBlack;
constexpr platform::Color kG_RowRed = Rgb(255, 0, 0);
constexpr platform::Color kG_RowGreen = Rgb(0, 255, 0);
constexpr platform::Color kG_RowYellow = Rgb(255, 255, 0);

// The tab (0 "65-96", 1 "33-64", 2 "1-32") and the row 0..31 on it of a channel.
int GangTabOf(int channel) { return 2 - (channel - 1) / kGangRowsPerTab; }
// Channels count from 1, so both helpers subtract 1 before dividing. Channel 32 gives tab 2 and
// row 31, and channel 33 gives tab 1 and row 0.
int GangRowOnTab(int channel) { return (channel - 1) % kGangRowsPerTab; }

// `up` is the key's resting picture number, kept for the window's own record of button states,
// while `symbol` is the picture really drawn on the key.
struct GangButtonLook {
    int up;
    int symbol;
    const char* tip;
};
// The rows stand in the order of GangButton, whose value is the index here, in pictures_, in the
// constructor's images and places, and in shBT. A new button has to go in at the same position in
// all of them.
const GangButtonLook kG_Looks[kGangButtons] = {
    {7, platform::kPicEject, "Eject all members of the Player gang."},
    {51, platform::kPicArrowLeft, "First frame for all members of the Player gang."},
    {19, platform::kPicStepBack, "Back 1 frame for all members of the Players gang."},
    {31, platform::kPicPause, "Pause all members of the Player gang."},
    {15, platform::kPicStepForward, "Forward 1 frame for all members of the Players gang."},
    {35, platform::kPicPlay, "Play all members of the Players gang."},
    {11, platform::kPicArrowRight, "Last frame for all members of the Players gang."},
    {47, platform::kPicStop, "Stop all members of both gangs."},
    {47, platform::kPicStop, "Stop all members of the Player gang."},
    {47, platform::kPicStop, "Stop to all members of the Recorder gang."},
    {35, platform::kPicPlay, "Start all members of both gangs (click left & tap right)."},
    {43, platform::kPicRecord, "Start all members of both gangs (click left & tap right)."},
    {43, platform::kPicRecord, "Start recording to all members of the Recorder gang (click left & tap right)."},
    {3, platform::kPicLampGreen, "Mark all record gang loaded ID's as \"Accepted\"."},
    {0, platform::kPicError, "Stop and delete ID's for all members of the Recorder gang."},
};

}  // namespace

int GangButtonUpPicture(GangButton b) { return kG_Looks[static_cast<int>(b)].up; }

// start_all_ keeps references to timeGangStart and to this window as its host, so it must not be
// used beyond the window's life.
frmGang::frmGang(Station& station, GangControl& gang)
    : ViewForm(station, ViewKindId::GangView, "frmGang"),
      timeMAIN(station.loop(), kGangPollMs, false),
      timeBlink(station.loop(), kGangBlinkMs, false),
      timeGangStart(station.loop(), kGangCountdownMs, false),
      timeAlarm(station.loop(), kGangAlarmMs, false),
      timeDelete(station.loop(), kGangDeleteMs, false),
      timeContBut(station.loop(), kGangReleaseMs, false),
      gang_(gang),
      server_(gang.server()),
      events_(gang.server().decoders.Events()),
      reports_(gang.reports()),
      start_all_(station, gang, timeGangStart, *this) {
    row_tc_.fill(Timecode::Blank(VideoStandard::Ntsc));
    ViewForm::SetCaption(GangText(kG_TextTitle));
    SetBorderStyle(platform::BorderStyle::None);
    SetBackColor(kG_Back);
    // The form sees keys before the focused control does, so Ctrl+R and Ctrl+Shift+R work while
    // the cue box has the focus.
    SetKeyPreview(true);

    // The title bar.
    panel_look::StyleViewTitleBar(picFORM, Rgb(24, 26, 30), imgFORM, lblFORM, imgEXIT);

    // The rows, 32 on each tab.
    // The tab row in the headings' small bold type, so that it stays low enough for the two
    // heading lines under it.
    SSTab1.SetTabHeight(kG_TabRowHeight);
    SSTab1.SetFont(PanelFont(7, true));
    SSTab1.SetBackColor(kG_Back);
    const char* const captions[3] = {"65-96", "33-64", "1-32"};
    for (int t = 0; t < 3; ++t) {
        SSTab1.SetTabCaption(t, captions[t]);
        struct Head { const char* text; int left, width, top; };
        // The first heading line stands at 405 and the second at 600, which ends at 795, exactly
        // where the first row begins.
        constexpr int kFirst = kG_TabRowHeight + 30, kSecond = kFirst + kG_HeadHeight;
        const Head heads[kG_HeadsPerTab] = {{"Gang Members", 360, 2835, kFirst}, {"Player Gang", 360, 1395, kSecond},
                                            {"Recorder Gang", 1800, 1395, kSecond}, {"Current", 3240, 1395, kFirst},
                                            {"Status", 3240, 1395, kSecond}, {"Current", 4680, 1395, kFirst},
                                            {"Time Code", 4680, 1395, kSecond}, {"Currently Loaded ID", 6120, 3765, kSecond}};
        for (int h = 0; h < kG_HeadsPerTab; ++h) {
            // The heading labels form one array over the three pages: label 8 is the first heading
            // of tab 1, label 23 the last of tab 2.
            platform::Label& l = lblHead(t * kG_HeadsPerTab + h);
            l.SetContainer(SSTab1, t);
            StylePanelText(l, 6.5, kG_Caption, true, platform::Alignment::Center);
            l.SetCaption(heads[h].text);
            l.Move(heads[h].left, heads[h].top, heads[h].width, kG_HeadHeight);
        }
    }
    for (int c = 1; c <= kMaxChannel; ++c) {
        // Channel 34, for example, lands on tab 1 in row 1, at 795 + 330 = 1125.
        const int tab = GangTabOf(c), top = kG_FirstRowTop + GangRowOnTab(c) * kG_RowPitch;
        imgPlayPill(c).SetContainer(SSTab1, tab);
        imgPlayPill(c).SetStretch(true);
        imgPlayPill(c).Move(360, top, 1395, 315);
        imgRecPill(c).SetContainer(SSTab1, tab);
        imgRecPill(c).SetStretch(true);
        imgRecPill(c).Move(1800, top, 1395, 315);
        for (platform::Label* l : {&lblPlayPill(c), &lblRecPill(c)}) {
            l->SetContainer(SSTab1, tab);
            StylePanelText(*l, 7.5, platform::kWhite, true, platform::Alignment::Center);
            l->SetMousePointer(platform::kPointerHand);
        }
        lblPlayPill(c).Move(420, top + 45, 1305, 225);
        lblRecPill(c).Move(1860, top + 45, 1305, 225);
        struct Cell { platform::Label* l; int left, width; };
        for (const Cell& cell : {Cell{&lblStat(c), 3240, 1395}, Cell{&lblTC(c), 4680, 1395}, Cell{&lblID(c), 6120, 3765}}) {
            platform::Label& l = *cell.l;
            l.SetContainer(SSTab1, tab);
            l.SetFont(PanelFont(8, true));
            l.SetWordWrap(false);
            l.SetBackColor(kG_RowBlack);
            l.SetForeColor(platform::kWhite);
            l.SetAlignment(platform::Alignment::Center);
            l.Move(cell.left + 30, top + 30, cell.width - 60, 255);
        }
        lblID(c).SetAlignment(platform::Alignment::Left);
        lblTC(c).SetToolTipText("Click to mark.");
        lblTC(c).SetMousePointer(platform::kPointerHand);

        imgPlayPill(c).OnMouseDown = [this, c](int button, int shift, int, int) { Pill_MouseDown(GangPill::Player, c, button, shift); };
        // The caption lies over the pill and receives the clicks that fall on it, so it shares the
        // pill's handler. The handlers take `c` by value, because the loop variable is gone when
        // they run.
        lblPlayPill(c).OnMouseDown = imgPlayPill(c).OnMouseDown;
        imgRecPill(c).OnMouseDown = [this, c](int button, int shift, int, int) { Pill_MouseDown(GangPill::Recorder, c, button, shift); };
        lblRecPill(c).OnMouseDown = imgRecPill(c).OnMouseDown;
        lblTC(c).OnClick = [this, c] { lblTC_Click(c); };
        lblID(c).OnDragDrop = [this, c](platform::Control&, int, int) { lblID_DragDrop(c); };
    }

    // The gang controls' column.
    const int x = kG_Column;
    struct Caption { const char* text; int left, top, width; double size; };
    const Caption caps[10] = {
        {"Gang Control", x, 405, kG_ColumnWidth, 10},
        {"Player Gang Only", x, 840, kG_ColumnWidth, 8},
        {"Recorder Gang Only", x, 2160, kG_ColumnWidth, 8},
        {"  Abort      Stop    Record   Accept", x, 2430, kG_ColumnWidth, 7},
        {" Delete    Finish    Start", x, 3150, kG_ColumnWidth, 7},
        {"Player and Recorder Gang", x, 4500, kG_ColumnWidth, 8},
        {"Stop All", x + 240, 4770, 900, 7},
        {"Start All", x + 1500, 4770, 1500, 7},
        {"", 0, 0, 0, 7},
        {"", 0, 0, 0, 7},
    };
    for (int i = 0; i < 10; ++i) {
        platform::Label& l = lblCaption(i);
        // Captions 3 and 4 are single strings whose spaces put each word over or under one of the
        // four recorder keys, so they must start at the left edge; centring would shift all the
        // words.
        StylePanelText(l, caps[i].size, i == 0 ? platform::kWhite : kG_Caption, true,
                       i == 3 || i == 4 ? platform::Alignment::Left : platform::Alignment::Center, "Arial");
        l.SetCaption(caps[i].text);
        l.Move(caps[i].left, caps[i].top, caps[i].width, caps[i].size >= 10 ? 285 : 255);
        // The last two entries have no text and a width of 0; their labels exist in the array but
        // stay hidden.
        l.SetVisible(caps[i].width > 0);
    }
    platform::Image* images[kGangButtons] = {&btEject, &btStart, &btFrRev, &btPause, &btFrFw, &btPlay, &btEnd,
                                            &btStop(0), &btStop(1), &btStop(2), &btPlRec(0), &btPlRec(1), &btPlRec(2),
                                            &btAccept, &imgAbort};
    struct Place { int left, top, width, height; };
    Place places[kGangButtons];
    // The first seven buttons fill the player row in their own order. Index 7 would be Stop0,
    // which belongs to both gangs, so the eighth place goes to Stop1 instead. Keys are 375 wide at
    // a pitch of 405, which leaves a gap of 30.
    for (int i = 0; i < 8; ++i) places[i == 7 ? static_cast<int>(GangButton::Stop1) : i] = {x + i * 405, 1095, 375, 375};
    const int rec_top = 2670, rec_w = 720;
    places[static_cast<int>(GangButton::Abort)] = {x + 30, rec_top, rec_w, 450};
    places[static_cast<int>(GangButton::Stop2)] = {x + 30 + 780, rec_top, rec_w, 450};
    places[static_cast<int>(GangButton::PlRec2)] = {x + 30 + 2 * 780, rec_top, rec_w, 450};
    places[static_cast<int>(GangButton::Accept)] = {x + 30 + 3 * 780, rec_top, rec_w, 450};
    places[static_cast<int>(GangButton::Stop0)] = {x + 240, 5010, 900, 450};
    places[static_cast<int>(GangButton::PlRec0)] = {x + 1500, 5010, 750, 450};
    places[static_cast<int>(GangButton::PlRec1)] = {x + 2250, 5010, 750, 450};
    for (int i = 0; i < kGangButtons; ++i) {
        platform::Shape& ring = shBT(i);
        ring.SetShape(platform::ShapeKind::RoundedRectangle);
        ring.SetFilled(true);
        ring.SetBorderColor(Rgb(10, 10, 10));
        const Place& p = places[i];
        ring.Move(p.left, p.top, p.width, p.height);
        platform::Image& img = *images[i];
        img.SetStretch(true);
        img.SetPicture(kG_Looks[i].symbol);
        img.SetToolTipText(kG_Looks[i].tip);
        img.SetMousePointer(platform::kPointerHand);
        // The symbol is a square that leaves 45 twips of ring on the shorter side. A 375 by 375
        // key gets a symbol of 285; a Start All key of 750 by 450 gets 360, with 195 free at the
        // left and right.
        const int side = std::min(p.width, p.height) - 90;
        img.Move(p.left + (p.width - side) / 2, p.top + (p.height - side) / 2, side, side);
        SetButtonPicture(static_cast<GangButton>(i), kG_Looks[i].up);
    }
    txtCue.Move(x, 1545, 1260, 315);
    txtCue.SetFont(PanelFont(9, true, "Courier New"));
    txtCue.SetBackColor(platform::kBlack);
    txtCue.SetForeColor(panel_colour::kTimecodeText);
    txtCue.SetText(std::string(kEmptyTimecode));
    txtCue.SetMaxLength(11);
    cmdCue(0).SetCaption("Cue");
    cmdCue(0).Move(x + 1320, 1530, 840, 345);
    cmdCue(1).SetCaption("Pre-roll");
    cmdCue(1).Move(x + 2220, 1530, 960, 345);
    for (int i = 0; i < 2; ++i) cmdCue(i).SetToolTipText("Cue for all members of the Player gang.");
    picStatus.SetBorderStyle(1);
    picStatus.SetBackColor(platform::kBlack);
    picStatus.Move(x, 3480, kG_ColumnWidth, 900);
    StylePanelText(lblText, 11, panel_colour::kTimecodeText, true, platform::Alignment::Center);
    lblText.Move(60, 90, kG_ColumnWidth - 150, 330);
    StylePanelText(lblSOM, 9, panel_colour::kValueText, true, platform::Alignment::Center);
    lblSOM.Move(60, 480, kG_ColumnWidth - 150, 285);
    imgAdd.SetStretch(true);
    imgAdd.SetMousePointer(platform::kPointerHand);
    imgAdd.Move(x + 600, 5640, 1980, 375);
    StylePanelText(lblAdd, 9, platform::kWhite, true, platform::Alignment::Center);
    lblAdd.SetCaption("Add ID(s)");
    lblAdd.SetMousePointer(platform::kPointerHand);
    lblAdd.Move(x + 600, 5700, 1980, 255);

    // Events.
    OnLoad = [this] { Form_Load(); };
    OnUnload = [this](int&) { Form_Unload(); };
    OnKeyDown = [this](int& key_code, int shift) { Form_KeyDown(key_code, shift); };
    OnKeyUp = [this](int&, int) { Form_KeyUp(); };
    panel_look::WireViewTitleBar(*this, imgFORM, lblFORM, imgEXIT);
    // A second click soon after the first comes as a double click instead of a click: on these
    // keys it is a click all the same, so that frame steps clicked in quick succession all reach
    // the gang. Play (a second press starts the gang again) and the Stops take the first only.
    for (GangButton b : {GangButton::Eject, GangButton::Start, GangButton::FrRev, GangButton::Pause, GangButton::FrFw, GangButton::End}) {
        platform::Image& key = *images[static_cast<int>(b)];
        key.OnClick = [this, b] { btTransport_Click(b); };
        key.OnDblClick = key.OnClick;
    }
    btPlay.OnClick = [this] { btPlay_Click(); };
    for (int i = 0; i <= 2; ++i) {
        btStop(i).OnClick = [this, i] { btStop_Click(i); };
        btPlRec(i).OnMouseDown = [this, i](int button, int, int, int) { btPlRec_MouseDown(i, button); };
        btPlRec(i).OnMouseUp = [this, i](int button, int, int, int) { btPlRec_MouseUp(i, button); };
    }
    for (int i = 0; i <= 1; ++i) cmdCue(i).OnClick = [this, i] { cmdCue_Click(i); };
    btAccept.OnClick = [this] { btAccept_Click(); };
    imgAbort.OnClick = [this] { imgAbort_Click(); };
    imgAdd.OnClick = [this] { AddIDs_Click(); };
    lblAdd.OnClick = [this] { AddIDs_Click(); };
    // Each transport key is its ring with the button lying on the middle of it: a press on the
    // ring beside the button presses the key as well (Start All's gesture included).
    for (int i = 0; i < kGangButtons; ++i) {
        // The handlers are copied as they stand now, so this loop has to come after the
        // assignments above. A handler given to an image later would not reach its ring.
        shBT(i).OnClick = images[i]->OnClick;
        shBT(i).OnDblClick = images[i]->OnDblClick;
        shBT(i).OnMouseDown = images[i]->OnMouseDown;
        shBT(i).OnMouseUp = images[i]->OnMouseUp;
    }

    // The cue box takes only what the time-code key filter lets through.
    txtCue.OnGotFocus = [this] { cue_accepted_ = txtCue.Text(); };
    // Delete arrives as a key-down and not as a character, so it would get past the key-press
    // filter; clearing the code makes the box ignore it.
    txtCue.OnKeyDown = [](int& key_code, int) {
        if (key_code == platform::kKeyDelete) key_code = 0;
    };
    txtCue.OnKeyPress = [this](int& key_ascii) {
        int16_t key = static_cast<int16_t>(key_ascii);
        int16_t caret = static_cast<int16_t>(txtCue.SelStart());
        const std::string text = FilterTimecodeKey(Standard(), txtCue.Text(), key, caret,
                                                   static_cast<int16_t>(txtCue.SelLength()), cue_accepted_);
        // The filter has already returned the whole new text, so the key is cleared to keep the
        // box from inserting the character a second time. The caret is set last, because replacing
        // the text moves it.
        key_ascii = 0;
        txtCue.SetText(text);
        txtCue.SetSelStart(caret);
    };
    txtCue.OnChange = [this] {
        // Putting the text back raises this event once more; that second call finds both texts
        // equal and ends there.
        if (txtCue.Text() != cue_accepted_) txtCue.SetText(cue_accepted_);
    };
    cue_accepted_ = txtCue.Text();

    timeMAIN.OnTimer = [this] { timeMAIN_Timer(); };
    timeBlink.OnTimer = [this] { timeBlink_Timer(); };
    timeGangStart.OnTimer = [this] { timeGangStart_Timer(); };
    timeAlarm.OnTimer = [this] { timeAlarm_Timer(); };
    timeDelete.OnTimer = [this] { timeDelete_Timer(); };
    timeContBut.OnTimer = [this] { timeContBut_Timer(); };
}

frmGang::~frmGang() {
    // The event source holds this window as a subscriber, so the subscriptions must be gone before
    // the object is, even if the window is destroyed without an unload.
    events_.UnsubscribeAll(*this);
}

// The setting is read at each call, so a change of video standard applies from the next key typed
// in the cue box.
VideoStandard frmGang::Standard() const { return StandardOf(st_.settings().general.VideoStandardPal); }

// --- Load, layout, unload ---------------------------------------------------------------------------

void frmGang::Form_Load() {
    GangState& g = gang_.state();
    g.GangViewOpen = true;
    st_.dialogs().AddSettingsListener(this);
    lblFORM.SetCaption(GangText(kG_TextTitle));
    // Tab 2 carries channels 1 to 32 and is the one page that every layout keeps.
    SSTab1.SetTab(2);
    Layout();
    // Membership outlives the window, but Form_Unload dropped its subscriptions. Running through
    // all the channels takes them up again for the members and draws each row from what the link
    // knows now.
    for (int c = 1; c <= kMaxChannel; ++c) MembershipChanged(c);
    add_picture_ = kPicturePillOff;
    imgAdd.SetPicture(platform::kPicPillOff);
    GangBlinkPhase = GangDeleteStep = 0;
    start_all_.Reset();
    poll_.Restart();
    timeMAIN.SetEnabled(true);
}

void frmGang::Layout() {
    const int rows = st_.settings().general.GangChannels;
    // Only 16 and 24 give a short window; any other setting, 0 included, shows all 96 channels.
    rows_shown_ = rows == 16 ? 16 : rows == 24 ? 24 : kMaxChannel;
    // The tab control gets the window height less 345. The full window is 11655 + 135 = 11790,
    // which leaves 11445 for 795 + 32 x 330 = 11355. With 16 rows it is 6420, which leaves 6075,
    // exactly 795 + 16 x 330.
    int height = 11655 + kG_TabRowExtra;
    if (rows_shown_ < kMaxChannel) {
        height = (rows_shown_ == 16 ? 6285 : 8910) + kG_TabRowExtra;
        // One page only: the other two can be neither chosen nor read.
        for (int t = 0; t <= 1; ++t) {
            SSTab1.SetTabCaption(t, "");
            SSTab1.SetTabEnabled(t, false);
            SSTab1.SetTabVisible(t, false);
        }
        SSTab1.SetTabCaption(2, rows_shown_ == 16 ? "1-16" : "1-24");
    }
    for (int c = 1; c <= kMaxChannel; ++c) {
        // Hiding a row is a matter of display alone: the poll and the membership rules still run
        // over channels 1 to 96.
        const bool shown = c <= rows_shown_;
        for (platform::Control* ctl : {static_cast<platform::Control*>(&imgPlayPill(c)), static_cast<platform::Control*>(&lblPlayPill(c)),
                                       static_cast<platform::Control*>(&imgRecPill(c)), static_cast<platform::Control*>(&lblRecPill(c)),
                                       static_cast<platform::Control*>(&lblStat(c)), static_cast<platform::Control*>(&lblTC(c)),
                                       static_cast<platform::Control*>(&lblID(c))})
            ctl->SetVisible(shown);
    }
    Move(Left(), Top(), kG_WindowWidth, height);
    picFORM.Move(0, 0, kG_WindowWidth, kG_TitleHeight);
    imgFORM.Move(0, 0, kG_WindowWidth - 420, kG_TitleHeight);
    lblFORM.Move(120, 23, kG_WindowWidth - 660, 270);
    imgEXIT.Move(kG_WindowWidth - 345, 30, 255, 255);
    SSTab1.Move(30, kG_TitleHeight + 15, kG_TabWidth, height - kG_TitleHeight - 30);
}

void frmGang::Form_Unload() {
    gang_.state().GangViewOpen = false;
    // The window's timers and its rows' subscriptions end with it: a countdown, blink, abort or
    // watch in progress stops here, while members already waiting for the server time are still
    // started by its answer.
    for (platform::Timer* t : {&timeMAIN, &timeBlink, &timeGangStart, &timeAlarm, &timeDelete, &timeContBut})
        t->SetEnabled(false);
    events_.UnsubscribeAll(*this);
    st_.dialogs().RemoveSettingsListener(this);
}

void frmGang::ChannelLabelsChanged() {
    // Both pills of a row carry the channel's label as their caption, while the status, time code
    // and ID cells do not depend on it, so redrawing the pills is enough.
    for (int c = 1; c <= kMaxChannel; ++c) ShowPills(c);
}

// --- Pictures ----------------------------------------------------------------------------------------

void frmGang::ShowPills(int channel) {
    const uint8_t m = gang_.state().Membership(channel);
    const size_t c = static_cast<size_t>(channel);
    // The picture numbers are stored beside the drawn pictures because PlayPillPicture and
    // RecPillPicture answer from them. The arrays are indexed without a check here, so the channel
    // must be within 1 to 96.
    play_pill_[c] = PlayerPillPicture(m);
    rec_pill_[c] = RecorderPillPicture(m);
    imgPlayPill(channel).SetPicture(play_pill_[c] == kPicturePlayerPillOn ? platform::kPicPillGreen : platform::kPicPillOff);
    imgRecPill(channel).SetPicture(rec_pill_[c] == kPictureRecorderPillOn ? platform::kPicPillRed : platform::kPicPillOff);
    const std::string label = Label(channel);
    lblPlayPill(channel).SetCaption(label);
    lblRecPill(channel).SetCaption(label);
}

int frmGang::PlayPillPicture(int channel) const {
    return channel >= 1 && channel <= kMaxChannel ? play_pill_[static_cast<size_t>(channel)] : 0;
}

int frmGang::RecPillPicture(int channel) const {
    return channel >= 1 && channel <= kMaxChannel ? rec_pill_[static_cast<size_t>(channel)] : 0;
}

void frmGang::SetButtonPicture(GangButton b, int picture) {
    const int i = static_cast<int>(b);
    pictures_[static_cast<size_t>(i)] = picture;
    // The ring shows the picture's meaning: at rest dark, Start All lit green (play) or red
    // (record), any other pressed picture the pressed grey.
    platform::Color ring = panel_colour::kRingDark;
    // The button is tested as well as the number because Play at rest is 35 and pressed is 36, the
    // same as the lit number. Play therefore falls through to the pressed grey, and PlRec0 alone
    // turns green. Number 44 occurs just on the record keys and needs no such test.
    if (picture == kG_PicturePlayLit && (b == GangButton::PlRec0)) ring = Rgb(40, 200, 60);
    else if (picture == kG_PictureRecordLit) ring = Rgb(220, 30, 30);
    else if (picture != kG_Looks[i].up) ring = panel_colour::kPressed;
    shBT(i).SetFillColor(ring);
}

void frmGang::Press(GangButton b) {
    // Eject, for example, goes from 7 to 8. Nothing here puts it back; the timer started below
    // does.
    SetButtonPicture(b, kG_Looks[static_cast<int>(b)].up + 1);
    timeContBut.SetEnabled(true);
}

void frmGang::timeContBut_Timer() {
    // One timer serves all the keys and the Add pill, so everything pressed or lit since it was
    // started goes back to rest together. It then switches itself off until the next press.
    for (int i = 0; i < kGangButtons; ++i) SetButtonPicture(static_cast<GangButton>(i), kG_Looks[i].up);
    add_picture_ = kPicturePillOff;
    imgAdd.SetPicture(platform::kPicPillOff);
    timeContBut.SetEnabled(false);
}

// --- Rows ----------------------------------------------------------------------------------------------

std::string frmGang::Label(int channel) const {
    const auto& labels = st_.settings().channels.ChannelLabel;
    // A channel beyond the stored labels gets an empty caption instead of reading past the end.
    return channel >= 0 && channel < static_cast<int>(labels.size()) ? labels[static_cast<size_t>(channel)] : std::string();
}

void frmGang::Pill_MouseDown(GangPill pill, int channel, int button, int shift) {
    if (channel < 1 || channel > kMaxChannel) return;
    if (button == platform::kLeftButton) {
        // Several channels can come back from one click, since Shift on a recorder pill works on
        // the whole range; each needs its own redraw and subscription.
        for (int c : ClickGangPill(gang_.state(), pill, channel, shift)) MembershipChanged(c);
    } else if (button == platform::kRightButton) {
        OpenPanelFor(channel);
    }
}

void frmGang::OpenPanelFor(int channel) {
    ViewWindows& views = st_.views();
    // The first pass looks through all twelve slots for a panel that already shows the channel, so
    // that a free slot before it does not lead to a second panel on the same channel.
    for (int slot = 1; slot <= 12; ++slot) {
        if (views.IsOpen(ViewKindId::ServerView, slot) && views.Selection(ViewKindId::ServerView, slot) == channel) {
            if (ViewForm* w = views.Window(ViewKindId::ServerView, slot)) w->Activate();
            return;
        }
    }
    for (int slot = 1; slot <= 12; ++slot) {
        if (views.IsOpen(ViewKindId::ServerView, slot)) continue;
        // OpenNewView is told just the kind of view, so the channel has to stand in the free
        // slot's selection before the call.
        views.SetSelection(ViewKindId::ServerView, slot, static_cast<int16_t>(channel));
        views.OpenNewView(ViewKindId::ServerView);
        return;
    }
    // All twelve panels are open: nothing happens.
}

void frmGang::lblTC_Click(int channel) {
    if (channel < 1 || channel > kMaxChannel) return;
    const Timecode& shown = row_tc_[static_cast<size_t>(channel)];
    // A full time code such as 00:00:00;00 has 11 characters, the most the cue box takes; any
    // other length leaves the box as it is.
    if (shown.TextLength() != 11) return;
    const std::string text = shown.Text();
    // This must come before SetText, or the box's change handler would put the old text back.
    cue_accepted_ = text;
    txtCue.SetText(text);
}

void frmGang::lblID_DragDrop(int channel) {
    if (channel < 1 || channel > kMaxChannel) return;
    ServerLink& link = server_.link;
    // The drop asks once before it disturbs a recording: the guard asks when Record_Termination
    // is on, and the drop itself when it is off, after the guard's refusals (off line, key lock,
    // locked by another application), which the load's own checks show.
    if (!st_.settings().general.RecordTermination) {
        // The configuration can be null, which counts as no key lock.
        const LinkChannelConfig* config = link.ChannelConfig(channel);
        if (Recording(channel) && link.Online(channel) && !(config && config->key_lock) && !LockedElsewhere(channel)) {
            const platform::MsgAnswer a = st_.services().MsgBox(platform::MessageBoxRequest{
                GangText(kG_TextInRecord), GangText(kGangTextWarning), platform::MsgButtons::YesNo, platform::MsgIcon::Exclamation, 1});
            // Any answer other than Yes, closing the box included, ends the drop before anything
            // is sent.
            if (a != platform::MsgAnswer::Yes) return;
        }
    }
    // The load is the panel drop's: its guard, privilege and domain checks (another application's
    // lock through the station's lock table), the channel's own load request (whose answer the
    // reply follow-up carries on for this channel) and its partner.
    // Its "Wrong Domain" box is a refusal of the gang window: the warning icon, as all of them.
    DropClipOnChannel(st_, server_, channel, CurrentDraggedClip(st_), [this](int c) { return TableLocked(c); }, nullptr,
                      platform::MsgIcon::Exclamation);
    Activate();
}

void frmGang::AddIDs_Click() {
    if (!gang_.state().AnyRecorder()) {
        Warn(kG_TextNoRecorder);
        return;
    }
    // The pill is lit and its release timer started before the dialog is called up, so the press
    // shows whatever the dialog does next.
    add_picture_ = kPictureAddPressed;
    imgAdd.SetPicture(platform::kPicPillAmber);
    timeContBut.SetEnabled(true);
    gang_.ShowGangIdDialog();
}

bool frmGang::ShownElsewhere(int channel) const {
    // While the overall view is open, no channel counts as shown elsewhere, so the gang polls even
    // a channel that a panel shows.
    if (st_.views().IsOpen(ViewKindId::OverallServerView)) return false;
    const ServerLink& link = server_.link;
    for (int slot = 1; slot <= 12; ++slot) {
        if (link.WindowChannel[static_cast<size_t>(slot)] == channel) return true;
        if (link.SegmentingViewChannel[static_cast<size_t>(slot)] == channel) return true;
    }
    return false;
}

void frmGang::timeMAIN_Timer() {
    // At 20 ms a tick, a turn over 96 channels takes 1.92 s. Each turn sends one of a channel's
    // three requests, so the same request comes round again after about 5.76 s.
    ServerLink& link = server_.link;
    poll_.Tick([this](int n) { return ShownElsewhere(n); },
               [&link](int n, std::string_view block) {
                   link.SendChannelCommand(n, block, request_tag::kOrdinary, false);
                   // The loaded-ID answer then fetches the clip's information again.
                   if (block == std::string_view(sc::kLoadedIdRequest)) link.ForgetCachedID(n);
               });
}

// --- The rows, drawn on the members' changes ------------------------------------------------------------

void frmGang::MembershipChanged(int channel) {
    if (channel < 1 || channel > kMaxChannel) return;
    ShowPills(channel);
    FollowMember(channel);
    // DrawRow reads the channel's present record itself, so a new member's row is filled at once
    // and not at its next event. For a channel that has left both gangs, the same call empties the
    // row.
    DrawRow(channel);
}

void frmGang::FollowMember(int channel) {
    // Only members are followed, so other channels' events cost the window nothing. Form_Load runs
    // this for every channel, so Unsubscribe is also called for channels that were not subscribed.
    if (gang_.state().Membership(channel) != kGangNone) events_.Subscribe(channel, *this);
    else events_.Unsubscribe(channel, *this);
}

void frmGang::ChannelChanged(int channel, ChannelChange what) {
    // What a row shows: the status text and its colour, the time code, the loaded ID, and
    // whether the channel's server answers at all.
    constexpr ChannelChange kShown = ChannelChange::Transport | ChannelChange::Timecode | ChannelChange::LoadedId |
                                     ChannelChange::NothingLoaded | ChannelChange::LoadedLongId |
                                     ChannelChange::LongIdUnknown | ChannelChange::Online;
    // The mask keeps changes that no cell shows from causing a redraw, so a new cell in the row
    // needs its kind of change added to kShown. Events that arrive while the window is not loaded
    // are passed over.
    if (Loaded() && Names(what, kShown)) DrawRow(channel);
}

void frmGang::DrawRow(int channel) {
    if (channel < 1 || channel > kMaxChannel) return;
    const GangRow row = GangRowOf(server_.decoders.View(channel), gang_.state().Membership(channel));
    platform::Color back = kG_RowBlack, fore = platform::kWhite;
    if (row.look == GangRow::Look::Recording) back = kG_RowRed, fore = platform::kBlack;
    else if (row.look == GangRow::Look::Playing) back = kG_RowGreen, fore = platform::kBlack;
    else if (row.look == GangRow::Look::Offline) back = kG_RowYellow, fore = platform::kBlack;
    // The time code is kept as a value because lblTC_Click takes the cue from here and not from
    // the caption. It is stored on each draw, so a click copies what the row shows.
    row_tc_[static_cast<size_t>(channel)] = row.tc;
    lblTC(channel).SetCaption(row.tc.Text());
    lblStat(channel).SetCaption(row.stat);
    lblID(channel).SetCaption(row.id);
    for (platform::Label* l : {&lblTC(channel), &lblStat(channel), &lblID(channel)}) {
        l->SetBackColor(back);
        l->SetForeColor(fore);
    }
}

void frmGang::timeBlink_Timer() {
    // Phase 1 lights the Start All keys and moves on to 2; phase 2 darkens them and returns to 1,
    // so the two alternate tick by tick. Any other phase darkens the keys and stops the timer, so
    // setting the phase to 0 ends the blinking with the keys at rest.
    if (GangBlinkPhase == 1) {
        SetButtonPicture(GangButton::PlRec0, kG_PicturePlayLit);
        SetButtonPicture(GangButton::PlRec1, kG_PictureRecordLit);
        SetButtonPicture(GangButton::PlRec2, kG_PictureRecordLit);
        GangBlinkPhase = 2;
        return;
    }
    SetButtonPicture(GangButton::PlRec0, kG_PicturePlayIdle);
    SetButtonPicture(GangButton::PlRec1, kG_PictureRecordIdle);
    SetButtonPicture(GangButton::PlRec2, kG_PictureRecordIdle);
    if (GangBlinkPhase == 2) GangBlinkPhase = 1;
    else timeBlink.SetEnabled(false);
}

// --- Messages and sending -----------------------------------------------------------------------------

void frmGang::Warn(int text_number) { Warn(GangText(text_number)); }

void frmGang::Warn(const std::string& text) {
    st_.services().MsgBox(platform::MessageBoxRequest{text, GangText(kGangTextWarning), platform::MsgButtons::OK,
                                                      platform::MsgIcon::Exclamation, 1});
}

bool frmGang::MemberPasses(int channel) { return MayCommand(channel, CommandCheck::EndsRecording); }

bool frmGang::TableLocked(int channel) const {
    // The lock table is looked up at each call and may not be there; without one, no channel
    // counts as locked.
    const ChannelLockTable* locks = st_.roles().Find<ChannelLockTable>();
    return locks && locks->ChannelLocked(channel);
}

bool frmGang::LockedElsewhere(int channel) const { return LockToTell(server_.link, TableLocked(channel), channel); }

bool frmGang::MayCommand(int channel, CommandCheck checks) {
    // The guard takes three plain truth values in the order Record, Quiet, EndsRecording. The
    // compiler would accept them swapped, so the order has to be kept by hand.
    return GuardInLockOrder(st_, server_.link, TableLocked(channel), channel, Has(checks, CommandCheck::Record),
                            Has(checks, CommandCheck::Quiet), Has(checks, CommandCheck::EndsRecording));
}

void frmGang::Send(int channel, std::string_view block, ProtectCopy copy, int tag) {
    // The channel itself gets the command first, and the protect copy follows with the same block
    // and tag. SendOnly is the variant for commands that must not be copied.
    server_.link.SendChannelCommand(channel, block, tag, false);
    server_.link.SendWithProtect(channel, block, tag, copy);
}

void frmGang::SendOnly(int channel, std::string_view block, int tag) {
    server_.link.SendChannelCommand(channel, block, tag, false);
}

bool frmGang::Recording(int channel) {
    const ChannelView v = server_.decoders.View(channel);
    // The state is read only from a valid view, so a channel without one counts as not recording.
    return v.Valid() && v.state->Recording;
}

std::string frmGang::LoadedID(int channel) {
    const ChannelView v = server_.decoders.View(channel);
    // This is the short ID, also in a domain with long IDs, whose rows show ChannelLoadedID32
    // instead. It is empty when the view is not valid.
    return v.Valid() ? v.record->ChannelLoadedID : std::string();
}

// --- Start All ----------------------------------------------------------------------------------------

void frmGang::StartLit(bool both) {
    // PlRec0 and PlRec1 light together because either of them starts both gangs; PlRec2 belongs to
    // the recorder gang alone.
    if (both) {
        SetButtonPicture(GangButton::PlRec0, kG_PicturePlayLit);
        SetButtonPicture(GangButton::PlRec1, kG_PictureRecordLit);
    } else {
        SetButtonPicture(GangButton::PlRec2, kG_PictureRecordLit);
    }
    timeContBut.SetEnabled(true);
}

void frmGang::StartRecordersStriped() {
    // Switching the timer off first makes a watch that is already running begin a full interval
    // again from this re-stripe.
    timeAlarm.SetEnabled(false);
    timeAlarm.SetEnabled(true);
    // Phase 1 makes the first blink tick light the keys. A phase left at 0 would have that tick
    // darken them and stop the timer.
    GangBlinkPhase = 1;
    timeBlink.SetEnabled(true);
}

// The text is returned as a string of its own, so callers can keep it or pass it on without
// depending on the table's storage.
std::string GangText(int number) { return std::string(StringTable::Station().Text(number)); }

}  // namespace qvx
