// The operator's clicks and key strokes as the front end raises them through the forms model, so
// that a test reaches a handler only through the control's wiring.
#pragma once

#include "forms/forms_control.h"

namespace qvx_test {

// A left click over the control: MouseDown, then MouseUp and Click as the button comes up. `shift`
// holds the keys held (Shift 1, Ctrl 2, Alt 4).
inline void OperatorClick(platform::Control& c, int shift = 0) {
    c.UserMouseDown(platform::kLeftButton, shift, 30, 30);
    c.UserMouseClickRelease(platform::kLeftButton, shift, 30, 30);
}

// The focus moved to the control, then one whole key stroke: KeyDown, KeyPress (when the key
// types a character), KeyUp.
inline void OperatorStroke(platform::Control& c, int key_code, int key_ascii = 0) {
    c.UserFocus();
    c.UserKey(key_code, 0, key_ascii);
}

}  // namespace qvx_test
