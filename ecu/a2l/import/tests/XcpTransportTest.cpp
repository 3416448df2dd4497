// The XCP transport records read from small A2L files.
#include "ecu/a2l/XcpTransport.h"
#include "ecu/a2l/Error.h"
#include "ecu/a2l/File.h"
#include "ecu/a2l/References.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<A2L::File> loadData(const std::string& name)
{
    auto file = std::make_unique<A2L::File>();
    EXPECT_EQ(file->load(korr::testing::dataPath(name).string()), 0) << name;
    return file;
}

std::unique_ptr<A2L::File> loadText(const std::string& text)
{
    auto file = std::make_unique<A2L::File>();
    EXPECT_EQ(file->load("t.a2l", text.data(), text.size()), 0);
    return file;
}

TEST(A2lXcpTransport, OnCan)
{
    auto file = loadData("xcp_can.a2l");
    A2L::XcpOnCan can;
    ASSERT_TRUE(A2L::readXcpOnCan(*file, can));
    EXPECT_EQ(can.masterId, 0x7E0u);
    EXPECT_EQ(can.slaveId, 0x7E8u);
    EXPECT_FALSE(can.broadcastId);
    EXPECT_FALSE(can.baudRate);
    EXPECT_EQ(can.samplePoint, 75);
    EXPECT_EQ(can.sampleRate, 3);
    EXPECT_EQ(can.syncEdge, 0);
    EXPECT_TRUE(can.maxDlcRequired);
    ASSERT_EQ(can.daqListCanIds.size(), 2u);
    EXPECT_FALSE(can.daqListCanIds[0].variable);
    EXPECT_EQ(can.daqListCanIds[0].fixedId, 0x310u);
    EXPECT_EQ(can.daqListCanIds[1].daqListNumber, 2);
    EXPECT_TRUE(can.daqListCanIds[1].variable);
    EXPECT_FALSE(can.daqListCanIds[1].fixedId);

    A2L::XcpOnIp ip;
    EXPECT_FALSE(A2L::readXcpOnTcpIp(*file, ip));
}

TEST(A2lXcpTransport, OnTcpAndUdp)
{
    A2L::XcpOnIp tcp;
    ASSERT_TRUE(A2L::readXcpOnTcpIp(*loadData("xcp_tcp.a2l"), tcp));
    EXPECT_EQ(tcp.version, 0x0100);
    EXPECT_EQ(tcp.port, 5555);
    EXPECT_FALSE(tcp.hostName);
    EXPECT_EQ(tcp.address, "192.168.1.20");
    EXPECT_EQ(tcp.maxBusLoad, 80);
    EXPECT_EQ(tcp.packetAlignment, 1);

    A2L::XcpOnIp udp;
    ASSERT_TRUE(A2L::readXcpOnUdpIp(*loadData("xcp_udp.a2l"), udp));
    EXPECT_EQ(udp.port, 0x15B3);
    EXPECT_EQ(udp.hostName, "ecu.local");
    EXPECT_FALSE(udp.ipv6);
    A2L::XcpOnCan can;
    EXPECT_FALSE(A2L::readXcpOnCan(*loadData("xcp_udp.a2l"), can));
}

TEST(A2lXcpTransport, MissingPartsAnswerFalse)
{
    const char* const texts[] = {
        "ASAP2_VERSION 1 71",
        "/begin PROJECT p \"\" /end PROJECT",
        "/begin PROJECT p \"\" /begin MODULE m \"\" /end MODULE /end PROJECT",
        "/begin PROJECT p \"\" /begin MODULE m \"\" /begin IF_DATA OTHER /begin XCP_ON_CAN "
        "/end XCP_ON_CAN /end IF_DATA /end MODULE /end PROJECT",
        "/begin PROJECT p \"\" /begin MODULE m \"\" /begin IF_DATA XCP /end IF_DATA /end MODULE "
        "/end PROJECT",
        // Only the first module counts.
        "/begin PROJECT p \"\" /begin MODULE m \"\" /end MODULE /begin MODULE n \"\" /begin "
        "IF_DATA XCP /begin XCP_ON_CAN /end XCP_ON_CAN /end IF_DATA /end MODULE /end PROJECT",
    };
    for (const char* text : texts) {
        A2L::XcpOnCan can;
        EXPECT_FALSE(A2L::readXcpOnCan(*loadText(text), can)) << text;
    }
}

