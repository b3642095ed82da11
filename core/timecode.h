// Timecode arithmetic: the three forms a timecode takes in the station and the operations every
// subsystem uses on them.
//
// - TimecodeText: "hh:mm:ss;ff", eleven characters, always ";" before the frames. Fields are read
//   at the fixed positions 1, 4, 7 and 10, two characters each, by the number-reading rule; the
//   separators are not looked at and missing fields read 0. Written fields have at least two
//   digits. "00:00:00;00" is the empty value and the fallback of the arithmetic.
// - TimecodeBcd: four bytes frames, seconds, minutes, hours as two BCD digits each; 0x40 of the
//   frames byte is the drop-frame flag.
// - FrameCount: frames since 00:00:00;00 at the current rate. Counting is plain at both rates:
//   no frame numbers are skipped, also at 30 frames per second.
// - Timecode: the value type of the three, a frame count with its rate (below); the texts and
//   byte forms are its edges.
//
// The frame rate comes from the video standard, which every operation that depends on it takes
// as its first argument: callers pass the station's current setting at every call, so a change of
// the setting applies to the next operation. Nothing here keeps state, shows a message or fails:
// malformed input yields the fixed fallback each operation names.
#pragma once

#include <array>
#include <compare>
#include <optional>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/number_reading.h"

namespace qvx {

using TimecodeText = std::string;
using FrameCount = int64_t;
using TimecodeBcd = std::array<uint8_t, 4>;

// 25 frames per second when the station's Video_Standard is "PAL", else 30.
enum class VideoStandard { Ntsc, Pal };
constexpr VideoStandard StandardOf(bool VideoStandardPal) {
    return VideoStandardPal ? VideoStandard::Pal : VideoStandard::Ntsc;
}

inline constexpr std::string_view kEmptyTimecode = "00:00:00;00";

int FramesPerSecond(VideoStandard standard);
FrameCount FramesPerMinute(VideoStandard standard);
FrameCount FramesPerHour(VideoStandard standard);
FrameCount FramesPerDay(VideoStandard standard);
int HighestFrame(VideoStandard standard);

// The four fields of a timecode text, read at their fixed positions.
struct TimecodeFields {
    int hours = 0, minutes = 0, seconds = 0, frames = 0;
};
TimecodeFields ReadTimecodeFields(std::string_view timecode);
// hh:mm:ss;ff with at least two digits a field (more where the value has them).
TimecodeText FormatTimecode(long long hours, long long minutes, long long seconds, long long frames);
// A frame count split back into a timecode text; a negative count gives "00:00:00;00". The hours
// are not limited.
TimecodeText FramesToTimecode(VideoStandard standard, FrameCount frames);

FrameCount TimecodeToFrames(VideoStandard standard, std::string_view timecode);

// The operator of the time-code arithmetic.
enum class TimecodeOp { Add, Subtract };
// The operator as a file or an operator's text gives it: exactly "+" or "-"; anything else is no
// operator (the arithmetic's callers then take "00:00:00;00").
std::optional<TimecodeOp> TimecodeOpFromText(std::string_view op);

// a + b or a - b, or "00:00:00;00" for texts that are not eleven characters, a negative
// difference, or a result of 24 hours or more.
TimecodeText CalcTimecode(VideoStandard standard, std::string_view a, std::string_view b,
                          TimecodeOp op);
// As CalcTimecode; with wrap, a negative difference wraps back from midnight and a sum past
// midnight loses 24 hours once; without wrap, the hours of a sum are not limited.
TimecodeText CalcTimecodeWrap(VideoStandard standard, std::string_view a, std::string_view b,
                              TimecodeOp op, bool wrap);

TimecodeBcd TimecodeToBcd(std::string_view timecode, bool drop_frame);
TimecodeBcd TimecodeToBcdLessOneFrame(VideoStandard standard, std::string_view timecode);
// The four BCD bytes of the fields a value shows (as TimecodeToBcd of its text, at any rate).
class Timecode;
TimecodeBcd TimecodeToBcd(const Timecode& timecode, bool drop_frame);
// The same one frame back, of the fields a value shows.
TimecodeBcd TimecodeToBcdLessOneFrame(VideoStandard standard, const Timecode& timecode);
// One BCD byte's value: written as hexadecimal digits and read back by the number-reading rule
// (0x3A gives 3, 0xA3 gives 0).
int BcdByteValue(uint8_t byte);
// The text of four BCD bytes with the flag bits cleared; the empty text unless exactly 4 bytes.
std::string BcdToTimecode(std::span<const uint8_t> bytes);
// As BcdToTimecode with the hours byte read whole, so durations of 40 to 99 hours survive.
std::string BcdToTimecodeKeepHourFlags(std::span<const uint8_t> bytes);
// Ten bytes: frames, seconds, minutes as BcdToTimecode, hours = 100 x byte 5 + byte 4 (both read
// whole); the empty text unless exactly 10 bytes.
std::string LongBcdToTimecode(std::span<const uint8_t> bytes);

// Seconds since 00:00:00 of "hh:mm:ss" or a TimecodeText (trimmed of blanks first); 0 for any
// other length. Frames count 0.04 s at 25 frames per second and 0.033 s at 30.
double TimecodeToSeconds(VideoStandard standard, std::string_view text);
// hh:mm:ss;00 showing the largest whole number of seconds strictly below the value.
TimecodeText SecondsToTimecode(double seconds);

// A timecode as a value: a frame count and the rate it counts at. Text appears only at the edges:
// FromText where a timecode is read from a file, a setting or a box, the BCD readers below where a
// server or deck sends one, Text() where it is shown, traced or written. Arithmetic and comparison
// work on the frames, so a sum can neither misread a field nor lose a carry; values of the other
// rate are first brought to this one (At), keeping their time.
//
// A value read from fields (a text, a reply's BCD bytes) keeps them as they came, for what it
// shows and sends back: a reply may hold frame 27 at 25 frames per second, a digit above 9 or a
// duration of 40 hours and more, and the station shows and returns such fields as it received
// them. Its frame count is what those fields make at its rate. A value that arithmetic made shows
// its count. A blank value (a reply of another length) counts 0 and shows "".
class Timecode {
public:
    constexpr Timecode() = default;   // 00:00:00;00
    constexpr Timecode(VideoStandard standard, FrameCount frames)
        : frames_(frames), standard_(standard) {}

