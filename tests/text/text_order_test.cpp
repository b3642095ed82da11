// The filter tests that fold their pattern once give the answers of the tests that fold both
// texts on every call, for plain, accented, Greek and Cyrillic texts and for stray bytes.
#include <gtest/gtest.h>

#include <string>

#include "text/text_order.h"

namespace qvx {
namespace {

TEST(TextOrder, PatternsFoldedOnceMatchAsTheFoldingTestsDo) {
    const std::string texts[] = {"", "Evening News", "NEWS", "news", "\xC3\x89t\xC3\xA9 NEWS",
                                 "\xCE\x91\xCE\x98\xCE\x97\xCE\x9D\xCE\x91", "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0",
                                 "bad \xFF byte", "\xFF", "\xC3", "ab\xC3"};
    const std::string parts[] = {"", "n", "NEWS", "news x", "\xC3\xA9t\xC3\xA9", "\xCE\xB1\xCE\xB8",
                                 "\xD0\xBC\xD0\x9E", "\xFF", "\xEF\xBF\xBD", "b\xC3", "ab"};
    std::string scratch;
    for (const std::string& t : texts) {
        for (const std::string& p : parts) {
            SCOPED_TRACE(t + " / " + p);
            const std::string folded = FoldForOrder(p);
            EXPECT_EQ(StartsWithFolded(t, folded, scratch), StartsWithIgnoringCase(t, p));
            EXPECT_EQ(ContainsFolded(t, folded, scratch), ContainsIgnoringCase(t, p));
        }
    }
}

}  // namespace
}  // namespace qvx
