// Time values in text archives: the plain and suffixed forms, the integer
// reading behind them and the refusals.
#include "analysis/logs/TimeValueArchive.h"
#include "analysis/logs/TimeValueText.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>

namespace timevaluearchivetest {

using lumo::TimeValue;

TEST(TimeValueArchive, WritesWholeMicrosecondsPlain)
{
    struct Case
    {
        TimeValue time;
        const char* text;
    };
    const Case cases[] = {
        {1'500'000, "1500"}, {1'500'001, "1500001ns"},
        {-2000, "-2"},       {0, "0"},
        {-1, "-1ns"},        {std::numeric_limits<TimeValue>::min(), "-9223372036854775808ns"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(lumo::timeArchiveText(c.time).toUtf8(), c.text);
        EXPECT_EQ(lumo::parseTimeArchiveText(c.text), c.time);
    }
}

TEST(TimeValueArchive, ReadsTheFiveSuffixes)
{
    struct Case
    {
        const char* text;
        TimeValue time;
    };
    const Case cases[] = {
        {"7", 7'000},  {"7ns", 7},      {"7us", 7'000},   {"7ms", 7'000'000}, {"7ps", 0},
        {"7000ps", 7}, {"-7000ps", -7}, {"9000000fs", 9}, {"0x10ns", 16},     {"0x10", 16'000},
        {"", 0},       {"ns", 0},       {"  12ns", 12},   {"+3", 3'000},      {"-5ms", -5'000'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(lumo::parseTimeArchiveText(c.text), c.time);
    }
}

TEST(TimeValueArchive, RefusesUnknownSuffixesAndOverflow)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"7 ms", "Timestamp: unknown suffix ' ms'"},
        {"7s", "Timestamp: unknown suffix 's'"},
        {"abc", "Timestamp: unknown suffix 'abc'"},
        {"0X10ns", "Timestamp: unknown suffix 'X10ns'"},
        {"9223372036854776ms", "Timestamp: value out of range '9223372036854776ms'"},
        {"9223372036854776", "Timestamp: value out of range '9223372036854776'"},
        {"-9223372036854776us", "Timestamp: value out of range '-9223372036854776us'"},
        {"99999999999999999999ns", "Timestamp: value out of range '99999999999999999999ns'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            lumo::parseTimeArchiveText(c.text);
            ADD_FAILURE() << "no exception";
        } catch (const korr::Exception& e) {
            EXPECT_EQ(e.message().toUtf8(), c.message);
        }
    }
}

TEST(TimeValueArchive, RoundTripsThroughAnXmlAttribute)
{
    TimeValue written = 1'500'001;
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        korr::ArchiveElement element(L"marker", out);
        EXPECT_TRUE(lumo::serializeTimeAttribute(out, L"time", written));
    }
    korr::String xml;
    out.writeToString(xml, false);
    EXPECT_NE(xml.toUtf8().find("time=\"1500001ns\""), std::string::npos) << xml.toUtf8();

    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(xml);
    korr::ArchiveElement element(L"marker", in);
    TimeValue read = 0;
    EXPECT_TRUE(lumo::serializeTimeAttribute(in, L"time", read));
    EXPECT_EQ(read, written);
    TimeValue untouched = 42;
    EXPECT_FALSE(lumo::serializeTimeAttribute(in, L"missing", untouched));
    EXPECT_EQ(untouched, 42);
    EXPECT_FALSE(in.inAttribute());
}

TEST(TimeValueArchive, BinaryArchivesAreRefused)
{
    std::ostringstream stream;
    korr::Archive archive(stream, korr::ArchiveWrite);
    TimeValue time = 5;
    try {
        lumo::serializeTime(archive, time);
        ADD_FAILURE() << "no exception";
    } catch (const korr::Exception& e) {
        EXPECT_EQ(e.message().toUtf8(), "Timestamp: binary serialization not implemented");
    }
    EXPECT_EQ(time, 5);
}

TEST(TimeValueArchive, SignificantFractionDigits)
{
    struct Case
    {
        TimeValue time;
        int digits;
    };
    const Case cases[] = {
        {1'500'000'000, 1},  {1'000'000'001, 9}, {3'000'000'000, 0}, {0, 0},
        {-1'250'000'000, 2}, {123, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(lumo::significantFractionDigits(c.time), c.digits);
    }
    // The automatic format shows at least three of them.
    EXPECT_EQ(lumo::formatLogTime(1'500'000'000, -1).toUtf8(), "00:01.500");
    EXPECT_EQ(lumo::formatLogTime(1'000'000'001, -1).toUtf8(), "00:01.000000001");
}

TEST(TimeValueArchive, IntegerReading)
{
    struct Case
    {
        const char* text;
        std::int64_t value;
        std::size_t length;
    };
    const Case cases[] = {
        {"42", 42, 2}, {"  -17xyz", -17, 5}, {"0x1F", 31, 4}, {"0xg", 0, 1},
        {"abc", 0, 0}, {"", 0, 0},           {"+", 0, 0},     {"12 34", 12, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::int64_t value = -99;
        EXPECT_EQ(lumo::parseLeadingInteger(c.text, value), c.length);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(lumo::parseInteger(c.text), c.value);
    }
    // Only the first 63 characters are looked at.
    const std::string longText = std::string(62, '0') + "12";
    EXPECT_EQ(lumo::parseInteger(longText), 1);
}

} // namespace timevaluearchivetest
