#include "device_server/serial_pump.h"

#include "core/device_link_protocol.h"
#include "device_server/device_server.h"
#include "device_server/timecode_reader.h"
#include "platform/event_loop.h"

namespace brindle {

SerialPump::SerialPump(DeviceServer& ds, platform::ComPortPaths paths) : ds_(ds) {
    for (size_t i = 0; i < ports_.size(); ++i) {
        Port& p = ports_[i];
        p.port = std::make_unique<platform::SerialPort>(ds.loop(), paths);
        // Every reply timer starts running with 15 ms, so each port is first looked at once.
        p.reply_timer = std::make_unique<platform::Timer>(ds.loop(), 15, i != 0);
        p.pace_timer = std::make_unique<platform::Timer>(ds.loop(), kPacedByteMs, false);
        p.reopen_timer = std::make_unique<platform::Timer>(ds.loop(), kFirstReopenMs, false);
        if (i == 0) continue;
        const int n = static_cast<int>(i);
        p.port->SetCommPort(n);
        p.reply_timer->OnTimer = [this, n] { timeCOM_Timer(n); };
        p.pace_timer->OnTimer = [this, n] { PacedByte(n); };
        p.reopen_timer->OnTimer = [this, n] { ReopenTimer(n); };
        // The line hung up: the device is gone until its port opens again.
        p.port->OnError = [this, n](const std::string& error) { LoseDevice(n, error, true); };
    }
}

SerialPump::~SerialPump() = default;

bool SerialPump::Busy(int n) {
    Port& p = ports_[Index(n)];
    return p.reply_timer->Enabled() || !p.paced.empty();
}

void SerialPump::RunSerialPump() {
    if (running_) return;
    running_ = true;
    ++passes_;
    for (int n = 1; n <= kComPorts; ++n) {
        if (!comPORT(n).PortOpen() || Busy(n)) continue;
        bool written = true;
        switch (ds_.InForce().ComPorts[static_cast<size_t>(n)].DeviceType) {
            case kDeviceTypeVtr: written = ServeVtr(n); break;
            case kDeviceTypeRouter: written = ServeRouter(n); break;
            case kDeviceTypeTimecodeReader: StartReplyTimer(n); break;
            default: break;
        }
        // A failed write ends the pass. The failing port has been closed and waits for its
        // device, so the ports after it lose one pass, once, and the next pass starts at port 1.
        if (!written) break;
    }
    running_ = false;
}

bool SerialPump::PassIdle() {
    for (int n = 1; n <= kComPorts; ++n) {
        if (!comPORT(n).PortOpen() || Busy(n)) continue;
        const ComPortSettings& s = ds_.InForce().ComPorts[static_cast<size_t>(n)];
        switch (s.DeviceType) {
            // A free deck's port takes its next command or poll, or spends a pass of its hold-off;
            // a free reader's port is looked at again.
            case kDeviceTypeVtr:
            case kDeviceTypeTimecodeReader: return false;
            case kDeviceTypeRouter:
                if (!ds_.RouterQueue(s.DeviceId).Empty() || comPORT(n).BufferedCount() > 0 ||
                    router_answers_[Index(n)].Watching())
                    return false;
                break;
            default: break;
        }
    }
    return true;
}

bool SerialPump::ServeVtr(int n) {
    const int id = ds_.InForce().ComPorts[static_cast<size_t>(n)].DeviceId;
    CommandQueue& q = ds_.VTRQueue(id);
    VTRCache& cache = ds_.VTRCaches(id);
    q.CloseUp();
    const std::string head = q.TakeHead();
    if (!head.empty()) {
        if (!Write(n, head)) return false;
        StartReplyTimer(n);
        return true;
    }
    if (cache.PollHoldOff >= 1) {
        --cache.PollHoldOff;
        return true;
    }
    if (cache.TimePollNext) {
        cache.TimePollNext = false;
        if (!Write(n, std::string(qvx::kTimeSenseRequest))) return false;
        const int64_t gap = cache.LastReplyAtMs - cache.TimeRequestAtMs;
        if (gap > kStaleTimeMs || gap < -kStaleTimeMs) cache.TimeReply.clear();
        cache.TimeRequestAtMs = ds_.NowMs();
    } else {
        cache.TimePollNext = true;
        if (!Write(n, std::string(qvx::kStatusSensePoll))) return false;
    }
    StartReplyTimer(n);
    return true;
}

bool SerialPump::ServeRouter(int n) {
    const ComPortSettings& s = ds_.InForce().ComPorts[static_cast<size_t>(n)];
    CommandQueue& q = ds_.RouterQueue(s.DeviceId);
    q.CloseUp();
    std::string head = q.TakeHead();
    // An answer that came after the reply read is read as soon as it has stopped coming while the
    // port idles, and before anything new goes out: logged as late, never mixed into the next
    // message's answer, and never holding up a take. An idle port's count is what the loop has
    // read from the line as its bytes came (a read of its own every millisecond would find
    // nothing the loop had not); before anything goes out, the line itself is read.
    const int waiting = head.empty() ? comPORT(n).BufferedCount() : comPORT(n).InBufferCount();
    if (head.empty()) {
        if (router_answers_[Index(n)].Settled(waiting)) RouterAnswered(n, Read(n), true);
        return true;
    }
    if (waiting > 0) RouterAnswered(n, Read(n), true);
    if (s.Protocol == kProtocolUtahAvs1) {
        // This router takes one byte at a time, each after a pause: the port stays busy until
        // the last byte is out, then its reply timer runs.
        Port& p = ports_[static_cast<size_t>(n)];
        p.paced = std::move(head);
        p.pace_timer->SetEnabled(false);
        p.pace_timer->SetEnabled(true);
        return true;
    }
    if (!Write(n, head)) return false;
    StartReplyTimer(n);
    return true;
}

void SerialPump::PacedByte(int n) {
    Port& p = ports_[Index(n)];
    if (p.paced.empty()) {
        p.pace_timer->SetEnabled(false);
        return;
    }
    if (!Write(n, p.paced.substr(0, 1))) return;   // the device is gone, and its message with it
    p.paced.erase(0, 1);
    if (p.paced.empty()) {
        p.pace_timer->SetEnabled(false);
        StartReplyTimer(n);
    }
}

bool SerialPump::Write(int n, const std::string& bytes) {
    Port& p = ports_[Index(n)];
    platform::SerialPort& port = *p.port;
    // A reply that came after its read belongs to an earlier message: never let it pass for the
    // answer to this one.
    if (port.InBufferCount() > 0) p.late_dropped += Read(n).size();
    const platform::SerialStatus st = port.Output(bytes);
    if (!st) {
        LoseDevice(n, st.error, true);
        return false;
    }
    p.written += bytes.size();
    if (p.unanswered_since_ms < 0) p.unanswered_since_ms = ds_.NowMs();
    return true;
}

std::string SerialPump::Read(int n) {
    Port& p = ports_[Index(n)];
    std::string bytes = p.port->Input();
    p.read += bytes.size();
    if (!bytes.empty()) DeviceHeard(n);
    return bytes;
}

void SerialPump::RouterAnswered(int n, const std::string& bytes, bool late) {
    const ComPortSettings& s = ds_.InForce().ComPorts[Index(n)];
    if (late) ports_[Index(n)].late_dropped += bytes.size();
    const std::string who = "Router " + std::to_string(s.DeviceId) + " (Com port " + std::to_string(n) + ")";
    for (const RouterAnswerLog::Line& line : router_answers_[Index(n)].Read(who, s.Protocol, bytes, late, ds_.NowMs())) {
        if (line.notice) ds_.Notice(line.text);
        else ds_.WriteDeviceServerLog(line.text);
    }
}

void SerialPump::StartReplyTimer(int n) {
    platform::Timer& t = timeCOM(n);
    t.SetEnabled(false);
    t.SetEnabled(true);
}

void SerialPump::timeCOM_Timer(int n) {
    platform::Timer& timer = timeCOM(n);
    platform::SerialPort& port = comPORT(n);
    const ComPortSettings& s = ds_.InForce().ComPorts[Index(n)];
    switch (s.DeviceType) {
        case kDeviceTypeVtr: {
            if (!port.PortOpen()) break;
            if (port.InBufferCount() < 2) {
                CheckSilence(n);
                break;
            }
            const std::string r = Read(n);
            if (s.Protocol != 1) break;
            bool keep_reading = false;
            for (const std::string& block : SplitVtrBlocks(r))
                keep_reading = AcceptVtrReply(ds_.VTRCaches(s.DeviceId), block, ds_.NowMs()) ==
                               VtrReplyEffect::KeepReading;
            // A last block 74 20: the timer runs on and the port is read again after its interval.
            if (keep_reading) return;
            break;
        }
        case kDeviceTypeRouter:
            if (port.PortOpen() && port.InBufferCount() >= 2) RouterAnswered(n, Read(n), false);
            break;
        case kDeviceTypeTimecodeReader: {
            if (!port.PortOpen() || port.InBufferCount() < 10) break;
            const std::string text = Read(n);
            if (s.Protocol != 1) break;
            std::string& buffer = ports_[Index(n)].reader_text;
            buffer += text;
            if (buffer.size() > kReaderBufferLimit) buffer.erase(0, buffer.size() - kReaderBufferLimit);
            ds_.timecode_reader().ParseTimecodeReaderLine(n);
            break;
        }
        default: break;
    }
    timer.SetEnabled(false);
}

}  // namespace brindle
