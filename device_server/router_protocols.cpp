#include "device_server/router_protocols.h"

#include <cstdio>

#include "device_server/device_server_log.h"
#include "device_server/device_server_settings.h"

namespace brindle {

std::string_view RouterProtocolName(int position) {
    static constexpr std::array<std::string_view, kRouterProtocols> kNames = {
        "Tarsel (Movrin)", "Image", "Utah", "ProBel (Matrix 1)", "Sony", "ZVK", "GVG 7000", "BTS",
        "PESA 4 Level", "PESA 6 Level", "ES Bus", "NVision", "ProBel (Matrix 0)", "VideoQuip S-103",
        "Evertz / Quartz", "ProBel 02 Protocol", "GVG Native Protocol", "Utah Zero Based",
        "Utah AVS-1", "Evertz 16 Levels", "Ross NK"};
    if (position < 1 || position > kRouterProtocols) return {};
    return kNames[static_cast<size_t>(position - 1)];
}

namespace {

bool LevelSelected(std::string_view take, int level) {
    const size_t i = static_cast<size_t>(2 + level - 1);
    return i < take.size() && take[i] == '1';
}

template <class Fn, class... Args>
TranslatedTake Call(const Fn& fn, Args&&... args) {
    TranslatedTake t;
    if (!fn) {
        t.builder_missing = true;
        return t;
    }
    t.bytes = fn(std::forward<Args>(args)...);
    return t;
}

}  // namespace

TranslatedTake TranslateRouterTake(int position, std::string_view take, const RouterTakeBuilders& b,
                                   const DeviceServerLog& log) {
    TranslatedTake t;
    switch (position) {
        case kProtocolTarsel: t = Call(b.BuildTarselTake, take); break;
        case kProtocolImage: t = Call(b.BuildImageTake, take); break;
        case kProtocolUtah: t = Call(b.BuildUtahTake, take, int16_t{0}); break;
        case kProtocolUtahZeroBased: t = Call(b.BuildUtahTake, take, int16_t{-1}); break;
        case kProtocolProBelMatrix1:
        case kProtocolProBelMatrix0: {
            if (!b.BuildProBelTake) {
                t.builder_missing = true;
                break;
            }
            const int16_t matrix = position == kProtocolProBelMatrix1 ? 1 : 0;
            for (int level = 1; level <= 8; ++level)
                if (LevelSelected(take, level))
                    t.bytes += b.BuildProBelTake(take, matrix, static_cast<int16_t>(level - 1));
            break;
        }
        case kProtocolSony: t = Call(b.BuildSonyRouterTake, take); break;
        case kProtocolGvg7000: t = Call(b.BuildGvgTake, take, int16_t{0}); break;
        case kProtocolGvgNative: t = Call(b.BuildGvgTake, take, int16_t{-1}); break;
        case kProtocolBts: t = Call(b.BuildBtsTake, take); break;
        case kProtocolPesa4: t = Call(b.BuildPesaTake, take, int16_t{4}); break;
        case kProtocolPesa6: t = Call(b.BuildPesaTake, take, int16_t{6}); break;
        case kProtocolEsBus: t = Call(b.BuildEsBusTake, take); break;
        case kProtocolNVision: t = Call(b.BuildNVisionTake, take); break;
        case kProtocolVideoQuip: t = Call(b.BuildVideoQuipTake, take); break;
        case kProtocolEvertz: t = Call(b.BuildEvertzTake, take, int16_t{0}); break;
        case kProtocolEvertz16: t = Call(b.BuildEvertzTake, take, int16_t{-1}); break;
        case kProtocolProBel02: t = Call(b.BuildProBel02Take, take); break;
        case kProtocolUtahAvs1: t = Call(b.BuildUtahAvsTake, take); break;
        default: break;   // 0, 6 "ZVK", 21 "Ross NK" and unknown positions send nothing
    }
    if (t.builder_missing) {
        log.WriteDeviceServerLog("Router take not sent: protocol " + std::to_string(position) + " \"" +
                                 std::string(RouterProtocolName(position)) + "\" is not built into this device server.");
    } else if (position == kProtocolTarsel) {
        log.WriteDeviceServerLog("Tarsel Router: " + t.bytes);
    }
    return t;
}

int16_t FindDeviceProtocol(const DeviceServerSettings& s, int type, int id) {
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
