// frmOASRV: the Overall Server View. One grid shows all 96 server channels at once: label, time
// code, status, loaded ID and the countdown to the channel's next scheduled event, each row
// coloured by what the channel does (red recording, green playing, grey otherwise, yellow while
// the channel does not answer), the countdown cell red or yellow when the next event comes within
// the EventBase's red or yellow hours. A channel without a server address in the settings is not
// a fault: its row says "Not configured" in dark grey instead of the yellow of a silent server.
//
// The server link keeps the channels shown on channel panels and segmenting views fresh; this
// view keeps every other channel fresh itself: every 20 ms it asks four channels, in turn, for
// their status, then (on the next pass) their time code, then their loaded ID. The replies are
// decoded into the link's tables as usual; the grid is refreshed from those tables every 1.5 s,
// writing only the texts and colours that changed (a board that stands still is not drawn again).
// The view sends only these requests and changes nothing on any server.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "forms/forms_controls.h"
#include "platform/colors_fonts.h"
#include "platform/timer.h"
#include "server_link/server_datagram.h"
#include "station/view_windows.h"
#include "panels/panel_link.h"

namespace qvx {

class ChannelOverviews;
class ServerLink;

inline constexpr int kOverallRequestsPerTick = 4;
inline constexpr int kOverallPollMs = 20;
inline constexpr int kOverallRefreshMs = 1500;

// OverallServerPollCursor and OverallServerPollStep: whose turn it is and which request each
// channel is asked next (0 status, 1 time code, 2 loaded ID). A fresh rotation starts at channel 1
// with every channel at its status request.
class OverallServerPoll {
public:
    using ShownElsewhere = std::function<bool(int channel)>;
    using Send = std::function<void(int channel, std::string_view block)>;

    // One tick: moves the cursor on and sends the next request of each channel it lands on until
    // four have gone. A channel that a channel panel or a segmenting view shows is passed over
    // without using a request (the link polls it already).
    void Tick(const ShownElsewhere& shown, const Send& send);

    int Cursor() const { return cursor_; }
    int Step(int channel) const;

private:
    int cursor_ = 0;
    std::array<int, kChannelCount> steps_{};
};

// The colours of the view's rows and countdown alarms.
inline constexpr platform::Color kOverallRecording = platform::Rgb(255, 0, 0);
inline constexpr platform::Color kOverallPlaying = platform::Rgb(0, 255, 0);
inline constexpr platform::Color kOverallIdle = platform::Rgb(128, 128, 128);
inline constexpr platform::Color kOverallOffline = platform::Rgb(255, 255, 0);
inline constexpr platform::Color kOverallCountdownRed = platform::Rgb(255, 0, 0);
inline constexpr platform::Color kOverallCountdownYellow = platform::Rgb(255, 255, 0);
inline constexpr platform::Color kOverallText = platform::kBlack;
inline constexpr platform::Color kOverallUnconfigured = platform::Rgb(64, 64, 64);
inline constexpr platform::Color kOverallUnconfiguredText = platform::Rgb(176, 176, 176);
inline constexpr std::string_view kOverallNotConfigured = "Not configured";

// What one channel's row shows: columns 1..4 (time code, status, ID, next event), the row's
// colour, the Next Event cell's colour and the row's text colour.
struct OverallServerRow {
    std::array<std::string, 5> cells;   // [1..4]; [0] (the label) is written by ShowLabels
    platform::Color row_colour = kOverallIdle;
    platform::Color countdown_colour = kOverallIdle;
    platform::Color text_colour = kOverallText;
};

// The row of a channel from the link's tables. countdown is NextEventCountdown of the channel;
// red_hours and yellow_hours the EventBase's alarm limits.
OverallServerRow OverallServerRowOf(const ServerLink& link, int channel, const std::string& countdown,
                                    int red_hours, int yellow_hours);

class frmOASRV : public ViewForm {
public:
    frmOASRV(Station& station, ChannelOverviews& overviews);
    ~frmOASRV() override;

    // --- Controls ----------------------------------------------------------------------------
    platform::PictureBox picFORM{*this, "picFORM"};
    platform::Image imgFORM{picFORM, "imgFORM"};
    platform::Label lblFORM{picFORM, "lblFORM"};
    platform::Image imgEXIT{picFORM, "imgEXIT"};
    platform::Grid gridOA{*this, "gridOA", kChannelCount, 5};
    platform::Timer timePrint;
    platform::Timer timeMain;

    // Handlers (public so that tests can drive them as the timers and the operator would).
    void timePrint_Timer();
    void timeMain_Timer();
    void gridOA_MouseMove();
    // Column 0 of rows 1..96: the channels' labels, at load and whenever the server settings
    // change them.
    void ShowLabels();

    const OverallServerPoll& poll() const { return poll_; }

private:
    void Form_Load();
    void Form_Unload();
    void Form_Resize();
    bool ShownElsewhere(int channel) const;
    // Whether row n already wears the colours of `row`.
    bool RowColoured(int n, const OverallServerRow& row) const;

    ChannelOverviews& overviews_;
    const PanelLink& server_;
    OverallServerPoll poll_;
};

}  // namespace qvx
