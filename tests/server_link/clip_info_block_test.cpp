// The clip information block: durations, server dates, formats, the block's fields and their
// spreading over the ClipInfo slots, and numbered IDs.
#include "server_link/clip_info_block.h"

#include <gtest/gtest.h>

#include "server_link/id_utilities.h"
#include "tests/server_link/decoder_test_station.h"
#include "server_link/link_records.h"

namespace qvx {
namespace {

// Feeds hand-built byte strings to the clip information decoders and compares the results with the
// texts and numbers they stand for. SampleBlock is the common source of the block tests, which cut
// it short or overwrite bytes at fixed positions. From there DecodeClipInfoBlock makes a
// ClipInfoBlock, ApplyClipInfoBlock carries that into a ClipInfoSlot, and the station's
// DecodeClipInfo goes from bytes to slot in one call, offering agency and type on the way. Dates,
// durations, formats and numbered IDs are also tested alone, without a block.
std::string Bin(std::initializer_list<int> v) { return Bytes(v); }

// The count is three bytes, lowest first, and the rate code picks the divisor: 30 for code 0,
// 29.97 for 1, 25 for 2, 24 for 3 and 4. E0 FC 01 is 130272 frames; at 25 that is 5210 seconds and
// 22 frames, 01:26:50;22, while at 30 it is 4342 seconds and 12 frames, 01:12:22;12.
TEST(DecodeClipDuration, FrameCountLittleEndianAtTheClipsRate) {
    struct Row { int rate; std::string bytes; const char* want; };
    const Row rows[] = {
        {2, Bin({0x00, 0x00, 0x00, 0x00}), "00:00:00;00"},
        {2, Bin({0xE0, 0xFC, 0x01, 0x00}), "01:26:50;22"},       // 130272 frames at 25
        {0, Bin({0x1E, 0x00, 0x00, 0x00}), "00:00:01;00"},       // 30 frames at 30
        {0, Bin({0xE0, 0xFC, 0x01, 0xFF}), "01:12:22;12"},       // the fourth byte is not read
        {3, Bin({0x80, 0x51, 0x01, 0x00}), "01:00:00;00"},       // 86400 at 24
        {4, Bin({0x18, 0x00, 0x00, 0x00}), "00:00:01;00"},
        {0, Bin({0xFF, 0xFF, 0xFF, 0x00}), "155:20:40;15"},      // three-digit hours
        {1, Bin({0x74, 0xA5, 0x01, 0x00}), "01:00:00;00"},       // 107892 at 29.97
        {1, Bin({0x1D, 0x00, 0x00, 0x00}), "00:00:00;29"},
        {7, Bin({0xE0, 0xFC, 0x01, 0x00}), "00:00:00;00"},       // unknown rate
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string("rate ") + std::to_string(r.rate) + " " + r.want);
        EXPECT_EQ(DecodeClipDuration(r.rate, r.bytes), r.want);
    }
}

TEST(DecodeClipDuration, DropFrameRemaindersRoundHalfToEvenButStayBelowThirty) {
    // 29.97 frames a second: 1798.2 frames make a minute, so a remainder is a real number.
    struct Row { int frames; const char* want; };
    // 1828 is the row that needs the cap: 1828 - 1798.2 = 29.8 would round to 30, a frame number
    // that does not exist, so 29 is shown. 1829 leaves 30.8, which is a full second of 29.97 and
    // 0.83 of a frame, shown as 1.
    const Row rows[] = {
        {1798 + 30 + 29, "00:01:01;29"},   // 59.8 - 29.97 = 29.83 over the minute: shown 29
        {1828, "00:01:00;29"},             // 29.8 over the minute, not yet a second: 29
        {1829, "00:01:01;01"},             // 0.83 over a second
        {1813, "00:01:00;15"},             // remainder 14.8
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.frames);
        // These counts fit in 16 bits, so the third byte can stay zero.
        const std::string b = Bin({r.frames & 0xFF, (r.frames >> 8) & 0xFF, 0, 0});
        EXPECT_EQ(DecodeClipDuration(1, b), r.want);
    }
}

