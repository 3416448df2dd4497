// Connecting through the mediator to the simulated ECU of the "Simulator"
// port type: the connect and its synchronise run under one progress dialog,
// the definition is found in the store for the identity and installed, the
// serial number is read, and a disconnect is reported back.
#include "app/mediator/testsupport/MediatorSimulatorFixture.h"

#include <gtest/gtest.h>

using namespace mediatortest;

namespace {

using EcuMediatorSimulatorTest = MediatorSimulatorTest;

TEST_F(EcuMediatorSimulatorTest, ConnectsUnderOneProgressDialogAndDisconnects)
{
    mediator->doConnect();
    ASSERT_EQ(dialogs.views.size(), 1u);
    EXPECT_EQ(finishLast(), 0u);
    EXPECT_EQ(dialogs.safetyWarnings, 1);
    EXPECT_EQ(mediator->activeTransactionCount(), 0u);
    ASSERT_NE(mediator->ecu()->vdf(), nullptr);
    EXPECT_TRUE(mediator->ecu()->vdf()->identity().matches(unit->identity()));
    EXPECT_TRUE(mediator->ecu()->commsApi().isOpen());
    EXPECT_TRUE(mediator->ecu()->calibrationLoaded());
    EXPECT_EQ(mediator->serialNumber(), korr::String("1193046"));

    ASSERT_TRUE(disconnect());
    EXPECT_FALSE(dialogs.views[0]) << "the done dialog closes on the disconnect";
}

} // namespace
