#include "platform/netif/NetworkAdapters.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace korr::platform {

bool firstIPv4Address(const ifaddrs* adapters, std::uint32_t& address)
{
    constexpr unsigned kUp = IFF_UP | IFF_RUNNING;
    for (const ifaddrs* a = adapters; a; a = a->ifa_next) {
        if ((a->ifa_flags & kUp) != kUp || (a->ifa_flags & IFF_LOOPBACK))
            continue;
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET)
            continue;
        address = reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr;
        return true;
    }
    return false;
}

bool localIPv4Address(std::uint32_t& address)
{
    ifaddrs* adapters = nullptr;
    if (getifaddrs(&adapters) != 0)
        return false;
    const bool found = firstIPv4Address(adapters, address);
    freeifaddrs(adapters);
    return found;
}

} // namespace korr::platform
