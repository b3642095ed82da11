#include "status_outputs/umd_output.h"

#include "core/number_reading.h"
#include "status_outputs/umd_messages.h"
#include "text/utf8.h"

namespace qvx {

bool UmdMessageEntry::AnyPending() const {
    if (!pending_tally.empty()) return true;
    for (const std::string& l : pending_line)
        if (!l.empty()) return true;
    return false;
}

int UmdPortNumber(const std::string& text) {
    const std::optional<int32_t> n = ValInt32(text);
    return n && *n > 0 && *n <= 65535 ? *n : 0;
}

UmdOutput::UmdOutput(platform::EventLoop& loop, const UmdSettings& settings, const ChannelReadout& channels)
    : loop_(loop), settings_(settings), channels_(channels), main_timer_(loop, 1000, false) {
    main_timer_.OnTimer = [this] { UpdateUmdMessages(); };
    for (int n = 1; n <= kUmdSlots; ++n) {
        auto& socket = sockets_[static_cast<size_t>(n)];
        socket = std::make_unique<platform::TcpSocket>(loop);
        // The displays' answers mean nothing to the station; connects, closes and errors are
        // read from the socket's state by the slot's next tick.
        socket->OnDataArrival = [](const std::string&) {};
        auto& timer = timers_[static_cast<size_t>(n)];
        timer = std::make_unique<platform::Timer>(loop, kUmdClosedTickMs, false);
        timer->OnTimer = [this, n] { timeUMD_Timer(n); };
    }
}

UmdOutput::~UmdOutput() { Stop(); }

void UmdOutput::Start() {
    main_timer_.SetEnabled(true);
    for (int n = 1; n <= kUmdSlots; ++n) timeUMD(n).SetEnabled(true);
}

void UmdOutput::Stop() {
    main_timer_.SetEnabled(false);
    for (int n = 1; n <= kUmdSlots; ++n) {
        timeUMD(n).SetEnabled(false);
        wsUMD(n).Close();
    }
}

UmdMessageEntry& UmdOutput::Entry(int channel, int display) {
    return UmdMessages[static_cast<size_t>(channel)][static_cast<size_t>(display)];
}

const UmdMessageEntry& UmdOutput::Messages(int channel, int display) const {
    return UmdMessages[static_cast<size_t>(channel)][static_cast<size_t>(display)];
}

namespace {

// A new text for one entry: it waits unless the display already shows it (then whatever older
// text waited is dropped, since the display would otherwise be set back to it).
void Offer(const std::string& text, const std::string& sent, std::string& pending) {
    if (text == sent) pending.clear();
    else pending = text;
}

}  // namespace

void UmdOutput::UpdateUmdMessages() {
    for (int c = 0; c < kServerChannelCount; ++c) {
        const ChannelView channel = channels_.View(c);
        for (int j = 1; j <= kUmdDisplays; ++j) {
            const UmdDisplaySettings& d = settings_.At(c, j);
            if (Trim(d.IPAddress).empty()) continue;
            UmdMessageEntry& e = Entry(c, j);
            if (d.VirtualGPI >= 1 && d.TallyType >= 1)
                Offer(BuildUmdTallyMessage(d, channel), e.sent_tally, e.pending_tally);
            if (Trim(d.Address).empty()) continue;
            // A protocol the station does not know gets no lines: their width is unknown.
            const int width = UmdTextWidth(d.Protocol);
            if (width == 0) continue;
            for (int n = 1; n <= 3; ++n) {
                const auto i = static_cast<size_t>(n - 1);
                if (d.Line[i] < 1) continue;
                Offer(BuildUmdLineMessage(d, channel, n, width), e.sent_line[i], e.pending_line[i]);
            }
        }
    }
}

template <class Wanted>
UmdOutput::Found UmdOutput::Search(int slot, Wanted wanted) const {
    int c = last_channel_[static_cast<size_t>(slot)];
    for (int k = 0; k < kServerChannelCount; ++k) {
        c = c + 1 >= kServerChannelCount ? 0 : c + 1;
        for (int j = 1; j <= kUmdDisplays; ++j) {
            const UmdDisplaySettings& d = settings_.At(c, j);
            if (d.NetworkCard != slot) continue;
            if (wanted(d, Messages(c, j))) return {c, j};
        }
    }
    return {};
}

void UmdOutput::SetTick(int slot, int ms) {
    if (timeUMD(slot).Interval() != ms) timeUMD(slot).SetInterval(ms);
}

void UmdOutput::timeUMD_Timer(int slot) {
    platform::TcpSocket& socket = wsUMD(slot);
    switch (socket.State()) {
        case platform::TcpState::Closed: ConnectNext(slot); return;
        case platform::TcpState::Connecting:
            // Not answered within the limit: the display's texts stay pending, and the slot goes
            // on to the next display (the search starts after this one's channel).
            if (loop_.NowMs() - connect_began_ms_[static_cast<size_t>(slot)] >= kUmdConnectLimitMs) {
                socket.Close();
                SetTick(slot, kUmdClosedTickMs);
            }
            return;
        case platform::TcpState::Connected: ServeConnected(slot); return;
        default:
            // Refused, dropped by the display, or failed: closed now, tried again next tick.
            socket.Close();
            SetTick(slot, kUmdClosedTickMs);
            return;
    }
}

void UmdOutput::ConnectNext(int slot) {
    SetTick(slot, kUmdClosedTickMs);
    const Found f = Search(slot, [](const UmdDisplaySettings& d, const UmdMessageEntry& e) {
        return !Trim(d.IPAddress).empty() && UmdPortNumber(d.TCPPort) > 0 && e.AnyPending();
    });
    if (f.channel < 0) return;
    const UmdDisplaySettings& d = settings_.At(f.channel, f.display);
    last_channel_[static_cast<size_t>(slot)] = f.channel;
    platform::TcpSocket& socket = wsUMD(slot);
    socket.SetRemote(std::string(Trim(d.IPAddress)), UmdPortNumber(d.TCPPort));
    connect_began_ms_[static_cast<size_t>(slot)] = loop_.NowMs();
    (void)socket.Connect();   // a bad address leaves the socket closed: the next tick moves on
}

void UmdOutput::ServeConnected(int slot) {
    platform::TcpSocket& socket = wsUMD(slot);
    SetTick(slot, kUmdConnectedTickMs);
    const std::string remote(Trim(socket.RemoteHost()));
    const Found f = Search(slot, [&remote](const UmdDisplaySettings& d, const UmdMessageEntry& e) {
        return Trim(d.IPAddress) == remote && e.AnyPending();
    });
    if (f.channel >= 0) {
        UmdMessageEntry& e = Entry(f.channel, f.display);
        std::string* pending = &e.pending_tally;
        std::string* sent = &e.sent_tally;
        for (size_t i = 0; pending->empty() && i < 3; ++i) {
            pending = &e.pending_line[i];
            sent = &e.sent_line[i];
        }
        last_channel_[static_cast<size_t>(slot)] = f.channel;
        // Sent only when the connection took it; otherwise it waits for the next connection.
        if (socket.Send(*pending).ok()) {
            *sent = std::move(*pending);
            pending->clear();
        }
        return;
    }
    // Nothing waits for this address: make way for another address of the slot, if there is one.
    bool other = false;
    for (int c = 0; c < kServerChannelCount && !other; ++c) {
        for (int j = 1; j <= kUmdDisplays && !other; ++j) {
            const UmdDisplaySettings& d = settings_.At(c, j);
            const std::string_view address = Trim(d.IPAddress);
            other = d.NetworkCard == slot && !address.empty() && address != remote;
        }
    }
    if (other) socket.Close();
}

}  // namespace qvx
