// A wire of its own, named in the places file: its byte literals pass.
#include <string>
const std::string kOtherWireAck("\x10\x01", 2);
const unsigned char kOtherWireHead[] = {0x31, 0x00};