// The day sits from bit 11 up, the month in bits 7 to 10 and the years since 1900 in the low seven
// bits.
TEST(DecodeServerDate, DayMonthYearWordWithTheYearLimit) {
    struct Row { int word; int y, m, d; };
    // Day and month are carried over, not refused. Month 0 of 2000 is December 1999, and day 0 of
    // that is 30 November 1999; 31 February 2001 is three days past the 28th, so 3 March. Zero
    // year bits are the exception and give the fixed last day whatever day and month say.
    const Row rows[] = {
        {0x0000, 2027, 12, 31},                         // year bits 0: the server's "never"
        {15 * 2048 + 3 * 128 + 104, 2004, 3, 15},
        {31 * 2048 + 12 * 128 + 127, 2027, 12, 31},     // the last year a word holds
        {1 * 2048 + 1 * 128 + 1, 1901, 1, 1},
        {31 * 2048 + 2 * 128 + 101, 2001, 3, 3},        // 31 February rolls into March
        {0 * 2048 + 0 * 128 + 100, 1999, 11, 30},       // month 0 and day 0 roll back
        {5 * 2048 + 0 * 128 + 0, 2027, 12, 31},         // year bits 0 whatever the rest says
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.word);
        // The low byte is the first argument, the order in which a block stores the word.
        const platform::Date c = DayOf(DecodeServerDate(r.word & 0xFF, r.word >> 8));
        EXPECT_EQ(c.Year(), r.y);
        EXPECT_EQ(c.Month(), r.m);
        EXPECT_EQ(c.Day(), r.d);
    }
    EXPECT_EQ(ShortDateText(DecodeServerDate(0, 0)), "12/31/2027");
}

TEST(ShortDate, WrittenAndReadBackInOneForm) {
    EXPECT_EQ(ShortDateText(DateSerial(2004, 3, 5)), "03/05/2004");
    // Every year is four digits, zeros first; the zero date is the records' "no date".
    EXPECT_EQ(ShortDateText(DateValue()), "12/30/1899");
    // A year below 1000 is padded with zeros, so the text keeps its width of ten characters.
    EXPECT_EQ(ShortDateText(DateSerial(100, 1, 2)), "01/02/0100");
    EXPECT_EQ(ShortDateText(DateSerial(9999, 12, 31)), "12/31/9999");
    struct Row { const char* text; bool ok; int y, m, d; };
    // Reading is strict where DecodeServerDate is lenient: 29 February 2023 is refused and does
    // not become 1 March. One-digit parts, outer blanks, year-first dates with dashes and
    // two-digit years are taken, 27 as 2027 and 95 as 1995. Too few or too many parts give no
    // date.
    const Row rows[] = {
        {"03/05/2004", true, 2004, 3, 5}, {"3/5/2004", true, 2004, 3, 5},
        {" 12/31/27 ", true, 2027, 12, 31}, {"1/2/95", true, 1995, 1, 2},
        {"2026-07-01", true, 2026, 7, 1},   {"02/29/2024", true, 2024, 2, 29},
        {"02/29/2023", false, 0, 0, 0},     {"13/01/2020", false, 0, 0, 0},
        {"next week", false, 0, 0, 0},      {"1/2", false, 0, 0, 0},
        {"", false, 0, 0, 0},               {"1/2/3/4", false, 0, 0, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        const auto d = ParseShortDate(r.text);
        // This has to stop the test on a mismatch, since an empty result must not be dereferenced
        // below.
        ASSERT_EQ(d.has_value(), r.ok);
        if (!r.ok) continue;
        const platform::Date c = DayOf(*d);
        // Packs the date into one number, so 5 March 2004 compares as 20040305.
        EXPECT_EQ(c.Year() * 10000 + c.Month() * 100 + c.Day(), r.y * 10000 + r.m * 100 + r.d);
    }
}

// The high hex digit gives the aspect: 0 is 4:3, reported as 1, while 1 and 2 are 16:9, reported
// as 2. The codec depends on the whole byte, as 0x06 is DV50 but 0x16 ProRes. A byte without a
// codec name shows its decimal value, so 0x26 reads 38.
TEST(VideoFormat, AspectAndCodecFromTheFormatByte) {
    struct Row { int byte; const char* want; int aspect; };
    const Row rows[] = {
        {0x06, "4:3 DV50", 1},      {0x16, "16:9 ProRes", 2},     {0x14, "16:9 DV25", 2},
        {0x26, "16:9 38", 2},       {0x03, "4:3 MPEG2 4:2:2", 1}, {0x0F, "4:3 Audio Only", 1},
        {0x13, "16:9 MPEG2 4:2:2", 2},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.byte);
        EXPECT_EQ(VideoFormatText(r.byte), r.want);
        ClipInfoBlock b;
        b.FormatByte = r.byte;
        EXPECT_EQ(b.Aspect(), r.aspect);
    }
}

