// Converter frames, preset recall, lamp block, captions by model and the display stream decoder.
#include <gtest/gtest.h>

#include <string>

#include "devices/converter/converter_protocol.h"
#include "tests/support/byte_text.h"

using namespace qvx;

namespace {

using qvx_test::Hex;
using qvx_test::Bytes;

// Checks the converter's wire format on plain byte strings, with no station, clock or simulator.
// One half covers what goes out (key and knob payloads, the frame around them, the preset key
// sequence), the other what comes in (lamp bits, captions by model, the display stream). The
// stream tests build a frame from four 128-byte lines and a 16-byte lamp block, pass it through a
// reader that undoes the escapes, and compare the lines and lamps cut from the result. The reader
// keeps bytes between reads, so within a test the order of reads is part of the case.
std::string Block(std::initializer_list<std::pair<int, int>> set) {
    std::string b(16, '\0');
    // Bytes are numbered from 1, as in the test tables: Block({{3, 0x10}}) sets index 2 and leaves
    // the other 15 bytes zero.
    for (auto [byte, value] : set) b[static_cast<size_t>(byte - 1)] = static_cast<char>(value);
    return b;
}

// Only unit 3 is filled in. The settings arrays are indexed by the unit number itself, so
// BuildKV2Frame must be asked for unit 3 to find these values.
KV2UnitSettings Units() {
    KV2UnitSettings u;
    u.KV2DcnNumber[3] = "0A000102";
    u.KV2IPAddress[3] = "127.0.0.1";
    return u;
}

}  // namespace

TEST(ConverterFrame, FramesAreByteExact) {
    struct Row {
        const char* what;
        std::string payload;
        const char* want;
    };
    // The four bytes after 55 are the DCN number read as hex, and 13 is the payload length, 19.
    // The two bytes before AA are the sum of everything between 55 and themselves, high byte
    // first: Exit adds up to 0x190, and Mem, with 0x80 in place of Exit's 0x02, to 0x20E.
    const Row rows[] = {
        {"Exit", Kv2KeyPayload(kKv2KeyExit, KeyHold::Press),
         "55 0A 00 01 02 32 32 03 00 00 13 F5 02 10 00 00 00 00 00 00 02 00 00 00 00 00 00 00 00 00 01 90 AA"},
        {"knob clockwise", FrontPanelKnobPayload(1),
         "55 0A 00 01 02 32 32 03 00 00 13 F5 02 10 00 00 00 00 00 00 00 80 01 00 00 00 00 00 00 00 02 0F AA"},
        {"Mem", Kv2KeyPayload(kKv2KeyMem, KeyHold::Press),
         "55 0A 00 01 02 32 32 03 00 00 13 F5 02 10 00 00 00 00 80 00 00 00 00 00 00 00 00 00 00 00 02 0E AA"},
    };
    for (const Row& r : rows) {
        KV2UnitSettings u = Units();
        EXPECT_EQ(Hex(BuildKV2Frame(u, 3, r.payload, 0)), r.want) << r.what;
    }
}

TEST(ConverterFrame, DcnNumberIsTrimmedAndKeptTrimmedOrRefused) {
    struct Row {
        const char* stored;
        bool framed;
        const char* kept;
    };
    const Row rows[] = {
        {" 0A000102 ", true, "0A000102"}, {"0A00010", false, "0A00010"}, {"0A0001020", false, "0A0001020"},
        {"", false, ""},
    };
    for (const Row& r : rows) {
        // Fresh settings for each row, because building a frame writes the trimmed number back
        // into them.
        KV2UnitSettings u;
        u.KV2DcnNumber[3] = r.stored;
        EXPECT_EQ(!BuildKV2Frame(u, 3, Kv2KeyPayload(1, KeyHold::Press), 0).empty(), r.framed) << r.stored;
        // Ten characters with the blanks become the eight that are kept. Seven or nine digits give
        // an empty frame and stay as they were stored, neither padded nor cut.
        EXPECT_EQ(u.KV2DcnNumber[3], r.kept);
    }
    KV2UnitSettings u = Units();
    EXPECT_TRUE(BuildKV2Frame(u, 3, "", 0).empty());
    // Unit numbers run from 1 to 16, so 0 and 17 on either side give an empty frame, although the
    // payload is good.
    EXPECT_TRUE(BuildKV2Frame(u, 0, Kv2KeyPayload(1, KeyHold::Press), 0).empty());
    EXPECT_TRUE(BuildKV2Frame(u, 17, Kv2KeyPayload(1, KeyHold::Press), 0).empty());
}

