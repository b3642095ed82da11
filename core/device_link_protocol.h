// The device link between a station and its device server: the datagram both programs speak.
//
// Every datagram, in both directions, begins with the same 6 bytes:
//   1  "1" (0x31)
//   2  request tag (0 ordinary, 1 scheduled VTR event, 5 hold the deck's polling, 11..18 the
//      VTR play of digitizing view 1..8)
//   3  the station's own number of the device (VTR 1..16, router 1..8)
//   4  sequence digit "0".."9", advanced by the station per message
//   5  equipment type (1 VTR, 2 router, 3 timecode reader)
//   6  the device's ID at the device server (1..16)
// The payload follows without separator or length: a tape-deck command block for a VTR, the
// 34-character take text for a router. The device server echoes the 6 header bytes at the head
// of every answer; the station matches an answer to its last message by the first 4 bytes.
//
// Building and parsing only: no socket, timer or window here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qvx {

inline constexpr size_t kDeviceServerHeaderSize = 6;
inline constexpr uint8_t kDeviceServerHeaderMark = 0x31;   // "1"

// Equipment types of header byte 5.
inline constexpr uint8_t kEquipmentVtr = 1;
inline constexpr uint8_t kEquipmentRouter = 2;
inline constexpr uint8_t kEquipmentTimecodeReader = 3;

// Request tags of header byte 2.
inline constexpr uint8_t kRequestTagOrdinary = 0;
inline constexpr uint8_t kRequestTagScheduled = 1;
inline constexpr uint8_t kRequestTagHoldOff = 5;          // the device server stops polling the deck
inline constexpr uint8_t kRequestTagDigitizeFirst = 11;   // digitizing view 1's VTR play
inline constexpr uint8_t kRequestTagDigitizeLast = 18;

struct DeviceServerHeader {
    uint8_t request_tag = 0;
    uint8_t station_device = 0;
    uint8_t sequence = '0';       // the ASCII digit as sent
    uint8_t equipment = 0;
    uint8_t device_id = 0;
    uint8_t mark = kDeviceServerHeaderMark;
    friend bool operator==(const DeviceServerHeader&, const DeviceServerHeader&) = default;
};

// The 6 header bytes.
std::string BuildDeviceServerHeader(const DeviceServerHeader& h);

// A datagram split into its header and payload. The header bytes are kept as received, so an
// answer can echo them unchanged.
struct DeviceServerDatagram {
    DeviceServerHeader header;
    std::string header_bytes;   // the first 6 bytes, as they came
    std::string payload;        // bytes 7..
};
// Nothing when the datagram is shorter than the header. Header byte 1 is not looked at: the
// device server answers whatever a station put there.
std::optional<DeviceServerDatagram> ParseDeviceServerDatagram(std::span<const uint8_t> bytes);
std::optional<DeviceServerDatagram> ParseDeviceServerDatagram(std::string_view bytes);

// --- Answers of the device server ----------------------------------------------------------
// A queued VTR command or a router take was taken: header + 10 01.
inline constexpr std::string_view kDeviceServerAck{"\x10\x01", 2};
// A time request while the device server has no time of the deck: header + 74 FF.
inline constexpr std::string_view kNoTimeReply{"\x74\xff", 2};
// A request the device server could not carry out: header + 11 12 + the reason. The station
// counts it as an answer (it stops resending) but never as a command done.
inline constexpr uint8_t kRefusalCmd1 = 0x11;
inline constexpr uint8_t kRefusalCmd2 = 0x12;
enum class RefusalReason : uint8_t {
    NoPort = 0x01,          // no enabled, open port or network device serves the device
    NoBuilder = 0x02,       // the router's protocol cannot express the take, or sends nothing
    NotResponding = 0x03,   // the deck has stopped answering its port
};
std::string BuildRefusal(RefusalReason reason);   // 11 12 reason

enum class AnswerKind { Ack, Status, Time, NoTime, Refusal, Empty, Other };
struct DeviceServerAnswer {
    AnswerKind kind = AnswerKind::Other;
    std::string data;          // status bytes after 7B 20, or the 4 BCD time bytes
    RefusalReason reason = RefusalReason::NoPort;
};
// Classifies the payload of an answer (what follows the 6 header bytes).
DeviceServerAnswer ClassifyDeviceServerAnswer(std::string_view payload);