TEST(ClipFormatAllowed, ChannelFormatClassesAndTheFormatsNeverLoaded) {
    // The three flags are the answers for channel classes 0, 1 and 2, in that order. Class 0 takes
    // any format except those that are never loaded: 0x07, 0x08 and 0x0F are refused there too.
    struct Row { int byte; bool any, mpeg, dv; };
    const Row rows[] = {
        {0x13, true, false, false},   // 16:9 MPEG2: only on a channel that takes any format
        {0x0F, false, false, false},  // audio only: never
        {0x07, false, false, false},  {0x08, false, false, false},
        {0x02, true, true, false},    {0x09, true, true, false},
        {0x04, true, false, true},    {0x06, true, false, true},
        {0x0A, true, false, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.byte);
        EXPECT_EQ(ClipFormatAllowed(r.byte, 0), r.any);
        EXPECT_EQ(ClipFormatAllowed(r.byte, 1), r.mpeg);
        EXPECT_EQ(ClipFormatAllowed(r.byte, 2), r.dv);
        // A class outside 0 to 2 refuses even the formats that class 0 takes.
        EXPECT_FALSE(ClipFormatAllowed(r.byte, 3));
    }
}

// A full block as a server sends it.
std::string SampleBlock() {
    // The last field starts at 89 and is 5 long, which gives 94. Bytes not set below stay NUL.
    // Each replacement must be exactly as long as the range it replaces, or all fields behind it
    // would shift.
    std::string b(94, '\0');
    b.replace(0, 8, "PROMO1\0\0", 8);
    b[8] = 0x13;                                                  // 16:9 MPEG2 4:2:2
    // Time codes are stored frames first, so the bytes read backwards: hour 00, minute 59, second
    // 59, frame 00.
    b.replace(12, 4, Bin({0x00, 0x59, 0x59, 0x00}));              // SOM 00:59:59;00
    // The duration is the low three bytes; 0x77 in the fourth would spoil the result if it were
    // read.
    b.replace(16, 4, Bin({0x1E, 0x00, 0x00, 0x77}));              // 30 frames
    // The flag word has its high byte first, 0x81 then 0x02 for 0x8102, unlike the dates below,
    // which start with the low byte.
    b[28] = static_cast<char>(0x81);
    b[29] = 0x02;
    // 15 March 2004 and 1 June 2026, packed as day, month and years since 1900.
    const int rec = 15 * 2048 + 3 * 128 + 104, kill = 1 * 2048 + 6 * 128 + 126;
    b[40] = static_cast<char>(rec & 0xFF);
    b[41] = static_cast<char>(rec >> 8);
    b[42] = static_cast<char>(kill & 0xFF);
    b[43] = static_cast<char>(kill >> 8);
    b[44] = 0;                                                    // 30 frames per second
    b.replace(47, 25, "Spring promo             ");
    b.replace(73, 15, "ACME AGENCY    ");
    b.replace(89, 5, "SPOT ");
    return b;
}

