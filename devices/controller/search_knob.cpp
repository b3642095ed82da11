#include "devices/controller/search_knob.h"

#include "core/settings.h"
#include "devices/controller/search_knob_messages.h"
#include "platform/serial_port.h"

namespace qvx {

namespace {

constexpr int kPollIntervalMs = 50;
constexpr int kDebounceMs = 1000;
// The longest rest (a whole number of ticks): what the activity watch could miss is looked at
// once a minute all the same.
constexpr int64_t kPollRestMs = 60 * 1000;

bool OnlyBlanks(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

}  // namespace

SearchKnobController::SearchKnobController(platform::EventLoop& loop, platform::SerialPort& port,
                                           const GeneralSettings& general, SearchKnobSite& site)
    : port_(port), general_(general), site_(site), loop_(loop), poll_(loop, kPollIntervalMs), debounce_(loop, kDebounceMs),
      ticker_(poll_, *this) {
    poll_.OnTimer = [this] { Tick(); };
    debounce_.OnTimer = [this] { debounce_.SetEnabled(false); };
}

bool SearchKnobController::InUse() const { return SearchKnobInUse(general_); }

void SearchKnobController::StartPoll() {
    if (poll_.Enabled()) return;
    grid_ms_ = loop_.NowMs();
    ticker_.ArmFor(grid_ms_ + kPollIntervalMs);
    poll_.SetEnabled(true);
}

void SearchKnobController::Tick() {
    const int64_t now = loop_.NowMs();
    // A tick that came a whole interval late (a stalled program) starts the grid afresh, as a
    // periodic timer skips the ticks it missed.
    grid_ms_ = now - ticker_.ArmedFor() >= kPollIntervalMs ? now : ticker_.ArmedFor();
    ticker_.StopResting();
    // The next tick of the grid, unless this one leaves nothing to do.
    ticker_.ArmFor(grid_ms_ + kPollIntervalMs);
    Poll();
    // Then the poll rests, armed for the tick that ends the rest, and is woken for the tick of
    // its grid it would have taken by anything that runs in the loop.
    if (poll_.Enabled() && ticker_.CanRest() && TickChangesNothing()) {
        const platform::TickGrid grid{grid_ms_, kPollIntervalMs, now};
        ticker_.Rest(grid, grid.StepFrom(loop_.NowMs() + kPollRestMs));
    }
}

bool SearchKnobController::TickChangesNothing() const {
    if (port_.PortOpen() && static_cast<size_t>(port_.BufferedCount()) + HeldMarker().size() >= 2) return false;
    if (!InUse()) return true;
    for (const std::string& line : queue_)
        if (!OnlyBlanks(line)) return false;
    const std::string text = RefreshText();
    return text.empty() || SearchKnobDisplayLine(text) == state_.LastDisplay;
}

void SearchKnobController::Send(const std::string& bytes) {
    if (port_.PortOpen()) (void)port_.Output(bytes);
}

std::string_view SearchKnobController::HeldMarker() const {
    // A marker held from an earlier opening of the port belongs to no message of this one.
    return held_opening_ == port_.Openings() ? std::string_view(held_) : std::string_view();
}

void SearchKnobController::Poll() {
    UpdateSearchKnobDisplay("");
    if (!port_.PortOpen()) return;
    // A marker that ended the last read is the first byte of a message whose data byte is the
    // first of this read: with it, one byte waiting makes a message.
    const std::string held(HeldMarker());
    if (static_cast<size_t>(port_.InBufferCount()) + held.size() < 2) return;
    std::string read = held + port_.Input();
    held_.clear();
    // A controller the station does not use (switched off, or its port failed for the run) drives
    // nothing, whatever port is open: what it sent is dropped, not run when it is used again.
    if (!InUse()) return;
    // A read that ends with a marker was cut by the tick between a message's two bytes: the
    // marker waits for the next read, where its data byte comes first.
    if (IsSearchKnobMarker(read.back())) {
        held_ = read.substr(read.size() - 1);
        held_opening_ = port_.Openings();
        read.pop_back();
    }
    for (const SearchKnobReadMessage& m : SearchKnobMessagesOfRead(read)) HandleMessage(m.marker, m.data);
}

void SearchKnobController::HandleMessage(uint8_t marker, int data) {
    // A data byte is 0..127: a byte with the top bit set (a marker or line noise in the data's
    // place) makes no message, so the jog position never leaves 1..80.
    if (data < 0 || data > 127) return;
    const int kind = state_.DeviceKind;
    const int device = state_.Device;
    switch (marker) {
    case kSearchKnobKeyMarker:
        HandleKey(data);
        return;
    case kSearchKnobJogMarker:
        if (data <= 64) {
            state_.JogPosition = static_cast<int16_t>(state_.JogPosition + 2 * data);
            if (state_.JogPosition > 80) state_.JogPosition = 1;
            site_.RunWheel(kind, device, true, data);
        } else {
            state_.JogPosition = static_cast<int16_t>(state_.JogPosition - 2 * (128 - data));
            if (state_.JogPosition < 1) state_.JogPosition = 80;
            site_.RunWheel(kind, device, true, data - 128);
        }
        return;
    case kSearchKnobShuttleMarker: {
        const int position = SearchKnobShuttlePosition(general_.SearchKnobType, data);
        if (position != 0) site_.RunWheel(kind, device, false, position);
        return;
    }
    default:
        return;
    }
}

void SearchKnobController::HandleKey(int code) {
    const SearchKnobKeyCode key = DecodeSearchKnobKey(code);
    const int kind = state_.DeviceKind;
    const int device = state_.Device;
    switch (key.kind) {
    case SearchKnobKeyCode::Kind::Press:
        state_.LastKey = static_cast<int16_t>(key.key_index);
        debounce_.Restart();
        site_.RunKey(kind, device, key.key_index);
        return;
    case SearchKnobKeyCode::Kind::Repeat:
        if (state_.LastKey == key.key_index && debounce_.Enabled()) return;
        state_.LastKey = static_cast<int16_t>(key.key_index);
        site_.RunKey(kind, device, key.key_index);
        return;
    case SearchKnobKeyCode::Kind::JogPlusOne:
        site_.RunWheel(kind, device, true, 1);
        return;
    case SearchKnobKeyCode::Kind::ShuttleCentre:
        site_.RunWheel(kind, device, false, 1);
        return;
    case SearchKnobKeyCode::Kind::Ignored:
        return;
    }
}

void SearchKnobController::UpdateSearchKnobDisplay(std::string_view line) {
    if (!InUse()) return;
    if (!line.empty()) {
        for (int slot = 1; slot <= 5; ++slot) {
            if (queue_[slot].empty()) {
                queue_[slot] = std::string(line);
                break;
            }
        }
    }
    for (int n = 0; n < 5 && OnlyBlanks(queue_[0]); ++n) {
        for (int slot = 0; slot < 5; ++slot) queue_[slot] = std::move(queue_[slot + 1]);
        queue_[5].clear();
    }
    if (!OnlyBlanks(queue_[0])) {
        Send(queue_[0]);
        queue_[0].clear();
        return;
    }
    const std::string text = RefreshText();
    if (text.empty()) return;
    const std::string refresh = SearchKnobDisplayLine(text);
    if (refresh == state_.LastDisplay) return;
    Send(refresh);
    state_.LastDisplay = refresh;
}

std::string SearchKnobController::RefreshText() const {
    const int device = state_.Device;
    switch (state_.DeviceKind) {
    case kActiveDeviceChannel:
        if (state_.ServerTimecodeMode) return SearchKnobTimecodeForm(site_.ChannelTimecodeText(device));
        return SearchKnobServerLabelForm(site_.ChannelLabel(device), site_.ChannelTimecodeText(device));
    case kActiveDeviceVtr:
        if (state_.VtrTimecodeMode) return SearchKnobTimecodeForm(site_.VtrTimecodeText(device));
        return SearchKnobLabelForm(site_.VtrLabel(device));
    case kActiveDeviceProcAmpKind:
        return SearchKnobLabelForm(site_.ProcLabel(device));
    default:
        return "";
    }
}

void SearchKnobController::ReleaseSearchKnob() {
    if (!InUse()) return;
    state_.DeviceKind = 0;
    state_.Device = 0;
    Send(SearchKnobDisplayLine(kSearchKnobIdleText));
}

}  // namespace qvx
