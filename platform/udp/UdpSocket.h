#pragma once
// Stands in for the Winsock datagram calls (socket, bind, sendto, recvfrom,
// WSAPoll, getaddrinfo): one IPv4 UDP socket with waits kept by poll, or by
// the read itself (receiveWithin).
// Failures set the thread's last error to the Winsock code (WSAEADDRINUSE, ...).
#include "platform/hooks/GlobalHook.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korr::platform {

struct Ipv4Endpoint
{
    std::uint32_t address = 0; // host byte order
    std::uint16_t port = 0;
    friend bool operator==(const Ipv4Endpoint&, const Ipv4Endpoint&) = default;
};

// The first IPv4 address of `host`, or 0. "localhost" is 127.0.0.1 even
// where the resolver gives no IPv4 entry for it.
std::uint32_t resolveIPv4(const std::string& host);
// As resolveIPv4, but gives up (0, last error WSAETIMEDOUT) after timeoutMs:
// a dotted address answers at once, a name is looked up on a thread of its
// own that is left to finish alone when the wait ends first.
std::uint32_t resolveIPv4Within(const std::string& host, int timeoutMs);

enum class ReceiveResult
{
    Datagram,
    TimedOut,
    Failed
};

class UdpSocket
{
public:
    UdpSocket() = default;
    ~UdpSocket() { close(); }
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    bool open();
    void close();
    bool isOpen() const { return fd_ >= 0; }
    // Binds to every local address and the port (0: one the system picks).
    bool bind(std::uint16_t port);
    std::uint16_t localPort() const;

    // The bytes sent, or -1.
    long sendTo(const void* data, std::size_t size, const Ipv4Endpoint& to);
    // Takes datagrams from `to` only and sends there with send (the
    // system's connected socket: no look-up of the address per datagram).
    // A refusal the system learns of (nobody listens at `to`) is dropped, so
    // that sends still go out and reads find nothing, as without connect.
    bool connect(const Ipv4Endpoint& to);
    // To the connected peer: the bytes sent, or -1.
    long send(const void* data, std::size_t size);
    // One datagram: its bytes up to `size`, its real length (larger when it
    // did not fit) and its sender. Waits up to timeoutMs for one; 0 makes a
    // single read without a wait.
    ReceiveResult receive(void* buffer, std::size_t size, std::size_t& length, Ipv4Endpoint& from,
                          int timeoutMs);
    // As receive, but the read itself waits (the socket's receive time-out):
    // one call to the system where receive makes three when the datagram is
    // not there yet. Nothing else ends the wait; the time-out is kept by the
    // system's clock ticks, so it may run a few milliseconds long.
    ReceiveResult receiveWithin(void* buffer, std::size_t size, std::size_t& length,
                                Ipv4Endpoint& from, int timeoutMs);
    // Drops every datagram waiting.
    void drain();
    // The descriptor, for waits on several objects (platform/event); -1
    // when closed.
    int descriptor() const { return fd_; }

private:
    // The descriptor blocks (so that receiveWithin can wait in the read);
    // every other call passes MSG_DONTWAIT and never waits there.
    int fd_ = -1;
    bool connected_ = false;
    // The receive time-out set on the descriptor (0: none).
    int receiveTimeoutMs_ = 0;
};

// The plain Winsock calls on a socket handle, for callers that keep the
// handle themselves (korr::Socket). A handle is a descriptor; kInvalidSocket
// when there is none. Each call answers -1 on failure with the thread's last
// error set to the Winsock code.
inline constexpr int kInvalidSocket = -1;

// An IPv4 socket address laid out byte for byte as sockaddr_in (16 bytes):
// port and address in network byte order.
struct SocketAddressIn
{
    std::uint16_t family = 2; // AF_INET
    std::uint16_t port = 0;
    std::uint32_t address = 0;
    std::uint8_t zero[8] = {};
};
static_assert(sizeof(SocketAddressIn) == 16);
SocketAddressIn socketAddress(const Ipv4Endpoint& endpoint);
Ipv4Endpoint endpointOf(const SocketAddressIn& address);

// socket(AF_INET, SOCK_DGRAM, 0): a non-blocking datagram socket.
int udpSocketCreate();
void socketClose(int handle);
// Binds to INADDR_ANY and the port; 0, or -1.
int socketBind(int handle, std::uint16_t port);
// The port the socket is bound to, 0 when unknown.
std::uint16_t socketLocalPort(int handle);
long socketReceiveFrom(int handle, void* buffer, std::size_t size, SocketAddressIn& from);
long socketSendTo(int handle, const void* data, std::size_t size, const SocketAddressIn& to);

// One WSAPOLLFD: event bits in Winsock's values.
struct SocketPollEntry
{
    int handle = kInvalidSocket;
    short events = 0;
    short returnedEvents = 0;
};
inline constexpr short kPollReadNormal = 0x100; // POLLRDNORM
inline constexpr short kPollReadBand = 0x200;   // POLLRDBAND
inline constexpr short kPollError = 0x1;        // POLLERR
inline constexpr short kPollHangUp = 0x2;       // POLLHUP
inline constexpr short kPollInvalid = 0x4;      // POLLNVAL
// WSAPoll: the number of entries with returned events, 0 after the timeout,
// or -1. As WSAPoll, an empty array fails at once with WSAEINVAL.
int socketPoll(SocketPollEntry* entries, std::size_t count, int timeoutMs);
// Tests only: while the switch is on, socketPoll fails with WSAENETDOWN.
// A switch is on while a guard holds its one value (a pointer hook: read in
// one atomic load and never read through, so a thread that checks it may run
// while the test's guard ends).
struct SocketPollFailureSwitch
{};
inline constexpr SocketPollFailureSwitch kFailSocketPolls{};
using SocketPollFailureHook =
    korr::GlobalHook<SocketPollFailureSwitch, const SocketPollFailureSwitch*>;

// What getaddrinfo answers for an IPv4 lookup: its error (a Winsock code,
// WSAHOST_NOT_FOUND and the like; 0 on success) and its entries in order.
struct AddressEntry
{
    bool ipv4 = false;
    int socketType = 0;        // SOCK_DGRAM 2, SOCK_STREAM 1, as Winsock numbers them
    int protocol = 0;          // IPPROTO_UDP 17, ...
    std::uint32_t address = 0; // host byte order
    std::uint16_t port = 0;    // host byte order
};
struct AddressLookup
{
    int error = 0;
    std::vector<AddressEntry> entries;
};
// getaddrinfo with the family AF_INET; `service` may be null.
AddressLookup lookUpIPv4(const char* host, const char* service);

} // namespace korr::platform
