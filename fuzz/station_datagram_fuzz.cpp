// Station datagrams reach the device server from the network: any bytes must get an answer of
// the right form or none, never a crash, and never a queue past its slots. The device server is
// started from its settings file as the program starts it (tests/device_server/
// station_datagram_world.h), so a datagram reaches every path of an answer: deck commands to open
// and to hung-up lines, router takes through every protocol's builder into the router queues and
// on to the routers, and each refusal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/device_link_protocol.h"
#include "device_server/device_server.h"
#include "tests/device_server/station_datagram_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz_input::World w;
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const std::string answer = w.Answer(in);
    if (!answer.empty()) {
        // Every answer echoes the request's header.
        const std::string_view datagram = fuzz_input::DatagramOf(in);
        if (datagram.size() < qvx::kDeviceServerHeaderSize || answer.compare(0, 6, datagram.substr(0, 6)) != 0)
            std::abort();
        const auto kind = qvx::ClassifyDeviceServerAnswer(std::string_view(answer).substr(6)).kind;
        if (kind == qvx::AnswerKind::Other && answer.size() > 6 &&
            static_cast<uint8_t>(answer[6]) != qvx::kTimeReplyCmd1)
            std::abort();
    }
    for (int site = 0; site < fuzz_input::kSites; ++site)
        for (int id = 0; id <= brindle::kDeviceIds; ++id)
            if (w.Server(site).RouterQueue(id).Waiting() > 10 || w.Server(site).VTRQueue(id).Waiting() > 10)
                std::abort();
    return 0;
}
