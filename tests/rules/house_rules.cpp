// The house rules as a build test: reads the program's sources and names every breach of a rule
// with its file, line and the rule's one-line reason. The rules read the source text, not the
// types: each says exactly what it looks for (docs/architecture/02-house-rules.md).
//
//   house_rules --root DIR --places FILE [--exemptions FILE] --rule NAME
//
// Checks rule NAME over the program code under DIR (every .h and .cpp; tests/, fuzz/, bench/ and
// build folders are not program code). The places file names, per rule, where the rule does not
// apply and why (the catalogue itself, another wire's protocol, a file or screen edge); a place
// that is not there fails. The exemption file names each remaining breach (rule, file, a text of
// its line, why); an exemption that matches no breach is stale and fails too, so the list can only
// shrink. The planted fixtures (tests/rules/planted/) are trees of their own given as DIR. Exit
// status: 0 clean, 1 a breach or a stale or malformed entry, 2 a usage or file error.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

// --- The rules ----------------------------------------------------------------------------------

struct Rule {
    std::string_view name;
    std::string_view reason;
};

constexpr Rule kServerCommandBytes{
    "server-command-bytes",
    "a server command's bytes are spelled once, in the catalogue (server_link/server_command.h): take the named "
    "command"};
constexpr Rule kTimecodeTextArithmetic{
    "timecode-text-arithmetic",
    "time codes are values (Timecode) inside the station's engine: text only at the file and the screen"};
constexpr Rule kMutableLinkRecord{
    "mutable-link-record",
    "only the server link writes its records: read through ChannelView or a const record, change through a named "
    "ServerLink command"};
constexpr Rule kBareBoolRun{
    "bare-bool-run",
    "three bare bool literals in a row say nothing at the call: pass a flags type or named values"};

constexpr Rule kIdTextCut{
    "id-text-cut",
    "an ID, suffix, description or settings label is cut in one place, by whole characters as its domain counts them: CutToChars, "
    "CutToBytes or CutId (text/text_cut.h), never resize or substr"};

constexpr const Rule* kRules[] = {&kServerCommandBytes, &kTimecodeTextArithmetic, &kMutableLinkRecord, &kBareBoolRun,
                                  &kIdTextCut};

// Not program code: the tests, fuzz targets, benchmarks and build trees.
const std::vector<std::string> kNotProgramCode = {"tests/", "fuzz/", "bench/", "build/", ".git/"};

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// --- Reading the source -------------------------------------------------------------------------

// A source file in two views of equal length and line breaks: `code` with the comments blanked
// (literals kept), `bare` with the literals' contents blanked too.
struct Source {
    std::string path;   // relative to the root, with '/'
    std::string text;
    std::string code;
    std::string bare;
    std::vector<size_t> line_starts;

    int LineOf(size_t offset) const {
        return static_cast<int>(std::upper_bound(line_starts.begin(), line_starts.end(), offset) - line_starts.begin());
    }
    std::string LineText(int line) const {
        const size_t from = line_starts[static_cast<size_t>(line - 1)];
        size_t to = text.find('\n', from);
        if (to == std::string::npos) to = text.size();
        std::string l = text.substr(from, to - from);
        const size_t b = l.find_first_not_of(" \t");
        return b == std::string::npos ? std::string() : l.substr(b);
    }
};