TEST(A2lXcpTransport, ValuesThatDoNotFitRaise)
{
    auto file = loadText("/begin PROJECT p \"\" /begin MODULE m \"\" /begin IF_DATA XCP "
                         "/begin XCP_ON_UDP_IP 1 70000 /end XCP_ON_UDP_IP /end IF_DATA "
                         "/end MODULE /end PROJECT");
    A2L::XcpOnIp ip;
    EXPECT_THROW(A2L::readXcpOnUdpIp(*file, ip), A2L::bad_numeric_cast);
}

} // namespace

namespace xcptransporttest {

std::string xcpModule(const std::string& body)
{
    return "/begin PROJECT p \"\" /begin MODULE m \"\" /begin IF_DATA XCP " + body +
           " /end IF_DATA /end MODULE /end PROJECT";
}

} // namespace xcptransporttest

namespace {

using xcptransporttest::xcpModule;

TEST(A2lXcpTransport, CanFieldsArePresentAbsentOrKept)
{
    A2L::XcpCanSettings can;
    can.broadcastId = 0x100;
    can.sampleRate = 3;
    can.syncEdge = 2;
    can.daqListCanIds.push_back({});
    auto file = loadText(xcpModule(
        "/begin XCP_ON_CAN 0x100 CAN_ID_MASTER 0x80000700 CAN_ID_SLAVE 0x701 BAUDRATE \"fast\" "
        "SAMPLE_RATE DOUBLE SYNC_EDGE DUAL SJW 2 BTL_CYCLES 8\n"
        "/begin DAQ_LIST_CAN_ID 3 FIXED 0x310 /end DAQ_LIST_CAN_ID\n"
        "/begin DAQ_LIST_CAN_ID 4 VARIABLE /end DAQ_LIST_CAN_ID\n"
        "/begin DAQ_LIST_CAN_ID x /end DAQ_LIST_CAN_ID MAX_DLC_REQUIRED /end XCP_ON_CAN\n"
        "/begin XCP_ON_CAN CAN_ID_BROADCAST 1 /end XCP_ON_CAN"));
    ASSERT_TRUE(A2L::readCanFromFile(can, *file));
    EXPECT_EQ(can.masterId, 0x80000700u); // the extended mark stays
    EXPECT_EQ(can.slaveId, 0x701u);
    EXPECT_FALSE(can.broadcastId);       // absent now; the second block is ignored
    EXPECT_FALSE(can.baudRate);          // not a number
    EXPECT_EQ(can.sampleRate, 3);        // an unknown word keeps it
    EXPECT_EQ(can.syncEdge, 2);
    EXPECT_EQ(can.sjw, 2);
    EXPECT_EQ(can.btlCycles, 8);
    EXPECT_FALSE(can.samplePoint);
    EXPECT_TRUE(can.maxDlcRequired);     // the last item
    ASSERT_EQ(can.daqListCanIds.size(), 4u);
    EXPECT_EQ(can.daqListCanIds[1], (A2L::XcpDaqListCanId{3, false, 0x310u}));
    EXPECT_EQ(can.daqListCanIds[2], (A2L::XcpDaqListCanId{4, true, std::nullopt}));
    EXPECT_EQ(can.daqListCanIds[3], (A2L::XcpDaqListCanId{0, false, std::nullopt}));
    // Reading again appends the DAQ lists once more.
    ASSERT_TRUE(A2L::readCanFromModule(can, file->PROJECT->MODULE[0]));
    EXPECT_EQ(can.daqListCanIds.size(), 7u);
}

TEST(A2lXcpTransport, TagsWithoutValues)
{
    A2L::XcpCanSettings can;
    can.masterId = 5;
    ASSERT_TRUE(A2L::readXcpOnCan(
        *loadText(xcpModule("/begin XCP_ON_CAN SAMPLE_RATE SINGLE CAN_ID_MASTER /end XCP_ON_CAN")),
        can));
    EXPECT_FALSE(can.masterId);
    EXPECT_EQ(can.sampleRate, 1);
    EXPECT_FALSE(can.maxDlcRequired);
}

TEST(A2lXcpTransport, EthernetFields)
{
    A2L::XcpEthernetSettings ip;
    ip.packetAlignment = 2;
    ip.hostName = "old";
    auto file = loadText(xcpModule(
        "/begin XCP_ON_TCP_IP 0x0100 5555 ADDRESS \"10.0.0.2\" IPV6 \"::1\" MAX_BIT_RATE "
        "100000000 MAX_BUS_LOAD 70000 PACKET_ALIGNMENT PACKET_ALIGNMENT_64 /end XCP_ON_TCP_IP\n"
        "/begin XCP_ON_UDP_IP 0x0101 6000 HOST_NAME \"ecu\" PACKET_ALIGNMENT PACKET_ALIGNMENT_32 "
        "/end XCP_ON_UDP_IP"));
    ASSERT_TRUE(A2L::readTcpFromFile(ip, *file));
    EXPECT_EQ(ip.version, 256);
    EXPECT_EQ(ip.port, 5555);
    EXPECT_FALSE(ip.hostName);
    EXPECT_EQ(ip.address, "10.0.0.2");
    EXPECT_EQ(ip.ipv6, "::1");
    EXPECT_EQ(ip.maxBitRate, 100000000u);
    EXPECT_EQ(ip.maxBusLoad, 70000u);
    EXPECT_EQ(ip.packetAlignment, 2);
    A2L::XcpEthernetSettings udp;
    ASSERT_TRUE(A2L::readUdp(udp, *A2L::findIfData(file->PROJECT->MODULE[0], "XCP")));
    EXPECT_EQ(udp.version, 0x0101);
    EXPECT_EQ(udp.hostName, "ecu");
    EXPECT_EQ(udp.packetAlignment, 2);
}

TEST(A2lXcpTransport, NumbersOutOfRangeRaise)
{
    const char* const blocks[] = {
        "/begin XCP_ON_TCP_IP 1 70000 /end XCP_ON_TCP_IP",
        "/begin XCP_ON_TCP_IP -1 1 /end XCP_ON_TCP_IP",
        "/begin XCP_ON_TCP_IP 1 1 MAX_BIT_RATE 0x100000000 /end XCP_ON_TCP_IP",
        "/begin XCP_ON_CAN SAMPLE_POINT 256 /end XCP_ON_CAN",
        "/begin XCP_ON_CAN CAN_ID_MASTER 4294967296 /end XCP_ON_CAN",
        "/begin XCP_ON_CAN /begin DAQ_LIST_CAN_ID 65536 /end DAQ_LIST_CAN_ID /end XCP_ON_CAN",
    };
    for (const char* block : blocks) {
        SCOPED_TRACE(block);
        auto file = loadText(xcpModule(block));
        A2L::XcpCanSettings can;
        A2L::XcpEthernetSettings ip;
        EXPECT_THROW(
            {
                A2L::readCanFromFile(can, *file);
                A2L::readTcpFromFile(ip, *file);
            },
            A2L::bad_numeric_cast);
    }
}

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

TEST(A2lXcpTransport, CanImageLayout)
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
    full.sampleRate = 3;
    full.syncEdge = 2;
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

