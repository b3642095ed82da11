#include "router_labels/router_label_lists.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>

#include "platform/file_replace.h"
#include "text/code_page.h"
#include "text/text_order.h"
#include "text/utf8.h"

namespace qvx {

namespace {

// A list file larger than this is read up to this size only; a real list is well under 1 MiB
// (1280 lines of a few hundred bytes), so only a broken or hostile file is ever cut.
constexpr size_t kMaxListFileBytes = 16u << 20;

constexpr int kInputItems = 13;
constexpr int kOutputItems = 5;

// ---------------------------------------------------------------------------------------------
// Reading: items as the sequential-file reader takes them. Blanks and tabs before an item are
// skipped; a quoted item runs to the next double quote (commas included) and whatever follows the
// closing quote up to the delimiter is dropped; an unquoted item runs to the next comma or line
// end, without trailing blanks. An item ends at a comma or a line end (CR LF, CR or LF).

struct Item {
    bool quoted = false;
    std::string_view text;
};

enum class ItemStatus { Ok, EndOfData, Broken };

class ItemReader {
public:
    explicit ItemReader(std::string_view bytes) : s_(bytes) {}

    bool AtEnd() const { return pos_ >= s_.size(); }

    ItemStatus Next(Item& item) {
        if (AtEnd()) return ItemStatus::EndOfData;
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
        if (pos_ < s_.size() && s_[pos_] == '"') {
            const size_t start = pos_ + 1;
            size_t end = start;
            while (end < s_.size() && s_[end] != '"' && s_[end] != '\r' && s_[end] != '\n') ++end;
            // A quoted text needs its closing quote on the same line: without it the rest of the
            // file cannot be told apart into items any more.
            if (end >= s_.size() || s_[end] != '"') return ItemStatus::Broken;
            item.quoted = true;
            item.text = s_.substr(start, end - start);
            pos_ = end + 1;
            while (pos_ < s_.size() && !IsDelimiter(s_[pos_])) ++pos_;
        } else {
            const size_t start = pos_;
            while (pos_ < s_.size() && !IsDelimiter(s_[pos_])) ++pos_;
            size_t end = pos_;
            while (end > start && (s_[end - 1] == ' ' || s_[end - 1] == '\t')) --end;
            item.quoted = false;
            item.text = s_.substr(start, end - start);
        }
        SkipDelimiter();
        return ItemStatus::Ok;
    }

private:
    static bool IsDelimiter(char c) { return c == ',' || c == '\r' || c == '\n'; }

    void SkipDelimiter() {
        if (pos_ >= s_.size()) return;
        if (s_[pos_] == '\r') {
            ++pos_;
            if (pos_ < s_.size() && s_[pos_] == '\n') ++pos_;
        } else {
            ++pos_;   // a comma or a lone LF
        }
    }

