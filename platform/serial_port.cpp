#include "platform/serial_port.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "platform/event_loop.h"

namespace platform {

int SetSerialCustomBaud(int fd, int baud);   // serial_baud_linux.cpp

namespace {

// Received bytes kept for a program that does not read them; beyond this new bytes are dropped,
// as a hardware buffer overruns.
constexpr size_t kMaxInputBuffer = 1 << 20;


std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::optional<speed_t> StandardSpeed(int baud) {
    switch (baud) {
        case 50: return B50;
        case 75: return B75;
        case 110: return B110;
        case 134: return B134;
        case 150: return B150;
        case 200: return B200;
        case 300: return B300;
        case 600: return B600;
        case 1200: return B1200;
        case 1800: return B1800;
        case 2400: return B2400;
        case 4800: return B4800;
        case 9600: return B9600;
        case 19200: return B19200;
        case 38400: return B38400;
        case 57600: return B57600;
        case 115200: return B115200;
        case 230400: return B230400;
        case 460800: return B460800;
        case 500000: return B500000;
        case 576000: return B576000;
        case 921600: return B921600;
        case 1000000: return B1000000;
        case 1152000: return B1152000;
        case 1500000: return B1500000;
        case 2000000: return B2000000;
        case 2500000: return B2500000;
        case 3000000: return B3000000;
        case 3500000: return B3500000;
        case 4000000: return B4000000;
        default: return std::nullopt;
    }
}

std::string PortName(int port) { return "COM" + std::to_string(port); }

// Gives the port back to the system; closing drops the lock.
void ReleasePort(int fd) { ::close(fd); }

}  // namespace

SerialSettingsParse ParseSerialSettings(std::string_view text) {
    auto refuse = [&](const std::string& why) {
        return SerialSettingsParse{std::nullopt, "Invalid port settings \"" + std::string(text) + "\": " + why};
    };
    std::string_view piece[4];
    std::string_view rest = text;
    for (int i = 0; i < 4; ++i) {
        const size_t comma = rest.find(',');
        if (i < 3 && comma == std::string_view::npos) return refuse("expected baud,parity,data bits,stop bits");
        piece[i] = Trim(rest.substr(0, i < 3 ? comma : std::string_view::npos));
        if (i < 3) rest.remove_prefix(comma + 1);
    }
    if (piece[3].find(',') != std::string_view::npos) return refuse("too many parts");

    SerialSettings s;
    if (piece[0].empty()) return refuse("no baud rate");
    const auto [end, ec] = std::from_chars(piece[0].data(), piece[0].data() + piece[0].size(), s.baud);
    if (ec != std::errc() || end != piece[0].data() + piece[0].size())
        return refuse("baud rate is not a number");
    if (s.baud < 50 || s.baud > 4'000'000) return refuse("baud rate out of range");

    if (piece[1].size() != 1) return refuse(piece[1].empty() ? "no parity" : "parity must be n, e, o, m or s");
    const char p = static_cast<char>(piece[1][0] | 0x20);   // either case
    if (std::strchr("neoms", p) == nullptr) return refuse("parity must be n, e, o, m or s");
    s.parity = p;

    if (piece[2].size() != 1 || piece[2][0] < '5' || piece[2][0] > '8')
        return refuse(piece[2].empty() ? "no data bits" : "data bits must be 5, 6, 7 or 8");
    s.data_bits = piece[2][0] - '0';

    if (piece[3] == "1") {
        s.stop_bits = StopBits::One;
    } else if (piece[3] == "1.5") {
        // A serial line sends one and a half stop bits only with 5 data bits.
        if (s.data_bits != 5) return refuse("1.5 stop bits need 5 data bits");
        s.stop_bits = StopBits::OnePointFive;
    } else if (piece[3] == "2") {
        s.stop_bits = StopBits::Two;
    } else {
        return refuse(piece[3].empty() ? "no stop bits" : "stop bits must be 1, 1.5 or 2");
    }
    return SerialSettingsParse{s, {}};
}

std::string DefaultComPortPath(int port) {
    if (port < 1) return {};
    return "/dev/ttyS" + std::to_string(port - 1);
}

ComPortPaths ComPortPathsWith(std::map<int, std::string> paths) {
    return [paths = std::move(paths)](int port) {
        auto it = paths.find(port);
        return it != paths.end() ? it->second : DefaultComPortPath(port);
    };
}

bool SetLineSettings(termios& tio, const SerialSettings& s) {
    // Raw bytes both ways: equipment protocols are binary, nothing may be translated or echoed.
    ::cfmakeraw(&tio);
    tio.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK | PARMRK);
    tio.c_iflag |= IGNBRK;
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    tio.c_cflag |= CLOCAL | CREAD;
    switch (s.data_bits) {
        case 5: tio.c_cflag |= CS5; break;
        case 6: tio.c_cflag |= CS6; break;
        case 7: tio.c_cflag |= CS7; break;
        default: tio.c_cflag |= CS8; break;
    }
    switch (s.parity) {
        case 'e': tio.c_cflag |= PARENB; break;
        case 'o': tio.c_cflag |= PARENB | PARODD; break;
        case 'm': tio.c_cflag |= PARENB | CMSPAR | PARODD; break;
        case 's': tio.c_cflag |= PARENB | CMSPAR; break;
        default: break;
    }
    if (s.stop_bits != StopBits::One) tio.c_cflag |= CSTOPB;   // 1.5 with 5 data bits
    // With MIN 0 a read of an empty line would return 0, indistinguishable from a hang-up; with
    // MIN 1 and a non-blocking descriptor it fails with EAGAIN instead.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    const auto speed = StandardSpeed(s.baud);
    if (speed) ::cfsetspeed(&tio, *speed);
    return speed.has_value();
}