TEST(DecodeClipInfoBlock, EveryFieldAtItsPosition) {
    const ClipInfoBlock b = DecodeClipInfoBlock(SampleBlock(), VideoStandard::Ntsc);
    EXPECT_EQ(b.FamilyID, std::string("PROMO1\0\0", 8));
    EXPECT_EQ(b.Aspect(), 2);
    EXPECT_EQ(b.SOM.Text(), "00:59:59;00");
    EXPECT_EQ(b.Duration.Text(), "00:00:01;00");
    // The end is not in the block; it is start plus duration, 00:59:59;00 and one second.
    EXPECT_EQ(b.EOM.Text(), "01:00:00;00");
    // The numbers are read through a dereference because a short block can leave them unset.
    EXPECT_EQ(*b.StatusWord, 0x8102);
    EXPECT_EQ(ShortDateText(*b.RecordDate), "03/15/2004");
    EXPECT_EQ(ShortDateText(*b.KillDate), "06/01/2026");
    EXPECT_EQ(*b.RateCode, 0);
    EXPECT_EQ(b.Description, "Spring promo");   // the field's padding gone
    EXPECT_EQ(b.Agency, "ACME AGENCY");
    EXPECT_EQ(b.ClipType, "SPOT");
}

// The fixed text fields come without their padding, whichever the server used, so that the reply's
// path and the bulk file's give a search, a list and a box the same text.
TEST(DecodeClipInfoBlock, FixedTextsLoseTheirPaddingOfNulsOrBlanks) {
    struct Row {
        const char* name;
        std::string description, agency, type;
        const char *want_description, *want_agency, *want_type;
    };
    // Only the end of a field is trimmed, so blanks between words survive. Bytes in Windows-1252
    // come out as UTF-8: F6 turns into the two bytes of ö.
    const Row rows[] = {
        {"NULs", "Spring promo", "ACME", "AD", "Spring promo", "ACME", "AD"},
        {"blanks", "Spring promo" + std::string(13, ' '), "ACME" + std::string(11, ' '), "AD   ", "Spring promo", "ACME",
         "AD"},
        {"NULs after blanks", "Spring promo  ", "ACME  ", "AD ", "Spring promo", "ACME", "AD"},
        {"every byte used", std::string(25, 'D'), std::string(15, 'A'), "SPOTS", "DDDDDDDDDDDDDDDDDDDDDDDDD",
         "AAAAAAAAAAAAAAA", "SPOTS"},
        {"blanks inside kept", "Spring  promo", "ACME  NEWS", "A D", "Spring  promo", "ACME  NEWS", "A D"},
        {"Windows-1252 letters", "K\xF6ln news", "M\xFCnchen", "\xC9T", "K\u00f6ln news", "M\u00fcnchen", "\u00c9T"},
        {"empty fields", "", "", "", "", "", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::string b = SampleBlock();
        // The rest of each field is NUL, as a server leaves it.
        b.replace(47, 25, (r.description + std::string(25, '\0')).substr(0, 25));
        // Adding NULs and cutting to the field's width keeps the replacement exactly 15 long, so
        // the type behind it stays in place.
        b.replace(73, 15, (r.agency + std::string(15, '\0')).substr(0, 15));
        b.replace(89, 5, (r.type + std::string(5, '\0')).substr(0, 5));
        const ClipInfoBlock d = DecodeClipInfoBlock(b, VideoStandard::Ntsc);
        EXPECT_EQ(d.Description, r.want_description);
        EXPECT_EQ(d.Agency, r.want_agency);
        EXPECT_EQ(d.ClipType, r.want_type);
        // The same texts are checked again in the slot, as ApplyClipInfoBlock must pass them on
        // unchanged.
        ClipInfoSlot s;
        ASSERT_TRUE(ApplyClipInfoBlock(s, d));
        EXPECT_EQ(s.ClipInfoDescription, r.want_description);
        EXPECT_EQ(s.ClipInfoAgency, r.want_agency);
        EXPECT_EQ(s.ClipInfoType, r.want_type);
    }
}

TEST(DecodeClipInfoBlock, EndPastMidnightWrapsOnce) {
    std::string b = SampleBlock();
    b.replace(12, 4, Bin({0x00, 0x59, 0x59, 0x23}));   // 23:59:59;00
    // 0x3C is 60 frames, two seconds at the block's 30 a second. 23:59:59 plus 2 is 24:00:01, from
    // which one day is taken off.
    b.replace(16, 4, Bin({0x3C, 0x00, 0x00, 0x00}));   // 2 s
    EXPECT_EQ(DecodeClipInfoBlock(b, VideoStandard::Ntsc).EOM.Text(), "00:00:01;00");
}

TEST(ApplyClipInfoBlock, AShortBlockStopsAtItsFirstMissingNumber) {
    const std::string full = SampleBlock();
    struct Row { size_t size; bool complete; const char* som; uint16_t flags; const char* kill; const char* eom; };
    // Fields before the first missing number are applied and those behind it keep what the slot
    // held, so a false result can mean a half-updated slot. At 44 bytes the kill date in 42 and 43
    // is still taken, but the rate code at 44 is gone; without it the duration cannot be worked
    // out, and so neither can the end. At 8 bytes only the ID is taken.
    const Row rows[] = {
        {94, true, "00:59:59;00", 0x8102, "06/01/2026", "01:00:00;00"},
        {44, false, "00:59:59;00", 0x8102, "06/01/2026", "old"},   // no rate code
        {42, false, "00:59:59;00", 0x8102, "old", "old"},          // no kill date
        {20, false, "00:59:59;00", 0, "old", "old"},               // no flag word
        {8, false, "old", 0, "old", "old"},                        // no format byte
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.size);
        ClipInfoSlot s;
        // "old" stands for a time code the slot held before.
        const Timecode old = Timecode::FromText(VideoStandard::Ntsc, "11:11:11;11");
        const auto shown = [&](const Timecode& t) { return t.SameText(old) ? std::string("old") : t.Text(); };
        s.ClipInfoSOM = s.ClipInfoEOM = old;
        s.ClipInfoKillDate = "old";
        // Byte for byte the ID of the sample block, so that ClipInfoMatch can become true below.
        s.ClipInfoRequestedID = std::string("PROMO1\0\0", 8);
        const bool complete = ApplyClipInfoBlock(s, DecodeClipInfoBlock(full.substr(0, r.size), VideoStandard::Ntsc));
        EXPECT_EQ(complete, r.complete);
        EXPECT_EQ(s.ClipInfoID, std::string("PROMO1\0\0", 8));
        EXPECT_EQ(shown(s.ClipInfoSOM), r.som);
        EXPECT_EQ(s.ClipInfoFlags, r.flags);
        EXPECT_EQ(s.ClipInfoKillDate, r.kill);
        EXPECT_EQ(shown(s.ClipInfoEOM), r.eom);
        if (r.size >= 9) EXPECT_TRUE(s.ClipInfoMatch);
        // The description starts at byte 47, so none of these sizes reaches it.
        if (r.size < 48 && r.size >= 9) EXPECT_EQ(s.ClipInfoDescription, "");   // cut from nothing
    }
}