    std::string_view s_;
    size_t pos_ = 0;
};

// The editor writes only "#TRUE#" and "#FALSE#"; letter case is not held against a hand-edited
// file, but nothing else (a text, a number, an empty item) counts as a Boolean.
std::optional<bool> TakeBoolean(const Item& item) {
    if (item.quoted) return std::nullopt;
    if (EqualsIgnoringCase(item.text, "#TRUE#")) return true;
    if (EqualsIgnoringCase(item.text, "#FALSE#")) return false;
    return std::nullopt;
}

// Decimal digits with an optional minus sign, within the 16-bit range.
std::optional<int16_t> TakeNumber(const Item& item) {
    if (item.quoted || item.text.empty()) return std::nullopt;
    std::string_view t = item.text;
    const bool negative = t.front() == '-';
    if (negative) t.remove_prefix(1);
    if (t.empty() || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int value = 0;
    const auto [ptr, ec] = std::from_chars(item.text.data(), item.text.data() + item.text.size(), value);
    if (ec != std::errc() || ptr != item.text.data() + item.text.size()) return std::nullopt;
    if (value < -32768 || value > 32767) return std::nullopt;
    return static_cast<int16_t>(value);
}

std::string TakeText(const Item& item) { return qvx::Windows1252ToUtf8(item.text); }

// Reads the items of one record into `items`; the status of the first item that failed.
ItemStatus ReadItems(ItemReader& reader, std::span<Item> items) {
    for (Item& item : items) {
        const ItemStatus st = reader.Next(item);
        if (st != ItemStatus::Ok) return st;
    }
    return ItemStatus::Ok;
}

ListReadEnd EndFor(ItemStatus st) {
    return st == ItemStatus::EndOfData ? ListReadEnd::EndInsideRecord : ListReadEnd::BadItem;
}

// The record loop shared by both sides: the end of the data is tested before each record, a
// record beyond the table's end stops the reading, and only a whole record is stored.
template <typename Record, int kItems, typename Decode>
ListReadResult ParseList(std::string_view bytes, std::span<Record> records, Decode decode) {
    ListReadResult result;
    ItemReader reader(bytes);
    std::array<Item, kItems> items;
    while (!reader.AtEnd()) {
        if (result.records >= static_cast<int>(records.size())) {
            result.end = ListReadEnd::TooManyRecords;
            return result;
        }
        const ItemStatus st = ReadItems(reader, items);
        if (st != ItemStatus::Ok) {
            result.end = EndFor(st);
            return result;
        }
        Record record;
        if (!decode(items, record)) {
            result.end = ListReadEnd::BadItem;
            return result;
        }
        records[static_cast<size_t>(result.records)] = std::move(record);
        ++result.records;
    }
    result.end = ListReadEnd::EndOfFile;
    return result;
}

// The five items both sides' records begin with: show flag, icon, description, number, label.
template <class Record, size_t N>
bool DecodeRecordHead(const std::array<Item, N>& items, Record& r) {
    const auto show = TakeBoolean(items[0]);
    const auto number = TakeNumber(items[3]);
    if (!show || !number) return false;
    r.Show = *show;
    r.Icon = TakeText(items[1]);
    r.Description = TakeText(items[2]);
    r.Number = *number;
    r.Label = TakeText(items[4]);
    return true;
}

bool DecodeInput(const std::array<Item, kInputItems>& items, RouterInputRecord& r) {
    if (!DecodeRecordHead(items, r)) return false;
    for (int level = 0; level < kRouterLevels; ++level) {
        const auto on = TakeBoolean(items[static_cast<size_t>(5 + level)]);
        if (!on) return false;
        r.Level[static_cast<size_t>(level)] = *on;
    }
    return true;
}

bool DecodeOutput(const std::array<Item, kOutputItems>& items, RouterOutputRecord& r) {
    return DecodeRecordHead(items, r);
}

// ---------------------------------------------------------------------------------------------
// Writing.

void PutBoolean(std::string& out, bool b) { out += b ? "#TRUE#" : "#FALSE#"; }

// The format has no escaping: a double quote would end the text early and a line break would cut
// the record in two, so neither is ever written inside a text. Texts the editor takes never hold
// them; the writer still guarantees that every line it writes reads back as one whole record.
void PutText(std::string& out, std::string_view utf8) {
    out += '"';
    for (char c : qvx::Utf8ToWindows1252(utf8)) {
        if (c == '"') continue;
        out += (c == '\r' || c == '\n') ? ' ' : c;
    }
    out += '"';
}

void PutNumber(std::string& out, int16_t n) { out += std::to_string(n); }

std::string ErrnoText(int err) { return std::strerror(err); }

// Replaces `target` with `bytes` through the one safe replace (platform/file_replace.h): the
// file holds its old content or the new one, keeps its links, owner and mode, and a list the
// administrator made read-only stays as it is. Empty on success, else the reason.
std::string ReplaceFile(const std::filesystem::path& target, std::string_view bytes) {
    const int err = platform::ReplaceFileContent(target.string(), bytes);
    return err == 0 ? std::string() : ErrnoText(err);
}

// Copies the file at `from`, byte for byte, to `to` through the same safe replace, a piece at a
// time: a copy that fails part-way (a full disk) leaves an older copy at `to` whole rather than
// cut short. 0, also when there is no file at `from` (nothing to keep), else the errno value.
int KeepCopy(const std::filesystem::path& from, const std::filesystem::path& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (in < 0) return errno == ENOENT || errno == ENOTDIR ? 0 : errno;
    struct stat st {};
    int err = ::fstat(in, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : !S_ISREG(st.st_mode) ? EINVAL : 0;
    if (err == 0) {
        err = platform::ReplaceFileContent(to.string(), [in](int out) {
            char buffer[65536];
            for (;;) {
                const ssize_t n = ::read(in, buffer, sizeof buffer);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) return errno;
                if (n == 0) return 0;
                if (const int w = platform::WriteAllBytes(out, std::string_view(buffer, static_cast<size_t>(n))))
                    return w;
            }
        });
    }
    ::close(in);
    return err;
}

// Reads a whole list file (up to kMaxListFileBytes). A FIFO or device named like a list is not
// read: opening is non-blocking and only a regular file is taken.
ListReadEnd ReadListFile(const std::filesystem::path& path, std::string& bytes) {
    const int err = platform::ReadWholeFile(path.string(), bytes, kMaxListFileBytes);
    if (err == ENOENT || err == ENOTDIR) return ListReadEnd::Missing;
    return err == 0 ? ListReadEnd::EndOfFile : ListReadEnd::Unreadable;
}

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool LessIgnoringCase(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(UpperAscii(a[i]));
        const auto y = static_cast<unsigned char>(UpperAscii(b[i]));
        if (x != y) return x < y;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

bool EndsWithIco(std::string_view name) {
    return name.size() > 4 && EqualsIgnoringCase(name.substr(name.size() - 4), ".ICO");
}

}  // namespace

// ---------------------------------------------------------------------------------------------

RouterLabelTables::RouterLabelTables()
    : inputs_(static_cast<size_t>(kRouterCount * kRouterRecords)),
      outputs_(static_cast<size_t>(kRouterCount * kRouterRecords)) {}

namespace {
bool InRange(int router, int record) {
    return router >= 1 && router <= kRouterCount && record >= 1 && record <= kRouterRecords;
}
size_t Slot(int router, int record) {
    return static_cast<size_t>((router - 1) * kRouterRecords + (record - 1));
}
size_t SideStart(int router) { return static_cast<size_t>((router - 1) * kRouterRecords); }
}  // namespace

RouterInputRecord* RouterLabelTables::Input(int router, int record) {
    return InRange(router, record) ? &inputs_[Slot(router, record)] : nullptr;
}
const RouterInputRecord* RouterLabelTables::Input(int router, int record) const {
    return InRange(router, record) ? &inputs_[Slot(router, record)] : nullptr;
}
RouterOutputRecord* RouterLabelTables::Output(int router, int record) {
    return InRange(router, record) ? &outputs_[Slot(router, record)] : nullptr;
}
const RouterOutputRecord* RouterLabelTables::Output(int router, int record) const {
    return InRange(router, record) ? &outputs_[Slot(router, record)] : nullptr;
}

std::span<RouterInputRecord> RouterLabelTables::Inputs(int router) {
    if (!InRange(router, 1)) return {};
    return std::span<RouterInputRecord>(inputs_).subspan(SideStart(router), kRouterRecords);
}
std::span<const RouterInputRecord> RouterLabelTables::Inputs(int router) const {
    if (!InRange(router, 1)) return {};
    return std::span<const RouterInputRecord>(inputs_).subspan(SideStart(router), kRouterRecords);
}
std::span<RouterOutputRecord> RouterLabelTables::Outputs(int router) {
    if (!InRange(router, 1)) return {};
    return std::span<RouterOutputRecord>(outputs_).subspan(SideStart(router), kRouterRecords);
}
std::span<const RouterOutputRecord> RouterLabelTables::Outputs(int router) const {
    if (!InRange(router, 1)) return {};
    return std::span<const RouterOutputRecord>(outputs_).subspan(SideStart(router), kRouterRecords);
}

void RouterLabelTables::Clear() {
    std::fill(inputs_.begin(), inputs_.end(), RouterInputRecord{});
    std::fill(outputs_.begin(), outputs_.end(), RouterOutputRecord{});
}

std::string RouterInputListName(int router) { return "RT-IN" + std::to_string(router) + ".LST"; }
std::string RouterOutputListName(int router) { return "RT-OUT" + std::to_string(router) + ".LST"; }

ListReadResult ParseRouterInputList(std::string_view bytes, std::span<RouterInputRecord> records) {
    return ParseList<RouterInputRecord, kInputItems>(bytes, records, DecodeInput);
}

ListReadResult ParseRouterOutputList(std::string_view bytes, std::span<RouterOutputRecord> records) {
    return ParseList<RouterOutputRecord, kOutputItems>(bytes, records, DecodeOutput);
}

std::string FormatRouterInputRecord(const RouterInputRecord& r) {
    std::string out;
    PutBoolean(out, r.Show);
    out += ',';
    PutText(out, r.Icon);
    out += ',';
    PutText(out, r.Description);
    out += ',';
    PutNumber(out, r.Number);
    out += ',';
    PutText(out, r.Label);
    for (bool on : r.Level) {
        out += ',';
        PutBoolean(out, on);
    }
    out += "\r\n";
    return out;
}

std::string FormatRouterOutputRecord(const RouterOutputRecord& r) {
    std::string out;
    PutBoolean(out, r.Show);
    out += ',';
    PutText(out, r.Icon);
    out += ',';
    PutText(out, r.Description);
    out += ',';
    PutNumber(out, r.Number);
    out += ',';
    PutText(out, r.Label);
    out += "\r\n";
    return out;
}

std::string FormatRouterInputList(std::span<const RouterInputRecord> records) {
    std::string out;
    out.reserve(records.size() * 96);
    for (const auto& r : records) out += FormatRouterInputRecord(r);
    return out;
}

std::string FormatRouterOutputList(std::span<const RouterOutputRecord> records) {
    std::string out;
    out.reserve(records.size() * 32);
    for (const auto& r : records) out += FormatRouterOutputRecord(r);
    return out;
}

bool AnyShown(std::span<const RouterInputRecord> records) {
    return std::any_of(records.begin(), records.end(), [](const auto& r) { return r.Show; });
}
bool AnyShown(std::span<const RouterOutputRecord> records) {
    return std::any_of(records.begin(), records.end(), [](const auto& r) { return r.Show; });
}

std::filesystem::path FindInFolder(const std::filesystem::path& folder, std::string_view name) {
    const std::filesystem::path exact = folder / std::string(name);
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(exact, ec))) return exact;
    std::filesystem::path found;
    int matches = 0;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (EqualsIgnoringCase(it->path().filename().string(), name)) {
            found = it->path();
            ++matches;
        }
    }
    return matches == 1 ? found : exact;
}

