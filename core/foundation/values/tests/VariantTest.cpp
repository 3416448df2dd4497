#include "core/foundation/values/Variant.h"

#include "core/foundation/ui/Icon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using korr::String;
using korr::Variant;
using Kind = Variant::Kind;

namespace {

const double notANumber = std::numeric_limits<double>::quiet_NaN();

Variant bytes(std::initializer_list<char> b)
{
    return Variant(Variant::Bytes(b));
}

Variant icon(const char* name)
{
    return Variant(korr::ui::Icon(std::make_shared<korr::ui::IconSource>(), name));
}

} // namespace

TEST(Variant, ConstructorsPickTheKind)
{
    int object = 0;
    struct Case
    {
        Variant value;
        Kind kind;
    } cases[] = {
        {Variant(), Kind::Empty},
        {Variant(Variant::null), Kind::Null},
        {Variant(true), Kind::Bool},
        {Variant(-1), Kind::Int32},
        {Variant(1u), Kind::UInt32},
        {Variant(std::int64_t{-1}), Kind::Int64},
        {Variant(std::uint64_t{1}), Kind::UInt64},
        {Variant(1.5), Kind::Double},
        {Variant(1.5f), Kind::Float},
        // A literal is text, never a pointer or a bool.
        {Variant("text"), Kind::String},
        {Variant(L"text"), Kind::String},
        {Variant(String("text")), Kind::String},
        {Variant(std::string("text")), Kind::Utf8String},
        {bytes({'a'}), Kind::Bytes},
        {Variant(Variant::Map{{"k", 1}}), Kind::Object},
        {Variant(Variant::List{1, 2}), Kind::Array},
        {Variant(static_cast<const void*>(&object)), Kind::Pointer},
        {Variant::fromRgba(0), Kind::Colour},
        {Variant::word(Kind::Word16, 1), Kind::Word16},
        {icon("i"), Kind::Icon},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value.kind(), c.kind) << static_cast<int>(c.kind);
}

TEST(Variant, CopiesAndMoves)
{
    Variant a(Variant::List{String("x"), Variant::Map{{"k", bytes({'1'})}}});
    Variant b(a);
    EXPECT_EQ(a, b);

    Variant c = std::move(b);
    EXPECT_TRUE(b.isEmpty());
    EXPECT_EQ(c, a);

    const Variant& self = c;
    c = self; // self-assignment keeps the value
    EXPECT_EQ(c, a);

    // Assigning an element of the Variant's own array to it.
    Variant nested(Variant::List{Variant(Variant::List{7})});
    nested = nested.toArray()[0];
    EXPECT_EQ(nested, Variant(Variant::List{7}));
}

TEST(Variant, ColourIsStoredWithRedAndBlueExchanged)
{
    // The GUI library's packed value keeps red in the low byte.
    const Variant c = Variant::fromRgba(0xFF302010);
    EXPECT_EQ(c.toUInt(), 0xFF102030u);
    EXPECT_EQ(c.toColour(), (Variant::Rgba{0x10, 0x20, 0x30, 0xFF}));
    EXPECT_EQ(c.toString(), L"#FF102030");
    EXPECT_EQ(Variant(c.toString()).toColour(), c.toColour());
}

TEST(Variant, FloatingValuesOutOfRangeConvertAsTheHardwareDoes)
{
    constexpr std::int32_t int32Min = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();
    constexpr std::uint64_t indefinite = 0x8000000000000000ull;
    struct Case
    {
        double value;
        std::int32_t toInt;
        std::uint32_t toUInt;
        std::int64_t toInt64;
        std::uint64_t toUInt64;
        bool asFloat; // a float of the value converts the same
    } cases[] = {
        {3.9, 3, 3, 3, 3, true},
        {-3.9, -3, 0xFFFFFFFDu, -3, 0xFFFFFFFFFFFFFFFDull, true},
        {3e9, int32Min, 3000000000u, 3000000000, 3000000000ull, true},
        {-3e9, int32Min, 0x4D2FA200u, -3000000000, 0xFFFFFFFF4D2FA200ull, true},
        {1e19, int32Min, 0, int64Min, 10000000000000000000ull, false},
        {1e20, int32Min, 0, int64Min, indefinite, true},
        {-1e20, int32Min, 0, int64Min, indefinite, true},
        {notANumber, int32Min, 0, int64Min, indefinite, true},
        {std::numeric_limits<double>::infinity(), int32Min, 0, int64Min, indefinite, true},
    };
    for (const Case& c : cases) {
        for (const Variant& v : {Variant(c.value), Variant(static_cast<float>(c.value))}) {
            if (v.isFloat() && !c.asFloat)
                continue;
            SCOPED_TRACE(testing::Message() << c.value << (v.isFloat() ? " float" : " double"));
            bool ok = false;
            EXPECT_EQ(v.toInt(&ok), c.toInt);
            EXPECT_TRUE(ok);
            EXPECT_EQ(v.toUInt(), c.toUInt);
            EXPECT_EQ(v.toInt64(), c.toInt64);
            EXPECT_EQ(v.toUInt64(), c.toUInt64);
        }
    }
}