    // The fields at their fixed positions by the number-reading rule (as TimecodeToFrames): the
    // frame count they make, shown as a count.
    static Timecode FromText(VideoStandard standard, std::string_view text);
    // The same fields kept as they stand, for what the value shows and sends back.
    static Timecode FromTextFields(VideoStandard standard, std::string_view text);
    // Fields as a server or deck sent them, kept as they came.
    static Timecode FromFields(VideoStandard standard, TimecodeFields fields);
    // Nothing received: counts 0 and shows "".
    static constexpr Timecode Blank(VideoStandard standard) {
        Timecode t(standard, 0);
        t.form_ = Form::Blank;
        return t;
    }
    static constexpr Timecode Day(VideoStandard standard) {
        return {standard, Rate(standard) * 86400};
    }
    static constexpr Timecode Minutes(VideoStandard standard, FrameCount minutes) {
        return {standard, Rate(standard) * 60 * minutes};
    }

    constexpr FrameCount Frames() const { return frames_; }
    constexpr VideoStandard Standard() const { return standard_; }
    constexpr bool IsBlank() const { return form_ == Form::Blank; }
    // hh:mm:ss;ff: the fields it was read from, or its count as FramesToTimecode writes it
    // ("00:00:00;00" for a negative count); "" when blank.
    TimecodeText Text() const;
    // The fields its text shows (all 0 for a blank value).
    TimecodeFields Fields() const;
    // The frames its text makes at a rate (as TimecodeToFrames of Text()): its own count at its
    // own rate, its fields read again at the other.
    FrameCount FramesAt(VideoStandard standard) const;
    // The same time counted at another rate (whole frames, rounded down).
    Timecode At(VideoStandard standard) const;
    // Brought into one day (00:00:00;00 .. the last frame before midnight) by whole days.
    Timecode WithinDay() const;

    Timecode operator+(Timecode other) const { return {standard_, frames_ + other.At(standard_).frames_}; }
    Timecode operator-(Timecode other) const { return {standard_, frames_ - other.At(standard_).frames_}; }
    // Compared as times, exactly, whatever the two rates.
    bool operator==(Timecode other) const { return (*this <=> other) == 0; }
    std::strong_ordering operator<=>(Timecode other) const {
        return frames_ * Rate(other.standard_) <=> other.frames_ * Rate(standard_);
    }
    // Whether the two show the same text (blank, fields and counts alike).
    bool SameText(const Timecode& other) const;
    // The number of characters of Text(), without making it.
    std::size_t TextLength() const;

private:
    static constexpr FrameCount Rate(VideoStandard s) { return s == VideoStandard::Pal ? 25 : 30; }
    enum class Form : uint8_t { Count, Fields, Blank };

    FrameCount frames_ = 0;
    VideoStandard standard_ = VideoStandard::Ntsc;
    Form form_ = Form::Count;
    // The fields of the Fields form.
    int32_t hours_ = 0;
    int16_t minutes_ = 0, seconds_ = 0, field_frames_ = 0;
};

// The arithmetic on values, read as their texts are read: a blank value or one whose text is not
// eleven characters gives "00:00:00;00", and each operand counts the frames its fields make at
// the given rate. The result counts at that rate.
Timecode CalcTimecode(VideoStandard standard, const Timecode& a, const Timecode& b, TimecodeOp op);
Timecode CalcTimecodeWrap(VideoStandard standard, const Timecode& a, const Timecode& b, TimecodeOp op,
                          bool wrap);
// A text operand of that arithmetic (a duration from a file or a setting): blank unless it is
// eleven characters, so CalcTimecode(a, TimecodeOperand(t)) is what the texts' arithmetic gives.
Timecode TimecodeOperand(VideoStandard standard, std::string_view text);
// The seconds since 00:00:00 of the fields a value shows, counted as TimecodeToSeconds counts a
// text of them (0.04 s a frame at 25 frames per second, 0.033 s at 30).
double TimecodeSeconds(VideoStandard standard, const Timecode& value);

// The BCD bytes a server or deck sends, as values that keep their fields (see Timecode): blank
// unless exactly 4 (or, for the long form, 10) bytes.
Timecode TimecodeFromBcd(VideoStandard standard, std::span<const uint8_t> bytes);
Timecode TimecodeFromBcdKeepHourFlags(VideoStandard standard, std::span<const uint8_t> bytes);
Timecode TimecodeFromLongBcd(VideoStandard standard, std::span<const uint8_t> bytes);

// The key filter behind every timecode box. `key_ascii` is set to 0 (the box never inserts the
// key itself) and `caret` to the new caret position; the result is the box's new text, which is
// also stored in `TimecodeEditText`, the one text all timecode boxes share while an operator
// types (a box sets its text back to it on any edit that did not come through this filter).
// Keys: "0".."9", Backspace (8) writes "0" and moves back; "0".."2" over a selection fill every
// digit position of it. A digit that would make an impossible timecode is refused.
std::string FilterTimecodeKey(VideoStandard standard, std::string_view text, int16_t& key_ascii,
                              int16_t& caret, int16_t selection_length,
                              std::string& TimecodeEditText);

}  // namespace qvx
