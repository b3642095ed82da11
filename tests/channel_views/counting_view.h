// A window that takes every property and stroke and keeps only a count: for the fuzz target and
// the benchmark, where what is drawn matters less than that it is drawn, fast and without harm.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "channel_views/view_controls.h"

namespace qvx {

struct CountingView : ViewControls {
    uint64_t n = 0;
    void SetCaption(ViewControl, int, std::string_view t) override { n += t.size(); }
    // The remaining-space window's first bit rate is chosen, the second is not.
    std::string Text(ViewControl c, int) const override { return c == ViewControl::cmbA ? "50 Mbs" : ""; }
    void SetPicture(ViewControl, int, int) override { ++n; }
    int Picture(ViewControl, int) const override { return 0; }
    void SetFillColor(ViewControl, int, platform::Color) override { ++n; }
    void SetVisible(ViewControl, int, bool) override { ++n; }
    void SetTop(ViewControl, int, int) override { ++n; }
    void SetValue(ViewControl, int, int) override { ++n; }
    void DrawLine(ViewControl, int, int, int, int, int, platform::Color) override { ++n; }
};

}  // namespace qvx
