#include "core/ports/Socket.h"
#include "core/ports/CanPort.h"
#include "core/ports/SocketAddress.h"
#include "core/ports/SocketPollSet.h"

#include "core/foundation/base/Logger.h"
#include "core/foundation/base/WinApiException.h"
#include "platform/errors/WinError.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using korr::Socket;
using korr::SocketPollSet;
using korr::SocketResult;
namespace platform = korr::platform;

namespace {

constexpr int kSockDgram = 2;
constexpr int kSockStream = 1;
constexpr int kUdp = 17;
constexpr int kTcp = 6;

platform::SocketAddressIn loopback(std::uint16_t port)
{
    return platform::socketAddress({0x7F000001, port});
}

// A bound socket on a port the system picked.
struct BoundSocket
{
    SocketPollSet set;
    Socket socket{&set};
    std::uint16_t port = 0;

    BoundSocket()
    {
        EXPECT_EQ(socket.openUdp(), (SocketResult{0, 0}));
        EXPECT_EQ(socket.bind(0), (SocketResult{0, 0}));
        port = platform::socketLocalPort(socket.handle());
    }
};

void sendDatagrams(std::uint16_t port, int count)
{
    SocketPollSet set;
    Socket sender(&set);
    ASSERT_EQ(sender.openUdp().value, 0);
    const auto to = loopback(port);
    for (int i = 0; i < count; ++i) {
        const std::string text = "datagram " + std::to_string(i);
        ASSERT_EQ(sender.sendTo(text.data(), int(text.size()), &to).value, int(text.size()));
    }
}

class PollFailure
{
public:
    std::vector<int> pauses;

private:
    const platform::SocketPollFailureHook::Scope failPolls_{&platform::kFailSocketPolls};
    SocketPollSet::FailurePauseHook::Scope pause_{[this](int ms) { pauses.push_back(ms); }};
};

class CapturedLog
{
public:
    CapturedLog()
    {
        struct Policy : korr::logging::LoggerPolicy
        {
            explicit Policy(std::vector<std::string>& lines) : lines(lines) {}
            void write(const std::string& line) override { lines.push_back(line); }
            void flush() override {}
            std::vector<std::string>& lines;
        };
        logger.emplace(std::make_unique<korr::logging::Logger>(std::make_unique<Policy>(lines)));
    }
    std::string all() const
    {
        std::string text;
        for (const auto& l : lines)
            text += l;
        return text;
    }
    std::vector<std::string> lines;
    std::optional<korr::logging::ScopedGlobalLogger> logger;
};

} // namespace

TEST(DecodeCanIdWord, KindFromBits30And29IdFromLow29Bits)
{
    const struct
    {
        std::uint32_t word;
        std::uint32_t id;
        korr::CanMsgType kind;
    } cases[] = {
        {0x000007E8, 0x7E8, korr::CanMsgStandard},
        {0x20000000 | 0x18DAF110, 0x18DAF110, korr::CanMsgExtended},
        {0x40000123, 0x123, korr::CanMsgRemote},
        {0x60000123, 0x123, korr::CanMsgRemote},        // bit 30 wins over bit 29
        {0x9FFFFFFF, 0x1FFFFFFF, korr::CanMsgStandard}, // bit 31 is no kind
        {0xFFFFFFFF, 0x1FFFFFFF, korr::CanMsgRemote},   // all ones is not "no identifier" here
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        const korr::DecodedCanId d = korr::decodeCanIdWord(c.word);
        EXPECT_EQ(d.id, c.id);
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_EQ(d.spare16, 0);
        EXPECT_EQ(d.spare32a, 0u);
        EXPECT_EQ(d.spare32b, 0u);
    }
}

