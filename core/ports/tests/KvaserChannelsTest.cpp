#include "core/ports/KvaserChannels.h"

#include "platform/kvaser/CanLib.h"

#include <gtest/gtest.h>

namespace kv = korr::platform::kvaser;

namespace {

// What the fake library reports.
int channelCount = 0;
kv::CanStatus countStatus = kv::canOK;
std::u16string description;
int lastItem = 0;
std::size_t lastSize = 0;

void initialise() {}
kv::CanStatus numberOfChannels(int* count)
{
    *count = channelCount;
    return countStatus;
}
kv::CanStatus channelData(int channel, int item, void* buffer, std::size_t size)
{
    lastItem = item;
    lastSize = size;
    if (description.empty() || channel != 0)
        return -3;
    std::memcpy(buffer, description.data(),
                std::min(size, (description.size() + 1) * sizeof(char16_t)));
    return kv::canOK;
}

const kv::CanLibFunctions fakeLib = {initialise, numberOfChannels, channelData};

class KvaserChannels : public ::testing::Test
{
protected:
    const kv::CanLibHook::Scope installed_{&fakeLib};
};

} // namespace

TEST_F(KvaserChannels, CountIsTakenOnlyInItsRange)
{
    const struct
    {
        int reported;
        kv::CanStatus status;
        int expected;
    } cases[] = {{1, kv::canOK, 1},   {300, kv::canOK, 300}, {0, kv::canOK, 0},
                 {301, kv::canOK, 0}, {-5, kv::canOK, 0},    {4, -1, 0}};
    for (const auto& c : cases) {
        channelCount = c.reported;
        countStatus = c.status;
        EXPECT_EQ(korr::kvaserChannelCount(), c.expected) << c.reported << " " << c.status;
    }
}

TEST_F(KvaserChannels, NameIsTheDescriptionElseNumberedFromOne)
{
    description = u"Kvaser Leaf Light v2 \u00e9";
    EXPECT_EQ(korr::kvaserChannelName(0), korr::String(L"Kvaser Leaf Light v2 \u00e9"));
    EXPECT_EQ(lastItem, kv::canCHANNELDATA_DEVDESCR_UNICODE);
    EXPECT_EQ(lastSize, 512u);
    EXPECT_EQ(korr::kvaserChannelName(1), "Kvaser CAN Port 2");

    // A description that fills the whole buffer is cut at 255 characters.
    description = std::u16string(300, u'x');
    EXPECT_EQ(korr::kvaserChannelName(0).length(), 255u);

    description.clear();
    EXPECT_EQ(korr::kvaserChannelName(0), "Kvaser CAN Port 1");
}

// This machine has no Kvaser driver: the library is missing, so are channels.
TEST(KvaserChannelsWithoutLibrary, NoLibraryMeansNoChannels)
{
    if (kv::canLib())
        GTEST_SKIP() << "a Kvaser CANlib is installed here";
    EXPECT_EQ(korr::kvaserChannelCount(), 0);
    EXPECT_EQ(korr::kvaserChannelName(2), "Kvaser CAN Port 3");
}
