/*
 * Shows formatMessage turning arguments of mixed types into text and setting them in place of the
 * numbered placeholders.
 */
#include "core/foundation/base/FormatMessage.h"

#include <gtest/gtest.h>

namespace format_message_tests {

TEST(FormatMessage, FillsPlaceholdersWithTextsAndNumbers)
{
    EXPECT_EQ(korr::formatMessage("%0 COMPU_METHOD %1", korr::String("obj"), "cm"),
              korr::String("obj COMPU_METHOD cm"));
    // Narrow strings are read as UTF-8: the bytes C3 A4 become the single character U+00E4.
    EXPECT_EQ(korr::formatMessage("%0 (%1)", std::string("f\xC3\xA4.a2l"), 42),
              korr::String(L"f\u00E4.a2l (42)"));
    EXPECT_EQ(korr::formatMessage("%0,%1", 3u, std::int64_t(-7)), korr::String("3,-7"));
    EXPECT_EQ(korr::formatMessage("%0 %1", 0.5, 1e300), korr::String("0.5 1e+300"));
    // The lowest placeholder present takes the first argument.
    EXPECT_EQ(korr::formatMessage("%1-%2", "a", "b"), korr::String("a-b"));
    EXPECT_EQ(korr::formatMessage("no args"), korr::String("no args"));
}

} // namespace format_message_tests
