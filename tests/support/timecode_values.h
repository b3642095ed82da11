// A time code value from its text at 30 frames a second, as the channel tests write their
// expected clip points and replies ("10:00:00;00").
#pragma once

#include <string_view>

#include "core/timecode.h"

namespace qvx_test {

inline qvx::Timecode TcValue(std::string_view text) {
    return qvx::Timecode::FromText(qvx::VideoStandard::Ntsc, text);
}

}  // namespace qvx_test
