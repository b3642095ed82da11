/*
 * Writes the datagrams of a traced server channel as text lines to that channel's file.
 * OpenTraceFile must come first: it stores the descriptor in fds_, and that entry is the sole mark
 * that a channel is traced, so writes before it or after CloseTraceFile are dropped. TraceLine and
 * TraceOpeningBlock only build text, which the class then appends.
 */
#include "core/protocol_trace.h"

#include <unistd.h>

#include <charconv>
#include <filesystem>

#include "core/activity_log.h"
#include "core/text_utils.h"

namespace qvx {

namespace {

bool ValidChannel(int channel) { return channel >= 0 && channel < kServerChannelCount; }

}  // namespace

// 12:34:56.520 is 45296520 ms and gives "45296.52". From 10000 seconds on, seven digits leave at
// most two decimals, and 23:59:59.999 rounds up to "86400".
std::string TraceSecondsText(const platform::LocalDateTime& when) {
    const long long ms = ((when.hour * 60LL + when.minute) * 60LL + when.second) * 1000LL +
                         when.millisecond;
    // The trace keeps the single-precision value the station has always written: 7 significant
    // digits at most, trailing zeros dropped.
    const float seconds = static_cast<float>(static_cast<double>(ms) / 1000.0);
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(seconds),
                                 std::chars_format::general, 7);
    std::string text(buf, r.ec == std::errc{} ? r.ptr : buf);
    // Zeros are cut only behind a decimal point; without this test "3600" would shrink to "36".
    if (text.find('.') != std::string::npos && text.find('e') == std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

std::string TraceLine(const platform::LocalDateTime& when, int16_t direction,
                      std::string_view datagram, int16_t resend) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string line = TimeText(when);
    line += '_';
    line += TraceSecondsText(when);
    // resend counts only for sent datagrams: a received one is marked _RX_= whatever resend holds.
    line += direction == -1 ? (resend != 0 ? "_RETRY_TX_=" : "_TX_=") : "_RX_=";
    line.reserve(line.size() + datagram.size() * 3);
    // The bytes are taken as unsigned, since a negative char from 0x80 up would index outside
    // kHex.
    for (unsigned char b : datagram) {
        line += ' ';
        // The high digit is left out when it is zero: 5 is written "5", 0x31 "31" and 0 "0".
        if (b >= 16) line += kHex[b >> 4];
        line += kHex[b & 15];
    }
    return line;
}

// The label goes in byte for byte, so the caller must already have converted it to the file's
// Windows-1252.
std::string TraceOpeningBlock(int channel, std::string_view channel_label) {
    std::string block = "\r\n";
    block += "START OF NEW EVENT FOR SV" + std::to_string(channel) + " (";
    block += channel_label;
    block += ").\r\n\r\n";
    block +=
        "Time, Seconds From Midnight, TX=QVX Sent and RX=QVX Receive, 4 Byte UDP Header, 1 Byte "
        "Codec (Zero Based), Command Data\r\n";
    block += "\r\n";
    return block;
}

// The clock and the channel settings are held by reference and must outlive this object.
ProtocolTrace::ProtocolTrace(const platform::Clock& clock, std::string program_folder,
                             const ServerChannelSettings& channels)
    : clock_(clock), folder_(std::move(program_folder)), channels_(channels) {
    // 0 is a valid descriptor, so a closed channel has to be marked with -1.
    fds_.fill(-1);
}

ProtocolTrace::~ProtocolTrace() { CloseAll(); }

bool ProtocolTrace::ChannelTrace(int channel) const {
    if (channel == 0) return enabled_;
    return IsOpen(channel);
}

// This is also the range check: the writing and closing methods index fds_ only after it has
// returned true.
bool ProtocolTrace::IsOpen(int channel) const {
    return ValidChannel(channel) && fds_[static_cast<std::size_t>(channel)] >= 0;
}

std::string ProtocolTrace::FilePath(int channel, const platform::LocalDateTime& when) const {
    return (std::filesystem::path(folder_) /
            ("Trace_SV_" + std::to_string(channel) + "_" + DateText(when) + ".txt"))
        .string();
}

void ProtocolTrace::OpenTraceFile(int channel) {
    if (!ValidChannel(channel) || IsOpen(channel)) return;
    const int fd = OpenForAppend(FilePath(channel, clock_.LocalNow()));
    if (fd < 0) return;
    const std::string label = channels_.ChannelLabel[static_cast<std::size_t>(channel)];
    (void)AppendBytes(fd, TraceOpeningBlock(channel, Utf8ToWindows1252(label)));
    // From here on IsOpen is true for the channel; when the open fails the entry stays -1 and a
    // later call can try again.
    fds_[static_cast<std::size_t>(channel)] = fd;
}

void ProtocolTrace::WriteTraceLine(int channel, int16_t direction, std::string_view datagram,
                                   int16_t resend) {
    if (!IsOpen(channel)) return;
    std::string line = TraceLine(clock_.LocalNow(), direction, datagram, resend);
    line += "\r\n";
    (void)AppendBytes(fds_[static_cast<std::size_t>(channel)], line);
}

// Views the same bytes as characters without copying them, so both overloads write identical
// lines.
void ProtocolTrace::WriteTraceLine(int channel, int16_t direction,
                                   std::span<const uint8_t> datagram, int16_t resend) {
    WriteTraceLine(channel, direction,
                   std::string_view(reinterpret_cast<const char*>(datagram.data()), datagram.size()),
                   resend);
}

void ProtocolTrace::WriteTraceNote(int channel, std::string_view line) {
    // Into the file the trace holds open, like its datagram lines: a trace that runs past
    // midnight keeps its notes in the file of the day it was opened.
    if (!IsOpen(channel)) return;
    (void)AppendBytes(fds_[static_cast<std::size_t>(channel)], Utf8ToWindows1252(line) + "\r\n");
}

void ProtocolTrace::CloseTraceFile(int channel) {
    if (!IsOpen(channel)) return;
    ::close(fds_[static_cast<std::size_t>(channel)]);
    // Without this reset a second close, such as CloseAll from the destructor, could close a
    // descriptor number the system has since given to another file.
    fds_[static_cast<std::size_t>(channel)] = -1;
}

void ProtocolTrace::CloseAll() {
    // Starts at 0 because channel 0 can have a file of its own, although ChannelTrace(0) reports
    // the station's switch.
    for (int ch = 0; ch < kServerChannelCount; ++ch) CloseTraceFile(ch);
}

}  // namespace qvx
