/*
 * Checks lookup of texts by number: two built-in tables that give the same number different texts,
 * and a small table parsed from a string in the test. A number without an entry reads as the empty
 * text, so Has is what tells a missing entry from an empty one.
 */
#include "core/string_table.h"

#include <gtest/gtest.h>

namespace {

using qvx::StringTable;

TEST(StringTable, GivesTheStationsTextsByNumber) {
    const StringTable& t = StringTable::Station();
    struct Row { int number; const char* text; };
    const Row rows[] = {
        {206, "Warning!"},
        {559, "You currently do not have the privilege to perform this function.  Contact your administrator."},
        {709, " (QVX User)"},   // its leading blank is part of the text
        {205, "Are you sure?  Press yes to TRIM ID "},
        {373, "Problem communicating to the network.  Please check \"Network Card Settings\" and "
              "\"Server Settings\" under the \"Settings\" menu then restart the application."},
        {131, "VTR 1"}, {146, "VTR 16"}, {178, "Router 8"}, {417, "Proc. 16"},
        {363, "None"}, {353, "Record"}, {372, "Fast Forward"},
        {815, "Time Code Type"}, {100, "Label"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.number);
        EXPECT_EQ(t.Text(r.number), r.text);
    }
}

TEST(StringTable, NumbersWithoutATextAreEmpty) {
    const StringTable& t = StringTable::Station();
    EXPECT_EQ(t.Text(99), "");
    EXPECT_EQ(t.Text(816), "");
    EXPECT_EQ(t.Text(-1), "");
    EXPECT_FALSE(t.Has(99));
    // The count is held to a range, so entries can come and go between 501 and 705 without a
    // change here.
    EXPECT_GT(t.Count(), 500u);
    EXPECT_LE(t.Count(), 705u);
}

TEST(StringTable, TheDeviceServerHasItsOwnTexts) {
    const StringTable& t = StringTable::DeviceServer();
    EXPECT_EQ(t.Text(103), "Communication Ports");
    EXPECT_EQ(StringTable::Station().Text(103), "IP Address");
    EXPECT_EQ(t.Text(134), "Exit Brindle");
}

TEST(StringTable, ReadsTheTableForm) {
    // Three entries remain: 100, 101 and 103. The comment, the line without a number and 102
    // without a tab are skipped, the CR is dropped, and the second 100 does not replace "One".
    const StringTable t("# comment\n100\tOne\r\n101\t  two  \nbad line\n102\n103\t\n100\tagain\n");
    EXPECT_EQ(t.Text(100), "One");
    EXPECT_EQ(t.Text(101), "  two  ");
    EXPECT_EQ(t.Text(102), "");
    EXPECT_TRUE(t.Has(103));
    EXPECT_EQ(t.Count(), 3u);
}

}  // namespace
