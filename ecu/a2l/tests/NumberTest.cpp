// Number terminals: reading with range checks, writing back in their radix.
#include "A2lTestSupport.h"

#include "ecu/a2l/Number.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

using a2ltest::CollectingReporter;

// A number read from a small text, and the text written back.
template <class N>
class NumberFixture
{
public:
    explicit NumberFixture(const std::string& text) : number(nullptr)
    {
        // The reporter goes in before the text is tokenized, so reports from both steps are
        // collected. lastCode is copied because the cursor ends with this constructor.
        document.setReporter(&reporter);
        a2ltest::tokenize(document, text);
        A2L::TokenCursor cursor(document);
        number.parse(cursor);
        lastCode = cursor.lastCode;
    }
    std::string written()
    {
        A2L::TokenCursor cursor(document);
        number.write(cursor);
        return document.tokens().text();
    }

    A2L::Document document;
    CollectingReporter reporter;
    N number;
    int lastCode = 0;
};

TEST(A2lNumbers, KindCodes)
{
    // The low digit is the size in bytes; unsigned types add 0x200 and floating types 0x400. For
    // unsigned short that makes 0x1000 + 0x200 + 2 = 0x1202.
    EXPECT_EQ(A2L::Integer<signed char>::kKind, 0x1001);
    EXPECT_EQ(A2L::Integer<unsigned char>::kKind, 0x1201);
    EXPECT_EQ(A2L::Integer<short>::kKind, 0x1002);
    EXPECT_EQ(A2L::Integer<unsigned short>::kKind, 0x1202);
    EXPECT_EQ(A2L::Integer<int>::kKind, 0x1004);
    EXPECT_EQ(A2L::Integer<unsigned int>::kKind, 0x1204);
    EXPECT_EQ(A2L::Integer<long long>::kKind, 0x1008);
    EXPECT_EQ(A2L::Integer<unsigned long long>::kKind, 0x1208);
    EXPECT_EQ(A2L::Float<float>::kKind, 0x1404);
    EXPECT_EQ(A2L::Float<double>::kKind, 0x1408);
    A2L::Integer<int> n(nullptr);
    EXPECT_EQ(n.typeWord(), 0xFFFF1004u);
    EXPECT_EQ(n.radix(), 4);
    EXPECT_EQ(n.child(0), nullptr);
}

TEST(A2lNumbers, OutOfRangeKeepsTheValueAndWarnsAtTheNextToken)
{
    // 300 is above 255, so value stays at its initial 0. The warning is raised after the cursor
    // has moved on, which is why it names "next" and column 5 instead of the literal at column 1.
    NumberFixture<A2L::Integer<unsigned char>> f("300 next");
    EXPECT_EQ(f.number.value, 0);
    EXPECT_EQ(f.lastCode, 4003);
    ASSERT_EQ(f.reporter.reports.size(), 1u);
    EXPECT_EQ(f.reporter.reports[0].code, 4003);
    EXPECT_EQ(f.reporter.reports[0].text, "symbol: ident, value: next");
    EXPECT_EQ(f.reporter.reports[0].column, 5);
    // Unchanged, the literal stays as the file has it; a value set replaces it.
    EXPECT_EQ(f.written(), "300 next");
    f.number.value = 7;
    EXPECT_EQ(f.written(), "7 next");

    // The throwing reporter lets the warning pass.
    A2L::Document quiet;
    a2ltest::tokenize(quiet, "300");
    A2L::TokenCursor cursor(quiet);
    A2L::Integer<unsigned char> n(nullptr);
    EXPECT_NO_THROW(n.parse(cursor));
}

TEST(A2lNumbers, RangesOfTheIntegerTypes)
{
    struct Case
    {
        const char* text;
        bool fitsUShort, fitsUInt, fitsShort, fitsSChar;
    };
    // Decimal literals are checked by value and hex ones by width: 65535 fails for short, but
    // 0xFFFF passes as a 16-bit pattern and fails for signed char, which has 8 bits. -129 is one
    // below the signed char range, 4294967296 one above that of unsigned int.
    const Case cases[] = {
        {"-1", false, false, true, true},           {"65535", true, true, false, false},
        {"0x7FFF", true, true, true, false},        {"0xFFFF", true, true, true, false},
        {"-32768", false, false, true, false},      {"-129", false, false, true, false},
        {"4294967296", false, false, false, false}, {"12abc", true, true, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumberFixture<A2L::Integer<unsigned short>>(c.text).lastCode == 0, c.fitsUShort)
            << c.text;
        EXPECT_EQ(NumberFixture<A2L::Integer<unsigned int>>(c.text).lastCode == 0, c.fitsUInt)
            << c.text;
        EXPECT_EQ(NumberFixture<A2L::Integer<short>>(c.text).lastCode == 0, c.fitsShort) << c.text;
        EXPECT_EQ(NumberFixture<A2L::Integer<signed char>>(c.text).lastCode == 0, c.fitsSChar)
            << c.text;
    }
    // The 64-bit types wrap or clamp: -1 becomes 2^64 - 1 with no code set, and twenty nines stop
    // at the largest long long.
    NumberFixture<A2L::Integer<unsigned long long>> u64("-1");
    EXPECT_EQ(u64.lastCode, 0);
    EXPECT_EQ(u64.number.value, 18446744073709551615ull);
    NumberFixture<A2L::Integer<long long>> i64("99999999999999999999");
    EXPECT_EQ(i64.number.value, INT64_MAX);
}

