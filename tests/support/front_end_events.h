// The operator's mouse and keyboard raised on the forms model in the order the Qt front end raises
// them (gui/adapters.cpp), so that a test reaches a handler through the window's own wiring and
// never by calling the handler: a handler that works behind a wiring that drops its event passes
// a handler-level test, not these.
#pragma once

#include "forms/forms.h"

namespace qvx_test {

// A left click on a control: the press, then the release over it (MouseUp, then Click).
inline void FrontClick(platform::Control& c, int shift = 0) {
    c.UserMouseDown(platform::kLeftButton, shift, 30, 30);
    c.UserMouseClickRelease(platform::kLeftButton, shift, 30, 30);
}

// A double click: the first click whole, then the second press raised as DblClick, and its
// release, which clicks no more.
inline void FrontDblClick(platform::Control& c) {
    FrontClick(c);
    c.DblClick();
    c.UserMouseUp(platform::kLeftButton, 0, 30, 30);
}

// A key stroke on a control: KeyDown, KeyPress (for a key that types a character), KeyUp.
inline void FrontKey(platform::Control& c, int key_code, int shift, int key_ascii = 0) {
    c.UserKey(key_code, shift, key_ascii);
}

// The focus moved to the control, then one whole key stroke on it.
inline void FrontStroke(platform::Control& c, int key_code, int key_ascii = 0) {
    c.UserFocus();
    c.UserKey(key_code, 0, key_ascii);
}

// A clip dragged from source and dropped on target.
inline void FrontDrop(platform::Control& target, platform::Control& source) { target.UserDragDrop(source, 30, 30); }

}  // namespace qvx_test
