/*
 * Runs IPv4 datagram sockets and name look-ups on the system's calls, with errno translated into
 * Winsock codes. UdpSocket keeps one descriptor, which is opened before it is bound, connected or
 * used, and takes endpoints in host byte order. The functions on a plain handle take
 * SocketAddressIn, whose port and address stay in network byte order. In both, a failed socket
 * call is translated at once, because a later call may overwrite errno. UdpSocket's two receive
 * methods differ in where they wait: one in poll, the other in recvfrom itself.
 */
#include "platform/udp/UdpSocket.h"

#include "platform/errors/WinError.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace korr::platform {
namespace {

// Names the codes that need a Winsock value of their own; every other errno goes through the
// general translation.
std::uint32_t winsockError(int err)
{
    switch (err) {
    case EADDRINUSE:
        return WSAEADDRINUSE;
    case EADDRNOTAVAIL:
        return WSAEADDRNOTAVAIL;
    case EACCES:
        return WSAEACCES;
    case EINVAL:
        return WSAEINVAL;
    case EMSGSIZE:
        return WSAEMSGSIZE;
    case ENETUNREACH:
        return WSAENETUNREACH;
    case EHOSTUNREACH:
        return WSAEHOSTUNREACH;
    case ECONNREFUSED:
        return WSAECONNREFUSED;
    case ENOBUFS:
        return WSAENOBUFS;
    default:
        return winErrorFromErrno(err);
    }
}

void setSocketError()
{
    setLastError(winsockError(errno));
}

sockaddr_in socketAddress(std::uint32_t address, std::uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(address);
    a.sin_port = htons(port);
    return a;
}

// One recvfrom: on a datagram, its real length (MSG_TRUNC) and its sender.
ssize_t receiveDatagram(int fd, void* buffer, std::size_t size, int flags, std::size_t& length,
                        Ipv4Endpoint& from)
{
    sockaddr_in a{};
    socklen_t alen = sizeof a;
    const ssize_t n =
        ::recvfrom(fd, buffer, size, MSG_TRUNC | flags, reinterpret_cast<sockaddr*>(&a), &alen);
    // With MSG_TRUNC a 1500-byte datagram read into 512 bytes gives a length of 1500 with 512
    // bytes stored, so a caller can tell a cut datagram by a length above its buffer size. On
    // failure length and from stay unchanged.
    if (n >= 0) {
        length = static_cast<std::size_t>(n);
        from.address = ntohl(a.sin_addr.s_addr);
        from.port = ntohs(a.sin_port);
    }
    return n;
}

} // namespace

// Returns the first IPv4 address in host byte order, or 0 when the look-up finds none.
std::uint32_t resolveIPv4(const std::string& host)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* list = nullptr;
    std::uint32_t address = 0;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &list) == 0) {
        for (addrinfo* a = list; a; a = a->ai_next)
            if (a->ai_family == AF_INET && a->ai_addr) {
                address = ntohl(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
                break;
            }
        ::freeaddrinfo(list);
    }
    if (address == 0 && host == "localhost")
        address = 0x7F000001;
    return address;
}

std::uint32_t resolveIPv4Within(const std::string& host, int timeoutMs)
{
    in_addr numeric{};
    if (::inet_pton(AF_INET, host.c_str(), &numeric) == 1)
        return ntohl(numeric.s_addr);
    // A negative timeout means no limit, so the look-up can run on the calling thread.
    if (timeoutMs < 0)
        return resolveIPv4(host);
    // The system's resolver cannot be interrupted: it runs on a thread of
    // its own, which outlives an abandoned wait and drops its answer.
    struct Lookup
    {
        std::mutex lock;
        std::condition_variable done;
        bool finished = false;
        std::uint32_t address = 0;
    };
    // The caller and the helper thread share ownership, so the state lives until the later of the
    // two lets go. The host is captured by value for the same reason.
    auto lookup = std::make_shared<Lookup>();
    try {
        std::thread([lookup, host] {
            // Resolved before the lock is taken: wait_for must get the lock back to return, and a
            // resolver running under it would hold the caller past its timeout.
            const std::uint32_t address = resolveIPv4(host);
            std::lock_guard guard(lookup->lock);
            lookup->address = address;
            lookup->finished = true;
            lookup->done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        // Without a helper thread the look-up runs here, for as long as the resolver takes.
        return resolveIPv4(host);
    }
    std::unique_lock guard(lookup->lock);
    // The predicate covers an answer that came before the wait began as well as a wake-up without
    // one.
    if (!lookup->done.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                               [&] { return lookup->finished; })) {
        setLastError(WSAETIMEDOUT);
        return 0;
    }
    return lookup->address;
}

bool UdpSocket::open()
{
    // Opening again replaces the old socket. The timeout and connection state below belong to a
    // descriptor, so they start afresh with the new one.
    close();
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    receiveTimeoutMs_ = 0;
    connected_ = false;
    if (fd_ < 0) {
        setSocketError();
        return false;
    }
    return true;
}

void UdpSocket::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    // Marks the socket closed, so a second close does nothing and cannot hit a descriptor number
    // that has since been reused.
    fd_ = -1;
}

