// The scan of a definition's log codes: which items declare one, the codes
// their values hold, the objects each covers, and the log type facts.
#include "ecu/definition/EcuLogCodes.h"

#include "ecu/definition/Vdf.h"
#include "ecu/objects/testsupport/LogCodeDefinition.h"

#include <gtest/gtest.h>

namespace {

using namespace vellora;
using Definition = vellora::test::LogCodeDefinition;

TEST(EcuLogCodesTest, LogCodeNames)
{
    const struct
    {
        const char* name;
        std::uint32_t number;
    } cases[] = {
        {"log code 1", 1},          {"LOG CODE 12", 12},
        {"Log Code 007", 7},        {"log code 2147483647", 2147483647u},
        {"log code 2147483648", 0}, {"log code 99999999999999999999999", 0},
        {"log code 0", 0},          {"log code 3x", 0},
        {"log code 3 ", 0},         {"log code ", 0},
        {"log code -1", 0},         {"log  code 1", 0},
        {" log code 1", 0},         {"logcode 1", 0},
        {"log code \xd9\xa3", 0}, // only ASCII digits
    };
    for (const auto& c : cases)
        EXPECT_EQ(logCodeNumber(korr::String::fromUtf8(c.name)), c.number) << c.name;
}

TEST(EcuLogCodesTest, LogTypeValues)
{
    const struct
    {
        const char* value;
        int mode;
    } cases[] = {
        {"linear", 1},   {"LINEAR", 1},     {"normal", 0},     {"Normal", 0}, {"v0.06", 2},
        {"V0.06", 2},    {"ZR80_00v01", 3}, {"zr80_00V01", 3}, {"v0.07", -1}, {"", -1},
        {"normal ", -1}, {"linea", -1},     {"linearx", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(logTypeMode(c.value), c.mode) << c.value;
}

TEST(EcuLogCodesTest, EntriesInDefinitionOrder)
{
    Definition d;
    // 16-bit form: bit 13 two bytes at the 13-bit address.
    d.option("log code 2", 7, 2, 0x2000 | 0x0100);
    d.option("LOG CODE 1", 7, 2, 0x0104); // one byte at 0x104
    d.option("log code 3", 7, 2, 0);      // no log code
    d.option("log code 4x", 7, 2, 0x2000 | 0x0200);
    d.option("log code 5", 3, 4, 0x02000300);        // 32-bit form: 2 bytes at 0x300
    d.option("log code 6", 24, 3, 0x010400);         // 24-bit form: 1 byte at 0x400
    d.option("log code 7", 1, 4, 0x3F4CCCCD);        // float 0.8: truncated to 0
    d.option("log code 8", 7, 2, 0x7F12);            // a literal byte: no memory
    Parameter* wide = d.parameter("wide", 0xFE, 4);  // 0xFE-0x101: code 2 and nothing else
    Parameter* low = d.parameter("low", 0x100, 1);   // inside code 2
    Parameter* both = d.parameter("both", 0x101, 4); // 0x101-0x104: codes 2 and 1
    Parameter* far = d.parameter("far", 0x302, 1);   // next to code 5
    Parameter* top = d.parameter("top", 0x300, 2);   // code 5
    Parameter* byte = d.parameter("byte", 0x400, 1); // code 6

    const EcuLogCodeScan scan = scanEcuLogCodes(d.vdf);
    ASSERT_EQ(scan.entries.size(), 5u);
    const struct
    {
        const char* item;
        int index;
        std::uint32_t address;
        std::uint32_t size;
        std::vector<EcuObject*> objects;
    } expected[] = {
        {"log code 2", 1, 0x100, 2, {wide, low, both}},
        {"LOG CODE 1", 0, 0x104, 1, {both}},
        {"log code 5", 4, 0x300, 2, {top}},
        {"log code 6", 5, 0x400, 1, {byte}},
        {"log code 8", 7, EcuDataRef::kNoAddress, 1, {}},
    };
    for (std::size_t i = 0; i < scan.entries.size(); ++i) {
        const LogCodeEntry& e = scan.entries[i];
        SCOPED_TRACE(expected[i].item);
        EXPECT_EQ(e.item->name(), expected[i].item);
        EXPECT_EQ(e.index, expected[i].index);
        EXPECT_EQ(e.number, std::uint32_t(expected[i].index + 1));
        EXPECT_EQ(e.dataRef.address, expected[i].address);
        EXPECT_EQ(e.dataRef.size, expected[i].size);
        EXPECT_EQ(e.objects, expected[i].objects);
    }
    EXPECT_EQ(scan.entries[0].commCode.encode16(), 0x2100);
    EXPECT_EQ(scan.entries[2].commCode.value(), 0x02000300u);
    (void)far;
    EXPECT_FALSE(scan.hasLinearLog);
    EXPECT_FALSE(scan.logType);
}

TEST(EcuLogCodesTest, ValuesNeedTheCalibration)
{
    Definition d;
    d.option("log code 1", 7, 2, 0x2100);
    // Outside the calibration's image: the value cannot be read.
    Option* outside = d.vdf.createOption();
    outside->setName("log code 2");
    outside->setDataType(7);
    outside->setAddress(0x20000, 2);
    EXPECT_EQ(scanEcuLogCodes(d.vdf).entries.size(), 1u);
    d.vdf.attachCalibration(nullptr);
    EXPECT_TRUE(scanEcuLogCodes(d.vdf).entries.empty());
    EXPECT_EQ(scanEcuLogCodes(d.vdf, &d.calibration).entries.size(), 1u);
}

TEST(EcuLogCodesTest, LogTypeFacts)
{
    const struct
    {
        const char* what;
        std::vector<std::vector<korr::String>> constants;
        bool linearOption;
        bool hasLinearLog;
        std::optional<korr::String> logType;
    } cases[] = {
        {"none", {}, false, false, std::nullopt},
        {"linear_log constant", {{"linear_log"}}, false, true, std::nullopt},
        {"linear_log item", {}, true, true, std::nullopt},
        {"LOG_TYPE without a value", {{"LOG_TYPE"}}, false, false, std::nullopt},
        {"LOG_TYPE", {{"LOG_TYPE", "v0.06", "normal"}}, false, false, korr::String("v0.06")},
        {"both", {{"linear_log"}, {"LOG_TYPE", "normal"}}, false, true, korr::String("normal")},
        {"names are exact", {{"Linear_Log"}, {"log_type", "normal"}}, false, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Definition d;
        for (const auto& row : c.constants)
            d.vdf.addSystemConstant(row);
        if (c.linearOption)
            d.option("linear_log", 11, 1, 1);
        const EcuLogCodeScan scan = scanEcuLogCodes(d.vdf);
        EXPECT_EQ(scan.hasLinearLog, c.hasLinearLog);
        EXPECT_EQ(scan.logType, c.logType);
    }
}

} // namespace