LoadReport LoadRouterLabelLists(const std::filesystem::path& program_folder, RouterLabelTables& tables) {
    tables.Clear();
    LoadReport report;
    std::string bytes;
    for (int r = 1; r <= kRouterCount; ++r) {
        ListFileReport f{RouterInputListName(r), {}};
        f.result.end = ReadListFile(FindInFolder(program_folder, f.file), bytes);
        if (f.result.end == ListReadEnd::EndOfFile) f.result = ParseRouterInputList(bytes, tables.Inputs(r));
        report.files.push_back(std::move(f));
    }
    for (int r = 1; r <= kRouterCount; ++r) {
        ListFileReport f{RouterOutputListName(r), {}};
        f.result.end = ReadListFile(FindInFolder(program_folder, f.file), bytes);
        if (f.result.end == ListReadEnd::EndOfFile) f.result = ParseRouterOutputList(bytes, tables.Outputs(r));
        report.files.push_back(std::move(f));
    }
    return report;
}

bool ListNotReadWhole(ListReadEnd end) {
    return end == ListReadEnd::BadItem || end == ListReadEnd::EndInsideRecord || end == ListReadEnd::TooManyRecords ||
           end == ListReadEnd::Unreadable;
}

WriteReport WriteRouterLabelLists(const std::filesystem::path& program_folder,
                                  const RouterLabelTables& tables,
                                  const std::vector<std::string>& keep_first) {
    WriteReport report;
    auto write = [&](const std::string& name, const std::string& bytes) {
        const std::filesystem::path target = FindInFolder(program_folder, name);
        if (std::find(keep_first.begin(), keep_first.end(), name) != keep_first.end()) {
            std::filesystem::path copy = target;
            copy += ".BAK";
            if (const int err = KeepCopy(target, copy); err != 0) {
                report.failed.push_back({name, "its old content could not be kept as " + copy.filename().string() +
                                                   " (" + ErrnoText(err) + ")"});
                return;
            }
        }
        const std::string err = ReplaceFile(target, bytes);
        if (err.empty()) {
            report.written.push_back(name);
        } else {
            report.failed.push_back({name, err});
        }
    };
    for (int r = 1; r <= kRouterCount; ++r) {
        if (AnyShown(tables.Inputs(r))) write(RouterInputListName(r), FormatRouterInputList(tables.Inputs(r)));
    }
    for (int r = 1; r <= kRouterCount; ++r) {
        if (AnyShown(tables.Outputs(r))) write(RouterOutputListName(r), FormatRouterOutputList(tables.Outputs(r)));
    }
    return report;
}

