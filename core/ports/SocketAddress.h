#pragma once
// IPv4 address resolution and error texts of the datagram sockets.
// Resolution never throws: a failure writes "getaddrinfo failed with error: "
// and the Winsock code to the program log (when there is one) and answers
// address 0.
#include "platform/udp/UdpSocket.h"

#include <cstdint>
#include <string>

namespace korr {

struct ResolvedIPv4
{
    std::uint32_t address = 0; // host byte order; 0 when not resolved
    std::uint16_t port = 0;    // host byte order
    friend bool operator==(const ResolvedIPv4&, const ResolvedIPv4&) = default;
};

// The first IPv4 entry's address; the port of the first entry when no
// service was asked, else of the first entry whose socket type or protocol
// is the one given. "localhost" (exactly) gives 127.0.0.1 when no IPv4
// address came.
ResolvedIPv4 resolveIPv4(const char* host, const char* service, int socketType, int protocol);
// The same choice over a lookup's answer (logging its error).
ResolvedIPv4 pickIPv4(const platform::AddressLookup& lookup, const char* host, const char* service,
                      int socketType, int protocol);

// "error N: " and the system's text for the code, as UTF-8.
std::string socketErrorText(int code);

} // namespace korr
