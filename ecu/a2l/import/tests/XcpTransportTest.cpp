// The XCP transport records read from small A2L files and from the fixtures
// of the A2L reader's tests.
#include "ecu/a2l/import/XcpTransportReaders.h"

#include "ecu/a2l/Error.h"
#include "ecu/a2l/File.h"
#include "ecu/a2l/References.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace xcptransporttest {

// A fixture of the A2L reader's tests.
std::unique_ptr<A2L::File> loadData(const std::string& name)
{
    // A load that fails is only marked here and the file is returned all the same, because the
    // fatal ASSERT form cannot stand in a function that returns a value.
    auto file = std::make_unique<A2L::File>();
    const std::filesystem::path path =
        std::filesystem::path(korr::testing::inBuildTree(A2L_TEST_DATA)) / name;
    EXPECT_EQ(file->load(path.string()), 0) << name;
    return file;
}

std::unique_ptr<A2L::File> loadText(const std::string& text)
{
    auto file = std::make_unique<A2L::File>();
    EXPECT_EQ(file->load("t.a2l", text.data(), text.size()), 0);
    return file;
}

// The body becomes the content of the one IF_DATA named XCP in module m. It must close each block
// it opens, since the ends of IF_DATA, MODULE and PROJECT follow right after it.
std::string xcpModule(const std::string& body)
{
    return "/begin PROJECT p \"\" /begin MODULE m \"\" /begin IF_DATA XCP " + body +
           " /end IF_DATA /end MODULE /end PROJECT";
}

// Bytes of an image as "at:value" pairs for the non-zero bytes, so a layout
// difference shows where it is.
template <std::size_t N>
std::string nonZeroBytes(const std::array<std::uint8_t, N>& image)
{
    // Places and values are decimal and each pair ends in a space, the last one too, so an image
    // of zeros gives an empty text.
    std::string text;
    for (std::size_t i = 0; i < N; ++i)
        if (image[i])
            text += std::to_string(i) + ":" + std::to_string(image[i]) + " ";
    return text;
}

} // namespace xcptransporttest

