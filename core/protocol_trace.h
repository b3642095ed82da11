// The protocol trace: while an automation record or play action runs on a server channel, every
// datagram exchanged with that channel is written to the channel's trace file, so that support
// staff can see what the station sent, resent and received around a failed recording. It is
// switched on for the whole station by EventBase_Trace; the automation decides when to open and
// close a channel's trace, the link writes the lines while the channel's mark is set.
//
// File:  <program folder>/Trace_SV_<channel>_<yyyymmdd>.txt, the date of the opening (a trace
//        running past midnight stays in the file it started in), appended to; CR LF line ends,
//        Windows-1252.
// Each opening appends:
//        (empty line)
//        START OF NEW EVENT FOR SV<channel> (<channel label>).
//        (empty line)
//        Time, Seconds From Midnight, TX=QVX Sent and RX=QVX Receive, 4 Byte UDP Header, 1 Byte Codec (Zero Based), Command Data
//        (empty line)
// Each datagram:
//        hh:mm:ss_<seconds since midnight>_TX_= 31 5 7 33 0 20 1
//        the marker is _TX_= for a first sending, _RETRY_TX_= for a resend, _RX_= for a reply;
//        each byte of the whole datagram (header, codec, command) follows as a blank and its
//        upper-case hexadecimal value without leading zeros. The seconds are a single-precision
//        value in its shortest form of at most 7 significant digits ("45296.52", "48896.3",
//        "3600"), always with "." as the decimal point so that traces read alike on every station.
//
// The file of a traced channel stays open from the opening to the closing; lines are written as
// they come. Failures are silent: a trace that cannot be opened is not written, and its mark stays
// clear.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/number_reading.h"
#include "core/settings.h"
#include "platform/clock.h"

namespace qvx {

// The line of one datagram at the given local time. direction -1: sent (resend non-zero: a
// resend); any other direction: received.
std::string TraceLine(const platform::LocalDateTime& when, int16_t direction,
                      std::string_view datagram, int16_t resend);
// The seconds since midnight as the trace writes them.
std::string TraceSecondsText(const platform::LocalDateTime& when);
// The five lines that open a channel's trace, CR LF included.
std::string TraceOpeningBlock(int channel, std::string_view channel_label);

class ProtocolTrace {
public:
    // Labels of the opening block come from the channel settings as they are at the opening.
    ProtocolTrace(const platform::Clock& clock, std::string program_folder,
                  const ServerChannelSettings& channels);
    ~ProtocolTrace();
    ProtocolTrace(const ProtocolTrace&) = delete;
    ProtocolTrace& operator=(const ProtocolTrace&) = delete;

    // The station's switch (EventBase_Trace = 1), element 0 of ChannelTrace; set by the settings
    // load, read by the automation before it opens a trace.
    void SetTraceEnabled(bool on) { enabled_ = on; }

    // Element 0: the station's switch; 1..96: the channel's trace file is open and its datagrams
    // are traced. Any other channel: false.
    bool ChannelTrace(int channel) const;

    // Opens the channel's file of today and writes the opening block; nothing when the file is
    // already open or cannot be opened. Channels 0..96. Channel 0's file does not touch the
    // station's switch.
    void OpenTraceFile(int channel);
    // One datagram line; dropped when the channel's file is not open.
    void WriteTraceLine(int channel, int16_t direction, std::string_view datagram, int16_t resend);
    void WriteTraceLine(int channel, int16_t direction, std::span<const uint8_t> datagram,
                        int16_t resend);
    // A note (UTF-8 text, one line) into the channel's open trace file, after the opening block:
    // only while the channel is traced, into the file its opening made (also past midnight),
    // whole or not at all.
    void WriteTraceNote(int channel, std::string_view line);
    // Clears the mark and closes the file (nothing when it is not open).
    void CloseTraceFile(int channel);
    // Closes every open trace (the station's exit).
    void CloseAll();

    bool IsOpen(int channel) const;
    std::string FilePath(int channel, const platform::LocalDateTime& when) const;

private:
    const platform::Clock& clock_;
    std::string folder_;
    const ServerChannelSettings& channels_;
    bool enabled_ = false;
    std::array<int, kServerChannelCount> fds_;
};

}  // namespace qvx
