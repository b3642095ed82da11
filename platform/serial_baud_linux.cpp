// Line speeds that have no Bnnn constant (14400, 28800, 56000, 128000, 256000: rates the device
// server's port settings offer) are set through the kernel's termios2 interface. Kept in its own
// file because its header cannot be combined with <termios.h>.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>

namespace platform {

int SetSerialCustomBaud(int fd, int baud) {
    struct termios2 tio {};
    if (::ioctl(fd, TCGETS2, &tio) != 0) return errno;
    tio.c_cflag &= ~CBAUD;
    tio.c_cflag |= BOTHER;
    tio.c_ispeed = static_cast<speed_t>(baud);
    tio.c_ospeed = static_cast<speed_t>(baud);
    tio.c_cflag &= ~(CBAUD << IBSHIFT);   // input speed follows the output speed
    tio.c_cflag |= BOTHER << IBSHIFT;
    if (::ioctl(fd, TCSETS2, &tio) != 0) return errno;
    return 0;
}

int SerialLineSpeed(int fd) {
    struct termios2 tio {};
    if (::ioctl(fd, TCGETS2, &tio) != 0) return -1;
    return static_cast<int>(tio.c_ospeed);
}

}  // namespace platform
