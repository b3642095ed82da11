#include "label_editor/label_rules.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace tessary {

int FilterLabelKey(int key_ascii) {
    const int k = key_ascii;
    const bool passes = k == 8 || k == 32 || k == 33 || (k >= 35 && k <= 43) || (k >= 45 && k <= 47) ||
                        (k >= 48 && k <= 90) || (k >= 97 && k <= 122);
    return passes ? k : 0;
}

std::string FilterLabelText(std::string_view text, int max_length) {
    std::string out;
    for (char c : text) {
        const int code = static_cast<unsigned char>(c);
        // Every byte of a character beyond "z" is 128 or more, so the whole character goes.
        if (code == 8 || FilterLabelKey(code) == 0) continue;
        if (max_length > 0 && static_cast<int>(out.size()) >= max_length) break;
        out += c;
    }
    return out;
}

namespace {

bool ContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

int CharacterCount(std::string_view text) {
    int n = 0;
    for (char c : text) n += ContinuationByte(c) ? 0 : 1;
    return n;
}

}  // namespace

FilteredEdit FilterInsertedText(std::string_view before, std::string_view after, int max_length) {
    // What the edit kept: the longest common start, then the longest common end of the rest,
    // both on whole characters.
    const size_t shorter = std::min(before.size(), after.size());
    size_t head = 0;
    while (head < shorter && before[head] == after[head]) ++head;
    while (head > 0 && head < after.size() && ContinuationByte(after[head])) --head;
    size_t tail = 0;
    while (tail < shorter - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) ++tail;
    while (tail > 0 && ContinuationByte(after[after.size() - tail])) --tail;
    const std::string_view kept_head = after.substr(0, head);
    const std::string_view kept_tail = after.substr(after.size() - tail);
    const std::string_view put_in = after.substr(head, after.size() - tail - head);
    std::string taken;
    if (max_length <= 0) {
        taken = FilterLabelText(put_in, 0);
    } else {
        const int room = max_length - CharacterCount(kept_head) - CharacterCount(kept_tail);
        if (room > 0) taken = FilterLabelText(put_in, room);
    }
    FilteredEdit out;
    out.text.reserve(after.size());
    out.text.append(kept_head).append(taken).append(kept_tail);
    out.caret = CharacterCount(kept_head) + CharacterCount(taken);
    return out;
}

namespace {

// next[i]: the lowest record j > i (0-based) whose key equals record i's, or -1; only records
// with a key (shown ones) take part.
template <typename KeyOf>
std::vector<int> NextWithSameKey(int count, KeyOf key_of) {
    std::vector<int> next(static_cast<size_t>(count), -1);
    std::unordered_map<long, int> later;
    for (int i = count - 1; i >= 0; --i) {
        const std::optional<long> key = key_of(i);
        if (!key) continue;
        auto [it, fresh] = later.try_emplace(*key, i);
        if (!fresh) {
            next[static_cast<size_t>(i)] = it->second;
            it->second = i;
        }
    }
    return next;
}

}  // namespace

// The walk described in the header compares every pair; the first pair it reports for record a
// is always the lowest b above a that conflicts (a conflict with a lower b would have been met
// when that b was a), so looking up the next record with the same key gives the same answer in
// one pass per router.
std::optional<DuplicateConflict> FindDuplicateRouterRecord(const qvx::RouterLabelTables& tables,
                                                           const std::function<void(int)>& progress) {
    int walked = 0;
    for (int r = 1; r <= qvx::kRouterCount; ++r) {
        const auto sources = tables.Inputs(r);
        const auto destinations = tables.Outputs(r);
        const int n = static_cast<int>(sources.size());
        const std::vector<int> next_source = NextWithSameKey(n, [&](int i) -> std::optional<long> {
            const auto& rec = sources[static_cast<size_t>(i)];
            if (!rec.Show) return std::nullopt;
            long levels = 0;
            for (int l = 0; l < qvx::kRouterLevels; ++l)
                if (rec.Level[static_cast<size_t>(l)]) levels |= 1L << l;
            return (static_cast<long>(rec.Number) << 8) | levels;
        });
        const std::vector<int> next_destination = NextWithSameKey(n, [&](int i) -> std::optional<long> {
            const auto& rec = destinations[static_cast<size_t>(i)];
            if (!rec.Show) return std::nullopt;
            return static_cast<long>(rec.Number);
        });
        for (int a = 0; a < n; ++a) {
            ++walked;
            if (progress) progress(walked);
            const int bs = next_source[static_cast<size_t>(a)];
            const int bd = next_destination[static_cast<size_t>(a)];
            if (bs < 0 && bd < 0) continue;
            const bool source = bs >= 0 && (bd < 0 || bs <= bd);
            return DuplicateConflict{source, r, a + 1, (source ? bs : bd) + 1};
        }
    }
    return std::nullopt;
}

std::string DuplicateConflictText(const DuplicateConflict& c) {
    const std::string first =
        c.source ? "The same physical source with the same level profile cannot be assigned more than "
                   "once on the same router.  Details Below:"
                 : "The same physical destination cannot be assigned more than once on the same "
                   "router.  Details Below:";
    return first + "\rRouter # " + std::to_string(c.router) + "\rRecord #'s " + std::to_string(c.first) +
           "/ " + std::to_string(c.second);
}

}  // namespace tessary
