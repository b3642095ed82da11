// The queues, the router protocol table and its dispatch, the protocol look-up, the reply
// intervals, the device link's shared header and blocks, and the deck-reply reading.
#include <gtest/gtest.h>

#include "core/device_link_protocol.h"
#include "device_server/command_queue.h"
#include "device_server/device_server_log.h"
#include "device_server/device_server_settings.h"
#include "device_server/router_protocols.h"
#include "device_server/router_take_builders.h"
#include "device_server/vtr_cache.h"
#include "platform/clock.h"
#include "tests/support/temp_folder.h"
#include "tests/support/byte_text.h"

using namespace brindle;

namespace {
using qvx_test::Bytes;

// Stand-in builders for the dispatch: each names the protocol and the number its form stood for
// in the settings (Utah 0 / -1, PESA's level count, GVG 0 / -1, Evertz 0 / -1).
std::vector<std::string> dispatch_calls;
// Forms that share a number here cannot be told apart by it, so the protocol name recorded in
// front keeps them separate. Forms not listed, Matrix1 among them, fall to 0.
int DispatchFlag(RouterTakeForm f) {
    switch (f) {
        case RouterTakeForm::NumbersAsGiven:
        case RouterTakeForm::ByIndex:
        case RouterTakeForm::SixteenLevels: return -1;
        case RouterTakeForm::FourLevels: return 4;
        case RouterTakeForm::SixLevels: return 6;
        default: return 0;
    }
}
// The call is recorded before the bytes go back, so a test can check both which builder ran and
// which form the table gave it. DispatchPesa with SixLevels leaves "pesa6" in dispatch_calls and
// returns "P".
std::string DispatchCall(const char* name, RouterTakeForm f, const char* bytes) {
    dispatch_calls.push_back(name + std::to_string(DispatchFlag(f)));
    return bytes;
}
std::string DispatchUtah(std::string_view, RouterTakeForm f, int, std::string*) { return DispatchCall("utah", f, "U"); }
std::string DispatchPesa(std::string_view, RouterTakeForm f, int, std::string*) { return DispatchCall("pesa", f, "P"); }
std::string DispatchGvg(std::string_view, RouterTakeForm f, int, std::string*) { return DispatchCall("gvg", f, "G"); }
std::string DispatchEvertz(std::string_view, RouterTakeForm f, int, std::string*) { return DispatchCall("evertz", f, "E"); }
// Matrix and level go into the returned bytes and not into dispatch_calls, so the joined result
// shows how often and in which order this ran. Levels 1 and 3 under Matrix1 give "[1:0][1:2]": the
// level that arrives here counts from 0.
std::string DispatchProBel(std::string_view, RouterTakeForm f, int level, std::string*) {
    return "[" + std::to_string(f == RouterTakeForm::Matrix1 ? 1 : 0) + ":" + std::to_string(level) + "]";
}
std::string DispatchTarsel(std::string_view, RouterTakeForm, int, std::string*) { return "@ X:02/B,1\r"; }

}  // namespace

TEST(CommandQueue, FillsTheFirstEmptySlotAndReplacesTheLastWhenFull) {
    CommandQueue q;
    EXPECT_EQ(q.Put("   "), CommandQueue::PutResult::Ignored);
    EXPECT_EQ(q.Put(""), CommandQueue::PutResult::Ignored);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(q.Put("m" + std::to_string(i)), CommandQueue::PutResult::Queued);
    EXPECT_EQ(q.Put("m11"), CommandQueue::PutResult::Replaced);
    // Put leaves slot 0 alone. It is the head that TakeHead empties, and a message reaches it
    // through CloseUp, so ten puts fill slots 1 to 10.
    EXPECT_EQ(q.Slot(0), "");
    EXPECT_EQ(q.Slot(9), "m9");
    EXPECT_EQ(q.Slot(10), "m11") << "the newest replaces slot 10; m10 is lost";
    // This brings m1 to the head, and the loop's first step closes up once more. The second call
    // must leave a filled head in place, or m1 would be missing from the result.
    q.CloseUp();
    std::vector<std::string> out;
    // Closing up comes before each TakeHead, since taking leaves slot 0 empty and the next message
    // still waits behind it. An empty string can end the loop because Put refuses empty messages.
    for (std::string m = (q.CloseUp(), q.TakeHead()); !m.empty(); q.CloseUp(), m = q.TakeHead()) out.push_back(m);
    EXPECT_EQ(out, (std::vector<std::string>{"m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8", "m9", "m11"}));
    EXPECT_TRUE(q.Empty());
    // A message with blanks inside or around is queued untrimmed; binary bytes pass unchanged.
    q.Put(" C ");
    // The zero byte comes first, so a queue that measured its messages as C strings would see an
    // empty one here and ignore it.
    q.Put(Bytes({0x00, 0x20, 0xff}));
    q.CloseUp();
    EXPECT_EQ(q.TakeHead(), " C ");
    q.CloseUp();
    EXPECT_EQ(q.TakeHead(), Bytes({0x00, 0x20, 0xff}));
}

