// Services of a program: message boxes and dialogs without a screen, the system clock, the
// single-instance lock and the scripted services of the tests.
#include "platform/services.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "platform/calendar.h"

namespace platform {

const char* AnswerName(MsgAnswer a) {
    switch (a) {
        case MsgAnswer::None: return "None";
        case MsgAnswer::OK: return "OK";
        case MsgAnswer::Cancel: return "Cancel";
        case MsgAnswer::Abort: return "Abort";
        case MsgAnswer::Retry: return "Retry";
        case MsgAnswer::Ignore: return "Ignore";
        case MsgAnswer::Yes: return "Yes";
        case MsgAnswer::No: return "No";
    }
    return "?";
}

const char* ClockSetResultName(ClockSetResult r) {
    switch (r) {
        case ClockSetResult::Set: return "set";
        case ClockSetResult::NotPermitted: return "not permitted";
        case ClockSetResult::Invalid: return "invalid time";
        case ClockSetResult::Failed: return "failed";
    }
    return "?";
}

// --- MessageBoxRequest -----------------------------------------------------------------------

MessageBoxRequest MessageBoxRequest::FromStyle(std::string text, int style, std::string title) {
    // Three bit fields are cut out of one number. Style 292 (0x124) gives buttons 4 (YesNo), icon
    // 0x20 = 32 (Question) and default bits 1, so default_button is 2 and the default answer is
    // No.
    MessageBoxRequest r;
    r.text = std::move(text);
    r.title = std::move(title);
    const int buttons = style & 0x0F;
    // Four bits can hold up to 15 but MsgButtons ends at 5, so 6 to 15 become a plain OK box
    // instead of a value outside the enum.
    r.buttons = buttons <= 5 ? static_cast<MsgButtons>(buttons) : MsgButtons::OK;
    switch (style & 0x70) {
        case 16: r.icon = MsgIcon::Critical; break;
        case 32: r.icon = MsgIcon::Question; break;
        case 48: r.icon = MsgIcon::Exclamation; break;
        case 64: r.icon = MsgIcon::Information; break;
        default: r.icon = MsgIcon::None; break;
    }
    // The two bits give 1 to 4. A 4 (0x300) is more than any box has buttons, and DefaultAnswer()
    // then takes the first one.
    r.default_button = ((style & 0x300) >> 8) + 1;
    return r;
}

// The order counts: DefaultAnswer() indexes this list by position, and TestServices::MsgBox
// accepts a scripted answer only when it is in it. The list must never be empty, which is why a
// value outside the enum still yields OK.
std::vector<MsgAnswer> MessageBoxRequest::Answers() const {
    switch (buttons) {
        case MsgButtons::OK: return {MsgAnswer::OK};
        case MsgButtons::OKCancel: return {MsgAnswer::OK, MsgAnswer::Cancel};
        case MsgButtons::AbortRetryIgnore:
            return {MsgAnswer::Abort, MsgAnswer::Retry, MsgAnswer::Ignore};
        case MsgButtons::YesNoCancel: return {MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::Cancel};
        case MsgButtons::YesNo: return {MsgAnswer::Yes, MsgAnswer::No};
        case MsgButtons::RetryCancel: return {MsgAnswer::Retry, MsgAnswer::Cancel};
    }
    return {MsgAnswer::OK};
}

MsgAnswer MessageBoxRequest::DefaultAnswer() const {
    const auto answers = Answers();
    // A default button beyond the buttons there are falls back to the first, as on Windows.
    const int i = default_button >= 1 && default_button <= static_cast<int>(answers.size())
                      ? default_button - 1
                      : 0;
    // Index 0 exists because Answers() has at least one entry. A YesNo box with default_button 3
    // ends up here with 0 and answers Yes.
    return answers[static_cast<size_t>(i)];
}

MsgAnswer MessageBoxRequest::EscapeAnswer() const {
    switch (buttons) {
        case MsgButtons::OK: return MsgAnswer::OK;
        case MsgButtons::OKCancel:
        case MsgButtons::YesNoCancel:
        case MsgButtons::RetryCancel: return MsgAnswer::Cancel;
        default: return MsgAnswer::None;
    }
}

// --- Clock -----------------------------------------------------------------------------------

std::optional<int64_t> LocalToEpochSeconds(const LocalDateTime& t) {
    // mktime does not reject odd fields but rolls them over (25:00 would become 01:00 of the next
    // day), so each field is checked before the conversion. The milliseconds are checked too,
    // though the result holds whole seconds only; SetSystemClock adds them itself.
    if (t.year < 1970 || t.year > 9999 || !Date::FromExact(t.year, t.month, t.day) || t.hour < 0 ||
        t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59 ||
        t.millisecond < 0 || t.millisecond > 999) {
        return std::nullopt;
    }
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    // A negative value makes mktime find out itself whether summer time holds at that date; the 0
    // left by the initialiser would declare it standard time.
    tm.tm_isdst = -1;
    const time_t secs = std::mktime(&tm);
    if (secs == static_cast<time_t>(-1)) return std::nullopt;
    return static_cast<int64_t>(secs);
}

// --- SingleInstanceLock ----------------------------------------------------------------------

std::unique_ptr<SingleInstanceLock> SingleInstanceLock::Acquire(const std::string& folder,
                                                                const std::string& file_name,
                                                                std::string* error) {
    std::string path = folder;
    // An empty folder adds no slash, so the lock file is then looked for in the working directory
    // and not in the root.
    if (!path.empty() && path.back() != '/') path += '/';
    path += file_name;
    // O_CLOEXEC keeps the descriptor out of programs started with exec. An inherited copy would
    // keep the flock held after this process has ended.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
        // A folder this user may read but not write (a lock file another user left, a folder
        // installed read-only): a lock taken on a read-only opening holds all the same, on the
        // lock file when it is there, else on the folder itself. Only a copy holding the lock is
        // a running copy.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        // The folder stands in only when the lock file does not exist. Any other failure to open
        // the file is reported below.
        if (fd < 0 && errno == ENOENT)
            fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (fd < 0) {
        if (error) *error = "cannot open " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    // LOCK_NB makes a held lock fail at once instead of waiting for its holder to finish.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Kept before close(), which may change errno; the message below needs the reason flock
        // gave.
        const int e = errno;
        ::close(fd);
        if (error) {
            *error = e == EWOULDBLOCK ? "another copy of the program runs from " + folder
                                      : "cannot lock " + path + ": " + std::strerror(e);
        }
        return nullptr;
    }
    // The holder's process id, for whoever looks at the file.
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Reached only with the lock held, so a refused copy never overwrites the holder's id.
    // Emptying comes first because "678" written over "12345" would leave a stray 5 behind. On a
    // descriptor opened for reading ftruncate fails, the id is left out and the lock still counts.
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t n = ::pwrite(fd, pid.data(), pid.size(), 0);
    }
    // The constructor is private, so std::make_unique cannot call it. From here the object owns
    // the descriptor and its destructor closes it.
    return std::unique_ptr<SingleInstanceLock>(new SingleInstanceLock(fd, std::move(path)));
}

