// The identity header block of the simulated ECU: the block-size choices and
// the byte layout of the serial and Ethernet forms.
#include "app/simulator/EcuSimHeader.h"

#include <gtest/gtest.h>

#include <string>

namespace ecusimheadertest {

using namespace txcore;

TEST(EcuSimHeader, BlockSizeChoicesGiveTheirCodes)
{
    const std::pair<const char*, int> cases[] = {{"default", 256}, {"64", 2},       {"128", 1},
                                                 {"256", 0},       {"512", 3},      {"1024", 256},
                                                 {"", 256},        {"Default", 256}};
    for (const auto& [text, code] : cases)
        EXPECT_EQ(blockSizeCodeFor(korr::String(text)), code) << text;
}

TEST(EcuSimHeader, TheSerialBlockHoldsItsFieldsInPlace)
{
    EcuSimHeaderSettings settings;
    settings.blockSizeChoice = korr::String("64");
    settings.eepromSize = 0x1234;
    settings.romChecksum = 0xBEEF;
    settings.romSecurity = 7;
    settings.blockSizeValid = true;
    settings.crc16 = true;
    settings.fastCal = false;
    const EcuSimHeaderBlock b = ecuSimHeaderBlock("LONGNAME9", "1.00abc", settings);
    const EcuSimHeaderBlock expected = {'L', 'O', 'N',  'G',  'N', 'A',  'M',  'E', '1', '.', '0',
                                        '0', 'a', 0x34, 0x12, 0,   0xEF, 0xBE, 2,   7,   0x96};
    EXPECT_EQ(b, expected);
    // The defaults: "default" puts 0 in the code byte, flags 0x94.
    const EcuSimHeaderBlock d = ecuSimHeaderBlock("DEMO16", "1.00", {});
    EXPECT_EQ(d[6], 0);
    EXPECT_EQ(d[13] | (d[14] << 8), 8192);
    EXPECT_EQ(d[18], 0);
    EXPECT_EQ(d[20], 0x94);
}

TEST(EcuSimHeader, TextsAreCutBeforeACharacterThatDoesNotFitWhole)
{
    struct Case
    {
        const char* name;
        const char* version;
        std::string nameBytes;    // bytes 0 to 7
        std::string versionBytes; // bytes 8 to 12
    };
    const Case cases[] = {
        // Eight bytes with a two-byte character inside: whole.
        {"\xC3\x84"
         "BCDEFG",
         "1.00",
         "\xC3\x84"
         "BCDEFG",
         std::string("1.00\0", 5)},
        // A two-byte character across the end of the name field.
        {"ABCDEFG\xC3\x84", "1", std::string("ABCDEFG\0", 8), std::string("1\0\0\0\0", 5)},
        // A three-byte character across the end of the version field.
        {"E", "1.0\xE2\x82\xAC", std::string("E\0\0\0\0\0\0\0", 8), std::string("1.0\0\0", 5)},
        // A four-byte character that would start at byte 6 of the name.
        {"ABCDEF\xF0\x9F\x98\x80", "", std::string("ABCDEF\0\0", 8), std::string(5, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const EcuSimHeaderBlock& b : {ecuSimHeaderBlock(c.name, c.version, {}),
                                           ethernetSimHeaderBlock(c.name, c.version, nullptr)}) {
            EXPECT_EQ(std::string(b.begin(), b.begin() + 8), c.nameBytes);
            EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 13), c.versionBytes);
        }
    }
}

TEST(EcuSimHeader, TheEthernetBlockTakesTheOverrideOfTheEnvironment)
{
    EXPECT_EQ(ethernetSimHeaderBlock("E", "1", nullptr)[18], 0);
    EXPECT_EQ(ethernetSimHeaderBlock("E", "1", "512")[18], 3);
    EXPECT_EQ(ethernetSimHeaderBlock("E", "1", "nonsense")[18], 0);
    EXPECT_EQ(ethernetSimHeaderBlock("E", "1", nullptr)[20], 0x94);
}

} // namespace ecusimheadertest
