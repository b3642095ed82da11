// The serial pump: the device server talks to its serial equipment one message at a time per
// COM port. A pass (RunSerialPump) gives every open, idle port the next message of the device it
// serves, or an idle tape deck its next status or time poll; after a write the port's one-shot
// reply timer timeCOM(n) runs for the port's reply interval, and when it expires timeCOM_Timer
// reads what the device sent: a deck's status and time replies go into its cache, router replies
// are dropped (and logged, RouterAnswerLog), a timecode reader's text goes to the reader.
//
// The pump never waits: the byte-by-byte sending of "Utah AVS-1" routers is paced by a timer of
// the port, which stays busy until its last byte is out. Before anything is written to a port,
// whatever the device sent late since the last read is thrown away, so a late reply is never
// taken for the answer to the next message. A router's late answer is read as soon as it has
// stopped coming while the port idles, so the log shows it when it came. A write that fails ends
// the pass.
//
// A device that goes away is noticed and found again. When its line hangs up (a USB adapter
// pulled, a simulator ended) or a write to it fails, the port is closed and opened again on a
// back-off (kFirstReopenMs, doubling up to kLongestReopenMs) until it opens; a tape deck that
// leaves what was written to it unanswered for kStaleTimeMs counts as gone as well (its port is
// opened afresh on the same back-off while it is silent, in case its device was replaced under
// the same name). A deck that is gone is not responding: its cached status and time are dropped,
// so stations get no status and no time (74 FF) rather than what it last said, and commands for
// it are refused; it is back with the first bytes it sends. Whatever waited in a lost device's
// queue is dropped, so no stale command reaches it when it comes back. Both edges are logged.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "device_server/router_answers.h"
#include "platform/serial_port.h"
#include "platform/timer.h"

namespace brindle {

class DeviceServer;

class SerialPump {
public:
    SerialPump(DeviceServer& ds, platform::ComPortPaths paths);
    ~SerialPump();
    SerialPump(const SerialPump&) = delete;
    SerialPump& operator=(const SerialPump&) = delete;

    // The serial port control and the reply timer of COM port n = 1..32.
    platform::SerialPort& comPORT(int n) { return *ports_[Index(n)].port; }
    platform::Timer& timeCOM(int n) { return *ports_[Index(n)].reply_timer; }

    // One pass over the 32 ports (the 1 ms pump timer, and right after a VTR command is queued).
    void RunSerialPump();
    // The reply reader of COM port n.
    void timeCOM_Timer(int n);
    // Whether a pass now would change nothing: every open port is busy, or serves a router with
    // nothing to send and no answer coming in. Until something runs in the loop (a reply timer
    // expires and frees its port, a station queues a take, bytes arrive) the next pass would
    // change nothing either, so the pump timer may rest meanwhile.
    bool PassIdle();
    // Passes run so far (diagnostics, tests).
    uint64_t Passes() const { return passes_; }

    // Whether port n is busy: its reply timer runs, or a paced message is still going out.
    bool Busy(int n);
    // Per port: bytes written, and late bytes thrown away before a write (diagnostics, tests).
    uint64_t BytesWritten(int n) { return ports_[Index(n)].written; }
    uint64_t LateBytesDropped(int n) { return ports_[Index(n)].late_dropped; }
    // Bytes taken from port n so far (replies read and late bytes thrown away).
    uint64_t BytesRead(int n) { return ports_[Index(n)].read; }
    // The same since the port was last opened again after its device went away.
    uint64_t BytesWrittenSinceOpen(int n) { return ports_[Index(n)].written - ports_[Index(n)].written_at_open; }
    uint64_t BytesReadSinceOpen(int n) { return ports_[Index(n)].read - ports_[Index(n)].read_at_open; }
    // Text of a timecode reader not yet taken by the reader (kept to its last 4 KB).
    std::string& TimecodeReaderBuffer(int n) { return ports_[Index(n)].reader_text; }

    // Whether port n's device went away and the port is being opened again (a silent deck's
    // port stays open meanwhile).
    bool DeviceLost(int n) { return ports_[Index(n)].lost; }

    // Pause before each byte of a paced ("Utah AVS-1") message.
    static constexpr int kPacedByteMs = 7;
    // Back-off of the attempts to open a lost device's port again.
    static constexpr int kFirstReopenMs = 1000;
    static constexpr int kLongestReopenMs = 10000;
    static constexpr size_t kReaderBufferLimit = 4096;

private:
    struct Port {
        std::unique_ptr<platform::SerialPort> port;
        std::unique_ptr<platform::Timer> reply_timer;
        std::unique_ptr<platform::Timer> pace_timer;
        std::string paced;   // bytes of a paced message still to go
        uint64_t written = 0;
        uint64_t late_dropped = 0;
        uint64_t read = 0;
        uint64_t written_at_open = 0;
        uint64_t read_at_open = 0;
        std::string reader_text;
        // Loss of the device and the way back.
        bool lost = false;
        int reopen_ms = kFirstReopenMs;      // the next wait before opening again
        std::unique_ptr<platform::Timer> reopen_timer;
        int64_t unanswered_since_ms = -1;    // a deck: the first write since it was last heard
    };
    static size_t Index(int n) { return n >= 1 && n <= 32 ? static_cast<size_t>(n) : 0; }
    // Each false when a write failed (the port is then taken out of service).
    bool ServeVtr(int n);
    bool ServeRouter(int n);
    // Throws away late bytes, writes, counts. A failed write loses the device.
    bool Write(int n, const std::string& bytes);
    void PacedByte(int n);
    void StartReplyTimer(int n);
    std::string Read(int n);
    // What a router sent: read and dropped, and logged.
    void RouterAnswered(int n, const std::string& bytes, bool late);

    // serial_port_loss.cpp: the device of port n went away (`close_port`: its line is dead).
    void LoseDevice(int n, const std::string& why, bool close_port);
    // Bytes came from port n's device.
    void DeviceHeard(int n);
    // A deck's port: whether what was written has gone unanswered too long.
    void CheckSilence(int n);
    void ReopenTimer(int n);
    void StartReopenTimer(int n);
    // Drops what waits in the queue of port n's device, logged with `why`.
    void DropWaiting(int n, const std::string& why);
    std::string DeviceName(int n) const;

    DeviceServer& ds_;
    std::array<Port, 33> ports_;   // 1..32; 0 is a spare for out-of-range numbers
    std::array<RouterAnswerLog, 33> router_answers_;
    bool running_ = false;
    uint64_t passes_ = 0;
};

}  // namespace brindle
