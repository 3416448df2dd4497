#include "ecu/values/TypedNumberArchive.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archive/ArchiveException.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "ecu/values/FunctionTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <vector>

namespace {

using vellora::Var;
namespace T = vellora::VarType;

// Writes through `body` into an element "e" and gives the XML text.
std::string writeXml(const std::function<void(korr::Archive&)>& body)
{
    korr::ArchiveXml out(korr::ArchiveWrite);
    out.beginElement(L"e");
    body(out);
    out.endElement();
    korr::String text;
    out.writeToString(text, false);
    return text.toUtf8();
}

void readXml(const std::string& xml, const std::function<void(korr::Archive&)>& body)
{
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(korr::String::fromUtf8(xml));
    ASSERT_TRUE(in.beginElement(L"e")) << xml;
    body(in);
}

// Through a binary archive and back.
void binaryRoundTrip(const std::function<void(korr::Archive&)>& body)
{
    std::stringstream bytes;
    {
        korr::Archive out(static_cast<std::ostream&>(bytes), korr::ArchiveWrite);
        body(out);
    }
    korr::Archive in(static_cast<std::istream&>(bytes), korr::ArchiveRead);
    body(in);
}

TEST(TypedNumberArchive, OneAttributeKeepsIntegersAndDoubles)
{
    const struct
    {
        Var written;
        const char* text;
        Var read;
    } cases[] = {
        {Var(), "undefined", Var()},
        {Var::ofInt64(-5), "-5", Var::ofInt64(-5)},
        {Var(200, T::UInt8), "200", Var::ofInt64(200)},
        {Var::ofUInt64(~0ull), "18446744073709551615", Var::ofUInt64(~0ull)},
        {Var::ofDouble(2.0), "2.0", Var::ofDouble(2.0)},
        {Var::ofDouble(0.1), "0.1", Var::ofDouble(0.1)},
        {Var::ofDouble(1e300), "1e+300", Var::ofDouble(1e300)},
        {Var::ofFloat(1.5f), "1.5", Var::ofDouble(1.5)},
    };
    for (const auto& c : cases) {
        Var value = c.written;
        const std::string xml =
            writeXml([&](korr::Archive& ar) { vellora::archiveTypedNumber(ar, L"v", value); });
        EXPECT_NE(xml.find(std::string("v=\"") + c.text + "\""), std::string::npos) << xml;
        Var back = Var::ofInt32(99);
        readXml(xml, [&](korr::Archive& ar) { vellora::archiveTypedNumber(ar, L"v", back); });
        EXPECT_TRUE(back.isIdentical(c.read)) << c.text << " read as " << back.toTypedString();
    }
}

TEST(TypedNumberArchive, TypeAndValueAttributesKeepTheType)
{
    const Var values[] = {Var(std::uint64_t(-3), T::Int16),
                          Var::ofFloat(-0.25f),
                          Var::ofDouble(1.0 / 3.0),
                          Var::ofUInt64(~0ull),
                          Var(1, T::Bool),
                          Var()};
    for (const Var& v : values) {
        Var value = v;
        const std::string xml = writeXml(
            [&](korr::Archive& ar) { vellora::archiveTypedNumber(ar, L"v_t", L"v", value); });
        Var back = Var::ofInt32(99);
        readXml(xml,
                [&](korr::Archive& ar) { vellora::archiveTypedNumber(ar, L"v_t", L"v", back); });
        EXPECT_TRUE(back.isIdentical(v)) << xml << " read as " << back.toTypedString();

        Var binary = v;
        binaryRoundTrip(
            [&](korr::Archive& ar) { vellora::archiveTypedNumber(ar, L"v_t", L"v", binary); });
        EXPECT_TRUE(binary.isIdentical(v)) << v.toTypedString();
    }
    EXPECT_NE(writeXml([](korr::Archive& ar) {
                  Var v(std::uint64_t(-3), T::Int16);
                  vellora::archiveTypedNumber(ar, L"v_t", L"v", v);
              }).find("v_t=\"130\" v=\"-3\""),
              std::string::npos);
}

TEST(TypedNumberArchive, MissingAndDamagedAttributes)
{
    // Without a type attribute the value is a double; without a value it stays.
    Var v = Var::ofInt32(7);
    readXml("<e v=\"12\"/>",
            [&](korr::Archive& ar) { vellora::archiveTypedNumber(ar, L"v_t", L"v", v); });
    EXPECT_TRUE(v.isIdentical(Var::ofDouble(12)));
    readXml("<e v_t=\"132\"/>",
            [&](korr::Archive& ar) { vellora::archiveTypedNumber(ar, L"v_t", L"v", v); });
    EXPECT_TRUE(v.isIdentical(Var::ofDouble(12)));

    const char* damaged[] = {"<e v_t=\"132\" v=\"twelve\"/>", "<e v_t=\"85\" v=\"1\"/>",
                             "<e v_t=\"x\" v=\"1\"/>", "<e v_t=\"72\" v=\"1.5.5\"/>"};
    for (const char* xml : damaged)
        readXml(xml, [&](korr::Archive& ar) {
            EXPECT_THROW(vellora::archiveTypedNumber(ar, L"v_t", L"v", v),
                         korr::ArchiveCorruptedException)
                << xml;
        });
    readXml("<e v=\"0x10\"/>", [&](korr::Archive& ar) {
        EXPECT_THROW(vellora::archiveTypedNumber(ar, L"v", v), korr::ArchiveCorruptedException);
    });
}

TEST(FunctionTableArchive, PointsAndFlagRoundTrip)
{
    auto table = std::make_shared<vellora::FunctionTable>();
    table->setInterpolates(false);
    table->append(Var(10, T::UInt8), Var::ofDouble(1.5));
    table->append(Var(0, T::UInt8), Var::ofDouble(-2.0));
    table->sort();
    vellora::FunctionTablePtr written = table;
    const std::string xml = writeXml(
        [&](korr::Archive& ar) { EXPECT_TRUE(vellora::archiveFunctionTable(ar, written)); });
    for (const char* key : {"<function_table", "interpolate=", "lowraw=", "highreal=",
                            "raw_t=\"1\" raw=\"0\" real_t=\"72\" real=\"-2.0\""})
        EXPECT_NE(xml.find(key), std::string::npos) << key << " in " << xml;

    vellora::FunctionTablePtr back;
    readXml(xml, [&](korr::Archive& ar) { EXPECT_TRUE(vellora::archiveFunctionTable(ar, back)); });
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->interpolates());
    ASSERT_EQ(back->size(), 2u);
    EXPECT_TRUE(back->entries()[1].raw.isIdentical(Var(10, T::UInt8)));
    EXPECT_TRUE(back->highReal().isIdentical(Var::ofDouble(1.5)));

