// The formula editor's tables and insert texts: the 31 functions and 20
// operators in order, a call's placeholder commas and caret, the object forms
// by kind, and the help over a token.
#include "app/script_tools/FormulaTables.h"

#include "app/scripting/testsupport/ScriptTestDefinition.h"

#include <gtest/gtest.h>

namespace formulatablestest {

using korr::String;
using namespace txcore;

const lumo::MathFunction& function(const char* name)
{
    for (const lumo::MathFunctionRef& f : formulaFunctionTable().items())
        if (f->name == String(name))
            return *f;
    throw std::runtime_error(name);
}

TEST(FormulaTablesTest, TheFunctionsAndOperatorsInTheirOrder)
{
    const auto& rows = formulaFunctionTable().items();
    ASSERT_EQ(rows.size(), 31u);
    EXPECT_EQ(rows.front()->signature, String("abs(x)"));
    EXPECT_EQ(rows[7]->signature, String("atan2(y, x)"));
    EXPECT_EQ(rows.back()->name, String("channel"));
    EXPECT_EQ(&formulaFunctionTable(), &formulaFunctionTable()) << "one shared table";
    const auto& ops = formulaOperators();
    ASSERT_EQ(ops.size(), 20u);
    EXPECT_STREQ(ops.front().caption, "Plus");
    EXPECT_STREQ(ops[8].text, ">=");
    EXPECT_STREQ(ops.back().caption, "Logical NOT");
}

TEST(FormulaTablesTest, InsertTextsAndCarets)
{
    struct Case
    {
        const char* name;
        const char* text;
        std::int32_t caret;
    };
    const Case calls[] = {
        {"abs", "abs() ", 4},
        {"atan2", "atan2(, ) ", 6},
        {"interp", "interp() ", 7},
    };
    for (const Case& c : calls) {
        SCOPED_TRACE(c.name);
        const FormulaInsertion in = formulaCallInsertion(function(c.name));
        EXPECT_EQ(in.text, String(c.text));
        EXPECT_EQ(in.caret, c.caret);
    }
    EXPECT_EQ(formulaOperatorInsertion(formulaOperators()[17]).text, String("&& "));
    const FormulaInsertion constant = formulaConstantInsertion(String("K_REV"));
    EXPECT_EQ(constant.text, String("sysc(K_REV)"));
    EXPECT_EQ(constant.caret, 11);

    const std::unique_ptr<vellora::Vdf> vdf = test::makeScriptTestDefinition();
    EXPECT_EQ(formulaObjectInsertion(*vdf->parameterAt(0)).text, String("channel('rpm') "));
    EXPECT_EQ(formulaObjectInsertion(*vdf->optionAt(0)).text, String("option('mode') "));
    EXPECT_EQ(formulaObjectInsertion(*vdf->tableAt(0)).text, String("table('fuel trim') "));
    EXPECT_EQ(formulaObjectInsertion(*vdf->mapAt(0)).text, String("map('ignition') "));
}

TEST(FormulaTablesTest, HelpOverAToken)
{
    EXPECT_EQ(formulaHoverText(String("K"), true, nullptr), String("System Constant:\n\nK"));
    EXPECT_EQ(formulaHoverText(String("sqrt"), false, &formulaFunctionTable()),
              String("sqrt(x)\n\nReturns the square root of 'x'.\n"));
    EXPECT_TRUE(formulaHoverText(String("nothing"), false, &formulaFunctionTable()).empty());
    EXPECT_TRUE(formulaHoverText(String("sqrt"), false, nullptr).empty());
}

} // namespace formulatablestest
