/*
 * Checks how a controller's inputs reach a tune's parameters: the names of device and signal
 * kinds, the arithmetic for steps and feedback, and the targets that carry a movement to a
 * parameter. The arithmetic tests are plain tables of inputs and results. The target tests run on
 * a fixture that adds two parameters to the session's definition. There a target is first bound,
 * by name and kind or straight from a parameter, then stepped, set or pressed, and the result is
 * read back raw from the same ECU data.
 */
#include "app/controllers/ControllerModel.h"

#include "app/session/testsupport/SessionFixture.h"
#include "ecu/objects/VdfObjectId.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace sessiontest {
namespace {

using txcore::ControllerDeviceName;
using txcore::ControllerDeviceType;
using txcore::ControllerSignalType;
using txcore::ControllerTarget;

TEST(ControllerNames, KindsReadBackAndUnknownNamesReadAsUnknown)
{
    // Each name goes to its enum value and back, so a kind added to only one of the two lookups
    // shows up as "Unknown" here.
    for (const char* name : {"Unknown", "KorrPotBox", "Midi", "HID", "ShuttleXpress"})
        EXPECT_EQ(txcore::controllerDeviceTypeName(
                      txcore::controllerDeviceTypeFromName(korr::String(name))),
                  korr::String(name));
    for (const char* name : {"Unknown", "Encoder", "EncoderButton", "Button", "CC", "JogWheel"})
        EXPECT_EQ(txcore::controllerSignalTypeName(
                      txcore::controllerSignalTypeFromName(korr::String(name))),
                  korr::String(name));
    // Names compare exactly.
    for (const char* name : {"midi", "MIDI", " Midi", "", "Joystick"})
        EXPECT_EQ(txcore::controllerDeviceTypeFromName(korr::String(name)),
                  ControllerDeviceType::Unknown)
            << name;
    EXPECT_EQ(txcore::controllerSignalTypeFromName(korr::String("cc")),
              ControllerSignalType::Unknown);
    // 77 lies outside the enumerators the names above map to. The lookup has to return a name for
    // it too, since an enum can hold any number cast into it.
    EXPECT_EQ(txcore::controllerDeviceTypeName(ControllerDeviceType(77)), korr::String("Unknown"));
}

TEST(ControllerNames, ADeviceIsItsTypeAndIdWhateverItsDisplayName)
{
    const ControllerDeviceName a{korr::String("Pot Box"), ControllerDeviceType::KorrPotBox,
                                 korr::String("ZSB01")};
    const ControllerDeviceName b{korr::String("Other name"), ControllerDeviceType::KorrPotBox,
                                 korr::String("ZSB01")};
    const ControllerDeviceName c{korr::String("Pot Box"), ControllerDeviceType::Midi,
                                 korr::String("ZSB01")};
    EXPECT_EQ(a, b);
    // Neither sorts before the other, which agrees with ==. An ordered container keyed by this
    // type would therefore treat both as one device even though their display names differ.
    EXPECT_FALSE(a < b || b < a);
    EXPECT_FALSE(a == c);
    // a and c share the id "ZSB01" and the display name, so only the type can decide the order.
    EXPECT_TRUE(a < c) << "type first";
}

TEST(ControllerNames, TruncationHoldsTheIntegerRange)
{
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    // Fractions are cut toward zero, so -3.9 gives -3 and not -4. 65535.0 * 65535.0 is 4294836225,
    // above the 32-bit maximum of 2147483647, and is held there. A plain cast of such a value, an
    // infinity or a NaN would be undefined behaviour in C++, hence the defined results for each.
    const struct
    {
        double in;
        std::int32_t out;
    } cases[] = {
        {-3.9, -3},
        {3.9, 3},
        {0.4, 0},
        {65535.0 * 65535.0, kMax},
        {-65535.0 * 65535.0, kMin},
        {std::numeric_limits<double>::infinity(), kMax},
        {-std::numeric_limits<double>::infinity(), kMin},
        {std::nan(""), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(txcore::truncateToInt32(c.in), c.out) << c.in;
}

TEST(ControllerNames, FeedbackIsTheFractionOfTheRangeOverTheMultiplier)
{
    // With zeroCenter the distance is taken from the middle of the range instead of its minimum,
    // still over the full width: 25 in 0 to 100 gives (25 - 50) / 100 = -0.25. The result is then
    // divided by the multiplier, so 75 with 2.0 gives 0.25 / 2 = 0.125. A multiplier of 0 acts
    // like 1, and an empty range such as 7 to 7 gives 0, so neither divides by zero.
    const struct
    {
        double value, minimum, maximum;
        txcore::ControllerScale scale;
        double fraction;
    } cases[] = {
        {25, 0, 100, {1.0, false}, 0.25}, {25, 0, 100, {1.0, true}, -0.25},
        {25, 0, 100, {0.5, false}, 0.5},  {75, 0, 100, {2.0, true}, 0.125},
        {25, 0, 100, {0.0, false}, 0.25}, {5, 7, 7, {1.0, false}, 0.0},
    };
    for (const auto& c : cases) {
        const auto feedback = txcore::controllerFeedback(c.value, c.minimum, c.maximum, c.scale);
        EXPECT_DOUBLE_EQ(feedback.value, c.fraction) << c.value << " " << c.scale.multiplier;
        EXPECT_EQ(feedback.zeroCenter, c.scale.zeroCenter);
    }
}

// Targets on a definition with a signed 16-bit and a float parameter, in the
// session's calibration.
class ControllerTargetTest : public SessionTest
{
protected:
    void SetUp() override
    {
        // The base fixture has to run first, because addParameter needs its definition.
        SessionTest::SetUp();
        whole = addParameter("whole", 0x20, vellora::VarType::Int16);
        real = addParameter("real", 0x30, vellora::VarType::Float);
    }
    vellora::Parameter* addParameter(const char* name, std::uint32_t offset, std::uint32_t type)
    {
        vellora::Parameter* p = vdf->createParameter();
        p->setName(korr::String(name));
        p->setRawType(type);
        // The type code carries its byte size in the bits that SizeMask selects, so the address
        // gets a size that matches the raw type.
        p->setAddress(kCalStart + offset, type & vellora::VarType::SizeMask);
        return p;
    }
    // Binds afresh on every call, so the result reflects the parameter's flags at that moment.
    // Tests that change a flag call it again afterwards.
    ControllerTarget targetOf(const char* name)
    {
        ControllerTarget target{korr::String(name), std::int32_t(vellora::VdfObjectId::Parameter)};
        target.resolve(vdf.get());
        return target;
    }
    double raw(vellora::Parameter* p) { return p->readRaw(vellora::SiteIndex(), ecu).toDouble(); }
    void setRaw(vellora::Parameter* p, vellora::Var value)
    {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(p->writeRaw(value, vellora::SiteIndex(), 2, ecu));
    }

    vellora::Parameter* whole = nullptr;
    vellora::Parameter* real = nullptr;
};

TEST_F(ControllerTargetTest, StepsAndAbsolutesWriteTheRawValue)
{
    const ControllerTarget w = targetOf("whole");
    const ControllerTarget r = targetOf("real");
    ASSERT_TRUE(w.isValid());
    ASSERT_TRUE(r.isValid());
    setRaw(whole, vellora::Var::ofInt32(10));
    // Steps are truncated before they are added: 0.4 adds nothing, -1.7 takes 10 to 9, and 1e12 is
    // held to the largest Int16 instead of wrapping round.
    w.stepBy(0.4, ecu);
    EXPECT_EQ(raw(whole), 10) << "0.4 truncates to no step";
    w.stepBy(-1.7, ecu);
    EXPECT_EQ(raw(whole), 9);
    w.stepBy(1e12, ecu);
    EXPECT_EQ(raw(whole), 32767) << "held to the raw type";

    w.setAbsolute(-3.9, ecu);
    EXPECT_EQ(raw(whole), -3);
    // The float parameter keeps the fraction that the integer one drops, for absolutes and steps
    // alike: -3.9 + 0.25 = -3.65. The comparison has a tolerance because the stored float need not
    // equal the decimal exactly.
    r.setAbsolute(-3.9, ecu);
    EXPECT_NEAR(raw(real), -3.9, 1e-6);
    r.stepBy(0.25, ecu);
    EXPECT_NEAR(raw(real), -3.65, 1e-6);
    w.setAbsolute(std::nan(""), ecu);
    EXPECT_EQ(raw(whole), 0);
}

TEST_F(ControllerTargetTest, WhatDoesNotResolveDoesNothing)
{
    struct Case
    {
        const char* name;
        // Name and kind must both fit: "whole" exists, but as a parameter, so looking it up as a
        // map finds nothing.
        std::int32_t kind;
    } cases[] = {
        {"missing", std::int32_t(vellora::VdfObjectId::Parameter)},
        {"whole", std::int32_t(vellora::VdfObjectId::Map)},
        {"Pressure", std::int32_t(vellora::VdfObjectId::UserScalar)},
        {"", std::int32_t(vellora::VdfObjectId::Parameter)},
        {"whole", ControllerTarget::kUndefinedKind},
    };
    for (const Case& c : cases) {
        ControllerTarget target{korr::String(c.name), c.kind};
        target.resolve(vdf.get());
        EXPECT_FALSE(target.isValid()) << c.name;
    }
    // Read-only blocks both ways of binding, the lookup by name and the direct assign. Once the
    // flag is cleared, assign works on the same target object and fills in name and kind from the
    // parameter.
    whole->setFlag(vellora::EcuObject::kReadOnly, true);
    EXPECT_FALSE(targetOf("whole").isValid());
    ControllerTarget assigned;
    assigned.assign(whole);
    EXPECT_FALSE(assigned.isValid());
    whole->setFlag(vellora::EcuObject::kReadOnly, false);
    assigned.assign(whole);
    EXPECT_TRUE(assigned.isValid());
    EXPECT_EQ(assigned.name, korr::String("whole"));
    EXPECT_EQ(assigned.kind, std::int32_t(vellora::VdfObjectId::Parameter));
}

TEST_F(ControllerTargetTest, AClosedDefinitionInvalidatesTheTarget)
{
    auto other = makeDefinition("OTHER");
    ControllerTarget target{korr::String("trim"), std::int32_t(vellora::VdfObjectId::Parameter)};
    target.resolve(other.get());
    ASSERT_TRUE(target.isValid());
    // The target doesn't keep the definition alive. It has to notice that it is gone, or the calls
    // below would reach through a dangling pointer.
    other.reset();
    EXPECT_FALSE(target.isValid());
    // Nothing is touched.
    target.stepBy(1.0);
    target.setAbsolute(1.0);
    target.press(true);
}

TEST_F(ControllerTargetTest, OnlyAPressOnAModifierProgramsIt)
{
    // Declared before the hook that captures it by reference, so it is destroyed after the hook.
    std::vector<std::string> programmed;
    const vellora::MapProgrammerHook::Scope programmer([&](vellora::Parameter& modifier) {
        programmed.push_back(modifier.name().toStdString());
        return true;
    });
    // Setting a modifier map is what makes "whole" a modifier; "real" stays an ordinary parameter.
    // The three presses then vary one condition at a time: a release on the modifier, a press on
    // the other parameter, and a press on the modifier.
    whole->setModifierMap(1);
    targetOf("whole").press(false);
    EXPECT_TRUE(programmed.empty());
    targetOf("real").press(true);
    EXPECT_TRUE(programmed.empty()) << "no modifier";
    targetOf("whole").press(true);
    EXPECT_EQ(programmed, std::vector<std::string>{"whole"});
}

} // namespace
} // namespace sessiontest
