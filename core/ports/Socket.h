#pragma once
// A datagram socket of the CAN-over-UDP port and the XCP transports: opens,
// binds, sends and receives IPv4 datagrams, and belongs to a poll set that
// waits on several sockets at once. Every call answers a SocketResult
// {value, Winsock error}; nothing throws. One thread at a time: the owning
// port serialises its calls, and those of the sockets of its poll set.
#include "platform/udp/UdpSocket.h"

#include <cstdint>

namespace korr {

class SocketPollSet;

struct SocketResult
{
    int value = 0; // a byte count, 0 or -1
    int error = 0; // the Winsock error code, 0 on success
    friend bool operator==(const SocketResult&, const SocketResult&) = default;
};

class Socket
{
public:
    static constexpr std::uint32_t kReadable = 0x1;
    static constexpr std::uint32_t kPolled = 0x2;

    // The socket joins `pollSet` (which must outlive it) when it gets a handle.
    explicit Socket(SocketPollSet* pollSet) : pollSet_(pollSet) {}
    ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // Closes an open socket first; {-1, error} when no socket can be made.
    SocketResult openUdp();
    // Closes the current handle and keeps the given one (joining the poll
    // set unless it is kInvalidSocket); the handle it holds already stays
    // open.
    void attach(int handle);
    // Leaves the poll set and closes the handle; harmless when closed.
    void close();
    // Binds to every local address and the port.
    SocketResult bind(unsigned short port);
    // One datagram into the buffer; the sender is kept (sender()). Clears
    // the readable and polled flags first.
    SocketResult receive(char* buffer, int size);
    SocketResult sendTo(const char* data, int length, const platform::SocketAddressIn* to);
    // Reads and drops every datagram the poll set reports waiting; the last
    // poll's answer.
    bool drain();

    bool isOpen() const { return handle_ != platform::kInvalidSocket; }
    int handle() const { return handle_; }
    bool isReadable() const { return (flags_ & kReadable) != 0; }
    bool wasPolled() const { return (flags_ & kPolled) != 0; }
    const platform::SocketAddressIn& sender() const { return sender_; }
    SocketPollSet* pollSet() const { return pollSet_; }

private:
    friend class SocketPollSet;

    SocketPollSet* pollSet_ = nullptr;
    int handle_ = platform::kInvalidSocket;
    std::uint32_t flags_ = 0;
    platform::SocketAddressIn sender_;
};

} // namespace korr
