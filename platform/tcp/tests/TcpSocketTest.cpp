#include "platform/tcp/TcpSocket.h"
#include "platform/errors/WinError.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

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
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!socket.readable() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(socket.receive(buffer, sizeof buffer), 5);

    korr::platform::tcpCloseDescriptor(peer);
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

} // namespace
