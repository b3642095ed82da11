/*
 * Copies a channel's label and domain number, then the ID limits of that domain; when the link has
 * no such domain, the limits already in `f` stay.
 */
#include "list_views/list_channel_facts.h"

#include "server_link/server_link.h"

namespace qvx {

bool ReadListChannelFacts(ServerLink& link, int channel, ListChannelFacts& f) {
    const LinkChannelConfig* cc = link.ChannelConfig(channel);
    if (!cc) return false;
    f.configured = cc->enabled;
    f.label = cc->label;
    f.domain = cc->domain;
    if (const ServerDomain* d = link.Domain(cc->domain)) {
        f.long_ids = d->LongIDs;
        f.unicode = d->Unicode;
        f.max_id_length = d->MaxIDLength;
        f.max_description_length = d->MaxDescriptionLength;
    }
    return true;
}

}  // namespace qvx
