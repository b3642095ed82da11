/*
 * Draws the QC view's channel tiles and the page buttons that choose which channels the tiles
 * show. The host holds the picon-to-channel map: Load and Page_MouseDown write it through
 * ShowPiconChannel, and the other methods read it back through PiconChannel, so the map must be
 * set before labels, marks or timers draw from it. A channel below 1 means that the picon shows
 * none. Two timers keep the tiles current, one for the next-event row and one for the silent and
 * frozen channel warnings, both working from state that the station, the views and the link's
 * decoders hold per channel.
 */
#include "qc/qc_picons.h"

#include <string_view>

#include "panel_kit/panel_parts.h"
#include "qc/qc_views.h"
#include "server_link/reply_decoders.h"
#include "station/station.h"

namespace qvx {

namespace {

using platform::Rgb;

// Pages count from 1, so entry 0 is a blank that keeps the page number usable as the index:
// kPageCaptions[2] is "33-64".
constexpr const char* kPageCaptions[4] = {"", "1-32", "33-64", "65-96"};
constexpr const char* kPageTips[4] = {"", "QC Channels 1-32", "QC Channels 33-64", "QC Channels 65-96"};
constexpr platform::Color kPageChosen = Rgb(250, 170, 20);
constexpr platform::Color kPageOther = Rgb(60, 62, 68);

}  // namespace

// --- A picon -------------------------------------------------------------------------------------------

QcPicon::QcPicon(platform::Form& form, int i)
    : picPicon(form, "picPicon(" + std::to_string(i) + ")"),
      lblPiconSV(picPicon, "lblPiconSV(" + std::to_string(i) + ")", "SV " + std::to_string(i)),
      lblPiconID(picPicon, "lblPiconID(" + std::to_string(i) + ")", "ID"),
      lblPiconStat(picPicon, "lblPiconStat(" + std::to_string(i) + ")", std::string(kQcDisabled)),
      lblPiconTC(picPicon, "lblPiconTC(" + std::to_string(i) + ")", "00:00:00:00"),
      lblPiconEB(picPicon, "lblPiconEB(" + std::to_string(i) + ")", "00:00:00:00"),
      picPiconMeter(picPicon, "picPiconMeter(" + std::to_string(i) + ")"),
      chkAuto(picPicon, "chkAuto(" + std::to_string(i) + ")") {
    // The labels, meter and check box are children of picPicon and their places are relative to
    // it, so Load moves a whole tile by moving picPicon alone.
    picPicon.SetBorderStyle(1);
    picPicon.SetBackColor(kQcPiconGrey);
    lblPiconSV.Move(0, 0, 1725, 285);
    lblPiconSV.SetBackColor(kQcPiconGrey);
    lblPiconSV.SetAlignment(platform::Alignment::Center);
    lblPiconSV.SetFont(PanelFont(8, true));
    lblPiconID.Move(30, 330, 1395, 195);
    lblPiconID.SetToolTipText("Currently Loaded ID");
    lblPiconStat.Move(30, 540, 1335, 195);
    lblPiconTC.Move(30, 780, 1335, 195);
    lblPiconTC.SetToolTipText("Current Time Code");
    lblPiconEB.Move(30, 990, 1335, 195);
    lblPiconEB.SetToolTipText("Next EventBase Recording.");
    // These four are transparent so that the tile's colour shows behind them when the watchdog
    // blinks it. lblPiconSV keeps its own back colour, which ShowHeldMark uses for the held-clip
    // mark independently of the blink.
    for (platform::Label* l : {&lblPiconID, &lblPiconStat, &lblPiconTC, &lblPiconEB}) {
        l->SetTransparent(true);
        l->SetFont(PanelFont(7, false));
        l->SetWordWrap(false);
    }
    // A long ID is drawn smaller to fit the picon, and what still does not fit is cut with an
    // ellipsis and shown whole as the label's tip.
    lblPiconID.SetFitFloor(6);
    // The row stays blank until timePrint_Timer writes the first countdown, replacing the zeros
    // given at construction.
    lblPiconEB.SetCaption("");
    picPiconMeter.Move(1470, 330, 225, 915);
    picPiconMeter.SetBorderStyle(0);
    picPiconMeter.SetBackColor(platform::kBlack);
    chkAuto.Move(1260, 780, 195, 195);
}

// --- The picons ----------------------------------------------------------------------------------------

QcPicons::QcPicons(platform::Form& form, Station& station, QcViews& views, QcPiconHost& host)
    : imgPage(form, "imgPage", 1, kQcPages),
      lblPage(form, "lblPage", 1, kQcPages),
      timePrint(station.loop(), 1, false),
      timeMain(station.loop(), 500, false),
      station_(station),
      views_(views),
      server_(views.server()),
      host_(host) {
    // Filled from index 1, as picons are numbered. All of them are made here, including those a
    // smaller layout hides, so Picon(i) can be used for the whole range afterwards.
    for (int i = 1; i <= kQcPiconCount; ++i) picons_[static_cast<size_t>(i)] = std::make_unique<QcPicon>(form, i);
    for (int i = 1; i <= kQcPiconCount; ++i) {
        QcPicon& p = Picon(i);
        // chkAuto is left out of this list on purpose of its own: pressing the check box neither
        // presses nor chooses the picon through these handlers.
        for (platform::Control* c : {static_cast<platform::Control*>(&p.picPicon), static_cast<platform::Control*>(&p.picPiconMeter),
                                     static_cast<platform::Control*>(&p.lblPiconSV), static_cast<platform::Control*>(&p.lblPiconID),
                                     static_cast<platform::Control*>(&p.lblPiconStat), static_cast<platform::Control*>(&p.lblPiconTC),
                                     static_cast<platform::Control*>(&p.lblPiconEB)}) {
            c->OnMouseDown = [this, i](int, int, int, int) {
                picon_pressed_ = i;
                host_.PiconPressed(i);
            };
            // A click on a label of the picon reaches the tile beneath it too: the first control
            // that reports the click chooses, once per press.
            c->OnClick = [this, i] {
                // The press is cleared before the host is called, so a second report of the same
                // click finds 0 and returns. A click whose press began on another picon is dropped
                // as well.
                if (picon_pressed_ != i) return;
                picon_pressed_ = 0;
                host_.PiconChosen(i);
            };
        }
    }
    // The caption lies over its button shape, so both take the press and lead to the same page.
    for (int k = 1; k <= kQcPages; ++k) {
        lblPage(k).OnMouseDown = [this, k](int, int, int, int) { Page_MouseDown(k); };
        imgPage(k).OnMouseDown = [this, k](int, int, int, int) { Page_MouseDown(k); };
    }
    timePrint.OnTimer = [this] { timePrint_Timer(); };
    timeMain.OnTimer = [this] { timeMain_Timer(); };
}

QcPicons::~QcPicons() = default;

const std::string& QcPicons::ChannelLabel(int channel) const {
    static const std::string none;
    // The result is a reference, so an out-of-range channel gets a static empty string that
    // outlives the call. For a valid channel the reference points into the station's settings, and
    // a caller that keeps it depends on those settings staying in place.
    if (channel < 0 || channel >= kServerChannelCount) return none;
    return station_.settings().channels.ChannelLabel[static_cast<size_t>(channel)];
}

void QcPicons::StylePages() {
    for (int k = 1; k <= kQcPages; ++k) {
        imgPage(k).SetFilled(true);
        imgPage(k).SetFillColor(k == 1 ? kPageChosen : kPageOther);
        imgPage(k).SetBorderColor(Rgb(10, 10, 10));
        imgPage(k).SetShape(platform::ShapeKind::RoundedRectangle);
        StylePanelText(lblPage(k), 7, panel_colour::kValueText, true, platform::Alignment::Center);
        lblPage(k).SetCaption(kPageCaptions[k]);
        lblPage(k).SetToolTipText(kPageTips[k]);
    }
    for (int k = 1; k <= kQcPages; ++k) {
        // Buttons are 600 wide at a step of 660, which puts pages 1 to 3 at 5280, 5940 and 6600.
        // The label starts 30 lower and is 30 shorter than its shape, so both end at 4515.
        imgPage(k).Move(5280 + (k - 1) * 660, 4245, 600, 270);
        lblPage(k).Move(5280 + (k - 1) * 660, 4275, 600, 240);
    }
}

void QcPicons::Load(bool vertical, int picon_count) {
    // The layout: which picon shows which channel and the picons' places.
    const QcLayout layout = QcArrangePicons(vertical, picon_count);
    // Every picon is placed and given its channel, hidden ones too. This has to come before
    // ShowPiconLabels and the visibility loop below, which both ask the host for the channel set
    // here.
    for (int i = 1; i <= kQcPiconCount; ++i) {
        const QcPiconPlace at = QcPlacePicon(vertical, i);
        Picon(i).picPicon.Move(at.left, at.top, kQcPiconWidth, kQcPiconHeight);
        host_.ShowPiconChannel(i, layout.picon_channel[static_cast<size_t>(i)]);
    }
    for (int k = 1; k <= kQcPages; ++k) {
        imgPage(k).SetFillColor(k == 1 ? kPageChosen : kPageOther);
        imgPage(k).SetVisible(QcPagesShown(picon_count));
        lblPage(k).SetVisible(QcPagesShown(picon_count));
    }
    ShowPiconLabels();
    for (int i = 1; i <= kQcPiconCount; ++i) {
        QcPicon& p = Picon(i);
        const bool shown = host_.PiconChannel(i) >= 1;
        p.picPicon.SetVisible(shown);
        // Each load ticks the check box of every shown picon, discarding what the operator had
        // chosen there; a hidden picon's box keeps its value.
        if (shown) p.chkAuto.SetValue(1);
        p.chkAuto.SetToolTipText(std::string(kQcMemberTip));
    }
}

void QcPicons::ShowPiconLabels() {
    for (int i = 1; i <= kQcPiconCount; ++i) {
        const int c = host_.PiconChannel(i);
        // A picon without a channel keeps its old caption.
        if (c >= 1) Picon(i).lblPiconSV.SetCaption(ChannelLabel(c));
    }
}

// --- Pages and the next-event row ---------------------------------------------------------------------------

void QcPicons::Page_MouseDown(int page) {
    if (page < 1 || page > kQcPages) return;
    page_ = page;
    for (int k = 1; k <= kQcPages; ++k) imgPage(k).SetFillColor(k == page ? kPageChosen : kPageOther);
    // The whole page is mapped first, because the loops and calls below read the new channels back
    // from the host.
    for (int i = 1; i <= kQcPiconCount; ++i) host_.ShowPiconChannel(i, QcPageChannel(page, i));
    for (int k = 1; k <= kQcPages; ++k) {
        lblPage(k).SetCaption("");
        lblPage(k).SetCaption(kPageCaptions[k]);
    }
    for (int i = 1; i <= kQcPiconCount; ++i) {
        const int c = host_.PiconChannel(i);
        if (c < 1) continue;
        QcPicon& p = Picon(i);
        p.lblPiconSV.SetCaption(ChannelLabel(c));
        p.lblPiconID.SetCaption("");
        p.lblPiconStat.SetCaption(std::string(kQcDisabled));
        p.lblPiconTC.SetCaption("00:00:00:00");
        p.lblPiconEB.SetCaption("");
        // The bars were the levels of the channel the picon showed before; the new channel's
        // come with its first level reply (a channel that has no server sends none).
        p.picPiconMeter.Cls();
        // The stored colour and the drawn one are reset together, since QcBlink works out the next
        // blink colour from p.colour.
        p.colour = kQcPiconGrey;
        p.picPicon.SetBackColor(kQcPiconGrey);
    }
    // The host is told only once the tiles are blanked; anything it drew on them earlier would be
    // wiped by the loop above.
    host_.PiconPageShown();
    ShowHeldMarks();
    // The interval of 1 fills the next-event row almost at once instead of after as much as 3
    // seconds. The tick itself then sets the slow interval again.
    timePrint.SetInterval(1);
    timePrint.Restart();
}

void QcPicons::timePrint_Timer() {
    const GeneralSettings& g = station_.settings().general;
    for (int i = 1; i <= kQcPiconCount; ++i) {
        const int c = host_.PiconChannel(i);
        if (c < 1) continue;
        QcPicon& p = Picon(i);
        const std::string countdown = views_.NextEventCountdown(c);
        p.lblPiconEB.SetCaption("Next " + countdown);
        switch (QcCountdownBackOf(countdown, g.EventBaseRedTime, g.EventBaseYellowTime)) {
            case QcCountdownBack::Red:
                // The label is normally transparent, so it must be made opaque for its warning
                // colour to be seen.
                p.lblPiconEB.SetTransparent(false);
                p.lblPiconEB.SetBackColor(kQcPiconRed);
                break;
            case QcCountdownBack::Yellow:
                p.lblPiconEB.SetTransparent(false);
                p.lblPiconEB.SetBackColor(kQcPiconYellow);
                break;
            case QcCountdownBack::Transparent: p.lblPiconEB.SetTransparent(true); break;
        }
    }
    // Returns to the slow pace after the quick first tick that a page change asks for.
    timePrint.SetInterval(3000);
}

// --- The picon watchdog ------------------------------------------------------------------------------------

// Every tick: a channel that went silent blinks "NO COMM.", one whose time code stands still while
// it plays or records blinks "KRT FAULT" from its 26th such tick on. Both are counted and blinked
// per tick; a silent channel's mark is taken back on the link's change when it falls silent.
void QcPicons::timeMain_Timer() {
    for (int i = 1; i <= kQcPiconCount; ++i) {
        const int c = host_.PiconChannel(i);
        if (c < 1) continue;   // a hidden picon
        QcPicon& p = Picon(i);
        const ChannelView v = server_.decoders.View(c);
        if (!v.Valid()) continue;
        const size_t at = static_cast<size_t>(c);
        if (v.record->ChannelOnline) {
            // Both references reach into views_ by channel number, not by picon, so a page change
            // does not mix one channel's count with another's. A channel must stand on one picon
            // at most: a second picon in the same tick would compare against the time code just
            // stored and see no movement.
            Timecode& last = views_.PiconLastTimecode[at];
            int16_t& frozen = views_.PiconFrozenCount[at];
            // Moved: it shows other fields than at the last tick (a blank reply is no zero).
            const bool moved = !v.record->ChannelTimecode.SameText(last);
            const QcWatch w = QcWatchTick(frozen, moved, v.state->Playing, v.state->Recording);
            frozen = w.count;
            // With the 500 ms interval from the constructor, the 26th still tick comes after about
            // 13 seconds of play or record.
            if (w.fault) {
                p.colour = QcBlink(p.colour);
                p.picPicon.SetBackColor(p.colour);
                p.lblPiconID.SetCaption(std::string(kQcKrtFault));
            }
            // Stored only after the comparison above; done earlier, the time code would always
            // match itself and every playing channel would look frozen.
            last = v.record->ChannelTimecode;
            continue;
        }
        // Silent: the link has forgotten what the channel reported, its clip among it.
        views_.PiconFrozenCount[at] = 0;
        // A channel blinks only if ChannelReplySeen is set. Otherwise it is shown as disabled,
        // with a blank ID and its tile colour left alone.
        if (v.record->ChannelReplySeen) {
            p.colour = QcBlink(p.colour);
            p.picPicon.SetBackColor(p.colour);
            p.lblPiconID.SetCaption(std::string(kQcNoComm));
        } else {
            p.lblPiconID.SetCaption("");
            p.lblPiconStat.SetCaption(std::string(kQcDisabled));
        }
    }
}

// --- The picon whose clip the QC channel holds ------------------------------------------------------------

void QcPicons::ShowHeldMark(int picon) {
    const int c = host_.PiconChannel(picon);
    if (c < 1) return;
    const ChannelView qc = server_.decoders.View(kQc);
    const ChannelView shown = server_.decoders.View(c);
    // Validity is tested before either record is read. An empty QC clip ID matches nothing;
    // without that test, an empty QC channel would mark every channel that has no clip loaded.
    const bool same = qc.Valid() && shown.Valid() && !QcEmptyId(qc.record->ChannelLoadedID) &&
                      shown.record->ChannelLoadedID == qc.record->ChannelLoadedID;
    const platform::Color want = same ? kQcPiconYellow : kQcPiconGrey;
    platform::Label& label = Picon(picon).lblPiconSV;
    // The colour is set only when it changes, so repeated calls with the same result leave the
    // label untouched.
    if (label.BackColor() != want) label.SetBackColor(want);
}

void QcPicons::ShowHeldMarks() {
    // All picons are gone through because a change of the QC channel's clip can clear the mark on
    // one and set it on another, or on several holding the same ID.
    for (int i = 1; i <= kQcPiconCount; ++i) ShowHeldMark(i);
}

}  // namespace qvx