// The file itself stays on disk. Were it deleted, one process could hold the lock on the removed
// file while another locks a new one of the same name.
SingleInstanceLock::~SingleInstanceLock() {
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
}

// --- SystemServices --------------------------------------------------------------------------

SystemServices::SystemServices(std::string program_folder, std::string log_folder, LogSink log)
    : program_folder_(std::move(program_folder)), log_folder_(std::move(log_folder)),
      log_(std::move(log)) {}

// A sink that throws does not reach the caller: the exception is swallowed and the line goes to
// standard error, as it does when no sink is set.
void SystemServices::Log(const std::string& line) const {
    if (log_) {
        try {
            log_(line);
            return;
        } catch (...) {
        }
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

// Returns at once, so a caller never waits for an operator; the log line shows which answer was
// assumed.
MsgAnswer SystemServices::MsgBox(const MessageBoxRequest& box) {
    const MsgAnswer a = box.DefaultAnswer();
    Log("Message box (no screen) \"" + box.title + "\": " + box.text + " -> " + AnswerName(a));
    return a;
}

std::optional<std::string> SystemServices::OpenFileDialog(const FileDialogRequest& request) {
    Log("Open file dialog (no screen) \"" + request.title + "\": cancelled");
    return std::nullopt;
}

std::optional<std::string> SystemServices::SaveFileDialog(const FileDialogRequest& request) {
    Log("Save file dialog (no screen) \"" + request.title + "\": cancelled");
    return std::nullopt;
}

std::optional<Color> SystemServices::ChooseColor(Color) { return std::nullopt; }

std::optional<platform::Font> SystemServices::ChooseFont(const platform::Font&) {
    return std::nullopt;
}

void SystemServices::Beep() {}

ClockSetResult SystemServices::SetSystemClock(const LocalDateTime& local) {
    // Formatted before the check, so that the log can also show a time that is refused.
    char when[64];
    std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.year,
                  local.month, local.day, local.hour, local.minute, local.second,
                  local.millisecond);
    const auto secs = LocalToEpochSeconds(local);
    if (!secs) {
        Log(std::string("Setting the system clock to ") + when + " refused: not a valid time");
        return ClockSetResult::Invalid;
    }
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(*secs);
    // Milliseconds to nanoseconds: 250 becomes 250000000. The check in LocalToEpochSeconds caps
    // them at 999, which keeps the value below the full second that clock_settime would reject.
    ts.tv_nsec = static_cast<long>(local.millisecond) * 1000000L;
    if (::clock_settime(CLOCK_REALTIME, &ts) == 0) return ClockSetResult::Set;
    // Saved first, since building the text and running the log sink may change errno.
    const int e = errno;
    if (e == EPERM) {
        Log(std::string("Setting the system clock to ") + when +
            " refused: this program may not set the clock");
        return ClockSetResult::NotPermitted;
    }
    Log(std::string("Setting the system clock to ") + when + " failed: " + std::strerror(e));
    return ClockSetResult::Failed;
}

// --- TestServices ----------------------------------------------------------------------------

TestServices::TestServices(std::string program_folder, std::string log_folder)
    : program_folder_(std::move(program_folder)), log_folder_(std::move(log_folder)) {}

void TestServices::SetFolders(std::string program_folder, std::string log_folder) {
    program_folder_ = std::move(program_folder);
    log_folder_ = std::move(log_folder);
}

// Returns copies, which stay valid after ClearBoxes(), unlike the reference from Boxes().
std::vector<TestServices::ShownBox> TestServices::UnscriptedBoxes() const {
    std::vector<ShownBox> v;
    for (const auto& b : boxes_) {
        if (!b.scripted) v.push_back(b);
    }
    return v;
}

// The answer comes from the hook, then from the queue, then from the box's default. Whatever the
// first two give must be one of the box's buttons to count as scripted.
MsgAnswer TestServices::MsgBox(const MessageBoxRequest& box) {
    const auto answers = box.Answers();
    auto valid = [&](MsgAnswer a) {
        for (MsgAnswer x : answers) {
            if (x == a) return true;
        }
        return false;
    };
    MsgAnswer answer = MsgAnswer::None;
    // The box is not recorded yet while this hook runs, so LastBox() still shows the one before.
    // The hook may queue an answer and return None; the queue is read afterwards.
    if (on_box_) answer = on_box_(box);
    // An answer from the hook leaves the queue untouched, even when it turns out to be no button
    // of this box. A queued answer is used up whether it fits or not.
    if (answer == MsgAnswer::None && !answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
    }
    bool scripted = valid(answer);
    if (!scripted) {
        std::fprintf(stderr, "TestServices: unscripted message box \"%s\": %s (answer %s) -> %s\n",
                     box.title.c_str(), box.text.c_str(), AnswerName(answer),
                     AnswerName(box.DefaultAnswer()));
        answer = box.DefaultAnswer();
    }
    // Recorded before the unscripted hook is called, so that hook already finds this box in
    // LastBox().
    boxes_.push_back(ShownBox{box, answer, scripted});
    if (!scripted && on_unscripted_) on_unscripted_(box);
    return answer;
}

// The request is recorded even when nothing is queued. A queued nullopt scripts one cancelled
// dialog ahead of later results, while an empty queue cancels every further one.
std::optional<std::string> TestServices::OpenFileDialog(const FileDialogRequest& request) {
    file_dialogs_.push_back(request);
    if (open_files_.empty()) return std::nullopt;
    auto r = open_files_.front();
    open_files_.pop_front();
    return r;
}

std::optional<std::string> TestServices::SaveFileDialog(const FileDialogRequest& request) {
    file_dialogs_.push_back(request);
    if (save_files_.empty()) return std::nullopt;
    auto r = save_files_.front();
    save_files_.pop_front();
    return r;
}

std::optional<Color> TestServices::ChooseColor(Color) {
    if (colors_.empty()) return std::nullopt;
    auto r = colors_.front();
    colors_.pop_front();
    return r;
}

std::optional<platform::Font> TestServices::ChooseFont(const platform::Font&) {
    if (fonts_.empty()) return std::nullopt;
    auto r = fonts_.front();
    fonts_.pop_front();
    return r;
}

// A time that cannot be converted is Invalid whatever result the test has set, and is not
// recorded. Valid times are recorded even when the scripted result is a refusal.
ClockSetResult TestServices::SetSystemClock(const LocalDateTime& local) {
    if (!LocalToEpochSeconds(local)) return ClockSetResult::Invalid;
    clock_sets_.push_back(local);
    return clock_result_;
}

FileDialogRequest FileKindDialog(const std::string& program_folder, const std::string& folder,
                                 const std::string& extension, const std::string& last_path, bool save) {
    namespace fs = std::filesystem;
    FileDialogRequest r;
    r.default_extension = extension;
    r.overwrite_prompt = save;
    r.file_must_exist = !save;
    const fs::path last(last_path);
    // "/data/run.txt" opens in /data with the name run.txt. A bare "run.txt" has no parent folder,
    // so it takes the other branch and keeps its name there.
    if (!last_path.empty() && last.has_parent_path()) {
        r.initial_folder = last.parent_path().string();
        r.file_name = last.filename().string();
    } else {
        const fs::path home_folder = fs::path(program_folder) / folder;
        std::error_code ec;
        // With the error_code argument a failure does not throw; the dialog is given the folder's
        // path either way.
        fs::create_directories(home_folder, ec);
        r.initial_folder = home_folder.string();
        r.file_name = last_path;
    }
    return r;
}

// The extension is passed without its dot: "run" with "txt" becomes "run.txt". "run.1" already
// counts as having one and stays as it is, while a leading dot does not count, so ".run" becomes
// ".run.txt".
std::string WithExtension(const std::string& path, const std::string& extension) {
    return std::filesystem::path(path).extension().empty() ? path + "." + extension : path;
}

}  // namespace platform
