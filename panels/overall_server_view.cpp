#include "panels/overall_server_view.h"

#include <algorithm>

#include "channel_views/channel_labels.h"
#include "core/number_reading.h"
#include "core/string_table.h"
#include "forms/forms_pictures.h"
#include "panel_kit/panel_parts.h"
#include "panels/channel_overviews.h"
#include "panels/panel_look.h"
#include "server_link/id_utilities.h"
#include "server_link/server_command.h"
#include "server_link/server_link.h"
#include "station/station.h"

namespace qvx {

namespace {

using platform::Rgb;

// Texts of the station's string table.
constexpr int kTextTitle = 625;      // "Overall Server View"
constexpr int kTextServer = 273;
constexpr int kTextTimecode = 272;
constexpr int kTextStatus = 257;
constexpr int kTextId = 207;

// The grid's columns: header, width (twips) and alignment.
struct Column {
    int text;           // string-table number, 0 for the literal
    const char* literal;
    int width;
    int alignment;      // 0 left, 2 centred
};
constexpr Column kColumns[5] = {
    {kTextServer, "", 1000, 0},
    {kTextTimecode, "", 1000, 0},
    {kTextStatus, "", 800, 2},
    {kTextId, "", 1200, 0},
    {0, "Next Event", 1030, 2},
};
constexpr int kLastColumn = 4;

constexpr int kOverallTitleHeight = 315;
constexpr int kMargin = 60;
constexpr int kRowHeight = 240;
constexpr int kRowsShown = 32;        // channel rows on show below the header
constexpr int kScrollBarWidth = 255;  // room the grid keeps for its vertical scroll bar

constexpr platform::Color kWindowBack = panel_colour::kPanelBack;
constexpr platform::Color kHeaderBack = Rgb(24, 26, 30);
constexpr platform::Color kHeaderText = panel_colour::kValueText;
constexpr platform::Color kGridLines = Rgb(20, 20, 22);

int GridWidth() {
    int w = 0;
    for (const Column& c : kColumns) w += c.width;
    return w + kScrollBarWidth + 60;
}
int GridHeight() { return (kRowsShown + 1) * kRowHeight + 60; }

std::string Text(int number) { return std::string(StringTable::Station().Text(number)); }

}  // namespace

// --- The poll rotation ----------------------------------------------------------------------------

void OverallServerPoll::Tick(const ShownElsewhere& shown, const Send& send) {
    int sent = 0;
    // At most 24 of the 96 channels are shown elsewhere (twelve panels, twelve segmenting views),
    // so a pass always finds four to ask; the bound only keeps a tick finite whatever it is told.
    for (int looked = 0; sent < kOverallRequestsPerTick && looked < 2 * kMaxChannel; ++looked) {
        cursor_ = cursor_ + 1 > kMaxChannel ? 1 : cursor_ + 1;
        const int n = cursor_;
        if (shown && shown(n)) continue;
        // Each channel's turns go round its status, its time code and its loaded ID.
        const std::string_view block = server_command::NextOverviewPoll(steps_[static_cast<size_t>(n)]);
        if (send) send(n, block);
        ++sent;
    }
}

int OverallServerPoll::Step(int channel) const {
    return channel >= 0 && channel <= kMaxChannel ? steps_[static_cast<size_t>(channel)] : 0;
}

// --- What a row shows -------------------------------------------------------------------------------

OverallServerRow OverallServerRowOf(const ServerLink& link, int channel, const std::string& countdown,
                                    int red_hours, int yellow_hours) {
    OverallServerRow row;
    const ChannelLinkRecord* c = link.Channel(channel);
    if (!c) return row;
    const LinkChannelConfig* config = link.ChannelConfig(channel);
    if (!config || !config->enabled) {
        // No server is set for the channel: nothing is wrong with it, and nothing to report.
        row.cells[3] = std::string(kOverallNotConfigured);
        row.cells[4] = countdown;
        row.row_colour = kOverallUnconfigured;
        row.text_colour = kOverallUnconfiguredText;
    } else if (link.Online(channel)) {
        row.cells[1] = c->ChannelTimecode.Text();
        const ChannelState* s = link.ChannelStates(channel);
        row.cells[2] = s ? s->StatusText : "";
        bool long_ids = false;
        if (const LinkChannelConfig* cc = link.ChannelConfig(channel))
            if (const ServerDomain* d = link.Domain(cc->domain)) long_ids = d->LongIDs;
        row.cells[3] = long_ids ? c->ChannelLoadedID32 : ShownID8(c->ChannelLoadedID);
        row.cells[4] = countdown;
        if (s && s->Recording) row.row_colour = kOverallRecording;
        else if (s && s->Playing) row.row_colour = kOverallPlaying;
        else row.row_colour = kOverallIdle;
    } else {
        row.cells[1] = std::string(kEmptyTimecode);
        row.cells[2] = "No";
        row.cells[3] = "Communication";
        row.cells[4] = countdown;
        row.row_colour = kOverallOffline;
    }
    row.countdown_colour = row.row_colour;
    // The countdown's alarm: under the red limit red, else under the yellow limit yellow; a
    // channel with nothing scheduled ("--...") keeps the row's colour.
    if (countdown.size() >= 2 && countdown.compare(0, 2, "--") != 0) {
        const double hours = Val(countdown.substr(0, 2));
        if (hours < red_hours) row.countdown_colour = kOverallCountdownRed;
        else if (hours < yellow_hours) row.countdown_colour = kOverallCountdownYellow;
    }
    return row;
}

// --- The window ----------------------------------------------------------------------------------

frmOASRV::frmOASRV(Station& station, ChannelOverviews& overviews)
    : ViewForm(station, ViewKindId::OverallServerView, "frmOASRV"),
      timePrint(station.loop(), 1, false),
      timeMain(station.loop(), kOverallPollMs, false),
      overviews_(overviews),
      server_(overviews.server()) {
    ViewForm::SetCaption(Text(kTextTitle));
    SetBorderStyle(platform::BorderStyle::None);
    SetBackColor(kWindowBack);
    const int width = GridWidth() + 2 * kMargin;
    const int height = kOverallTitleHeight + kMargin + GridHeight() + kMargin;
    Move(0, 0, width, height);

    // The title bar: the caption is the drag handle, the close box unloads the view.
    panel_look::StyleViewTitleBar(picFORM, kHeaderBack, imgFORM, lblFORM, imgEXIT);

    // The grid: a read-only board, no selection shown (the refresh colours rows by selecting them).
    gridOA.SetFixedRows(1);
    gridOA.SetFixedCols(0);
    gridOA.SetLeftCol(0);
    gridOA.SetSelectionMode(0);
    gridOA.SetHighLight(0);
    gridOA.SetFocusRect(0);
    gridOA.SetScrollBars(2);
    gridOA.SetGridLines(1);
    gridOA.SetGridColor(kGridLines);
    gridOA.SetBackColor(kOverallIdle);
    gridOA.SetBackColorBkg(kWindowBack);
    gridOA.SetBackColorFixed(kHeaderBack);
    gridOA.SetForeColorFixed(kHeaderText);
    gridOA.SetForeColor(platform::kBlack);
    // Sized so that the longest texts ("Communication", a time code) fit the columns' widths.
    gridOA.SetFont(PanelFont(7.5, false));
    for (int r = 0; r < gridOA.Rows(); ++r) gridOA.SetRowHeight(r, kRowHeight);

    OnLoad = [this] { Form_Load(); };
    OnUnload = [this](int&) { Form_Unload(); };
    OnResize = [this] { Form_Resize(); };
    panel_look::WireViewTitleBar(*this, imgFORM, lblFORM, imgEXIT);
    gridOA.OnMouseMove = [this](int, int, int, int) { gridOA_MouseMove(); };
    timePrint.OnTimer = [this] { timePrint_Timer(); };
    timeMain.OnTimer = [this] { timeMain_Timer(); };
}

frmOASRV::~frmOASRV() = default;

void frmOASRV::Form_Load() {
    lblFORM.SetCaption(Text(kTextTitle));
    gridOA.SetRows(kChannelCount);
    gridOA.SetCols(5);
    for (int c = 0; c <= kLastColumn; ++c) {
        const Column& col = kColumns[c];
        gridOA.SetTextMatrix(0, c, col.text ? Text(col.text) : std::string(col.literal));
        gridOA.SetColWidth(c, col.width);
        gridOA.SetColAlignment(c, col.alignment);
    }
    ShowLabels();
    gridOA.SetFillRepeat(true);
    // The header in bold over the whole width.
    gridOA.SetRow(0);
    gridOA.SetCol(0);
    gridOA.SetRowSel(0);
    gridOA.SetColSel(kLastColumn);
    gridOA.SetCellFontBold(true);
    Form_Resize();
    // The first refresh 1 ms after the load, then every 1.5 s; the poll from the first 20 ms on.
    timePrint.SetInterval(1);
    timePrint.SetEnabled(true);
    timeMain.SetEnabled(true);
}

void frmOASRV::ShowLabels() {
    const auto& labels = st_.settings().channels.ChannelLabel;
    for (int n = 1; n <= kMaxChannel; ++n) gridOA.SetTextMatrix(n, 0, labels[static_cast<size_t>(n)]);
}

void frmOASRV::Form_Unload() {
    // The window waits for the loop's next turn before it goes; its timers stop with the unload.
    timePrint.SetEnabled(false);
    timeMain.SetEnabled(false);
}

void frmOASRV::Form_Resize() {
    const int w = Width();
    picFORM.Move(0, 0, w, kOverallTitleHeight);
    imgFORM.Move(0, 0, std::max(0, w - 420), kOverallTitleHeight);
    lblFORM.Move(120, 23, std::max(0, w - 660), 270);
    imgEXIT.Move(w - 345, 30, 255, 255);
    gridOA.Move(kMargin, kOverallTitleHeight + kMargin, std::max(0, w - 2 * kMargin),
                std::max(0, Height() - kOverallTitleHeight - 2 * kMargin));
}

bool frmOASRV::ShownElsewhere(int channel) const {
    const ServerLink& link = server_.link;
    for (int slot = 1; slot <= 12; ++slot) {
        if (link.WindowChannel[static_cast<size_t>(slot)] == channel) return true;
        if (link.SegmentingViewChannel[static_cast<size_t>(slot)] == channel) return true;
    }
    return false;
}

void frmOASRV::timePrint_Timer() {
    const GeneralSettings& g = st_.settings().general;
    for (int n = 1; n <= kMaxChannel; ++n) {
        const OverallServerRow row =
            OverallServerRowOf(server_.link, n, overviews_.NextEventCountdown(n), g.EventBaseRedTime, g.EventBaseYellowTime);
        for (int c = 1; c <= kLastColumn; ++c) {
            if (gridOA.TextMatrix(n, c) != row.cells[static_cast<size_t>(c)])
                gridOA.SetTextMatrix(n, c, row.cells[static_cast<size_t>(c)]);
        }
        // Colour the whole row, then the countdown cell over it: only a row whose colours change
        // (the colouring goes through the selection, which has the grid drawn again).
        if (RowColoured(n, row)) continue;
        gridOA.SetRow(n);
        gridOA.SetCol(0);
        gridOA.SetRowSel(n);
        gridOA.SetColSel(kLastColumn);
        gridOA.SetCellBackColor(row.row_colour);
        gridOA.SetCellForeColor(row.text_colour);
        if (row.countdown_colour != row.row_colour) {
            gridOA.SetCol(kLastColumn);
            gridOA.SetColSel(kLastColumn);
            gridOA.SetCellBackColor(row.countdown_colour);
        }
    }
    timePrint.SetInterval(kOverallRefreshMs);
}

bool frmOASRV::RowColoured(int n, const OverallServerRow& row) const {
    for (int c = 0; c <= kLastColumn; ++c) {
        const platform::GridCell* cell = gridOA.CellAt(n, c);
        if (!cell || cell->fore != row.text_colour) return false;
        if (cell->back != (c == kLastColumn ? row.countdown_colour : row.row_colour)) return false;
    }
    return true;
}

void frmOASRV::timeMain_Timer() {
    ServerLink& link = server_.link;
    poll_.Tick([this](int n) { return ShownElsewhere(n); },
               [&link](int n, std::string_view block) { link.SendChannelCommand(n, block, request_tag::kOrdinary, false); });
}

void frmOASRV::gridOA_MouseMove() {
    const int r = gridOA.MouseRow(), c = gridOA.MouseCol();
    gridOA.SetToolTipText(r >= 0 && c >= 0 ? gridOA.TextMatrix(r, c) : std::string());
}

}  // namespace qvx