Source Read(const fs::path& file, std::string rel) {
    Source s;
    s.path = std::move(rel);
    std::ifstream in(file, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    s.text = all.str();
    s.code = s.text;
    s.bare = s.text;
    const std::string& t = s.text;
    const auto blank = [&](std::string& view, size_t from, size_t to) {
        for (size_t i = from; i < to && i < view.size(); ++i)
            if (view[i] != '\n') view[i] = ' ';
    };
    size_t i = 0;
    while (i < t.size()) {
        const char c = t[i];
        if (c == '/' && i + 1 < t.size() && t[i + 1] == '/') {
            size_t e = t.find('\n', i);
            if (e == std::string::npos) e = t.size();
            blank(s.code, i, e);
            blank(s.bare, i, e);
            i = e;
        } else if (c == '/' && i + 1 < t.size() && t[i + 1] == '*') {
            size_t e = t.find("*/", i + 2);
            e = e == std::string::npos ? t.size() : e + 2;
            blank(s.code, i, e);
            blank(s.bare, i, e);
            i = e;
        } else if (c == 'R' && i + 1 < t.size() && t[i + 1] == '"' &&
                   (i == 0 || !(std::isalnum(static_cast<unsigned char>(t[i - 1])) || t[i - 1] == '_'))) {
            // A raw string: R"delim( ... )delim".
            const size_t open = t.find('(', i + 2);
            if (open == std::string::npos) break;
            const std::string close = ")" + t.substr(i + 2, open - i - 2) + "\"";
            size_t e = t.find(close, open);
            e = e == std::string::npos ? t.size() : e + close.size();
            blank(s.bare, open + 1, e - close.size());
            i = e;
        } else if (c == '"' || (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(t[i - 1]))))) {
            // A string or character literal (a quote between digits separates a number's digits).
            size_t e = i + 1;
            while (e < t.size() && t[e] != c && t[e] != '\n') e += t[e] == '\\' ? 2 : 1;
            e = std::min(e + 1, t.size());
            blank(s.bare, i + 1, e - 1);
            i = e;
        } else {
            ++i;
        }
    }
    s.line_starts.push_back(0);
    for (size_t k = 0; k < t.size(); ++k)
        if (t[k] == '\n') s.line_starts.push_back(k + 1);
    return s;
}

// The offset just past the bracket that closes the one at `open` in `v`, or npos.
size_t Closing(const std::string& v, size_t open) {
    const char o = v[open];
    const char c = o == '(' ? ')' : o == '[' ? ']' : '}';
    int depth = 0;
    for (size_t i = open; i < v.size(); ++i) {
        if (v[i] == o) ++depth;
        if (v[i] == c && --depth == 0) return i + 1;
    }
    return std::string::npos;
}

// The innermost bracket still open at `at`: '(', '[', '{' or 0 when none.
char InnermostOpen(const std::string& v, size_t at) {
    int round = 0, square = 0, curly = 0;
    for (size_t i = at; i-- > 0;) {
        switch (v[i]) {
            case ')': ++round; break;
            case ']': ++square; break;
            case '}': ++curly; break;
            case '(':
                if (round-- == 0) return '(';
                break;
            case '[':
                if (square-- == 0) return '[';
                break;
            case '{':
                if (curly-- == 0) return '{';
                break;
            default: break;
        }
    }
    return 0;
}

struct Breach {
    std::string path;
    int line;
    std::string text;   // the source line
};

// --- The rules' readings --------------------------------------------------------------------------

// Bytes spelled as literals: a string literal opening with two byte escapes ("\x20\x02",
// "\0\1"); a braced list opening with two hexadecimal numbers ({0x20, 0x02}); a braced list opening
// with a byte made from a hexadecimal number or escape ({static_cast<char>(0x21), ...},
// {'\x21', ...}).
void ServerCommandBytes(const Source& s, std::vector<Breach>& out) {
    static const std::regex kEscapes(R"re("(\\x[0-9A-Fa-f]{1,2}|\\[0-7]{1,3}){2})re");
    static const std::regex kHexList(R"(\{\s*0[xX][0-9A-Fa-f]{1,2}\s*,\s*0[xX][0-9A-Fa-f]{1,2}\b)");
    static const std::regex kByteList(
        R"re(\{\s*(static_cast\s*<\s*(char|uint8_t|unsigned char)\s*>\s*\(\s*0[xX][0-9A-Fa-f]{1,2}\s*\)|char\s*\(\s*0[xX][0-9A-Fa-f]{1,2}\s*\)|'\\x[0-9A-Fa-f]{1,2}')\s*,)re");
    std::set<int> lines;
    for (const std::regex* re : {&kEscapes, &kHexList, &kByteList})
        for (auto it = std::sregex_iterator(s.code.begin(), s.code.end(), *re); it != std::sregex_iterator(); ++it)
            lines.insert(s.LineOf(static_cast<size_t>(it->position())));
    for (int l : lines) out.push_back({s.path, l, s.LineText(l)});
}