    vellora::FunctionTablePtr binary = table;
    binaryRoundTrip([&](korr::Archive& ar) { vellora::archiveFunctionTable(ar, binary); });
    ASSERT_TRUE(binary);
    EXPECT_NE(binary, table);
    ASSERT_EQ(binary->size(), 2u);
    EXPECT_TRUE(binary->entries()[0].real.isIdentical(Var::ofDouble(-2.0)));

    // No table: nothing written; reading without the element leaves none.
    vellora::FunctionTablePtr none;
    EXPECT_EQ(writeXml([&](korr::Archive& ar) {
                  vellora::archiveFunctionTable(ar, none);
              }).find("function_table"),
              std::string::npos);
    binaryRoundTrip([&](korr::Archive& ar) { vellora::archiveFunctionTable(ar, none); });
    EXPECT_FALSE(none);
    readXml("<e/>",
            [&](korr::Archive& ar) { EXPECT_FALSE(vellora::archiveFunctionTable(ar, back)); });
    EXPECT_FALSE(back);
}

TEST(FunctionTableArchive, PointsAreSortedAndStartAsZeros)
{
    vellora::FunctionTablePtr table;
    readXml("<e><function_table><item raw_t=\"132\" raw=\"5\" real=\"1\"/><item/>"
            "</function_table></e>",
            [&](korr::Archive& ar) { vellora::archiveFunctionTable(ar, table); });
    ASSERT_TRUE(table);
    ASSERT_EQ(table->size(), 2u);
    // The point without values: the int32 0 and the double 0.0, sorted first.
    EXPECT_TRUE(table->entries()[0].raw.isIdentical(Var::ofInt32(0)));
    EXPECT_TRUE(table->entries()[0].real.isIdentical(Var::ofDouble(0.0)));
    EXPECT_TRUE(table->entries()[1].raw.isIdentical(Var::ofInt32(5)));
    EXPECT_TRUE(table->entries()[1].real.isIdentical(Var::ofDouble(1.0)));
    EXPECT_TRUE(table->interpolates());
}

