#include "ecu/formula/EnablerFormula.h"
#include "ecu/definition/Vdf.h"
#include "ecu/formula/tests/FakeFormulaContext.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"

#include <gtest/gtest.h>
#include <memory>

using namespace vellora;

namespace {

TEST(EnablerFormulaTest, StartsEmptyAndEnables)
{
    EnablerFormula formula;
    EXPECT_TRUE(formula.formula().empty());
    EXPECT_TRUE(formula.diagnostics().records.empty());
    EXPECT_TRUE(formula.diagnostics().ok);
    EXPECT_EQ(formula.program(), nullptr);
    EXPECT_EQ(formula.source(), nullptr);
    bool called = false;
    formula.setCallback([&](bool enabled) { called = enabled; });
    EXPECT_TRUE(formula.evaluate());
    EXPECT_TRUE(called);
    // Without an ECU nothing is compiled.
    EXPECT_TRUE(formula.setText("0"));
    EXPECT_EQ(formula.program(), nullptr);
    EXPECT_TRUE(formula.evaluate());
}

struct EnablerFixture
{
    Vdf vdf;
    vellora::test::MemoryCalibration cal{0, 0x100, &vdf};
    vellora::testing::FakeFormulaContext ecu{&vdf};
    Option* gear = nullptr;
    EnablerFormula formula;
    std::vector<bool> results;

    EnablerFixture()
    {
        vdf.attachCalibration(&cal);
        gear = vdf.createOption();
        gear->setName("Gear");
        gear->setDataType(11);
        gear->setAddress(0x10, 1);
        formula.setCallback([this](bool enabled) { results.push_back(enabled); });
    }
    void setGear(std::uint8_t value)
    {
        cal.poke(0x10, {value});
        ecu.changed(gear);
    }
};

TEST(EnablerFormulaTest, FollowsTheObjectsItReads)
{
    EnablerFixture f;
    EXPECT_TRUE(f.formula.setText("option('Gear') > 2"));
    EXPECT_TRUE(f.results.empty()) << "nothing is compiled without an ECU";
    f.formula.setEcu(&f.ecu);
    EXPECT_EQ(f.formula.source(), &f.ecu);
    ASSERT_EQ(f.formula.objects().size(), 1u);
    EXPECT_EQ(f.results, (std::vector<bool>{false}));
    f.setGear(3);
    EXPECT_EQ(f.results, (std::vector<bool>{false, true}));
    // Another object changing does not evaluate again.
    Option* other = f.vdf.createOption();
    f.ecu.changed(other);
    EXPECT_EQ(f.results.size(), 2u);
    // The same ECU again changes nothing; a new text compiles at once.
    f.formula.setEcu(&f.ecu);
    EXPECT_EQ(f.results.size(), 2u);
    EXPECT_TRUE(f.formula.setText("option('Gear') == 3 && 0"));
    EXPECT_EQ(f.results.back(), false);
    EXPECT_TRUE(f.formula.setText("option('Gear') == 3 && 0"));
    EXPECT_EQ(f.results.size(), 3u) << "the same text is not compiled again";

    // Another ECU: the old one's changes no longer reach the formula.
    vellora::testing::FakeFormulaContext second{&f.vdf};
    f.formula.setEcu(&second);
    const std::size_t before = f.results.size();
    f.ecu.changed(f.gear);
    EXPECT_EQ(f.results.size(), before);
    second.changed(f.gear);
    EXPECT_EQ(f.results.size(), before + 1);
}

TEST(EnablerFormulaTest, NaNAndErrorsEnable)
{
    EnablerFixture f;
    f.formula.setEcu(&f.ecu);
    // NaN compares unequal to 0.
    EXPECT_TRUE(f.formula.setText("0 / 0"));
    EXPECT_EQ(f.results.back(), true);

    // A formula that does not compile enables its item and keeps its
    // message; evaluating runs nothing until the text compiles.
    EXPECT_FALSE(f.formula.setText("option('Missing') == 0"));
    EXPECT_EQ(f.results.back(), true);
    ASSERT_EQ(f.formula.diagnostics().records.size(), 1u);
    EXPECT_EQ(f.formula.diagnostics().records[0].message,
              "OptionReference not found: 'Missing'");
    EXPECT_TRUE(f.formula.evaluate());
    // The same failing text is compiled again (the last compilation failed).
    EXPECT_FALSE(f.formula.setText("option('Missing') == 0"));
    EXPECT_EQ(f.formula.diagnostics().records.size(), 1u);

    // A failure while evaluating is reported, not thrown, and enables.
    EXPECT_FALSE(f.formula.setText("X1 == 0"));
    EXPECT_EQ(f.results.back(), true);
    ASSERT_EQ(f.formula.diagnostics().records.size(), 1u);
    EXPECT_EQ(f.formula.diagnostics().records[0].message, "Input variable index out of range");

    EXPECT_TRUE(f.formula.setText("option('Gear') == 0"));
    EXPECT_TRUE(f.formula.diagnostics().records.empty());
    EXPECT_EQ(f.results.back(), true);
    f.setGear(1);
    EXPECT_EQ(f.results.back(), false);

    // The ECU going away drops the program at the next compilation.
    {
        vellora::testing::FakeFormulaContext shortLived{&f.vdf};
        f.formula.setEcu(&shortLived);
    }
    EXPECT_EQ(f.formula.source(), nullptr);
    EXPECT_TRUE(f.formula.recompile());
    EXPECT_FALSE(f.formula.program() && !f.formula.program()->instructions().empty());
}

TEST(EnablerFormulaTest, ConnectionsEndWithEitherSide)
{
    ChangeSignal changes;
    int probeCalls = 0;
    {
        EnablerFormula formula;
        EXPECT_FALSE(formula.isListening());
        formula.listenTo(changes);
        EXPECT_TRUE(formula.isListening());
        changes(std::vector<ChangeDetail>{{0x100, 4, 0}});
        formula.stopListening();
        EXPECT_FALSE(formula.isListening());
        formula.listenTo(changes);
        EXPECT_TRUE(formula.isListening());
    }
    // The formula is gone: its slot went with it, and the signal still
    // reaches the receivers that remain.
    struct Probe : korr::GuardedObject
    {
    } probe;
    changes.connect(&probe, [&](const std::vector<ChangeDetail>&) { ++probeCalls; });
    changes(std::vector<ChangeDetail>{});
    EXPECT_EQ(probeCalls, 1);

    EnablerFormula survivor;
    {
        ChangeSignal shortLived;
        survivor.listenTo(shortLived);
        EXPECT_TRUE(survivor.isListening());
    }
    EXPECT_FALSE(survivor.isListening());
    survivor.stopListening();
}

} // namespace