TEST(DecodeClipInfo, FillsTheSlotAndOffersAgencyAndType) {
    DecoderStation t;
    // Slot numbers run past the channels: 97 is no channel, yet it has a slot.
    ClipInfoSlot& slot = *LinkRecords::ClipInfo(t.decoders, 97);
    slot.ClipInfoRequestedID = std::string("PROMO1  ", 8);   // differs only in trailing blanks
    // The first number is the domain, which is passed on with the agency and type; the second is
    // the slot to fill. NULs against blanks in the ID are enough to make the match false.
    t.decoders.DecodeClipInfo(2, 97, SampleBlock());
    EXPECT_FALSE(slot.ClipInfoMatch);
    EXPECT_EQ(slot.ClipInfoAspect, 2);
    EXPECT_EQ(slot.ClipInfoRecordDate, "03/15/2004");
    EXPECT_EQ(slot.ClipInfoDuration.Text(), "00:00:01;00");
    EXPECT_EQ(t.agencies, (std::vector<std::pair<int, std::string>>{{2, "ACME AGENCY"}}));
    EXPECT_EQ(t.types, (std::vector<std::pair<int, std::string>>{{2, "SPOT"}}));

    // Extended-ID domains keep their agency as a text attribute: the block's is not offered.
    LinkRecords::Domain(t.link, 3)->ExtendedIDs = true;
    t.decoders.DecodeClipInfo(3, 5, SampleBlock());
    // The agency count stays at one while the type, which is no text attribute on such domains, is
    // offered a second time.
    EXPECT_EQ(t.agencies.size(), 1u);
    EXPECT_EQ(t.types.size(), 2u);
    // A short block offers nothing; a slot out of range is ignored.
    t.decoders.DecodeClipInfo(2, 6, SampleBlock().substr(0, 40));
    t.decoders.DecodeClipInfo(2, 102, SampleBlock());
    t.decoders.DecodeClipInfo(2, -1, SampleBlock());
    EXPECT_EQ(t.types.size(), 2u);
    EXPECT_EQ(t.decoders.ClipInfo(102), nullptr);
}

