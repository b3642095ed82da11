// Numbers, byte codes and texts are read out of settings files, EventBase and segment-list files,
// server replies and operator entries: any text must read and convert without a crash, and every
// whole-number conversion must either fit its field or say it does not.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/number_reading.h"
#include "core/text_utils.h"
#include "core/timecode.h"
#include "text/text_order.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const double v = qvx::Val(text);
    if (std::isnan(v)) std::abort();
    if (auto i = qvx::CInt16(v); i && std::fabs(*i - v) > 0.5) std::abort();
    (void)qvx::CByte(v);
    (void)qvx::CInt32(v);
    (void)qvx::NumberText(v);

    // Byte codes: what decodes encodes back to the same byte values (modulo malformed UTF-16).
    if (auto decoded = qvx::DecodeByteCodes(text)) {
        const std::string again = qvx::EncodeByteCodes(*decoded);
        if (qvx::DecodeByteCodes(again) != decoded) std::abort();
    }
    // Any text encodes to digits and dashes and decodes back unchanged when it is valid UTF-8.
    const std::string codes = qvx::EncodeByteCodes(text);
    if (codes.find_first_not_of("0123456789-") != std::string::npos) std::abort();
    const std::string clean = qvx::FromChars(qvx::ToChars(text));
    if (qvx::DecodeByteCodes(codes) != clean) std::abort();

    // The code page: every byte is a character and comes back as the same byte; a text that
    // converts exactly converts back to itself.
    if (qvx::Utf8ToWindows1252(qvx::Windows1252ToUtf8(text)) != text) std::abort();
    if (auto bytes = qvx::Utf8ToWindows1252Exact(text); bytes && qvx::Windows1252ToUtf8(*bytes) != text)
        std::abort();
    // UTF-16LE bytes of any text read back as its clean form.
    if (qvx::Utf16LeBytesToUtf8(qvx::Utf8ToUtf16LeBytes(text)) != clean) std::abort();
    // The clip catalogue's orders: a text equals itself and its folded form ignoring case.
    if (qvx::CompareIgnoringCase(text, text) != 0 || !qvx::EqualsIgnoringCase(text, qvx::FoldForOrder(text)))
        std::abort();

    (void)qvx::IpToBytes(text);
    for (auto s : {qvx::VideoStandard::Pal, qvx::VideoStandard::Ntsc}) {
        (void)qvx::TimecodeToFrames(s, text);
        (void)qvx::TimecodeToSeconds(s, text);
        // The values' arithmetic reads a text as the texts' arithmetic does.
        const std::string by_text = qvx::CalcTimecodeWrap(s, text, "00:00:01;00", qvx::TimecodeOp::Subtract, true);
        const qvx::Timecode value = qvx::TimecodeOperand(s, text);
        if (qvx::CalcTimecodeWrap(s, value, qvx::Timecode::FromText(s, "00:00:01;00"), qvx::TimecodeOp::Subtract, true)
                .Text() != by_text)
            std::abort();
        if (value.TextLength() != value.Text().size() || qvx::TimecodeToBcd(value, false) != qvx::TimecodeToBcd(value.Text(), false))
            std::abort();
        int16_t key = size ? static_cast<int16_t>(data[0]) : 0;
        int16_t caret = size > 1 ? static_cast<int16_t>(data[1] % 16) - 2 : 0;
        std::string shared;
        (void)qvx::FilterTimecodeKey(s, text, key, caret, size > 2 ? data[2] % 12 : 0, shared);
    }
    return 0;
}
