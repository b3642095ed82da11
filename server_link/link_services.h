// What the server channel link needs of the rest of the station, as small injected services: the
// message box, the activity log, the protocol trace and the string table. The station wires them
// to its own services; tests give doubles that record what was shown and written.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/string_table.h"
#include "server_link/link_texts.h"

namespace qvx {

enum class BoxButtons { Ok, YesNo };
enum class BoxIcon { None, Exclamation, Critical, Question };
enum class BoxAnswer { Ok, Yes, No };

// One modal message box: text, title, icon, buttons and the default button (1-based).
struct MessageBoxRequest {
    std::string text;
    std::string title;
    BoxButtons buttons = BoxButtons::Ok;
    BoxIcon icon = BoxIcon::None;
    int default_button = 1;
};

// Shows the box and returns the operator's answer.
using MessageBoxService = std::function<BoxAnswer(const MessageBoxRequest&)>;

// Appends one line to the day's activity log.
using LogWriter = std::function<void(std::string_view text)>;

// Appends one line to the channel's protocol trace: sent (or received), the datagram's bytes, and
// whether it was a resend. The trace service itself knows whether the channel's trace is open;
// the link calls it only while ChannelTrace(channel) is set.
using TraceWriter =
    std::function<void(int channel, bool sent, std::string_view datagram, bool retry)>;

struct LinkServices {
    MessageBoxService message_box;   // no box service: every box is answered by its default
    LogWriter write_log;
    TraceWriter write_trace;
    const StringTable* strings = nullptr;   // none: the station's table

    std::string Text(int number) const {
        return std::string((strings ? *strings : StringTable::Station()).Text(number));
    }
    BoxAnswer Show(const MessageBoxRequest& box) const;
    // The link's warning box: the text under the station's "Warning!" title with one OK button,
    // its icon (an exclamation mark, or the critical sign of a server refusal) and the button that
    // is the default.
    BoxAnswer Warn(std::string_view text, BoxIcon icon = BoxIcon::Exclamation, int default_button = 1) const;
    // The link's warning question: Yes and No under the "Warning!" title, No the default.
    BoxAnswer AskWarning(std::string_view text) const;
    void Log(std::string_view text) const {
        if (write_log) write_log(text);
    }
};

}  // namespace qvx
