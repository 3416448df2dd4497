// A datagram socket's reads: the one that waits in itself returns the
// datagram that comes during its wait with its sender, runs out when none
// comes, and the reads and sends that must not wait still do not.
#include "platform/udp/UdpSocket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using korr::platform::Ipv4Endpoint;
using korr::platform::ReceiveResult;
using korr::platform::UdpSocket;

struct Pair
{
    Pair()
    {
        EXPECT_TRUE(a.open() && a.bind(0));
        EXPECT_TRUE(b.open() && b.bind(0));
    }
    Ipv4Endpoint toA() const { return {0x7F000001, a.localPort()}; }
    UdpSocket a, b;
};

TEST(UdpSocket, AReadWaitsWithinItsLimit)
{
    Pair p;
    char buffer[16];
    std::size_t length = 0;
    Ipv4Endpoint from;

    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(p.a.receiveWithin(buffer, sizeof buffer, length, from, 50), ReceiveResult::TimedOut);
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(40));

    std::thread sender([&p] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        p.b.sendTo("late", 4, p.toA());
    });
    EXPECT_EQ(p.a.receiveWithin(buffer, sizeof buffer, length, from, 30000),
              ReceiveResult::Datagram);
    sender.join();
    EXPECT_EQ(std::string(buffer, length), "late");
    EXPECT_EQ(from, (Ipv4Endpoint{0x7F000001, p.b.localPort()}));

    // A datagram longer than the buffer reports its real length.
    EXPECT_EQ(p.b.sendTo("0123456789abcdefXY", 18, p.toA()), 18);
    EXPECT_EQ(p.a.receiveWithin(buffer, sizeof buffer, length, from, 30000),
              ReceiveResult::Datagram);
    EXPECT_EQ(length, 18u);
}

TEST(UdpSocket, ReadsWithoutAWaitDoNotWait)
{
    Pair p;
    char buffer[16];
    std::size_t length = 0;
    Ipv4Endpoint from;
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(p.a.receive(buffer, sizeof buffer, length, from, 0), ReceiveResult::TimedOut);
    EXPECT_EQ(p.a.receiveWithin(buffer, sizeof buffer, length, from, 0), ReceiveResult::TimedOut);
    p.a.drain();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));

    // After a read that waited, the plain read still waits only when asked.
    EXPECT_EQ(p.a.receiveWithin(buffer, sizeof buffer, length, from, 10), ReceiveResult::TimedOut);
    EXPECT_EQ(p.a.receive(buffer, sizeof buffer, length, from, 0), ReceiveResult::TimedOut);
    EXPECT_EQ(p.b.sendTo("x", 1, p.toA()), 1);
    EXPECT_EQ(p.a.receive(buffer, sizeof buffer, length, from, 30000), ReceiveResult::Datagram);
    EXPECT_EQ(length, 1u);
}

// Connected to a peer: only the peer's datagrams come in, and a peer that
// is gone (its port refuses) is no error: sends still go and reads find
// nothing.
TEST(UdpSocket, AConnectedSocketHearsItsPeerOnly)
{
    Pair p;
    UdpSocket stranger;
    ASSERT_TRUE(stranger.open() && stranger.bind(0));
    ASSERT_TRUE(p.a.connect({0x7F000001, p.b.localPort()}));
    char buffer[16];
    std::size_t length = 0;
    Ipv4Endpoint from;
    EXPECT_EQ(stranger.sendTo("no", 2, p.toA()), 2);
    EXPECT_EQ(p.b.sendTo("yes", 3, p.toA()), 3);
    EXPECT_EQ(p.a.receiveWithin(buffer, sizeof buffer, length, from, 30000),
              ReceiveResult::Datagram);
    EXPECT_EQ(std::string(buffer, length), "yes");
    EXPECT_EQ(p.a.send("out", 3), 3);
    EXPECT_EQ(p.b.receive(buffer, sizeof buffer, length, from, 30000), ReceiveResult::Datagram);
    EXPECT_EQ(std::string(buffer, length), "out");

    UdpSocket gone;
    ASSERT_TRUE(gone.open() && gone.bind(0));
    const Ipv4Endpoint nobody{0x7F000001, gone.localPort()};
    gone.close();
    UdpSocket c;
    ASSERT_TRUE(c.open() && c.bind(0) && c.connect(nobody));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(c.send("x", 1), 1);
        EXPECT_EQ(c.receiveWithin(buffer, sizeof buffer, length, from, 20),
                  ReceiveResult::TimedOut);
        EXPECT_EQ(c.send("x", 1), 1);
        EXPECT_EQ(c.receive(buffer, sizeof buffer, length, from, 20), ReceiveResult::TimedOut);
    }
}

} // namespace
