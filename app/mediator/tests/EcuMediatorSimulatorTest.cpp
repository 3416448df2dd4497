// Connecting through the mediator to the simulated ECU of the "Simulator"
// port type: the connect and its synchronise run under one progress dialog,
// the definition is found for the identity and installed, the serial number
// is read, and a disconnect is reported back.
#include "app/mediator/tests/MediatorSimulatorFixture.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace mediatortest;

namespace {

class EcuMediatorSimulatorTest : public MediatorSimulatorTest<>
{};

TEST_F(EcuMediatorSimulatorTest, ConnectsUnderOneProgressDialogAndDisconnects)
{
    mediator->doConnect();
    ASSERT_EQ(dialogs.views.size(), 1u);
    FakeProgressView* view = dialogs.view(0);
    ASSERT_EQ(finishLast(), 0u);
    EXPECT_EQ(view->results, std::vector<vellora::EcuError>{0});
    EXPECT_EQ(dialogs.safetyWarnings, 1);
    EXPECT_EQ(mediator->activeTransactionCount(), 0u);
    EXPECT_EQ(mediator->ecu()->vdf(), vdf.get());
    EXPECT_TRUE(mediator->ecu()->commsApi().isOpen());
    EXPECT_EQ(mediator->serialNumber(), korr::String("1193046"));

    mediator->closeConnection();
    EXPECT_TRUE(mediator->isDisconnecting());
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return !mediator->isDisconnecting(); },
                                         std::chrono::seconds(30)));
    EXPECT_FALSE(dialogs.views[0]) << "the done dialog closes on the disconnect";
}

} // namespace
