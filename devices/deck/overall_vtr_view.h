// frmOAVTR, the overall VTR view ("Overall VTR"): all 16 tape decks in one grid, each row the
// deck's label, its time code and a one-word status, coloured by what the deck does (red
// recording, green playing, grey otherwise, yellow "No Comm" while the station has no time code
// of it). The grid is refreshed from the device link's VTRStatusTable and VTRTimecode every 1.5 s:
// the view follows every deck's changes on the link's DeviceEvents and redraws the rows of the
// decks that changed since, and those whose set-up changed.
//
// The link polls only the decks that a VTR panel or digitizing view shows, so the view polls the
// others itself: one deck every 125 ms, status and then time, in turn from deck 1 to 16. A deck
// that stops answering has its time code emptied by the link and so shows "No Comm".
//
// A deck that is not set up is shown as such ("Not Set" on dark grey), not as a silent deck: one
// without a device-server address or on a network card without an address, and one whose device
// server says it has no such deck. Only a deck that has answered is logged when it falls silent.
//
// Beyond the plain rotation, a deck the station cannot reach (its network card has no device-link
// socket, or it has no device-server address) is left out of it, and the rotation waits while the
// next deck's card still has messages queued: a silent device server then never fills the card's
// queue with polls ahead of an operator's command.
#pragma once

#include <array>
#include <string>

#include "core/station_limits.h"
#include "device_link/device_events.h"
#include "panel_kit/panel_parts.h"
#include "platform/timer.h"
#include "station/dialog_windows.h"
#include "station/view_windows.h"

namespace qvx {

class DeviceWindowSite;
struct VTRStatus;

inline constexpr int kOverallVtrPrintFirstMs = 1;
inline constexpr int kOverallVtrPrintMs = 1500;
inline constexpr int kOverallVtrPollMs = 125;

inline constexpr platform::Color kOverallVtrRecording = platform::Rgb(255, 0, 0);
inline constexpr platform::Color kOverallVtrPlaying = platform::Rgb(0, 255, 0);
inline constexpr platform::Color kOverallVtrIdle = platform::Rgb(128, 128, 128);
inline constexpr platform::Color kOverallVtrNoComm = platform::Rgb(255, 255, 0);
inline constexpr platform::Color kOverallVtrNotSet = platform::Rgb(64, 64, 64);
inline constexpr platform::Color kOverallVtrNotSetText = platform::Rgb(176, 176, 176);

// What one deck's row shows.
struct OverallVtrRow {
    std::string timecode;
    std::string status;
    platform::Color colour = kOverallVtrNoComm;
    friend bool operator==(const OverallVtrRow&, const OverallVtrRow&) = default;
};

// The row of a deck with this time code and status: a deck not set up shows "Not Set" on dark
// grey; else a blank time code shows "No" / "Comm" in yellow; otherwise the time code, the status
// text and the colour of record, play or neither.
OverallVtrRow OverallVtrRowOf(const std::string& timecode, const VTRStatus& status, bool set_up = true);

class frmOAVTR : public ViewForm, private DeviceObserver, private SettingsListener {
public:
    frmOAVTR(Station& station, DeviceWindowSite& dl);
    ~frmOAVTR() override;

    // OverallVTRPollCursor: the deck polled by the last poll tick, 0 when the view opened.
    int PollCursor() const { return OverallVTRPollCursor; }

    // --- Controls ------------------------------------------------------------------------------
    platform::PictureBox picFORM{*this, "picFORM"};
    platform::Image imgFORM{picFORM, "imgFORM"};
    platform::Label lblFORM{picFORM, "lblFORM"};
    platform::Image imgSIZE{picFORM, "imgSIZE"};     // the view keeps one size: never shown
    platform::Image imgSize2{picFORM, "imgSize2"};
    platform::Image imgEXIT{picFORM, "imgEXIT"};
    platform::Grid gridOA{*this, "gridOA", 17, 3};

    platform::Timer timePrint;
    platform::Timer timeMain;

    void timePrint_Timer();
    void timeMain_Timer();

private:
    void Form_Load();
    void Form_Unload();
    // What the poll tick does with deck v: ask it, skip it (watched elsewhere, or unreachable) or
    // wait for its card's queue to empty.
    enum class PollTurn { Ask, Skip, Wait };
    PollTurn TurnOf(int vtr) const;
    // The station can reach the deck: it has a device-server address, on a card whose device-link
    // socket is bound.
    bool Reachable(int vtr) const;
    // Whether the deck's row already shows `row` in these colours.
    bool RowShows(int vtr, const OverallVtrRow& row, platform::Color fore) const;
    PanelTitleBar TitleBar();
    void DeviceChanged(int kind, int vtr, DeviceChange what) override;
    // Column 0 of rows 1..16: the decks' labels.
    void ShowLabels();
    // SettingsListener: the device settings were saved: the labels at once.
    void DeviceSettingsChanged() override { ShowLabels(); }

    DeviceWindowSite& dl_;
    int OverallVTRPollCursor = 0;
    std::array<bool, kVtrCount + 1> changed_{};   // the deck changed since its row was drawn
    std::array<bool, kVtrCount + 1> drawn_set_up_{};   // whether the row was drawn as set up
};

}  // namespace qvx