SerialPort::SerialPort(EventLoop& loop, ComPortPaths paths)
    : loop_(loop), paths_(paths ? std::move(paths) : ComPortPaths(DefaultComPortPath)) {}

SerialPort::~SerialPort() { Close(); }

SerialStatus SerialPort::SetCommPort(int port) {
    if (fd_ >= 0) return SerialStatus::Fail("Port already open");
    if (port < 1) return SerialStatus::Fail("Invalid port number");
    port_ = port;
    return {};
}

std::string SerialPort::DevicePath() const { return paths_(port_); }

SerialStatus SerialPort::SetSettings(std::string_view text) {
    SerialSettingsParse parsed = ParseSerialSettings(text);
    if (!parsed.settings) return SerialStatus::Fail(parsed.error);
    settings_ = *parsed.settings;
    settings_text_ = std::string(text);
    if (fd_ >= 0) return Apply();
    return {};
}

SerialStatus SerialPort::SetDTREnable(bool on) {
    dtr_ = on;
    return fd_ >= 0 ? ApplyLines() : SerialStatus{};
}

SerialStatus SerialPort::SetRTSEnable(bool on) {
    rts_ = on;
    return fd_ >= 0 ? ApplyLines() : SerialStatus{};
}

SerialStatus SerialPort::Open() {
    if (fd_ >= 0) return SerialStatus::Fail("Port already open");
    const std::string path = DevicePath();
    if (path.empty()) return SerialStatus::Fail("Invalid port number");
    const std::string name = PortName(port_) + " (" + path + ")";
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        if (e == ENOENT || e == ENODEV || e == ENXIO) return SerialStatus::Fail("Port not found: " + name);
        if (e == EACCES || e == EPERM) return SerialStatus::Fail("Access to the port denied: " + name);
        if (e == EBUSY) return SerialStatus::Fail("Port in use by another program: " + name);
        return SerialStatus::Fail("Cannot open " + name + ": " + std::strerror(e));
    }
    if (!::isatty(fd)) {
        ::close(fd);
        return SerialStatus::Fail("Not a serial port: " + name);
    }
    // A COM port belongs to one program at a time: two device servers writing to one tape deck
    // would garble both conversations. The lock alone keeps it so: the system frees it with its
    // holder, however that holder ends. The terminal's exclusive-use flag is not set: it belongs
    // to the line, not to the holder, so a holder killed without closing would leave it set for as
    // long as the far end stays open, and the device server started again by the same ordinary
    // user would find every such port "in use" for good.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return SerialStatus::Fail("Port in use by another program: " + name);
    }
    fd_ = fd;
    SerialStatus s = Apply();
    if (s) s = ApplyLines();
    if (!s) {
        ReleasePort(fd_);
        fd_ = -1;
        return s;
    }
    ::tcflush(fd_, TCIOFLUSH);
    in_.clear();
    out_.clear();
    ++opening_;
    reading_ = true;
    watched_ = 0;
    UpdateWatch();
    return {};
}

void SerialPort::Close() {
    if (fd_ < 0) return;
    if (watched_ != 0) loop_.UnwatchFd(fd_);
    watched_ = 0;
    ReleasePort(fd_);
    fd_ = -1;
    reading_ = false;
    in_.clear();
    out_.clear();
}

SerialStatus SerialPort::SetPortOpen(bool open) {
    if (open) return fd_ >= 0 ? SerialStatus{} : Open();
    Close();
    return {};
}

