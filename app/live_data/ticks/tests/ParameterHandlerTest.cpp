// The live value of one ECU object for a shown view: registered with the
// ECU only while started with an ECU and an object, readings told once per
// tick, an unchanged reading not at all, and a gone ECU no longer touched.
#include "app/live_data/ticks/ParameterHandler.h"

#include "core/models/properties/PropertyModel.h"
#include "core/units/UnitSystem.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/UserScalar.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "ecu/transactions/Ecu.h"
#include "gui/widgets/AnimTimer.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace parameter_handler_test {

// The definition is declared before the ECU that points to it, so it is destroyed after it. The
// ECU sits in a unique_ptr so that a test can end its life early while the definition and the
// parameter stay.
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
    // Counted in the ECU's own listener table, so a test sees what is really registered and not
    // only what the handler says of itself.
    std::size_t entries() { return ecu->commsApi().dataListeners().entryCount(); }
    void sample(std::uint8_t value)
    {
        // Delivers one byte as if the ECU had sent it. The record carries the same address and
        // size that the constructor gave the parameter, 0x20 and 1.
        ecu->commsApi().dataListeners().dispatch({0x20, 1, 0}, &value, 0, 0);
    }
};

TEST(ParameterHandler, RegisteredOnlyWhileStartedWithEcuAndObject)
{
    Unit unit;
    txcore::ParameterHandler handler;
    handler.setEcu(unit.ecu.get());
    handler.setObject(unit.rpm);
    // Having both an ECU and an object is not enough: start() has not been called yet.
    EXPECT_EQ(unit.entries(), 0u);
    handler.start();
    EXPECT_TRUE(handler.isSubscribed());
    EXPECT_EQ(unit.entries(), 1u);
    // Clearing the object ends the registration but not the started state, which is why the next
    // setObject() registers again without another start().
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
    // Each reading replaces the one before it, so after the loop only 20 is left to tell. No
    // callback may run in here, since that is left to tick().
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
    // 21 differs from the stored 20, so this reading marks the handler again.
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
    // The ECU is destroyed while the handler is still registered with it. The watched parameter
    // belongs to the definition and stays valid, so only the ECU pointer has to turn null.
    unit.ecu.reset();
    EXPECT_EQ(handler.ecu(), nullptr);
    // Both calls run with the ECU already gone: stop() has to manage without it, and start() has
    // nothing to register with.
    handler.stop();
    handler.start();
    EXPECT_FALSE(handler.isSubscribed());
}

// ---- A gauge's input: a parameter followed by name through a holder ----

class Holder : public txcore::IParameterLinkHolder
{
public:
    vellora::Ecu* linkEcu() const override { return ecu; }
    vellora::Vdf* linkDefinition() const override { return definition; }
    // No calibration comes through the holder. The fixture below attaches one to the definition
    // instead, and the calibration test reports its writes through that one.
    vellora::ICalibration* linkCalibration() const override { return nullptr; }

    vellora::Ecu* ecu = nullptr;
    vellora::Vdf* definition = nullptr;
};

// An ECU whose definition has "RPM" (2 bytes at 0x100) with a calibration
// attached, a timer whose ticks the test emits, and a gauge's handler whose
// hook counts its calls and answers `answer`.
struct Gauge
{
    // The session is set last, when the holder already has its ECU and definition. No input is
    // chosen here, so each test starts with nothing registered.
    Gauge()
    {
        rpm = vdf->createParameter();
        rpm->setName(korr::String("RPM"));
        rpm->setAddress(0x100, 2);
        rpm->setDataType(7);
        wide = vdf->createParameter();
        wide->setName(korr::String("WIDE"));
        wide->setAddress(0x300, 12);
        wide->setDataType(7);
        vdf->attachCalibration(&calibration);
        ecu.setDefinition(vdf.get());
        holder.ecu = &ecu;
        holder.definition = vdf.get();
        handler.setSession(&holder);
    }
    // The calibration is declared after the definition and so is destroyed before it. Detaching it
    // here, while both still live, keeps the definition from holding a pointer to a dead
    // calibration.
    ~Gauge() { vdf->attachCalibration(nullptr); }

