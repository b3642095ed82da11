// A test's set-up of the sub-clip values a creation under way reads: the values as they stand,
// changed by `change` and handed in as a window hands them (IdConversations::SetSubClip), with the
// station's remembered kill date left as it was.
#pragma once

#include <string>

#include "server_link/id_conversations.h"

namespace qvx {

template <class Change>
void ChangeSubClip(IdConversations& conv, Change change) {
    const std::string remembered = conv.RememberedSubClipKillDate();
    IdConversations::SubClipVariables v = conv.SubClip();
    change(v);
    conv.SetSubClip(v);
    conv.RememberSubClipKillDate(remembered);
}

}  // namespace qvx
