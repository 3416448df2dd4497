// The live subscription of an object's parameters: registered while active,
// dropped when inactive, replaced with other parameters and gone with it.
#include "app/live_data/ObjectParameterSubscription.h"

#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "ecu/transactions/Ecu.h"

#include <gtest/gtest.h>

namespace object_parameter_subscription_test {

TEST(ObjectParameterSubscription, ListensWhileActive)
{
    vellora::Vdf vdf;
    vellora::Ecu ecu(nullptr);
    ecu.setDefinition(&vdf);
    vellora::Parameter* rpm = vdf.createParameter();
    rpm->setDataType(11);
    rpm->setAddress(0x20, 1);
    vellora::Parameter* unplaced = vdf.createParameter();
    const auto entries = [&] { return ecu.commsApi().dataListeners().entryCount(); };
    {
        txcore::ObjectParameterSubscription live;
        live.setParameters(&ecu, {rpm, unplaced, nullptr});
        EXPECT_EQ(live.subscriptionCount(), 1u);
        EXPECT_EQ(entries(), 1u);
        live.setActive(false);
        EXPECT_EQ(entries(), 0u);
        live.setParameters(&ecu, {rpm});
        EXPECT_EQ(live.subscriptionCount(), 0u);
        live.setActive(true);
        EXPECT_EQ(entries(), 1u);
        live.setParameters(nullptr, {});
        EXPECT_EQ(entries(), 0u);
        live.setParameters(&ecu, {rpm});
    }
    EXPECT_EQ(entries(), 0u);
}

} // namespace object_parameter_subscription_test
