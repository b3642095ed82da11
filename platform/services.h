// Services a program gets injected into its context: message boxes, file, colour and font
// dialogs, the beep, setting the system clock, the single-instance lock, the program and log
// folders and the mouse buttons held (for the two-button safety gestures: record, crash record
// and gang start need the left button held while the right one is clicked).
//
// Three implementations: SystemServices (a program without a screen: boxes are logged and take
// their default button, dialogs are cancelled), the Qt one in gui/ (real boxes and dialogs), and
// TestServices (answers scripted by the test, every box recorded).
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/colors_fonts.h"

namespace platform {

enum class MsgButtons { OK = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4,
                        RetryCancel = 5 };
enum class MsgIcon { None = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };
enum class MsgAnswer { None = 0, OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6,
                       No = 7 };
const char* AnswerName(MsgAnswer a);

struct MessageBoxRequest {
    std::string text;
    std::string title;           // "" = the program's title
    MsgButtons buttons = MsgButtons::OK;
    MsgIcon icon = MsgIcon::None;
    int default_button = 1;      // 1..3, counted from the left

    // From the station's style numbers: buttons + icon (16, 32, 48, 64) + default button
    // (0, 256, 512); 0x130 is an exclamation box whose second button is the default.
    static MessageBoxRequest FromStyle(std::string text, int style, std::string title = "");
    std::vector<MsgAnswer> Answers() const;   // the buttons, left to right
    MsgAnswer DefaultAnswer() const;
    // What closing the box with Escape or its close box answers: Cancel where the box has one, OK
    // in an OK box. None for the boxes without either (Yes/No, Abort/Retry/Ignore), which have no
    // escape answer of their own (Qt's box then answers Escape with its No button).
    MsgAnswer EscapeAnswer() const;
};

struct FileDialogRequest {
    std::string title;
    // "Text (*.txt)|*.txt|All Files (*.*)|*.*" pairs, as the station writes them.
    std::string filter;
    int filter_index = 1;
    std::string initial_folder;
    std::string file_name;
    std::string default_extension;
    bool overwrite_prompt = true;    // save dialogs
    bool file_must_exist = true;     // open dialogs
};

// Where a station's dialog for one kind of file opens (the caller gives its title and filter):
// where the last file of the kind was, named as it was, or else in the program folder's
// `folder` for the kind, made when missing. The dialog is told the kind's extension; a save's
// answer goes through WithExtension, for a dialog that does not add it.
FileDialogRequest FileKindDialog(const std::string& program_folder, const std::string& folder,
                                 const std::string& extension, const std::string& last_path, bool save);
// The path with ".<extension>" added when the name the operator typed has no extension.
std::string WithExtension(const std::string& path, const std::string& extension);

enum class ClockSetResult { Set, NotPermitted, Invalid, Failed };
const char* ClockSetResultName(ClockSetResult r);

// A lock file held with flock: a second holder in the same folder (another process, or another
// lock object in this one) is refused. Released when the object goes (or the process ends).
class SingleInstanceLock {
public:
    // Takes folder/file_name (created when missing). In a folder this user may not write, the
    // lock is taken on the file opened for reading when it is there, else on the folder. Returns
    // nullptr when it is held already or cannot be taken; *error then says why.
    static std::unique_ptr<SingleInstanceLock> Acquire(const std::string& folder,
                                                       const std::string& file_name,
                                                       std::string* error = nullptr);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;
    const std::string& Path() const { return path_; }

private:
    SingleInstanceLock(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    int fd_;
    std::string path_;
};

class Services {
public:
    virtual ~Services() = default;

    // Shows a message box and returns the button chosen.
    virtual MsgAnswer MsgBox(const MessageBoxRequest& box) = 0;
    MsgAnswer MsgBox(const std::string& text, int style = 0, const std::string& title = "") {
        return MsgBox(MessageBoxRequest::FromStyle(text, style, title));
    }
    MsgAnswer MsgBox(const std::string& text, MsgButtons buttons, MsgIcon icon,
                     const std::string& title, int default_button = 1) {
        return MsgBox(MessageBoxRequest{text, title, buttons, icon, default_button});
    }

    // File dialogs: the chosen path, or nothing when cancelled.
    virtual std::optional<std::string> OpenFileDialog(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> SaveFileDialog(const FileDialogRequest& request) = 0;
    virtual std::optional<Color> ChooseColor(Color initial) = 0;
    virtual std::optional<platform::Font> ChooseFont(const platform::Font& initial) = 0;

    virtual void Beep() = 0;
    // Sets the computer's clock to a local date and time (milliseconds included).
    virtual ClockSetResult SetSystemClock(const LocalDateTime& local) = 0;
    // The mouse buttons held now (kLeftButton | kRightButton | kMiddleButton).
    virtual int MouseButtons() const = 0;

    virtual const std::string& ProgramFolder() const = 0;
    virtual const std::string& LogFolder() const = 0;

    // The program's single-instance lock in its program folder ("<program>.lock").
    std::unique_ptr<SingleInstanceLock> AcquireSingleInstance(const std::string& program,
                                                              std::string* error = nullptr) {
        return SingleInstanceLock::Acquire(ProgramFolder(), program + ".lock", error);
    }
};

// A program without a screen: message boxes are written to the log and take their default
// button; dialogs are cancelled; the clock is really set where the process may.
class SystemServices : public Services {
public:
    using LogSink = std::function<void(const std::string&)>;
    SystemServices(std::string program_folder, std::string log_folder, LogSink log = {});

