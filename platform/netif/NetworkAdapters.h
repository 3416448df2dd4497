#pragma once
// Stands in for the adapter query (GetAdaptersAddresses) where a program
// needs the address its peers on the network reach it under.
#include <cstdint>

struct ifaddrs;

namespace korr::platform {

// The IPv4 address, in network byte order, of the first network adapter that
// is up and running and has an IPv4 address; loopback adapters do not count.
// False when there is none or the query fails (callers then use 127.0.0.1).
bool localIPv4Address(std::uint32_t& address);

// The same choice over an adapter list as getifaddrs gives it.
bool firstIPv4Address(const ifaddrs* adapters, std::uint32_t& address);

} // namespace korr::platform
