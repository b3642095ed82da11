/*
 * Fills a clip editor's AFD box with the seven choices of the clip's aspect, each row carrying its
 * choice number, and shows the value's current choice.
 */
#include "spotbase/afd_combo.h"

#include "forms/forms_controls.h"
#include "vozavivav/clip_record.h"

namespace qvx {

void FillAfdCombo(platform::ComboBox& combo, bool four_three, std::string_view value) {
    static constexpr int k43[] = {0, 3, 1, 5, 6, 8, 10};
    static constexpr int k169[] = {0, 2, 1, 4, 7, 9, 10};
    for (int choice : four_three ? k43 : k169) {
        const int index = combo.AddItem(GetAfdName(choice));
        combo.SetItemData(index, choice);
    }
    combo.SetText(GetAfdName(AfdChoiceOfValue(value)));
}

}  // namespace qvx
