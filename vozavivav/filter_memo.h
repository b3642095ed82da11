#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "vozavivav/clip_texts.h"

namespace qvx {

// The answers a new filter's tests gave for the texts met so far, by text reference and test: rows
// share their texts (a catalogue repeats its agencies, types, user fields and many descriptions),
// so such a text is tested once per filter, not once per row. A fixed table of recent answers (a
// newer answer takes the place of an older one), kept for one pass over the rows. A test whose
// texts hardly repeat (IDs) stops asking it after its first thousand rows.
class FilterMemo {
public:
    // Whether test (1 up) asks the memo at all.
    bool Asks(uint16_t test) const { return test != 0 && test < kTests && !tests_[test].off; }
    // The answer for (ref, test) into answer if it is held.
    bool Find(ClipText ref, uint16_t test, bool& answer) {
        const uint64_t key = Key(ref, test);
        const uint64_t e = entries_[Slot(key)];
        Test& st = tests_[test];
        ++st.asked;
        if ((e >> 1) == key) {
            ++st.found;
            answer = (e & 1) != 0;
            return true;
        }
        if (st.asked == kTrial && st.found * 4 < st.asked) st.off = true;
        return false;
    }
    void Keep(ClipText ref, uint16_t test, bool answer) {
        const uint64_t key = Key(ref, test);
        entries_[Slot(key)] = key << 1 | (answer ? 1 : 0);
    }
    // Forgets every answer (a new filter, or texts gathered anew since).
    void Forget() {
        std::fill_n(entries_.get(), kSlots, 0);
        tests_ = {};
    }

private:
    static constexpr size_t kShift = 13;
    static constexpr size_t kSlots = size_t{1} << kShift;
    static constexpr uint16_t kTests = 64;
    static constexpr uint32_t kTrial = 1024;
    // Test numbers start at 1, so no key is 0 (a free entry).
    static uint64_t Key(ClipText ref, uint16_t test) { return static_cast<uint64_t>(ref) << 16 | test; }
    static size_t Slot(uint64_t key) { return static_cast<size_t>((key * 0x9e3779b97f4a7c15ULL) >> (64 - kShift)); }
    struct Test {
        uint32_t asked = 0, found = 0;
        bool off = false;
    };
    std::unique_ptr<uint64_t[]> entries_ = std::make_unique<uint64_t[]>(kSlots);
    std::array<Test, kTests> tests_{};
};

}  // namespace qvx
