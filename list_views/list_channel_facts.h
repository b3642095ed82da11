// What both list views (the digitizing and the segmenting views) read of a server channel's
// set-up: whether it is configured, its label and domain, and the ID form of that domain. Each
// view's own facts add its channel's state to these.
#pragma once

#include <string>

namespace qvx {

class ServerLink;

struct ListChannelFacts {
    bool configured = false;
    std::string label;
    int domain = 0;
    bool long_ids = false;
    bool unicode = false;
    int max_id_length = 8;
    int max_description_length = 25;
};

// Fills `f` from the channel's set-up and its domain; false (and `f` untouched) for a channel
// with no set-up.
bool ReadListChannelFacts(ServerLink& link, int channel, ListChannelFacts& f);

}  // namespace qvx