std::vector<std::string> ListRouterIcons(const std::filesystem::path& program_folder) {
    std::vector<std::string> names;
    const std::filesystem::path folder = FindInFolder(program_folder, kRouterIconsFolder);
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fec;
        if (!it->is_regular_file(fec)) continue;
        std::string name = it->path().filename().string();
        if (!EndsWithIco(name)) continue;
        // The name goes into the lists as Windows-1252 text and must find the file again.
        if (qvx::Windows1252ToUtf8(qvx::Utf8ToWindows1252(name)) != name) continue;
        // A list line holds a text between double quotes, without escapes, on one line, and the
        // editor stores an icon without blanks around it: a name with a quote, a line break or
        // such blanks would be stored as another name, which no program finds again.
        if (name.find_first_of("\"\r\n") != std::string::npos || qvx::Trim(name) != name) continue;
        names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end(), LessIgnoringCase);
    return names;
}

std::filesystem::path RouterIconPath(const std::filesystem::path& program_folder, std::string_view icon) {
    if (icon.empty() || icon == "." || icon == ".." || icon.find('/') != std::string_view::npos ||
        icon.find('\0') != std::string_view::npos)
        return {};
    return FindInFolder(FindInFolder(program_folder, kRouterIconsFolder), icon);
}

}  // namespace qvx