    // Records the raw value at the moment of the call, so a test can tell which reading a call
    // showed. The answer decides whether the handler calls again at the next tick.
    bool hook(txcore::ParameterHandler& h)
    {
        ++calls;
        seen = h.rawValue().toDouble();
        return answer;
    }
    // The record's size is the number of bytes given, so the caller must pass as many as the
    // parameter has: 2 for RPM, 12 for WIDE.
    void send(std::uint32_t address, std::vector<std::uint8_t> bytes)
    {
        ecu.commsApi().dataListeners().dispatch({address, std::uint32_t(bytes.size()), 0},
                                                bytes.data(), 0, 0);
    }
    // The low byte goes first: 500 is 0x01F4 and is sent as F4 01.
    void send(std::uint16_t value) { send(0x100, {std::uint8_t(value), std::uint8_t(value >> 8)}); }
    // Emits the timer's signal directly, so the handler has done its work when this returns and a
    // test needs no waiting.
    void tick() { timer->tick.emit(); }
    std::size_t entries() { return ecu.commsApi().dataListeners().entryCount(); }

    std::shared_ptr<vellora::Vdf> vdf = std::make_shared<vellora::Vdf>();
    vellora::test::MemoryCalibration calibration;
    vellora::Ecu ecu{nullptr};
    Holder holder;
    vellora::Parameter* rpm = nullptr;
    vellora::Parameter* wide = nullptr;
    // One tick a second: the test's own emits are the only ones that count
    // before the worker's first, which needs an event loop to arrive.
    korr::RCPtr<korr::gui::wx::AnimTimer> timer{new korr::gui::wx::AnimTimer(1)};
    int calls = 0;
    double seen = -1;
    bool answer = true;
    // Declared last, so it is built after the timer it is given and destroyed before the timer,
    // the holder, the ECU and the definition it uses.
    txcore::ParameterHandler handler{this, &Gauge::hook, timer.get()};
};

TEST(ParameterHandlerInput, OneCallbackPerTickAndOnlyOnChange)
{
    Gauge g;
    ASSERT_TRUE(g.handler.setInputName(korr::String("RPM")));
    EXPECT_EQ(g.entries(), 1u);
    g.tick(); // the binding itself is news
    EXPECT_EQ(g.calls, 1);

    // Two packets of one value after the first: nothing new.
    g.send(500);
    g.tick();
    // The first reading after the binding counts as a change, which makes the second call.
    EXPECT_EQ(g.calls, 2);
    g.send(500);
    g.send(500);
    g.tick();
    EXPECT_EQ(g.calls, 2);

    // New then old within one tick: one call, showing the old value.
    g.send(900);
    g.send(500);
    g.tick();
    // A reading is compared with the one before it, not with the value last shown. 900 differs
    // from 500 and marks the handler, and the return to 500 does not take the mark back.
    EXPECT_EQ(g.calls, 3);
    EXPECT_EQ(g.seen, 500.0);
    EXPECT_EQ(g.handler.rawValue().type(), g.rpm->rawType());
}

TEST(ParameterHandlerInput, AnUnhandledValueIsToldAgainNextTick)
{
    Gauge g;
    g.handler.setInputName(korr::String("RPM"));
    g.answer = false;
    // No tick has run since the binding, so the binding and this reading are told together, in one
    // call per tick.
    g.send(7);
    g.tick();
    g.tick();
    EXPECT_EQ(g.calls, 2);
    g.answer = true;
    g.tick();
    g.tick();
    // The third tick repeats the call and gets true, which clears the mark. The fourth tick finds
    // nothing to tell, so the count stays at 3.
    EXPECT_EQ(g.calls, 3);
}

TEST(ParameterHandlerInput, HidingStopsListeningAndShowingForcesOneCallback)
{
    Gauge g;
    g.handler.setInputName(korr::String("RPM"));
    g.tick();
    const int before = g.calls;
    g.handler.setShown(false);
    EXPECT_EQ(g.entries(), 0u);
    // The hook must stay quiet while hidden, even though the timer goes on ticking.
    g.tick();
    EXPECT_EQ(g.calls, before);
    g.handler.setShown(true);
    g.handler.setShown(true); // registering twice registers once
    EXPECT_EQ(g.entries(), 1u);
    g.tick();
    g.tick();
    // No reading was sent after showing, so the one extra call comes from showing alone. The
    // second tick adds none.
    EXPECT_EQ(g.calls, before + 1);
}

