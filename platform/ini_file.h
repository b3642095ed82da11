// INI files: the station keeps its settings (QVX.INI, USER.INI, SCREEN.INI, UMD.INI) and the device
// server and label editor theirs in plain INI text files, one section per "[name]" line and one
// "key=value" line per setting. This is our own reader and writer, written to behave the way the
// programs and the files already in the field expect:
//
// - section and key names are matched without regard to letter case (Windows-1252 letters
//   included: "[Général]" and "[GÉNÉRAL]" are one section);
// - the value read is the text after the first "=", with its surrounding blanks and tabs removed;
// - a missing file, section or key yields the default the caller names; a key present with
//   nothing after "=" yields the empty text, not the default;
// - a value read is at most 254 characters: a longer stored value is cut after its 254th
//   character on reading (the file itself keeps the whole value until that key is written);
// - writing a key to a missing file creates the file; writing to a missing section adds the
//   section at the end of the file; a new key is added at the end of its section (after its last
//   non-blank line); an existing key keeps its place and gets the new value;
// - a value never holds a line break: CR and LF in a written value become blanks;
// - the bytes on disk are Windows-1252 (text/code_page.h); in memory every text is UTF-8. A character that
//   Windows-1252 cannot hold is written as "?", so such a character does not survive a round
//   trip (the station stores texts that may hold them as byte codes);
// - lines are written ending in CR LF; LF alone is accepted on reading;
// - a file a text editor saved with a byte order mark is read in its form and written back in
//   it: UTF-8 through the code page (text the code page cannot hold is read as its bytes stand,
//   the mark kept), UTF-16 ("Unicode", FF FE first) through the code page too, except that a
//   UTF-16 file holding a character the code page lacks is refused (Load fails), never read or
//   rewritten in part. Either way its first section is read as any other.
//
// What the programs never write, and how it is treated:
// - lines before the first section, blank lines, comment lines (first non-blank character ";")
//   and lines without "=" are kept as they stand and never match a key;
// - a line is a section header when its first non-blank character is "[" and it holds a "]"; the
//   name is the text between them, trimmed of blanks;
// - duplicate sections or keys: the first occurrence wins, for reading and for writing; later
//   ones are kept in the file untouched;
// - quotes around a value are part of the value;
// - bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D, which Windows-1252 leaves undefined, read as the
//   control characters U+0081 ... U+009D and are written back as the same bytes.
//
// A program that writes many keys at once (the station's settings save writes thousands) loads
// an IniFile, sets every key in memory and saves once. Save() replaces the file atomically
// (platform/file_replace.h: links, owner, mode and access list kept, a read-only file refused): the
// new text goes to a temporary file in the same folder, is flushed to disk and then renamed over
// the old file, so a crash or a full disk never leaves a half-written settings file. A failed
// save is reported to the caller, who decides what the operator sees.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace platform {

// What a file operation did: ok, or the error and a text that names the file.
struct IniStatus {
    std::error_code error;
    std::string message;   // empty when ok, e.g. "cannot write /x/QVX.INI: Permission denied"

    bool ok() const { return !error; }
    explicit operator bool() const { return ok(); }
    static IniStatus Ok() { return {}; }
    static IniStatus Fail(std::error_code ec, std::string text) { return {ec, std::move(text)}; }
};

// The longest value a read gives back, in characters.
inline constexpr std::size_t kIniReadLimit = 254;

class IniFile {
public:
    IniFile() = default;

    // Reads the file at `path` and remembers the path for Save(). A missing file is no error:
    // the object is then empty and the first Save() creates the file. Any other failure (no
    // permission, a folder in its place, a read error) is returned and the object is left empty;
    // a caller that then saves would replace the file, so it should not.
    IniStatus Load(const std::string& path);

    // Takes the file's bytes as they would stand on disk.
    void Parse(std::string_view bytes);

    // The value of `key` in `section` (trimmed, at most 254 characters, UTF-8), or the default.
    std::string Get(std::string_view section, std::string_view key,
                    std::string_view default_value) const;
    // As Get, without a default: nothing when the section or key is missing.
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    // As Find, without the 254-character limit: for the program's own values that may be
    // longer (hashed user entries, long byte-coded labels).
    std::optional<std::string> FindWhole(std::string_view section, std::string_view key) const;
    bool HasSection(std::string_view section) const;

