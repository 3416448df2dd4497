// The choice of the local IPv4 address among the adapters.
#include "platform/netif/NetworkAdapters.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <deque>
#include <string>

namespace {

// An adapter list built in the test, linked in the order added.
class Adapters
{
public:
    Adapters& add(const char* name, unsigned flags, const char* ipv4)
    {
        Entry& e = entries_.emplace_back();
        e.name = name;
        e.node.ifa_name = e.name.data();
        e.node.ifa_flags = flags;
        if (ipv4) {
            e.in.sin_family = AF_INET;
            inet_pton(AF_INET, ipv4, &e.in.sin_addr);
            e.node.ifa_addr = reinterpret_cast<sockaddr*>(&e.in);
        } else {
            e.in6.sin6_family = AF_INET6;
            e.node.ifa_addr = reinterpret_cast<sockaddr*>(&e.in6);
        }
        if (entries_.size() > 1)
            entries_[entries_.size() - 2].node.ifa_next = &e.node;
        return *this;
    }
    const ifaddrs* list() const { return entries_.empty() ? nullptr : &entries_.front().node; }

private:
    struct Entry
    {
        std::string name;
        ifaddrs node{};
        sockaddr_in in{};
        sockaddr_in6 in6{};
    };
    std::deque<Entry> entries_;
};

std::string chosen(const Adapters& adapters)
{
    std::uint32_t address = 0;
    if (!korr::platform::firstIPv4Address(adapters.list(), address))
        return "none";
    char text[INET_ADDRSTRLEN] = {};
    in_addr in{};
    in.s_addr = address;
    inet_ntop(AF_INET, &in, text, sizeof text);
    return text;
}

constexpr unsigned kUp = IFF_UP | IFF_RUNNING;

TEST(NetworkAdapters, FirstAdapterUpWithAnIPv4Address)
{
    EXPECT_EQ(chosen(Adapters()), "none");
    EXPECT_EQ(chosen(Adapters()
                         .add("lo", kUp | IFF_LOOPBACK, "127.0.0.1")
                         .add("eth0", IFF_UP, "10.0.0.1") // no carrier
                         .add("eth1", 0, "10.0.0.2")
                         .add("wlan0", kUp, nullptr) // IPv6 only
                         .add("wlan0", kUp, "192.168.1.20")
                         .add("eth2", kUp, "192.168.2.1")),
              "192.168.1.20");
    // With no adapter up the caller keeps its loopback default.
    EXPECT_EQ(
        chosen(Adapters().add("lo", kUp | IFF_LOOPBACK, "127.0.0.1").add("eth0", 0, "10.1.1.1")),
        "none");
}

TEST(NetworkAdapters, AddressInNetworkByteOrder)
{
    std::uint32_t address = 0;
    ASSERT_TRUE(
        korr::platform::firstIPv4Address(Adapters().add("e", kUp, "1.2.3.4").list(), address));
    EXPECT_EQ(ntohl(address), 0x01020304u);
    // The machine's own list answers without failing, whatever it holds.
    std::uint32_t local = 0;
    if (korr::platform::localIPv4Address(local))
        EXPECT_NE(ntohl(local) >> 24, 127u);
}

} // namespace
