// The EventBase file's items, one list per part for both directions: the writer
// (eventbase_file_writer.cpp) writes each item, the reader (eventbase_item_reader.h) reads into
// it, so that what is written is what is read back. Internal to the EventBase file's code.
#pragma once

#include <cstddef>
#include <string_view>

#include "eventbase/event_record.h"

namespace qvx {

// The marker before the byte codes of an event's description: the file's texts are byte codes.
inline constexpr std::string_view kUnicodeMarker = "UnIcOdE ";
inline constexpr std::string_view kCrLf = "\r\n";
inline constexpr size_t kEventLines = 13;   // the lines an event takes in a file

// --- The items of a part's line ----------------------------------------------------------------
// One list per part, in file order, for both directions: the writer writes each item, the reader
// reads into it (Part is const for the writer), so that what is written is what is read back.

template <class IO, class Head>
void HeadItems(IO& io, Head& h) {
    io.Bool(h.Enabled);
    io.Int(h.SubStatus);
    io.Text(h.StartTime);
    io.Text(h.Duration);
    io.Dbl(h.StartSeconds);
    io.Dbl(h.EndSeconds);
    io.Days(h.Days);
}

template <class IO, class Vtr>
void VtrItems(IO& io, Vtr& v) {
    HeadItems(io, v.head);
    io.Int(v.VTR);
    io.Int(v.StartCommand);
    io.Int(v.EndCommand);
    io.Text(v.StartCueTC);
    io.Text(v.EndCueTC);
}

template <class IO, class Router>
void RouterItems(IO& io, Router& r) {
    HeadItems(io, r.head);
    io.Int(r.Router);
    io.Int(r.Source);
    io.Int(r.Destination);
    io.Text(r.SourceName);
    io.Text(r.DestinationName);
    for (auto& b : r.Levels) io.Bool(b);
}

template <class IO, class Gpi>
void GpiItems(IO& io, Gpi& g) {
    HeadItems(io, g.head);
    io.Int(g.GPI);
    io.Int(g.StartOutput);
    io.Int(g.EndOutput);
}

template <class IO, class Proc>
void ProcItems(IO& io, Proc& p) {
    HeadItems(io, p.head);
    io.Int(p.Proc);
    io.Bool(p.Default);
    io.Bool(p.EndUnity);
    io.Bool(p.LockKeys);
    io.Bool(p.GimmeBars);
    for (auto* v : {&p.VideoSource, &p.Luma, &p.Black, &p.Chroma, &p.Hue}) io.Int(*v);
    io.Bool(p.KelvoLink);
    io.Bool(p.NoiseReduction);
    io.Bool(p.VideoAgc);
    for (auto* v : {&p.Audio1Source, &p.Audio2Source, &p.Gain1Right, &p.Gain1Left, &p.Gain2Right, &p.Gain2Left})
        io.Int(*v);
    io.Bool(p.BrevoSync);
    for (auto* v : {&p.Delay1A, &p.Delay1B, &p.Delay2A, &p.Delay2B}) io.Int(*v);
}

}  // namespace qvx
