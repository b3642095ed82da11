/*
 * Builds the link's message boxes: Warn and AskWarning each fill a request and pass it to Show,
 * which answers by itself when no box service is set.
 */
#include "server_link/link_services.h"

namespace qvx {

BoxAnswer LinkServices::Show(const MessageBoxRequest& box) const {
    if (message_box) return message_box(box);
    if (box.buttons == BoxButtons::Ok) return BoxAnswer::Ok;
    // Without a box service, AskWarning's default button 2 gives No, so an unanswered question
    // never counts as consent.
    return box.default_button == 1 ? BoxAnswer::Yes : BoxAnswer::No;
}

BoxAnswer LinkServices::Warn(std::string_view text, BoxIcon icon, int default_button) const {
    MessageBoxRequest box;
    box.text = std::string(text);
    box.title = Text(link_text::kWarningTitle);
    box.icon = icon;
    box.buttons = BoxButtons::Ok;
    box.default_button = default_button;
    return Show(box);
}

BoxAnswer LinkServices::AskWarning(std::string_view text) const {
    MessageBoxRequest box;
    box.text = std::string(text);
    box.title = Text(link_text::kWarningTitle);
    box.icon = BoxIcon::Exclamation;
    box.buttons = BoxButtons::YesNo;
    box.default_button = 2;   // No
    return Show(box);
}

}  // namespace qvx