// The names a file declares as time-code values and as texts, with the program's headers it
// includes (at any depth): a name declared there a Timecode (a variable, member or parameter,
// `Timecode x;`, `const Timecode& x`, or a function returning one, `Timecode CueBackTime() const`)
// and never a text (std::string, string_view, TimecodeText) is a value wherever it stands in the
// file. The time-code arithmetic has a text and a value form of one name; an operand of such a
// name shows the value form.
class TimecodeNames {
public:
    explicit TimecodeNames(fs::path root) : root_(std::move(root)) {}

    // The names that are values in the file `rel`.
    std::set<std::string> ValuesIn(const std::string& rel) {
        std::set<std::string> seen, value, text;
        Walk(rel, seen, value, text);
        std::set<std::string> out;
        for (const std::string& n : value)
            if (!text.count(n)) out.insert(n);
        return out;
    }

private:
    struct Declared {
        std::set<std::string> value, text;
        std::vector<std::string> includes;
    };

    const Declared& Of(const std::string& rel) {
        auto it = files_.find(rel);
        if (it != files_.end()) return it->second;
        static const std::regex kValue(R"(\b(?:qvx::)?Timecode\s*(?:const\s*)?[&*]?\s*([A-Za-z_]\w*)\s*(?=[;=,)({\[]))");
        static const std::regex kText(
            R"(\b(?:std::string_view|std::string|string_view|string|TimecodeText)\s*(?:const\s*)?[&*]?\s*([A-Za-z_]\w*)\s*(?=[;=,)({\[]))");
        static const std::regex kInclude(R"re(#\s*include\s*"([^"]+)")re");
        Declared d;
        if (fs::is_regular_file(root_ / rel)) {
            const Source s = Read(root_ / rel, rel);
            const std::string& v = s.bare;
            for (auto m = std::sregex_iterator(v.begin(), v.end(), kValue); m != std::sregex_iterator(); ++m)
                d.value.insert((*m)[1]);
            for (auto m = std::sregex_iterator(v.begin(), v.end(), kText); m != std::sregex_iterator(); ++m)
                d.text.insert((*m)[1]);
            for (auto m = std::sregex_iterator(s.code.begin(), s.code.end(), kInclude); m != std::sregex_iterator(); ++m)
                d.includes.push_back((*m)[1]);
        }
        return files_.emplace(rel, std::move(d)).first->second;
    }

    void Walk(const std::string& rel, std::set<std::string>& seen, std::set<std::string>& value,
              std::set<std::string>& text) {
        if (!seen.insert(rel).second) return;
        const Declared& d = Of(rel);
        value.insert(d.value.begin(), d.value.end());
        text.insert(d.text.begin(), d.text.end());
        for (const std::string& inc : d.includes) Walk(inc, seen, value, text);
    }

    fs::path root_;
    std::map<std::string, Declared> files_;
};

// The arguments of the call whose bracket opens at `open` (and closes before `end`), split at its
// own commas.
std::vector<std::string> Arguments(const std::string& v, size_t open, size_t end) {
    std::vector<std::string> args;
    int depth = 0;
    size_t from = open + 1;
    for (size_t i = open + 1; i + 1 < end; ++i) {
        if (v[i] == '(' || v[i] == '[' || v[i] == '{') ++depth;
        if (v[i] == ')' || v[i] == ']' || v[i] == '}') --depth;
        if (v[i] == ',' && depth == 0) {
            args.push_back(v.substr(from, i - from));
            from = i + 1;
        }
    }
    args.push_back(v.substr(from, end - 1 - from));
    return args;
}

// Whether an operand is a name (or a chain ending in one: clip->ClipInfoEOM, c_.CueBackTime())
// that the program declares only as a time-code value.
bool NamesAValue(const std::string& arg, const std::set<std::string>& values) {
    static const std::regex kLastName(R"(([A-Za-z_]\w*)\s*(\(\s*\))?\s*$)");
    static const std::regex kChain(R"(^\s*\*?\s*[A-Za-z_][\w.:>\-\[\]\s]*(\(\s*\))?\s*$)");
    if (!std::regex_match(arg, kChain)) return false;
    std::smatch m;
    return std::regex_search(arg, m, kLastName) && values.count(m[1]);
}

// Everywhere but the edges named in the places (the time codes' own module, a file's cells): a
// call of a helper that works on time-code text (TimecodeToFrames, FramesToTimecode,
// TimecodeToSeconds, SecondsToTimecode, ReadTimecodeFields); a CalcTimecode / CalcTimecodeWrap
// that does not show it works on values: none of its operands is a TimecodeOperand(...), a
// Timecode::...(...), a label's .Value() or a name the program declares only as a Timecode
// (TimecodeNames), its result is not declared a Timecode, and the result is not read as one
// (.Text(), .Frames(), .FramesAt(), .Fields() ... straight after it); and a caption read back as a
// time code (Timecode::FromText, FromTextFields or TimecodeOperand of a .Caption()): what a label
// shows is the screen's copy of a value the station holds, which it takes from where it keeps
// it (a TimecodeLabel's .Value()), not from the screen. A box's .Text() is what the operator
// typed: the screen's edge, where a text is read into a value.
void TimecodeTextArithmetic(const Source& s, const std::set<std::string>& values, std::vector<Breach>& out) {
    static const std::regex kTextHelpers(
        R"(\b(TimecodeToFrames|FramesToTimecode|TimecodeToSeconds|SecondsToTimecode|ReadTimecodeFields)\s*\()");
    static const std::regex kCalc(R"(\b(CalcTimecode|CalcTimecodeWrap)\s*\()");
    static const std::regex kValueOperand(R"(\bTimecodeOperand\s*\(|\bTimecode::\w+\s*\(|\.Value\s*\(\s*\))");
    static const std::regex kValueResult(
        R"(^\s*\.\s*(Text|Frames|FramesAt|Fields|At|WithinDay|IsBlank|SameText|TextLength)\s*\()");
    static const std::regex kDeclaredValue(R"(\bTimecode\s*&?\s*[A-Za-z_]\w*\s*=\s*(\w+::)*$)");
    static const std::regex kReader(R"(\b(Timecode\s*::\s*FromText|Timecode\s*::\s*FromTextFields|TimecodeOperand)\s*\()");
    static const std::regex kCaption(R"((\.|->)\s*Caption\s*\(\s*\))");
    std::set<int> lines;
    const std::string& v = s.bare;
    for (auto it = std::sregex_iterator(v.begin(), v.end(), kTextHelpers); it != std::sregex_iterator(); ++it)
        lines.insert(s.LineOf(static_cast<size_t>(it->position())));
    for (auto it = std::sregex_iterator(v.begin(), v.end(), kCalc); it != std::sregex_iterator(); ++it) {
        const size_t at = static_cast<size_t>(it->position());
        const size_t open = at + static_cast<size_t>(it->length()) - 1;
        const size_t end = Closing(v, open);
        if (end == std::string::npos) continue;
        const std::string args = v.substr(open, end - open);
        if (std::regex_search(args, kValueOperand)) continue;
        const std::vector<std::string> operands = Arguments(v, open, end);
        if (operands.size() >= 3 && (NamesAValue(operands[1], values) || NamesAValue(operands[2], values))) continue;
        if (std::regex_search(v.substr(end, 32), kValueResult)) continue;
        size_t stmt = v.find_last_of(";{}", at == 0 ? 0 : at - 1);
        stmt = stmt == std::string::npos ? 0 : stmt + 1;
        if (std::regex_search(v.substr(stmt, at - stmt), kDeclaredValue)) continue;
        lines.insert(s.LineOf(at));
    }
    for (auto it = std::sregex_iterator(v.begin(), v.end(), kReader); it != std::sregex_iterator(); ++it) {
        const size_t at = static_cast<size_t>(it->position());
        const size_t open = at + static_cast<size_t>(it->length()) - 1;
        const size_t end = Closing(v, open);
        if (end == std::string::npos) continue;
        if (std::regex_search(v.substr(open, end - open), kCaption)) lines.insert(s.LineOf(at));
    }
    for (int l : lines) out.push_back({s.path, l, s.LineText(l)});
}

// A pointer or reference to a ChannelLinkRecord, ChannelState, ChannelReadings or
// ChannelConversation (the ID conversations' channel record) that is not const; a non-const auto pointer or reference taken from the link's record accessors (Channel,
// ChannelStates, Readings); a field of such an accessor's result written in place
// (link.Channel(c)->ChannelCachedID.clear(), ...->X = y); the link's own writable access
// (LinkRecords::Channel(link, c), ...) and the ID conversations' (IdConversationRecords::...).
void MutableLinkRecord(const Source& s, std::vector<Breach>& out) {
    static const std::regex kRecordRef(R"(\b(ChannelLinkRecord|ChannelState|ChannelReadings|ChannelConversation)\s*[*&])");
    static const std::regex kConstBefore(R"(\bconst\s+(\w+::)?$)");
    static const std::regex kAutoFromAccessor(
        R"(\bauto\s*[*&]\s*[A-Za-z_]\w*\s*=\s*[^;]*\b(Channel|ChannelStates|Readings)\s*\()");
    static const std::regex kAccessor(R"(\b(Channel|ChannelStates|Readings)\s*\()");
    static const std::regex kWrite(
        R"(^\s*->\s*\w+(\s*\[[^\]]*\])*\s*(=[^=]|\+=|-=|\*=|/=|\|=|&=|\+\+|--|\.\s*(clear|push_back|emplace_back|assign|append|erase|insert|resize|fill|swap)\s*\())");
    std::set<int> lines;
    const std::string& v = s.bare;
    for (auto it = std::sregex_iterator(v.begin(), v.end(), kRecordRef); it != std::sregex_iterator(); ++it) {
        const size_t at = static_cast<size_t>(it->position());
        const size_t from = at >= 40 ? at - 40 : 0;
        if (std::regex_search(v.substr(from, at - from), kConstBefore)) continue;
        lines.insert(s.LineOf(at));
    }
    for (auto it = std::sregex_iterator(v.begin(), v.end(), kAutoFromAccessor); it != std::sregex_iterator(); ++it) {
        const size_t at = static_cast<size_t>(it->position());
        const size_t from = at >= 6 ? at - 6 : 0;
        if (v.substr(from, at - from).find("const") != std::string::npos) continue;
        lines.insert(s.LineOf(at));
    }
    for (auto it = std::sregex_iterator(v.begin(), v.end(), kAccessor); it != std::sregex_iterator(); ++it) {
        const size_t open = static_cast<size_t>(it->position() + it->length()) - 1;
        const size_t end = Closing(v, open);
        if (end == std::string::npos) continue;
        const size_t line_end = v.find(';', end);
        if (std::regex_search(v.substr(end, line_end == std::string::npos ? std::string::npos : line_end - end + 1),
                              kWrite))
            lines.insert(s.LineOf(static_cast<size_t>(it->position())));
    }
    // The link's own writable access (server_link/link_records.h) and the ID conversations'
    // (server_link/id_conversation_records.h).
    static const std::regex kLinkRecords(R"(\b(LinkRecords|IdConversationRecords)\s*::)");
    for (auto it = std::sregex_iterator(v.begin(), v.end(), kLinkRecords); it != std::sregex_iterator(); ++it)
        lines.insert(s.LineOf(static_cast<size_t>(it->position())));
    for (int l : lines) out.push_back({s.path, l, s.LineText(l)});
}

// Three bool literals in a row as arguments of one call (a braced list of values is a table's
// row, not a call).
void BareBoolRun(const Source& s, std::vector<Breach>& out) {
    static const std::regex kRun(R"(\b(true|false)\s*,\s*(true|false)\s*,\s*(true|false)\b)");
    std::set<int> lines;
    const std::string& v = s.bare;
    for (auto it = std::sregex_iterator(v.begin(), v.end(), kRun); it != std::sregex_iterator(); ++it) {
        const size_t at = static_cast<size_t>(it->position());
        if (InnermostOpen(v, at) == '(') lines.insert(s.LineOf(at));
    }
    for (int l : lines) out.push_back({s.path, l, s.LineText(l)});
}

// The words of an identifier: split at underscores, where a capital follows a small letter or a
// digit, and before the last capital of a run that a small letter follows ("AddIDNewID32" gives
// Add, ID, New, ID32; "protect_append" gives protect, append), in small letters.
std::vector<std::string> WordsOf(std::string_view name) {
    std::vector<std::string> words;
    std::string w;
    const auto flush = [&] {
        if (!w.empty()) words.push_back(w);
        w.clear();
    };
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c == '_') {
            flush();
            continue;
        }
        if (std::isupper(c) && i > 0) {
            const unsigned char p = static_cast<unsigned char>(name[i - 1]);
            const bool next_small = i + 1 < name.size() && std::islower(static_cast<unsigned char>(name[i + 1]));
            if (std::islower(p) || std::isdigit(p) || (std::isupper(p) && next_small)) flush();
        }
        w.push_back(static_cast<char>(std::tolower(c)));
    }
    flush();
    return words;
}

