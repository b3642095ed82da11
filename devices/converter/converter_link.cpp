#include "devices/converter/converter_link.h"

#include <string>

#include "core/station_limits.h"
#include "devices/converter/converter_protocol.h"

namespace qvx {

Kv2Link::Kv2Link(KV2UnitSettings& units, platform::UdpSocket& panel_socket, platform::UdpSocket& main_socket)
    : units_(units), panel_socket_(panel_socket), main_socket_(main_socket) {}

bool Kv2Link::Send(platform::UdpSocket& socket, int unit, std::string_view payload) {
    if (payload.empty() || unit < 1 || unit > kKv2UnitCount) return false;
    const std::string frame = BuildKV2Frame(units_, unit, payload, 0);
    // A unit with a malformed DCN number cannot act on anything: nothing goes on the wire.
    if (frame.empty()) return false;
    socket.SetRemote(units_.KV2IPAddress[static_cast<size_t>(unit)], kv2::kCommandPort);
    if (!socket.Send(frame).ok()) return false;
    ++sent_;
    return true;
}

void Kv2Link::SendKV2Command(int unit, std::string_view payload) { (void)Send(panel_socket_, unit, payload); }

void Kv2Link::SendKV2PresetStep(int unit, int step, int preset) {
    // The station-side key lock holds the operators' hands off the unit, not the schedule's: an
    // event that recalls a preset does so on a locked unit too, as the processing amplifiers'
    // actions do.
    if (unit < 1 || unit > kKv2UnitCount) return;
    // A failed send ends the step: the rest of a knob burst is dropped, the next step goes on.
    for (const std::string& payload : Kv2PresetStepPayloads(step, preset))
        if (!Send(main_socket_, unit, payload)) return;
}

}  // namespace qvx
