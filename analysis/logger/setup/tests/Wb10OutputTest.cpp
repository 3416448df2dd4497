#include "analysis/logger/setup/Wb10Output.h"

#include <gtest/gtest.h>

namespace lumo {
namespace {

TEST(Wb10Output, NameGivesLabelQualifierChannelAndStatistic)
{
    struct Case
    {
        const char* name;
        const char* label;
        const char* qualifier;
        const char* channel;
        std::uint32_t statistic;
    };
    const Case cases[] = {
        {"min oil prs (bar)", "min oil prs", "bar", "oil prs", Wb10Output::Minimum},
        {"MAX rpm (ECU)", "MAX rpm", "ECU", "rpm", Wb10Output::Maximum},
        {"water temp ( WB10 )", "water temp", "WB10", "water temp", Wb10Output::Value},
        // Without "(" the name is the label, blanks kept.
        {" rpm ", " rpm ", "", " rpm ", Wb10Output::Value},
        // No ")" after the "(": no qualifier.
        {"boost (kPa", "boost", "", "boost", Wb10Output::Value},
        // The character before "(" is taken to be the blank and dropped.
        {"lambda(x)", "lambd", "x", "lambd", Wb10Output::Value},
        // A name that opens with "(" has no label.
        {"(bar) oil", "", "bar", "", Wb10Output::Value},
        // "min " alone is too short to be a statistic.
        {"min  (a)", "min", "a", "min", Wb10Output::Value},
        {"minimum (a)", "minimum", "a", "minimum", Wb10Output::Value},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Wb10Output out = Wb10Output::fromName(c.name, 3);
        EXPECT_EQ(out.name, korr::String(c.name));
        EXPECT_EQ(out.label, korr::String(c.label));
        EXPECT_EQ(out.qualifier, korr::String(c.qualifier));
        EXPECT_EQ(out.channel, korr::String(c.channel));
        EXPECT_EQ(out.statistic, c.statistic);
        EXPECT_EQ(out.source, 3u);
        EXPECT_FALSE(out.enabled);
        EXPECT_FALSE(out.selected);
    }
}

} // namespace
} // namespace lumo