TEST(Socket, SendAndReceiveOnLoopbackKeepTheSender)
{
    BoundSocket receiver;
    BoundSocket sender;
    const auto to = loopback(receiver.port);
    EXPECT_EQ(sender.socket.sendTo("hello", 5, &to), (SocketResult{5, 0}));

    ASSERT_TRUE(receiver.set.poll(5000));
    EXPECT_TRUE(receiver.socket.isReadable());
    EXPECT_TRUE(receiver.socket.wasPolled());
    char buffer[16] = {};
    EXPECT_EQ(receiver.socket.receive(buffer, sizeof buffer), (SocketResult{5, 0}));
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_FALSE(receiver.socket.isReadable());
    EXPECT_FALSE(receiver.socket.wasPolled());
    EXPECT_EQ(platform::endpointOf(receiver.socket.sender()),
              (platform::Ipv4Endpoint{0x7F000001, sender.port}));

    // Nothing left: the non-blocking read fails with the Winsock code.
    EXPECT_EQ(receiver.socket.receive(buffer, sizeof buffer),
              (SocketResult{-1, int(platform::WSAEWOULDBLOCK)}));
}

TEST(Socket, FailuresAnswerTheWinsockCode)
{
    BoundSocket first;
    SocketPollSet set;
    Socket second(&set);
    ASSERT_EQ(second.openUdp().value, 0);
    EXPECT_EQ(second.bind(first.port), (SocketResult{-1, int(platform::WSAEADDRINUSE)}));

    Socket closed(&set);
    char buffer[4];
    EXPECT_EQ(closed.receive(buffer, sizeof buffer).value, -1);
    EXPECT_NE(closed.receive(buffer, sizeof buffer).error, 0);
    EXPECT_EQ(closed.sendTo("x", 1, nullptr).value, -1);
}

TEST(Socket, DrainDropsEveryQueuedDatagram)
{
    BoundSocket receiver;
    sendDatagrams(receiver.port, 3);
    ASSERT_TRUE(receiver.set.poll(5000)); // all three were sent before

    EXPECT_FALSE(receiver.socket.drain());
    EXPECT_FALSE(receiver.socket.isReadable());
    char buffer[32];
    EXPECT_EQ(receiver.socket.receive(buffer, sizeof buffer).error, int(platform::WSAEWOULDBLOCK));
}

TEST(Socket, JoinsItsPollSetOnceAndLeavesItWhenClosed)
{
    SocketPollSet set;
    Socket a(&set);
    Socket b(&set);
    EXPECT_TRUE(set.sockets().empty());

    ASSERT_EQ(a.openUdp().value, 0);
    ASSERT_EQ(a.openUdp().value, 0); // reopening closes first: still one entry
    ASSERT_EQ(b.openUdp().value, 0);
    EXPECT_EQ(set.sockets(), (std::vector<Socket*>{&a, &b}));

    const int handle = platform::udpSocketCreate();
    ASSERT_NE(handle, platform::kInvalidSocket);
    a.attach(handle);
    EXPECT_EQ(a.handle(), handle);
    EXPECT_EQ(set.sockets(), (std::vector<Socket*>{&b, &a}));

    a.close();
    a.close(); // harmless
    EXPECT_FALSE(a.isOpen());
    EXPECT_EQ(set.sockets(), (std::vector<Socket*>{&b}));

    set.add(&b);
    EXPECT_EQ(set.sockets().size(), 1u);

    a.attach(platform::kInvalidSocket); // no handle: not a member
    EXPECT_EQ(set.sockets(), (std::vector<Socket*>{&b}));
    {
        Socket c(&set);
        c.openUdp();
    }
    EXPECT_EQ(set.sockets(), (std::vector<Socket*>{&b})); // a destroyed socket leaves
}

TEST(Socket, AttachingTheHandleItHoldsKeepsItOpen)
{
    BoundSocket receiver;
    const int handle = receiver.socket.handle();
    receiver.socket.attach(handle);
    EXPECT_EQ(receiver.socket.handle(), handle);
    EXPECT_EQ(receiver.set.sockets(), (std::vector<Socket*>{&receiver.socket}));

    // Still the bound socket: a datagram sent to its port arrives.
    sendDatagrams(receiver.port, 1);
    ASSERT_TRUE(receiver.set.poll(5000));
    EXPECT_TRUE(receiver.socket.isReadable());
    char buffer[32];
    EXPECT_EQ(receiver.socket.receive(buffer, sizeof buffer), (SocketResult{10, 0}));
}