TEST(CheckClipFormat, RefusesWithTheOperatorsMessageUnlessQuiet) {
    DecoderStation t;
    // Class 1 allows 4:3 MPEG formats but not the sample's 0x13, as the ClipFormatAllowed table
    // shows.
    t.Ch(4).ChannelFormatClass = 1;
    std::string block = SampleBlock();   // 16:9: not on an MPEG class channel
    // The last argument is the quiet flag: the answer stays the same, only the message box is left
    // out.
    EXPECT_FALSE(t.decoders.CheckClipFormat(4, block, true));
    EXPECT_TRUE(t.boxes.empty());
    EXPECT_FALSE(t.decoders.CheckClipFormat(4, block, false));
    ASSERT_EQ(t.boxes.size(), 1u);
    EXPECT_EQ(t.boxes[0].text, "The ID you are trying to load cannot be loaded on this server channel.  "
                               "This server channel does not support the video format.");
    EXPECT_EQ(t.boxes[0].title, "Warning!");
    EXPECT_EQ(t.boxes[0].icon, BoxIcon::Exclamation);
    // The same codec in 4:3, which class 1 accepts.
    block[8] = 0x03;
    EXPECT_TRUE(t.decoders.CheckClipFormat(4, block, false));
    // A block that ends before byte 8 is refused, since there is no format to judge. The call is
    // quiet, so the number of boxes stays at one.
    EXPECT_FALSE(t.decoders.CheckClipFormat(4, block.substr(0, 8), true));   // no format byte
    EXPECT_EQ(t.boxes.size(), 1u);
}

// Repeats whole strings, so a letter of several bytes is never split; a count of 0 gives an empty
// text.
std::string Times(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}
// Spelled out as UTF-8 bytes so that the byte limits below can be counted: Ü, Ö and Ж take two
// bytes each, the characters of kNewsFlash three.
const std::string kU = "\xC3\x9C";                                   // Ü
const std::string kO = "\xC3\x96";                                   // Ö
const std::string kZhe = "\xD0\x96";                                 // Ж
const std::string kNewsFlash =                                       // ニュース速報, six characters
    "\xE3\x83\x8B\xE3\x83\xA5\xE3\x83\xBC\xE3\x82\xB9\xE9\x80\x9F\xE5\xA0\xB1";

