// Serial ports as the device server and the station's external controller use them: a COM port
// number, a line-settings text such as "38400,n,8,1", the DTR and RTS lines, open and close, the
// count of bytes waiting, reading everything waiting, and writing bytes.
//
// COM port numbers map to device paths through a mapping the program supplies from its settings
// ("COM3" -> /dev/ttyUSB0); by default COMn is /dev/ttyS(n-1). Data are byte strings
// (std::string of bytes 0..255). While a port is open the event loop reads what arrives into the
// port's input buffer, so nothing is lost between two polls of the program's timers.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct termios;

namespace platform {

class EventLoop;

enum class StopBits { One, OnePointFive, Two };

struct SerialSettings {
    int baud = 9600;
    char parity = 'n';   // n none, e even, o odd, m mark, s space
    int data_bits = 8;   // 5..8
    StopBits stop_bits = StopBits::One;
    friend bool operator==(const SerialSettings&, const SerialSettings&) = default;
};

struct SerialSettingsParse {
    std::optional<SerialSettings> settings;   // set when the text can be honoured
    std::string error;                        // why not, otherwise
};

// Reads "baud,parity,data bits,stop bits" ("38400,n,8,1", "9600,E,7,1.5"); blanks around the
// pieces are allowed. Refuses what a serial line here cannot do: an empty piece, an unknown
// parity letter, data bits outside 5..8, stop bits other than 1, 1.5 and 2, 1.5 stop bits with
// more than 5 data bits, a baud rate outside 50..4000000.
SerialSettingsParse ParseSerialSettings(std::string_view text);

struct SerialStatus {
    bool ok = true;
    std::string error;   // the port's error text, shown in the program's port-open messages
    explicit operator bool() const { return ok; }
    static SerialStatus Fail(std::string text) { return SerialStatus{false, std::move(text)}; }
};

// COM port number -> device path; an empty path means the port does not exist.
using ComPortPaths = std::function<std::string(int port)>;
std::string DefaultComPortPath(int port);
// The default mapping with the given ports moved elsewhere (from the program's settings).
ComPortPaths ComPortPathsWith(std::map<int, std::string> paths);

// Writes the settings into a terminal description: raw 8-bit-clean line (nothing translated,
// echoed or flow-controlled), character size, parity, stop bits and, when the rate has a
// standard constant, the speed. Returns false when the rate needs the kernel's free-rate
// interface instead (the port does that itself).
bool SetLineSettings(termios& tio, const SerialSettings& s);

// The line speed a terminal descriptor is set to, in baud (diagnostics and tests); -1 if unknown.
int SerialLineSpeed(int fd);

class SerialPort {
public:
    explicit SerialPort(EventLoop& loop, ComPortPaths paths = DefaultComPortPath);
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // The COM port number (1 and up); refused while the port is open.
    SerialStatus SetCommPort(int port);
    int CommPort() const { return port_; }
    std::string DevicePath() const;

    // Line settings; a text that cannot be honoured is refused and the old settings stay. While
    // open, the new settings apply at once.
    SerialStatus SetSettings(std::string_view text);
    const std::string& Settings() const { return settings_text_; }

    SerialStatus SetDTREnable(bool on);
    bool DTREnable() const { return dtr_; }
    SerialStatus SetRTSEnable(bool on);
    bool RTSEnable() const { return rts_; }

    // Opens the port with the settings and lines set so far; the input buffer starts empty.
    SerialStatus Open();
    void Close();
    SerialStatus SetPortOpen(bool open);
    bool PortOpen() const { return fd_ >= 0; }
    // How many times the port has been opened (diagnostics, tests).
    uint64_t Openings() const { return opening_; }

    // Bytes received and not yet read.
    int InBufferCount();
    // The same without looking for bytes the line has brought since the port last read it.
    int BufferedCount() const { return static_cast<int>(in_.size()); }
    // All bytes received so far; they leave the buffer.
    std::string Input();
    // Writes bytes (what the line cannot take at once is sent as it drains).
    SerialStatus Output(std::string_view bytes);
    size_t OutBufferCount() const { return out_.size(); }
    // Bytes read from and written to the line since the port was made (diagnostics, tests).
    uint64_t BytesRead() const { return bytes_read_; }
    uint64_t BytesWritten() const { return bytes_written_; }

    // Whether the loop reads what arrives as it comes (the default). A program that reads the
    // line itself at moments of its own choosing (a reply read when its interval ends) may turn
    // it off: the bytes then wait in the system until that read (InBufferCount, Input), instead
    // of waking the program as each piece comes, and a device gone meanwhile is noticed at that
    // read. Kept across openings.
    void SetReadsWatched(bool on);
    bool ReadsWatched() const { return reads_watched_; }

    // Optional: called from the loop when bytes arrived (only while reads are watched).
    std::function<void()> OnDataArrival;
    // The device went away (a USB adapter unplugged, the far end of a pseudo-terminal closed);
    // the port stays open but reads nothing until it is closed and opened again. Called from the
    // loop, and only while the port is still open from the opening that lost its device.
    std::function<void(const std::string& error)> OnError;

private:
    SerialStatus Apply();
    SerialStatus ApplyLines();
    void ReadAvailable();
    void OnReady(unsigned events);
    bool FlushOut();
    void UpdateWatch();

    EventLoop& loop_;
    ComPortPaths paths_;
    int port_ = 1;
    std::string settings_text_ = "9600,n,8,1";
    SerialSettings settings_;
    bool dtr_ = false;
    bool rts_ = false;
    int fd_ = -1;
    bool reading_ = false;
    bool reads_watched_ = true;
    unsigned watched_ = 0;
    uint64_t opening_ = 0;   // counts the openings, so a late loss report finds its own
    uint64_t bytes_read_ = 0;
    uint64_t bytes_written_ = 0;
    std::string in_;
    std::string out_;
    std::shared_ptr<char> life_ = std::make_shared<char>();
};

}  // namespace platform
