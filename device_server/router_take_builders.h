// The builders of the router protocols: each turns the station's take text into the command
// bytes of one router protocol (one character per byte), or "" when the take cannot reach the
// router as the crosspoint the operator asked for. A refused take is never sent; `why` (when
// given) says what made it so, for the device server's log.
//
// Where a protocol's field cannot carry a number (a one-byte field above 255, a three-digit field
// for 1000 or for a take number of 0 less one, a number a seven-bit or ten-bit router address
// would fold onto another crosspoint), the take is refused rather than sent as something else:
// a wrong crosspoint on air is worse than no take.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "device_server/router_protocols.h"

namespace brindle {

// Byte-coded takes.
std::string BuildEsBusTake(std::string_view take, std::string* why = nullptr);
std::string BuildSonyRouterTake(std::string_view take, std::string* why = nullptr);
std::string BuildNVisionTake(std::string_view take, std::string* why = nullptr);
std::string BuildVideoQuipTake(std::string_view take, std::string* why = nullptr);

// ProBel takes: the DLE-framed crosspoint message for one level (index 0..7) of matrix 0 or 1,
// and the short FF-started message.
std::string BuildProBelTake(std::string_view take, int16_t matrix, int16_t level_index, std::string* why = nullptr);
std::string BuildProBel02Take(std::string_view take, std::string* why = nullptr);

// Decimal-text takes. Utah: NumbersLessOne or NumbersAsGiven; PESA: FourLevels or SixLevels.
std::string BuildUtahTake(std::string_view take, RouterTakeForm form, std::string* why = nullptr);
std::string BuildUtahAvsTake(std::string_view take, std::string* why = nullptr);
std::string BuildBtsTake(std::string_view take, std::string* why = nullptr);
std::string BuildPesaTake(std::string_view take, RouterTakeForm form, std::string* why = nullptr);

// Text takes with hexadecimal numbers, level letters or labels. Evertz: SixteenLevels adds the
// sixteen-level letters; GVG: ByLabels or ByIndex.
std::string BuildTarselTake(std::string_view take, std::string* why = nullptr);
std::string BuildEvertzTake(std::string_view take, RouterTakeForm form, std::string* why = nullptr);
std::string BuildGvgTake(std::string_view take, RouterTakeForm form, std::string* why = nullptr);
std::string BuildImageTake(std::string_view take, std::string* why = nullptr);

// The device server's protocol table: every position's name, builder and form.
extern const RouterTakeTable kRouterTakeTable;

// Why the builder of a protocol position sends nothing for a take ("" when it sends something,
// or the position has no builder).
std::string RouterTakeRefusal(int position, std::string_view take);

}  // namespace brindle