// Port 0 lets the kernel pick a free port, which localPort then reports.
bool UdpSocket::bind(std::uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = htons(port);
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        setSocketError();
        return false;
    }
    return true;
}

std::uint16_t UdpSocket::localPort() const
{
    sockaddr_in a{};
    socklen_t length = sizeof a;
    if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length) != 0)
        return 0;
    return ntohs(a.sin_port);
}

long UdpSocket::sendTo(const void* data, std::size_t size, const Ipv4Endpoint& to)
{
    const sockaddr_in a = socketAddress(to.address, to.port);
    // MSG_DONTWAIT makes a full send buffer an error instead of a wait.
    const ssize_t n =
        ::sendto(fd_, data, size, MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    if (n < 0) {
        setSocketError();
        return -1;
    }
    return static_cast<long>(n);
}

bool UdpSocket::connect(const Ipv4Endpoint& to)
{
    const sockaddr_in a = socketAddress(to.address, to.port);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        setSocketError();
        return false;
    }
    // Connecting a datagram socket sends nothing; it fixes the peer and lets the kernel report
    // that peer's refusals as ECONNREFUSED. The flag tells send and the receive methods to expect
    // them.
    connected_ = true;
    return true;
}

long UdpSocket::send(const void* data, std::size_t size)
{
    ssize_t n = ::send(fd_, data, size, MSG_DONTWAIT);
    // A refusal learnt from an earlier datagram comes back once, from the
    // next call: this datagram still goes.
    if (n < 0 && errno == ECONNREFUSED && connected_)
        n = ::send(fd_, data, size, MSG_DONTWAIT);
    if (n < 0) {
        setSocketError();
        return -1;
    }
    return static_cast<long>(n);
}

// Tries to read first and polls only when nothing is there, so a waiting datagram costs one call.
// A timeout of 0 never waits; a negative one makes poll wait without limit.
ReceiveResult UdpSocket::receive(void* buffer, std::size_t size, std::size_t& length,
                                 Ipv4Endpoint& from, int timeoutMs)
{
    if (fd_ < 0) {
        setLastError(ERROR_INVALID_HANDLE);
        return ReceiveResult::Failed;
    }
    for (;;) {
        if (receiveDatagram(fd_, buffer, size, MSG_DONTWAIT, length, from) >= 0)
            return ReceiveResult::Datagram;
        // A refusal learnt by a connected socket counts as nothing read.
        const bool refused = errno == ECONNREFUSED && connected_;
        if (errno != EAGAIN && errno != EINTR && !refused) {
            setSocketError();
            return ReceiveResult::Failed;
        }
        // Neither case says whether a datagram waits, so the read is tried again with the timeout
        // untouched.
        if (errno == EINTR || refused)
            continue;
        if (timeoutMs == 0)
            return ReceiveResult::TimedOut; // nothing there, and no wait asked
        pollfd p{fd_, POLLIN, 0};
        int r;
        do
            r = ::poll(&p, 1, timeoutMs);
        while (r < 0 && errno == EINTR);
        if (r == 0)
            return ReceiveResult::TimedOut;
        if (r < 0) {
            setSocketError();
            return ReceiveResult::Failed;
        }
        // Readiness may prove empty, for instance when the kernel drops a datagram with a bad
        // checksum; the next pass then ends as TimedOut.
        timeoutMs = 0; // readable now: one more try, no second wait
    }
}

