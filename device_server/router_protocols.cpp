/*
 * Turns a station's take into router bytes: the protocol position selects a table row, and the
 * row's builder runs once, or once per selected level if its form asks for that. The result
 * carries the bytes and a flag for an absent builder. The other functions answer lookups about
 * configured devices: which protocol one uses and how long its port rests after a write.
 */
#include "device_server/router_protocols.h"

#include <cstdio>

#include "device_server/device_server_log.h"
#include "device_server/device_server_settings.h"
#include "device_server/router_take_builders.h"

namespace brindle {

std::string_view RouterProtocolName(int position) {
    const RouterTakeRow* row = FindRouterTakeRow(kRouterTakeTable, position);
    return row ? row->name : std::string_view{};
}

const RouterTakeRow* FindRouterTakeRow(const RouterTakeTable& table, int position) {
    // The range check comes before the subtraction, because position 0 would turn into a huge
    // unsigned index. Position 21 gives index 20, the last row.
    if (position < 1 || position > kRouterProtocols) return nullptr;
    return &table[static_cast<size_t>(position - 1)];
}

TranslatedTake TranslateRouterTake(int position, std::string_view take, const RouterTakeTable& table,
                                   const DeviceServerLog& log) {
    TranslatedTake t;
    const RouterTakeRow* row = FindRouterTakeRow(table, position);
    // 0, 6 "ZVK", 21 "Ross NK" and unknown positions send nothing.
    if (row && row->form != RouterTakeForm::NoTake) {
        if (!row->build) {
            t.builder_missing = true;
        } else if (TakePerLevel(row->form)) {
            // Levels count from 1 in the take but from 0 for the builder: with levels 1 and 3
            // selected it is called with 0 and 2, and the two messages are joined in that order.
            for (int level = 1; level <= 8; ++level)
                if (LevelSelected(take, level)) t.bytes += row->build(take, row->form, level - 1, nullptr);
        } else {
            t.bytes = row->build(take, row->form, 0, nullptr);
        }
    }
    if (t.builder_missing) {
        log.WriteDeviceServerLog("Router take not sent: protocol " + std::to_string(position) + " \"" +
                                 std::string(RouterProtocolName(position)) + "\" is not built into this device server.");
    } else if (position == kProtocolTarsel && !t.bytes.empty()) {
        log.WriteDeviceServerLog("Tarsel Router: " + t.bytes);
    }
    return t;
}

int16_t FindDeviceProtocol(const DeviceServerSettings& s, int type, int id) {
    // Both lists are searched from index 1; entry 0 is not looked at.
    for (int n = 1; n <= kComPorts; ++n) {
        const ComPortSettings& p = s.ComPorts[static_cast<size_t>(n)];
        if (p.Enabled && p.DeviceType == type && p.DeviceId == id) return p.Protocol;
    }
    for (int n = 1; n <= kNetworkDevices; ++n) {
        const NetworkDeviceSettings& d = s.NetworkDevices[static_cast<size_t>(n)];
        if (d.Enabled && d.DeviceType == type && d.DeviceId == id) return d.Protocol;
    }
    return 0;
}

std::string FormatHex4(int value) {
    char buf[8];
    // The mask keeps the low 16 bits, so -1 gives FFFF instead of eight digits. The GVG index form
    // relies on this for take number 0.
    std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(value) & 0xffffu);
    return buf;
}

int ReplyIntervalMs(int device_type, int protocol) {
    switch (device_type) {
        case kDeviceTypeVtr: return 30;
        case kDeviceTypeTimecodeReader: return 15;
        case kDeviceTypeRouter:
            switch (protocol) {
                case kProtocolImage: return 500;
                case kProtocolUtah: return 1500;
                case kProtocolBts: return 1000;
                case kProtocolVideoQuip:
                case kProtocolEvertz: return 1000;
                case kProtocolUtahZeroBased:
                case kProtocolUtahAvs1: return 500;
                default: return 250;
            }
        default: return 15;
    }
}

}  // namespace brindle
