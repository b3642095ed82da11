/*
 * Keeps one converter's display connection alive and turns its reads into change events. Start
 * opens the socket and arms the silence timer; each read rearms it and passes through reader_ to
 * display_, which finds what changed. A close, an error or silence leads to Lost, whose retry
 * timer calls Start again while wanted_ holds.
 */
#include "devices/converter/converter_stream.h"

#include <memory>

namespace qvx {

Kv2DisplayStream::Kv2DisplayStream(platform::EventLoop& loop, DeviceEvents& events)
    : socket_(loop), retry_(loop, kKv2ReconnectMs, false), silence_(loop, kKv2SilenceMs, false), events_(events) {
    socket_.OnConnect = [this] {
        ++connections_;
        socket_.Send(std::string(1, '\0'));
    };
    socket_.OnDataArrival = [this](const std::string& bytes) {
        silence_.Restart();
        Frame(reader_.Read(bytes));
    };
    silence_.OnTimer = [this] {
        silence_.SetEnabled(false);
        if (wanted_) Lost();
    };
    socket_.OnClose = [this] { Lost(); };
    socket_.OnError = [this](const platform::SocketStatus&) { Lost(); };
    retry_.OnTimer = [this] {
        retry_.SetEnabled(false);
        if (wanted_) Start();
    };
}

Kv2DisplayStream::~Kv2DisplayStream() {
    retry_.SetEnabled(false);
    silence_.SetEnabled(false);
    socket_.Close();
}

void Kv2DisplayStream::Frame(const std::string& frame) {
    // display_ outlives a reconnect, so a returning unit with an unchanged picture raises nothing.
    const Kv2DisplayState::Changes c = display_.Apply(frame);
    DeviceChange what = DeviceChange::None;
    for (int n = 1; n <= kv2::kDisplayLines; ++n)
        if (c.line[static_cast<size_t>(n)]) what = what | DisplayRowChange(n);
    if (c.lamps) what = what | DeviceChange::Lamps;
    if (what != DeviceChange::None) events_.Raise(kDeviceKindConverter, unit_, what);
}

void Kv2DisplayStream::Connect(int unit, const std::string& host, int port) {
    // Closing first stops the old unit's timers before unit_ changes.
    Close();
    unit_ = unit;
    host_ = host;
    port_ = port;
    wanted_ = true;
    Start();
}

void Kv2DisplayStream::Close() {
    // Cleared before the socket closes, so that a Lost call from then on cannot arm the retry
    // timer.
    wanted_ = false;
    retry_.SetEnabled(false);
    silence_.SetEnabled(false);
    socket_.Close();
    reader_.Reset();
}

void Kv2DisplayStream::Start() {
    socket_.Close();
    // A cut read kept from the old connection must not be joined to the first read of the new one.
    reader_.Reset();
    // An address that cannot even be tried stays untried; a refusal comes later, as OnError.
    if (!socket_.Connect(host_, port_).ok()) {
        wanted_ = false;
        silence_.SetEnabled(false);
        return;
    }
    silence_.Restart();
}

void Kv2DisplayStream::Lost() {
    silence_.SetEnabled(false);
    socket_.Close();
    reader_.Reset();
    if (wanted_) retry_.Restart();
}

}  // namespace qvx
