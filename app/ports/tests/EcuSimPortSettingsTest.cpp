// The simulator's reading of the "port/ecusim/" settings: every header field
// and the port type's ECU, with the defaults of the key table when a key is
// absent or holds a value of another kind.
#include "app/ports/EcuSimPortSettings.h"

#include "app/ports/PortKeys.h"
#include "app/ports/PortSettings.h"
#include "core/runtime/settings/testsupport/MemorySettings.h"

#include <gtest/gtest.h>

namespace ecusimportsettingstest {

using namespace txcore;
using korr::String;

TEST(EcuSimPortSettings, NoKeysGiveTheDefaultHeaderAndNoEcu)
{
    korr::MemorySettings settings;
    const PortSettings ports(settings);
    const EcuSimHeaderSettings header = ecuSimHeaderSettings(ports);
    EXPECT_EQ(header.blockSizeChoice, String("default"));
    EXPECT_EQ(header.eepromSize, 8192);
    EXPECT_EQ(header.romChecksum, 0);
    EXPECT_EQ(header.romSecurity, 0);
    EXPECT_TRUE(header.blockSizeValid);
    EXPECT_FALSE(header.crc16 || header.fastCal);
    const EcuSimHeaderBlock block = ecuSimHeaderBlock("DEMO16", "1.00", header);
    EXPECT_EQ(block[13] | (block[14] << 8), 8192);
    EXPECT_EQ(block[16] | block[17] | block[19], 0);
    EXPECT_EQ(block[20], 0x94);
    const EcuSimPortEcu ecu = ecuSimPortEcu(ports);
    EXPECT_TRUE(ecu.name.empty() && ecu.version.empty());

    // Values of another kind read as the defaults too.
    settings.setValue(String(portkey::EcusimEepromSize), korr::Variant(String("big")));
    settings.setValue(String(portkey::EcusimCrc16), korr::Variant(String("yes please")));
    EXPECT_EQ(ecuSimHeaderSettings(ports).eepromSize, 8192);
    EXPECT_FALSE(ecuSimHeaderSettings(ports).crc16);
}

TEST(EcuSimPortSettings, EveryKeyReachesItsField)
{
    korr::MemorySettings settings;
    PortSettings ports(settings);
    settings.setValue(String(portkey::EcusimName), korr::Variant(String("512")));
    settings.setValue(String(portkey::EcusimEepromSize), korr::Variant(std::int64_t(0x12345)));
    settings.setValue(String(portkey::EcusimRomChecksum), korr::Variant(std::int64_t(0xBEEF)));
    settings.setValue(String(portkey::EcusimRomsec), korr::Variant(std::int64_t(7)));
    settings.setValue(String(portkey::EcusimBlocksizeValid), korr::Variant(false));
    settings.setValue(String(portkey::EcusimCrc16), korr::Variant(true));
    settings.setValue(String(portkey::EcusimFastCal), korr::Variant(true));
    settings.setValue(String(portkey::EcusimEcuName), korr::Variant(String("M1")));
    settings.setValue(String(portkey::EcusimEcuVersion), korr::Variant(String("2.0")));
    const EcuSimHeaderBlock block = ecuSimHeaderBlock("M1", "2.0", ecuSimHeaderSettings(ports));
    EXPECT_EQ(block[18], 3);
    EXPECT_EQ(block[13] | (block[14] << 8), 0x2345); // the low 16 bits
    EXPECT_EQ(block[16] | (block[17] << 8), 0xBEEF);
    EXPECT_EQ(block[19], 7);
    EXPECT_EQ(block[20], 0x93);
    const EcuSimPortEcu ecu = ecuSimPortEcu(ports);
    EXPECT_EQ(ecu.name, String("M1"));
    EXPECT_EQ(ecu.version, String("2.0"));
}

} // namespace ecusimportsettingstest
