// The clip and time-code labels that a channel panel, a segmenting view and the QC view's own
// panel share, drawn from the channel's state.
#pragma once

#include <string>
#include <string_view>

#include "core/string_table.h"
#include "server_link/clip_info_block.h"
#include "server_link/server_link.h"
#include "channel_views/view_controls.h"

namespace qvx {

// The four pieces of a time code text shown in lblTC 1..4: "hh:", "mm:", "ss;", "ff".
std::string TimecodePiece(std::string_view timecode, int piece);

// lblTC 1..4 from a time code text.
void ShowTimecode(ViewControls& view, std::string_view timecode);

// The time left that a view shows as Remaining (lblDurRem). The channel's table counts it round
// midnight, so a time code past the end reads as the end plus a day less the time code; a channel
// playing past its clip's end (a recording watched behind live, a clip left running), recording
// past its planned length, or with no clip loaded has nothing left: 00:00:00;00, never a wrapped
// day. The time left is never more than the clip (or the planned recording) holds, so a clip that
// runs over midnight still counts down across it.
Timecode ShownTimeLeft(VideoStandard vs, const ChannelLinkRecord& channel, const ClipInfoSlot& clip, bool recording);

// The clip labels of a panel: start and end, description (unless the domain's descriptions come
// as attributes), duration, the rate (lblDF: "NDF", "DF", "PAL") and the protection lamp.
void ShowClipInformation(ViewControls& panel, const ClipInfoSlot& clip, bool clip_protected,
                         bool show_description);

// The clip labels of a panel with no clip loaded: no ID, description or rate, every time code
// label empty and the protection lamp off. sub_marks: the panel has the sub-clip marks too.
void ShowNothingLoaded(ViewControls& panel, bool sub_marks);

// Whether the clip information block's description is the one to show on the channel: extended-ID
// domains bring it as an attribute instead.
bool BlockDescriptionShown(ServerLink& link, int channel);
// The description label from the attribute an extended-ID domain sends (ChannelChange::Description).
void ShowDescription(ViewControls& view, const ClipInfoSlot& clip);

// The reverse-play button's pictures (the main window's button image list).
inline constexpr int kPictureReversePlayOff = 39;
inline constexpr int kPictureReversePlayLit = 40;
// The reverse-play button lit or not; when it goes off its 250 ms poll (timePLREV) stops.
void ShowReversePlay(ViewControls& view, bool lit);
// The server has no long ID for the loaded clip: the ID label shows the placeholder the channel
// holds instead, the description is emptied and, where the view shows marks, they read zero.
void ShowLongIdUnknown(ViewControls& view, std::string_view placeholder, bool marks);

// The string table the station's views take their texts from.
const StringTable& ViewTexts(ServerLink& link);

}  // namespace qvx