// A name that holds an ID, a protect suffix, a description or a text of the settings that goes to
// a peer or a screen of fixed width: one of its words is id, id8, id32, desc, description, suffix,
// append, label, title, password or caption.
bool NamesIdText(std::string_view name) {
    static const std::set<std::string> kWords = {"id",    "id8",   "id32",  "desc",     "description", "suffix",
                                                "append", "label", "title", "password", "caption"};
    for (const std::string& w : WordsOf(name))
        if (kWords.count(w)) return true;
    return false;
}

// The names of the object a member call at `dot` is made on (the '.' or the '-' of "->"): the
// chain before it, walked back over names, "." "->" "::" and bracketed groups (an index or a
// call's arguments are not the object, except the text of a std::string / string_view made in
// place: std::string_view(id).substr(...)).
std::vector<std::string> ObjectNames(const std::string& v, size_t dot) {
    std::vector<std::string> names;
    size_t k = dot;
    const auto ident = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    while (true) {
        while (k > 0 && std::isspace(static_cast<unsigned char>(v[k - 1]))) --k;
        if (k == 0) break;
        const char c = v[k - 1];
        if (c == ')' || c == ']') {
            const char open = c == ')' ? '(' : '[';
            int depth = 0;
            size_t j = k;
            while (j > 0) {
                --j;
                if (v[j] == c) ++depth;
                if (v[j] == open && --depth == 0) break;
            }
            if (depth != 0) break;
            const size_t group_open = j, group_close = k - 1;
            k = j;
            // A text made in place: its argument is the object.
            size_t e = k;
            while (e > 0 && std::isspace(static_cast<unsigned char>(v[e - 1]))) --e;
            size_t b = e;
            while (b > 0 && ident(v[b - 1])) --b;
            const std::string callee = v.substr(b, e - b);
            if (open == '(' && (callee == "string" || callee == "string_view" || callee == "u32string")) {
                const std::string inside = v.substr(group_open + 1, group_close - group_open - 1);
                static const std::regex kName(R"([A-Za-z_]\w*)");
                for (auto it = std::sregex_iterator(inside.begin(), inside.end(), kName); it != std::sregex_iterator(); ++it)
                    names.push_back(it->str());
            }
            continue;
        }
        if (!ident(c)) break;
        size_t b = k;
        while (b > 0 && ident(v[b - 1])) --b;
        names.push_back(v.substr(b, k - b));
        k = b;
        while (k > 0 && std::isspace(static_cast<unsigned char>(v[k - 1]))) --k;
        if (k >= 1 && v[k - 1] == '.') {
            --k;
        } else if (k >= 2 && ((v[k - 2] == '-' && v[k - 1] == '>') || (v[k - 2] == ':' && v[k - 1] == ':'))) {
            k -= 2;
        } else {
            break;
        }
    }
    return names;
}

