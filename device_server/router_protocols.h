// The router protocols the device server speaks, by their 1-based position in the list the
// settings store, and the dispatch of a station's take to the builder of the router's protocol.
//
// The builders themselves are filled in by the protocol modules (RouterTakeBuilders); a position
// whose builder is not there sends nothing and says so in the log.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace brindle {

struct DeviceServerSettings;
class DeviceServerLog;

inline constexpr int kRouterProtocols = 21;
inline constexpr int kNetworkRouterProtocols = 20;   // "Ross NK" is offered for COM ports only

// Positions with a meaning elsewhere in the device server.
inline constexpr int kProtocolTarsel = 1;
inline constexpr int kProtocolImage = 2;
inline constexpr int kProtocolUtah = 3;
inline constexpr int kProtocolProBelMatrix1 = 4;
inline constexpr int kProtocolSony = 5;
inline constexpr int kProtocolZvk = 6;
inline constexpr int kProtocolGvg7000 = 7;
inline constexpr int kProtocolBts = 8;
inline constexpr int kProtocolPesa4 = 9;
inline constexpr int kProtocolPesa6 = 10;
inline constexpr int kProtocolEsBus = 11;
inline constexpr int kProtocolNVision = 12;
inline constexpr int kProtocolProBelMatrix0 = 13;
inline constexpr int kProtocolVideoQuip = 14;
inline constexpr int kProtocolEvertz = 15;
inline constexpr int kProtocolProBel02 = 16;
inline constexpr int kProtocolGvgNative = 17;
inline constexpr int kProtocolUtahZeroBased = 18;
inline constexpr int kProtocolUtahAvs1 = 19;
inline constexpr int kProtocolEvertz16 = 20;
inline constexpr int kProtocolRossNk = 21;

// The name at a position 1..21 ("" outside).
std::string_view RouterProtocolName(int position);
// The one-entry lists of the other equipment types.
inline constexpr const char* kVtrProtocolName = "Sony 9 Pin";
inline constexpr const char* kTimecodeReaderProtocolName = "AEC-uBOX";

// The builders of the router protocols. Each takes the station's take text and returns the
// router's command bytes, empty when the protocol cannot express the take.
struct RouterTakeBuilders {
    using Plain = std::function<std::string(std::string_view take)>;
    using WithFlag = std::function<std::string(std::string_view take, int16_t flag)>;
    Plain BuildTarselTake;
    Plain BuildImageTake;
    WithFlag BuildUtahTake;        // flag: 0 numbers less one, -1 numbers unchanged
    std::function<std::string(std::string_view take, int16_t matrix, int16_t level_index)> BuildProBelTake;
    Plain BuildSonyRouterTake;
    WithFlag BuildGvgTake;         // flag: 0 by names, -1 native (index numbers)
    Plain BuildBtsTake;
    WithFlag BuildPesaTake;        // flag: the level count, 4 or 6
    Plain BuildEsBusTake;
    Plain BuildNVisionTake;
    Plain BuildVideoQuipTake;
    WithFlag BuildEvertzTake;      // flag: 0 eight levels, -1 with the sixteen-level letters
    Plain BuildProBel02Take;
    Plain BuildUtahAvsTake;
};

// What the dispatch made of a take.
struct TranslatedTake {
    std::string bytes;           // the router's command; empty when nothing is to be sent
    bool builder_missing = false;   // the protocol has a builder, but it is not in this program
};

// The router's command for a take at a protocol position. Position 1 also writes "Tarsel Router: "
// and the bytes to the log; a missing builder is logged and sends nothing.
TranslatedTake TranslateRouterTake(int position, std::string_view take, const RouterTakeBuilders& builders,
                                   const DeviceServerLog& log);

// The protocol position of the first enabled COM port, then network device, with that equipment
// type and ID; 0 when none.
int16_t FindDeviceProtocol(const DeviceServerSettings& s, int type, int id);

// Four upper-case hexadecimal digits (16-bit two's complement for a negative value).
std::string FormatHex4(int value);

// The reply-timer interval of a COM port (how long the pump leaves the port alone after a
// write): by device type and, for routers, by protocol.
int ReplyIntervalMs(int device_type, int protocol);

}  // namespace brindle
