// The XCP transport records read from small A2L files.
#include "ecu/a2l/XcpTransport.h"
#include "ecu/a2l/Error.h"
#include "ecu/a2l/File.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// A failed load is recorded but does not stop the test, and the file object is returned either
// way. Fatal assertions are no option here, as they need a function that returns void.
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
    // Both test false although the read returned true, so a CAN record counts as found without
    // them.
    EXPECT_FALSE(can.broadcastId);
    EXPECT_FALSE(can.baudRate);
    EXPECT_EQ(can.samplePoint, 75);
    EXPECT_EQ(can.sampleRate, 3);
    EXPECT_EQ(can.syncEdge, 0);
    EXPECT_TRUE(can.maxDlcRequired);
    // Fatal on purpose: the lines below index entries 0 and 1, which a shorter list would not
    // have.
    ASSERT_EQ(can.daqListCanIds.size(), 2u);
    EXPECT_FALSE(can.daqListCanIds[0].variable);
    EXPECT_EQ(can.daqListCanIds[0].fixedId, 0x310u);
    EXPECT_EQ(can.daqListCanIds[1].daqListNumber, 2);
    EXPECT_TRUE(can.daqListCanIds[1].variable);
    EXPECT_FALSE(can.daqListCanIds[1].fixedId);

    // The same file holds no TCP part for this reader, which answers false and does not throw.
    A2L::XcpOnIp ip;
    EXPECT_FALSE(A2L::readXcpOnTcpIp(*file, ip));
}

TEST(A2lXcpTransport, OnTcpAndUdp)
{
    A2L::XcpOnIp tcp;
    // The loaded file is a temporary destroyed at the end of this statement, so the string checks
    // below need a record that holds its own text.
    ASSERT_TRUE(A2L::readXcpOnTcpIp(*loadData("xcp_tcp.a2l"), tcp));
    EXPECT_EQ(tcp.version, 0x0100);
    EXPECT_EQ(tcp.port, 5555);
    EXPECT_FALSE(tcp.hostName);
    EXPECT_EQ(tcp.address, "192.168.1.20");
    EXPECT_EQ(tcp.maxBusLoad, 80);
    EXPECT_EQ(tcp.packetAlignment, 1);

    A2L::XcpOnIp udp;
    ASSERT_TRUE(A2L::readXcpOnUdpIp(*loadData("xcp_udp.a2l"), udp));
    // 0x15B3 is 5555, the port of the TCP test in hexadecimal.
    EXPECT_EQ(udp.port, 0x15B3);
    EXPECT_EQ(udp.hostName, "ecu.local");
    EXPECT_FALSE(udp.ipv6);
    A2L::XcpOnCan can;
    EXPECT_FALSE(A2L::readXcpOnCan(*loadData("xcp_udp.a2l"), can));
}

TEST(A2lXcpTransport, MissingPartsAnswerFalse)
{
    // Each text stops the search at another level: no project, no module, no IF_DATA, an IF_DATA
    // of another name, and XCP without a transport.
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
        // loadText also expects a clean load, so false has to come from the lookup and not from a
        // parse error.
        EXPECT_FALSE(A2L::readXcpOnCan(*loadText(text), can)) << text;
    }
}

TEST(A2lXcpTransport, ValuesThatDoNotFitRaise)
{
    // 70000 is above 65535, the largest port number. The text still loads; the exception comes
    // only when the record is read.
    auto file = loadText("/begin PROJECT p \"\" /begin MODULE m \"\" /begin IF_DATA XCP "
                         "/begin XCP_ON_UDP_IP 1 70000 /end XCP_ON_UDP_IP /end IF_DATA "
                         "/end MODULE /end PROJECT");
    A2L::XcpOnIp ip;
    EXPECT_THROW(A2L::readXcpOnUdpIp(*file, ip), A2L::bad_numeric_cast);
}

} // namespace