// A cut of an ID, suffix or description text to a length: a resize, or a substr given a length
// (two arguments), made on an object whose names (ObjectNames) include one that holds such a text
// (NamesIdText). A substr from a position to the end reads a part, and one compared at once (== or
// != straight after it) tests a part: neither cuts anything to a length.
void IdTextCut(const Source& s, std::vector<Breach>& out) {
    static const std::regex kCall(R"((\.|->)\s*(resize|substr)\s*\()");
    std::set<int> lines;
    const std::string& v = s.bare;
    for (auto it = std::sregex_iterator(v.begin(), v.end(), kCall); it != std::sregex_iterator(); ++it) {
        const size_t at = static_cast<size_t>(it->position());
        const size_t open = at + static_cast<size_t>(it->length()) - 1;
        if ((*it)[2] == "substr") {
            const size_t end = Closing(v, open);
            if (end == std::string::npos) continue;
            int depth = 0;
            bool length_given = false;
            for (size_t i = open + 1; i + 1 < end; ++i) {
                if (v[i] == '(' || v[i] == '[' || v[i] == '{') ++depth;
                if (v[i] == ')' || v[i] == ']' || v[i] == '}') --depth;
                if (v[i] == ',' && depth == 0) length_given = true;
            }
            if (!length_given) continue;
            // A part compared where it is taken is read, not cut: description.substr(0, 8) == kMarker.
            size_t after = end;
            while (after < v.size() && std::isspace(static_cast<unsigned char>(v[after]))) ++after;
            if (v.compare(after, 2, "==") == 0 || v.compare(after, 2, "!=") == 0) continue;
        }
        const std::vector<std::string> names = ObjectNames(v, at);
        if (std::any_of(names.begin(), names.end(), [](const std::string& n) { return NamesIdText(n); }))
            lines.insert(s.LineOf(at));
    }
    for (int l : lines) out.push_back({s.path, l, s.LineText(l)});
}

