// The SpotBase filter: a filter text parsed into its terms, each clip row tested against them, and
// the filtered view the grid pages through, walked in the order of the index its sort column names.
// The filter is matched as text, column by column, and never handed to a query language.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text_utils.h"
#include "text/text_order.h"
#include "vozavivav/filter_memo.h"
#include "vozavivav/vozavivav_store.h"

namespace qvx {

namespace {

// A term's value without the apostrophe that closes the term and without blanks at both ends.
// Apostrophes inside the value stay: the clips' texts keep theirs, so "O'Neill" finds "O'Neill"
// and not "O Neill".
std::string CleanFilterValue(std::string_view v) {
    v = Trim(v);
    if (!v.empty() && v.back() == '\'') v.remove_suffix(1);
    return std::string(Trim(v));
}

uint8_t AsciiLower(char c) {
    const auto b = static_cast<uint8_t>(c);
    return b >= 'A' && b <= 'Z' ? static_cast<uint8_t>(b + 32) : b;
}

// Whether text, its capitals A..Z made small, holds the plain (ASCII, folded) pattern at text.
bool PlainSameAt(const char* text, std::string_view folded) {
    for (size_t k = 0; k < folded.size(); ++k) {
        if (AsciiLower(text[k]) != static_cast<uint8_t>(folded[k])) return false;
    }
    return true;
}

// The case-free prefix and contains tests for a plain pattern (already folded): no other
// character folds to a plain one and every plain character is one byte, so the row's text is
// matched as it stands, without folding it into a copy.
bool PlainStartsWith(std::string_view text, std::string_view folded) {
    return text.size() >= folded.size() && PlainSameAt(text.data(), folded);
}

bool PlainContains(std::string_view text, std::string_view folded) {
    if (folded.empty()) return true;
    if (text.size() < folded.size()) return false;
    const size_t last = text.size() - folded.size();
    const auto first = static_cast<uint8_t>(folded[0]);
    const std::string_view rest = folded.substr(1);
    const char* d = text.data();
    size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Eight bytes at a time, looking for the first character in both cases: a byte with the
        // 0x20 bit set equals a small letter only as that letter or its capital.
        constexpr uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
        const uint64_t either = first >= 'a' && first <= 'z' ? kOnes * 0x20 : 0;
        const uint64_t want = kOnes * first;
        for (; i + 8 <= text.size() && i <= last; i += 8) {
            uint64_t w;
            std::memcpy(&w, d + i, 8);
            const uint64_t x = (w | either) ^ want;
            // A zero byte of x marks a candidate (a byte above one may be marked in error: each
            // candidate is tested again).
            for (uint64_t hits = (x - kOnes) & ~x & kHigh; hits != 0; hits &= hits - 1) {
                const size_t at = i + static_cast<size_t>(__builtin_ctzll(hits) >> 3);
                if (at > last) break;
                if (AsciiLower(d[at]) == first && PlainSameAt(d + at + 1, rest)) return true;
            }
        }
    }
    for (; i <= last; ++i) {
        if (AsciiLower(d[i]) == first && PlainSameAt(d + i + 1, rest)) return true;
    }
    return false;
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool AsciiMatchAt(std::string_view text, size_t pos, std::string_view upper_word) {
    if (pos + upper_word.size() > text.size()) return false;
    for (size_t i = 0; i < upper_word.size(); ++i) {
        if (Upper(text[pos + i]) != upper_word[i]) return false;
    }
    return true;
}

bool AsciiContains(std::string_view text, std::string_view upper_word) {
    for (size_t p = 0; p + upper_word.size() <= text.size(); ++p) {
        if (AsciiMatchAt(text, p, upper_word)) return true;
    }
    return false;
}

// The column flags a term head (column word and joiner) names: every flag whose word and joiner
// the head contains, as the station reads filter texts ("IDTYPE LIKE '" names TYPE LIKE).
VozavIvavFilterFlags FlagsOfHead(std::string_view head) {
    VozavIvavFilterFlags f;
    f.AllRows = false;
    auto has = [&](std::string_view word, std::string_view joiner) {
        return AsciiContains(head, std::string(word) + std::string(joiner));
    };
    constexpr std::string_view like = " LIKE '", eq = " = '";
    f.CodeLike = has("CODE", like);
    f.DescriptionLike = has("DESCRIPTION", like);
    f.FamilyLike = has("FAMILY", like);
    f.AgencyLike = has("AGENCY", like);
    f.AgencyEquals = has("AGENCY", eq);
    f.TypeLike = has("TYPE", like);
    f.TypeEquals = has("TYPE", eq);
    f.RecDateLike = has("RECDATE", like);
    f.DurLike = has("DUR", like);
    f.UF1Like = has("UF1", like);
    f.UF2Like = has("UF2", like);
    f.UF3Like = has("UF3", like);
    f.UF4Like = has("UF4", like);
    f.DepLike = has("DEP", like);
    f.TitleLike = has("TITLE", like);
    return f;
}

void MergeFlags(VozavIvavFilterFlags& into, const VozavIvavFilterFlags& f) {
    into.CodeLike |= f.CodeLike;
    into.DescriptionLike |= f.DescriptionLike;
    into.FamilyLike |= f.FamilyLike;
    into.AgencyLike |= f.AgencyLike;
    into.AgencyEquals |= f.AgencyEquals;
    into.TypeLike |= f.TypeLike;
    into.TypeEquals |= f.TypeEquals;
    into.RecDateLike |= f.RecDateLike;
    into.DurLike |= f.DurLike;
    into.UF1Like |= f.UF1Like;
    into.UF2Like |= f.UF2Like;
    into.UF3Like |= f.UF3Like;
    into.UF4Like |= f.UF4Like;
    into.DepLike |= f.DepLike;
    into.TitleLike |= f.TitleLike;
}

// A term head at pos: a column word (no blanks) followed by " LIKE '" or " = '". Returns the
// length of the head, 0 when there is none.
size_t HeadAt(std::string_view text, size_t pos) {
    size_t p = pos;
    while (p < text.size() && text[p] != ' ') ++p;
    if (p == pos) return 0;
    if (AsciiMatchAt(text, p, " LIKE '")) return p + 7 - pos;
    if (AsciiMatchAt(text, p, " = '")) return p + 4 - pos;
    return 0;
}

// Whether CleanCodePageText could change the text beyond trimming it: a control code, one of
// [ \ ] ^ `, or anything from { up (every byte of a letter outside ASCII).
bool HasCodePageBlanks(std::string_view text) {
    for (char ch : text) {
        const auto b = static_cast<uint8_t>(ch);
        if (b <= 31 || (b >= 91 && b <= 94) || b == 96 || b >= 123) return true;
    }
    return false;
}

}  // namespace

void VozavIvavStore::ParseFilterText(int domain, std::string_view text) {
    VozavIvavTable* t = Mutable(domain);
    if (!t) return;
    t->Filter = VozavIvavFilterFlags{};
    t->FilterTerms.clear();
    t->FilterValue.clear();
    if (text.empty()) return;
    t->Filter.AllRows = false;

    // Terms are column word + joiner + value + "'", joined by " OR ". A term head is found at the
    // start of the text or right after " OR "; a value runs to the " OR " before the next head,
    // so a value may itself hold " OR " or quotes. Each term keeps its own value: the filter
    // text is matched as text, column by column, and never handed to a query language.
    struct Head {
        size_t pos, len;
    };
    std::vector<Head> heads;
    uint16_t test_count = 0;   // numbers every column test of the filter (the memo's keys)
    const ServerDomain* domain_record = DomainRecord(domain);
    for (size_t p = 0; p < text.size(); ++p) {
        if (p != 0 && !(p >= 4 && AsciiMatchAt(text, p - 4, " OR "))) continue;
        if (const size_t len = HeadAt(text, p)) {
            heads.push_back({p, len});
            p += len - 1;
        }
    }
    for (size_t k = 0; k < heads.size(); ++k) {
        const size_t from = heads[k].pos + heads[k].len;
        const size_t to = k + 1 < heads.size() ? heads[k + 1].pos - 4 : text.size();
        VozavIvavFilterTerm term;
        term.flags = FlagsOfHead(text.substr(heads[k].pos, heads[k].len));
        term.value = CleanFilterValue(text.substr(from, to > from ? to - from : 0));
        term.contains = !term.value.empty() && term.value[0] == '*';
        std::string v = term.value;
        std::replace(v.begin(), v.end(), '*', ' ');
        term.bare = std::string(Trim(v));
        term.folded = FoldForOrder(term.bare);
        term.day = DayOf(ParseClipDate(term.bare).value_or(DateValue{}));
        term.plain = std::all_of(term.folded.begin(), term.folded.end(),
                                 [](char c) { return (static_cast<uint8_t>(c) & 0x80) == 0; });
        term.listed_form = !(domain_record && domain_record->Unicode);
        using Test = VozavIvavFilterTerm::Test;
        const VozavIvavFilterFlags& f = term.flags;
        const std::pair<bool, VozavIvavFilterTerm::FieldTest> tests[] = {
            {f.CodeLike, {Test::Like, &VozavIvavRow::Code}},
            {f.DescriptionLike, {Test::Like, &VozavIvavRow::Description}},
            {f.FamilyLike, {Test::Like, &VozavIvavRow::Family}},
            {f.AgencyLike, {Test::Like, &VozavIvavRow::Agency}},
            {f.AgencyEquals, {Test::Equals, &VozavIvavRow::Agency}},
            {f.TypeLike, {Test::Like, &VozavIvavRow::ClipType}},
            {f.TypeEquals, {Test::Equals, &VozavIvavRow::ClipType}},
            {f.DurLike, {Test::Like, &VozavIvavRow::Duration}},
            {f.RecDateLike, {Test::RecordDay, nullptr}},
            {f.UF1Like, {Test::Like, &VozavIvavRow::UF1}},
            {f.UF2Like, {Test::Like, &VozavIvavRow::UF2}},
            {f.UF3Like, {Test::Like, &VozavIvavRow::UF3}},
            {f.UF4Like, {Test::Like, &VozavIvavRow::UF4}},
            {f.DepLike, {Test::Like, &VozavIvavRow::Department}},
            {f.TitleLike, {Test::Like, &VozavIvavRow::Title}},
        };
        for (const auto& [on, test] : tests) {
            if (!on) continue;
            term.tests.push_back(test);
            // Past 65,535 tests (no filter the grid builds) the rest go without the memo.
            term.tests.back().id = test_count < 0xFFFF ? ++test_count : 0;
        }
        MergeFlags(t->Filter, term.flags);
        t->FilterValue = term.value;
        t->FilterTerms.push_back(std::move(term));
    }
}

bool VozavIvavStore::MatchTerm(const VozavIvavFilterTerm& term, const ClipTexts& texts,
                               const VozavIvavRow& row, FilterMemo* memo) const {
    const bool contains = term.contains;
    std::string& scratch = fold_scratch_;
    for (const VozavIvavFilterTerm::FieldTest& ft : term.tests) {
        if (ft.test == VozavIvavFilterTerm::Test::RecordDay) {
            if (DayOf(row.RecordDate) == term.day) return true;
            continue;
        }
        if (ft.test == VozavIvavFilterTerm::Test::Like && term.folded.empty()) return true;
        const ClipText ref = row.*ft.field;
        const bool ask = memo && memo->Asks(ft.id);
        if (ask) {
            bool known = false;
            if (memo->Find(ref, ft.id, known)) {
                if (known) return true;
                continue;
            }
        }
        const std::string_view field = texts.Text(ref);
        bool hit = false;
        if (ft.test == VozavIvavFilterTerm::Test::Like) {
            if (term.plain) {
                hit = contains ? PlainContains(field, term.folded) : PlainStartsWith(field, term.folded);
            } else {
                hit = contains ? ContainsFolded(field, term.folded, scratch)
                               : StartsWithFolded(field, term.folded, scratch);
            }
        } else if (contains) {
            hit = term.plain ? PlainContains(field, term.folded) : ContainsFolded(field, term.folded, scratch);
        } else {
            hit = EqualsIgnoringCase(Trim(field), term.bare);
            if (!hit && term.listed_form && HasCodePageBlanks(field)) {
                hit = EqualsIgnoringCase(CleanCodePageText(field), term.bare);
            }
        }
        if (ask) memo->Keep(ref, ft.id, hit);
        if (hit) return true;
    }
    return false;
}

bool VozavIvavStore::MatchVozavIvavRow(int domain, VozavIvavRow& row) const {
    // Only the parsed filter is read: the table is taken without placing a pending batch, which
    // would otherwise be placed one row at a time as a full load stores each row.
    if (domain < 1 || domain > kVozavIvavDomains) return false;
    return MatchRow(tables_[static_cast<size_t>(domain)], row, nullptr);
}

bool VozavIvavStore::MatchRow(const VozavIvavTable& t, VozavIvavRow& row, FilterMemo* memo) const {
    bool result = false;
    if (row.InUse) {
        if (t.Filter.AllRows) {
            result = true;
        } else {
            for (const VozavIvavFilterTerm& term : t.FilterTerms) {
                if (MatchTerm(term, t.Texts, row, memo)) {
                    result = true;
                    break;
                }
            }
        }
    }
    row.MatchesFilter = result;
    return result;
}

void VozavIvavStore::BuildVozavIvavView(int domain, std::string_view text, int sort_key,
                                        bool ascending) {
    VozavIvavTable* t = Mutable(domain);
    if (!t) return;
    Flush(*t);
    bool changed = false;
    bool filter_changed = false;
    if (text != t->ViewFilterText) {
        ParseFilterText(domain, text);
        t->ViewFilterText = std::string(text);
        filter_changed = changed = true;
    }
    if (sort_key != t->ViewSortKey) {
        t->ViewSortKey = sort_key;
        changed = true;
    }
    if (ascending != t->ViewAscending) {
        t->ViewAscending = ascending;
        changed = true;
    }
    if (t->ViewStale) {
        t->ViewStale = false;
    } else if (!changed) {
        return;
    }
    int32_t count = 0;
    const int index = IndexOfSortKey(sort_key);
    if (index > 0) {
        if (filter_changed) {
            // A new filter tests the rows in table order, which reads them one after another.
            t->Shown.assign(t->Rows.size(), 0);
            // The memo's table is kept from one filter to the next (a fresh pass forgets it).
            if (!filter_memo_) filter_memo_ = std::make_unique<FilterMemo>();
            filter_memo_->Forget();
            for (size_t r = 1; r < t->Rows.size(); ++r) t->Shown[r] = MatchRow(*t, t->Rows[r], filter_memo_.get()) ? 1 : 0;
        }
        if (t->View.size() < static_cast<size_t>(t->RowCount) + 1) {
            t->View.resize(static_cast<size_t>(t->RowCount) + 1);
        }
        const uint8_t* shown = t->Shown.data();
        const size_t shown_size = t->Shown.size();
        int32_t* view = t->View.data();
        t->Index[static_cast<size_t>(index)].Walk(ascending, [&](int32_t r) {
            if (static_cast<size_t>(r) < shown_size && shown[r]) view[++count] = r;
            return true;
        });
    }
    t->ViewCount = count;
}

std::vector<int32_t> VozavIvavStore::ViewRows(int domain) const {
    const VozavIvavTable* t = Table(domain);
    if (!t) return {};
    return std::vector<int32_t>(t->View.begin() + 1, t->View.begin() + 1 + t->ViewCount);
}

}  // namespace qvx
