// The AFD choice box of the ID editors: the choices of the clip's aspect and the current one.
#include <gtest/gtest.h>

#include "forms/forms.h"
#include "forms/forms_controls.h"
#include "spotbase/afd_combo.h"
#include "vozavivav/clip_record.h"

namespace qvx {
namespace {

// Fills a combo box through FillAfdCombo for several stored values and both aspects, then checks
// the number of choices and the text shown. Each row gets its own desktop, form and box, so no
// selection carries over from the row before.
TEST(AfdCombo, HoldsTheAspectsChoicesAndShowsTheCurrentOne) {
    struct Row {
        std::string value;
        bool four_three;
        const char* shown;
    };
    // The second value is 14 bytes long and is joined from two strings, because a plain literal
    // would end at its first NUL.
    const Row rows[] = {{"", true, "Default"},
                        {std::string("\x01") + std::string(13, '\0'), true, "Custom"},
                        {BuildAfdCode(1), false, "Anamorphic"},
                        {"\x0B", false, ""},
                        {BuildAfdCode(9), false, "21:9"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.shown);
        platform::Desktop desktop;
        platform::Form form(desktop, "frmIDInfo");
        platform::ComboBox combo(form, "cboAFD", platform::ComboStyle::DropdownList);
        FillAfdCombo(combo, r.four_three, r.value);
        EXPECT_EQ(combo.ListCount(), 7);
        EXPECT_EQ(combo.Text(), r.shown);
    }
    platform::Desktop desktop;
    platform::Form form(desktop, "frmIDInfo");
    platform::ComboBox combo(form, "cboAFD");
    FillAfdCombo(combo, true, "");
    EXPECT_EQ(combo.List(1), "Pillar Box");
    // The item data is not the position: entry 1 carries 3 and entry 6 carries 10.
    EXPECT_EQ(combo.ItemData(1), 3);
    EXPECT_EQ(combo.List(6), "Custom");
    EXPECT_EQ(combo.ItemData(6), 10);
}

}  // namespace
}  // namespace qvx