// --- Places and exemptions ------------------------------------------------------------------------

struct Place {
    std::string rule, path, why;
    int line;
};

struct Exemption {
    std::string rule, path, pattern, why;
    int line;
    int matched = 0;
};

std::string Trim(std::string s) {
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    const size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

bool KnownRule(const std::string& name) {
    return std::any_of(std::begin(kRules), std::end(kRules), [&](const Rule* r) { return r->name == name; });
}

// Reads "field | field | ... " lines ('#' starts a comment line); `fields` per line, the last one
// the reason, which must not be empty. Problems are reported and counted.
std::vector<std::vector<std::string>> ReadTable(const fs::path& file, size_t fields, int& problems) {
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(file);
    if (!in) {
        std::cerr << file.string() << ": cannot be read\n";
        ++problems;
        return rows;
    }
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        const std::string t = Trim(line);
        if (t.empty() || t[0] == '#') continue;
        std::vector<std::string> row;
        size_t from = 0;
        for (size_t k = 0; k + 1 < fields; ++k) {
            const size_t bar = t.find(" | ", from);
            if (bar == std::string::npos) break;
            row.push_back(Trim(t.substr(from, bar - from)));
            from = bar + 3;
        }
        row.push_back(Trim(t.substr(from)));
        if (row.size() != fields || row.back().empty() || !KnownRule(row[0])) {
            std::cerr << file.string() << ":" << n << ": malformed: want " << fields
                      << " fields \"rule | ... | why\" with a known rule and a reason: " << t << "\n";
            ++problems;
            continue;
        }
        row.push_back(std::to_string(n));
        rows.push_back(std::move(row));
    }
    return rows;
}

