// The simulated server's operations that take their time: a creation, a rename or a deletion is
// started by its command and answered with a reference; the station then asks for the
// operation's status by that reference until it is done, and for the new clip's ClipID8. The
// operation takes effect on the catalogue (and a record cue-up on the codec) when it is done.
#include <algorithm>

#include "tools/video_server_sim.h"

namespace qvx {

namespace {

std::string Reply(int cmd1, int cmd2) {
    std::string s;
    s.push_back(static_cast<char>(cmd1));
    s.push_back(static_cast<char>(cmd2));
    return s;
}

std::string StatusReply(int status) {
    std::string s = Reply(0xD4, 0xB3);
    s.push_back('\0');
    s.push_back('\0');
    s.push_back(static_cast<char>((status >> 8) & 0xFF));
    s.push_back(static_cast<char>(status & 0xFF));
    return s;
}

}  // namespace

std::string SimCodec::StartOperation(int code, const std::string& block, int64_t now_ms, SimCatalogue& cat,
                                     SimOptions& options) {
    std::string ref(4, '\0');
    const uint32_t n = next_reference_++;
    for (int i = 0; i < 4; ++i) ref[static_cast<size_t>(i)] = static_cast<char>((n >> (8 * (3 - i))) & 0xFF);
    SimOperation op;
    op.code = code;
    op.block = block;
    op.done_ms = now_ms + (options.operation_references ? std::max(0, options.operation_ms) : 0);
    op.outcome = options.operation_outcome;
    if (options.next_operation_outcome >= 0) {
        op.outcome = options.next_operation_outcome;
        options.next_operation_outcome = -1;
    }
    if (code == 0xCFCA && op.outcome == 1 && block.size() >= 11) {
        // A rename to a name the catalogue already holds fails: the new ID exists.
        const size_t count = static_cast<uint8_t>(block[2]);
        const size_t end = std::min(block.size(), 3 + count);
        const std::string name = end > 11 ? WireText(std::string_view(block).substr(11, end - 11)) : std::string();
        std::string padded = name;
        padded.resize(8, '\0');
        if (!LongIdOwner(cat, name).empty() || (cat.max_id_length <= 8 && cat.clips.count(padded))) op.outcome = 11;
    }
    operations_[ref] = std::move(op);
    switch (code) {
        case 0xCFC2: return Reply(0xD4, 0xC2) + ref;
        case 0xCFCA: return Reply(0xD4, 0xCA) + ref;
        default: return Reply(0xD4, 0x4F) + ref;
    }
}

std::string SimCodec::OperationAnswer(int code, const std::string& block, int64_t now_ms, SimCatalogue& cat) {
    const std::string ref = block.size() >= 6 ? block.substr(2, 4) : std::string();
    auto it = operations_.find(ref);
    if (code == 0xC4B4) {
        // The new clip's ClipID8 once its creation is done.
        if (it == operations_.end() || !it->second.finished || it->second.id8.empty()) return Reply(0xD0, 0x00);
        return Reply(0xD8, 0xB4) + it->second.id8;
    }
    if (cut_operation_status_replies_ != 0) {
        // Cut before the status word: the operation goes on as if never asked.
        if (cut_operation_status_replies_ > 0) --cut_operation_status_replies_;
        return StatusReply(0).substr(0, 4);
    }
    if (it == operations_.end()) return StatusReply(2);   // no such operation: "No File."
    SimOperation& op = it->second;
    if (op.outcome == 0 || now_ms < op.done_ms) return StatusReply(0);
    if (!op.finished) {
        op.finished = true;
        if (op.outcome == 1) {
            // The command takes effect now, as the server would have carried it out at once.
            running_operation_ = &op;
            bool handled = false;
            const std::string answer = CatalogueAnswer(op.code, op.block, now_ms, cat, handled);
            running_operation_ = nullptr;
            if (op.code == 0xCFC2 && answer.size() >= 10 && static_cast<uint8_t>(answer[0]) == 0xD8)
                op.id8 = answer.substr(2, 8);
            if (answer.size() >= 2 && static_cast<uint8_t>(answer[0]) == 0xD0) op.outcome = 2;   // nothing to rename
        }
    }
    return StatusReply(op.outcome);
}

}  // namespace qvx