// --- Tape-deck command blocks (Sony 9-pin) ---------------------------------------------------
// CMD-1 (high nibble the group, low nibble the number of data bytes), CMD-2, the data bytes and
// a checksum: the sum of all bytes before it, modulo 256.
uint8_t VtrChecksum(std::string_view bytes);
// The bytes followed by their checksum; the empty text stays empty.
std::string AddVTRChecksum(std::string_view bytes);
// The length a block announces in its CMD-1 (2 + data bytes + checksum).
inline size_t VtrBlockLength(uint8_t cmd1) { return 3u + (cmd1 & 0x0f); }
// Whether a whole block's checksum is right.
bool VtrChecksumValid(std::string_view block);

// A deck's transport blocks, with their checksum: the VTR panels, the automation's deck actions
// and the device server's test window send them.
namespace vtr_block {
inline constexpr std::string_view kPlay{"\x20\x01\x21", 3};
inline constexpr std::string_view kStop{"\x20\x00\x20", 3};
inline constexpr std::string_view kFastForward{"\x20\x10\x30", 3};
inline constexpr std::string_view kRewind{"\x20\x20\x40", 3};
inline constexpr std::string_view kEject{"\x20\x0F\x2F", 3};
inline constexpr std::string_view kRecord{"\x20\x02\x22", 3};
inline constexpr std::string_view kStandbyOff{"\x20\x04\x24", 3};
inline constexpr std::string_view kStandbyOn{"\x20\x05\x25", 3};
inline constexpr std::string_view kJogStill{"\x21\x11\x00\x32", 4};
inline constexpr std::string_view kShuttleStill{"\x21\x13\x00\x34", 4};   // also the deck's pause
inline constexpr std::string_view kVarStill{"\x21\x12\x00\x33", 4};
// + the time code's four BCD bytes (frames, seconds, minutes, hours), then the checksum.
inline constexpr std::string_view kCueUpWithData{"\x24\x31", 2};
}  // namespace vtr_block

// Blocks the link itself uses.
inline constexpr std::string_view kStatusSenseRequest{"\x61\x20\x06\x87", 4};   // the station's poll
inline constexpr std::string_view kStatusSensePoll{"\x61\x20\x0b\x8c", 4};      // all 11 status bytes
inline constexpr std::string_view kTimeSenseRequest{"\x61\x0c\x03\x70", 4};     // current time
// First bytes of the requests the device server answers from its cache.
inline constexpr uint8_t kSenseCmd1 = 0x61;
inline constexpr uint8_t kStatusSenseCmd2 = 0x20;
inline constexpr uint8_t kTimeSenseCmd2 = 0x0c;
// First bytes of the deck's replies.
inline constexpr uint8_t kStatusReplyCmd1 = 0x7b;       // 7B 20: 11 status bytes
inline constexpr uint8_t kShortStatusReplyCmd1 = 0x7a;  // 7A 20: 10 status bytes
inline constexpr uint8_t kStatusReplyCmd2 = 0x20;
inline constexpr uint8_t kTimeReplyCmd1 = 0x74;

// --- Router takes ----------------------------------------------------------------------------
// The 34-character take: "C", a blank, 8 level flags ("1" switch the level), the source and the
// destination number as four digits each, the source and the destination label as 8 characters.
inline constexpr size_t kRouterTakeSize = 34;
struct RouterTake {
    std::array<bool, 8> levels{};   // level 1..8 at index 0..7
    int source = 0;                 // router input, as the label lists number it
    int destination = 0;            // router output
    std::string source_label;       // 8 characters as sent
    std::string destination_label;
};
// The take text of a take (numbers outside 0..9999 are cut to their last four digits, labels
// cut or blank-padded to 8 characters).
std::string BuildRouterTake(const RouterTake& take);
// Reads the fields of a take text whatever its length: a missing character reads as a blank, a
// number field without digits as 0 (its digits are read by the station's number rule). A number
// field no router counts to (four characters can spell "9E99") reads as kUnreadableTakeNumber,
// which every builder refuses as it refuses a negative number.
RouterTake ReadRouterTake(std::string_view text);
inline constexpr int kUnreadableTakeNumber = -1000000;
// Only takes beginning "C" are carried out.
inline bool IsRouterTake(std::string_view payload) { return !payload.empty() && payload[0] == 'C'; }

}  // namespace qvx