TEST(ConverterFrame, KeysNameOneBitAndTheHold) {
    // The fourth byte carries the hold (0 a press, 1 two seconds, 2 five seconds) and a single bit
    // further on names the key. Exit is 0x02 in the tenth byte and key 8 is 0x20 in the ninth,
    // whichever hold goes with it.
    EXPECT_EQ(Hex(Kv2KeyPayload(kKv2KeyExit, KeyHold::Press)),
              "F5 02 10 00 00 00 00 00 00 02 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(Hex(Kv2KeyPayload(8, KeyHold::Held2s)), "F5 02 10 01 00 00 00 00 20 00 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(Hex(Kv2KeyPayload(8, KeyHold::Held5s)), "F5 02 10 02 00 00 00 00 20 00 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(Hex(Kv2KeyPayload(24, KeyHold::Press)), "F5 02 10 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00");
    // Keys run from 1 to 24. A number outside gives an empty payload, which BuildKV2Frame in turn
    // refuses to frame.
    EXPECT_EQ(Kv2KeyPayload(0, KeyHold::Press), "");
    EXPECT_EQ(Kv2KeyPayload(25, KeyHold::Press), "");
    // Every key has its own bit.
    for (int a = 1; a <= kv2::kKeys; ++a)
        for (int b = a + 1; b <= kv2::kKeys; ++b)
            EXPECT_NE(Kv2KeyPayload(a, KeyHold::Press), Kv2KeyPayload(b, KeyHold::Press)) << a << " " << b;
}

TEST(ConverterPresetRecall, StepsSendTheOperatorsKeySequence) {
    const std::string exit = Kv2KeyPayload(kKv2KeyExit, KeyHold::Press);
    const std::string mem = Kv2KeyPayload(kKv2KeyMem, KeyHold::Press);
    const std::string enter = Kv2KeyPayload(kKv2KeyEnter, KeyHold::Press);
    const std::string knob = FrontPanelKnobPayload(1);
    struct Row {
        int preset;
        size_t datagrams;
        size_t knob_steps;
    };
    // The sequence has 17 key presses, plus one knob step for each preset above the first: preset
    // 4 gives 17 + 3 = 20 datagrams and preset 10 gives 17 + 9 = 26.
    for (const Row& r : {Row{4, 20, 3}, Row{1, 17, 0}, Row{10, 26, 9}}) {
        std::vector<std::string> all;
        // The loop runs past both ends on purpose. Steps 0, 19 and 20 must be empty, and step 11
        // holds the knob steps together, so for preset 1 it is empty too.
        for (int step = 0; step <= 20; ++step) {
            const auto v = Kv2PresetStepPayloads(step, r.preset);
            if (step == 0 || step > 18) EXPECT_TRUE(v.empty()) << step;
            if (step == 11) EXPECT_EQ(v.size(), r.knob_steps);
            all.insert(all.end(), v.begin(), v.end());
        }
        ASSERT_EQ(all.size(), r.datagrams) << r.preset;
        // Seven Exits, two Mems and an Enter come before the knob steps, two Enters and five Exits
        // after them. Comparing the joined list checks the order across steps as well as the
        // number.
        std::vector<std::string> want(7, exit);
        want.insert(want.end(), 2, mem);
        want.push_back(enter);
        want.insert(want.end(), r.knob_steps, knob);
        want.insert(want.end(), 2, enter);
        want.insert(want.end(), 5, exit);
        EXPECT_EQ(all, want) << r.preset;
    }
}

// Leaving out just the knob steps would not be enough: with none of them the remaining keys are
// exactly the sequence for preset 1, so a preset of 0 would recall that one.
TEST(ConverterPresetRecall, PresetBelowOneIsRefusedWhole) {
    for (int preset : {0, -1, -32768})
        for (int step = 1; step <= 18; ++step) EXPECT_TRUE(Kv2PresetStepPayloads(step, preset).empty()) << preset;
}

TEST(ConverterLamps, BlockBitsLightLampsAndKeys) {
    struct Row {
        const char* what;
        std::string block;
        int lamp;     // lamp n, or key -n
        int state;
    };
    // Bytes 1 to 8 light and bytes 9 to 16 flash, and a flash wins over a steady light. The flash
    // half is not a bit-for-bit copy of the first: 0x40 is lamp 11 in byte 3 but lamp 12 in byte
    // 11, and key 3 is 0x10 in byte 7 but 0x04 in byte 15. So each half needs its own mapping.
    const Row rows[] = {
        {"byte 3 0x10 lamp 1", Block({{3, 0x10}}), 1, 1},
        {"byte 3 0x08 lamp 2", Block({{3, 0x08}}), 2, 1},
        {"byte 2 0x08 lamp 18", Block({{2, 0x08}}), 18, 1},
        {"byte 1 0x02 lamp 19", Block({{1, 0x02}}), 19, 1},
        {"byte 1 0x04 lamp 20", Block({{1, 0x04}}), 20, 1},
        {"byte 3 0x40 lamp 11", Block({{3, 0x40}}), 11, 1},
        {"byte 11 0x40 flashes lamp 12", Block({{11, 0x40}}), 12, 2},
        {"byte 11 0x40 leaves lamp 11", Block({{11, 0x40}}), 11, 0},
        {"byte 11 0x20 flashes lamp 11", Block({{11, 0x20}}), 11, 2},
        {"byte 8 0x01 key 24", Block({{8, 0x01}}), -24, 1},
        {"byte 8 0x80 lamp 38", Block({{8, 0x80}}), 38, 1},
        {"byte 7 0x10 key 3", Block({{7, 0x10}}), -3, 1},
        {"byte 15 0x04 flashes key 3", Block({{15, 0x04}}), -3, 2},
        {"byte 14 0x02 flashes key 8", Block({{14, 0x02}}), -8, 2},
        {"lit and flashing flashes", Block({{3, 0x10}, {11, 0x10}}), 1, 2},
        {"byte 5 0x80 key 14", Block({{5, 0x80}}), -14, 1},
        {"byte 4 0x01 lamp 24", Block({{4, 0x01}}), 24, 1},
        {"byte 12 0x80 flashes lamp 31", Block({{12, 0x80}}), 31, 2},
        {"short block stops where it ends", std::string(2, '\xff'), 1, 0},
        {"short block shows what it has", std::string(2, '\xff'), 10, 1},
    };
    for (const Row& r : rows) {
        const Kv2LampStates s = DecodeKv2LampBlock(r.block);
        // Keys are written as negative numbers in the table so that one column can serve both
        // arrays; -24 reads key[24].
        const int got = r.lamp > 0 ? s.lamp[static_cast<size_t>(r.lamp)] : s.key[static_cast<size_t>(-r.lamp)];
        EXPECT_EQ(got, r.state) << r.what;
    }
}

TEST(ConverterLamps, BitsWithoutMeaningShowNothing) {
    const Kv2LampStates zero = DecodeKv2LampBlock(std::string(16, '\0'));
    // 0xFD and 0xFB are the complements of the flash bits of key 8 (0x02 in byte 14) and key 3
    // (0x04 in byte 15), so these blocks set every other bit of those bytes.
    const std::string blocks[] = {
        Block({{1, 0x40}}), Block({{9, 0x40}}), Block({{7, 0x04}}), Block({{14, 0xFD}}), Block({{15, 0xFB}}),
        Block({{13, 0xFF}}), Block({{16, 0xFF}}),
    };
    for (const std::string& b : blocks) {
        const Kv2LampStates s = DecodeKv2LampBlock(b);
        EXPECT_EQ(s.lamp, zero.lamp) << Hex(b);
        EXPECT_EQ(s.key, zero.key) << Hex(b);
    }
    // Every lamp and every key is reached by some bit; only keys 3 and 8 and the lamps of bytes
    // 1..4 can flash.
    const Kv2LampStates all = DecodeKv2LampBlock(std::string(8, '\xff'));
    for (int n = 1; n <= kv2::kLamps; ++n) EXPECT_EQ(all.lamp[static_cast<size_t>(n)], 1) << n;
    for (int n = 1; n <= kv2::kKeys; ++n) EXPECT_EQ(all.key[static_cast<size_t>(n)], 1) << n;
    // Only the flash half is set here, so a lamp above 31, such as 38, must stay at 0 rather than
    // come on steadily.
    const Kv2LampStates flash = DecodeKv2LampBlock(std::string(8, '\0') + std::string(8, '\xff'));
    for (int n = 1; n <= kv2::kLamps; ++n) EXPECT_EQ(flash.lamp[static_cast<size_t>(n)], n <= 31 ? 2 : 0) << n;
    for (int n = 1; n <= kv2::kKeys; ++n) EXPECT_EQ(flash.key[static_cast<size_t>(n)], n == 3 || n == 8 ? 2 : 0) << n;
}

// Colour goes by the single lamp and not by range: 18, 19 and 20 are yellow, red and yellow.
TEST(ConverterLamps, ColoursByLamp) {
    EXPECT_EQ(Kv2LampColourOf(2), Kv2LampColour::Red);
    EXPECT_EQ(Kv2LampColourOf(19), Kv2LampColour::Red);
    EXPECT_EQ(Kv2LampColourOf(18), Kv2LampColour::Yellow);
    EXPECT_EQ(Kv2LampColourOf(20), Kv2LampColour::Yellow);
    EXPECT_EQ(Kv2LampColourOf(1), Kv2LampColour::Green);
    EXPECT_EQ(Kv2LampColourOf(38), Kv2LampColour::Green);
}

TEST(ConverterLabels, CaptionsPerModel) {
    struct Row {
        int model;
        const char* caption;
        int label;
        const char* text;
    };
    const Row rows[] = {
        {1, "KV 2 RCP", 0, "SDI 2"}, {2, "KV 3 RCP", 0, "SD 2"},   {1, "KV 2 RCP", 16, "DV"},
        {2, "KV 3 RCP", 16, ""},     {2, "KV 3 RCP", 27, ""},      {1, "KV 2 RCP", 19, "HD-Fiber"},
        {2, "KV 3 RCP", 19, "1"},    {2, "KV 3 RCP", 31, "SDI"},   {2, "KV 3 RCP", 1, "Genlock"},
        {1, "KV 2 RCP", 32, "Proc"}, {2, "KV 3 RCP", 11, "2"},     {2, "KV 3 RCP", 17, "SDI"},
    };
    // One label index can mean different things by model: 19 reads "HD-Fiber" on model 1 and "1"
    // on model 2. An empty text is a real value here, a label left blank for that model.
    for (const Row& r : rows) {
        const auto l = Kv2LabelsForModel(r.model);
        ASSERT_TRUE(l.has_value());
        EXPECT_EQ(l->model_caption, r.caption);
        EXPECT_TRUE(l->captions);
        EXPECT_EQ(l->label[static_cast<size_t>(r.label)], r.text) << r.model << " " << r.label;
    }
    EXPECT_TRUE(Kv2LabelsForModel(1)->rule_above_hd);
    EXPECT_FALSE(Kv2LabelsForModel(1)->fiber_bracket);
    EXPECT_FALSE(Kv2LabelsForModel(2)->rule_above_hd);
    EXPECT_TRUE(Kv2LabelsForModel(2)->fiber_bracket);
    // Model 0 is known but has no captions, which differs from an unknown model such as 3: that
    // one gives no value at all, so callers must test for a value before reading the flag.
    const auto kv1 = Kv2LabelsForModel(0);
    ASSERT_TRUE(kv1.has_value());
    EXPECT_EQ(kv1->model_caption, "KV 1 RCP");
    EXPECT_FALSE(kv1->captions);
    for (int m : {-1, 3, 99}) EXPECT_FALSE(Kv2LabelsForModel(m).has_value()) << m;
    EXPECT_EQ(Kv2DesignLabels(), Kv2LabelsForModel(1)->label);
}

namespace {

std::array<std::string, 4> SomeLines() {
    std::array<std::string, 4> lines;
    for (size_t n = 0; n < 4; ++n) {
        lines[n].resize(128);
        // 7 is odd, so the 128 columns of a line hold 128 different values, and 31 sets the lines
        // apart. A picture shifted by a column or a line therefore fails the comparison.
        for (size_t c = 0; c < 128; ++c) lines[n][c] = static_cast<char>((c * 7 + n * 31) & 0xFF);
    }
    // Every escaped value in the picture.
    lines[0][0] = 0x55;
    lines[0][1] = static_cast<char>(0xAA);
    lines[0][2] = static_cast<char>(0xF0);
    // A plain 01 right after F0 is the hard case: sent unescaped, the pair would read as the
    // escape for 55.
    lines[0][3] = 0x01;
    return lines;
}

}  // namespace

// One frame as a unit that opens its frames with an unescaped 0x55 and closes them with 0xAA
// writes it: the start byte is the header's first byte, the end byte comes after the lamp block.
std::string FramedUnitFrame(const std::array<std::string, 4>& lines, const std::string& lamps) {
    // The header's first byte is 0x00, which needs no escape, so dropping one character below
    // removes exactly that byte and 0x55 takes its place.
    const std::string plain = BuildKv2DisplayFrame(lines, lamps, Bytes({0x00, 0x4B, 0x56}));
    return "\x55" + plain.substr(1) + "\xAA";
}

TEST(ConverterStream, AReadIsOneFrameFromItsFirstByte) {
    const auto lines = SomeLines();
    // 55 and AA in the lamp block make sure the escapes are undone there too, not just in the
    // picture.
    const std::string lamps = Block({{3, 0x55}, {16, 0xAA}});
    struct Row {
        const char* what;
        std::string read;
    };
    const Row rows[] = {
        {"a header of zeros", BuildKv2DisplayFrame(lines, lamps)},
        {"a header of the unit's own", BuildKv2DisplayFrame(lines, lamps, Bytes({0x4B, 0x56, 0x20, 0x02, 0x55, 0xF0, 0, 9}))},
        {"bytes after the lamp block", BuildKv2DisplayFrame(lines, lamps) + "\x01\x02\x03"},
        {"opened with 55 and closed with AA", FramedUnitFrame(lines, lamps)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Kv2DisplayReader reader;
        const std::string frame = reader.Read(r.read);
        // At least, not exactly: what follows the lamp block, such as the closing AA, may stay in
        // the returned bytes.
        EXPECT_GE(frame.size(), kv2::kFrameSize);
        for (int n = 1; n <= 4; ++n) EXPECT_EQ(Kv2DisplayLine(frame, n), lines[static_cast<size_t>(n - 1)]) << n;
        EXPECT_EQ(Kv2LampBytes(frame), lamps);
        // A completed frame leaves nothing behind, not even stray bytes after its lamp block,
        // which would otherwise be put before the next read.
        EXPECT_EQ(reader.Held(), 0u);
    }
}

TEST(ConverterStream, AReadHoldingTwoFramesShowsTheFirst) {
    auto second = SomeLines();
    second[3].assign(128, '\x7E');
    for (bool framed : {false, true}) {
        SCOPED_TRACE(framed ? "opened with 55" : "plain");
        const auto build = [&](const std::array<std::string, 4>& l) {
            return framed ? FramedUnitFrame(l, Block({})) : BuildKv2DisplayFrame(l, Block({}));
        };
        Kv2DisplayReader reader;
        const std::string frame = reader.Read(build(SomeLines()) + build(second));
        EXPECT_EQ(Kv2DisplayLine(frame, 4), SomeLines()[3]);
    }
}

// Ten bytes go in and seven come out, in one pass from the left. Undoing F0 03 first and looking
// again would find F0 01 and turn it into a false 55.
TEST(ConverterStream, EscapesUndoneOnlyWhereEscaped) {
    Kv2DisplayReader reader;
    // F0 03 01 is an escaped F0 followed by 01, not a 55; F0 09 is no escape at all.
    EXPECT_EQ(Hex(reader.Read(Bytes({0x55, 0xF0, 0x03, 0x01, 0xF0, 0x01, 0xF0, 0x02, 0xF0, 0x09}))),
              "55 F0 01 55 AA F0 09");
}

TEST(ConverterStream, AShortReadShowsAsFarAsItGoesAndTheNextWholeFrameIsReadOnItsOwn) {
    const std::array<std::string, 4> plain = {std::string(128, '\x11'), std::string(128, '\x22'),
                                               std::string(128, '\x33'), std::string(128, '\x44')};
    const std::string whole = BuildKv2DisplayFrame(plain, Block({{3, 0x10}}));
    Kv2DisplayReader reader;
    Kv2DisplayState shown;
    // 200 bytes of a frame: line 1 and the first 64 columns of line 2; no lamps.
    const auto first = shown.Apply(reader.Read(whole.substr(0, 200)));
    EXPECT_TRUE(first.line[1]);
    EXPECT_TRUE(first.line[2]);
    EXPECT_EQ(shown.lines[2].size(), 64u);
    EXPECT_FALSE(first.line[3]);   // "" stays ""
    EXPECT_FALSE(first.lamps);
    // The next whole frame is a frame of its own, not the rest of the short one.
    const auto second = shown.Apply(reader.Read(whole));
    EXPECT_FALSE(second.line[1]);
    EXPECT_TRUE(second.line[2]);
    EXPECT_TRUE(second.line[3]);
    EXPECT_TRUE(second.line[4]);
    EXPECT_TRUE(second.lamps);
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(shown.lines[static_cast<size_t>(n)], plain[static_cast<size_t>(n - 1)]);
    // So is a read that begins with the start byte, short or not.
    const std::string framed = FramedUnitFrame(plain, Block({}));
    (void)reader.Read(whole.substr(0, 100));
    // The 100 bytes read just before must not be put in front: the result is this read's own 300
    // bytes with the escapes undone.
    EXPECT_EQ(reader.Read(framed.substr(0, 300)), UnstuffFrameBytes(framed.substr(0, 300)));
}

TEST(ConverterStream, AFrameCutIntoReadsIsJoinedFromItsFirstPiece) {
    const std::string lamps = Block({{1, 0xF0}, {2, 0x55}});
    for (bool framed : {false, true}) {
        SCOPED_TRACE(framed ? "opened with 55" : "plain");
        const std::string wire = framed ? FramedUnitFrame(SomeLines(), lamps) : BuildKv2DisplayFrame(SomeLines(), lamps);
        const std::string want = UnstuffFrameBytes(wire);
        // Some cuts fall between F0 and the byte that completes the escape. The pieces must
        // therefore be joined before the escapes are undone, or that pair would be lost.
        for (size_t cut = 1; cut < wire.size(); ++cut) {
            // The read that completes the frame shows it whole (the first, when only the unit's
            // end byte is left for the second).
            Kv2DisplayReader reader;
            const std::string first = reader.Read(wire.substr(0, cut));
            const std::string second = reader.Read(wire.substr(cut));
            const std::string& shown = first.size() >= kv2::kFrameSize ? first : second;
            // Only the frame proper is compared, because when the cut falls just before the unit's
            // end byte the first read is whole without it.
            ASSERT_EQ(shown.substr(0, kv2::kFrameSize), want.substr(0, kv2::kFrameSize)) << "cut at " << cut;
        }
        // Byte by byte: the read that completes the lamp block shows the whole frame, and the next
        // frame stands alone.
        Kv2DisplayReader reader;
        std::string whole;
        for (char c : wire) {
            const std::string frame = reader.Read(std::string(1, c));
            if (whole.empty() && frame.size() >= kv2::kFrameSize) whole = frame;
        }
        EXPECT_EQ(whole.substr(0, kv2::kFrameSize), want.substr(0, kv2::kFrameSize));
        // Nothing left from the byte-by-byte reading, the closing AA included, may turn up in
        // front of this frame.
        EXPECT_EQ(reader.Read(wire), want);
    }
}

TEST(ConverterStream, TheBeginningOfAFrameOpenedWith55IsKeptForTheNextRead) {
    auto next = SomeLines();
    next[1].assign(128, '\x3C');
    const std::string a = FramedUnitFrame(SomeLines(), Block({}));
    const std::string b = FramedUnitFrame(next, Block({{4, 0x0F}}));
    Kv2DisplayReader reader;
    // The start of b is still in the returned bytes although the reader also keeps it. Line and
    // lamp positions count from the first byte, so a is what shows.
    EXPECT_EQ(reader.Read(a + b.substr(0, 150)), UnstuffFrameBytes(a + b.substr(0, 150)));
    const std::string frame = reader.Read(b.substr(150) + a.substr(0, 40));
    EXPECT_EQ(Kv2DisplayLine(frame, 2), next[1]);
    EXPECT_EQ(Kv2LampBytes(frame), Block({{4, 0x0F}}));
    // And the 40 bytes of the frame after it wait for their rest in turn.
    EXPECT_EQ(reader.Read(a.substr(40)), UnstuffFrameBytes(a));
}

TEST(ConverterStream, WhatIsKeptStaysBelowTwoFrames) {
    Kv2DisplayReader reader;
    // One reader takes these in turn, so leftovers could pile up. A frame is 8 + 4 x 128 + 16 =
    // 536 bytes: 1071 is one short of two frames, 535 one short of one, and the long read opens
    // with the start byte but is no proper frame.
    const std::string reads[] = {std::string(5000, '\x11'), std::string(500, '\x55'), std::string(1071, '\xF0'),
                                 std::string(300, '\x22'), "\x55" + std::string(100000, '\x22'),
                                 std::string(900, '\x33'), std::string(535, '\x44'), std::string(535, '\x44')};
    for (const std::string& r : reads) {
        (void)reader.Read(r);
        EXPECT_LT(reader.Held(), 2 * kv2::kFrameSize);
    }
}

TEST(ConverterStream, OnlyChangedLinesAndLampsAreRedrawn) {
    auto lines = SomeLines();
    const std::string lamps = Block({{3, 0x10}});
    Kv2DisplayState st;
    Kv2DisplayReader r;
    // The state starts out empty, so the first frame counts as changed in all four lines and in
    // the lamps.
    const auto first = st.Apply(r.Read(BuildKv2DisplayFrame(lines, lamps)));
    for (int n = 1; n <= 4; ++n) EXPECT_TRUE(first.line[static_cast<size_t>(n)]);
    EXPECT_TRUE(first.lamps);
    const auto same = st.Apply(r.Read(BuildKv2DisplayFrame(lines, lamps)));
    for (int n = 1; n <= 4; ++n) EXPECT_FALSE(same.line[static_cast<size_t>(n)]);
    EXPECT_FALSE(same.lamps);
    lines[2][5] = 0x7F;
    const auto third = st.Apply(r.Read(BuildKv2DisplayFrame(lines, lamps)));
    EXPECT_FALSE(third.line[1]);
    EXPECT_FALSE(third.line[2]);
    EXPECT_TRUE(third.line[3]);
    EXPECT_FALSE(third.line[4]);
    EXPECT_FALSE(third.lamps);
    // After this the same frame counts as new again, so a display that was blanked gets drawn in
    // full.
    st.Clear();
    const auto after_clear = st.Apply(r.Read(BuildKv2DisplayFrame(lines, lamps)));
    EXPECT_TRUE(after_clear.line[1]);
    EXPECT_TRUE(after_clear.lamps);
}
