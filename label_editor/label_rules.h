// The label editor's rules that need no window: which characters a label or description may hold,
// and the duplicate check that keeps two shown records of one router off the same physical input
// or output before the lists are saved.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "router_labels/router_label_lists.h"

namespace tessary {

// The character filter of the four text boxes: the character code back when it may stand in a
// label or description, 0 when it is refused. Backspace, the blank, letters, digits and the signs
// ! # $ % & ' ( ) * + - . / : ; < = > ? @ pass; the double quote and the comma (they would break
// the list file's line), [ \ ] ^ _ `, other control characters and everything above "z" do not.
int FilterLabelKey(int key_ascii);

// Text that reached a box another way (pasted): the same rule for every character, refused ones
// dropped, and the result cut to max_length characters when max_length > 0.
std::string FilterLabelText(std::string_view text, int max_length);

// A box's text after an edit, with only what the edit put in filtered (FilterLabelText, room
// left for it under max_length): what the box held before (read from a file, perhaps with
// characters the filter refuses, or longer than the box takes) stays as it stands. caret: the
// character position just after what was put in.
struct FilteredEdit {
    std::string text;
    int caret = 0;
};
FilteredEdit FilterInsertedText(std::string_view before, std::string_view after, int max_length);

// The first conflict of the duplicate check.
struct DuplicateConflict {
    bool source = true;     // true: two sources; false: two destinations
    int router = 0;         // 1..8
    int first = 0;          // the lower record number
    int second = 0;         // the higher record number
    friend bool operator==(const DuplicateConflict&, const DuplicateConflict&) = default;
};

// Walks router 1..8, record a = 1..1280 and record b = 1..1280 (b != a) of that router: two shown
// sources on the same physical input with the same eight levels conflict, and, failing that, two
// shown destinations on the same physical output. Hidden records never conflict, nor records of
// different routers or sides. The first conflict met is returned, so it names the lowest router,
// then the lowest record pair, a source before a destination. `progress` is called after each
// (router, a) walked, with the count so far (1..10240), until the walk ends or a conflict is met.
std::optional<DuplicateConflict> FindDuplicateRouterRecord(
    const qvx::RouterLabelTables& tables, const std::function<void(int walked)>& progress = {});

// The message box text that reports a conflict.
std::string DuplicateConflictText(const DuplicateConflict& conflict);

}  // namespace tessary
