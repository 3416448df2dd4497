#include "app/sequencer/SequencerEnv.h"
#include "core/ports/CanPort.h"
#include "core/ports/SerialPortAsync.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using korr::String;
using korr::Variant;
using txcore::SequencerEnv;

namespace {

std::string what(SequencerEnv& env, const String& text)
{
    try {
        bool ok = false;
        env.expandMacros(text, &ok);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return {};
}

Variant bytes(std::initializer_list<int> values)
{
    Variant::Bytes b;
    for (int v : values)
        b.push_back(static_cast<char>(v));
    return Variant(b);
}

} // namespace

TEST(SequencerEnvTest, ExpandsMacrosAndFunctions)
{
    SequencerEnv env;
    env.setVariable("x", Variant(5));
    env.setVariable("s", Variant(String("abc")));
    env.setVariable("b", bytes({1, 2, 171}));
    env.setVariable("i32", Variant(26));
    env.setVariable("i64", Variant(26LL));
    env.setVariable("neg", Variant(-1));
    env.setVariable("flag", Variant(true));
    env.setVariable("d", Variant(1.5));
    env.setVariable("wide", Variant(String(L"A\u00e9")));
    env.setVariable("emoji", Variant(String(L"\U0001F600")));
    struct Case
    {
        const wchar_t* text;
        const wchar_t* expected;
        bool ok;
    };
    const Case cases[] = {
        {L"a$(x)b", L"a5b", true},
        {L"a$(unset)b", L"ab", true},
        {L"$x", L"x", true},
        {L"1$", L"", false},
        {L"a$(x", L"", false},
        {L"$()", L"", true},
        {L"$(@size(s))", L"3", true},
        {L"$(@size(unset))", L"0", true},
        {L"$(@size(b))", L"3", true},
        {L"$(@size(emoji))", L"2", true},
        {L"$(@hexstr(b))", L"0102AB", true},
        {L"$(@hexstr(i32))", L"0x0000001A", true},
        {L"$(@hexstr(i64))", L"0x000000000000001A", true},
        {L"$(@hexstr(neg))", L"0xFFFFFFFF", true},
        {L"$(@hexstr(flag))", L"0x01", true},
        {L"$(@hexstr(d))", L"1.5", true},
        // A wide text gives the digits of its UTF-8 bytes.
        {L"$(@hexstr(wide))", L"41C3A9", true},
        // The macro's name is taken as it is; a function's name and argument
        // are trimmed.
        {L"$( @size(b))", L"", true},
        {L"$(@size ( b ) )", L"3", true},
        {L"$(@size(@hexstr(b)))", L"6", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.text).toUtf8());
        bool ok = !c.ok;
        EXPECT_EQ(env.expandMacros(c.text, &ok), String(c.expected));
        EXPECT_EQ(ok, c.ok);
    }
}

TEST(SequencerEnvTest, FunctionAndLookupErrorsThrow)
{
    SequencerEnv env;
    EXPECT_EQ(what(env, "$(@foo(x))"), "Undefined function 'foo'");
    EXPECT_EQ(what(env, "$(@size)"),
              "Syntax error, expected opening parenthesis in function expression '@size'");
    EXPECT_EQ(what(env, "$(@size(x)"), "");
    EXPECT_THROW(env.evaluateFunction("@size(x", false), std::runtime_error);

    EXPECT_TRUE(env.variable("").isEmpty());
    EXPECT_TRUE(env.variable("nope").isEmpty());
    try {
        env.checkedVariable("");
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Cannot access empty variable names");
    }
    try {
        env.checkedVariable("nope");
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Variable 'nope' does not exist");
    }
    // Strict evaluation looks the argument up strictly.
    EXPECT_THROW(env.evaluateFunction("@size(nope)", true), std::runtime_error);
    EXPECT_EQ(env.evaluateFunction("@size(nope)", false).toUInt(), 0u);

    // Nesting beyond the bound is an error, not a deep recursion.
    String deep = "x";
    for (int i = 0; i < 1000; ++i)
        deep = String("@size(") + deep + ")";
    EXPECT_THROW(env.evaluateFunction(deep, false), std::runtime_error);
}

TEST(SequencerEnvTest, VariablesSignalAndSortOrdinally)
{
    SequencerEnv env;
    int changed = 0, listChanged = 0;
    env.variableChanged.connect([&](const String&, const Variant&) { ++changed; });
    env.variablesChanged.connect([&] { ++listChanged; });
    env.setVariable("x", Variant(1));
    env.setVariable("x", Variant(1));
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(listChanged, 2);
    // A new variable with the empty value counts as unchanged.
    env.setVariable("empty", Variant());
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(env.hasVariable("empty"));

    env.setVariable("a", Variant(1));
    env.setVariable("B", Variant(1));
    ASSERT_EQ(env.variableCount(), 4);
    EXPECT_EQ(env.variableName(0), "B");
    EXPECT_EQ(env.variableName(1), "a");
    EXPECT_EQ(env.variableName(2), "empty");
    EXPECT_EQ(env.variableName(-1), "");
    EXPECT_EQ(env.variableName(4), "");

    env.unsetVariable("a");
    env.unsetVariable("absent");
    EXPECT_EQ(listChanged, 7);
    EXPECT_EQ(env.variableCount(), 3);
    EXPECT_FALSE(env.hasVariable("a"));
    // A stored "@" name is not read back: it is an expression.
    env.setVariable("@size(B)", Variant(9));
    EXPECT_EQ(env.variable("@size(B)").toUInt(), 1u);
}

