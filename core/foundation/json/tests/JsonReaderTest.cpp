// The relaxed JSON reader: its grammar, its events and where it refuses.
#include "core/foundation/json/JsonReader.h"

#include <gtest/gtest.h>

#include <string>

using korr::JsonReader;

namespace {

void record(void* context, int event, JsonReader& reader)
{
    auto& log = *static_cast<std::string*>(context);
    static const char* const names[] = {"{", "}", "[", "]", "K", "V"};
    if (!log.empty())
        log += ' ';
    log += names[event];
    if (event == JsonReader::KeyComplete || event == JsonReader::ValueComplete)
        log += std::to_string(reader.valueKind()) + ":" + reader.token();
    log += "@" + std::to_string(reader.depth());
}

std::string events(std::string_view text)
{
    std::string log;
    JsonReader reader(&record, &log);
    if (!reader.readAll(text))
        return "refused";
    return log;
}

std::string nested(int depth)
{
    return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']');
}

TEST(JsonReader, Grammar)
{
    // `line` 0: accepted; else the line and column of the refusal.
    const struct
    {
        std::string text;
        int line;
        int column;
    } cases[] = {
        {R"({ a: 1, "b": [true, null] })", 0, 0},
        {R"({ 1a: 1 })", 1, 2},
        {R"({a_1 : 2, _b:"x"})", 0, 0},
        {"[1, 2,]", 1, 6},
        {R"({ "a": 1, })", 0, 0},
        {"[]", 0, 0},
        {"{}", 0, 0},
        {"[[], {}, [[]]]", 0, 0},
        {"// lead\n[1, /* two */ 2] // end", 0, 0},
        {"[1 /* ] */ ]", 0, 0},
        {R"(["a/b", "//c", "/*d*/"])", 0, 0},
        {"[0x1F, 0xaB, -0x10, 0]", 0, 0},
        {"[01]", 1, 2},
        {"[-01]", 1, 3},
        {"[1e5, 1.5E-3, -0.5, 2.e+1, 3.]", 0, 0},
        {"[1.5e]", 1, 5},
        {"[1e ]", 1, 3},
        {"[1, tr ue]", 1, 6},
        {"{ab c: 1}", 1, 4},
        {"[-]", 1, 2},
        {"[+1]", 1, 1},
        {"[.5]", 1, 1},
        {nested(64), 0, 0},
        {nested(65), 1, 64},
        {"[1, \"abc", 1, 8},
        {"{\"a\": \"abc", 1, 10},
        {"[tru", 1, 4},
        {"[nul]", 1, 4},
        {"[1, 2", 1, 5},
        {"\"abc", 1, 4},
        {"", 1, 0},
        {" \n ", 2, 1},
        {"/* only */", 1, 10},
        {R"({"a" 1})", 1, 5},
        {"[1 2]", 1, 3},
        {R"({"a":1}})", 1, 7},
        {"[1]x", 1, 3},
        {"[1] [2]", 1, 4},
        {"1 2", 1, 2},
        {R"(["\q"])", 1, 3},
        {R"(["\u00e9\uD83D\uDE00\/"])", 0, 0},
        {R"(["\u12G4"])", 1, 6},
        {"[\n  1,\n  ]", 3, 2},
        {"[\r\n1,\r\n]", 3, 0},
        {"[1,\r\r  x]", 1, 5}, // a CR alone neither starts a line nor takes a column
        {R"({"a":])", 1, 5},
        {"{,}", 1, 1},
        {"[,1]", 1, 1},
        {R"({"a":1,,})", 1, 7},
        {"[1,]", 1, 3},
        {"[true false]", 1, 6},
        {"[1 / 2]", 1, 4},
        {"{\"a\":1}\n// trailing", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        JsonReader reader;
        const bool ok = reader.readAll(c.text);
        EXPECT_EQ(ok, c.line == 0);
        EXPECT_EQ(reader.failed(), !ok);
        if (!ok) {
            EXPECT_EQ(reader.line(), c.line);
            EXPECT_EQ(reader.column(), c.column);
        }
    }
}

TEST(JsonReader, Events)
{
    EXPECT_EQ(events(R"({"a": [1, "x\n", 0x1F], b: true, "c": {}})"),
              "{@1 K0:a@1 [@2 V2:1@2 V1:x\n@2 V2:0x1F@2 ]@1 K0:b@1 V3:@1 K0:c@1 {@2 }@1 }@0");
    // A number, true and null are complete only when the byte after them
    // comes; a string at its closing quote.
    EXPECT_EQ(events("[null,false]"), "[@1 V5:@1 V4:@1 ]@0");
    // The reader takes a scalar text; the end completes it.
    EXPECT_EQ(events("-2.5e3"), "V2:-2.5e3@0");
    EXPECT_EQ(events("\"s\""), "V1:s@0");
    EXPECT_EQ(events("tru"), "refused");
}

TEST(JsonReader, StringsAreUtf8)
{
    const struct
    {
        const char* text;
        const char* value;
    } cases[] = {
        {R"(["\u00e9"])", "\xC3\xA9"},
        {R"(["\uD83D\uDE00"])", "\xF0\x9F\x98\x80"}, // a surrogate pair is one character
        {R"(["\uD83Dx"])", "\xEF\xBF\xBDx"},         // a high one alone
        {R"(["\uDE00"])", "\xEF\xBF\xBD"},           // a low one alone
        {R"(["\uD83D\n"])", "\xEF\xBF\xBD\n"},       // a high one and another escape
        {R"(["\uD83D\uD83D\uDE00"])", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        {R"(["\uD83D"])", "\xEF\xBF\xBD"}, // a high one at the end
        {R"(["\"\\\/\b\f\r\t"])", "\"\\/\b\f\r\t"},
        {"[\"tab\tin\"]", "tab\tin"}, // raw bytes stay
    };
    for (const auto& c : cases) {
        std::string log;
        JsonReader reader(&record, &log);
        EXPECT_TRUE(reader.readAll(c.text)) << c.text;
        EXPECT_EQ(log, "[@1 V1:" + std::string(c.value) + "@1 ]@0") << c.text;
    }
}

TEST(JsonReader, ACallbackStopsTheReaderForGood)
{
    int seen = 0;
    JsonReader reader(
        [](void* context, int, JsonReader& r) {
            if (++*static_cast<int*>(context) == 2)
                r.fail();
        },
        &seen);
    EXPECT_FALSE(reader.readAll("[1, 2, 3]"));
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(reader.column(), 2); // the "," that completed the second event
    EXPECT_FALSE(reader.read(' '));
    EXPECT_FALSE(reader.finish());
}

TEST(JsonReader, UnquotedKeyFlag)
{
    const auto keyFlags = [](const char* text) {
        unsigned flags = 0;
        JsonReader reader(
            [](void* context, int event, JsonReader& r) {
                if (event == JsonReader::KeyComplete)
                    *static_cast<unsigned*>(context) = r.flags();
            },
            &flags);
        EXPECT_TRUE(reader.readAll(text)) << text;
        return flags & JsonReader::UnquotedKeyFlag;
    };
    EXPECT_TRUE(keyFlags("{key: 1}"));
    EXPECT_FALSE(keyFlags(R"({"key": 1})"));
    EXPECT_FALSE(keyFlags(R"({k: 1, "key": 1})"));
}

} // namespace
