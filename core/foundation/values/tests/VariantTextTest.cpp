#include "core/foundation/json/JsonValue.h"
#include "core/foundation/values/Variant.h"

#include "core/foundation/ui/Icon.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <locale>

using korr::String;
using korr::Variant;
using Kind = Variant::Kind;

namespace {

const double quietNaN = std::numeric_limits<double>::quiet_NaN();

Variant sampleIcon()
{
    return Variant(korr::ui::Icon(std::make_shared<korr::ui::IconSource>(), "i"));
}

// Runs the body with a process locale whose decimal separator is a comma.
class CommaLocale
{
public:
    CommaLocale()
    {
        previous_ = std::setlocale(LC_ALL, nullptr);
        active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        if (active_) {
            previousGlobal_ = std::locale::global(std::locale("de_DE.UTF-8"));
        }
    }
    ~CommaLocale()
    {
        if (active_)
            std::locale::global(previousGlobal_);
        std::setlocale(LC_ALL, previous_.c_str());
    }
    bool active() const { return active_; }

private:
    std::string previous_;
    std::locale previousGlobal_;
    bool active_ = false;
};

} // namespace

TEST(VariantText, TextForm)
{
    int object = 0;
    (void)object;
    struct Case
    {
        Variant value;
        const wchar_t* text; // null: no text form
    } cases[] = {
        {Variant(true), L"1"},
        {Variant(-5), L"-5"},
        {Variant(0xFFFFFFFFu), L"4294967295"},
        {Variant(std::numeric_limits<std::int64_t>::min()), L"-9223372036854775808"},
        {Variant(std::numeric_limits<std::uint64_t>::max()), L"18446744073709551615"},
        // Whole doubles as integers, others with six significant digits.
        {Variant(3.0), L"3"},
        {Variant(-0.0), L"0"},
        {Variant(0.1), L"0.1"},
        {Variant(1e20), L"1e+20"},
        {Variant(1234567.5), L"1.23457e+06"},
        {Variant(1e15), L"1000000000000000"},
        {Variant(quietNaN), L"nan"},
        {Variant(0.1f), L"0.1"},
        {Variant(1e10f), L"10000000000"},
        {Variant::word(Kind::Word13, 0xABC), L"ABC"},
        {Variant::word(Kind::Word15, 0), L"0"},
        {Variant::fromRgba(0x01000000), L"#01000000"},
        {Variant::fromRgba(0x00000001), L"#00010000"},
        {Variant(std::string("\xC3\xA9")), L"\u00E9"},
        {Variant(Variant::Bytes{'\xC3', '\xA9'}), L"\u00E9"},
        {Variant(Variant::List{1, "a"}), L"[1,\"a\"]"},
        {Variant(reinterpret_cast<const void*>(0x1F)), L"0x1F"},
        {Variant(), nullptr},
        {Variant(Variant::null), nullptr},
        {sampleIcon(), nullptr},
        {Variant(Variant::List{sampleIcon()}), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.value.kind()));
        String text = "previous";
        const bool ok = c.value.toString(text);
        EXPECT_EQ(ok, c.text != nullptr);
        EXPECT_EQ(text, c.text ? c.text : L"");
        bool flag = !ok;
        EXPECT_EQ(c.value.toString(&flag), text);
        EXPECT_EQ(flag, ok);
    }
}

TEST(VariantText, NarrowTextForm)
{
    struct Case
    {
        Variant value;
        const char* text; // null: no text form
        std::size_t length;
    } cases[] = {
        {Variant(false), "0", 1},
        {Variant(std::int64_t{-12}), "-12", 3},
        // No integer shortcut for floating values.
        {Variant(1e10), "1e+10", 5},
        {Variant(3.0), "3", 1},
        {Variant(2.5f), "2.5", 3},
        {Variant(L"\u00E9"), "\xC3\xA9", 2},
        {Variant(Variant::Bytes{'a', '\0', 'b'}), "a\0b", 3},
        {Variant(std::string("x\xFFy")), "x\xFFy", 3},
        {Variant::fromRgba(0xFF302010), "#FF102030", 9},
        {Variant::word(Kind::Word16, 0xBEEF), "BEEF", 4},
        {Variant(Variant::Map{{"k", L"\u00E9"}}), "{\"k\":\"\\u00E9\"}", 14},
        {Variant(reinterpret_cast<const void*>(0xA)), "0xA", 3},
        {Variant(), nullptr, 0},
        {sampleIcon(), nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.value.kind()));
        std::string text;
        EXPECT_EQ(c.value.toStdString(text), c.text != nullptr);
        EXPECT_EQ(text, c.text ? std::string(c.text, c.length) : std::string());
    }
}

