#include "platform/tcp/TcpSocket.h"
#include "platform/errors/WinError.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using korr::platform::Ipv4Endpoint;
using korr::platform::TcpListener;
using korr::platform::TcpSocket;

TEST(TcpSocket, ConnectsSendsAndReadsWithoutWaiting)
{
    TcpListener listener;
    ASSERT_TRUE(listener.listen(0));
    TcpSocket socket;
    ASSERT_TRUE(socket.open());
    ASSERT_TRUE(socket.connect(Ipv4Endpoint{0x7F000001, listener.localPort()}));
    ASSERT_TRUE(socket.setNonBlocking());
    const int peer = listener.accept(5000);
    ASSERT_GE(peer, 0);

    char buffer[16];
    // Nothing there: the read does not wait.
    EXPECT_FALSE(socket.readable());
    EXPECT_EQ(socket.receive(buffer, sizeof buffer), -1);
    EXPECT_EQ(korr::platform::lastError(), korr::platform::WSAEWOULDBLOCK);

    EXPECT_EQ(socket.send("ping", 4), 4);
    EXPECT_EQ(korr::platform::tcpReadSome(peer, buffer, sizeof buffer, 5000), 4);
    EXPECT_EQ(std::string(buffer, 4), "ping");

    EXPECT_EQ(korr::platform::tcpWriteAll(peer, "pong!", 5), 5);
    EXPECT_TRUE(
        korr::testing::waitUntil([&] { return socket.readable(); }, std::chrono::seconds(5)));
    EXPECT_EQ(socket.receive(buffer, sizeof buffer), 5);

    korr::platform::tcpCloseDescriptor(peer);
}

// A read that waits in itself: it returns the bytes that come during its
// wait, runs out with WSAEWOULDBLOCK when none come, and leaves the other
// reads of a non-blocking socket as they were (no wait).
TEST(TcpSocket, AReadWaitsWithinItsLimit)
{
    TcpListener listener;
    ASSERT_TRUE(listener.listen(0));
    TcpSocket socket;
    ASSERT_TRUE(socket.open());
    ASSERT_TRUE(socket.connect(Ipv4Endpoint{0x7F000001, listener.localPort()}, 2000));
    const int peer = listener.accept(5000);
    ASSERT_GE(peer, 0);
    char buffer[16];

    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(socket.receiveWithin(buffer, sizeof buffer, 50), -1);
    EXPECT_EQ(korr::platform::lastError(), korr::platform::WSAEWOULDBLOCK);
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(40));

    std::thread writer([peer] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        korr::platform::tcpWriteAll(peer, "late", 4);
    });
    EXPECT_EQ(socket.receiveWithin(buffer, sizeof buffer, 30000), 4);
    writer.join();
    EXPECT_EQ(std::string(buffer, 4), "late");

    EXPECT_EQ(socket.receive(buffer, sizeof buffer), -1);
    EXPECT_EQ(korr::platform::lastError(), korr::platform::WSAEWOULDBLOCK);
    EXPECT_EQ(socket.send("ok", 2), 2);
    EXPECT_EQ(korr::platform::tcpReadSome(peer, buffer, sizeof buffer, 5000), 2);

    // The peer's close ends the wait with a read of nothing.
    korr::platform::tcpCloseDescriptor(peer);
    EXPECT_EQ(socket.receiveWithin(buffer, sizeof buffer, 30000), 0);
}

TEST(TcpSocket, RefusedConnection)
{
    TcpListener listener;
    ASSERT_TRUE(listener.listen(0));
    const std::uint16_t port = listener.localPort();
    listener.close();
    TcpSocket socket;
    ASSERT_TRUE(socket.open());
    EXPECT_FALSE(socket.connect(Ipv4Endpoint{0x7F000001, port}));
    EXPECT_EQ(korr::platform::lastError(), korr::platform::WSAECONNREFUSED);
    EXPECT_FALSE(korr::platform::winErrorSystemText(korr::platform::WSAECONNREFUSED).empty());
}

TEST(TcpSocket, ABoundedConnectEndsWithinItsLimit)
{
    TcpListener listener;
    ASSERT_TRUE(listener.listen(0));
    const Ipv4Endpoint to{0x7F000001, listener.localPort()};
    TcpSocket connected;
    ASSERT_TRUE(connected.open());
    ASSERT_TRUE(connected.connect(to, 2000));
    // Left non-blocking.
    char buffer[4];
    EXPECT_EQ(connected.receive(buffer, sizeof buffer), -1);
    EXPECT_EQ(korr::platform::lastError(), korr::platform::WSAEWOULDBLOCK);

    // A listener that accepts nobody stops answering once its queue is
    // full: the connects after that give up with WSAETIMEDOUT.
    std::vector<std::unique_ptr<TcpSocket>> queued;
    bool timedOut = false;
    for (int i = 0; i < 32 && !timedOut; ++i) {
        auto socket = std::make_unique<TcpSocket>();
        ASSERT_TRUE(socket->open());
        if (!socket->connect(to, 200)) {
            EXPECT_EQ(korr::platform::lastError(), korr::platform::WSAETIMEDOUT);
            timedOut = true;
        }
        queued.push_back(std::move(socket));
    }
    if (!timedOut)
        GTEST_SKIP() << "the system queued every connection";
}

TEST(TcpSocket, NamesResolveWithinALimit)
{
    EXPECT_EQ(korr::platform::resolveIPv4Within("10.1.2.3", 0), 0x0A010203u);
    EXPECT_EQ(korr::platform::resolveIPv4Within("localhost", 5000), 0x7F000001u);
    EXPECT_EQ(korr::platform::resolveIPv4Within("no-such-host.invalid", 5000), 0u);
}

} // namespace