TEST(SequencerEnvTest, ToUIntExpandsThenConvertsWithItsBase)
{
    SequencerEnv env;
    env.setVariable("n", Variant(String("0x10")));
    struct Case
    {
        const char* text;
        unsigned expected;
        bool ok;
    };
    const Case cases[] = {
        {"12", 12, true},      {"$(n)", 16, true}, {"$$10", 10, true},
        {"10h", 16, true},     {"0b101", 5, true}, {"", 0, true},
        {"$(unset)", 0, true}, {"zz", 0, false},   {"1$", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        bool ok = !c.ok;
        EXPECT_EQ(env.toUInt(c.text, &ok), c.expected);
        EXPECT_EQ(ok, c.ok);
    }
}

TEST(SequencerEnvTest, ParsesByteFormats)
{
    struct Case
    {
        const char* format;
        std::vector<std::uint8_t> bytes;
        const char* error;
    };
    const Case cases[] = {
        {"01 2 ff", {1, 2, 255}, ""},
        {" \t1F\r\n5  ", {0x1F, 5}, ""},
        {"", {}, ""},
        {"   ", {}, ""},
        {"123", {}, "Invalid byte format string (too many consecutive digits)."},
        {"0G", {}, "Invalid byte format string (invalid hex character)."},
        {"01 ?2", {}, "Invalid byte format string (invalid hex character)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        String error = "stale";
        EXPECT_EQ(SequencerEnv::parseBytes(c.format, &error), c.bytes);
        EXPECT_EQ(error, String(c.error));
        EXPECT_EQ(SequencerEnv::parseBytes(c.format, nullptr), c.bytes);
    }
    EXPECT_EQ(SequencerEnv::hexDigit(L'a'), 10);
    EXPECT_EQ(SequencerEnv::hexDigit(L'F'), 15);
    EXPECT_EQ(SequencerEnv::hexDigit(L'g'), -1);
}

TEST(SequencerEnvTest, ChecksRepliesAgainstMasks)
{
    struct Case
    {
        const char* mask;
        std::vector<std::uint8_t> reply;
        bool match;
        const char* error;
    };
    const Case cases[] = {
        {"01 02", {1, 2, 3}, true, ""},
        {"01 02", {1, 3}, false, "Unexpected value in byte 1.  was 03, expected 02"},
        {"01 02 ", {1, 3}, false, "Unexpected value in byte 1.  Was 03, expected 02"},
        {"01 02", {1}, false, "Reply too short: byte 1 missing."},
        {"01 ?2", {1, 99}, true, ""},
        // A token of "?" alone stands for one byte that may be anything.
        {"?? 05", {7, 5}, true, ""},
        {"?? 05", {7, 6}, false, "Unexpected value in byte 1.  was 06, expected 05"},
        {"01 ??", {1}, false, "Reply too short: byte 1 missing."},
        {"", {9}, true, ""},
        {"", {}, false, ""},
        {"01", {}, false, ""},
        {"123", {1}, false, "Invalid byte format string (too many consecutive digits)."},
        {"0x", {1}, false, "Invalid byte format string (invalid hex character)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        String error;
        EXPECT_EQ(SequencerEnv::checkReply(c.mask, c.reply, &error), c.match);
        EXPECT_EQ(error, String(c.error));
        EXPECT_EQ(SequencerEnv::checkReply(c.mask, c.reply, nullptr), c.match);
    }
}

TEST(SequencerEnvTest, SerialPortFollowsItsDeviceName)
{
    SequencerEnv env;
    EXPECT_EQ(env.serialPort(1), nullptr);
    env.setSerialPortName(1, "/dev/ttyS9");
    EXPECT_EQ(env.variable("env.ports.serial1.name").toString(), "/dev/ttyS9");
    EXPECT_EQ(env.serialPortName(1), "/dev/ttyS9");
    const auto port = env.serialPort(1);
    ASSERT_NE(port, nullptr);
    EXPECT_FALSE(port->isOpen());
    // A port that is not open is replaced by a fresh one.
    EXPECT_NE(env.serialPort(1), port);
    env.serialSettings(2).baudRate = 9600;
    EXPECT_EQ(env.serialSettings(2).baudRate, 9600u);
    EXPECT_EQ(env.canPort(3).get(), nullptr);
}