TEST(Variant, ScalarConversions)
{
    struct Case
    {
        Variant value;
        std::int32_t toInt;
        bool intOk;
        std::int64_t toInt64;
        double toDouble;
        bool toBool;
        bool boolOk;
    } cases[] = {
        {Variant(true), 1, true, 1, 1.0, true, true},
        {Variant(-1), -1, true, -1, -1.0, true, true},
        {Variant(0xFFFFFFFFu), -1, true, 4294967295, 4294967295.0, true, true},
        {Variant(std::int64_t{0x100000005}), 5, true, 0x100000005, 4294967301.0, true, true},
        {Variant(std::uint64_t{0xFFFFFFFFFFFFFFFF}), -1, true, -1, 18446744073709551615.0, true,
         true},
        {Variant(notANumber), std::numeric_limits<std::int32_t>::min(), true,
         std::numeric_limits<std::int64_t>::min(), notANumber, true, true},
        {Variant::fromRgba(0xFF000001), static_cast<std::int32_t>(0xFF010000), true, 0xFF010000,
         4278255616.0, false, false},
        // Texts: base from the prefix, booleans as words or numbers.
        {Variant("0x1F"), 31, true, 31, 0.0, false, true},
        {Variant(" yes"), 0, false, 0, 0.0, true, true},
        {Variant("-2.5"), -2, true, -2, -2.5, true, true},
        {Variant(std::string("$10")), 16, true, 16, 0.0, false, false},
        // Bytes are narrow text up to the first NUL.
        {bytes({'1', '2', '\0', '9'}), 12, true, 12, 12.0, true, true},
        {Variant("abc"), 0, false, 0, 0.0, false, false},
        // An empty text is 0; a text is a kind that converts.
        {Variant(""), 0, true, 0, 0.0, false, false},
        {Variant(Variant::Bytes{}), 0, true, 0, 0.0, false, false},
        {Variant(Variant::null), 0, false, 0, 0.0, false, false},
        {Variant::word(Kind::Word13, 5), 0, false, 0, 0.0, false, false},
        {icon("i"), 0, false, 0, 0.0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.value.kind()));
        bool ok = !c.intOk;
        EXPECT_EQ(c.value.toInt(&ok), c.toInt);
        EXPECT_EQ(ok, c.intOk);
        EXPECT_EQ(c.value.toInt64(), c.toInt64);
        ok = false;
        const double d = c.value.toDouble(&ok);
        if (std::isnan(c.toDouble)) {
            EXPECT_TRUE(std::isnan(d));
        } else if (ok) {
            EXPECT_EQ(d, c.toDouble);
        }
        ok = !c.boolOk;
        EXPECT_EQ(c.value.toBool(&ok), c.toBool);
        EXPECT_EQ(ok, c.boolOk);
    }
}

TEST(Variant, ConversionsNeverThrow)
{
    // The text readers raise without a flag; the Variant must not pass that on.
    const Variant text("not a number");
    EXPECT_EQ(text.toInt64(), 0);
    EXPECT_EQ(text.toUInt64(), 0u);
    EXPECT_EQ(text.toFloat(), 0.0f);
    EXPECT_EQ(text.toInt(), 0);
    EXPECT_EQ(text.toUInt(), 0u);
    EXPECT_EQ(text.toDouble(), 0.0);
    EXPECT_FALSE(text.toBool());
    EXPECT_EQ(text.toPointer(), nullptr);
}

TEST(Variant, ArraysAndObjectsLeaveTheNumberFlagAlone)
{
    // Both starting values of the flag, so that neither "set" nor "cleared" passes by chance.
    for (const Variant& v : {Variant(Variant::List{1}), Variant(Variant::Map{{"a", 1}})}) {
        for (const bool start : {true, false}) {
            bool ok = start;
            EXPECT_EQ(v.toInt(&ok), 0);
            EXPECT_EQ(ok, start);
            EXPECT_EQ(v.toUInt(&ok), 0u);
            EXPECT_EQ(ok, start);
            EXPECT_EQ(v.toDouble(&ok), 0.0);
            EXPECT_EQ(ok, start);
            EXPECT_FALSE(v.toBool(&ok));
            EXPECT_FALSE(ok);
        }
    }
}

