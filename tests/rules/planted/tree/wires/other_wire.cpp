// A wire of its own, named in the places file: its byte literals and the fixed width of its
// ID field pass.
#include <string>
const std::string kOtherWireAck("\x10\x01", 2);
const unsigned char kOtherWireHead[] = {0x31, 0x00};
std::string OtherWireId(std::string id8) {
    id8.resize(8, '\0');
    return id8;
}