// Waits inside recvfrom through the socket's receive timeout, which saves the poll call that
// receive makes.
ReceiveResult UdpSocket::receiveWithin(void* buffer, std::size_t size, std::size_t& length,
                                       Ipv4Endpoint& from, int timeoutMs)
{
    if (fd_ < 0) {
        setLastError(ERROR_INVALID_HANDLE);
        return ReceiveResult::Failed;
    }
    if (timeoutMs <= 0)
        return receive(buffer, size, length, from, 0);
    // The option stays set on the socket, so repeated calls with the same timeout skip setsockopt.
    // The remembered value changes only after the call succeeds, so a failure is tried again next
    // time.
    if (timeoutMs != receiveTimeoutMs_) {
        // 1500 ms becomes 1 second and 500000 microseconds. A zero limit would mean waiting for
        // ever, which is why timeouts of 0 and below went to receive above.
        const timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        if (::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0) {
            setSocketError();
            return ReceiveResult::Failed;
        }
        receiveTimeoutMs_ = timeoutMs;
    }
    // Without MSG_DONTWAIT this blocks, and an expired limit shows as EAGAIN.
    if (receiveDatagram(fd_, buffer, size, 0, length, from) >= 0)
        return ReceiveResult::Datagram;
    // A signal counts as the end of the wait: the caller keeps its own
    // deadline.
    if (errno == EAGAIN || errno == EINTR || (errno == ECONNREFUSED && connected_))
        return ReceiveResult::TimedOut;
    setSocketError();
    return ReceiveResult::Failed;
}

void UdpSocket::drain()
{
    char scratch[1024];
    // Each call removes one whole datagram, even one longer than the scratch buffer. An empty
    // datagram returns 0 and must not end the loop.
    while (fd_ >= 0 && ::recv(fd_, scratch, sizeof scratch, MSG_DONTWAIT) >= 0) {
    }
}

} // namespace korr::platform

