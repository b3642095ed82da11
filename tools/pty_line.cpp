#include "tools/pty_line.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/event_loop.h"

namespace qvx {

PtyLine::PtyLine(platform::EventLoop& loop) : loop_(loop) {
    const int m = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m < 0) return;
    if (::grantpt(m) != 0 || ::unlockpt(m) != 0) {
        ::close(m);
        return;
    }
    const char* name = ::ptsname(m);
    if (!name) {
        ::close(m);
        return;
    }
    slave_path_ = name;
    keep_open_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (keep_open_ >= 0) {
        // Raw until the program sets its own line settings: nothing echoed or translated.
        termios tio{};
        if (::tcgetattr(keep_open_, &tio) == 0) {
            ::cfmakeraw(&tio);
            ::tcsetattr(keep_open_, TCSANOW, &tio);
        }
    }
    master_ = m;
    loop_.WatchFd(master_, platform::FdEvents::Read, [this](unsigned) { OnReadable(); });
}

PtyLine::~PtyLine() {
    if (!link_path_.empty()) {
        char target[4096];
        const ssize_t n = ::readlink(link_path_.c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, static_cast<size_t>(n)) == slave_path_) ::unlink(link_path_.c_str());
    }
    if (master_ >= 0) {
        loop_.UnwatchFd(master_);
        ::close(master_);
    }
    if (keep_open_ >= 0) ::close(keep_open_);
}

bool PtyLine::LinkAs(const std::string& path) {
    if (master_ < 0 || path.empty()) return false;
    ::unlink(path.c_str());
    if (::symlink(slave_path_.c_str(), path.c_str()) != 0) return false;
    link_path_ = path;
    return true;
}

void PtyLine::OnReadable() {
    char buf[512];
    for (;;) {
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        received_ += static_cast<uint64_t>(n);
        if (OnBytes) OnBytes(std::string_view(buf, static_cast<size_t>(n)));
    }
}

bool PtyLine::Write(std::string_view bytes) {
    if (master_ < 0) return false;
    while (!bytes.empty()) {
        const ssize_t n = ::write(master_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent_ += static_cast<uint64_t>(n);
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

int PtyLine::PendingToProgram() const {
    int n = 0;
    if (keep_open_ >= 0 && ::ioctl(keep_open_, FIONREAD, &n) != 0) n = 0;
    return n;
}

int PtyLine::PendingFromProgram() const {
    int n = 0;
    if (master_ >= 0 && ::ioctl(master_, FIONREAD, &n) != 0) n = 0;
    return n;
}

DelayedWrites::DelayedWrites(platform::EventLoop& loop, PtyLine& line)
    : loop_(loop), line_(line), timer_(loop, 1, false) {
    timer_.OnTimer = [this] { WriteDue(); };
}

void DelayedWrites::Write(std::string bytes) {
    if (delay_ms_ <= 0) {
        sent_.push_back(bytes);
        line_.Write(bytes);
        return;
    }
    outgoing_.emplace_back(loop_.NowMs() + delay_ms_, std::move(bytes));
    if (!timer_.Enabled()) {
        timer_.SetInterval(delay_ms_);
        timer_.SetEnabled(true);
    }
}

void DelayedWrites::WriteDue() {
    while (!outgoing_.empty() && outgoing_.front().first <= loop_.NowMs()) {
        sent_.push_back(outgoing_.front().second);
        line_.Write(outgoing_.front().second);
        outgoing_.pop_front();
    }
    if (outgoing_.empty()) {
        timer_.SetEnabled(false);
    } else {
        timer_.SetInterval(static_cast<int>(std::max<int64_t>(1, outgoing_.front().first - loop_.NowMs())));
    }
}

}  // namespace qvx
