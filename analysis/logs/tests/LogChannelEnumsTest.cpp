// The name tables of channel enumerations and the archive forms of
// enumerations and 16-bit numbers.
#include "analysis/logs/LogChannelEnums.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"

#include <gtest/gtest.h>

#include <sstream>

namespace logchannelenumstest {

using korr::String;
using namespace lumo;

// The position of an entry doubles as its expected value, so a table passes only if its values run
// 0, 1, 2 and so on in table order. A negative value becomes a huge std::size_t and fails the
// check, so tables with such values need their own test.
template <class E>
std::vector<std::string> namesOf()
{
    std::vector<std::string> names;
    for (const auto& [name, value] : enumNames<E>().entries) {
        // names.size() is still the index of the current entry because the push comes afterwards;
        // swapping the two lines would shift the comparison by one.
        EXPECT_EQ(static_cast<std::size_t>(value), names.size());
        names.push_back(name.toStdString());
    }
    return names;
}

TEST(LogChannelEnumsTest, NameTables)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(namesOf<LogChannelByteOrder>(), (V{"Not Set", "Retain", "Swap"}));
    EXPECT_EQ(namesOf<LogChannelArithmetic>(), (V{"Not Set", "Unsigned", "Signed", "Float"}));
    EXPECT_EQ(namesOf<LogChannelFilterType>(),
              (V{"None", "Average", "Lowpass", "Highpass", "Bandpass", "Bandstop", "Guassian"}));
    EXPECT_EQ(namesOf<LogChannelDeclickType>(), (V{"None", "Declick"}));
}

TEST(LogChannelEnumsTest, InterpolationNames)
{
    // Three negative values stand before Hold, so position and value differ and namesOf() cannot
    // serve here. The pairs are compared with their order.
    const auto& table = enumNames<LCInterpolation>();
    std::vector<std::pair<std::string, int>> entries;
    for (const auto& [name, value] : table.entries)
        entries.emplace_back(name.toStdString(), int(value));
    EXPECT_EQ(entries, (std::vector<std::pair<std::string, int>>{{"Undefined", -1},
                                                                 {"Default", -2},
                                                                 {"MultiSelect", -3},
                                                                 {"Hold", 0},
                                                                 {"Linear", 1},
                                                                 {"Cosine", 2},
                                                                 {"Cubic", 3}}));
    // Starts from a value other than Hold, so the check below proves that a failed lookup
    // overwrites its output. The fallback is the value 0, not the table's first entry, which is
    // -1.
    LCInterpolation mode = LCInterpolation::Cubic;
    EXPECT_FALSE(table.valueOf(String("Spline"), mode));
    EXPECT_EQ(mode, LCInterpolation::Hold);
}

TEST(LogChannelEnumsTest, NamesAndValues)
{
    const auto& filters = enumNames<LogChannelFilterType>();
    LogChannelFilterType filter = LogChannelFilterType::Average;
    EXPECT_TRUE(filters.valueOf(String("Guassian"), filter));
    EXPECT_EQ(filter, LogChannelFilterType::Gaussian);
    EXPECT_FALSE(filters.valueOf(String("Gaussian"), filter)); // as files spell it, only
    EXPECT_EQ(filter, LogChannelFilterType::None);
    // The failed lookup above already left None, so the variable is set to something else again;
    // otherwise the next check could not show a second overwrite.
    filter = LogChannelFilterType::Average;
    EXPECT_FALSE(filters.valueOf(String("average"), filter)); // exact comparison
    EXPECT_EQ(filter, LogChannelFilterType::None);

    // The same string goes through both calls: a hit replaces "x" with "Float", and a miss must
    // then clear it rather than leave the previous name behind.
    String name("x");
    EXPECT_TRUE(enumNames<LogChannelArithmetic>().nameOf(LogChannelArithmetic::Float, name));
    EXPECT_EQ(name.toStdString(), "Float");
    EXPECT_FALSE(
        enumNames<LogChannelArithmetic>().nameOf(static_cast<LogChannelArithmetic>(9), name));
    EXPECT_TRUE(name.empty());
}

