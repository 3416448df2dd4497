/*
 * Checks that an option's small and large increments are parsed from text attributes, and that the
 * output argument keeps its earlier value when no number is found. Each table row puts the same
 * text under both keys of a fresh option, so both readers meet the same decimal, 0x, $ and
 * negative forms.
 */
#include "ecu/objects/ObjectIncrements.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Option.h"

#include <gtest/gtest.h>

namespace {

using namespace vellora;

TEST(ObjectIncrements, IntegerAttributesInTheirOwnBase)
{
    const struct
    {
        const char* text; // null: no attribute
        bool found;
        std::int64_t out;
    } cases[] = {
        {nullptr, false, -7}, {"", false, -7},   {"five", false, -7}, {"5", true, 5},
        {"0x10", true, 16},   {"$1F", true, 31}, {"-3", true, -3},
    };
    for (const auto& c : cases) {
        Vdf vdf;
        Option* option = vdf.createOption();
        if (c.text) {
            option->setAttribute("small_inc", c.text);
            option->setAttribute("large_inc", c.text);
        }
        // No row parses to -7, so an output that was left alone still shows -7.
        std::int64_t small = -7;
        std::int64_t large = -7;
        EXPECT_EQ(smallIncrement(*option, small), c.found) << (c.text ? c.text : "(none)");
        EXPECT_EQ(largeIncrement(*option, large), c.found) << (c.text ? c.text : "(none)");
        EXPECT_EQ(small, c.out);
        EXPECT_EQ(large, c.out);
    }

    // Each reads its own attribute.
    Vdf vdf;
    Option* option = vdf.createOption();
    option->setAttribute("large_inc", "64");
    std::int64_t small = 1;
    std::int64_t large = 16;
    EXPECT_FALSE(smallIncrement(*option, small));
    EXPECT_TRUE(largeIncrement(*option, large));
    EXPECT_EQ(small, 1);
    EXPECT_EQ(large, 64);
}

} // namespace