TEST(VariantText, NumbersIgnoreTheProcessLocale)
{
    CommaLocale comma;
    if (!comma.active())
        GTEST_SKIP() << "no de_DE.UTF-8 locale";
    EXPECT_EQ(Variant(0.5).toString(), L"0.5");
    EXPECT_EQ(Variant(1234567.5).toString(), L"1.23457e+06");
    std::string narrow;
    Variant(2.5f).toStdString(narrow);
    EXPECT_EQ(narrow, "2.5");
    EXPECT_EQ(Variant(Variant::List{0.25}).toJson(), L"[0.25]");
    EXPECT_EQ(Variant::fromJson(L"[0.25]"), Variant(Variant::List{0.25}));
}

TEST(VariantText, JsonForm)
{
    struct Case
    {
        Variant value;
        const wchar_t* json;
    } cases[] = {
        {Variant(), L"null"},
        {Variant(Variant::null), L"null"},
        {Variant(true), L"true"},
        {Variant(-3), L"-3"},
        {Variant(2.5), L"2.5"},
        // 64-bit integers as strings.
        {Variant(std::uint64_t{5}), L"\"5\""},
        {Variant(std::int64_t{-5}), L"\"-5\""},
        {Variant::fromRgba(0xFF302010), L"\"#FF102030\""},
        {Variant(Variant::Bytes{'a', '"'}), L"\"a\\\"\""},
        {Variant(reinterpret_cast<const void*>(0x1F)), L"0x1F"},
        // No white space; keys in order.
        {Variant(Variant::Map{{"b", 1}, {"a", "x"}}), L"{\"a\":\"x\",\"b\":1}"},
        {Variant(Variant::Map{}), L"{}"},
        {Variant(Variant::List{Variant::List{}, Variant::Map{{"k", Variant()}}}),
         L"[[],{\"k\":null}]"},
        // NaN and the infinities have no JSON number form.
        {Variant(Variant::List{quietNaN, -std::numeric_limits<double>::infinity()}),
         L"[null,null]"},
    };
    for (const Case& c : cases) {
        bool ok = false;
        EXPECT_EQ(c.value.toJson(&ok), c.json);
        EXPECT_TRUE(ok);
    }
}

TEST(VariantText, JsonFormOfPartsWithoutOne)
{
    const Variant array(Variant::List{1, sampleIcon(), 2});
    bool ok = true;
    EXPECT_EQ(array.toJson(&ok), L"");
    EXPECT_FALSE(ok);
    // Without a flag the part is left empty and writing goes on.
    EXPECT_EQ(array.toJson(), L"[1,,2]");
    EXPECT_EQ(Variant(Variant::Map{{"a", sampleIcon()}}).toJson(), L"{\"a\":}");
    EXPECT_EQ(sampleIcon().toJson(&ok), L"");
    EXPECT_FALSE(ok);
}

