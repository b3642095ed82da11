#include "server_link/link_services.h"

namespace qvx {

BoxAnswer LinkServices::Show(const MessageBoxRequest& box) const {
    if (message_box) return message_box(box);
    if (box.buttons == BoxButtons::Ok) return BoxAnswer::Ok;
    return box.default_button == 1 ? BoxAnswer::Yes : BoxAnswer::No;
}

}  // namespace qvx
