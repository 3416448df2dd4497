/*
 * Exercises JsonValue end to end: values are built by hand, copied, moved, compared, printed and
 * read back from strict and relaxed JSON text. Two helpers carry much of the work, one turning
 * text into a checked value and the other turning a value into compact text. The larger tests run
 * over tables of input and expected result, and because equality compares a number's kind as well
 * as its amount, one table row settles both. The tests share no values; the locale test alone
 * changes process-wide state, and it restores that state before it ends.
 */
#include "core/foundation/json/JsonValue.h"
#include "testing/SameJsonTree.h"

#include "core/foundation/base/Exception.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <locale>
#include <random>

using korr::JsonMember;
using korr::JsonNumber;
using korr::JsonValue;
using korr::parsers::ErrorCode;
using korr::parsers::ParseError;

namespace {

// A parse error is recorded as a test failure but does not stop the test: the value is returned
// anyway, still Undefined, since a failed parse leaves its target alone.
JsonValue parsed(std::string_view text)
{
    JsonValue v;
    const ParseError e = v.parse(text);
    EXPECT_EQ(e.code, ErrorCode::None) << text << ": " << e.message;
    return v;
}

std::string compact(const JsonValue& v)
{
    std::string out;
    korr::write(out, v, false);
    return out;
}

} // namespace

TEST(JsonValue, ConstructionAndTypes)
{
    EXPECT_EQ(JsonValue().type(), JsonValue::Undefined);
    // A number created from the type alone counts as Floating, while the integer constructors keep
    // the signedness of their argument.
    EXPECT_EQ(JsonValue(JsonValue::Number).number().kind, JsonNumber::Floating);
    EXPECT_EQ(JsonValue(std::int64_t{-1}).number().kind, JsonNumber::Signed);
    EXPECT_EQ(JsonValue(std::uint64_t{1}).number().kind, JsonNumber::Unsigned);
    EXPECT_EQ(JsonValue("text").type(), JsonValue::String);
    EXPECT_THROW(JsonValue(static_cast<JsonValue::Type>(7)), korr::JsonUnhandledType);

    JsonValue array(JsonValue::Array);
    EXPECT_THROW(array.members(), korr::JsonInvalidType);
    EXPECT_THROW(JsonValue(JsonValue::Object).elements(), korr::JsonInvalidType);
    EXPECT_THROW(JsonValue(true).string(), korr::JsonInvalidType);
    // membersCreate() converts instead of throwing: the same array that refused members() above
    // becomes an object with one member.
    array.membersCreate().push_back({"k", JsonValue(true)});
    EXPECT_TRUE(array.isObject());

    JsonValue s("abc");
    // The setters change the type in place, so each one has to release what the previous type
    // held; here a 33-character string gives way to a bool and then to a number.
    s.setString("defghijklmnopqrstuvwxyz0123456789");
    s.setBool(true);
    s.setNumber(2.5);
    EXPECT_EQ(s.toText(), "2.500000");
}

TEST(JsonValue, CopiesAreDeepAndOffsetsFollowMovesNotCopies)
{
    JsonValue v = parsed("{\"a\": [1, \"x\"]}");
    JsonValue copy(v);
    copy.member("a").elements()[1].setString("changed");
    EXPECT_EQ(v.member("a").elements()[1].string(), "x");

    JsonValue withOffset = parsed("   7");
    EXPECT_EQ(withOffset.offset(), 3u);
    EXPECT_EQ(JsonValue(withOffset).offset(), 0u);
    // Both assignments keep the target's own offset. The source was read at offset 3, yet target
    // still says 9 after the copy and after the move; only the content changes hands, and the
    // moved-from value ends up Undefined.
    JsonValue target;
    target.setOffset(9);
    target = withOffset;
    EXPECT_EQ(target.offset(), 9u);
    target = std::move(withOffset);
    EXPECT_EQ(target.offset(), 9u);
    EXPECT_EQ(withOffset.type(), JsonValue::Undefined);
    // Move construction has no earlier offset to keep, so it takes the source's 9, whereas copy
    // construction above started again at 0.
    JsonValue movedScalar(std::move(target));
    EXPECT_EQ(movedScalar.offset(), 9u);
    JsonValue moved(std::move(v));
    EXPECT_TRUE(moved.isObject());
    EXPECT_EQ(v.type(), JsonValue::Undefined);
}