TEST(BuildNumberedID, NextNumberWithinTheDomainsIdLength) {
    // The number passed in is the new one. An ID ending in the number before it has that replaced,
    // so PROMO10 with 11 gives PROMO11; otherwise the number is added. If the result is too long,
    // the text is shortened and the number kept whole: ABCDEFG9 with 10 becomes ABCDEF10.
    struct Row { bool long_ids; std::string id; double count; std::string want; };
    // Long IDs hold 32 characters and are not padded; short ones are filled with NULs to 8 bytes.
    // NEWSÖÖ is 8 bytes, and the number leaves room for 7: NEWSÖ takes 6, the second Ö would need
    // two more, so it goes and one NUL fills the end. Where a literal is split before "1", the
    // digit would otherwise be read as part of the hex escape.
    const Row rows[] = {
        {false, "ABCDEFGH", 1, std::string("ABCDEFG1", 8)},
        {false, "ABCDEFG1", 2, std::string("ABCDEFG2", 8)},
        {false, "PROMO", 1, std::string("PROMO1\0\0", 8)},
        {false, "PROMO1", 2, std::string("PROMO2\0\0", 8)},
        {false, "PROMO9", 10, std::string("PROMO10\0", 8)},
        {false, "PROMO10", 11, std::string("PROMO11\0", 8)},   // not PROMO111
        {false, "ABCDEFG9", 10, std::string("ABCDEF10", 8)},
        {false, "PROMO999", 1000, std::string("PROM1000", 8)},
        {false, std::string("NEWS\0\0\0\0", 8), 1, std::string("NEWS1\0\0\0", 8)},
        {true, "EVENING NEWS FIRST PART", 1, "EVENING NEWS FIRST PART1"},
        {true, "EVENING NEWS FIRST PART9", 10, "EVENING NEWS FIRST PART10"},
        {true, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 12, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012312"},
        // A long ID counts characters: eighteen Ü and their number, never half a letter.
        {true, Times(kU, 18), 1, Times(kU, 18) + "1"},
        {true, Times(kU, 18) + "1", 2, Times(kU, 18) + "2"},
        {true, Times(kU, 32), 1, Times(kU, 31) + "1"},
        {true, Times(kU, 31) + "9", 10, Times(kU, 30) + "10"},
        {true, Times(kZhe, 20), 1, Times(kZhe, 20) + "1"},
        {true, kNewsFlash + kNewsFlash, 1, kNewsFlash + kNewsFlash + "1"},
        {true, Times(kNewsFlash, 6), 1, Times(kNewsFlash, 5) + "\xE3\x83\x8B" "1"},
        // An 8-byte domain counts the ClipID8's bytes: whole letters within them.
        {false, "NEWS" + Times(kO, 2), 1, "NEWS" + kO + "1" + std::string(1, '\0')},
        {false, Times(kO, 4), 1, Times(kO, 3) + "1" + std::string(1, '\0')},
        {false, Times(kO, 3) + "1", 2, Times(kO, 3) + "2" + std::string(1, '\0')},
        {false, "SPOTNEW" + kO, 1, std::string("SPOTNEW1", 8)},
        {false, kNewsFlash, 1, "\xE3\x83\x8B\xE3\x83\xA5" "1" + std::string(1, '\0')},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id + " " + std::to_string(r.count));
        EXPECT_EQ(BuildNumberedID(r.long_ids, r.id, r.count), r.want);
    }
    DecoderStation t;
    LinkRecords::Domain(t.link, 2)->LongIDs = true;
    // The station's method takes a domain number and finds the ID length in that domain's record,
    // where the function above is given the flag directly.
    EXPECT_EQ(t.decoders.BuildNumberedID(2, "EVENING", 1), "EVENING1");
    EXPECT_EQ(t.decoders.BuildNumberedID(1, "EVENING", 1), std::string("EVENING1", 8));
}

}  // namespace
}  // namespace qvx