SerialStatus SerialPort::Apply() {
    termios tio{};
    if (::tcgetattr(fd_, &tio) != 0) return SerialStatus::Fail(std::string("Cannot read the port settings: ") + std::strerror(errno));
    const bool standard_speed = SetLineSettings(tio, settings_);
    if (::tcsetattr(fd_, TCSANOW, &tio) != 0)
        return SerialStatus::Fail("Invalid port settings \"" + settings_text_ + "\": " + std::strerror(errno));
    if (!standard_speed) {
        const int e = SetSerialCustomBaud(fd_, settings_.baud);
        if (e != 0)
            return SerialStatus::Fail("Baud rate " + std::to_string(settings_.baud) + " not supported by the port: " + std::strerror(e));
    }
    return {};
}

SerialStatus SerialPort::ApplyLines() {
    const int dtr = TIOCM_DTR, rts = TIOCM_RTS;
    const bool ok = ::ioctl(fd_, dtr_ ? TIOCMBIS : TIOCMBIC, &dtr) == 0 &&
                    ::ioctl(fd_, rts_ ? TIOCMBIS : TIOCMBIC, &rts) == 0;
    // Devices without modem lines (pseudo-terminals, some adapters) are used without them.
    if (!ok && errno != ENOTTY && errno != EINVAL)
        return SerialStatus::Fail(std::string("Cannot set DTR/RTS: ") + std::strerror(errno));
    return {};
}

void SerialPort::SetReadsWatched(bool on) {
    reads_watched_ = on;
    UpdateWatch();
}

void SerialPort::UpdateWatch() {
    unsigned want = 0;
    if (fd_ >= 0) want = (reading_ && reads_watched_ ? kFdRead : 0) | (out_.empty() ? 0 : kFdWrite);
    if (want == watched_) return;
    watched_ = want;
    if (want == 0) {
        loop_.UnwatchFd(fd_);
    } else {
        loop_.WatchFd(fd_, static_cast<FdEvents>(want), [this](unsigned ev) { OnReady(ev); });
    }
}

void SerialPort::OnReady(unsigned events) {
    if (events & kFdWrite) {
        FlushOut();
        UpdateWatch();
    }
    if (!(events & kFdRead) || fd_ < 0) return;
    const size_t before = in_.size();
    ReadAvailable();
    if (in_.size() != before && OnDataArrival) {
        const auto handler = OnDataArrival;
        handler();
    }
}

void SerialPort::ReadAvailable() {
    if (fd_ < 0 || !reading_) return;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n > 0) {
            bytes_read_ += static_cast<uint64_t>(n);
            const size_t room = kMaxInputBuffer - std::min(kMaxInputBuffer, in_.size());
            in_.append(buf, std::min(room, static_cast<size_t>(n)));
            // A read that did not fill the buffer took all the line held: a second would find
            // nothing (what comes later is read by the next look).
            if (static_cast<size_t>(n) < sizeof buf) return;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        // End of file or EIO: the device is gone (adapter unplugged, the other end of a
        // pseudo-terminal closed). Stop reading instead of spinning on the hang-up.
        const std::string why = n == 0 ? "Device disconnected" : std::string("Read failed: ") + std::strerror(errno);
        reading_ = false;
        UpdateWatch();
        if (OnError) {
            // Reported from the loop; a report for an earlier opening of the port is dropped, so
            // that a port reopened meanwhile is never taken for gone.
            const auto handler = OnError;
            loop_.Post([this, handler, why, opening = opening_, life = std::weak_ptr<char>(life_)] {
                if (!life.expired() && opening == opening_ && fd_ >= 0) handler(why);
            });
        }
        return;
    }
}

int SerialPort::InBufferCount() {
    ReadAvailable();
    return static_cast<int>(in_.size());
}

std::string SerialPort::Input() {
    ReadAvailable();
    std::string all;
    all.swap(in_);
    return all;
}

SerialStatus SerialPort::Output(std::string_view bytes) {
    if (fd_ < 0) return SerialStatus::Fail("Port not open");
    out_.append(bytes.data(), bytes.size());
    if (!FlushOut()) return SerialStatus::Fail(std::string("Write failed: ") + std::strerror(errno));
    UpdateWatch();
    return {};
}

bool SerialPort::FlushOut() {
    while (!out_.empty()) {
        const ssize_t n = ::write(fd_, out_.data(), out_.size());
        if (n > 0) {
            bytes_written_ += static_cast<uint64_t>(n);
            out_.erase(0, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        out_.clear();
        return false;
    }
    return true;
}

}  // namespace platform