namespace korr::platform {
namespace {

static_assert(sizeof(sockaddr_in) == sizeof(SocketAddressIn));

// The port and address are already in network byte order, so they are copied without htons or
// htonl.
sockaddr_in toSockaddr(const SocketAddressIn& a)
{
    sockaddr_in s{};
    s.sin_family = AF_INET;
    s.sin_port = a.port;
    s.sin_addr.s_addr = a.address;
    return s;
}

// Translates getaddrinfo's own codes, which are not errno values. For EAI_SYSTEM the cause is in
// errno, so this has to run directly after the failed look-up.
int winsockLookupError(int eai)
{
    switch (eai) {
    case EAI_NONAME:
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
    case EAI_ADDRFAMILY:
        return WSAHOST_NOT_FOUND;
    case EAI_AGAIN:
        return WSATRY_AGAIN;
    case EAI_FAIL:
        return WSANO_RECOVERY;
    case EAI_MEMORY:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EAI_SYSTEM:
        return static_cast<int>(winsockError(errno));
    default:
        return WSAEINVAL;
    }
}

} // namespace

SocketAddressIn socketAddress(const Ipv4Endpoint& endpoint)
{
    SocketAddressIn a;
    a.port = htons(endpoint.port);
    a.address = htonl(endpoint.address);
    return a;
}

Ipv4Endpoint endpointOf(const SocketAddressIn& address)
{
    return {ntohl(address.address), ntohs(address.port)};
}

int udpSocketCreate()
{
    // The handle is non-blocking, so reads and sends on it return at once; socketPoll does the
    // waiting.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        setSocketError();
    return fd < 0 ? kInvalidSocket : fd;
}

void socketClose(int handle)
{
    if (handle >= 0)
        ::close(handle);
}

int socketBind(int handle, std::uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = htons(port);
    if (::bind(handle, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        setSocketError();
        return -1;
    }
    return 0;
}

std::uint16_t socketLocalPort(int handle)
{
    sockaddr_in a{};
    socklen_t length = sizeof a;
    if (handle < 0 || ::getsockname(handle, reinterpret_cast<sockaddr*>(&a), &length) != 0)
        return 0;
    return ntohs(a.sin_port);
}

// Returns the bytes stored, not the datagram's real length: 1500 bytes read into 512 give 512. The
// sender is written only on success.
long socketReceiveFrom(int handle, void* buffer, std::size_t size, SocketAddressIn& from)
{
    sockaddr_in a{};
    socklen_t length = sizeof a;
    ssize_t n;
    do
        n = ::recvfrom(handle, buffer, size, 0, reinterpret_cast<sockaddr*>(&a), &length);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        setSocketError();
        return -1;
    }
    from = SocketAddressIn{};
    from.port = a.sin_port;
    from.address = a.sin_addr.s_addr;
    return static_cast<long>(n);
}

long socketSendTo(int handle, const void* data, std::size_t size, const SocketAddressIn& to)
{
    const sockaddr_in a = toSockaddr(to);
    const ssize_t n =
        ::sendto(handle, data, size, 0, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    if (n < 0) {
        setSocketError();
        return -1;
    }
    return static_cast<long>(n);
}

// Returns how many entries have events, 0 when the time ran out, or -1 with the last error set.
int socketPoll(SocketPollEntry* entries, std::size_t count, int timeoutMs)
{
    if (SocketPollFailureHook::get()) {
        setLastError(WSAENETDOWN);
        return -1;
    }
    if (count == 0 || !entries) {
        setLastError(WSAEINVAL);
        return -1;
    }
    std::vector<pollfd> fds(count);
    for (std::size_t i = 0; i < count; ++i) {
        fds[i].fd = entries[i].handle;
        fds[i].events = 0;
        if (entries[i].events & kPollReadNormal)
            fds[i].events |= POLLIN | POLLRDNORM;
        if (entries[i].events & kPollReadBand)
            fds[i].events |= POLLRDBAND;
        // Cleared before the poll, so no result of an earlier call remains if poll fails.
        entries[i].returnedEvents = 0;
    }
    int r;
    do
        r = ::poll(fds.data(), fds.size(), timeoutMs);
    while (r < 0 && errno == EINTR);
    if (r < 0) {
        setSocketError();
        return -1;
    }
    for (std::size_t i = 0; i < count; ++i) {
        short out = 0;
        if (fds[i].revents & (POLLIN | POLLRDNORM))
            out |= kPollReadNormal;
        if (fds[i].revents & POLLRDBAND)
            out |= kPollReadBand;
        // poll reports errors, hang-ups and invalid handles unasked, so these can appear for an
        // entry whose events are 0.
        if (fds[i].revents & POLLERR)
            out |= kPollError;
        if (fds[i].revents & POLLHUP)
            out |= kPollHangUp;
        if (fds[i].revents & POLLNVAL)
            out |= kPollInvalid;
        entries[i].returnedEvents = out;
    }
    return r;
}

AddressLookup lookUpIPv4(const char* host, const char* service)
{
    AddressLookup result;
    addrinfo hints{};
    // With no socket type in the hints, one address can come back several times, once for each
    // type; socketType and protocol tell the entries apart.
    hints.ai_family = AF_INET;
    addrinfo* list = nullptr;
    const int r = ::getaddrinfo(host, service, &hints, &list);
    if (r != 0) {
        result.error = winsockLookupError(r);
        return result;
    }
    for (addrinfo* a = list; a; a = a->ai_next) {
        AddressEntry entry;
        // The length is checked before the cast below reads the address. An entry that fails stays
        // in the list with ipv4 false.
        entry.ipv4 = a->ai_family == AF_INET && a->ai_addr && a->ai_addrlen >= sizeof(sockaddr_in);
        entry.socketType = a->ai_socktype;
        entry.protocol = a->ai_protocol;
        if (entry.ipv4) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
            entry.address = ntohl(in->sin_addr.s_addr);
            entry.port = ntohs(in->sin_port);
        }
        result.entries.push_back(entry);
    }
    ::freeaddrinfo(list);
    return result;
}

} // namespace korr::platform