namespace {

using xcptransporttest::loadData;
using xcptransporttest::loadText;
using xcptransporttest::nonZeroBytes;
using xcptransporttest::xcpModule;
using Rate = A2L::XcpCanSettings::SampleRate;
using Edge = A2L::XcpCanSettings::SyncEdge;
using Alignment = A2L::XcpEthernetSettings::PacketAlignment;

TEST(A2lXcpTransport, OnCan)
{
    auto file = loadData("xcp_can.a2l");
    A2L::XcpOnCan can;
    ASSERT_TRUE(A2L::readXcpOnCan(*file, can));
    EXPECT_EQ(can.masterId, 0x7E0u);
    EXPECT_EQ(can.slaveId, 0x7E8u);
    // These two check that the field is absent, not that it is zero: a tag missing from the file
    // leaves an empty field.
    EXPECT_FALSE(can.broadcastId);
    EXPECT_FALSE(can.baudRate);
    EXPECT_EQ(can.samplePoint, 75);
    EXPECT_EQ(can.sampleRate, Rate::Triple);
    EXPECT_EQ(can.syncEdge, Edge::NotGiven);
    EXPECT_TRUE(can.maxDlcRequired);
    // The size check has to be fatal, as the lines below index the vector.
    ASSERT_EQ(can.daqListCanIds.size(), 2u);
    EXPECT_FALSE(can.daqListCanIds[0].variable);
    EXPECT_EQ(can.daqListCanIds[0].fixedId, 0x310u);
    EXPECT_EQ(can.daqListCanIds[1].daqListNumber, 2);
    // A variable list has no id of its own in the file, so fixedId is empty and not 0.
    EXPECT_TRUE(can.daqListCanIds[1].variable);
    EXPECT_FALSE(can.daqListCanIds[1].fixedId);

    // The same file has no TCP block. The reader answers false for that and does not throw.
    A2L::XcpOnIp ip;
    EXPECT_FALSE(A2L::readXcpOnTcpIp(*file, ip));
}

TEST(A2lXcpTransport, OnTcpAndUdp)
{
    A2L::XcpOnIp tcp;
    // The loaded file is a temporary that is gone after this statement, so the checks below rely
    // on the record holding its strings itself.
    ASSERT_TRUE(A2L::readXcpOnTcpIp(*loadData("xcp_tcp.a2l"), tcp));
    EXPECT_EQ(tcp.version, 0x0100);
    EXPECT_EQ(tcp.port, 5555);
    EXPECT_FALSE(tcp.hostName);
    EXPECT_EQ(tcp.address, "192.168.1.20");
    EXPECT_EQ(tcp.maxBusLoad, 80);
    EXPECT_EQ(tcp.packetAlignment, Alignment::Align16);

    A2L::XcpOnIp udp;
    ASSERT_TRUE(A2L::readXcpOnUdpIp(*loadData("xcp_udp.a2l"), udp));
    // 0x15B3 is 5555, the same port as in the TCP fixture.
    EXPECT_EQ(udp.port, 0x15B3);
    EXPECT_EQ(udp.hostName, "ecu.local");
    EXPECT_FALSE(udp.ipv6);
    A2L::XcpOnCan can;
    EXPECT_FALSE(A2L::readXcpOnCan(*loadData("xcp_udp.a2l"), can));
}

TEST(A2lXcpTransport, MissingPartsAnswerFalse)
{
    // Each of the first five texts gets one step closer to a readable block: no project, no
    // module, no IF_DATA, an IF_DATA of another name, and an XCP IF_DATA without the transport
    // block. The reader has to stop quietly at each step.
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
    // Loading accepts 70000 as a number. It fails only when the reader puts it into the port,
    // which holds at most 65535.
    auto file = loadText("/begin PROJECT p \"\" /begin MODULE m \"\" /begin IF_DATA XCP "
                         "/begin XCP_ON_UDP_IP 1 70000 /end XCP_ON_UDP_IP /end IF_DATA "
                         "/end MODULE /end PROJECT");
    A2L::XcpOnIp ip;
    EXPECT_THROW(A2L::readXcpOnUdpIp(*file, ip), A2L::bad_numeric_cast);
}

TEST(A2lXcpTransport, TheFullEcuDescription)
{
    // One file holds the CAN, TCP and UDP blocks, so each reader must pick its own and leave the
    // others alone.
    const auto file = loadData("ecu_full.a2l");
    A2L::XcpOnCan can;
    ASSERT_TRUE(A2L::readXcpOnCan(*file, can));
    EXPECT_EQ(can.masterId, 0x7E0u);
    EXPECT_EQ(can.baudRate, 500000u);
    ASSERT_EQ(can.daqListCanIds.size(), 1u);
    EXPECT_EQ(can.daqListCanIds[0].fixedId, 0x300u);
    A2L::XcpOnIp tcp, udp;
    ASSERT_TRUE(A2L::readXcpOnTcpIp(*file, tcp));
    EXPECT_EQ(tcp.port, 5555);
    EXPECT_EQ(tcp.address, "192.168.0.10");
    ASSERT_TRUE(A2L::readXcpOnUdpIp(*file, udp));
    EXPECT_EQ(udp.hostName, "ecu.local");
}

TEST(A2lXcpTransport, CanFieldsArePresentAbsentOrKept)
{
    // The record is filled beforehand to tell the two treatments of old values apart: an optional
    // number without a usable value in the text is emptied, while a choice given by an unknown
    // word stays as it was.
    A2L::XcpCanSettings can;
    can.broadcastId = 0x100;
    can.sampleRate = Rate::Triple;
    can.syncEdge = Edge::Dual;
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
    EXPECT_FALSE(can.broadcastId);           // absent now; the second block is ignored
    EXPECT_FALSE(can.baudRate);              // not a number
    EXPECT_EQ(can.sampleRate, Rate::Triple); // an unknown word keeps it
    EXPECT_EQ(can.syncEdge, Edge::Dual);
    EXPECT_EQ(can.sjw, 2);
    EXPECT_EQ(can.btlCycles, 8);
    EXPECT_FALSE(can.samplePoint);
    EXPECT_TRUE(can.maxDlcRequired); // the last item
    // One entry was there before and the text adds three. The block with "x" for its number still
    // makes an entry, with list number 0 and no id.
    ASSERT_EQ(can.daqListCanIds.size(), 4u);
    EXPECT_EQ(can.daqListCanIds[1], (A2L::XcpDaqListCanId{3, false, 0x310u}));
    EXPECT_EQ(can.daqListCanIds[2], (A2L::XcpDaqListCanId{4, true, std::nullopt}));
    EXPECT_EQ(can.daqListCanIds[3], (A2L::XcpDaqListCanId{0, false, std::nullopt}));
    // Reading again appends the DAQ lists once more.
    ASSERT_TRUE(A2L::readCanFromModule(can, file->PROJECT->MODULE[0]));
    // The four entries from above and three more make seven. A caller who wants only the lists of
    // the file has to empty the vector before reading.
    EXPECT_EQ(can.daqListCanIds.size(), 7u);
}

TEST(A2lXcpTransport, TagsWithoutValues)
{
    A2L::XcpCanSettings can;
    // The tag CAN_ID_MASTER stands last in the block with nothing after it. That counts as absent,
    // so the old 5 must go and not survive as if it had been read.
    can.masterId = 5;
    ASSERT_TRUE(A2L::readXcpOnCan(
        *loadText(xcpModule("/begin XCP_ON_CAN SAMPLE_RATE SINGLE CAN_ID_MASTER /end XCP_ON_CAN")),
        can));
    EXPECT_FALSE(can.masterId);
    EXPECT_EQ(can.sampleRate, Rate::Single);
    EXPECT_FALSE(can.maxDlcRequired);
}

TEST(A2lXcpTransport, EthernetFields)
{
    // Preset as in the CAN test: the old host name must disappear because the block has none, and
    // the alignment must stay because PACKET_ALIGNMENT_64 is not a known word.
    A2L::XcpEthernetSettings ip;
    ip.packetAlignment = Alignment::Align32;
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
    // The bus load is wider than the port: 70000 fits here but raises as a port number.
    EXPECT_EQ(ip.maxBusLoad, 70000u);
    EXPECT_EQ(ip.packetAlignment, Alignment::Align32);
    A2L::XcpEthernetSettings udp;
    // This reader takes the IF_DATA block itself, found by name in the module. TCP and UDP stand
    // side by side in it with different versions and ports, so a mix-up would show.
    ASSERT_TRUE(A2L::readUdp(udp, *A2L::findIfData(file->PROJECT->MODULE[0], "XCP")));
    EXPECT_EQ(udp.version, 0x0101);
    EXPECT_EQ(udp.hostName, "ecu");
    EXPECT_EQ(udp.packetAlignment, Alignment::Align32);
}

TEST(A2lXcpTransport, NumbersOutOfRangeRaise)
{
    // 256, 65536 and 4294967296 (the same as 0x100000000) are the first values past 8, 16 and 32
    // bits, 70000 is past 16 bits, and -1 has no unsigned form.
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
        // Each text has only a CAN or only a TCP block. For a TCP block the CAN reader answers
        // false and the TCP reader raises; for a CAN block the first call raises already.
        EXPECT_THROW(
            {
                A2L::readCanFromFile(can, *file);
                A2L::readTcpFromFile(ip, *file);
            },
            A2L::bad_numeric_cast);
    }
}

