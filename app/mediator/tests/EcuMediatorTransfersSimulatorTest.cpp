// Reading and verifying the calibration of the simulated ECU through the
// mediator: a fresh image verifies without differences, an image edited on
// the PC afterwards does not.
#include "app/mediator/tests/MediatorSimulatorFixture.h"

#include "ecu/objects/Parameter.h"

#include <gtest/gtest.h>

using namespace mediatortest;
using namespace simtest;

namespace transfers_simulator_test {

class EcuMediatorTransfersSimulatorTest : public MediatorSimulatorTest<>
{
protected:
    void SetUp() override
    {
        trim = addParameter(*vdf, "trim", kCalStart + 0x10, 1);
        unitMemory.push_back({kCalStart + 0x10, {0x2A}});
        MediatorSimulatorTest::SetUp();
    }

    Parameter* trim = nullptr;
};

TEST_F(EcuMediatorTransfersSimulatorTest, ReadVerifyEditVerify)
{
    ASSERT_EQ(connect(), 0u);

    ASSERT_TRUE(mediator->readCalibration());
    EXPECT_EQ(dialogs.messages.back(), korr::String("Downloading calibration from ECU"));
    ASSERT_EQ(finishLast(), 0u);
    ASSERT_NE(mediator->ecu()->calibration(), nullptr);
    EXPECT_FALSE(mediator->isModified()) << "taking the image in is no edit";
    EXPECT_EQ(trim->readRaw(SiteIndex{}, mediator->ecu()->calibration()).toDouble(), 42.0);

    ASSERT_TRUE(mediator->verifyCalibration());
    EXPECT_EQ(dialogs.messages.back(), korr::String("Verifying calibration in ECU"));
    EXPECT_EQ(finishLast(), 0u);
    EXPECT_EQ(dialogs.information, std::vector<korr::String>{korr::String("No Differences")});
    EXPECT_TRUE(dialogs.warnings.empty());

    // An edit of the PC's image only.
    ASSERT_TRUE(trim->writeRaw(Var::ofDouble(7), SiteIndex{}, 0, mediator->ecu()->calibration()));
    mediator->verifyCalibration();
    EXPECT_EQ(finishLast(), 19u);
    EXPECT_EQ(dialogs.warnings, std::vector<korr::String>{korr::String("Differences Detected!")});
    EXPECT_EQ(dialogs.comparePanels, std::vector<korr::String>{korr::String("Verification")});
    EXPECT_EQ(dialogs.information.size(), 1u);
}

} // namespace transfers_simulator_test