    MsgAnswer MsgBox(const MessageBoxRequest& box) override;
    using Services::MsgBox;
    std::optional<std::string> OpenFileDialog(const FileDialogRequest& request) override;
    std::optional<std::string> SaveFileDialog(const FileDialogRequest& request) override;
    std::optional<Color> ChooseColor(Color initial) override;
    std::optional<platform::Font> ChooseFont(const platform::Font& initial) override;
    void Beep() override;
    ClockSetResult SetSystemClock(const LocalDateTime& local) override;
    int MouseButtons() const override { return 0; }
    const std::string& ProgramFolder() const override { return program_folder_; }
    const std::string& LogFolder() const override { return log_folder_; }

    void SetLogSink(LogSink log) { log_ = std::move(log); }

protected:
    void Log(const std::string& line) const;

private:
    std::string program_folder_;
    std::string log_folder_;
    LogSink log_;
};

// Converts a local date and time to seconds since the epoch (via the time zone); nothing when
// the fields are out of range.
std::optional<int64_t> LocalToEpochSeconds(const LocalDateTime& local);

// Scripted services for tests. Message boxes take the queued answers in order; every box is
// recorded. A box without a queued answer (or with an answer that is none of its buttons) takes
// its default button, is recorded as unscripted, is written to standard error, and calls the
// unscripted hook (a fixture can make that a test failure with ADD_FAILURE).
class TestServices : public Services {
public:
    explicit TestServices(std::string program_folder = ".", std::string log_folder = ".");

    struct ShownBox {
        MessageBoxRequest box;
        MsgAnswer answer = MsgAnswer::None;
        bool scripted = false;
    };

    // --- Message boxes ---
    void QueueAnswer(MsgAnswer answer) { answers_.push_back(answer); }
    // Called for each box before the queue is looked at; an answer other than None is taken
    // (the test may also act while the "box is open", say advance the clock).
    void SetOnBox(std::function<MsgAnswer(const MessageBoxRequest&)> fn) { on_box_ = std::move(fn); }
    void SetOnUnscripted(std::function<void(const MessageBoxRequest&)> fn) { on_unscripted_ = std::move(fn); }
    const std::vector<ShownBox>& Boxes() const { return boxes_; }
    const MessageBoxRequest* LastBox() const { return boxes_.empty() ? nullptr : &boxes_.back().box; }
    std::vector<ShownBox> UnscriptedBoxes() const;
    size_t PendingAnswers() const { return answers_.size(); }
    void ClearBoxes() { boxes_.clear(); }

    // --- Dialogs: queued results, nothing = cancelled when the queue is empty ---
    void QueueOpenFile(std::optional<std::string> path) { open_files_.push_back(std::move(path)); }
    void QueueSaveFile(std::optional<std::string> path) { save_files_.push_back(std::move(path)); }
    void QueueColor(std::optional<Color> c) { colors_.push_back(c); }
    void QueueFont(std::optional<platform::Font> f) { fonts_.push_back(std::move(f)); }
    const std::vector<FileDialogRequest>& FileDialogs() const { return file_dialogs_; }

    // --- Beep, clock, mouse ---
    int Beeps() const { return beeps_; }
    void SetClockResult(ClockSetResult r) { clock_result_ = r; }
    const std::vector<LocalDateTime>& ClockSets() const { return clock_sets_; }
    void SetMouseButtons(int buttons) { mouse_buttons_ = buttons; }
    void SetFolders(std::string program_folder, std::string log_folder);

    MsgAnswer MsgBox(const MessageBoxRequest& box) override;
    using Services::MsgBox;
    std::optional<std::string> OpenFileDialog(const FileDialogRequest& request) override;
    std::optional<std::string> SaveFileDialog(const FileDialogRequest& request) override;
    std::optional<Color> ChooseColor(Color initial) override;
    std::optional<platform::Font> ChooseFont(const platform::Font& initial) override;
    void Beep() override { ++beeps_; }
    ClockSetResult SetSystemClock(const LocalDateTime& local) override;
    int MouseButtons() const override { return mouse_buttons_; }
    const std::string& ProgramFolder() const override { return program_folder_; }
    const std::string& LogFolder() const override { return log_folder_; }

private:
    std::deque<MsgAnswer> answers_;
    std::function<MsgAnswer(const MessageBoxRequest&)> on_box_;
    std::function<void(const MessageBoxRequest&)> on_unscripted_;
    std::vector<ShownBox> boxes_;
    std::deque<std::optional<std::string>> open_files_, save_files_;
    std::deque<std::optional<Color>> colors_;
    std::deque<std::optional<platform::Font>> fonts_;
    std::vector<FileDialogRequest> file_dialogs_;
    int beeps_ = 0;
    ClockSetResult clock_result_ = ClockSetResult::Set;
    std::vector<LocalDateTime> clock_sets_;
    int mouse_buttons_ = 0;
    std::string program_folder_;
    std::string log_folder_;
};

}  // namespace platform
