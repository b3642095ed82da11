// The QC view's picons: up to 32 small tiles beside and below the QC panel, each showing one
// server channel (label, loaded ID, status, time code, next-event countdown, meter and auto-rotate
// member box), the three page tabs that switch them between channels 1-32, 33-64 and 65-96, the
// next-event row of every picon and the watchdog that marks channels that went silent ("NO COMM.")
// and those whose time code stands still while they play or record ("KRT FAULT"), and the picon
// whose clip the QC channel holds. Which channel a picon shows the view's presenter keeps; what a
// press or a click on a picon does the view decides (QcPiconHost).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "forms/forms.h"
#include "forms/forms_controls.h"
#include "panels/panel_link.h"
#include "platform/timer.h"
#include "qc/qc_layout.h"

namespace qvx {

// The picons' texts.
inline constexpr std::string_view kQcNoComm = "NO COMM.";
inline constexpr std::string_view kQcKrtFault = "KRT FAULT";
inline constexpr std::string_view kQcDisabled = "Disabled";
inline constexpr std::string_view kQcMemberTip = "Make this channel a member of the auto rotate list.";

class QcViews;
class Station;

// One picon: its tile and the controls on it.
struct QcPicon {
    QcPicon(platform::Form& form, int index);
    platform::PictureBox picPicon;
    platform::Label lblPiconSV;
    platform::Label lblPiconID;
    platform::Label lblPiconStat;
    platform::Label lblPiconTC;
    platform::Label lblPiconEB;
    platform::PictureBox picPiconMeter;
    platform::CheckBox chkAuto;
    platform::Color colour = kQcPiconGrey;
};

// What the picons ask of the view they stand on.
class QcPiconHost {
public:
    // The channel picon 1..32 shows; 0 for a hidden picon.
    virtual int PiconChannel(int picon) const = 0;
    // Picon 1..32 shows channel (0: hidden) from now on.
    virtual void ShowPiconChannel(int picon, int channel) = 0;
    // The mouse went down on a picon, and a press on it was clicked (once per press).
    virtual void PiconPressed(int picon) = 0;
    virtual void PiconChosen(int picon) = 0;
    // Another page's channels are shown: the view follows their changes.
    virtual void PiconPageShown() = 0;

protected:
    ~QcPiconHost() = default;
};

class QcPicons {
public:
    QcPicons(platform::Form& form, Station& station, QcViews& views, QcPiconHost& host);
    ~QcPicons();

    QcPicon& Picon(int picon) { return *picons_[static_cast<size_t>(picon)]; }
    const QcPicon& Picon(int picon) const { return *picons_[static_cast<size_t>(picon)]; }
    int Page() const { return page_; }

    platform::ControlArray<platform::Shape> imgPage;
    platform::ControlArray<platform::Label> lblPage;

    // timePrint: the next-event row of every picon, at once after a page change and then every
    // 3 s, as the countdown reads in seconds and a schedule changes at any time.
    platform::Timer timePrint;
    // timeMain: the 500 ms watchdog tick; a channel's silence or frozen time code shows only as
    // what the view sees of it over time, as no notice of the link tells it.
    platform::Timer timeMain;

    // The page tab 1..3 pressed: its 32 channels on the picons.
    void Page_MouseDown(int page);
    void timePrint_Timer();
    void timeMain_Timer();

    // The picons as the view opens: places, channels, labels, member boxes and tabs for the
    // layout; vertical: the tall layout; picon_count: 4, 8, ..., 32.
    void Load(bool vertical, int picon_count);
    // The back colour of picon i's label: yellow while its channel holds the QC channel's clip.
    void ShowHeldMark(int picon);
    void ShowHeldMarks();
    // Each picon that shows a channel names it by its label (again after the server settings
    // have changed the labels).
    void ShowPiconLabels();
    // The tabs' look, and their places along the panel's lower edge.
    void StylePages();

private:
    const std::string& ChannelLabel(int channel) const;

    Station& station_;
    QcViews& views_;
    const PanelLink& server_;
    QcPiconHost& host_;
    std::array<std::unique_ptr<QcPicon>, kQcPiconCount + 1> picons_{};
    int page_ = 1;
    int picon_pressed_ = 0;   // the picon the mouse went down on, until its click chooses it
};

}  // namespace qvx
