// The serial pump's side of a device that goes away and comes back: a line that hangs up or
// refuses a write, a deck that stops answering, the port opened again on a back-off, and the two
// edges logged. Kept apart from the pump's passes and reply reading, which only report here.
#include <algorithm>

#include "device_server/device_server.h"
#include "device_server/serial_pump.h"
#include "platform/event_loop.h"

namespace brindle {

std::string SerialPump::DeviceName(int n) const {
    const ComPortSettings& s = ds_.InForce().ComPorts[Index(n)];
    const std::string port = "Com port " + std::to_string(n);
    switch (s.DeviceType) {
        case kDeviceTypeVtr: return "VTR " + std::to_string(s.DeviceId) + " on " + port;
        case kDeviceTypeRouter: return "Router " + std::to_string(s.DeviceId) + " on " + port;
        case kDeviceTypeTimecodeReader: return "Timecode reader on " + port;
        default: return port;
    }
}

void SerialPump::LoseDevice(int n, const std::string& why, bool close_port) {
    if (Index(n) == 0) return;
    Port& p = ports_[Index(n)];
    if (close_port) {
        // Nothing more goes to a dead line: what was in flight or half written is lost with it.
        p.port->Close();
        p.reply_timer->SetEnabled(false);
        p.pace_timer->SetEnabled(false);
        p.paced.clear();
    }
    p.unanswered_since_ms = -1;
    const bool was_lost = p.lost;
    p.lost = true;
    // A line that has just gone dead is looked for again soon, however long a silent deck had
    // been waited for: its device is most likely being replaced.
    if (close_port || !was_lost) {
        p.reopen_ms = kFirstReopenMs;
        StartReopenTimer(n);
    }
    if (was_lost) return;

    const ComPortSettings& s = ds_.InForce().ComPorts[Index(n)];
    if (s.DeviceType == kDeviceTypeVtr) {
        // Stations get no status and no time of a deck that is not there, never what it said last.
        VTRCache& cache = ds_.VTRCaches(s.DeviceId);
        cache.NotResponding = true;
        cache.StatusReply.clear();
        cache.TimeReply.clear();
        ds_.Notice(DeviceName(n) + " is not responding (" + why + "); its port is opened again until the deck answers.");
    } else {
        if (s.DeviceType == kDeviceTypeTimecodeReader) p.reader_text.clear();
        ds_.Notice(DeviceName(n) + " went away (" + why + "); its port is opened again until the device is back.");
    }
    DropWaiting(n, "the device went away");
}

void SerialPump::DeviceHeard(int n) {
    Port& p = ports_[Index(n)];
    p.unanswered_since_ms = -1;
    if (!p.lost) return;
    const ComPortSettings& s = ds_.InForce().ComPorts[Index(n)];
    // Other devices are back as soon as their port opens; a deck when it speaks.
    if (s.DeviceType != kDeviceTypeVtr) return;
    p.lost = false;
    p.reopen_timer->SetEnabled(false);
    p.reopen_ms = kFirstReopenMs;
    ds_.VTRCaches(s.DeviceId).NotResponding = false;
    ds_.Notice(DeviceName(n) + " is answering again.");
}

void SerialPump::CheckSilence(int n) {
    Port& p = ports_[Index(n)];
    if (p.lost || p.unanswered_since_ms < 0) return;
    if (ds_.NowMs() - p.unanswered_since_ms <= kStaleTimeMs) return;
    LoseDevice(n, "no answer for " + std::to_string(kStaleTimeMs / 1000) + " s", false);
}

void SerialPump::StartReopenTimer(int n) {
    platform::Timer& t = *ports_[Index(n)].reopen_timer;
    t.SetEnabled(false);
    t.SetInterval(ports_[Index(n)].reopen_ms);
    t.SetEnabled(true);
}

void SerialPump::ReopenTimer(int n) {
    Port& p = ports_[Index(n)];
    p.reopen_timer->SetEnabled(false);
    if (!p.lost) return;
    platform::SerialPort& port = *p.port;
    const bool was_open = port.PortOpen();
    if (was_open) {
        // A deck that stays silent behind an open port: open it afresh, in case its device was
        // replaced under the same name. Bytes that came meanwhile mean it is there after all.
        if (port.InBufferCount() > 0) {
            p.late_dropped += Read(n).size();
            if (!p.lost) return;
        }
        port.Close();
        p.reply_timer->SetEnabled(false);
        p.pace_timer->SetEnabled(false);
        p.paced.clear();
    }
    const platform::SerialStatus opened = port.Open();
    p.reopen_ms = std::min(p.reopen_ms * 2, kLongestReopenMs);
    if (!opened) {
        StartReopenTimer(n);
        return;
    }
    p.unanswered_since_ms = -1;
    p.written_at_open = p.written;
    p.read_at_open = p.read;
    // What was queued while the port was closed (the test window's buttons) is as stale as what
    // waited when the device went.
    if (!was_open) DropWaiting(n, "queued while its port was closed");
    const ComPortSettings& s = ds_.InForce().ComPorts[Index(n)];
    if (s.DeviceType != kDeviceTypeVtr) {
        p.lost = false;
        p.reopen_ms = kFirstReopenMs;
        ds_.Notice(DeviceName(n) + " is back: its port opened again.");
        return;
    }
    if (!was_open)
        ds_.WriteDeviceServerLog("Com port " + std::to_string(n) + " opened again; waiting for VTR " +
                                 std::to_string(s.DeviceId) + " to answer.");
    StartReopenTimer(n);
}

void SerialPump::DropWaiting(int n, const std::string& why) {
    const ComPortSettings& s = ds_.InForce().ComPorts[Index(n)];
    CommandQueue* queue = s.DeviceType == kDeviceTypeVtr      ? &ds_.VTRQueue(s.DeviceId)
                          : s.DeviceType == kDeviceTypeRouter ? &ds_.RouterQueue(s.DeviceId)
                                                              : nullptr;
    if (queue == nullptr) return;
    const int dropped = queue->Clear();
    if (dropped > 0)
        ds_.WriteDeviceServerLog(DeviceName(n) + ": " + std::to_string(dropped) +
                                 (dropped == 1 ? " waiting command" : " waiting commands") + " dropped (" + why + ").");
}

}  // namespace brindle