TEST(Variant, ColourFromText)
{
    EXPECT_EQ(Variant("#FF102030").toColour(), (Variant::Rgba{0x10, 0x20, 0x30, 0xFF}));
    EXPECT_EQ(Variant(std::string("#FF102030")).toColour(),
              (Variant::Rgba{0x10, 0x20, 0x30, 0xFF}));
    EXPECT_EQ(Variant("FF102030").toColour(), Variant::Rgba{});
    EXPECT_EQ(Variant("#zz").toColour(), Variant::Rgba{});
    // Other kinds through toUInt as a 0xAARRGGBB word.
    EXPECT_EQ(Variant(0x80010203u).toColour(), (Variant::Rgba{1, 2, 3, 0x80}));
}

TEST(Variant, ToPointer)
{
    int object = 0;
    const void* p = &object;
    EXPECT_EQ(Variant(p).toPointer(), p);
    EXPECT_EQ(Variant(0x10u).toPointer(), reinterpret_cast<void*>(0x10));
    EXPECT_EQ(Variant(12.7).toPointer(), reinterpret_cast<void*>(12));
    EXPECT_EQ(Variant("0x7FFF00001000").toPointer(), reinterpret_cast<void*>(0x7FFF00001000));
    EXPECT_EQ(Variant("0xFFFFFFFFFFFFFFFF").toPointer(),
              reinterpret_cast<void*>(~std::uintptr_t{}));
    EXPECT_EQ(Variant(Variant::null).toPointer(), nullptr);
}

TEST(Variant, ToArray)
{
    EXPECT_EQ(Variant(Variant::List{1, "a"}).toArray(), (Variant::List{1, "a"}));
    const Variant::List fromText = Variant("[1, \"a\"]").toArray();
    ASSERT_EQ(fromText.size(), 2u);
    EXPECT_TRUE(fromText[0].isUInt64());
    EXPECT_EQ(Variant(std::string("[\"\xC3\xA9\"]")).toArray(), (Variant::List{L"\u00E9"}));
    EXPECT_TRUE(Variant("{\"a\":1}").toArray().empty());
    EXPECT_TRUE(Variant(5).toArray().empty());
}

TEST(Variant, Icon)
{
    auto source = std::make_shared<korr::ui::IconSource>();
    const Variant v(korr::ui::Icon(source, "save"));
    EXPECT_EQ(v.toIcon().source(), source);
    EXPECT_EQ(v.toIcon().name(), L"save");

    korr::ui::Icon out(source, "other");
    EXPECT_FALSE(Variant("save").tryGetIcon(out));
    EXPECT_EQ(out.name(), L"other");
    EXPECT_TRUE(v.tryGetIcon(out));
    EXPECT_EQ(out.name(), L"save");

    EXPECT_TRUE(Variant(5).toIcon().isEmpty());
    EXPECT_TRUE(Variant(5).toIcon().name().empty());
}

TEST(Variant, Equality)
{
    struct Case
    {
        Variant a;
        Variant b;
        bool equal;
    } cases[] = {
        // Integers by their 64-bit readings.
        {Variant(-1), Variant(0xFFFFFFFFu), false},
        {Variant(-1), Variant(std::int64_t{-1}), true},
        {Variant(true), Variant(1), true},
        {Variant(5), Variant(5.0f), true},
        {Variant(notANumber), Variant(notANumber), false},
        // Texts of both kinds, and mixed kinds by their texts.
        {Variant("a\xC3\xA9"), Variant(std::string("a\xC3\xA9")), true},
        {Variant("5"), Variant(5), true},
        {Variant("5"), Variant(5.5), false},
        {Variant(Variant::List{1}), Variant("[1]"), true},
        {Variant::fromRgba(0xFF000000), Variant::fromRgba(0x00000000), false},
        {Variant::word(Kind::Word13, 7), Variant::word(Kind::Word13, 7), true},
        {Variant(), Variant(), true},
        {Variant(), Variant(Variant::null), false},
        {Variant(Variant::null), Variant(Variant::null), false},
        {icon("i"), icon("i"), false},
        {bytes({'1'}), bytes({'1'}), true},
        {bytes({'1'}), Variant("1"), false},
        {Variant(Variant::Map{{"a", 1}, {"b", "x"}}), Variant(Variant::Map{{"b", "x"}, {"a", 1}}),
         true},
        {Variant(Variant::Map{{"a", 1}}), Variant(Variant::Map{{"a", 2}}), false},
        {Variant(Variant::List{1, 2}), Variant(Variant::List{1}), false},
        {Variant(static_cast<const void*>(nullptr)), Variant(static_cast<const void*>(nullptr)),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(c.a.kind()) << " " << static_cast<int>(c.b.kind()));
        EXPECT_EQ(c.a == c.b, c.equal);
    }
}

