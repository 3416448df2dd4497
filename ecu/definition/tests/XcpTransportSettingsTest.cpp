// The fixed images of the XCP transport records that definition files keep:
// the byte layout of every field, flag bytes written elsewhere, and texts
// longer than their fields.
#include "ecu/definition/XcpTransportSettings.h"

#include <gtest/gtest.h>

#include <string>

namespace xcptransportsettingstest {

// Bytes of an image as "at:value" pairs for the non-zero bytes, so a layout
// difference shows where it is.
template <std::size_t N>
std::string nonZeroBytes(const std::array<std::uint8_t, N>& image)
{
    std::string text;
    for (std::size_t i = 0; i < N; ++i)
        if (image[i])
            text += std::to_string(i) + ":" + std::to_string(image[i]) + " ";
    return text;
}

} // namespace xcptransportsettingstest

namespace {

using xcptransportsettingstest::nonZeroBytes;

TEST(XcpTransportSettings, CanImageLayout)
{
    struct Case
    {
        const char* name;
        A2L::XcpCanSettings settings;
        const char* bytes;
    };
    A2L::XcpCanSettings full;
    full.masterId = 0x80000712;
    full.slaveId = 0x7E8;
    full.broadcastId = 0x100;
    full.baudRate = 500000;
    full.samplePoint = 75;
    full.btlCycles = 16;
    full.sjw = 0;
    full.sampleRate = A2L::XcpCanSettings::SampleRate::Triple;
    full.syncEdge = A2L::XcpCanSettings::SyncEdge::Dual;
    full.maxDlcRequired = true;
    A2L::XcpCanSettings dlcOnly;
    dlcOnly.maxDlcRequired = true;
    const Case cases[] = {
        {"nothing given", {}, ""},
        {"only MAX_DLC_REQUIRED", dlcOnly, "40:1 "},
        {"every field", full,
         "0:1 4:18 5:7 7:128 8:1 12:232 13:7 16:1 21:1 24:1 28:32 29:161 30:7 32:1 33:75 "
         "34:1 35:16 36:1 38:3 39:2 40:1 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const A2L::XcpCanSettings::Image image = c.settings.toImage();
        EXPECT_EQ(nonZeroBytes(image), c.bytes);
        EXPECT_EQ(A2L::XcpCanSettings::fromImage(image), c.settings);
    }

    // A flag byte other than 1 (a file written elsewhere) still reads as set.
    A2L::XcpCanSettings::Image odd{};
    odd[8] = 0xFF;
    odd[12] = 5;
    odd[A2L::XcpCanSettings::kImageMaxDlcRequired] = 2;
    const A2L::XcpCanSettings back = A2L::XcpCanSettings::fromImage(odd);
    EXPECT_EQ(back.slaveId, 5u);
    EXPECT_TRUE(back.maxDlcRequired);
}

TEST(XcpTransportSettings, EthernetImageLayout)
{
    A2L::XcpEthernetSettings numbers;
    numbers.version = 0x0100;
    numbers.port = 5555;
    numbers.maxBusLoad = 80;
    numbers.maxBitRate = 0x01020304;
    numbers.packetAlignment = A2L::XcpEthernetSettings::PacketAlignment::Align16;
    EXPECT_EQ(nonZeroBytes(numbers.toImage()),
              "1:1 2:179 3:21 4:1 8:80 12:1 16:4 17:3 18:2 19:1 20:1 ");
    EXPECT_EQ(A2L::XcpEthernetSettings::fromImage(numbers.toImage()), numbers);

    struct TextCase
    {
        const char* name;
        std::string given;
        std::string kept;
    };
    const std::string host30(30, 'h');
    const std::string ipv6Longest = "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff";
    const TextCase cases[] = {
        {"empty but present", "", ""},
        {"exactly the field", host30, host30},
        {"one byte over", host30 + "x", host30},
        // "é" is two bytes: the first would be the field's last byte.
        {"cut before a whole character", std::string(29, 'h') + "\xC3\xA9", std::string(29, 'h')},
        {"three-byte character that fits", std::string(27, 'h') + "\xE2\x82\xAC",
         std::string(27, 'h') + "\xE2\x82\xAC"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        A2L::XcpEthernetSettings ip;
        ip.hostName = c.given;
        ip.address = "255.255.255.255";
        ip.ipv6 = ipv6Longest;
        const A2L::XcpEthernetSettings back = A2L::XcpEthernetSettings::fromImage(ip.toImage());
        EXPECT_EQ(back.hostName, c.kept);
        EXPECT_EQ(back.address, "255.255.255.255");
        EXPECT_EQ(back.ipv6, ipv6Longest);
        EXPECT_FALSE(back.maxBusLoad);
    }
}

} // namespace
