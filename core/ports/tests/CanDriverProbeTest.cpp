// The start-up probe of the CAN driver libraries, on a stand-in CANlib loaded
// by its name in a child process (the library is probed once per process),
// and without any library: no channels, and the Vector driver is never open
// unless a driver table opens.
#include "core/ports/CanDriverProbe.h"
#include "core/ports/KvaserChannels.h"
#include "platform/kvaser/CanLib.h"
#include "platform/vector/XlDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace kv = korr::platform::kvaser;
namespace xl = korr::platform::vector;

namespace {

// Runs this test program's child case with the stand-in library on the
// search path; answers its exit status.
int runChild(const std::string& channels)
{
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command = "LD_LIBRARY_PATH='" KORR_CANLIB_STUB_DIR "' KORR_CANLIB_STUB_CHILD=1"
                                " KORR_CANLIB_STUB_CHANNELS='" +
                                channels + "' '" + self +
                                "' --gtest_filter=CanDriverProbeChild.* >/dev/null 2>&1";
    return std::system(command.c_str());
}

int closes = 0;
xl::XlStatus failingOpen()
{
    return xl::XL_ERR_HW_NOT_PRESENT;
}
xl::XlStatus countedClose()
{
    ++closes;
    return xl::XL_SUCCESS;
}

} // namespace

// In the child: the library is found, initialised once, and its count taken
// only from 1 to 300.
TEST(CanDriverProbeChild, StandInLibrary)
{
    if (!std::getenv("KORR_CANLIB_STUB_CHILD"))
        GTEST_SKIP() << "runs in the child process only";
    const korr::CanDriverState state = korr::probeCanDrivers();
    ASSERT_TRUE(state.canLib);
    EXPECT_FALSE(state.xlDriver);
    // A second probe finds the same state and initialises nothing again.
    EXPECT_TRUE(korr::probeCanDrivers().canLib);
    const int reported = std::atoi(std::getenv("KORR_CANLIB_STUB_CHANNELS"));
    const int expected = reported >= 1 && reported <= 300 ? reported : 0;
    EXPECT_EQ(korr::kvaserChannelCount(), expected);
}

TEST(CanDriverProbe, AStandInLibraryIsInitialisedOnceAndItsCountHeldToItsRange)
{
    for (const char* channels : {"4", "300", "0", "-3", "301"}) {
        SCOPED_TRACE(channels);
        EXPECT_EQ(runChild(channels), 0);
    }
}

TEST(CanDriverProbe, WithoutLibrariesStartUpGoesOnWithoutPorts)
{
    if (kv::canLib())
        GTEST_SKIP() << "a Kvaser CANlib is installed here";
    const korr::CanDriverState state = korr::probeCanDrivers();
    EXPECT_FALSE(state.canLib);
    EXPECT_FALSE(state.xlDriver);
    EXPECT_EQ(korr::kvaserChannelCount(), 0);
}

TEST(CanDriverProbe, AnXlDriverThatFailsToOpenIsNeverClosed)
{
    xl::XlDriverFunctions table{};
    table.openDriver = failingOpen;
    table.closeDriver = countedClose;
    closes = 0;
    {
        const xl::XlDriverScope scope(&table);
        EXPECT_FALSE(korr::probeCanDrivers().xlDriver);
        EXPECT_EQ(xl::xlDriver(), nullptr);
    }
    EXPECT_EQ(closes, 0);
}
