// Tab designations by the value's type, and window ids given as text.
#include "app/automation/Designations.h"

#include <gtest/gtest.h>

namespace korr::automation {
namespace {

// The whole text has to be one decimal number that fits 32 signed bits. A leading blank and a
// minus sign are accepted, but "12x" and "1.5" give no id because something follows the digits.
// 2147483648 is one more than the largest value of the range.
TEST(Designations, WindowIdsAreWholeDecimalsOfTheIdRange)
{
    const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
        {"12", 12}, {"-31999", -31999}, {" 7", 7},          {"12x", {}}, {"0x10", {}},
        {"", {}},   {"abc", {}},        {"2147483648", {}}, {"1.5", {}},
    };
    for (const auto& [text, id] : cases)
        EXPECT_EQ(windowIdOfText(String(text)), id) << text;
}

TEST(Designations, OnlyNullIsTheCurrentTabAndOnlyNumbersAreIndexes)
{
    using Kind = TabDesignation::Kind;
    // Lives outside the table because the "null by reference" row keeps a pointer to it.
    Variant null = Variant::ofNull();
    struct Case
    {
        const char* what;
        Variant value;
        Kind kind;
        std::int32_t index;
        const char* text;
    };
    const Case cases[] = {
        {"null", Variant::ofNull(), Kind::Current, -1, ""},
        {"null by reference", Variant::ofReference(&null), Kind::Current, -1, ""},
        {"empty", Variant(), Kind::Text, -1, ""},
        {"a double", Variant::ofR8(2.0), Kind::Index, 2, ""},
        {"a boolean", Variant::ofBool(true), Kind::Index, -1, ""},
        {"a text of digits", Variant::ofBstr(String("2")), Kind::Text, -1, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TabDesignation got = tabDesignationOf(c.value);
        EXPECT_EQ(got.kind, c.kind);
        // A row's -1 means that the index is not compared, so the boolean case checks its kind and
        // text but not its number.
        if (c.index >= 0)
            EXPECT_EQ(got.index, c.index);
        EXPECT_EQ(got.text, String(c.text));
    }
}

} // namespace
} // namespace korr::automation