TEST(JsonValue, MembersKeepOrderAndDuplicates)
{
    JsonValue v = parsed("{a: 1, b: {c: 2}, a: [3], d: 'x'}");
    const auto& m = v.members();
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0].key, "a");
    EXPECT_EQ(m[2].key, "a");
    // Lookup by key stops at the first match, so "a" yields 1 and not the later array [3].
    EXPECT_EQ(v.member("a"), JsonValue(std::uint64_t{1}));
    EXPECT_NE(v.memberObject("b"), nullptr);
    EXPECT_EQ(v.memberObject("a"), nullptr); // the first "a" is no object
    EXPECT_EQ(v.memberArray("d"), nullptr);
    EXPECT_EQ(v.memberObject("loader"), nullptr);
    EXPECT_EQ(v.find("zz"), v.members().end());
    // Unlike find(), member() on a changeable value inserts a missing key with a null value, which
    // takes the list from 4 to 5 entries. append() does not look for an existing key, so a third
    // "a" makes 6.
    JsonValue& added = v.member("zz");
    EXPECT_TRUE(added.isNull());
    EXPECT_EQ(v.members().size(), 5u);
    v.append("a", JsonValue(false));
    EXPECT_EQ(v.members().size(), 6u);
}

TEST(JsonValue, Equality)
{
    // Kind is part of equality: signed 1, unsigned 1 and floating 1.0 are three different values,
    // although each stands for one.
    EXPECT_NE(JsonValue(std::int64_t{1}), JsonValue(std::uint64_t{1}));
    EXPECT_NE(JsonValue(std::uint64_t{1}), JsonValue(1.0));
    EXPECT_EQ(JsonValue(1.0), JsonValue(1.0));
    EXPECT_NE(JsonValue(0.0), JsonValue(-0.0)); // bit for bit
    EXPECT_EQ(JsonValue(), JsonValue());
    EXPECT_EQ(JsonValue(JsonValue::Null), JsonValue(JsonValue::Null));
    EXPECT_NE(JsonValue(), JsonValue(JsonValue::Null));
    EXPECT_EQ(parsed("{a: [1, 'x'], b: null}"), parsed("{\"a\": [1, \"x\"], \"b\": null}"));
    // Members are compared in sequence, so the same pairs in another order make a different
    // object.
    EXPECT_NE(parsed("{a: 1, b: 2}"), parsed("{b: 2, a: 1}"));
    EXPECT_NE(parsed("[1, 2]"), parsed("[1, 2, 3]"));
}