bool Covers(const std::string& place, const std::string& path) {
    return place == path || (!place.empty() && place.back() == '/' && StartsWith(path, place));
}

int Usage() {
    std::cerr << "usage: house_rules --root DIR --places FILE [--exemptions FILE] --rule NAME\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> opt;
    for (int i = 1; i + 1 < argc; i += 2) opt[argv[i]] = argv[i + 1];
    if (argc % 2 == 0 || !opt.count("--root") || !opt.count("--places") || !opt.count("--rule")) return Usage();
    const fs::path root = opt["--root"];
    const std::string rule_name = opt["--rule"];
    const Rule* rule = nullptr;
    for (const Rule* r : kRules)
        if (r->name == rule_name) rule = r;
    if (!rule) {
        std::cerr << "no such rule: " << rule_name << "\n";
        return Usage();
    }

    int problems = 0;
    std::vector<Place> places;
    for (auto& row : ReadTable(opt["--places"], 3, problems)) {
        if (row[0] != rule_name) continue;
        places.push_back({row[0], row[1], row[2], std::stoi(row[3])});
        // A place that names a file or folder that is not there no longer says anything.
        if (!fs::exists(root / row[1])) {
            std::cerr << opt["--places"] << ":" << row[3] << ": " << row[1] << " is not there: remove or correct the place\n";
            ++problems;
        }
    }
    std::vector<Exemption> exemptions;
    if (opt.count("--exemptions"))
        for (auto& row : ReadTable(opt["--exemptions"], 4, problems))
            if (row[0] == rule_name) exemptions.push_back({row[0], row[1], row[2], row[3], std::stoi(row[4])});

    // The sources, in a fixed order.
    std::vector<std::string> files;
    if (!fs::is_directory(root)) {
        std::cerr << root.string() << ": no such folder\n";
        return 2;
    }
    // A folder the user cannot read (a run's private runtime folder in the demo home) holds no sources.
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied);
         it != fs::recursive_directory_iterator(); ++it) {
        const std::string rel = fs::relative(it->path(), root).generic_string();
        if (it->is_directory()) {
            if (std::any_of(kNotProgramCode.begin(), kNotProgramCode.end(),
                            [&](const std::string& f) { return StartsWith(rel + "/", f); }))
                it.disable_recursion_pending();
            continue;
        }
        const std::string ext = it->path().extension().string();
        if (ext == ".h" || ext == ".cpp") files.push_back(rel);
    }
    std::sort(files.begin(), files.end());

    TimecodeNames timecode_names(root);
    std::vector<Breach> breaches;
    for (const std::string& rel : files) {
        if (std::any_of(places.begin(), places.end(), [&](const Place& p) { return Covers(p.path, rel); })) continue;
        if (rule == &kMutableLinkRecord && StartsWith(rel, "server_link/")) continue;
        const Source s = Read(root / rel, rel);
        if (rule == &kServerCommandBytes) ServerCommandBytes(s, breaches);
        if (rule == &kTimecodeTextArithmetic) TimecodeTextArithmetic(s, timecode_names.ValuesIn(rel), breaches);
        if (rule == &kMutableLinkRecord) MutableLinkRecord(s, breaches);
        if (rule == &kBareBoolRun) BareBoolRun(s, breaches);
        if (rule == &kIdTextCut) IdTextCut(s, breaches);
    }

    int reported = 0;
    for (const Breach& b : breaches) {
        bool exempt = false;
        for (Exemption& e : exemptions)
            if (e.path == b.path && b.text.find(e.pattern) != std::string::npos) {
                ++e.matched;
                exempt = true;
            }
        if (exempt) continue;
        ++reported;
        std::cout << b.path << ":" << b.line << ": " << rule->name << ": " << rule->reason << "\n    " << b.text << "\n";
    }
    int stale = 0;
    for (const Exemption& e : exemptions)
        if (e.matched == 0) {
            ++stale;
            std::cout << opt["--exemptions"] << ":" << e.line << ": stale exemption (" << e.path << ", \"" << e.pattern
                      << "\"): it matches no breach of " << rule->name << " any more; remove it\n";
        }
    std::cout << rule->name << ": " << breaches.size() - static_cast<size_t>(reported) << " exempted, " << reported
              << " breach(es), " << stale << " stale exemption(s)\n";
    return reported > 0 || stale > 0 || problems > 0 ? 1 : 0;
}