TEST(A2lNumbers, NoNumberReports1001)
{
    NumberFixture<A2L::Integer<int>> f("\"s\"");
    EXPECT_EQ(f.lastCode, 1001);
    EXPECT_EQ(f.reporter.reports[0].text, "Expected number, got symbol: string");
    EXPECT_FALSE(f.number.hasToken());
}

TEST(A2lNumbers, HexWritesTheFullWidthOnlyWhenChanged)
{
    NumberFixture<A2L::Integer<short>> s("0x7FFF");
    EXPECT_EQ(s.number.value, 32767);
    EXPECT_EQ(s.number.radix(), 5);
    s.number.value = -1;
    EXPECT_EQ(s.written(), "0xFFFF");

    // What was written reads back: hex into a signed type is a bit pattern.
    NumberFixture<A2L::Integer<short>> back("0xFFFF");
    EXPECT_EQ(back.lastCode, 0);
    EXPECT_EQ(back.number.value, -1);
    EXPECT_EQ(NumberFixture<A2L::Integer<short>>("0x10000").lastCode, 4003);
    NumberFixture<A2L::Integer<long long>> wide("0xFFFFFFFFFFFFFFFF");
    EXPECT_EQ(wide.number.value, -1);

    NumberFixture<A2L::Integer<int>> i("0x10 ");
    EXPECT_EQ(i.written(), "0x10 ");
    // 17 is 0x11, padded to eight digits for a four-byte int. The blank behind the number is not
    // part of it and stays.
    i.number.value = 17;
    EXPECT_EQ(i.written(), "0x00000011 ");

    NumberFixture<A2L::Integer<int>> d("007");
    EXPECT_EQ(d.written(), "007");
    d.number.value = -8;
    EXPECT_EQ(d.written(), "-8");
}

TEST(A2lNumbers, HexLiteralsIntoFloatsBeyondTheirExactIntegers)
{
    // 0x1000001 is 2^24 + 1, the first integer that float's 24-bit significand cannot hold. The
    // value is still stored, rounded to 2^24, and the report points at the literal itself, unlike
    // the range warning. For double the edge is 2^53.
    NumberFixture<A2L::Float<float>> f("0x1000001");
    EXPECT_EQ(f.lastCode, 4002);
    ASSERT_EQ(f.reporter.reports.size(), 1u);
    EXPECT_EQ(f.reporter.reports[0].code, 4002);
    EXPECT_EQ(f.reporter.reports[0].column, 1);
    EXPECT_EQ(f.number.value, 16777216.0f);
    EXPECT_EQ(NumberFixture<A2L::Float<float>>("0x1000000").lastCode, 0);

    NumberFixture<A2L::Float<double>> d("0x20000000000001");
    EXPECT_EQ(d.lastCode, 4002);
    EXPECT_EQ(NumberFixture<A2L::Float<double>>("0x20000000000000").lastCode, 0);
}

TEST(A2lNumbers, FloatsKeepTheirTextOrWriteTheShortestExactOne)
{
    NumberFixture<A2L::Float<double>> d("0.1");
    EXPECT_EQ(d.written(), "0.1");
    // Six significant digits, the default of printf's %g, would give 0.123457 here and 1.23457e+06
    // below, so neither value would read back.
    d.number.value = 0.123456789;
    EXPECT_EQ(d.written(), "0.123456789");
    d.number.value = 1234567.0;
    EXPECT_EQ(d.written(), "1234567");
    d.number.value = 1e100;
    EXPECT_EQ(d.written(), "1e+100");

    NumberFixture<A2L::Float<double>> kept("1.50");
    EXPECT_EQ(kept.written(), "1.50");
    NumberFixture<A2L::Float<float>> f("2.5");
    // The shortest text is sought in float precision; taken as a double, 0.1f is about
    // 0.100000001490116.
    f.number.value = 0.1f;
    EXPECT_EQ(f.written(), "0.1");
    // The largest float, written shortest, reads back as itself.
    EXPECT_EQ(NumberFixture<A2L::Float<float>>("-3.4028235e+38").number.value,
              -std::numeric_limits<float>::max());
    NumberFixture<A2L::Float<float>> big("1e300");
    EXPECT_TRUE(std::isinf(big.number.value));
    // Infinities and NaN are written as literals that read back.
    big.number.value = -std::numeric_limits<float>::infinity();
    EXPECT_EQ(big.written(), "-1e999");
    NumberFixture<A2L::Float<double>> again("-1e999");
    EXPECT_TRUE(std::isinf(again.number.value));
    again.number.value = std::numeric_limits<double>::infinity();
    EXPECT_EQ(again.written(), "1e999");
    again.number.value = std::nan("");
    EXPECT_EQ(again.written(), "-nan");
    EXPECT_TRUE(std::isnan(NumberFixture<A2L::Float<double>>("-nan").number.value));
}

