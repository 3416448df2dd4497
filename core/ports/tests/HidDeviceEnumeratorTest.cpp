/*
 * Checks which devices the HID enumerator visits, and in what order, by collecting the paths of a
 * whole pass over a fake backend.
 */
#include "core/ports/HidDeviceEnumerator.h"

#include "platform/hid/testsupport/FakeBackend.h"

#include <gtest/gtest.h>

using korr::platform::hid::fake::FakeBackend;
using korr::platform::hid::fake::plainDescriptor;

namespace {

// Also checks both ends of the pass: the path is null before the first next and after the last,
// and next stays false once it has ended.
std::vector<std::wstring> walk(korr::HidDeviceEnumerator e)
{
    std::vector<std::wstring> paths;
    EXPECT_EQ(e.devicePath(), nullptr);
    while (e.next())
        paths.push_back(e.devicePath());
    EXPECT_EQ(e.devicePath(), nullptr);
    EXPECT_FALSE(e.next());
    return paths;
}

} // namespace

TEST(HidDeviceEnumerator, MatchesVendorAndProductInListOrder)
{
    FakeBackend fake;
    fake.add("/dev/hidraw0", 0x1234, 6, plainDescriptor(8, 8));
    fake.add("/dev/hidraw1", 0x4321, 6, plainDescriptor(8, 8));
    fake.add("/dev/hidraw2", 0x1234, 7, plainDescriptor(8, 8));
    fake.add("/dev/hidraw3", 0x1234, 6, plainDescriptor(8, 8));

    EXPECT_EQ(walk({0x1234, 6}), (std::vector<std::wstring>{L"/dev/hidraw0", L"/dev/hidraw3"}));
    // A product id of -1 matches any product, so hidraw2 with product 7 joins the list; the vendor
    // still has to match.
    EXPECT_EQ(walk({0x1234, -1}),
              (std::vector<std::wstring>{L"/dev/hidraw0", L"/dev/hidraw2", L"/dev/hidraw3"}));
    EXPECT_TRUE(walk({0x9999, -1}).empty());
}
