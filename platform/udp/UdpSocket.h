#pragma once
// Stands in for the Winsock datagram calls (socket, bind, sendto, recvfrom,
// WSAPoll, getaddrinfo): one IPv4 UDP socket with waits kept by poll.
// Failures set the thread's last error to the Winsock code (WSAEADDRINUSE, ...).
#include <cstddef>
#include <cstdint>
#include <string>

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
    // One datagram: its bytes up to `size`, its real length (larger when it
    // did not fit) and its sender. Waits up to timeoutMs for one; 0 makes a
    // single read without a wait.
    ReceiveResult receive(void* buffer, std::size_t size, std::size_t& length, Ipv4Endpoint& from,
                          int timeoutMs);
    // Drops every datagram waiting.
    void drain();
    // The descriptor, for waits on several objects (platform/event); -1
    // when closed.
    int descriptor() const { return fd_; }

private:
    int fd_ = -1;
};

} // namespace korr::platform