    // The DAQ list CAN ids have no place in the image.
    A2L::XcpOnCan can;
    ASSERT_TRUE(A2L::readXcpOnCan(*loadData("xcp_can.a2l"), can));
    A2L::XcpCanSettings back = A2L::XcpCanSettings::fromImage(can.toImage());
    EXPECT_TRUE(back.daqListCanIds.empty());
    can.daqListCanIds.clear();
    EXPECT_EQ(back, can);
    // A flag byte other than 1 (a file written elsewhere) still reads as set.
    A2L::XcpCanSettings::Image odd{};
    odd[8] = 0xFF;
    odd[12] = 5;
    odd[A2L::XcpCanSettings::kImageMaxDlcRequired] = 2;
    back = A2L::XcpCanSettings::fromImage(odd);
    EXPECT_EQ(back.slaveId, 5u);
    EXPECT_TRUE(back.maxDlcRequired);
}

TEST(A2lXcpTransport, EthernetImageLayout)
{
    A2L::XcpEthernetSettings tcp;
    ASSERT_TRUE(A2L::readXcpOnTcpIp(*loadData("xcp_tcp.a2l"), tcp));
    const A2L::XcpEthernetSettings::Image image = tcp.toImage();
    // 0x0100, 5555, bus load 80, alignment 1, address "192.168.1.20".
    EXPECT_EQ(nonZeroBytes(image).substr(0, 40), "1:1 2:179 3:21 4:1 8:80 20:1 55:1 56:49 ");
    EXPECT_EQ(std::string(image.begin() + 56, image.begin() + 68), "192.168.1.20");
    EXPECT_EQ(A2L::XcpEthernetSettings::fromImage(image), tcp);

    A2L::XcpEthernetSettings udp;
    ASSERT_TRUE(A2L::readXcpOnUdpIp(*loadData("xcp_udp.a2l"), udp));
    EXPECT_EQ(A2L::XcpEthernetSettings::fromImage(udp.toImage()), udp);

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
