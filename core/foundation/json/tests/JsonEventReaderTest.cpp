#include "core/foundation/json/JsonEventReader.h"

#include <gtest/gtest.h>

using korr::JsonEventReader;

namespace {

struct Log
{
    std::string events;
    int stopAt = -1; // event count at which the callback sets the error flag
    int count = 0;
};

void record(int event, JsonEventReader& r)
{
    auto* log = static_cast<Log*>(r.user);
    static const char* const names[] = {"{", "}", "[", "]", "K", "V"};
    if (!log->events.empty())
        log->events += ' ';
    log->events += names[event];
    if (event == JsonEventReader::Key || event == JsonEventReader::Value)
        log->events += std::to_string(r.valueKind) + ":" + r.token;
    if (++log->count == log->stopAt)
        r.flags |= JsonEventReader::ErrorFlag;
}

// Feeds the text and the end; returns the events, or "error at N" with the
// index of the byte that was refused.
std::string read(std::string_view text, Log log = {})
{
    JsonEventReader reader(&record, &log);
    for (std::size_t i = 0; i <= text.size(); ++i) {
        reader.index = i;
        const int ch = i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
        if (reader.feed(ch) != 0)
            return "error at " + std::to_string(i);
    }
    return log.events;
}

} // namespace

TEST(JsonEventReader, Events)
{
    struct Case
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"{\"a\": [1, -2.5e3, true, false, null], \"b\": {}}",
         "{ K0:a [ V2:1 V2:-2.5e3 V3:true V4:false V5:null ] K0:b { } }"},
        {" // c\n/* d */ \"s\\n\\u00e9\\ud83d\\ude00\" /**/", "V1:s\n\xC3\xA9\xF0\x9F\x98\x80"},
        {"\"\\ud83d!\"", "V1:\xEF\xBF\xBD!"},
        {"42", "V2:42"},
        {"[]", "[ ]"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read(c.text), c.expected) << c.text;
}

TEST(JsonEventReader, SyntaxErrors)
{
    struct Case
    {
        const char* text;
        std::size_t at;
    } cases[] = {
        {"[1,]", 3},   {"{\"a\" 1}", 5}, {"[1 2]", 3},   {"{a: 1}", 1},      {"01", 2},
        {"1.", 2},     {"-", 1},         {"tru", 3},     {"truex", 4},       {"[1}", 2},
        {"1 2", 2},    {"\"a\nb\"", 2},  {"\"\\x\"", 2}, {"\"\\u12g4\"", 5}, {"[1", 2},
        {"\"open", 5}, {"/ 1", 1},       {"/* open", 7}, {"{\"a\":}", 5},    {"]", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read(c.text), "error at " + std::to_string(c.at)) << c.text;
}

TEST(JsonEventReader, DepthIsLimited)
{
    const std::string ok = std::string(64, '[') + std::string(64, ']');
    EXPECT_NE(read(ok).find('['), std::string::npos);
    EXPECT_EQ(read(std::string(65, '[')), "error at 64");
}

TEST(JsonEventReader, CallbackStopsTheReaderAndErrorsStick)
{
    Log log;
    log.stopAt = 2;
    // The second event, the value 1, is known at the comma.
    EXPECT_EQ(read("[1, 2, 3]", log), "error at 2");

    JsonEventReader reader;
    EXPECT_NE(reader.feed('}'), 0);
    EXPECT_TRUE(reader.failed());
    EXPECT_NE(reader.feed(' '), 0);
    EXPECT_NE(reader.feed(0), 0);
}