    // One key line of a section, for a reader that takes a whole section in one pass.
    struct Entry {
        std::string_view key_fold;   // the key's name folded as names are matched (FoldedName)
        std::string_view value;      // the value's bytes as stored (Windows-1252), as Find cuts them
    };
    // The keys of `section` in file order, each name once (its first occurrence, the one Find
    // reads); nothing when the section is missing. The views hold until the file is changed.
    std::vector<Entry> Entries(std::string_view section) const;
    // The folded names of the file's sections, each once, in no set order: a reader that looks
    // for a family of sections walks these instead of asking for every name it might find.
    std::vector<std::string_view> SectionFolds() const;

    // Stores `value` (UTF-8; CR and LF become blanks) under `key` in `section`. Returns false,
    // changing nothing, for a name that cannot be stored: an empty name, a name holding CR, LF
    // or a character Windows-1252 lacks, a section name holding "]", a key holding "=" or
    // beginning with ";" or "[".
    bool Set(std::string_view section, std::string_view key, std::string_view value);
    // As Set for many keys of one section, in order, finding (or adding) the section once: a
    // table written whole costs one pass. Keys that cannot be stored are skipped; returns false
    // when any was (or the section name cannot be stored, and then nothing is written).
    struct KeyValue {
        std::string_view key;
        std::string_view value;
    };
    bool SetMany(std::string_view section, std::span<const KeyValue> keys);

    // Writes the whole file atomically to the path of Load() (or SaveAs' path).
    IniStatus Save() const;
    IniStatus SaveAs(const std::string& path);

    // The file's bytes as Save() writes them (Windows-1252, or the UTF-8 or UTF-16 form the file
    // was loaded from; CR LF line ends).
    std::string Bytes() const;

    const std::string& Path() const { return path_; }
    void SetPath(std::string path) { path_ = std::move(path); }

private:
    struct Line {
        std::string raw;        // the line's bytes without its line end
        std::string key_fold;   // folded key name; empty when the line is no key line
        std::size_t value_pos = 0;   // where the value begins in raw (after "=")
    };
    struct Section {
        std::string header;     // "[name]" line as it stands; empty for the lines before the first
        bool preamble = false;
        std::vector<Line> lines;
        std::unordered_map<std::string, std::size_t> keys;   // first occurrence of each key
    };

    Section* SectionToWrite(std::string_view section);
    bool SetIn(Section& s, std::string_view key, std::string_view value);
    Section* FindSection(const std::string& fold);
    const Section* FindSection(const std::string& fold) const;
    const Line* FindLine(std::string_view section, std::string_view key) const;
    void AddLine(Section& s, std::string raw);

    std::string path_;
    // The form the file was loaded from, which Save() writes again: the code page's bytes, or
    // UTF-8 or UTF-16 after a byte order mark.
    enum class Form { CodePage, Utf8, Utf16 };
    Form form_ = Form::CodePage;
    std::vector<Section> sections_;
    std::unordered_map<std::string, std::size_t> section_index_;   // first occurrence
};

// One key of a file on disk, read as IniFile::Get reads it (the occasional single reads).
// A section or key name as names are matched: Windows-1252, blanks trimmed, letter case folded;
// nothing for a name the code page cannot hold.
std::optional<std::string> FoldedName(std::string_view utf8);

// A value's bytes as stored (Windows-1252) in memory's UTF-8.
std::string IniValueText(std::string_view stored);

// Whether a value (UTF-8) stored by Set comes back whole from Get at the next load: it may hold a
// letter the code page lacks (written as "?"), or be longer than the read gives back once trimmed
// (cut). A window that saves an operator's text refuses one that would not come back whole,
// rather than have it return changed at the next start.
enum class IniFit { Whole, LetterNotKept, TooLong };
IniFit IniValueFit(std::string_view utf8);

std::string ReadIniValue(const std::string& path, std::string_view section, std::string_view key,
                         std::string_view default_value);

// Writes one key of a file on disk: reads the file, changes the key and saves the file
// atomically. When the file exists but cannot be read, nothing is written (writing would lose
// the rest of the file) and the read error is returned.
IniStatus WriteIniValue(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value);

}  // namespace platform
