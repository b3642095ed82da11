// A planted window that takes a record of the link and changes it. The link's accessors give a
// window const records only, so each planted write (one a build, chosen by PLANTED_WRITE) must
// fail to compile: rules.planted.const_link_record.* build it and demand the compiler's refusal
// at the write. Built without PLANTED_WRITE, the same window only reads, which compiles
// (rules.planted.const_link_record.reads): the refusals come from the writes, not from the file.
#include "server_link/reply_decoders.h"
#include "server_link/server_link.h"

void Show(const void*);

void PlantedWindow(qvx::ServerLink& link, qvx::ReplyDecoders& decoders, int c) {
#if PLANTED_WRITE == 1
    auto r = link.Channel(c);
    r->ChannelCachedID.clear();
#elif PLANTED_WRITE == 2
    auto s = link.ChannelStates(c);
    s->Playing = true;
#elif PLANTED_WRITE == 3
    auto readings = decoders.Readings(c);
    readings->RecordWide = true;
#elif PLANTED_WRITE == 4
    auto d = link.Domain(1);
    d->ListInProgress = false;
#elif PLANTED_WRITE == 5
    auto config = link.ChannelConfig(c);
    config->domain = 2;
#elif PLANTED_WRITE == 6
    auto bytes = link.ChannelStatusBytesOf(c);
    (*bytes)[0] = 0;
#else
    auto r = link.Channel(c);
    Show(&r->ChannelCachedID);
    Show(link.ChannelStates(c));
    Show(decoders.Readings(c));
    Show(link.Domain(1));
    Show(link.ChannelConfig(c));
    Show(link.ChannelStatusBytesOf(c));
#endif
}
