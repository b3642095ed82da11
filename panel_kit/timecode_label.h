// A label that shows a time code and keeps the value it shows. The panels read their marks, the
// sub clip's points and the clip's end back from what they show (a caption can outlive the
// channel's own state, which a link silence clears while the panel keeps showing it), so the value
// and the caption are set together by Show and never differ; the caption is never set on its own.
#pragma once

#include <string>

#include "core/timecode.h"
#include "forms/forms_controls.h"

namespace qvx {

class TimecodeLabel : public platform::Label {
public:
    // Showing `shown` (a blank value shows an empty caption).
    TimecodeLabel(platform::Form& form, std::string name, const Timecode& shown = Timecode::Blank(VideoStandard::Ntsc))
        : platform::Label(form, std::move(name), shown.Text()), value_(shown) {}

    void Show(const Timecode& timecode) {
        value_ = timecode;
        platform::Label::SetCaption(timecode.Text());
    }
    const Timecode& Value() const { return value_; }

private:
    // Only Show sets the caption.
    using platform::Label::SetCaption;

    Timecode value_;
};

}  // namespace qvx