TEST(RouterProtocols, TheListOfTwentyOnePositions) {
    EXPECT_EQ(RouterProtocolName(1), "Tarsel (Movrin)");
    EXPECT_EQ(RouterProtocolName(4), "ProBel (Matrix 1)");
    EXPECT_EQ(RouterProtocolName(15), "Evertz / Quartz");
    EXPECT_EQ(RouterProtocolName(19), "Utah AVS-1");
    EXPECT_EQ(RouterProtocolName(21), "Ross NK");
    EXPECT_EQ(RouterProtocolName(0), "");
    EXPECT_EQ(RouterProtocolName(22), "");
}

TEST(RouterProtocols, DispatchCallsTheBuilderWithItsFixedArgument) {
    qvx_test::TempFolder home;
    platform::ManualClock clock;
    DeviceServerLog log(clock, home.str());
    // The device server's table with stand-ins for some builders and none for the others.
    RouterTakeTable b = kRouterTakeTable;
    // Clearing only the builder keeps the rest of the row, such as its form, as the real table has
    // it. The forms in the expected calls therefore come from kRouterTakeTable.
    for (RouterTakeRow& row : b) row.build = nullptr;
    std::vector<std::string>& calls = dispatch_calls;
    calls.clear();
    // Positions count from 1 and rows from 0, so position 3 is b[2]. Position 0 must not be
    // passed: it would wrap to a huge index.
    const auto with = [&](std::initializer_list<int> positions, RouterTakeBuilder build) {
        for (int p : positions) b[static_cast<size_t>(p - 1)].build = build;
    };
    with({kProtocolUtah, kProtocolUtahZeroBased}, DispatchUtah);
    with({kProtocolPesa4, kProtocolPesa6}, DispatchPesa);
    with({kProtocolGvg7000, kProtocolGvgNative}, DispatchGvg);
    with({kProtocolEvertz, kProtocolEvertz16}, DispatchEvertz);
    with({kProtocolProBelMatrix1, kProtocolProBelMatrix0}, DispatchProBel);
    with({kProtocolTarsel}, DispatchTarsel);
    // Levels 1 and 3 are selected with a gap between them, which shows that the ProBel builder is
    // called per selected level and skips level 2.
    const std::string take = qvx::BuildRouterTake({{true, false, true}, 2, 12, "CAM", "MON"});
    struct Row { int position; const char* want; const char* call; };
    const Row rows[] = {
        {3, "U", "utah0"}, {18, "U", "utah-1"}, {9, "P", "pesa4"}, {10, "P", "pesa6"},
        {7, "G", "gvg0"}, {17, "G", "gvg-1"}, {15, "E", "evertz0"}, {20, "E", "evertz-1"},
        {4, "[1:0][1:2]", ""}, {13, "[0:0][0:2]", ""}, {6, "", ""}, {21, "", ""}, {0, "", ""}, {22, "", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.position);
        calls.clear();
        const TranslatedTake t = TranslateRouterTake(r.position, take, b, log);
        EXPECT_EQ(t.bytes, r.want);
        // A null builder alone does not raise this flag. Positions 6 and 21 have none in this
        // table, 0 and 22 lie outside it, and these four give empty bytes with the flag down.
        EXPECT_FALSE(t.builder_missing);
        if (*r.call) EXPECT_EQ(calls, std::vector<std::string>{r.call});
    }
    // No level selected: ProBel sends nothing.
    EXPECT_EQ(TranslateRouterTake(4, qvx::BuildRouterTake({}), b, log).bytes, "");
    // Position 1 logs the very bytes that are queued; a missing builder is logged, not sent.
    EXPECT_EQ(TranslateRouterTake(1, take, b, log).bytes, "@ X:02/B,1\r");
    const TranslatedTake missing = TranslateRouterTake(5, take, b, log);
    EXPECT_TRUE(missing.builder_missing);
    EXPECT_EQ(missing.bytes, "");
    // The log names its file by the clock's date, and a ManualClock made without a start time
    // stands at 2026-01-01.
    const std::string text = qvx_test::ReadBytes(home / ("Brindle_" + std::string("20260101") + ".TXT"));
    EXPECT_NE(text.find(" Tarsel Router: @ X:02/B,1\r\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" Router take not sent: protocol 5 \"Sony\" is not built into this device server.\r\n"),
              std::string::npos) << text;
}