TEST(JsonValue, Text)
{
    // toText() gives the bare content, not JSON: the quote inside a"b is not escaped, containers
    // yield just their type's name and an Undefined value yields nothing. Whole floating numbers
    // drop the fraction, so 3.0 becomes "3" while 2.5 becomes "2.500000".
    struct Case
    {
        JsonValue value;
        const char* text;
    } cases[] = {
        {JsonValue(), ""},
        {JsonValue(JsonValue::Null), "null"},
        {JsonValue(false), "false"},
        {JsonValue(std::int64_t{-42}), "-42"},
        {JsonValue(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
        {JsonValue(2.5), "2.500000"},
        {JsonValue(3.0), "3"},
        {JsonValue(0.1), "0.100000"},
        {JsonValue(-0.0), "-0"},
        {JsonValue("a\"b"), "a\"b"},
        {JsonValue(JsonValue::Array), "array"},
        {JsonValue(JsonValue::Object), "object"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value.toText(), c.text);
    // Large whole numbers are written in full, not cut at a buffer's end.
    const std::string big = JsonValue(1e300).toText();
    // 1e300 has 301 digits before the point. Its text has no point or exponent, so reading it back
    // also relies on oversized decimal integers becoming floating numbers.
    EXPECT_EQ(big.size(), 301u);
    EXPECT_EQ(parsed(big), JsonValue(1e300));
}

// Floating numbers are written as printf's "%f" (or "%.f" when whole) in the
// C locale writes them, rounding included.
TEST(JsonValue, FloatingNumbersAsPrintfWritesThem)
{
    // The fixed seed yields the same sequence on each run, so a mismatch can be reproduced.
    std::mt19937_64 rng(7);
    std::vector<double> values = {
        0.5,       -0.5,         2.5e-7,       -2.5e-7, 1e-7,    0.0000005,      1.0000005,
        0.1234565, 4294967295.5, 4294967296.5, 1e-320,  -1e-300, 123456.7890125, 9007199254740993.0,
        1e22,      -1e300};
    for (int i = 0; i < 20000; ++i) {
        // The scale runs from 2^-40 to 2^39 and is multiplied by a signed fraction between about
        // -1 and 1, which covers values that round to zero at six decimals as well as large ones.
        // The second value pushed per round has at most three decimals, up to 99999.999.
        const double magnitude = std::ldexp(1.0, static_cast<int>(rng() % 80) - 40);
        values.push_back(static_cast<double>(static_cast<std::int64_t>(rng())) /
                         static_cast<double>(INT64_MAX) * magnitude);
        values.push_back(static_cast<double>(rng() % 100000000) / 1000.0);
    }
    // The longest entry, -1e300, needs 302 characters and the terminator, so no expected text is
    // cut short.
    char expected[512];
    for (const double d : values) {
        std::snprintf(expected, sizeof expected, std::trunc(d) == d ? "%.f" : "%f", d);
        ASSERT_EQ(JsonValue(d).toText(), expected) << d;
    }
}

TEST(JsonValue, WritesEscapes)
{
    struct Case
    {
        std::string text;
        std::string written;
    } cases[] = {
        {"plain", "\"plain\""},
        {"\b\t\n\f\r\"\\", "\"\\b\\t\\n\\f\\r\\\"\\\\\""},
        {std::string("\x00\x07\x0B\x0E\x1F\x7F", 6),
         "\"\\u0000\\u0007\\u000b\\u000e\\u001f\\u007f\""},
        {"\xC3\xA9 /", "\"\xC3\xA9 /\""},
        // Multi-byte UTF-8, even beyond U+FFFF, and malformed bytes stay.
        {"a\xF0\x9F\x98\x80z", "\"a\xF0\x9F\x98\x80z\""},
        {"\xF0\x9F\x98", "\"\xF0\x9F\x98\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(compact(JsonValue(c.text)), c.written);
}

TEST(JsonValue, WritesTheIndentedLayout)
{
    JsonValue v(JsonValue::Object);
    v.append("a", JsonValue(std::uint64_t{1}));
    JsonValue list(JsonValue::Array);
    list.elements().emplace_back(std::uint64_t{1});
    list.elements().emplace_back(std::uint64_t{2});
    v.append("b", list);
    EXPECT_EQ(korr::toJsonText(v), "{\n  \"a\": 1,\n  \"b\": [1, 2]\n}");
    EXPECT_EQ(compact(v), "{\"a\":1,\"b\":[1,2]}");

    // Objects put each member on its own line, two spaces deeper, while arrays stay on one line
    // and add no depth: "y" sits at four spaces, as if its object were a direct member. An empty
    // object still gets its inner, blank but indented line.
    JsonValue nested = parsed("{o: {x: true, e: {}}, l: [{y: null}]}");
    EXPECT_EQ(korr::toJsonText(nested),
              "{\n  \"o\": {\n    \"x\": true,\n    \"e\": {\n      \n    }\n  },\n"
              "  \"l\": [{\n    \"y\": null\n  }]\n}");
    EXPECT_EQ(korr::toJsonText(JsonValue(JsonValue::Object)), "{\n  \n}");
    EXPECT_EQ(korr::toJsonText(nested.members(), false), compact(nested));
    // Undefined has no JSON form, so the writer throws, although toText() accepts it and gives an
    // empty string.
    EXPECT_THROW(korr::toJsonText(JsonValue()), korr::JsonUnhandledType);
}

TEST(JsonValue, ReadsNumbersByKind)
{
    // A minus sign selects Signed, and no sign or a plus selects Unsigned. A decimal integer that
    // does not fit its kind falls back to Floating: 18446744073709551615 is still Unsigned, one
    // more is not. Reading stops at the first character that is no digit, so 12abc gives 12 and a
    // bare 0x gives 0.
    struct Case
    {
        const char* text;
        JsonValue expected;
    } cases[] = {
        {"42", JsonValue(std::uint64_t{42})},
        {"+42", JsonValue(std::uint64_t{42})},
        {"-42", JsonValue(std::int64_t{-42})},
        {"-9223372036854775808", JsonValue(std::numeric_limits<std::int64_t>::min())},
        {"18446744073709551615", JsonValue(std::numeric_limits<std::uint64_t>::max())},
        {"0x1F", JsonValue(std::uint64_t{31})},
        {"0b101", JsonValue(std::uint64_t{5})},
        {"0o17", JsonValue(std::uint64_t{15})},
        {"-0x10", JsonValue(std::int64_t{-16})},
        {"0x", JsonValue(std::uint64_t{0})},
        {"12abc", JsonValue(std::uint64_t{12})},
        {"1.5", JsonValue(1.5)},
        {"-2.5e3", JsonValue(-2500.0)},
        {"1e+5", JsonValue(1e5)},
        {"+0.25", JsonValue(0.25)},
        {"18446744073709551616", JsonValue(18446744073709551616.0)},
        {"-9223372036854775809", JsonValue(-9223372036854775809.0)},
        {"2.5e-400", JsonValue(0.0)},
    };
    for (const Case& c : cases) {
        JsonValue v;
        const ParseError e = v.parse(c.text);
        if (std::string(c.text) == "2.5e-400") {
            // Out of range is a failure, not a silent zero.
            EXPECT_NE(e.code, ErrorCode::None);
            // The row's expected 0.0 is not compared, since a failed parse gives no number to
            // compare it with.
            continue;
        }
        EXPECT_EQ(e.code, ErrorCode::None) << c.text << ": " << e.message;
        EXPECT_EQ(v, c.expected) << c.text;
    }
}

TEST(JsonValue, ReadErrorsLeaveTheValueUnchanged)
{
    // Prefixed integers have no floating fallback: 0x10000000000000000 is 2^64, one past the
    // unsigned range, and fails where the same amount in decimal would be read as Floating. A null
    // message means that only the code is checked.
    struct Case
    {
        const char* text;
        ErrorCode code;
        const char* message;
    } cases[] = {
        {"[1, -]", ErrorCode::Syntax, "Failed to parse integer value -"},
        {"[0x10000000000000000]", ErrorCode::Syntax,
         "Failed to parse integer value 0x10000000000000000"},
        {"[+-1.5]", ErrorCode::Syntax, "Failed to parse integer value +"},
        {"[-.e5]", ErrorCode::Syntax, "Failed to parse double value -.e5"},
        {"[1e999]", ErrorCode::Syntax, "Failed to parse double value 1e999"},
        {"{} {}", ErrorCode::UnexpectedSymbol, "Unexpected symbol: BeginObject \"{\"."},
        {"1 2", ErrorCode::UnexpectedSymbol, nullptr},
        {"{a: [1, 2}", ErrorCode::UnexpectedSymbol, nullptr},
    };
    for (const Case& c : cases) {
        // The value starts with known content, so a parser that stored a partial result before
        // failing would be caught below.
        JsonValue v("kept");
        const ParseError e = v.parse(c.text);
        EXPECT_EQ(e.code, c.code) << c.text;
        if (c.message) {
            EXPECT_EQ(e.message, c.message) << c.text;
        }
        EXPECT_EQ(v.string(), "kept") << c.text;
    }
    JsonValue v;
    const ParseError e = v.parse("{\n  \"a\": 0x}");
    EXPECT_EQ(e.code, ErrorCode::None); // the 0 of the prefix
    const ParseError located = v.parse("{\n  \"a\": 1e999}");
    EXPECT_EQ(located.location.line, 2u);
    // Lines and columns count from 1 and point at the start of the number: two spaces, the quoted
    // key, the colon and a blank fill columns 1 to 7.
    EXPECT_EQ(located.location.column, 8u);
}

TEST(JsonValue, ReadsStringsAndOffsets)
{
    JsonValue v = parsed("{\"k\\u00e9y\": [\"\\ud83d\\ude00\", bare, 'q', `b\nq`], n: null}");
    const auto& a = v.members()[0].value.elements();
    EXPECT_EQ(v.members()[0].key, "k\xC3\xA9y");
    EXPECT_EQ(a[0].string(), "\xF0\x9F\x98\x80");
    EXPECT_EQ(a[1].string(), "bare");
    EXPECT_EQ(a[2].string(), "q");
    EXPECT_EQ(a[3].string(), "b\nq");
    // Offsets survive the moves of a growing array.
    EXPECT_EQ(a[1].offset(), 30u);
    EXPECT_EQ(a[3].offset(), 41u);
    EXPECT_TRUE(v.member("n").isNull());
}

TEST(JsonValue, RoundTripsThroughText)
{
    const char* text = "{\"s\": \"a\\u0001\\\"\\\\\\ud83d\\ude00\", \"n\": [-1, 2, 0.5, 7], "
                       "\"o\": {\"t\": true, \"f\": false, \"z\": null, \"e\": []}}";
    // The numbers survive six decimals: 0.5 is written as 0.500000 and read back exactly. -1
    // returns as Signed and 2 as Unsigned, which equality demands.
    const JsonValue v = parsed(text);
    EXPECT_EQ(parsed(korr::toJsonText(v)), v);
    EXPECT_EQ(parsed(compact(v)), v);
}

// Plain JSON is read by a fast reader; it must give what the extended reader
// gives, and leave everything else to it.
TEST(JsonValue, PlainAndExtendedReadersAgree)
{
    struct Case
    {
        std::string text;
        // Tells whether the fast reader must take the text. Its "plain" is wider than strict JSON:
        // bare words as values, prefixed numbers, raw tabs and malformed UTF-8 pass, while
        // trailing or missing commas, unquoted keys, single quotes, comments and a byte-order mark
        // are declined.
        bool plain;
    } cases[] = {
        {"{\"a\": [1, -2, 3.25, -0.5e-3, 1e22, 1.7976931348623157e308, 0.1, 12345678901234567890],"
         " \"b\": {\"c\": null, \"d\": true, \"e\": false}, \"f\": []}",
         true},
        {" \t\r\n[\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\ud83d\\ude00\\ud83d!\\udc00\", "
         "\"\xC3\xA9\xF0\x9F\x98\x80\"]",
         true},
        {"[\"\xC3\", \"\xE2\x82\", \"\x80\", \"\xC0\x80\", \"tab\there\"]", true},
        {"[12abc, 0x1F, 0b101, +4, -0, 00012, 1.5.2, 99999999999999999999999, "
         "-9223372036854775809]",
         true},
        {"[bare, $x-y.z, _u, truex]", true},
        {"  \"lone\"  ", true},
        {"-7", true},
        {"{\"k\": 1,}", false},
        {"[1 2]", false},
        {"{k: 1}", false},
        {"['q']", false},
        {"[1] // c", false},
        {"\xEF\xBB\xBF[1]", false},
        {"[\"\\`\"]", false},
        {"", false},
    };
    for (const Case& c : cases) {
        JsonValue plain;
        JsonValue extended;
        const bool accepted = korr::detail::readPlainJson(c.text, plain);
        EXPECT_EQ(accepted, c.plain) << c.text;
        // The extended reader must succeed on every row, because a text declined by the fast
        // reader has nowhere else to go.
        EXPECT_EQ(korr::detail::readExtendedJson(c.text, extended).code, ErrorCode::None) << c.text;
        if (accepted) {
            EXPECT_TRUE(korr::testing::sameJsonTree(plain, extended)) << c.text;
        }
    }
}

TEST(JsonValue, ParseObjectInsistsOnAnObject)
{
    std::vector<JsonMember> members;
    ParseError e = JsonValue::parseObject("[1, 2]", members);
    EXPECT_EQ(e.code, ErrorCode::RequiredObject);
    EXPECT_EQ(e.message, "JSON does not specify an object at the document root.");
    EXPECT_TRUE(members.empty());
    // The member a is complete before the input breaks off, yet it must not show up in the
    // caller's list.
    e = JsonValue::parseObject("{a: 1", members);
    EXPECT_EQ(e.code, ErrorCode::Syntax);
    EXPECT_TRUE(members.empty());
    e = JsonValue::parseObject("{a: 1, b: 2}", members);
    EXPECT_EQ(e.code, ErrorCode::None);
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[1].key, "b");
}

TEST(JsonValue, DeepNestingIsAnErrorNotACrash)
{
    JsonValue v;
    // 200000 open arrays must come back as an ordinary error; following them by unbounded
    // recursion could exhaust the stack.
    const ParseError e = v.parse(std::string(200000, '['));
    EXPECT_EQ(e.code, ErrorCode::Syntax);
}

namespace {
struct CommaPoint : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
};
} // namespace

// Stored numbers never take the process locale's decimal comma.
TEST(JsonValue, NumbersIgnoreTheProcessLocale)
{
    // The locale object owns the new facet and deletes it. The mixed locale has no name, so
    // installing it leaves the C locale alone, which is why that one is switched separately below.
    const std::locale old =
        std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    // The pointer from setlocale() may be overwritten by the next call, so the name is copied
    // before the loop changes the locale.
    std::string oldC = std::setlocale(LC_ALL, nullptr);
    bool cLocale = false;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
        if (std::setlocale(LC_ALL, name)) {
            cLocale = true;
            break;
        }
    const JsonValue v = parsed("[2.5, 1e-3]");
    EXPECT_EQ(v.elements()[0], JsonValue(2.5));
    EXPECT_EQ(compact(v), "[2.500000,0.001000]");
    EXPECT_EQ(JsonValue(0.5).toText(), "0.500000");
    // Both locales are put back before the skip, because GTEST_SKIP returns from the test at once.
    // The checks above are EXPECT, not ASSERT, so a failed one still reaches this point.
    std::setlocale(LC_ALL, oldC.c_str());
    std::locale::global(old);
    if (!cLocale)
        GTEST_SKIP() << "no C locale with a decimal comma is installed; only the C++ locale "
                        "was checked";
}

TEST(JsonNumberAsDouble, IntegersNarrowOnlyWhenExact)
{
    EXPECT_EQ(korr::JsonNumber(2.5).asDouble(), 2.5);
    EXPECT_EQ(korr::JsonNumber(std::int64_t(-7)).asDouble(), -7.0);
    // A double holds integers exactly up to 2^53. 2^53 + 1 would round to 9007199254740992, so
    // asDouble() throws instead of returning a changed amount.
    EXPECT_EQ(korr::JsonNumber(std::uint64_t(1) << 53).asDouble(), 9007199254740992.0);
    EXPECT_THROW(korr::JsonNumber((std::int64_t(1) << 53) + 1).asDouble(), korr::narrow_cast_error);
    EXPECT_THROW(korr::JsonNumber(~std::uint64_t(0)).asDouble(), korr::narrow_cast_error);
    korr::JsonNumber odd;
    // No constructor gives this kind; forcing it reaches the branch for unknown kinds, whose exact
    // message is checked.
    odd.kind = static_cast<korr::JsonNumber::Kind>(5);
    try {
        odd.asDouble();
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "JsonNumber: Unhandled type");
    }
}
