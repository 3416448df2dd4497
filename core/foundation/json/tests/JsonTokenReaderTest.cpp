#include "core/foundation/json/JsonTokenReader.h"

#include <gtest/gtest.h>

using korr::JsonTokenReader;
using korr::String;

TEST(JsonTokenReader, ReadsASelection)
{
    JsonTokenReader r(String(L"{\"rows\": [1, 2.5, -3], \"note\": \"a\\u00e9\\ud83d\\ude00\","
                             L" \"skip\": {\"x\": [[]]}, \"end\": true}"));
    EXPECT_TRUE(r.expect(JsonTokenReader::ObjectBegin));
    ASSERT_EQ(r.kind(), JsonTokenReader::MemberKey);
    EXPECT_EQ(r.text(), L"rows");
    EXPECT_TRUE(r.accept(JsonTokenReader::MemberKey));
    EXPECT_TRUE(r.expect(JsonTokenReader::ArrayBegin));
    std::vector<String> values;
    while (r.kind() == JsonTokenReader::Scalar) {
        values.push_back(r.text());
        r.accept(JsonTokenReader::Scalar);
    }
    EXPECT_EQ(values, (std::vector<String>{L"1", L"2.5", L"-3"}));
    EXPECT_TRUE(r.expect(JsonTokenReader::ArrayEnd));
    EXPECT_TRUE(r.accept(JsonTokenReader::MemberKey));
    // A character beyond U+FFFF is one wide character.
    EXPECT_EQ(r.text(), String(L"a\u00e9\U0001F600"));
    EXPECT_TRUE(r.skipValue());
    EXPECT_TRUE(r.skipValue()); // the key "skip" and its object
    EXPECT_EQ(r.text(), L"end");
    EXPECT_TRUE(r.skipValue());
    EXPECT_TRUE(r.expect(JsonTokenReader::ObjectEnd));
    EXPECT_EQ(r.kind(), JsonTokenReader::End);
    EXPECT_FALSE(r.error());
}

TEST(JsonTokenReader, Errors)
{
    struct Case
    {
        const wchar_t* text;
        const char* message;
        int line;
        int column;
    } cases[] = {
        {L"[1,\n \"open", "unterminated string", 2, 2},
        {L"[\"\\q\"]", "invalid escape sequence", 1, 4},
        {L"[\"\\u12\"]", "invalid \\u escape", 1, 5},
        {L"[[1]", "unexpected end of text", 1, 5},
        {L"[1}", "expect: unexpected symbol", 1, 3},
    };
    for (const auto& c : cases) {
        JsonTokenReader r{String(c.text)};
        r.skipValue();
        EXPECT_TRUE(r.error());
        EXPECT_EQ(r.errorText(), c.message);
        EXPECT_EQ(r.errorLine(), c.line);
        EXPECT_EQ(r.errorColumn(), c.column);
        EXPECT_FALSE(r.accept(r.kind()));
    }
    JsonTokenReader r(String(L"[1]"));
    EXPECT_FALSE(r.expect(JsonTokenReader::ObjectBegin));
    EXPECT_EQ(r.errorText(), "expect: unexpected symbol");
}

TEST(JsonTokenReader, DeepNestingDoesNotRecurse)
{
    const std::wstring deep = std::wstring(100000, L'[') + std::wstring(100000, L']');
    JsonTokenReader r{String(deep)};
    EXPECT_TRUE(r.skipValue());
    EXPECT_EQ(r.kind(), JsonTokenReader::End);
}
