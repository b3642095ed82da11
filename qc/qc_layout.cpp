#include "qc/qc_layout.h"

#include <cstdlib>
#include <string>

#include "core/string_table.h"

namespace qvx {

namespace {

// One layout: runs of picons (first, last) that show channels 1..N in this order, and the size.
struct Run {
    int first, last;
};
struct LayoutRow {
    int channels;
    Run runs[6];
    int width, height;
};

// Tall: rows of five below the panel and a column of two beside it; four columns up to 24
// channels, five from 28 on.
constexpr LayoutRow kTall[8] = {
    {4, {{1, 4}}, 7365, 5970},
    {8, {{1, 4}, {6, 9}}, 7365, 7335},
    {12, {{1, 4}, {6, 9}, {11, 14}}, 7365, 8730},
    {16, {{1, 4}, {6, 9}, {11, 14}, {16, 19}}, 7365, 10125},
    {20, {{1, 4}, {6, 9}, {11, 14}, {16, 19}, {21, 24}}, 7365, 11520},
    {24, {{1, 4}, {6, 9}, {11, 14}, {16, 19}, {21, 24}, {26, 29}}, 7365, 12885},
    {28, {{1, 24}, {26, 29}}, 9210, 12885},
    {32, {{1, 32}}, 9210, 12885},
};

// Wide: rows of seven beside the panel, growing to the right first, and a row of eleven below.
constexpr LayoutRow kWide[8] = {
    {4, {{1, 2}, {8, 9}}, 11025, 4575},
    {8, {{1, 4}, {8, 11}}, 14715, 4575},
    {12, {{1, 4}, {8, 11}, {15, 18}}, 14715, 4575},
    {16, {{1, 6}, {8, 13}, {15, 18}}, 18405, 4575},
    {20, {{1, 20}}, 20220, 4575},
    {24, {{1, 24}}, 20220, 5970},
    {28, {{1, 28}}, 20220, 5970},
    {32, {{1, 32}}, 20220, 5970},
};

}  // namespace

int QcPiconCount(int channels) {
    return channels >= 4 && channels <= 32 && channels % 4 == 0 ? channels : 32;
}

QcLayout QcArrangePicons(bool vertical, int channels) {
    const LayoutRow& row = (vertical ? kTall : kWide)[QcPiconCount(channels) / 4 - 1];
    QcLayout layout;
    int n = 0;
    for (const Run& r : row.runs) {
        if (r.first == 0) break;
        for (int p = r.first; p <= r.last; ++p) layout.picon_channel[static_cast<size_t>(p)] = ++n;
    }
    layout.width = row.width;
    layout.height = row.height;
    return layout;
}

QcPiconPlace QcPlacePicon(bool vertical, int picon) {
    if (picon < 1 || picon > kQcPiconCount) return {};
    const int step = kQcPiconWidth + kQcPiconGap;
    if (vertical) {
        if (picon >= 31) return {7350, picon == 31 ? 420 : 1800};
        const int row = (picon - 1) / 5, col = (picon - 1) % 5;
        return {30 + col * step, 4560 + row * 1380};
    }
    if (picon >= 22) return {30 + (picon - 22) * step, 4560};
    const int row = (picon - 1) / 7, col = (picon - 1) % 7;
    return {7350 + col * step, 420 + row * 1380};
}

int QcPageChannel(int page, int picon) {
    if (page < 1 || page > kQcPages || picon < 1 || picon > kQcPiconCount) return 0;
    return picon + kQcPiconCount * (page - 1);
}

int QcRotateIntervalMs(int code) { return code >= 0 && code <= 11 ? 5000 * (code + 1) : 15000; }

QcCountdownBack QcCountdownBackOf(std::string_view countdown, int red_hours, int yellow_hours) {
    if (countdown.size() < 2 || countdown.substr(0, 2) == "--") return QcCountdownBack::Transparent;
    const int hours = std::atoi(std::string(countdown.substr(0, 2)).c_str());
    if (hours < red_hours) return QcCountdownBack::Red;
    if (hours < yellow_hours) return QcCountdownBack::Yellow;
    return QcCountdownBack::Transparent;
}

QcWatch QcWatchTick(int16_t count, bool timecode_moved, bool playing, bool recording) {
    if (timecode_moved || !(playing || recording)) return {0, false};
    // A channel that plays or records and whose time code stands still: one more tick frozen.
    if (count >= kQcFrozenLimit) return {static_cast<int16_t>(kQcFrozenLimit + 1), true};
    return {static_cast<int16_t>(count + 1), false};
}

ChannelMenuCaptions QcMenuPageCaptions(int page) {
    // Title, then buttons 1..6; 0 for a button without a caption.
    static constexpr int kPages[6][7] = {
        {183, 184, 185, 189, 192, 195, 187},   // main
        {196, 184, 0, 0, 188, 226, 281},       // ID
        {197, 184, 192, 190, 191, 784, 705},   // mark
        {198, 184, 0, 190, 191, 186, 0},       // sub-clip
        {199, 184, 0, 190, 191, 0, 705},       // goto
        {200, 184, 0, 190, 191, 288, 289},     // trim
    };
    ChannelMenuCaptions captions;
    if (page < 1 || page > 6) return captions;
    const StringTable& texts = StringTable::Station();
    const int* row = kPages[page - 1];
    captions.title = std::string(texts.Text(row[0]));
    for (int k = 1; k <= 6; ++k)
        captions.buttons[static_cast<size_t>(k)] = row[k] ? std::string(texts.Text(row[k])) : std::string();
    return captions;
}

}  // namespace qvx
