#include "spotbase/user_field_lists.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "core/local_settings.h"
#include "text/code_page.h"
#include "text/utf8.h"

namespace qvx {

namespace {

// Bytes kept from the end of a long line: more than 25 characters of any encoding.
constexpr size_t kUdfTailBytes = 1024;

bool IsUtf8Text(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size())
        if (!NextUtf8(bytes, i)) return false;
    return true;
}

// Collects the lines of a stream one byte at a time, keeping only the tail of a long line.
class UdfLineReader {
public:
    explicit UdfLineReader(std::vector<std::string>& entries) : entries_(entries) {}

    // False once the line limit is reached.
    bool Take(char c) {
        if (pending_cr_) {
            pending_cr_ = false;
            if (c == '\n') return true;   // the LF of a CR LF
        }
        if (c == '\n' || c == '\r') {
            pending_cr_ = c == '\r';
            return EndLine();
        }
        line_.push_back(c);
        if (line_.size() > 2 * kUdfTailBytes) {
            line_.erase(0, line_.size() - kUdfTailBytes);
            cut_ = true;
        }
        return true;
    }
    // The end of the input: a last line without a line end counts.
    void Finish() {
        if (!line_.empty() && lines_ < kUdfLineLimit) EndLine();
    }

private:
    bool EndLine() {
        ++lines_;
        if (!line_.empty()) {
            std::string_view bytes = line_;
            if (cut_) {
                // A tail may begin inside a UTF-8 sequence: start at its next character.
                size_t skip = 0;
                while (skip < bytes.size() && skip < 3 && (static_cast<uint8_t>(bytes[skip]) & 0xC0) == 0x80) ++skip;
                if (IsUtf8Text(bytes.substr(skip))) bytes.remove_prefix(skip);
            }
            if (lines_ == 1 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);   // a UTF-8 mark
            if (!bytes.empty()) entries_.push_back(UdfEntryOf(bytes));
        }
        line_.clear();
        cut_ = false;
        return lines_ < kUdfLineLimit;
    }

    std::vector<std::string>& entries_;
    std::string line_;
    bool cut_ = false;
    bool pending_cr_ = false;
    int lines_ = 0;
};

}  // namespace

std::string UdfEntryOf(std::string_view line) {
    const std::string text = IsUtf8Text(line) ? std::string(line) : Windows1252ToUtf8(line);
    const std::u32string chars = ToChars(text);
    if (chars.size() <= static_cast<size_t>(kUdfEntryCharacters)) return text;
    return FromChars(std::u32string_view(chars).substr(chars.size() - kUdfEntryCharacters));
}

std::vector<std::string> ReadUdfEntries(std::istream& in) {
    std::vector<std::string> entries;
    UdfLineReader reader(entries);
    char buffer[4096];
    while (in) {
        in.read(buffer, sizeof buffer);
        const std::streamsize n = in.gcount();
        for (std::streamsize i = 0; i < n; ++i)
            if (!reader.Take(buffer[i])) return entries;
    }
    reader.Finish();
    return entries;
}

std::vector<std::string> UdfEntriesFromBytes(std::string_view bytes) {
    std::istringstream in{std::string(bytes)};
    return ReadUdfEntries(in);
}

std::optional<std::vector<std::string>> LoadUdfFile(const std::string& path, std::string& why) {
    // Opened without waiting and read only when it is a regular file: a FIFO named as the list
    // would hold the station until something wrote to it, and a device would never end.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    if (S_ISDIR(st.st_mode)) {
        why = "a folder, not a file";
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        why = "not a regular file";
        return std::nullopt;
    }
    std::vector<std::string> entries;
    UdfLineReader reader(entries);
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = "read error";
            return std::nullopt;
        }
        if (n == 0) break;
        for (ssize_t i = 0; i < n; ++i)
            if (!reader.Take(buffer[i])) return entries;
    }
    reader.Finish();
    return entries;
}

UserFieldListStore::UserFieldListStore(const FeatureSettings& settings, std::string drive_c, const ActivityLog& log)
    : settings_(settings), drive_c_(std::move(drive_c)), log_(log) {}

void UserFieldListStore::LoadUdfLists() {
    for (int n = 1; n <= kUdfListCount; ++n) LoadUdfList(n, settings_.UdfFileNames[static_cast<size_t>(n)]);
}

void UserFieldListStore::LoadUdfList(int list, const std::string& stored_path) {
    if (list < 1 || list > kUdfListCount) return;
    std::vector<std::string>& entries = lists_[static_cast<size_t>(list)];
    entries.clear();
    const std::string path = MapStationPath(stored_path, drive_c_);
    if (path.empty()) return;
    std::string why;
    std::optional<std::vector<std::string>> read = LoadUdfFile(path, why);
    if (!read) {
        log_.WriteLog("User field list " + std::to_string(list) + " not read: " + path + " (" + why + ")");
        return;
    }
    entries = std::move(*read);
}

const std::vector<std::string>& UserFieldListStore::UdfList(int list) const {
    static const std::vector<std::string> kNone;
    if (list < 1 || list > kUdfListCount) return kNone;
    return lists_[static_cast<size_t>(list)];
}

}  // namespace qvx