TEST(RouterProtocols, FindDeviceProtocolTakesTheFirstEnabledComPortBeforeANetworkDevice) {
    DeviceServerSettings s = DefaultDeviceServerSettings();
    // This port and network device 2 both carry router id 7, with protocols 12 and 16, so the
    // answer shows which of them is looked at first.
    s.ComPorts[5] = ComPortSettings{true, 6, 4, 1, 2, true, false, kDeviceTypeRouter, 7, 12};
    s.NetworkDevices[2].Enabled = true;
    s.NetworkDevices[2].DeviceId = 7;
    s.NetworkDevices[2].Protocol = 16;
    s.NetworkDevices[3].Enabled = true;
    s.NetworkDevices[3].DeviceId = 8;
    s.NetworkDevices[3].Protocol = 9;
    EXPECT_EQ(FindDeviceProtocol(s, kDeviceTypeRouter, 7), 12);
    // No enabled router port has id 8, so the search goes on to the network devices. The default
    // COM 10 has that id too, but as a VTR, so a look-up that ignored the type would stop there.
    EXPECT_EQ(FindDeviceProtocol(s, kDeviceTypeRouter, 8), 9);
    EXPECT_EQ(FindDeviceProtocol(s, kDeviceTypeRouter, 1), 1);    // COM 1 of the defaults
    EXPECT_EQ(FindDeviceProtocol(s, kDeviceTypeRouter, 2), 0);    // COM 2 is disabled
    // 0 means that no enabled device matches. It cannot be mistaken for a protocol, since the
    // positions start at 1.
    EXPECT_EQ(FindDeviceProtocol(s, kDeviceTypeRouter, 9), 0);
    s.ComPorts[5].Enabled = false;
    EXPECT_EQ(FindDeviceProtocol(s, kDeviceTypeRouter, 7), 16);
}

TEST(RouterProtocols, FormatHex4AndReplyIntervals) {
    EXPECT_EQ(FormatHex4(10), "000A");
    EXPECT_EQ(FormatHex4(4660), "1234");
    // A negative number keeps its low 16 bits. The GVG native command relies on this: source 0
    // less 1 goes out as FFFF.
    EXPECT_EQ(FormatHex4(-1), "FFFF");
    EXPECT_EQ(FormatHex4(0), "0000");
    struct Row { int type, protocol, ms; };
    // For type 2 the wait depends on the protocol, from 250 to 1500 ms; the rows for types 1, 3
    // and 7 expect one fixed wait per type.
    const Row rows[] = {{1, 1, 30}, {1, 9, 30}, {2, 1, 250}, {2, 2, 500}, {2, 3, 1500}, {2, 4, 250},
                        {2, 7, 250}, {2, 8, 1000}, {2, 14, 1000}, {2, 15, 1000}, {2, 18, 500},
                        {2, 19, 500}, {2, 9, 250}, {2, 16, 250}, {2, 21, 250}, {3, 1, 15}, {7, 1, 15}};
    for (const auto& r : rows) EXPECT_EQ(ReplyIntervalMs(r.type, r.protocol), r.ms) << r.type << "/" << r.protocol;
}

