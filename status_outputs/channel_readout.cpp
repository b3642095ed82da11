/*
 * Reads single fields out of a channel's view for the status outputs, testing the part that holds
 * the field (config, record, domain, clip or state) before reading it, so a view lacking that part
 * gives blank, 0 or false. The string_view results own no text: they are good only while the
 * channel's data stays unchanged.
 */
#include "status_outputs/channel_readout.h"

#include "server_link/reply_decoders.h"

namespace qvx {

ChannelView LinkChannelReadout::View(int channel) const { return decoders_.View(channel); }

std::string_view StatusLabel(const ChannelView& c) { return c.config ? std::string_view(c.config->label) : std::string_view(); }

std::string_view StatusAddress(const ChannelView& c) {
    return c.config ? std::string_view(c.config->address) : std::string_view();
}

int StatusCodec(const ChannelView& c) { return c.config ? c.config->codec : 0; }

// Padding NULs are left in; the Harkel status line strips them itself and leaves out the
// description when this is empty.
std::string_view StatusLoadedId(const ChannelView& c) {
    return c.record ? std::string_view(c.record->ChannelLoadedID) : std::string_view();
}

std::string_view StatusLoadedId32(const ChannelView& c) {
    return c.record ? std::string_view(c.record->ChannelLoadedID32) : std::string_view();
}

bool StatusLongIds(const ChannelView& c) { return c.domain && c.domain->LongIDs; }

std::string_view StatusDescription(const ChannelView& c) {
    return c.clip ? std::string_view(c.clip->ClipInfoDescription) : std::string_view();
}

std::string_view StatusWord(const ChannelView& c) {
    return c.state ? std::string_view(c.state->StatusText) : std::string_view();
}

// Returns an owned string, so the text outlives whatever Text() hands back.
std::string StatusTimecodeText(const ChannelView& c) { return c.record ? std::string(c.record->ChannelTimecode.Text()) : std::string(); }

bool StatusRecording(const ChannelView& c) { return c.state && c.state->Recording; }

bool StatusPlaying(const ChannelView& c) { return c.state && c.state->Playing; }

}  // namespace qvx