TEST(VariantText, Escaping)
{
    struct Case
    {
        const wchar_t* text;
        const wchar_t* escaped;
    } cases[] = {
        {L"\t\u00E9", L"\\t\\u00E9"},
        {L"a\"b\\c/", L"a\\\"b\\\\c/"},
        {L"\n\r\x01\x1F\x7F", L"\\n\\r\\u0001\\u001F\x7F"},
        {L"\u20AC\U0001F600", L"\\u20AC\\uD83D\\uDE00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Variant::escapeJsonString(c.text), c.escaped);
        bool ok = false;
        EXPECT_EQ(Variant::fromJson(String(L"\"") + c.escaped + L"\"", &ok), Variant(c.text));
        EXPECT_TRUE(ok);
    }
}

TEST(VariantText, ReadingNumbersByTheirForm)
{
    struct Case
    {
        const char* json;
        Variant expected;
        Kind kind;
    } cases[] = {
        {"1", Variant(std::uint64_t{1}), Kind::UInt64},
        {"-1", Variant(-1), Kind::Int32},
        {"-0", Variant(0), Kind::Int32},
        {"-2147483648", Variant(std::numeric_limits<std::int32_t>::min()), Kind::Int32},
        {"-2147483649", Variant(std::int64_t{-2147483649}), Kind::Int64},
        {"18446744073709551615", Variant(std::numeric_limits<std::uint64_t>::max()), Kind::UInt64},
        // Numbers that do not fit give 0.
        {"18446744073709551616", Variant(std::uint64_t{0}), Kind::UInt64},
        {"-9223372036854775809", Variant(0), Kind::Int32},
        {"2.5", Variant(2.5), Kind::Double},
        {"1E2", Variant(100.0), Kind::Double},
        {"-1e-2", Variant(-0.01), Kind::Double},
        {"1e999", Variant(0.0), Kind::Double},
        {"\"5\"", Variant("5"), Kind::String},
        {"true", Variant(true), Kind::Bool},
        {"null", Variant(), Kind::Empty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        bool ok = false;
        const Variant v = Variant::fromJson(c.json, &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(v.kind(), c.kind);
        EXPECT_EQ(v, c.expected);
    }

    const Variant::List list = Variant::fromJson(L"[1, -1, -3000000000, 2.5, null]").toArray();
    ASSERT_EQ(list.size(), 5u);
    EXPECT_TRUE(list[0].isUInt64());
    EXPECT_TRUE(list[1].isInt32());
    EXPECT_TRUE(list[2].isInt64());
    EXPECT_EQ(list[2].toInt64(), -3000000000);
    EXPECT_TRUE(list[3].isDouble());
    EXPECT_TRUE(list[4].isEmpty());
}

TEST(VariantText, RepeatedKeysKeepTheLastValue)
{
    bool ok = false;
    Variant::Map map = Variant::fromJsonObject(L"{\"k\": 1, \"k\": 2}", &ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_TRUE(map[L"k"].isUInt64());
    EXPECT_EQ(map[L"k"].toInt(), 2);

    // An earlier array or object must not take the later value in.
    map = Variant::fromJsonObject(
        L"{\"k\": [1], \"k\": 2, \"m\": {\"a\": 1}, \"m\": [3], \"n\": 4}", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Variant(map), Variant(Variant::Map{{"k", std::uint64_t{2}},
                                                 {"m", Variant::List{std::uint64_t{3}}},
                                                 {"n", std::uint64_t{4}}}));
}

TEST(VariantText, SyntaxErrorsKeepWhatWasRead)
{
    struct Case
    {
        const char* json;
        const wchar_t* partial; // the JSON form of what was read
    } cases[] = {
        {"[1, 2", L"[\"1\",\"2\"]"}, {"{\"a\": [true,", L"{\"a\":[true]}"}, {"[1] 2", L"[\"1\"]"},
        {"[1,]", L"[\"1\"]"},        {"{\"a\" 1}", L"{\"a\":null}"},        {"nul", L"null"},
        {"\"open", L"null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        bool ok = true;
        const Variant v = Variant::fromJson(c.json, &ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(v.toJson(), c.partial);
    }

    // Nesting deeper than the reader allows is an error, not a crash.
    bool ok = true;
    Variant::fromJson(String(std::string(100000, '[')), &ok);
    EXPECT_FALSE(ok);
}

TEST(VariantText, ObjectAndArrayDocuments)
{
    bool ok = false;
    EXPECT_EQ(Variant::fromJsonObject(L"{\"a\": 1}", &ok).size(), 1u);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(Variant::fromJsonObject(L"[1]", &ok).empty());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(Variant::fromJsonObject(L"{\"a\": 1", &ok).size() == 1u);
    EXPECT_FALSE(ok);

    EXPECT_EQ(Variant::fromJsonArray(L"[1, 2]", &ok).size(), 2u);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(Variant::fromJsonArray(L"{\"a\": 1}", &ok).empty());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(Variant::fromJsonArray(std::string("5"), &ok).empty());
    EXPECT_FALSE(ok);

    // Narrow text is UTF-8; wide text keeps every character too.
    EXPECT_EQ(Variant::fromJsonArray(std::string("[\"\xE2\x82\xAC\"]"), &ok),
              (Variant::List{L"\u20AC"}));
    EXPECT_TRUE(ok);
    EXPECT_EQ(Variant::fromJsonArray(String(L"[\"\u20AC\U0001F600\"]"), &ok),
              (Variant::List{L"\u20AC\U0001F600"}));
    EXPECT_TRUE(ok);
}

// What the JSON form writes reads back to a value with the same JSON form.
TEST(VariantText, JsonRoundTrip)
{
    const Variant value(Variant::Map{
        {L"text \"\u00E9\"\n", L"tab\there \U0001F600 \\"},
        {"numbers", Variant::List{-7, -(std::int64_t{1} << 40), std::uint64_t{1} << 63, 0.125, 0.1f,
                                  true, false, Variant()}},
        {"nested", Variant::Map{{"empty", Variant::Map{}}, {"list", Variant::List{}}}},
        {"colour", Variant::fromRgba(0x80FF0000)},
        {"utf8", std::string("\xE2\x82\xAC")},
    });
    bool ok = false;
    const String json = value.toJson(&ok);
    ASSERT_TRUE(ok);
    const Variant back = Variant::fromJson(json, &ok);
    ASSERT_TRUE(ok) << json;
    EXPECT_EQ(back.toJson(), json);
}