// What the definition keeps of the fixtures' records (the image layouts are
// the definition's tests).
TEST(A2lXcpTransport, FixtureRecordsInTheirImages)
{
    // The DAQ list CAN ids have no place in the image.
    A2L::XcpOnCan can;
    ASSERT_TRUE(A2L::readXcpOnCan(*loadData("xcp_can.a2l"), can));
    const A2L::XcpCanSettings back = A2L::XcpCanSettings::fromImage(can.toImage());
    EXPECT_TRUE(back.daqListCanIds.empty());
    // The fixture gives two DAQ lists and the image brings back none, so they are removed before
    // the two records are compared.
    can.daqListCanIds.clear();
    EXPECT_EQ(back, can);

    A2L::XcpEthernetSettings tcp;
    ASSERT_TRUE(A2L::readXcpOnTcpIp(*loadData("xcp_tcp.a2l"), tcp));
    // The image stores the low byte first: version 0x0100 leaves only byte 1 set, and port 5555,
    // which is 0x15B3, gives 179 at byte 2 and 21 at byte 3. The 40 characters compared end after
    // 56:49, the "1" that starts the address.
    const A2L::XcpEthernetSettings::Image image = tcp.toImage();
    // 0x0100, 5555, bus load 80, alignment 1, address "192.168.1.20".
    EXPECT_EQ(nonZeroBytes(image).substr(0, 40), "1:1 2:179 3:21 4:1 8:80 20:1 55:1 56:49 ");
    // The address has 12 characters, so it fills bytes 56 to 67.
    EXPECT_EQ(std::string(image.begin() + 56, image.begin() + 68), "192.168.1.20");
    EXPECT_EQ(A2L::XcpEthernetSettings::fromImage(image), tcp);

    // The UDP fixture carries a host name where the TCP one has an address, so the way through the
    // image is checked for that string as well.
    A2L::XcpEthernetSettings udp;
    ASSERT_TRUE(A2L::readXcpOnUdpIp(*loadData("xcp_udp.a2l"), udp));
    EXPECT_EQ(A2L::XcpEthernetSettings::fromImage(udp.toImage()), udp);
}

} // namespace