TEST(A2lNumbers, HexFloatsWriteDefinedBitPatterns)
{
    struct Case
    {
        double value;
        const char* floatHex;
        const char* doubleHex;
    };
    // Fractions are cut off, so 255.9 gives 0xFF. Negative values are written as two's complement,
    // and values out of range are clamped: 1e30 gives all ones, -1e30 the lowest signed 64-bit
    // pattern for double and zero for float. NaN gives zero. 1.8e19 lies between 2^63 and 2^64, so
    // double still writes it as an unsigned number, while for float it is beyond 32 bits.
    const Case cases[] = {
        {255.9, "0x000000FF", "0x00000000000000FF"},
        {-1.0, "0xFFFFFFFF", "0xFFFFFFFFFFFFFFFF"},
        {1e30, "0xFFFFFFFF", "0xFFFFFFFFFFFFFFFF"},
        {-1e30, "0x00000000", "0x8000000000000000"},
        {std::nan(""), "0x00000000", "0x0000000000000000"},
        {1.8e19, "0xFFFFFFFF", "0xF9CCD8A1C5080000"},
    };
    for (const Case& c : cases) {
        // Reading 0x1 first sets the radix to hex; write follows the radix of the literal that was
        // read.
        NumberFixture<A2L::Float<float>> f("0x1");
        f.number.value = static_cast<float>(c.value);
        EXPECT_EQ(f.written(), c.floatHex) << c.value;
        NumberFixture<A2L::Float<double>> d("0x1");
        d.number.value = c.value;
        EXPECT_EQ(d.written(), c.doubleHex) << c.value;
    }
}

TEST(A2lNumbers, LongLiteralsUseTheirFirst63Bytes)
{
    // The only nonzero digit is byte 64, so a read of the whole literal would give 9 and not 0.
    std::string text(64, '0');
    text[63] = '9';
    NumberFixture<A2L::Integer<long long>> f(text);
    EXPECT_EQ(f.number.value, 0);
}

TEST(A2lNumbers, NumbersMadeInMemoryInsertOnce)
{
    A2L::Document document;
    a2ltest::tokenize(document, "x");
    A2L::Integer<unsigned short> n(nullptr);
    n.value = 255;
    n.setRadix(A2L::Hex);
    // The first pass finds no token for n and inserts one; the second must reuse it, or the text
    // would hold 0x00FF twice.
    for (int i = 0; i < 2; ++i) {
        A2L::TokenCursor cursor(document);
        cursor.advance();
        cursor.lineBreakIndent = "\n";
        n.write(cursor);
    }
    EXPECT_EQ(document.tokens().text(), "x\n0x00FF");
    n.value = 256;
    A2L::TokenCursor cursor(document);
    // This cursor is not moved past x and has no line break set, yet the right token changes: n
    // goes to the token it already has.
    n.write(cursor);
    EXPECT_EQ(document.tokens().text(), "x\n0x0100");
}

TEST(A2lNumbers, ConversionsDoNotDependOnTheLocale)
{
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // A copy is needed, because a later setlocale call may overwrite the string that previous
    // points to.
    const std::string saved = previous ? previous : "C";
    bool comma = false;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
        if (std::setlocale(LC_ALL, name)) {
            comma = true;
            break;
        }
    }
    NumberFixture<A2L::Float<double>> d("1.25");
    EXPECT_EQ(d.number.value, 1.25);
    d.number.value = 2.75;
    EXPECT_EQ(d.written(), "2.75");
    // The locale is process-wide, so it is restored before the skip leaves the function. The
    // checks above have run by then even without a comma locale; the skip only says that they
    // proved less.
    std::setlocale(LC_ALL, saved.c_str());
    if (!comma)
        GTEST_SKIP() << "no locale with a decimal comma installed";
}

} // namespace