TEST(ParameterHandlerInput, OnlyCalibrationWritesIntoTheParameterCount)
{
    Gauge g;
    g.handler.setInputName(korr::String("RPM"));
    // Uses up the call owed for the binding, so that the cases below count only calibration
    // writes.
    g.tick();
    const int before = g.calls;
    struct Case
    {
        std::uint32_t address, size;
        bool counts;
    };
    // RPM covers the bytes 0x100 and 0x101. A write at 0x102 starts just behind it and one of 2
    // bytes at 0xFE ends at 0xFF, just before it. 0x101 hits its last byte alone, and 0x20 bytes
    // from 0xF0 reach to 0x10F and cover it whole.
    for (const Case& c : {Case{0x102, 2, false}, Case{0xFE, 2, false}, Case{0x101, 1, true},
                          Case{0xF0, 0x20, true}}) {
        SCOPED_TRACE(c.address);
        // Taken anew for each case, because a case that counts raises the total for those after
        // it.
        const int was = g.calls;
        g.calibration.changed(std::vector<vellora::ChangeDetail>{{c.address, c.size, 0}});
        g.tick();
        EXPECT_EQ(g.calls, was + (c.counts ? 1 : 0));
    }
    EXPECT_GT(g.calls, before);
}

TEST(ParameterHandlerInput, AReadingOfMoreThanEightBytesIsRefusedAndTheValueKept)
{
    Gauge g;
    g.handler.setInputName(korr::String("WIDE"));
    // A wide parameter is still listened to. The refusal comes only when a reading arrives.
    EXPECT_EQ(g.entries(), 1u);
    // Clears the mark left by the binding. Otherwise isPending() at the end would be true whether
    // or not the refused reading had set it.
    g.tick();
    const vellora::Var before = g.handler.rawValue();
    EXPECT_NO_THROW(g.send(0x300, std::vector<std::uint8_t>(12, 0xAB)));
    EXPECT_EQ(g.handler.rawValue(), before);
    EXPECT_FALSE(g.handler.isPending());
}

TEST(ParameterHandlerInput, UnresolvedGivesZerosOfTypeZeroAndFloatOutput)
{
    Gauge g;
    // False because the parameter was null before and is null after: the result tells of a change
    // in the resolved parameter, not of a changed name.
    EXPECT_FALSE(g.handler.setInputName(korr::String("NOPE")));
    EXPECT_EQ(g.handler.parameter(), nullptr);
    EXPECT_EQ(g.entries(), 0u);
    EXPECT_EQ(g.handler.currentValue().type(), 0u);
    // Both start as typed, nonzero values, so a type of 0 afterwards shows that limits() really
    // wrote them. The two calls also show that either output may be null.
    vellora::Var low = vellora::Var::ofInt32(5), high = vellora::Var::ofInt32(6);
    g.handler.limits(&low, nullptr);
    g.handler.limits(nullptr, &high);
    EXPECT_EQ(low.type(), 0u);
    EXPECT_EQ(high.type(), 0u);
    EXPECT_TRUE(g.handler.isFloatOutput());
    EXPECT_TRUE(g.handler.valueText().empty());
    EXPECT_TRUE(g.handler.ranges().empty());
}

TEST(ParameterHandlerInput, ObjectChangedIsToldAndTheSessionIsFollowed)
{
    Gauge g;
    int told = 0;
    g.handler.setObjectChangedHandler([&told](txcore::ParameterHandler&) { ++told; });
    g.handler.setInputObject(g.rpm);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(g.handler.inputName(), korr::String("RPM"));
    // Without a session the parameter is dropped but its name is kept, so setting the holder again
    // finds RPM without a new setInputName().
    g.handler.setSession(nullptr);
    EXPECT_EQ(g.handler.parameter(), nullptr);
    EXPECT_EQ(g.entries(), 0u);
    g.handler.setSession(&g.holder);
    EXPECT_EQ(g.handler.parameter(), g.rpm);
    EXPECT_EQ(g.entries(), 1u);
    // A registered listener does not make the session live: there is one entry here and isLive()
    // is still false.
    EXPECT_FALSE(g.handler.isLive());
}

