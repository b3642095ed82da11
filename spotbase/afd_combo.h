// The AFD choice box of the windows that edit a clip's information: the AFD choices a clip of
// its aspect may take, and the one its AFD attribute value stands for.
#pragma once

#include <string_view>

namespace platform {
class ComboBox;
}

namespace qvx {

// Adds the AFD choices of the clip's aspect (4:3 when four_three) with their choice as item data,
// then shows the current choice of value as the combo's text. The combo is not emptied first.
void FillAfdCombo(platform::ComboBox& combo, bool four_three, std::string_view value);

}  // namespace qvx
