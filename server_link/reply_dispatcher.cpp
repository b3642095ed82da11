#include "server_link/reply_dispatcher.h"

namespace qvx {

ReplyRoute RouteReply(int code, int tag) {
    switch (code) {
        case 0xD84C: return ReplyRoute::ListFirstId;
        case 0xD04C: return ReplyRoute::ListEmpty;
        case 0xD84D: return ReplyRoute::ListNextId;
        case 0xD04D: return ReplyRoute::ListEnd;
        case 0xDF4C: return ReplyRoute::ListFirstLongId;
        case 0xDF4D: return ReplyRoute::ListNextLongId;
        case 0xD1C3: return ReplyRoute::IdSizes;
        case 0x7B20:
            return tag <= 110 ? ReplyRoute::StatusFollowUp : ReplyRoute::AutomationRecordStart;
        case 0x7404: return ReplyRoute::Timecode;
        case 0xD803: return ReplyRoute::LoadedId;
        case 0xD003: return ReplyRoute::NothingLoaded;
        case 0xDF5F:
            return tag <= 9 ? ReplyRoute::ClipInformation : ReplyRoute::AutomationClipInformation;
        case 0xD000: return ReplyRoute::IdNotFound;
        case 0xD284:
            if (tag >= 1 && tag <= 7) return ReplyRoute::IdStatusForLists;
            if (tag == 0 || tag == 8 || tag >= 11) return ReplyRoute::IdStatusForPanels;
            return ReplyRoute::NoDecoder;
        case 0xD084: return ReplyRoute::IdStatusUnknownId;
        case 0xDFB1: return ReplyRoute::ServerInformation;
        case 0x8118: return ReplyRoute::IdExistence;
        case 0xD8C4: return ReplyRoute::LongIdLookup;
        default: return ReplyRoute::MoreServerReplies;
    }
}

void ReplyDispatcher::SetDecoder(ReplyRoute route, ReplyDecoder decoder) {
    const auto i = static_cast<size_t>(route);
    if (i < decoders_.size()) decoders_[i] = std::move(decoder);
}

const ReplyDecoder& ReplyDispatcher::Decoder(ReplyRoute route) const {
    static const ReplyDecoder kNone;
    const auto i = static_cast<size_t>(route);
    return i < decoders_.size() ? decoders_[i] : kNone;
}

bool ReplyDispatcher::Run(ReplyRoute route, const ServerReplyContext& reply) const {
    const ReplyDecoder& d = Decoder(route);
    if (!d) return false;
    d(reply);
    return true;
}

}  // namespace qvx
