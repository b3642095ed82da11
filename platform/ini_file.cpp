/*
 * Reads settings made of sections and key=value lines, answers lookups by name, and writes the
 * whole file back with the text of untouched lines kept. Load brings the bytes to Windows-1252 and
 * Parse splits them into sections of raw lines, with indexes from folded names to positions.
 * Lookups go through these indexes and hand text out as UTF-8, while Set and SetMany change lines
 * in memory only. Nothing reaches the disk until Save or SaveAs joins the lines through Bytes and
 * replaces the file. The encoding found by Load is kept in form_, so that a save writes the same
 * one.
 */
#include "platform/ini_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "platform/file_replace.h"
#include "text/code_page.h"
#include "text/utf8.h"

namespace platform {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Returns a view into `s`, not a copy, so it lasts no longer than the text it was cut from. For "
// a b " the bounds become 2 and 5, which leaves "a b"; text of blanks alone gives an empty view.
std::string_view TrimBlanks(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// The byte order marks a text editor may put before a file's first line: U+FEFF as UTF-8 and as
// UTF-16 (little-endian).
const std::string& Utf8Mark() {
    static const std::string mark = "\uFEFF";
    return mark;
}
const std::string& Utf16Mark() {
    static const std::string mark = qvx::Utf8ToUtf16LeBytes(Utf8Mark());
    return mark;
}

std::string ErrnoText(int err) { return std::generic_category().message(err); }

IniStatus Failure(int err, const std::string& what, const std::string& path) {
    return IniStatus::Fail(std::error_code(err, std::generic_category()),
                           what + " " + path + ": " + ErrnoText(err));
}

// The stored value of a key line as Find reads it: trimmed and cut to the read limit.
std::string_view StoredValue(std::string_view raw, std::size_t value_pos) {
    // Trimmed before it is cut, so leading blanks do not count towards the limit. The limit counts
    // code page bytes, one to a letter, not UTF-8 bytes.
    std::string_view v = TrimBlanks(raw.substr(value_pos));
    return v.size() > kIniReadLimit ? v.substr(0, kIniReadLimit) : v;
}

bool IsAscii(std::string_view s) {
    // The cast matters where plain char is signed: bytes from 0x80 up would be negative there and
    // pass as ASCII.
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

// The form in which section and key names are compared. Nothing for a name with a letter the code
// page lacks: no stored name can match it, so lookups treat it as missing.
std::optional<std::string> FoldedName(std::string_view utf8) {
    utf8 = TrimBlanks(utf8);
    // Names are nearly always plain ASCII, which is already Windows-1252.
    if (IsAscii(utf8)) return qvx::FoldWindows1252(utf8);
    auto bytes = qvx::Utf8ToWindows1252Exact(utf8);
    if (!bytes) return std::nullopt;
    return qvx::FoldWindows1252(*bytes);
}

// ASCII bytes are the same in Windows-1252 and UTF-8, so only other values need converting.
std::string IniValueText(std::string_view stored) {
    return IsAscii(stored) ? std::string(stored) : qvx::Windows1252ToUtf8(stored);
}

// Tells beforehand whether a value would come back from Find as it was given, apart from blanks at
// its ends and line breaks. The length is measured after conversion and trimming, as StoredValue
// measures it.
IniFit IniValueFit(std::string_view utf8) {
    const std::optional<std::string> bytes = qvx::Utf8ToWindows1252Exact(utf8);
    if (!bytes) return IniFit::LetterNotKept;
    return TrimBlanks(*bytes).size() > kIniReadLimit ? IniFit::TooLong : IniFit::Whole;
}

IniStatus IniFile::Load(const std::string& path) {
    path_ = path;
    sections_.clear();
    // Cleared before the read, so a failed load leaves an empty object and not the content of an
    // earlier file.
    section_index_.clear();
    form_ = Form::CodePage;
    // A settings file is some hundred kilobytes; anything near this size is not one.
    constexpr size_t kMaxBytes = 64 * 1024 * 1024;
    std::string bytes;
    // One byte more than the limit is asked for, so that a file too large can be told from one of
    // exactly 64 MiB, which is still read.
    if (const int err = ReadWholeFile(path, bytes, kMaxBytes + 1); err != 0) {
        // A missing file counts as an empty one. The path is already kept, so a later Save creates
        // it.
        if (err == ENOENT) return IniStatus::Ok();
        return Failure(err, "cannot read", path);
    }
    if (bytes.size() > kMaxBytes) return Failure(EFBIG, "cannot read", path);
    const std::string_view all(bytes);
    if (all.substr(0, Utf16Mark().size()) == Utf16Mark()) {
        // Saved as "Unicode" by a text editor: read through the code page and written back in
        // the same form. A character the code page lacks would not survive the rewrite of the
        // whole file, so such a file is refused rather than read (and later saved) in part.
        const std::string_view units = all.substr(Utf16Mark().size());
        // An odd number of bytes cannot be whole UTF-16 units and is refused like a letter the
        // code page lacks.
        const std::optional<std::string> text =
            units.size() % 2 == 0 ? qvx::Utf8ToWindows1252Exact(qvx::Utf16LeBytesToUtf8(units)) : std::nullopt;
        if (!text) return Failure(EILSEQ, "cannot read", path);
        Parse(*text);
        // Set after Parse, which puts the form back to CodePage; the other way round, the file
        // would be saved in the wrong encoding.
        form_ = Form::Utf16;
        return IniStatus::Ok();
    }
    if (all.substr(0, Utf8Mark().size()) == Utf8Mark()) {
        // Saved as UTF-8 by a text editor: read as such and written back so. A file whose text is
        // not UTF-8 the code page holds is read as its bytes stand, the mark kept (Parse).
        if (const auto text = qvx::Utf8ToWindows1252Exact(all.substr(Utf8Mark().size()))) {
            Parse(*text);
            form_ = Form::Utf8;
            return IniStatus::Ok();
        }
    }
    Parse(bytes);
    return IniStatus::Ok();
}

void IniFile::Parse(std::string_view bytes) {
    sections_.clear();
    section_index_.clear();
    form_ = Form::CodePage;
    // A byte order mark before the first line is kept in the file as it stands, but it is no part
    // of that line: its section header is still one.
    const std::size_t mark = bytes.substr(0, Utf8Mark().size()) == Utf8Mark() ? Utf8Mark().size() : 0;
    std::size_t pos = 0;
    // A line break at the very end starts no further line, so "a=1\n" gives one line and not an
    // empty second one.
    while (pos < bytes.size()) {
        const bool first = pos == 0;
        std::size_t end = bytes.find('\n', pos);
        std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        pos = next;

        const std::string_view t = TrimBlanks(first ? line.substr(mark) : line);
        // The first ']' ends the name and what follows it stays in the header only: "[Net] x" has
        // its ']' at 4, so the name is the 3 characters from 1, "Net".
        const std::size_t close = t.find(']');
        if (!t.empty() && t.front() == '[' && close != std::string_view::npos) {
            Section s;
            s.header = std::string(line);
            const std::string fold = qvx::FoldWindows1252(TrimBlanks(t.substr(1, close - 1)));
            sections_.push_back(std::move(s));
            // The first section of a name wins. A repeated one is kept with its lines and written
            // back, but lookups and Set do not reach it.
            section_index_.try_emplace(fold, sections_.size() - 1);
            continue;
        }
        // Lines before the first header go to a section without a header, which is not indexed; a
        // key=value line there is kept but cannot be found.
        if (sections_.empty()) {
            Section pre;
            pre.preamble = true;
            sections_.push_back(std::move(pre));
        }
        AddLine(sections_.back(), std::string(line));
    }
}

// Sorts a line into key line or plain text; blank lines, ';' comments and lines without a key
// before '=' keep an empty key_fold. The value is held as an offset, which stays right when the
// text is moved: in "name = 5" the '=' is at 5 and value_pos is 6.
void IniFile::AddLine(Section& s, std::string raw) {
    Line l;
    l.raw = std::move(raw);
    const std::string_view t = TrimBlanks(l.raw);
    const std::size_t eq = l.raw.find('=');
    if (!s.preamble && eq != std::string::npos && !t.empty() && t.front() != ';') {
        const std::string_view key = TrimBlanks(std::string_view(l.raw).substr(0, eq));
        if (!key.empty()) {
            l.key_fold = qvx::FoldWindows1252(key);
            l.value_pos = eq + 1;
        }
    }
    // The size before the push is the position this line is about to take. A key already present
    // keeps its first line.
    if (!l.key_fold.empty()) s.keys.try_emplace(l.key_fold, s.lines.size());
    s.lines.push_back(std::move(l));
}

// Expects a name already folded. The pointer is into sections_, so it must not be kept across a
// Load, a Parse or the adding of a section.
IniFile::Section* IniFile::FindSection(const std::string& fold) {
    const auto it = section_index_.find(fold);
    return it == section_index_.end() ? nullptr : &sections_[it->second];
}

const IniFile::Section* IniFile::FindSection(const std::string& fold) const {
    const auto it = section_index_.find(fold);
    return it == section_index_.end() ? nullptr : &sections_[it->second];
}

const IniFile::Line* IniFile::FindLine(std::string_view section, std::string_view key) const {
    const auto sf = FoldedName(section);
    const auto kf = FoldedName(key);
    if (!sf || !kf) return nullptr;
    const Section* s = FindSection(*sf);
    if (!s) return nullptr;
    const auto it = s->keys.find(*kf);
    return it == s->keys.end() ? nullptr : &s->lines[it->second];
}

std::optional<std::string> IniFile::Find(std::string_view section, std::string_view key) const {
    const Line* l = FindLine(section, key);
    if (!l) return std::nullopt;
    return IniValueText(StoredValue(l->raw, l->value_pos));
}

// Like Find, but without the cut at the read limit.
std::optional<std::string> IniFile::FindWhole(std::string_view section,
                                              std::string_view key) const {
    const Line* l = FindLine(section, key);
    if (!l) return std::nullopt;
    return qvx::Windows1252ToUtf8(TrimBlanks(std::string_view(l->raw).substr(l->value_pos)));
}

// The default stands in for a missing key only; a line such as "key=" gives an empty string.
std::string IniFile::Get(std::string_view section, std::string_view key,
                         std::string_view default_value) const {
    auto v = Find(section, key);
    return v ? std::move(*v) : std::string(default_value);
}

bool IniFile::HasSection(std::string_view section) const {
    const auto sf = FoldedName(section);
    return sf && FindSection(*sf) != nullptr;
}

// Lists what Find could reach, in file order. Values are code page bytes as stored, which
// IniValueText turns into UTF-8.
std::vector<IniFile::Entry> IniFile::Entries(std::string_view section) const {
    std::vector<Entry> out;
    const auto sf = FoldedName(section);
    const Section* s = sf ? FindSection(*sf) : nullptr;
    if (!s) return out;
    out.reserve(s->keys.size());
    for (std::size_t i = 0; i < s->lines.size(); ++i) {
        const Line& l = s->lines[i];
        if (l.key_fold.empty()) continue;
        // A later line of a key already seen is kept in the file but never read.
        if (s->keys.find(l.key_fold)->second != i) continue;
        out.push_back({l.key_fold, StoredValue(l.raw, l.value_pos)});
    }
    return out;
}

// The views point at the names held by the index, so they end with the next Load or Parse. The
// order is the index's, not the file's.
std::vector<std::string_view> IniFile::SectionFolds() const {
    std::vector<std::string_view> out;
    out.reserve(section_index_.size());
    for (const auto& [fold, index] : section_index_) out.push_back(fold);
    return out;
}

namespace {

// A line break in a name would split its line in two at the next read. Empty names are refused
// here first, which lets the callers look at front().
bool BadName(std::string_view n) {
    return n.empty() || n.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

// Finds the section or adds it at the end of the file; null when the name cannot be stored. A ']'
// is refused because Parse would end the name there.
IniFile::Section* IniFile::SectionToWrite(std::string_view section) {
    section = TrimBlanks(section);
    if (BadName(section) || section.find(']') != std::string_view::npos) return nullptr;
    const auto section_bytes = qvx::Utf8ToWindows1252Exact(section);
    if (!section_bytes) return nullptr;
    const std::string sfold = qvx::FoldWindows1252(*section_bytes);
    if (Section* s = FindSection(sfold)) return s;
    Section ns;
    ns.header = "[" + *section_bytes + "]";
    sections_.push_back(std::move(ns));
    section_index_.emplace(sfold, sections_.size() - 1);
    return &sections_.back();
}

bool IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
    // A bad key changes nothing, not even by adding its section.
    const std::string_view k = TrimBlanks(key);
    if (BadName(k) || k.find('=') != std::string_view::npos || k.front() == ';' || k.front() == '[' ||
        !qvx::Utf8ToWindows1252Exact(k))
        return false;
    Section* s = SectionToWrite(section);
    return s && SetIn(*s, key, value);
}

// A refused key does not stop the others, and false means at least one was refused. The section is
// added before the keys are looked at.
bool IniFile::SetMany(std::string_view section, std::span<const KeyValue> keys) {
    Section* s = SectionToWrite(section);
    if (!s) return false;
    bool all = true;
    // SetIn stands before `&& all` so that it still runs after an earlier key has failed.
    for (const KeyValue& kv : keys) all = SetIn(*s, kv.key, kv.value) && all;
    return all;
}

// Builds the new line in code page bytes, then replaces the key's indexed line or inserts a new
// one. The name checks are repeated because SetMany comes here without those of Set.
bool IniFile::SetIn(Section& section, std::string_view key, std::string_view value) {
    Section* s = &section;
    key = TrimBlanks(key);
    if (BadName(key) || key.find('=') != std::string_view::npos || key.front() == ';' ||
        key.front() == '[')
        return false;
    std::string line;
    std::size_t key_size = 0;
    if (IsAscii(key)) {
        line.reserve(key.size() + 1 + value.size());
        line.append(key);
        key_size = key.size();
    } else {
        const auto key_bytes = qvx::Utf8ToWindows1252Exact(key);
        if (!key_bytes) return false;
        line = *key_bytes;
        // Counted in code page bytes, since it gives the offset of '=' in the stored line: "Größe"
        // is 7 bytes in UTF-8 but 5 here, so its value starts at 6.
        key_size = key_bytes->size();
    }
    line += '=';
    if (IsAscii(value)) line.append(value);
    else line += qvx::Utf8ToWindows1252(value);
    // Line breaks in a value become spaces, one for each character, so "a\r\nb" is stored as "a
    // b" and stays on one line.
    std::replace_if(line.begin() + static_cast<std::ptrdiff_t>(key_size), line.end(),
                    [](char c) { return c == '\r' || c == '\n'; }, ' ');

    std::string kfold = qvx::FoldWindows1252(std::string_view(line).substr(0, key_size));
    if (const auto it = s->keys.find(kfold); it != s->keys.end()) {
        Line& l = s->lines[it->second];
        // The whole line is replaced, so the key takes the spelling given now and the blanks
        // around the old '=' go. Its key_fold is the same and stays.
        l.raw = std::move(line);
        l.value_pos = key_size + 1;
        return true;
    }
    // A new key goes after the section's last non-blank line, so blank lines that part it from
    // the next section stay where they are.
    std::size_t at = s->lines.size();
    while (at > 0 && TrimBlanks(s->lines[at - 1].raw).empty()) --at;
    Line l;
    l.raw = std::move(line);
    l.key_fold = kfold;
    l.value_pos = key_size + 1;
    s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(l));
    if (at + 1 < s->lines.size()) {
        for (auto& [k, index] : s->keys)
            if (index >= at) ++index;
    }
    s->keys.emplace(std::move(kfold), at);
    return true;
}

// Every line ends in CR LF here, the last one too, even where the file read had a bare LF or no
// line break at its end.
std::string IniFile::Bytes() const {
    std::size_t size = 0;
    for (const auto& s : sections_) {
        size += s.header.size() + 2;
        for (const auto& l : s.lines) size += l.raw.size() + 2;
    }
    std::string out;
    out.reserve(size);
    for (const auto& s : sections_) {
        if (!s.preamble) {
            out += s.header;
            out += "\r\n";
        }
        for (const auto& l : s.lines) {
            out += l.raw;
            out += "\r\n";
        }
    }
    switch (form_) {
        case Form::CodePage: break;
        // Load took the mark off before parsing, so it is put back here. In the CodePage form a
        // mark found by Parse is still part of the first line.
        case Form::Utf8: return Utf8Mark() + qvx::Windows1252ToUtf8(out);
        case Form::Utf16: return Utf16Mark() + qvx::Utf8ToUtf16LeBytes(qvx::Windows1252ToUtf8(out));
    }
    return out;
}

IniStatus IniFile::SaveAs(const std::string& path) {
    // The new path is kept even when the save fails, so a later Save goes there too.
    path_ = path;
    return Save();
}

IniStatus IniFile::Save() const {
    if (path_.empty()) return IniStatus::Fail(std::make_error_code(std::errc::invalid_argument),
                                              "cannot write an INI file without a path");
    if (const int err = ReplaceFileContent(path_, Bytes()); err != 0) return Failure(err, "cannot write", path_);
    return IniStatus::Ok();
}

// Reads and parses the whole file on each call; for several keys, one loaded IniFile does that
// work once.
std::string ReadIniValue(const std::string& path, std::string_view section, std::string_view key,
                         std::string_view default_value) {
    IniFile f;
    f.Load(path);   // an unreadable file reads as missing: every key gives its default
    return f.Get(section, key, default_value);
}

IniStatus WriteIniValue(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value) {
    IniFile f;
    // Stops on a file that cannot be read: going on from an empty object would replace the whole
    // file with this one key. A missing file is no failure and is created.
    if (IniStatus st = f.Load(path); !st) return st;
    if (!f.Set(section, key, value))
        return IniStatus::Fail(std::make_error_code(std::errc::invalid_argument),
                               "cannot write " + path + ": invalid section or key name");
    return f.Save();
}

}  // namespace platform