TEST(LogChannelEnumsTest, SixteenBitTexts)
{
    // A b, 0b, $ or 0x prefix or an h suffix picks the base, and plain digits are decimal: "$1F"
    // is 16 + 15 = 31. Empty text reads as 0, "12abc" stops after its decimal digits, and leading
    // zeros do not count towards the sixteen bits.
    const std::pair<const char*, std::uint16_t> cases[] = {
        {"b101", 5},
        {"0b101", 5},
        {"B11", 3},
        {"$1F", 31},
        {"0x1F", 31},
        {"0X1f", 31},
        {"1Fh", 31},
        {"31", 31},
        {"", 0},
        {"65535", 65535},
        {"12abc", 12},
        {"0", 0},
        {"b1111111111111111", 65535},
        {"0b0000000000000000001", 1},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(parseUInt16Text(String(text)), value) << text;

    // "abc" has neither a base mark nor a leading digit, so no base is found. The exception is
    // caught by hand because its message is compared too.
    try {
        parseUInt16Text(String("abc"));
        FAIL() << "no exception";
    } catch (const korr::BadStringConversion& e) {
        EXPECT_EQ(e.message().toStdString(), "Unknown base (0) for conversion of \"abc\"");
    }
    // Known bases whose digits do not read.
    for (const char* text : {"65536", "0xZZ", "$", "b12", "b10000000000000000", "-", "h"})
        EXPECT_THROW(parseUInt16Text(String(text)), korr::BadStringConversion) << text;
}

TEST(LogChannelEnumsTest, BinaryArchiveCarriesNumbers)
{
    std::stringstream stream;
    {
        // The cast picks one side of the two-way stringstream. The writer ends with this block,
        // before the bytes are compared.
        korr::Archive out(static_cast<std::ostream&>(stream), korr::ArchiveWrite);
        LogChannelFilterType filter = LogChannelFilterType::Gaussian;
        std::uint16_t number = 0x1234;
        serializeEnum(out, filter);
        serializeUInt16(out, number);
    }
    // The enumeration takes four bytes and the number two, low byte first: 6, then 0x1234 as 34
    // 12. The explicit length 6 keeps the embedded zero bytes.
    EXPECT_EQ(stream.str(), std::string("\x06\x00\x00\x00\x34\x12", 6));
    // No names or tags separate the values, so they must be read in the order in which they were
    // written.
    korr::Archive in(static_cast<std::istream&>(stream), korr::ArchiveRead);
    LogChannelFilterType filter{};
    std::uint16_t number = 0;
    serializeEnum(in, filter);
    serializeUInt16(in, number);
    EXPECT_EQ(filter, LogChannelFilterType::Gaussian);
    EXPECT_EQ(number, 0x1234);
}

TEST(LogChannelEnumsTest, TextArchiveCarriesNames)
{
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        // An ArchiveElement is open for as long as its object lives, so the inner blocks make
        // declick, order and width siblings instead of nesting them.
        korr::ArchiveElement root(L"root", out);
        LogChannelDeclickType declick = LogChannelDeclickType::Declick;
        // 7 has no entry in the name table; writing it must still go through without an exception.
        LogChannelByteOrder unknown = static_cast<LogChannelByteOrder>(7);
        std::uint16_t number = 513;
        {
            korr::ArchiveElement e(L"declick", out);
            serializeEnum(out, declick);
        }
        {
            korr::ArchiveElement e(L"order", out);
            serializeEnum(out, unknown);
        }
        {
            korr::ArchiveElement e(L"width", out);
            serializeUInt16(out, number);
        }
    }
    String text;
    out.writeToString(text, false);
    const std::string xml = text.toStdString();
    EXPECT_NE(xml.find("<declick>Declick</declick>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<width>513</width>"), std::string::npos) << xml;

    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(String("<root><declick>Declick</declick><order>Sideways</order>"
                             "<width>0x1F</width></root>"));
    korr::ArchiveElement root(L"root", in);
    LogChannelDeclickType declick{};
    // Starts as Swap so that the reset to NotSet for the name "Sideways" can be seen.
    LogChannelByteOrder order = LogChannelByteOrder::Swap;
    std::uint16_t number = 0;
    {
        korr::ArchiveElement e(L"declick", in);
        serializeEnum(in, declick);
    }
    {
        korr::ArchiveElement e(L"order", in);
        serializeEnum(in, order);
    }
    {
        korr::ArchiveElement e(L"width", in);
        serializeUInt16(in, number);
    }
    EXPECT_EQ(declick, LogChannelDeclickType::Declick);
    EXPECT_EQ(order, LogChannelByteOrder::NotSet); // an unknown name
    // "0x1F" gives 31: the text archive accepts the same number forms as parseUInt16Text, although
    // it writes decimal.
    EXPECT_EQ(number, 31);
}

} // namespace logchannelenumstest
