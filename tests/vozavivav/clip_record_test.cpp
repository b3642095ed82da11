// The clip record: the clip information block, codec and AFD names, file times and date texts.
#include <gtest/gtest.h>

#include <ctime>

#include "vozavivav/clip_record.h"

namespace qvx {
namespace {

// The explicit length 8 keeps the two NULs that pad the ID. A plain literal would stop at the
// first NUL, and replacing eight bytes with six would shorten the block and shift each later
// offset by two.
std::string Block() {
    std::string b(97, '\0');
    b.replace(0, 8, std::string("PARENT\0\0", 8));
    return b;
}

TEST(ClipInfoBlock, CodecByteGivesAspectAndVideoFormat) {
    struct Row {
        uint8_t b9;
        int aspect;
        const char* format;
    };
    // 0x06 and 0x16 share their low four bits yet name different codecs, so the low half alone
    // cannot choose the format. 0x26 has no codec name and shows as its decimal value, 38.
    const Row rows[] = {{0x06, 1, "4:3 DV50"},     {0x16, 2, "16:9 ProRes"}, {0x14, 2, "16:9 DV25"},
                        {0x26, 2, "16:9 38"},      {0x0F, 1, "4:3 Audio Only"}, {0x13, 2, "16:9 MPEG2 4:2:2"},
                        {0x00, 1, "4:3 JPEG"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.b9));
        std::string b = Block();
        b[8] = static_cast<char>(r.b9);
        VozavIvavId rec;
        ParseClipInfoBlock(rec, b, VideoStandard::Ntsc);
        EXPECT_EQ(rec.Aspect, r.aspect);
        EXPECT_EQ(rec.VideoFormat, r.format);
    }
}

TEST(ClipInfoBlock, FieldsAtTheirPositions) {
    std::string b = Block();
    // Each time code byte holds two decimal digits, so 0x59 reads as 59, and the order runs from
    // frames at 12 up to hours at 15.
    b[12] = 0x00; b[13] = 0x59; b[14] = 0x59; b[15] = 0x00;   // SOM 00:59:59;00
    b[16] = 30;                                               // 30 frames at 30 fps
    b[28] = static_cast<char>(0x80); b[29] = 0x01;            // status word, top bit set
    b[34] = 0x42;
    b[42] = 0; b[43] = 0;                                     // kill date word without a year
    b[44] = 0;                                                // rate code 0
    // Each replacement text is exactly as long as the field it overwrites, which keeps the
    // following fields at their offsets.
    b.replace(47, 25, "Evening news opener      ");
    b.replace(73, 15, std::string("ACME\0\0\0\0\0\0\0\0\0\0\0", 15));
    b.replace(89, 5, "AD   ");
    VozavIvavId rec;
    rec.ID = std::string("PARENT\0\0", 8);
    ParseClipInfoBlock(rec, b, VideoStandard::Ntsc);
    EXPECT_TRUE(rec.OwnParent);
    EXPECT_EQ(rec.SOM, "00:59:59;00");
    EXPECT_EQ(rec.Duration, "00:00:01;00");
    // 00:59:59;00 plus one second carries through seconds and minutes into the hour.
    EXPECT_EQ(rec.EOM, "01:00:00;00");
    // The high byte comes first, and the result must stay positive although 0x80 is negative in a
    // signed char.
    EXPECT_EQ(rec.StatusWord, 0x8001);
    EXPECT_EQ(rec.BlockByte35, 0x42);
    EXPECT_EQ(rec.KillDate, DateSerial(2027, 12, 31));
    // The fields' padding, blanks or NULs, is gone: the bulk file's records read the same.
    EXPECT_EQ(rec.Description, "Evening news opener");
    EXPECT_EQ(rec.Agency, "ACME");
    EXPECT_EQ(rec.ClipType, "AD");

    rec.ID = std::string("parent\0\0", 8);   // one case apart: a sub clip
    ParseClipInfoBlock(rec, b, VideoStandard::Ntsc);
    EXPECT_FALSE(rec.OwnParent);
}

TEST(ClipInfoBlock, EndOfMaterialWrapsAtMidnightOnce) {
    std::string b = Block();
    // Adding 60 frames, two seconds, gives 24:00:01, which must come back as 00:00:01.
    b[12] = 0x00; b[13] = 0x59; b[14] = 0x59; b[15] = 0x23;   // 23:59:59;00
    b[16] = 60;
    VozavIvavId rec;
    ParseClipInfoBlock(rec, b, VideoStandard::Ntsc);
    EXPECT_EQ(rec.Duration, "00:00:02;00");
    EXPECT_EQ(rec.EOM, "00:00:01;00");
}

TEST(ClipInfoBlock, AShortBlockStopsAtTheFirstMissingByteField) {
    VozavIvavId rec;
    // Preset values tell a skipped field from one that was set. In a 40-byte block the status
    // bytes at 28 and 29 are present, so 7 becomes 0x0102; the date word at 42 and the rate code
    // at 44 lie past the end, so 12345 and 9 survive.
    rec.StatusWord = 7;
    rec.RateCode = 9;
    rec.KillDate = DateValue::FromSerial(12345);
    std::string b = Block();
    b[8] = 0x16;
    b[28] = 1;
    b[29] = 2;
    const ClipInfoParse p = ParseClipInfoBlock(rec, b.substr(0, 40), VideoStandard::Ntsc);
    EXPECT_FALSE(p.complete);
    EXPECT_EQ(rec.VideoFormat, "16:9 ProRes");
    EXPECT_EQ(rec.StatusWord, 0x0102);
    EXPECT_EQ(rec.Description, "");   // beyond the end
    EXPECT_EQ(rec.KillDate.Serial(), 12345);
    EXPECT_EQ(rec.RateCode, 9);

    VozavIvavId empty;
    EXPECT_FALSE(ParseClipInfoBlock(empty, "", VideoStandard::Ntsc).complete);
    // The last text field takes offsets 89 to 93, so 94 bytes are enough for a complete parse.
    EXPECT_TRUE(ParseClipInfoBlock(empty, std::string(94, '\0'), VideoStandard::Ntsc).complete);
}

TEST(AfdChoices, ValuesAndNames) {
    EXPECT_EQ(BuildAfdCode(0), std::string(14, '\0'));
    const std::string one = BuildAfdCode(1), ten = BuildAfdCode(10);
    int differing = 0;
    for (size_t i = 0; i < 14; ++i) differing += one[i] != ten[i];
    // Exactly two differences, together with the checks on bytes 3 and 9, prove that the other
    // twelve bytes are equal.
    EXPECT_EQ(differing, 2);
    EXPECT_NE(one[3], ten[3]);
    EXPECT_NE(one[9], ten[9]);
    EXPECT_EQ(BuildAfdCode(11), "");
    EXPECT_EQ(GetAfdName(-1), "");
}

TEST(FileTimes, AttributeFileTimeIsShownInLocalTime) {
    // The bytes run from least to most significant, so they spell the number 0x019DB1DED53E8000
    // used below.
    const std::string epoch("\x00\x80\x3E\xD5\xDE\xB1\x9D\x01", 8);   // 1 January 1970 00:00 UTC
    const platform::LocalDateTime utc = FileTimeToLocalSystemTime(0x019DB1DED53E8000ULL, false);
    EXPECT_EQ(utc.year, 1970);
    EXPECT_EQ(utc.month, 1);
    EXPECT_EQ(utc.day, 1);
    EXPECT_EQ(utc.hour, 0);
    std::time_t zero = 0;
    std::tm local{};
    // The expected text is built with the machine's own time zone, so the test holds wherever it
    // runs.
    localtime_r(&zero, &local);
    char want[32];
    std::strftime(want, sizeof want, "%m/%d/%Y %H:%M:%S", &local);
    EXPECT_EQ(FormatFileTimeText(epoch), std::string(want));
    EXPECT_EQ(FormatFileTimeText(epoch.substr(0, 7)), std::nullopt);
}

TEST(FileTimes, AFileTimeWithItsTopBitSetGivesTheEarliestDate) {
    // A damaged attribute from a server: no overflow, the date the system gives for no time.
    const platform::LocalDateTime c = FileTimeToLocalSystemTime(0x819D83DED53E8000ULL, true);
    EXPECT_EQ(c.year, 1601);
    EXPECT_EQ(FormatFileTimeText(std::string("\x00\x80\x3E\xD5\xDE\x83\x9D\x81", 8)), "01/01/1601 00:00:00");
}

TEST(FileTimes, TheDateValueIsTheDateItsTextReadsBackAs) {
    // A record-date attribute becomes the date the station's date text of it stands for, to the
    // second, so a sort by record date orders as it did when the record kept that text.
    auto bytes = [](uint64_t ft) {
        std::string v(8, '\0');
        for (int i = 0; i < 8; ++i) v[static_cast<size_t>(i)] = static_cast<char>((ft >> (8 * i)) & 0xFF);
        return v;
    };
    // File times count 100-nanosecond steps. The third value ends in 0.1234567 of a second, which
    // the text drops, so the date must drop it too.
    const uint64_t values[] = {0, 116444736000000000ULL, 133500000001234567ULL, 0x819D83DED53E8000ULL,
                               0x7FFFFFFFFFFFFFFFULL};
    for (uint64_t ft : values) {
        SCOPED_TRACE(ft);
        const std::optional<std::string> text = FormatFileTimeText(bytes(ft));
        ASSERT_TRUE(text);
        // If the text cannot be read back, the expected date is a default DateValue, not a missing
        // one.
        EXPECT_EQ(FileTimeDate(bytes(ft)), ParseClipDate(*text).value_or(DateValue{}));
    }
    EXPECT_EQ(FileTimeDate("1234567"), std::nullopt);   // not a whole file time: the date stays
}

TEST(ClipDates, TextsReadBackToTheDatesTheyWereMadeFrom) {
    const DateValue d = DateSerial(2026, 2, 28) + DateValue::Days{(13 * 3600 + 5 * 60 + 9) / 86400.0};
    EXPECT_EQ(FormatClipDate(d, true), "02/28/2026 13:05:09");
    // The tolerance of 1e-6 day is about 0.09 seconds, so a result one second off still fails.
    EXPECT_NEAR(ParseClipDate(FormatClipDate(d, true))->Serial(), d.Serial(), 1e-6);
    EXPECT_EQ(*ParseClipDate("2/28/2026"), DateSerial(2026, 2, 28));
    EXPECT_EQ(*ParseClipDate("2026-02-28"), DateSerial(2026, 2, 28));
    EXPECT_EQ(*ParseClipDate("12/24/2025 23:10"), DateSerial(2025, 12, 24) + DateValue::Days{(23 * 60 + 10) / 1440.0});
    // Impossible dates are refused, not rolled over: 30 February does not become 2 March, and
    // month 13 is not retried as a day. Text left over after a valid time also fails the whole
    // parse.
    for (const char* bad : {"", "02/30/2026", "13/01/2026", "02/28/2026 25:00", "x", "02/28/2026 10:00 x"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(ParseClipDate(bad), std::nullopt);
    }
}

}  // namespace
}  // namespace qvx
