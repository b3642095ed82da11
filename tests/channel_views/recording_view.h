// A window double for the views' presenters: keeps every control property as last set, counts the
// property writes and keeps every stroke drawn, so that a test reads what an operator would see.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "channel_views/view_controls.h"

namespace qvx {

// Setters file each value in a map keyed by control and index, so a later write replaces the
// earlier one; the readers look values up without adding an entry. The methods that default the
// index to 0 are for the test's checks and return a marker when a property was never set. Nothing
// resets the counters, so to measure one step a test compares them before and after it.
struct RecordingView : ViewControls {
    using Key = std::pair<ViewControl, int>;
    struct Stroke {
        ViewControl control;
        int index, x1, y1, x2, y2;
        platform::Color color;
    };
    std::map<Key, std::string> captions;
    std::map<Key, std::string> texts;   // combo texts the window holds
    std::map<Key, int> pictures;
    std::map<Key, platform::Color> fills;
    std::map<Key, bool> visible;
    std::map<Key, int> tops;
    std::map<Key, int> values;
    std::vector<Stroke> strokes;
    // SetPicture raises this and writes together, even when the picture is the one already held.
    int picture_writes = 0;
    int writes = 0;   // every property set

    void SetCaption(ViewControl c, int i, std::string_view t) override {
        captions[{c, i}] = std::string(t);
        ++writes;
    }
    // No setter fills texts: a test puts entries in the map itself, and a missing one reads as
    // empty.
    std::string Text(ViewControl c, int i) const override {
        auto it = texts.find({c, i});
        return it == texts.end() ? std::string() : it->second;
    }
    void SetPicture(ViewControl c, int i, int p) override {
        pictures[{c, i}] = p;
        ++picture_writes;
        ++writes;
    }
    // Returns 0 until a picture is set, so code that compares before writing sees a nonzero
    // picture as a change.
    int Picture(ViewControl c, int i) const override {
        auto it = pictures.find({c, i});
        return it == pictures.end() ? 0 : it->second;
    }
    void SetFillColor(ViewControl c, int i, platform::Color color) override {
        fills[{c, i}] = color;
        ++writes;
    }
    void SetVisible(ViewControl c, int i, bool v) override {
        visible[{c, i}] = v;
        ++writes;
    }
    void SetTop(ViewControl c, int i, int top) override {
        tops[{c, i}] = top;
        ++writes;
    }
    void SetValue(ViewControl c, int i, int v) override {
        values[{c, i}] = v;
        ++writes;
    }
    std::map<Key, bool> timers;   // timers the presenters enabled or stopped
    void SetTimerEnabled(ViewControl c, int i, bool enabled) override {
        timers[{c, i}] = enabled;
        ++writes;
    }
    // Strokes stay in drawing order and do not raise writes, so a writes count of 0 does not rule
    // out drawing.
    void DrawLine(ViewControl c, int i, int x1, int y1, int x2, int y2, platform::Color color) override {
        strokes.push_back({c, i, x1, y1, x2, y2, color});
    }

    // The marker tells a label never written from one set to the empty string.
    std::string Caption(ViewControl c, int i = 0) const {
        auto it = captions.find({c, i});
        return it == captions.end() ? std::string("<unset>") : it->second;
    }
    platform::Color Fill(ViewControl c, int i = 0) const {
        auto it = fills.find({c, i});
        return it == fills.end() ? -1 : it->second;
    }
    // An int, so that hidden (0) and never set (-1) stay apart.
    int Visible(ViewControl c, int i = 0) const {   // -1 unset
        auto it = visible.find({c, i});
        return it == visible.end() ? -1 : it->second ? 1 : 0;
    }
    int Top(ViewControl c, int i = 0) const {
        auto it = tops.find({c, i});
        return it == tops.end() ? -1 : it->second;
    }
    int Value(ViewControl c, int i = 0) const {
        auto it = values.find({c, i});
        return it == values.end() ? -1 : it->second;
    }
    // The four time-code labels joined.
    std::string TimecodeShown() const {
        // Index order matters: "08:", "10:", "30;" and "05" join to "08:10:30;05".
        return Caption(ViewControl::lblTC, 1) + Caption(ViewControl::lblTC, 2) +
               Caption(ViewControl::lblTC, 3) + Caption(ViewControl::lblTC, 4);
    }
};

}  // namespace qvx
