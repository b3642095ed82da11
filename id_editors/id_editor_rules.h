// The rules of the ID editors that tests call directly: the Add ID window's OK checks in their
// order, the sub-clip window's checks and its proposals.
#pragma once

#include <string>
#include <string_view>

#include "core/timecode.h"
#include "text/utf8.h"

namespace qvx {

// What the Add ID window's OK checks after the privilege.
struct AddIdEntry {
    std::string id;               // as typed
    std::string duration;         // the duration box's text
    std::string remaining;        // the channel's record time left (ChannelRemainingTime)
    bool loop = false;
    bool open_ended = false;
    int max_record_hours = 5;     // SV_Max_Record_Duration
    VideoStandard standard = VideoStandard::Ntsc;
};

enum class AddIdRefusal {
    None,
    EmptyId,         // 231
    NoSpace,         // 232, 233 and the remaining time
    LoopTooShort,    // 234 and the ID
    TooLong,         // 758
};

struct AddIdVerdict {
    AddIdRefusal refusal = AddIdRefusal::None;
    // A zero duration without loop or open end: the recording becomes open ended.
    bool becomes_open_ended = false;
};

// The checks in the window's order: empty ID, space left, zero duration made open ended, loop
// shorter than 30 seconds, the administrator's maximum.
AddIdVerdict CheckAddId(const AddIdEntry& entry);

// The refusal's message (the string table's texts given by number through `text`).
template <class TextOf>
std::string AddIdRefusalText(AddIdRefusal refusal, const AddIdEntry& entry, TextOf text) {
    const std::string id(Trim(entry.id));
    switch (refusal) {
        case AddIdRefusal::EmptyId: return text(231);
        case AddIdRefusal::NoSpace:
            return text(232) + " " + id + "\r" + text(233) + " " + std::string(Trim(entry.remaining));
        case AddIdRefusal::LoopTooShort: return text(234) + " " + id;
        case AddIdRefusal::TooLong: return text(758);
        case AddIdRefusal::None: break;
    }
    return {};
}

// The sub-clip window's checks after the privilege.
enum class SubClipRefusal {
    None,
    EmptyId,        // 231
    SameAsParent,   // 241
    BadTimecode,    // 239
};
SubClipRefusal CheckSubClip(VideoStandard standard, std::string_view id, std::string_view parent,
                            std::string_view som, std::string_view eom, std::string_view duration);

struct ClipAttributes;
struct ServerDomain;
class ServerLink;

// The words refusing a long ID whose lookup the channel's server cannot store (a letter outside
// Windows-1252 on a single-byte domain: the link would send nothing); empty when it goes.
std::string LongIdNotStoredText(const ServerLink& link, int channel, const std::string& long_id);

// The words refusing a new clip's text attribute that its domain's server cannot keep as it is
// (a letter outside Windows-1252 where the text travels single-byte), as the attribute writer
// would leave it out when the clip is made; empty when every text can be written. The kill date,
// the user and the source are not looked at.
std::string UnkeptTextOf(const ServerDomain* domain, const ClipAttributes& attributes);

// The text without its trailing blanks (leading blanks stay).
std::string WithoutTrailingBlanks(std::string text);

// The ID an editor proposes after the last one used (IncrementID within the domain's longest ID),
// empty when there was none.
std::string ProposeNextId(std::string_view last_id, int max_id_length);

}  // namespace qvx
