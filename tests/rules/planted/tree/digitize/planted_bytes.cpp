// Planted breaches of server-command-bytes (4), and look-alikes the rule lets pass.
#include <cstdint>
#include <string>

const std::string kPlantedRecord("\x20\x02", 2);                         // breach: escapes
const uint8_t kPlantedStop[] = {0x20, 0x00};                             // breach: hexadecimal list
const std::string kPlantedJog{static_cast<char>(0x21), '\x11', '\0'};   // breach: bytes from numbers
void Planted(std::string& s) { s += std::string("\xA8\x18", 2) + "ID"; }  // breach: escapes

// Passes: a single escape, a decimal table, a comment's "\x20\x02" and {0x20, 0x02}, a text.
const std::string kSeparator = "\x01";
const int kDecimal[] = {32, 2};
const char* kText = "20 02";
