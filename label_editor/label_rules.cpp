#include "label_editor/label_rules.h"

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
