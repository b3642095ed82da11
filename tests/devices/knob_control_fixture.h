// The external controller's shared state for the tests of the routines the device kinds play:
// a small player of SearchKnobControl, registered on the station, and the routines of a kind as
// the station's poll finds them.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "device_link/active_device.h"
#include "device_link/controller_roles.h"
#include "station/station.h"

namespace knob_test {

struct TestKnobControl : qvx::SearchKnobControl {
    explicit TestKnobControl(qvx::Station& st) : st(st) { st.roles().Register<qvx::SearchKnobControl>(*this); }
    ~TestKnobControl() override { st.roles().Unregister<qvx::SearchKnobControl>(*this); }
    qvx::SearchKnobState& Controller() override { return state; }

    qvx::Station& st;
    qvx::SearchKnobState state;
};

// The routines of a kind registered on the station, as the poll finds them (nullptr: nobody).
template <class Role>
Role* Routines(qvx::Station& st) {
    Role* r = st.roles().Find<Role>();
    EXPECT_NE(r, nullptr);
    return r;
}

// The front-panel key message a key function 1..20 of the processing-amplifier page sends (the
// converters share the page): F5 02 10 and 16 bytes, bytes 5, 6 and 7 naming the key.
inline std::string ControllerKeyMessage(int function) {
    static constexpr std::array<std::array<uint8_t, 3>, 21> kBits = {{
        {0, 0, 0},
        {0x00, 0x00, 0x01}, {0x00, 0x00, 0x02}, {0x00, 0x00, 0x04}, {0x00, 0x00, 0x08},   // Enter Exit Default Remote
        {0x00, 0x40, 0x00}, {0x00, 0x80, 0x00}, {0x00, 0x10, 0x00}, {0x00, 0x20, 0x00},   // Video In Audio In Frz Take
        {0x00, 0x04, 0x00}, {0x00, 0x08, 0x00}, {0x00, 0x01, 0x00}, {0x00, 0x02, 0x00},   // Bypass Keyer TSG N/R
        {0x01, 0x00, 0x00}, {0x20, 0x00, 0x00}, {0x10, 0x00, 0x00}, {0x02, 0x00, 0x00},   // Luma Black Chroma Hue
        {0x80, 0x00, 0x00}, {0x40, 0x00, 0x00}, {0x08, 0x00, 0x00}, {0x04, 0x00, 0x00},   // Memory Option User 1 User 2
    }};
    std::string m = {static_cast<char>(0xF5), 0x02, 0x10};
    std::string block(16, '\0');
    for (size_t i = 0; i < 3; ++i) block[4 + i] = static_cast<char>(kBits[static_cast<size_t>(function)][i]);
    return m + block;
}

}  // namespace knob_test
