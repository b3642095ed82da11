/*
 * Holds the English wording of the numbers in link_text, one case for each, and returns it as a
 * new string.
 */
#include "server_link/link_texts.h"

namespace qvx {

std::string LinkText(int number) {
    switch (number) {
        case link_text::kWarningTitle: return "Warning!";
        case link_text::kForward: return "Forward";
        case link_text::kReverse: return "Reverse";
        case link_text::kFastForward: return "Fast Forward";
        case link_text::kRewind: return "Rewind";
        case link_text::kStill: return "Still";
        case link_text::kLocal: return "Local";
        case link_text::kStopped: return "Stopped";
        case link_text::kPlaying: return "Playing";
        case link_text::kRecording: return "Recording";
        case link_text::kKeyLockOn:
            return "This function can't be executed because this server channel has the key lock on.";
        case link_text::kPlayOnly:
            return "This function can't be executed because this server channel is for play only.";
        case link_text::kRecordOnly:
            return "This function can't be executed because this server channel is for record only.";
        case link_text::kOffLine:
            // Adjacent literals join with nothing between them, so the space that ends this piece
            // must stay.
            return "This function can't be executed because the server channel is off line (no "
                   "communication).";
        // The one question among these texts: it needs a Yes/No box, as AskWarning builds, since
        // Warn offers only OK.
        case link_text::kInRecordProceed:
            return "This server channel is currently in record.  Are you sure you would like to "
                   "proceed?";
        // An unknown number gives empty text, not an error, so a new constant needs its own case.
        default: return "";
    }
}

}  // namespace qvx
