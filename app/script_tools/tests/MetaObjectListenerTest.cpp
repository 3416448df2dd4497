// The watch of one bound ECU object: a callback on the tick only while the
// value may be new, kept dirty while the owner declines, calibration changes
// of the object's own range only, one live subscription for a channel of an
// Ecu whose repeated samples do nothing, and suspension while disabled.
#include "app/script_tools/MetaObjectListener.h"

#include "app/scripting/testsupport/ScriptTestDefinition.h"
#include "ecu/transactions/Ecu.h"

#include <gtest/gtest.h>

namespace metaobjectlistenertest {

using txcore::MetaObjectListener;
using txcore::test::ScriptTestAddresses;

struct Fixture
{
    txcore::test::ScriptTestEcu ecu;
    korr::Signal0 tick;
    int calls = 0;
    bool take = true;
    void changeCalibration(std::uint32_t address)
    {
        ecu.cal.poke(address, {9});
        ecu.cal.calChanged({vellora::ChangeDetail{address, 1, 0}});
    }
};

TEST(MetaObjectListenerTest, CallsBackOnTheTickWhileTheValueMayBeNew)
{
    Fixture f;
    MetaObjectListener listener(&f.tick);
    listener.setCallback([&](MetaObjectListener&) {
        ++f.calls;
        return f.take;
    });
    EXPECT_TRUE(listener.value().isUndefined());
    listener.setHolder(&f.ecu.cal);
    listener.setMetaObject(f.ecu.vdf->optionAt(0)); // mode
    f.tick();
    f.tick();
    EXPECT_EQ(f.calls, 1) << "new, then nothing changed";

    // Another option's change, then the object's own.
    f.changeCalibration(ScriptTestAddresses::kLocked);
    f.tick();
    EXPECT_EQ(f.calls, 1);
    f.changeCalibration(ScriptTestAddresses::kMode);
    f.tick();
    EXPECT_EQ(f.calls, 2);
    EXPECT_EQ(listener.value().toDouble(), 9);

    // An owner that declines is asked again on the next tick.
    f.take = false;
    f.changeCalibration(ScriptTestAddresses::kMode);
    f.tick();
    f.tick();
    EXPECT_EQ(f.calls, 4);
    f.take = true;
    f.tick();
    f.tick();
    EXPECT_EQ(f.calls, 5);

    // Disabled: no callbacks; enabled again: one at once.
    listener.setEnabled(false);
    f.changeCalibration(ScriptTestAddresses::kMode);
    f.tick();
    EXPECT_EQ(f.calls, 5);
    listener.setEnabled(true);
    f.tick();
    f.tick();
    EXPECT_EQ(f.calls, 6);
}

TEST(MetaObjectListenerTest, AChannelOfAnEcuFollowsItsLiveSamples)
{
    Fixture f;
    vellora::Ecu ecu(nullptr);
    ecu.setCalibration(&f.ecu.cal);
    ecu.setDefinition(f.ecu.vdf.get());
    {
        MetaObjectListener listener(&f.tick);
        listener.setCallback([&](MetaObjectListener&) {
            ++f.calls;
            return true;
        });
        listener.setHolder(&ecu);
        listener.setMetaObject(f.ecu.vdf->parameterAt(0)); // rpm
        ASSERT_TRUE(listener.isSubscribed());
        EXPECT_TRUE(ecu.commsApi().dataListeners().isCovered(ScriptTestAddresses::kRpm, 2, 0));
        f.tick();
        const vellora::EcuDataRef rpm{ScriptTestAddresses::kRpm, 2, 0};
        const std::uint8_t a[2] = {1, 2};
        const std::uint8_t b[2] = {3, 4};
        ecu.commsApi().dataListeners().dispatch(rpm, a, 0, 0);
        f.tick();
        ecu.commsApi().dataListeners().dispatch(rpm, a, 0, 0);
        f.tick();
        ecu.commsApi().dataListeners().dispatch(rpm, b, 0, 0);
        f.tick();
        EXPECT_EQ(f.calls, 3) << "first, a, then b; the repeated a is no news";
        listener.setEnabled(false);
        EXPECT_FALSE(listener.isSubscribed());
        EXPECT_FALSE(ecu.commsApi().dataListeners().isCovered(ScriptTestAddresses::kRpm, 2, 0));
        listener.setEnabled(true);
        EXPECT_TRUE(listener.isSubscribed());
    }
    EXPECT_FALSE(ecu.commsApi().dataListeners().isCovered(ScriptTestAddresses::kRpm, 2, 0));
    ecu.setDefinition(nullptr);
    ecu.setCalibration(nullptr);
}

} // namespace metaobjectlistenertest
