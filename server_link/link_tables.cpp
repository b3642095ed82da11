/*
 * Lookups over the link's shared tables: the channel number is checked before its settings are
 * read, and the domain number found there before it indexes the domains.
 */
#include "server_link/link_tables.h"

namespace qvx {

bool LinkViews::IsShown(int channel) const {
    // A free slot holds 0, which is also the QC channel's number: only the QC view shows that one.
    if (channel >= 1)
        for (int slot = 1; slot <= 12; ++slot)
            if (WindowChannel[slot] == channel || SegmentingViewChannel[slot] == channel) return true;
    return QCViewChannel == channel;
}

ServerDomain* LinkTables::DomainOf(int channel) {
    if (!Valid(channel)) return nullptr;
    const int d = config.channels[channel].domain;
    // A channel set to domain 0 gets null here, not the unused entry 0.
    return ValidDomain(d) ? &domains[d] : nullptr;
}

const ServerDomain* LinkTables::DomainOf(int channel) const {
    if (!Valid(channel)) return nullptr;
    const int d = config.channels[channel].domain;
    return ValidDomain(d) ? &domains[d] : nullptr;
}

bool LinkTables::DomainUnicode(int channel) const {
    const ServerDomain* d = DomainOf(channel);
    return d && d->Unicode;
}

void LinkTables::Trace(const LinkServices& services, int channel, bool sent, std::string_view datagram,
                       bool retry) const {
    // The channel is not range-checked here, so callers must pass 0 to kMaxChannel.
    if (channels[channel].ChannelTrace && services.write_trace)
        services.write_trace(channel, sent, datagram, retry);
}

}  // namespace qvx
