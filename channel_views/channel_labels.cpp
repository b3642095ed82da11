/*
 * Fills a channel view's labels, protect shape and reverse-play picture from clip and link
 * records. The functions hold no state of their own: values come in as arguments or through the
 * link, and go out through ViewControls setters. Some setters are skipped on a flag or an unknown
 * code, and those controls then keep what they last showed, so a caller changing clips must clear
 * or rewrite them.
 */
#include "channel_views/channel_labels.h"

#include "core/text_utils.h"
#include "core/timecode.h"
#include "server_link/id_utilities.h"
#include "server_link/server_datagram.h"

namespace qvx {

// Pieces keep their trailing separator: "01:02:03;04" gives "01:", "02:", "03;" and "04" for
// pieces 1 to 4.
std::string TimecodePiece(std::string_view timecode, int piece) {
    static const size_t kStart[5] = {0, 0, 3, 6, 9};
    static const size_t kLength[5] = {0, 3, 3, 3, 2};
    // A text that ends at or before the piece's start gives an empty piece; substr would throw on
    // a start past the end.
    if (piece < 1 || piece > 4 || timecode.size() <= kStart[piece]) return {};
    return std::string(timecode.substr(kStart[piece], kLength[piece]));
}

void ShowTimecode(ViewControls& view, std::string_view timecode) {
    for (int piece = 1; piece <= 4; ++piece)
        view.SetCaption(ViewControl::lblTC, piece, TimecodePiece(timecode, piece));
}

// Time left is capped by the whole length: a remainder longer than the recording or clip shows as
// zero, while an equal one is shown unchanged.
Timecode ShownTimeLeft(VideoStandard vs, const ChannelLinkRecord& r, const ClipInfoSlot& clip, bool recording) {
    const Timecode& left = r.ChannelTimeRemaining;
    FrameCount whole = 0;
    if (recording) {
        // A blank duration counts as zero frames, so while recording any positive remainder then
        // shows as zero.
        const std::string_view duration = TrimBlankEnds(r.ChannelRecordDuration);
        whole = duration.empty() ? 0 : TimecodeOperand(vs, r.ChannelRecordDuration).FramesAt(vs);
    } else {
        whole = CalcTimecodeWrap(vs, clip.ClipInfoEOM, clip.ClipInfoSOM, TimecodeOp::Subtract, true).FramesAt(vs);
    }
    return left.FramesAt(vs) > whole ? Timecode(vs, 0) : left;
}

// The ClipID8 stays the server's bytes (the key the servers compare); a server keeps its 8-byte
// IDs in Windows-1252 on every domain kind, so the label shows the letters those bytes stand for.
void ShowClipInformation(ViewControls& v, const ClipInfoSlot& s, bool clip_protected, bool show_description) {
    v.SetTimecode(ViewControl::lblSom, 0, s.ClipInfoSOM);
    v.SetTimecode(ViewControl::lblEom, 0, s.ClipInfoEOM);
    if (show_description) v.SetCaption(ViewControl::lblDes, 0, s.ClipInfoDescription);
    v.SetTimecode(ViewControl::lblDur, 0, s.ClipInfoDuration);
    // Any other rate code leaves the earlier caption standing.
    switch (s.ClipInfoRateCode) {
        case 0: v.SetCaption(ViewControl::lblDF, 0, "NDF"); break;
        case 1: v.SetCaption(ViewControl::lblDF, 0, "DF"); break;
        case 2: v.SetCaption(ViewControl::lblDF, 0, "PAL"); break;
        default: break;
    }
    v.SetFillColor(ViewControl::shProtect, 0, clip_protected ? platform::Rgb(255, 0, 0) : kLightGrey);
}

void ShowNothingLoaded(ViewControls& v, bool sub_marks) {
    const Timecode zero;
    v.SetCaption(ViewControl::lblID, 0, "");
    v.SetTimecode(ViewControl::lblSom, 0, zero);
    v.SetTimecode(ViewControl::lblEom, 0, zero);
    v.SetCaption(ViewControl::lblDes, 0, "");
    v.SetTimecode(ViewControl::lblDur, 0, zero);
    v.SetTimecode(ViewControl::lblDurRem, 0, zero);
    v.SetCaption(ViewControl::lblDF, 0, "");
    v.SetTimecode(ViewControl::lblMarkIn, 0, zero);
    if (sub_marks) v.SetTimecode(ViewControl::lblSubSOM, 0, zero);
    v.SetTimecode(ViewControl::lblMarkOut, 0, zero);
    if (sub_marks) v.SetTimecode(ViewControl::lblSubEOM, 0, zero);
    v.SetFillColor(ViewControl::shProtect, 0, kLightGrey);
}

// Descriptions are hidden just for a domain with ExtendedIDs; a channel with no configuration or
// domain gives true.
bool BlockDescriptionShown(ServerLink& link, int channel) {
    const LinkChannelConfig* cc = link.ChannelConfig(channel);
    const ServerDomain* d = cc ? link.Domain(cc->domain) : nullptr;
    return !(d && d->ExtendedIDs);
}

void ShowDescription(ViewControls& v, const ClipInfoSlot& s) {
    v.SetCaption(ViewControl::lblDes, 0, s.ClipInfoDescription);
}

const StringTable& ViewTexts(ServerLink& link) {
    return link.services().strings ? *link.services().strings : StringTable::Station();
}

void ShowReversePlay(ViewControls& view, bool lit) {
    view.SetPicture(ViewControl::btPlRev, 0, lit ? kPictureReversePlayLit : kPictureReversePlayOff);
    // Going dark also stops the timer; lighting the picture does not start it.
    if (!lit) view.SetTimerEnabled(ViewControl::timePLREV, 0, false);
}

void ShowLongIdUnknown(ViewControls& view, std::string_view placeholder, bool marks) {
    view.SetCaption(ViewControl::lblID, 0, placeholder);
    view.SetCaption(ViewControl::lblDes, 0, "");
    // Without marks, the SOM and EOM labels keep their earlier values.
    if (!marks) return;
    view.SetTimecode(ViewControl::lblSom, 0, Timecode());
    view.SetTimecode(ViewControl::lblEom, 0, Timecode());
}

}  // namespace qvx