TEST(ParameterHandlerInput, UpdateRateChoicesStoreTheirCodes)
{
    Gauge g;
    g.handler.setInputName(korr::String("RPM"));
    EXPECT_EQ(g.handler.rate(), txcore::ParameterHandler::kDefaultRate);
    korr::PropertyModel model;
    g.handler.addUpdateRateProperty(model, korr::String("update_rate"), korr::String("Update Rate"),
                                    korr::String());
    korr::Property* rate = model.propertyAt(model.index(0, 0));
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->valueText(), korr::String("3 (Default)"));
    // The choice's text is turned into its code, and the empty text is a choice too, stored as -1.
    for (auto [text, code] : {std::pair{L"0 (Fastest)", 0}, {L"7 (Slowest)", 7}, {L"", -1}}) {
        rate->setValueText(korr::String(text));
        EXPECT_EQ(g.handler.rate(), code);
    }
    // Changing the rate three times must leave one listener, not add one for each change.
    EXPECT_EQ(g.entries(), 1u);
}

TEST(ParameterHandlerInput, AHookMayDestroyItsHandler)
{
    korr::RCPtr<korr::gui::wx::AnimTimer> timer(new korr::gui::wx::AnimTimer(1));
    int calls = 0;
    // Made with plain new because the hook deletes it. The handler must not touch its own members
    // once the hook has returned, even though the answer is true.
    auto* handler = new txcore::ParameterHandler(
        [&calls](txcore::ParameterHandler& h) {
            ++calls;
            delete &h;
            return true;
        },
        timer.get());
    (void)handler;
    // A new handler starts with something to tell, so the first tick calls the hook even without a
    // session or an input. The second finds the connection gone with the handler.
    timer->tick.emit();
    timer->tick.emit();
    EXPECT_EQ(calls, 1);
}

} // namespace parameter_handler_test

namespace parameter_handler_test {

// The units a gauge shows are those the user's unit preferences give the
// parameter's units record, as the grids show them; a change of the
// preferences is told as a change of the input.
TEST(ParameterHandlerInput, UnitsFollowTheUnitPreferences)
{
    Gauge g;
    vellora::UserScalar* temperature = g.vdf->createUserScalar();
    temperature->setScaled(true);
    temperature->setM(vellora::Var::ofDouble(0.5));
    temperature->setC(vellora::Var::ofDouble(-40.0));
    temperature->setUnits(vellora::UnitsRecord("C", "temperature"));
    g.rpm->setUserScalar(temperature);
    int told = 0;
    g.handler.setObjectChangedHandler([&told](txcore::ParameterHandler&) { ++told; });
    g.handler.setInputObject(g.rpm);
    // Setting the input was told as well. The count starts again so that only the change of units
    // is measured.
    told = 0;
    EXPECT_EQ(g.handler.unitsText(), korr::String("C")) << "no unit system: the record's unit";

    g.vdf->setUnitSystem(korr::units::UnitSystem::createDefault());
    g.vdf->unitsChanged();
    // Setting the unit system and announcing it must reach the owner as one change, not two.
    EXPECT_EQ(told, 1);
    // The expected text is asked of the definition directly, so the handler is checked against the
    // same source and then against the literal degree sign.
    const korr::String shown = g.vdf->unitsText(g.rpm->unitsRecord(g.rpm->calibration()));
    EXPECT_EQ(shown, korr::String(L"\u00b0C"));
    EXPECT_EQ(g.handler.unitsText(), shown);
    korr::String label;
    g.handler.defaultLabel(label);
    EXPECT_EQ(label, shown);

    // Another input no longer listens to the old one's definition.
    g.handler.setInputObject(nullptr);
    // Reset after the input was cleared, so that a call caused by the clearing itself is not
    // counted against the old definition.
    told = 0;
    g.vdf->unitsChanged();
    EXPECT_EQ(told, 0);
    EXPECT_TRUE(g.handler.unitsText().empty());
}

} // namespace parameter_handler_test
