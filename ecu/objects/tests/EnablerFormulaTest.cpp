/*
 * Checks an EnablerFormula that was never given a text, and its connection to a ChangeSignal.
 * Without a text it evaluates to true and does not call its callback. A connection made by
 * listenTo ends through stopListening, with the formula or with the signal, whichever comes first.
 */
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
    int probeCalls = 0;
    {
        EnablerFormula formula;
        EXPECT_FALSE(formula.isListening());
        formula.listenTo(changes);
        EXPECT_TRUE(formula.isListening());
        changes(std::vector<ChangeDetail>{{0x100, 4, 0}});
        formula.stopListening();
        EXPECT_FALSE(formula.isListening());
        // Connects again, so that the formula is destroyed at the end of this block while it is
        // still listening.
        formula.listenTo(changes);
        EXPECT_TRUE(formula.isListening());
    }
    // The formula is gone: its slot went with it, and the signal still
    // reaches the receivers that remain.
    struct Probe : korr::GuardedObject
    {
    } probe;
    changes.connect(&probe, [&](const std::vector<ChangeDetail>&) { ++probeCalls; });
    // A slot that outlived the formula would run here on a destroyed object.
    changes(std::vector<ChangeDetail>{});
    EXPECT_EQ(probeCalls, 1);

    EnablerFormula survivor;
    {
        ChangeSignal shortLived;
        survivor.listenTo(shortLived);
        EXPECT_TRUE(survivor.isListening());
    }
    EXPECT_FALSE(survivor.isListening());
    // The signal no longer exists at this point, so there is nothing left to disconnect from.
    survivor.stopListening();
}

} // namespace
