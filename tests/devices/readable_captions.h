// The check the device panels' GUI tests share: every caption on a panel fits its control and is
// no smaller than the station's smallest panel text.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "forms/forms.h"
#include "forms/forms_controls.h"
#include "gui/renderer.h"
#include "gui/text_fit.h"
#include "panel_kit/panel_parts.h"

namespace qvx_test {

inline void ExpectReadableCaptions(const gui::Renderer& r, const platform::Form& f, const std::string& where) {
    const auto overflows = gui::FindTextOverflows(r, f);
    EXPECT_TRUE(overflows.empty()) << where << "\n" << gui::Describe(f, overflows);
    for (const platform::Control* c : f.Controls()) {
        const auto* l = dynamic_cast<const platform::Label*>(c);
        if (l == nullptr || l->Caption().empty()) continue;
        EXPECT_GE(l->Font().size, qvx::kSmallestPanelText) << where << ": " << l->FullName() << " '" << l->Caption() << "'";
    }
}

}  // namespace qvx_test