TEST(DeviceLinkProtocol, HeaderRoundTripAndAnswerKinds) {
    qvx::DeviceServerHeader h{5, 3, '7', qvx::kEquipmentVtr, 12};
    // The payload ends in its own checksum, 61 + 0C + 03 = 70. Parsing must hand it on whole, with
    // just the six header bytes taken off.
    const std::string bytes = qvx::BuildDeviceServerHeader(h) + Bytes({0x61, 0x0c, 0x03, 0x70});
    EXPECT_EQ(bytes.substr(0, 6), Bytes({0x31, 5, 3, '7', 1, 12}));
    const auto d = qvx::ParseDeviceServerDatagram(bytes);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->header, h);
    EXPECT_EQ(d->payload, Bytes({0x61, 0x0c, 0x03, 0x70}));
    // Five bytes are one short of a header. The length is given explicitly because the second byte
    // is zero and would otherwise end the text.
    EXPECT_FALSE(qvx::ParseDeviceServerDatagram(std::string_view("1\x00\x01\x31\x01", 5)));

    struct Row { std::string payload; qvx::AnswerKind kind; std::string data; };
    // A status answer gives back what follows its two command bytes, while a time answer gives
    // exactly four bytes and drops the one after them. The second byte decides too: 74 04 is a
    // time, 74 FF no time, 74 20 neither.
    const Row rows[] = {
        {Bytes({0x10, 0x01}), qvx::AnswerKind::Ack, ""},
        {Bytes({0x7b, 0x20, 1, 2, 3}), qvx::AnswerKind::Status, Bytes({1, 2, 3})},
        {Bytes({0x74, 0x04, 1, 2, 3, 4, 0x7e}), qvx::AnswerKind::Time, Bytes({1, 2, 3, 4})},
        {Bytes({0x74, 0xff}), qvx::AnswerKind::NoTime, ""},
        {Bytes({0x74, 0x20, 1}), qvx::AnswerKind::Other, ""},
        {Bytes({0x11, 0x12, 0x02}), qvx::AnswerKind::Refusal, ""},
        {"", qvx::AnswerKind::Empty, ""},
    };
    for (const auto& r : rows) {
        const auto a = qvx::ClassifyDeviceServerAnswer(r.payload);
        EXPECT_EQ(a.kind, r.kind);
        EXPECT_EQ(a.data, r.data);
    }
    // The byte after 11 12 carries the reason, here 02.
    EXPECT_EQ(qvx::ClassifyDeviceServerAnswer(Bytes({0x11, 0x12, 0x02})).reason, qvx::RefusalReason::NoBuilder);
}

