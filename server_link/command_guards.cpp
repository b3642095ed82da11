#include "server_link/command_guards.h"

#include <algorithm>
#include <cstdint>

#include "server_link/server_datagram.h"
#include "text/text_cut.h"

namespace qvx {

namespace {

// The guards' refusals: the warning box with its second button the default.
void Refuse(const LinkServices& s, int text) { s.Warn(s.Text(text), BoxIcon::Exclamation, 2); }

}  // namespace

bool CheckChannelCommand(const GuardChannel& ch, const GuardRequest& rq, bool record_termination,
                         const LinkServices& s) {
    bool shown = false;
    bool result = true;
    if (!rq.limited) {
        if (!ch.online) {
            if (!rq.quiet) Refuse(s, link_text::kOffLine);
            shown = true;
            result = false;
        }
        if (ch.key_lock) {
            if (!shown && !rq.quiet) Refuse(s, link_text::kKeyLockOn);
            shown = true;
            result = false;
        }
        if (record_termination && rq.ends_recording && ch.recording) {
            if (!shown && !rq.quiet) {
                if (s.AskWarning(s.Text(link_text::kInRecordProceed)) ==
                    BoxAnswer::No)
                    result = false;
            }
            shown = true;
        }
    }
    if (ch.key_lock) {
        if (!shown && !rq.quiet) Refuse(s, link_text::kKeyLockOn);
        shown = true;
        result = false;
    }
    if (ch.function == 1 && rq.record) {
        if (!shown && !rq.quiet) Refuse(s, link_text::kPlayOnly);
        return false;
    }
    return result;
}

bool CheckRecordDelay(const GuardChannel& ch, int manual_record_delay_time, const LinkServices& s) {
    if (ch.record_delay_seconds == 0) return true;
    MessageBoxRequest box;
    // The text names the configured delay, not the seconds left.
    box.text = std::string(kRecordDelayTextStart) + std::to_string(manual_record_delay_time) +
               kRecordDelayTextEnd;
    box.title = kRecordDelayTitle;
    box.buttons = BoxButtons::Ok;
    box.icon = BoxIcon::None;
    box.default_button = 1;
    s.Show(box);
    return false;
}

bool ConfirmInterruptChannel(const GuardChannel& ch, const LinkServices& s) {
    const char* question = nullptr;
    if (ch.recording)
        question = kInterruptRecording;
    else if (ch.playing)
        question = kInterruptPlaying;
    if (!question) return true;
    return s.AskWarning(question) == BoxAnswer::Yes;
}

bool ProtectPartnerTakes(ProtectCopy command, int protect_play, int protect_record) {
    if (Has(command, ProtectCopy::Play) && protect_play == 1) return true;
    if (!Has(command, ProtectCopy::Record)) return false;
    switch (protect_record) {
        case 1: return true;
        case 2: return Has(command, ProtectCopy::FromEventBase);
        case 3: return Has(command, ProtectCopy::FromServerView);
        case 4: return Has(command, ProtectCopy::FromDigitizeView);
        case 5: return Has(command, ProtectCopy::FromServerView) || Has(command, ProtectCopy::FromDigitizeView);
        default: return false;
    }
}

std::string ProtectChannelID(int main_domain, int protect_domain, std::string_view id,
                             int max_id_length, std::string_view protect_append, IdMeasure measure) {
    if (main_domain != protect_domain) return std::string(id);
    const std::string_view trimmed = TrimBlankEnds(id);
    // The protect recording goes to the same domain as the main one, so its ID must differ from
    // the main ID even where the suffix does not fit: the ID is shortened to make room for the
    // suffix, never the suffix cut off (which would make the protect recording replace the main
    // one). The result stays within the domain's longest ID, measured as the domain measures it
    // (the bytes of a ClipID8, else characters), and is cut between whole characters only.
    const size_t limit = max_id_length >= 1 ? static_cast<size_t>(max_id_length) : SIZE_MAX;
    if (IdLength(trimmed, measure) + IdLength(protect_append, measure) <= limit)
        return std::string(trimmed) + std::string(protect_append);
    const std::string suffix = CutId(protect_append, limit - 1, measure);
    return CutId(trimmed, limit - IdLength(suffix, measure), measure) + suffix;
}

}  // namespace qvx
