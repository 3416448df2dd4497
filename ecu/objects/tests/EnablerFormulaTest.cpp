#include "ecu/objects/EnablerFormula.h"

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
    formula.setCallback([&](bool) { called = true; });
    EXPECT_TRUE(formula.evaluate());
    EXPECT_FALSE(called);
}

TEST(EnablerFormulaTest, ConnectionsEndWithEitherSide)
{
    ChangeSignal changes;
    {
        EnablerFormula formula;
        formula.listenTo(changes);
        changes(std::vector<ChangeDetail>{{0x100, 4, 0}});
        formula.stopListening();
        formula.listenTo(changes);
    }
    // The formula is gone: emitting reaches nothing.
    changes(std::vector<ChangeDetail>{});

    EnablerFormula survivor;
    {
        ChangeSignal shortLived;
        survivor.listenTo(shortLived);
    }
    survivor.stopListening();
}

} // namespace