TEST(Variant, Ordering)
{
    const auto big = std::uint64_t{1} << 63;
    struct Case
    {
        Variant a;
        Variant b;
        int result;
    } cases[] = {
        {Variant(std::int64_t{5}), Variant(big), -1},
        {Variant(big), Variant(std::int64_t{5}), 1},
        {Variant(notANumber), Variant(1.0), 1},
        {Variant(1.0), Variant(notANumber), 1},
        {Variant(2), Variant(2.5), -1},
        // Alpha takes no part; blue weighs most.
        {Variant::fromRgba(0xFF000001), Variant::fromRgba(0x00000001), 0},
        {Variant::fromRgba(0x000000FF), Variant::fromRgba(0x00010000), -1},
        {Variant::word(Kind::Word13, 0x80000000), Variant::word(Kind::Word13, 1), 1},
        {Variant(), Variant(Variant::null), -1},
        {Variant(), icon("i"), -1},
        {icon("i"), Variant(), 1},
        {Variant(), Variant(), 0},
        {Variant("a"), Variant(std::string("b")), -1},
        {Variant("ab"), Variant("a"), 1},
        // Mixed kinds by their texts: "5" sorts after "10".
        {Variant(5), Variant("10"), 1},
        {Variant::fromRgba(0), Variant(5), -1},
        {Variant(Variant::List{1}), Variant("[2]"), -1},
        {bytes({'\x80'}), bytes({'\x7F'}), 1},
        {bytes({'1'}), bytes({'1', '\0'}), -1},
        {Variant(Variant::List{1, 2}), Variant(Variant::List{1, 3}), -1},
        {Variant(Variant::List{1}), Variant(Variant::List{1, 0}), -1},
        {Variant(Variant::List{1, "a"}), Variant(Variant::List{1, "a"}), 0},
        // No pair decides but the arrays are not equal.
        {Variant(Variant::List{notANumber}), Variant(Variant::List{notANumber}), 1},
        {Variant(Variant::Map{{"a", 9}}), Variant(Variant::Map{{"b", 0}}), -1},
        {Variant(Variant::Map{{"a", 1}}), Variant(Variant::Map{{"a", 2}}), -1},
        {Variant(Variant::Map{{"a", 1}, {"b", 1}}), Variant(Variant::Map{{"a", 1}}), 1},
        {Variant(static_cast<const void*>(nullptr)), Variant(reinterpret_cast<const void*>(8)), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(c.a.kind()) << " " << static_cast<int>(c.b.kind()));
        EXPECT_EQ(Variant::compare(c.a, c.b), c.result);
        EXPECT_EQ(c.a < c.b, c.result < 0);
    }
}

TEST(Variant, KindsWithoutOrderRaise)
{
    const std::pair<Variant, Variant> cases[] = {
        {Variant(Variant::null), Variant(Variant::null)},
        {Variant(Variant::null), Variant(1)},
        {icon("i"), icon("i")},
        {icon("i"), Variant(1)},
        {bytes({'1'}), Variant("1")},
        {Variant(1), bytes({'1'})},
        {Variant(Variant::List{Variant(Variant::null)}),
         Variant(Variant::List{Variant(Variant::null)})},
    };
    for (const auto& [a, b] : cases) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(a.kind()) << " " << static_cast<int>(b.kind()));
        try {
            Variant::compare(a, b);
            ADD_FAILURE() << "no exception";
        } catch (const korr::ComparisonException& e) {
            EXPECT_EQ(e.message(), L"Invalid types for comparison");
        }
    }
}

// Integers of every signed and unsigned kind order by their value, whichever
// side they are on, so sorting mixed integers gives a consistent order.
TEST(Variant, IntegersOrderByValueOnBothSides)
{
    struct Value
    {
        Variant v;
        __int128 math;
    } values[] = {
        {Variant(-7), -7},
        {Variant(3), 3},
        {Variant(true), 1},
        {Variant(4000000000u), 4000000000},
        {Variant(std::int64_t{-9000000000000000000}), -9000000000000000000},
        {Variant(std::int64_t{5}), 5},
        {Variant(std::uint64_t{1} << 63), static_cast<__int128>(std::uint64_t{1} << 63)},
        {Variant(std::uint64_t{0}), 0},
    };
    for (const Value& a : values) {
        for (const Value& b : values) {
            const int expected = a.math < b.math ? -1 : (a.math > b.math ? 1 : 0);
            EXPECT_EQ(Variant::compare(a.v, b.v), expected)
                << static_cast<long long>(a.math) << " vs " << static_cast<long long>(b.math);
        }
    }
}

// Each pair of elements is ordered once: nested arrays whose elements order
// neither way (NaN) must not cost twice per level.
TEST(Variant, DeeplyNestedArraysOrderInLinearTime)
{
    Variant a(Variant::List{notANumber});
    for (int i = 0; i < 60; ++i)
        a = Variant(Variant::List{a, 1});
    const Variant b(a);
    EXPECT_EQ(Variant::compare(a, b), 1);
    EXPECT_EQ(Variant::compare(b, a), 1);
    EXPECT_FALSE(a < b);
}