TEST(SocketPollSet, FailedPollPausesAndMarksNothingReadable)
{
    BoundSocket receiver;
    sendDatagrams(receiver.port, 1);
    ASSERT_TRUE(receiver.set.poll(5000));
    ASSERT_TRUE(receiver.socket.isReadable());

    PollFailure failure;
    EXPECT_FALSE(receiver.set.poll(0));
    EXPECT_EQ(failure.pauses, (std::vector<int>{10}));
    EXPECT_FALSE(receiver.socket.isReadable());
    EXPECT_TRUE(receiver.socket.wasPolled());
}

TEST(SocketPollSet, EmptySetFailsLikeWinsockAndPauses)
{
    std::vector<int> pauses;
    {
        const SocketPollSet::FailurePauseHook::Scope pause([&](int ms) { pauses.push_back(ms); });
        SocketPollSet set;
        EXPECT_FALSE(set.poll(1000));
    }
    EXPECT_EQ(pauses, (std::vector<int>{10}));
}

TEST(ResolveIPv4, ChoosesAddressAndPortFromTheLookup)
{
    const platform::AddressEntry v6{false, kSockDgram, kUdp, 0, 0};
    const platform::AddressEntry tcp{true, kSockStream, kTcp, 0x0A000001, 80};
    const platform::AddressEntry udp{true, kSockDgram, kUdp, 0x0A000002, 81};
    const struct
    {
        const char* name;
        platform::AddressLookup lookup;
        const char* host;
        const char* service;
        korr::ResolvedIPv4 expected;
    } cases[] = {
        {"localhost without an IPv4 entry", {0, {v6}}, "localhost", nullptr, {0x7F000001, 0}},
        {"localhost when the lookup failed", {11001, {}}, "localhost", nullptr, {0x7F000001, 0}},
        {"a name that starts with localhost", {0, {v6}}, "localhostX", nullptr, {0, 0}},
        {"no service: the first IPv4 entry's port",
         {0, {v6, tcp, udp}},
         "h",
         nullptr,
         {0x0A000001, 80}},
        {"a service: the entry of the socket type", {0, {tcp, udp}}, "h", "81", {0x0A000001, 81}},
        {"a failed lookup", {11001, {}}, "h", nullptr, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(korr::pickIPv4(c.lookup, c.host, c.service, kSockDgram, kUdp), c.expected);
    }
}

TEST(ResolveIPv4, FailureGoesToTheLog)
{
    CapturedLog log;
    EXPECT_EQ(korr::pickIPv4({11001, {}}, "nowhere", nullptr, kSockDgram, kUdp).address, 0u);
    EXPECT_NE(log.all().find("<Error> :getaddrinfo failed with error: 11001"), std::string::npos)
        << log.all();
}

TEST(ResolveIPv4, SystemResolverOnLoopback)
{
    EXPECT_EQ(korr::resolveIPv4("127.0.0.1", "5000", kSockDgram, kUdp),
              (korr::ResolvedIPv4{0x7F000001, 5000}));
    EXPECT_EQ(korr::resolveIPv4("localhost", nullptr, kSockDgram, kUdp).address, 0x7F000001u);
    // Not a name the resolver knows, and no fallback for it.
    CapturedLog log;
    EXPECT_EQ(korr::resolveIPv4("localhostX.invalid", nullptr, kSockDgram, kUdp).address, 0u);
    EXPECT_NE(log.all().find("getaddrinfo failed with error: "), std::string::npos);
}

TEST(SocketErrorText, CodeThenSystemText)
{
    for (int code : {int(platform::WSAEADDRINUSE), int(platform::WSAHOST_NOT_FOUND), 12345}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(korr::socketErrorText(code),
                  "error " + std::to_string(code) + ": " +
                      korr::winErrorText(std::uint32_t(code)).toUtf8());
    }
    EXPECT_EQ(korr::socketErrorText(11001), "error 11001: No such host is known.");
}