// A text archive that hands out and collects whole texts.
class UInt64TextQueue : public korr::Archive
{
public:
    explicit UInt64TextQueue(std::int32_t mode) : korr::Archive(mode | korr::ArchiveText) {}
    void writeText(const korr::String& text) override { texts.push_back(text); }
    void readText(korr::String& text) override
    {
        text = texts.front();
        texts.erase(texts.begin());
    }
    bool isText() const override { return true; }
    std::vector<korr::String> texts;
};

TEST(UInt64Archive, TextsNameTheirBase)
{
    struct Case
    {
        const char* text;
        std::uint64_t value;
    };
    const Case cases[] = {
        {"0x1F", 31}, {"$1F", 31},  {"1Fh", 31}, {"31", 31},
        {"b101", 5},  {"0b101", 5}, {"", 0},     {"0xFFFFFFFFFFFFFFFF", ~std::uint64_t(0)}};
    for (const Case& c : cases) {
        UInt64TextQueue in(korr::ArchiveRead);
        in.texts.push_back(c.text);
        std::uint64_t value = 99;
        vellora::archiveUInt64(in, value);
        EXPECT_EQ(value, c.value) << c.text;
    }
    UInt64TextQueue in(korr::ArchiveRead);
    in.texts.push_back("zz");
    std::uint64_t value = 0;
    try {
        vellora::archiveUInt64(in, value);
        ADD_FAILURE() << "zz read";
    } catch (const korr::BadStringConversion& e) {
        EXPECT_EQ(e.message(), "Unknown base (0) for conversion of \"zz\"");
    }
    in.texts.push_back("0xZZ");
    EXPECT_THROW(vellora::archiveUInt64(in, value), korr::BadStringConversion);

    UInt64TextQueue out(korr::ArchiveWrite);
    std::uint64_t big = 18000000000000000000ull;
    vellora::archiveUInt64(out, big);
    ASSERT_EQ(out.texts.size(), 1u);
    EXPECT_EQ(out.texts.front(), "18000000000000000000");
}

TEST(UInt64Archive, BinaryArchivesCarryTheEightBytes)
{
    std::ostringstream bytes;
    {
        korr::Archive out(bytes, korr::ArchiveWrite);
        std::uint64_t value = 0x0102030405060708ull;
        vellora::archiveUInt64(out, value);
    }
    EXPECT_EQ(bytes.str(), std::string("\x08\x07\x06\x05\x04\x03\x02\x01", 8));
    std::istringstream in(bytes.str());
    korr::Archive back(in, korr::ArchiveRead);
    std::uint64_t value = 0;
    vellora::archiveUInt64(back, value);
    EXPECT_EQ(value, 0x0102030405060708ull);
    EXPECT_THROW(vellora::archiveUInt64(back, value), korr::ArchiveReadFailException);
}

} // namespace