TEST(DeviceLinkProtocol, ChecksumsAndTakeFields) {
    // The checksum is the low byte of the sum: 61 + 20 + 06 = 87, and 22 + 12 + 46 + 86 = 100,
    // which leaves 00. Empty input stays empty and gains no lone checksum.
    EXPECT_EQ(qvx::AddVTRChecksum(Bytes({0x20, 0x01})), Bytes({0x20, 0x01, 0x21}));
    EXPECT_EQ(qvx::AddVTRChecksum(Bytes({0x61, 0x20, 0x06})), Bytes({0x61, 0x20, 0x06, 0x87}));
    EXPECT_EQ(qvx::AddVTRChecksum(Bytes({0x22, 0x12, 0x46, 0x86})), Bytes({0x22, 0x12, 0x46, 0x86, 0x00}));
    EXPECT_EQ(qvx::AddVTRChecksum(""), "");
    EXPECT_TRUE(qvx::VtrChecksumValid(qvx::kStatusSensePoll));
    EXPECT_TRUE(qvx::VtrChecksumValid(qvx::kTimeSenseRequest));

    qvx::RouterTake t;
    t.levels = {true, false, false, true, false, false, false, true};
    t.source = 42;
    t.destination = 1280;
    t.source_label = "VTR 1 LONG LABEL";
    t.destination_label = "QC";
    const std::string text = qvx::BuildRouterTake(t);
    // The text has fixed columns: "C ", eight level digits, two four-digit numbers and two labels
    // of eight characters. Labels are cut or padded to fit, so reading the take back does not
    // restore the long label or drop the blanks.
    EXPECT_EQ(text, "C 1001000100421280VTR 1 LOQC      ");
    const qvx::RouterTake back = qvx::ReadRouterTake(text);
    EXPECT_EQ(back.levels, t.levels);
    EXPECT_EQ(back.source, 42);
    EXPECT_EQ(back.destination, 1280);
    EXPECT_EQ(back.source_label, "VTR 1 LO");
    EXPECT_EQ(back.destination_label, "QC      ");
    // A short or odd take still reads: missing characters are blanks, a field without digits 0.
    const qvx::RouterTake odd = qvx::ReadRouterTake("C 11xx9E99");
    // The eight characters after "C " fill the level columns, so "9E99" is read as levels here and
    // both number fields are missing.
    EXPECT_TRUE(odd.levels[0]);
    EXPECT_FALSE(odd.levels[2]);
    EXPECT_EQ(odd.source, 0);
    EXPECT_EQ(odd.destination_label, "        ");
}

TEST(VtrReplies, BlocksAreSplitAndCachedByTheirKind) {
    // The low digit of a block's first byte counts its data bytes: 7B has 11, 74 has 4 and 10 has
    // none. With two command bytes and a checksum the blocks are 14, 7 and 3 bytes long, which is
    // how the split finds their ends.
    const std::string status = Bytes({0x7b, 0x20, 0, 0x21, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xbc});
    const std::string time = Bytes({0x74, 0x04, 0x01, 0x02, 0x03, 0x10, 0x8e});
    const std::string ack = Bytes({0x10, 0x01, 0x11});
    EXPECT_EQ(SplitVtrBlocks(status + time + ack), (std::vector<std::string>{status, time, ack}));
    // 7B promises 11 data bytes and one is there. The unfinished block comes back as it is, not
    // dropped.
    EXPECT_EQ(SplitVtrBlocks(Bytes({0x7b, 0x20, 1})), std::vector<std::string>{Bytes({0x7b, 0x20, 1})});

    VTRCache c;
    EXPECT_EQ(AcceptVtrReply(c, ack, 5), VtrReplyEffect::Dropped);
    EXPECT_EQ(c.LastReplyAtMs, 0);
    EXPECT_EQ(AcceptVtrReply(c, status, 10), VtrReplyEffect::Status);
    EXPECT_EQ(c.StatusReply, status);
    EXPECT_EQ(AcceptVtrReply(c, time, 20), VtrReplyEffect::Time);
    EXPECT_EQ(c.TimeReply, time);
    EXPECT_EQ(AcceptVtrReply(c, Bytes({0x74, 0x20, 1, 2, 3, 4, 0}), 30), VtrReplyEffect::KeepReading);
    EXPECT_EQ(c.TimeReply, time);
    // A reply to keep reading after still moves the time stamp to 30, though the cached time
    // stays; the dropped acknowledgement above left it at 0.
    EXPECT_EQ(c.LastReplyAtMs, 30);
    // Ten status bytes: 7B and a 00 before the unchanged checksum.
    const std::string ten = Bytes({0x7a, 0x20, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0x55});
    EXPECT_EQ(AcceptVtrReply(c, ten, 40), VtrReplyEffect::Status);
    EXPECT_EQ(c.StatusReply, Bytes({0x7b, 0x20, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0x55}));
    // 7A 20 alone has no checksum to put the 00 before: it is not taken.
    EXPECT_EQ(AcceptVtrReply(c, Bytes({0x7a, 0x20}), 50), VtrReplyEffect::Dropped);
    EXPECT_EQ(c.StatusReply, Bytes({0x7b, 0x20, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0x55}));
}
