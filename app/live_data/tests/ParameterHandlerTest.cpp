// The live value of one ECU object for a shown view: registered with the
// ECU only while started with an ECU and an object, readings told once per
// tick, an unchanged reading not at all, and a gone ECU no longer touched.
#include "app/live_data/ParameterHandler.h"

#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "ecu/transactions/Ecu.h"

#include <gtest/gtest.h>
#include <memory>

namespace parameter_handler_test {

struct Unit
{
    vellora::Vdf vdf;
    std::unique_ptr<vellora::Ecu> ecu = std::make_unique<vellora::Ecu>(nullptr);
    vellora::Parameter* rpm = nullptr;
    Unit()
    {
        ecu->setDefinition(&vdf);
        rpm = vdf.createParameter();
        rpm->setDataType(11);
        rpm->setAddress(0x20, 1);
    }
    std::size_t entries() { return ecu->commsApi().dataListeners().entryCount(); }
    void sample(std::uint8_t value)
    {
        ecu->commsApi().dataListeners().dispatch({0x20, 1, 0}, &value, 0, 0);
    }
};

TEST(ParameterHandler, RegisteredOnlyWhileStartedWithEcuAndObject)
{
    Unit unit;
    txcore::ParameterHandler handler;
    handler.setEcu(unit.ecu.get());
    handler.setObject(unit.rpm);
    EXPECT_EQ(unit.entries(), 0u);
    handler.start();
    EXPECT_TRUE(handler.isSubscribed());
    EXPECT_EQ(unit.entries(), 1u);
    handler.setObject(nullptr);
    EXPECT_EQ(unit.entries(), 0u);
    handler.setObject(unit.rpm);
    EXPECT_EQ(unit.entries(), 1u);
    handler.stop();
    EXPECT_EQ(unit.entries(), 0u);
    EXPECT_FALSE(handler.isSubscribed());
}

TEST(ParameterHandler, ABurstIsToldOncePerTick)
{
    Unit unit;
    int told = 0;
    txcore::ParameterHandler handler;
    handler.setCallback([&told] { ++told; });
    handler.setEcu(unit.ecu.get());
    handler.setObject(unit.rpm);
    handler.start();
    for (std::uint8_t v = 1; v <= 20; ++v)
        unit.sample(v);
    EXPECT_EQ(told, 0);
    EXPECT_TRUE(handler.tick());
    EXPECT_EQ(told, 1);
    ASSERT_TRUE(handler.value().has_value());
    EXPECT_EQ(*handler.value(), 20.0);
    // The same reading again: nothing to tell.
    unit.sample(20);
    EXPECT_FALSE(handler.tick());
    EXPECT_EQ(told, 1);
    unit.sample(21);
    EXPECT_TRUE(handler.tick());
    EXPECT_EQ(told, 2);
}

TEST(ParameterHandler, AGoneEcuIsLeftAlone)
{
    Unit unit;
    txcore::ParameterHandler handler;
    handler.setEcu(unit.ecu.get());
    handler.setObject(unit.rpm);
    handler.start();
    unit.ecu.reset();
    EXPECT_EQ(handler.ecu(), nullptr);
    handler.stop();
    handler.start();
    EXPECT_FALSE(handler.isSubscribed());
}

} // namespace parameter_handler_test
