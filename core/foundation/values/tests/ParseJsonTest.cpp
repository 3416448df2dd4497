// Relaxed JSON text to Variants.
#include "core/foundation/values/ParseJson.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

namespace {

using korr::Variant;

TEST(ParseJson, BuildsTheTree)
{
    Variant v = korr::parseJson(R"(
        // settings
        {
            name: "caf\u00e9 \uD83D\uDE00",
            "list": [1, -2.5, 0x1F, true, false, null, [], {}],
            "nested": { "a": { "b": [ { "c": "/x/" } ] } },
            "twice": 1, "twice": [2],   /* the last one counts */
        })");
    ASSERT_TRUE(v.isObject());
    const Variant::Map& root = v.objectMembers();
    EXPECT_EQ(root.size(), 4u);
    EXPECT_EQ(root.at(L"name").toString(), korr::String(L"caf\u00e9 \U0001F600"));

    const Variant::List list = root.at(L"list").toArray();
    ASSERT_EQ(list.size(), 8u);
    EXPECT_TRUE(list[0].isDouble());
    EXPECT_EQ(list[0].toDouble(), 1.0);
    EXPECT_EQ(list[1].toDouble(), -2.5);
    EXPECT_EQ(list[2].toDouble(), 31.0);
    EXPECT_TRUE(list[3].isBool() && list[3].toBool());
    EXPECT_TRUE(list[4].isBool() && !list[4].toBool());
    EXPECT_TRUE(list[5].isEmpty());
    EXPECT_TRUE(list[6].isArray() && list[6].toArray().empty());
    EXPECT_TRUE(list[7].isObject());

    Variant nested = root.at(L"nested");
    Variant& b = nested.objectMembers().at(L"a").objectMembers().at(L"b");
    EXPECT_EQ(b.arrayElements().at(0).objectMembers().at(L"c").toString(), "/x/");

    const Variant::List twice = root.at(L"twice").toArray();
    ASSERT_EQ(twice.size(), 1u);
    EXPECT_EQ(twice[0].toDouble(), 2.0);
}

TEST(ParseJson, Numbers)
{
    const struct
    {
        const char* text;
        double value;
    } cases[] = {
        {"0", 0.0},
        {"-0x10", -16.0},
        {"0xFFFFFFFFFFFFFFFFF", 295147905179352825855.0},
        {"1e3", 1000.0},
        {"2.5E-1", 0.25},
        {"1.", 1.0},
        {"0.1", 0.1},
        {"-7", -7.0},
        {"1e999", HUGE_VAL},
        {"-1e999", -HUGE_VAL},
        {"1e-999", 0.0},
        {"0.0000e400", 0.0},
        {"0x", 0.0},
    };
    for (const auto& c : cases) {
        const Variant v = korr::parseJson("[" + std::string(c.text) + "]");
        EXPECT_EQ(v.toArray().at(0).toDouble(), c.value) << c.text;
    }
}

// Numbers are read the same whatever decimal point the process's locale has.
TEST(ParseJson, NumbersIgnoreTheProcessLocale)
{
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.utf8"))
        GTEST_SKIP() << "no German locale here";
    EXPECT_EQ(*std::localeconv()->decimal_point, ',');
    const Variant v = korr::parseJson("[2.5, 1.25e1]");
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_EQ(v.toArray().at(0).toDouble(), 2.5);
    EXPECT_EQ(v.toArray().at(1).toDouble(), 12.5);
}

TEST(ParseJson, RefusalsCarryTheirPlace)
{
    const struct
    {
        const char* text;
        int line;
        int column;
    } cases[] = {
        {"{\n  \"a\": [1, 2,]\n}", 2, 13},
        {"[1, \"open", 1, 9},
        {"\"never closed", 1, 13},
        {"", 1, 0},
        // The text holds one object or array.
        {"1", 1, 1},
        {"\"text\"", 1, 5},
        {"true", 1, 4},
        {"null", 1, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            korr::parseJson(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const korr::JsonParserException& e) {
            EXPECT_EQ(e.line(), c.line);
            EXPECT_EQ(e.column(), c.column);
            EXPECT_NE(std::string(e.what()).find("line " + std::to_string(c.line)),
                      std::string::npos);
        }
    }
}

TEST(ParseJson, FillsTheGivenRoot)
{
    Variant root(42);
    korr::parseJson("[\"a\"]", root);
    ASSERT_TRUE(root.isArray());
    EXPECT_EQ(root.toArray().at(0).toString(), "a");
    EXPECT_THROW(Variant(1).objectMembers(), korr::VariantTypeException);
    EXPECT_THROW(Variant(Variant::Map()).arrayElements(), korr::VariantTypeException);
}

} // namespace
