// A FIFO in place of a file the program reads, with a writer waiting on it in the background:
// a reader that opens it (and so would wait until something writes) gets `text` and its end, so
// a test of a reader that waits fails instead of hanging; a reader that refuses it leaves the
// writer to be let go when the fixture ends.
#pragma once

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>

namespace qvx_test {

class WaitingFifo {
public:
    WaitingFifo(std::filesystem::path path, std::string text) : path_(std::move(path)) {
        ok_ = ::mkfifo(path_.c_str(), 0644) == 0;
        if (!ok_) return;
        writer_ = std::thread([p = path_, text = std::move(text)] {
            // A reader that opened the FIFO only to look at it and closed it again leaves the
            // write with no reader: an error here, not a signal that ends the test program.
            sigset_t pipe_signal;
            sigemptyset(&pipe_signal);
            sigaddset(&pipe_signal, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
            const int fd = ::open(p.c_str(), O_WRONLY | O_CLOEXEC);   // waits for a reader
            if (fd < 0) return;
            for (size_t done = 0; done < text.size();) {
                const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
                if (n <= 0) break;
                done += static_cast<size_t>(n);
            }
            ::close(fd);
        });
    }
    ~WaitingFifo() {
        if (!writer_.joinable()) return;
        // Nothing read it: a reader of our own, opened without waiting, lets the writer finish.
        const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        writer_.join();
        if (fd >= 0) ::close(fd);
    }
    WaitingFifo(const WaitingFifo&) = delete;
    WaitingFifo& operator=(const WaitingFifo&) = delete;

    bool Ok() const { return ok_; }

private:
    std::filesystem::path path_;
    bool ok_ = false;
    std::thread writer_;
};

}  // namespace qvx_test
