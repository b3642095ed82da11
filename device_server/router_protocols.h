// The router protocols the device server speaks, by their 1-based position in the list the
// settings store, and the dispatch of a station's take to the builder of the router's protocol.
//
// The builders themselves are the rows of the protocol table (RouterTakeTable,
// router_take_builders.h); a position whose row has no builder sends nothing and says so in the log.
#pragma once

#include <array>
#include <cstdint>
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

// Which form of its protocol family a position takes: Utah numbered less one or unchanged, ProBel
// matrix 1 or 0, GVG by labels or by index, PESA with four or six levels, Evertz with or without
// the sixteen-level letters.
enum class RouterTakeForm : uint8_t {
    NoTake,           // the device server sends this protocol no takes (ZVK, Ross NK)
    Only,             // the protocol has one form
    NumbersLessOne,   // Utah: numbers less one
    NumbersAsGiven,   // Utah Zero Based: numbers unchanged
    Matrix1,          // ProBel (Matrix 1): one message per selected level
    Matrix0,          // ProBel (Matrix 0): one message per selected level
    ByLabels,         // GVG 7000: by the labels
    ByIndex,          // GVG Native: by index numbers
    FourLevels,       // PESA 4 Level
    SixLevels,        // PESA 6 Level
    EightLevels,      // Evertz / Quartz
    SixteenLevels,    // Evertz 16 Levels: with the sixteen-level letters
};

// A builder as the table holds it: the station's take text, the row's form, the level index 0..7
// of a protocol that sends one message per selected level (ProBel; 0 for the others), and where to
// say why a take is refused (may be null). It returns the router's command bytes, empty when the
// protocol cannot express the take.
using RouterTakeBuilder = std::string (*)(std::string_view take, RouterTakeForm form, int level_index, std::string* why);

// One router protocol: its position in the settings' list, its name there, its builder (null:
// not built into this device server) and how the builder is called.
struct RouterTakeRow {
    int position;
    std::string_view name;
    RouterTakeBuilder build;
    RouterTakeForm form;
};
// Every position 1..21, in order: row n - 1 is position n.
using RouterTakeTable = std::array<RouterTakeRow, kRouterProtocols>;

// The row of a position 1..21 of `table`; null outside.
const RouterTakeRow* FindRouterTakeRow(const RouterTakeTable& table, int position);
// A protocol whose takes go out as one message per selected level.
constexpr bool TakePerLevel(RouterTakeForm form) {
    return form == RouterTakeForm::Matrix1 || form == RouterTakeForm::Matrix0;
}

// Whether a take names level 1..8 (its character after the two-byte head is '1').
constexpr bool LevelSelected(std::string_view take, int level) {
    const size_t i = static_cast<size_t>(2 + level - 1);
    return i < take.size() && take[i] == '1';
}

// What the dispatch made of a take.
struct TranslatedTake {
    std::string bytes;           // the router's command; empty when nothing is to be sent
    bool builder_missing = false;   // the protocol has a builder, but it is not in this program
};

// The router's command for a take at a protocol position. Position 1 also writes "Tarsel Router: "
// and the bytes to the log; a missing builder is logged and sends nothing.
TranslatedTake TranslateRouterTake(int position, std::string_view take, const RouterTakeTable& table,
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
