/*
 * Checks how functions read from definition text show or hide options and tables. A World supplies
 * the definition, a calibration in memory and a formula context; build() parses a text and makes
 * the RuntimeFunctions from it, and update() evaluates the formulas and applies the result to the
 * objects' option settings. The tests then compare flags(), a string of six digits, with what the
 * parent, exclusion and sharing rules should give. The later cases cover cycles, a long chain, the
 * restoring of flags on destruction and the place at which a formula error is reported.
 */
#include "ecu/formula/RuntimeFunction.h"
#include "ecu/definition/Vdf.h"
#include "ecu/formula/tests/FakeFormulaContext.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace runtime_function_test {

using namespace vellora;
using korr::parsers::ErrorCode;

// A definition of one-byte options "Sw", "T1" ... "T5" (each at its own
// address, all 0) and a table "Tab", a calibration context over it, and
// an extension read from text.
struct World
{
    // The definition comes first because the calibration and the context take its address: members
    // are destroyed in reverse order, so it outlives both. Tests declare their World before the
    // RuntimeFunctions for the same reason, since destroying those writes settings back to the
    // objects here.
    Vdf vdf;
    vellora::test::MemoryCalibration cal{0, 0x100, &vdf};
    vellora::testing::FakeFormulaContext context{&vdf};
    std::map<std::string, Option*> options;
    Table* tab = nullptr;
    std::shared_ptr<EcuDefExtension> extension;

    World()
    {
        vdf.attachCalibration(&cal);
        context.calibration = &cal;
        std::uint32_t address = 0x10;
        for (const char* name : {"Sw", "T1", "T2", "T3", "T4", "T5"}) {
            Option* o = vdf.createOption();
            o->setName(name);
            o->setDataType(11);
            // The addresses run from 0x10 for Sw to 0x15 for T5, so T1 is at 0x11. Tab lies apart
            // at 0x40. The tests recognize a reported change by these addresses.
            o->setAddress(address++, 1);
            options[name] = o;
        }
        tab = vdf.createTable();
        tab->setName("Tab");
        tab->setDataType(11);
        tab->setAddress(0x40, 1);
        tab->xAxis().setCount(2);
    }

    const EcuDefExtension& read(const std::string& text)
    {
        // Each read starts a fresh extension, so messages of an earlier text do not mix with those
        // of the new one.
        extension = EcuDefExtension::create();
        extension->parseText("/ext/functions.korredx", text);
        EXPECT_TRUE(extension->messages().ok)
            << (extension->messages().records.empty()
                    ? std::string()
                    : extension->messages().records.front().message);
        return *extension;
    }
    std::unique_ptr<RuntimeFunctions> build(const std::string& text)
    {
        read(text);
        return std::make_unique<RuntimeFunctions>(*extension, context, extension->messages());
    }
    void set(const char* name, std::uint8_t value)
    {
        Option* o = options.at(name);
        // Writing the byte is not enough: the context must be told that the option changed, or the
        // formulas that read it would not become dirty.
        cal.poke(o->address(-1).address, {value});
        context.changed(o);
    }
    // "1" or "0" per option T1 ... T5, then the table.
    std::string flags() const
    {
        std::string out;
        for (const char* name : {"T1", "T2", "T3", "T4", "T5"})
            out += std::to_string(options.at(name)->optionSetting());
        // For example "011110" means that T1 and the table are hidden while T2 to T5 are shown.
        return out + std::to_string(tab->optionSetting());
    }
};

TEST(RuntimeFunctionTest, AnOptionAloneBecomesAFormula)
{
    World w;
    auto functions = w.build("{functions: [{id: 'f', enable_if: {option: 'Sw'}, objects: 'T1'},"
                             " {id: 'g', objects: 'T2'}]}");
    // The formula text shows that the short form {option: 'Sw'} is turned into a call of option().
    // Function g has no condition and therefore no formula, and an unknown id gives null.
    const RuntimeFunction* f = functions->find("f");
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->formula(), nullptr);
    EXPECT_EQ(f->formula()->formula(), "option('Sw')");
    EXPECT_FALSE(f->ownEnabled()) << "the first evaluation reaches the function";
    EXPECT_EQ(functions->find("g")->formula(), nullptr);
    EXPECT_EQ(functions->find("nothing"), nullptr);
}

TEST(RuntimeFunctionTest, FalseHidesAndAnEnabledFunctionKeepsShown)
{
    World w;
    auto functions = w.build("{functions: ["
                             " {id: 'off', enable_if: {expr: '0'}, options: ['T1', 'T2'],"
                             "  tables: 'Tab'},"
                             " {id: 'on', enable_if: {expr: '1'}, objects: 'T2'}]}");
    std::vector<EcuDataRef> changes;
    EXPECT_TRUE(functions->update(&changes));
    // Function 'off' hides T1, T2 and Tab, but T2 is also listed by the enabled 'on', which wins.
    // Only T1 (0x11) and the table (0x40) change, and T2 is not reported.
    EXPECT_EQ(w.flags(), "011110");
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].address, 0x11u);
    EXPECT_EQ(changes[1].address, 0x40u);
    EXPECT_EQ(functions->hidden().size(), 2u);
    // Clean: nothing is applied, not even a flag changed behind its back.
    w.options["T2"]->setOption(0);
    // The list still holds two entries afterwards, and T2 keeps the 0 set by hand: a clean update
    // neither evaluates nor repairs anything.
    EXPECT_FALSE(functions->update(&changes));
    EXPECT_EQ(changes.size(), 2u);
    EXPECT_EQ(w.flags(), "001110");
}

TEST(RuntimeFunctionTest, ParentsGovernTheirChildren)
{
    World w;
    auto functions = w.build(
        "{functions: ["
        " {id: 'parent', enable_if: {expr: 'option(\"Sw\")'}, functions: ['child', 'plain']},"
        " {id: 'child', enable_if: {expr: '1'}, objects: 'T1'},"
        " {id: 'plain', objects: 'T2'},"
        " {id: 'free', objects: 'T3', functions: 'free child'},"
        " {id: 'free child', objects: 'T4'}]}");
    // The roots are 'parent' and 'free'; the other three functions are named as children.
    EXPECT_EQ(functions->roots().size(), 2u);
    // Sw is 0: the parent disables both children, whatever their own state;
    // functions without a formula on their path change nothing.
    EXPECT_TRUE(functions->update());
    EXPECT_EQ(w.flags(), "001111");
    EXPECT_TRUE(functions->find("plain")->conditional());
    EXPECT_FALSE(functions->find("free child")->conditional());

    // The parent's formula follows its option.
    std::vector<EcuDataRef> changes;
    w.set("Sw", 1);
    EXPECT_TRUE(functions->dirty());
    // Both T1 and T2 come back, which makes two changes. T2 follows although 'plain' has no
    // formula of its own, because it takes its state from the parent.
    EXPECT_TRUE(functions->update(&changes));
    EXPECT_EQ(w.flags(), "111111");
    EXPECT_EQ(changes.size(), 2u);
    // Writing the value the option already has leaves the set clean, so no update is due.
    w.set("Sw", 1);
    EXPECT_FALSE(functions->dirty());
    w.set("Sw", 0);
    EXPECT_TRUE(functions->update());
    EXPECT_EQ(w.flags(), "001111");
}

TEST(RuntimeFunctionTest, ExclusionsAndInheritance)
{
    World w;
    auto functions = w.build(
        "{functions: ["
        " {id: 'p', enable_if: {expr: '0', exclude: {objects: 'T2', functions: 'c1',"
        "   options: 'c2'}}, objects: ['T1', 'T2'], functions: ['c1', 'c2', 'c3']},"
        " {id: 'c1', objects: 'T3'},"
        " {id: 'c2', objects: 'T4'},"
        " {id: 'c3', objects: 'T5'}]}");
    // Exclusion narrows what the formula governs, not what is listed: affected() keeps T1 and T2
    // while targets() keeps T1 alone, and of three children only c3 inherits. The exclusion names
    // c1 under functions and c2 under options, and both forms work.
    const RuntimeFunction* p = functions->find("p");
    EXPECT_EQ(p->affected().size(), 2u);
    EXPECT_EQ(p->targets().size(), 1u);
    EXPECT_EQ(p->children().size(), 3u);
    EXPECT_EQ(p->inheriting().size(), 1u);
    EXPECT_TRUE(functions->update());
    // T2 is excluded, c1 and c2 do not inherit (and have no formula).
    EXPECT_EQ(w.flags(), "011101");
}

TEST(RuntimeFunctionTest, CyclesAndSharedChildrenEnd)
{
    World w;
    // Here a and b name each other and a also names itself, so a walk without a record of visited
    // functions would not end. The one formula is r's, and its 0 has to reach T1, T2 and, through
    // c0, the end of the chain.
    std::string text = "{functions: [{id: 'r', enable_if: {expr: '0'}, functions: ['a', 'b']},"
                       " {id: 'a', functions: ['b', 'a'], objects: 'T1'},"
                       " {id: 'b', functions: ['a', 'c0'], objects: 'T2'}";
    // A long chain of functions, each the child of the one before.
    for (int i = 0; i < 5000; ++i)
        text += ", {id: 'c" + std::to_string(i) + "', functions: 'c" + std::to_string(i + 1) + "'}";
    // The loop stops at c4999, which names c5000 as its child; this entry closes the chain with
    // the object T3. The depth matters as much as the cycle, as a false state must pass through
    // 5001 functions.
    text += ", {id: 'c5000', objects: 'T3'}]}";
    auto functions = w.build(text);
    EXPECT_TRUE(functions->update());
    EXPECT_EQ(w.flags(), "000111");
    EXPECT_FALSE(functions->find("c5000")->effective());
}

TEST(RuntimeFunctionTest, DestructionRestoresHiddenObjects)
{
    World w;
    auto functions = w.build("{functions: [{id: 'f', enable_if: {expr: '0'}, objects: ['T1', 'T2']}]}");
    EXPECT_TRUE(functions->update());
    EXPECT_EQ(w.flags(), "001111");
    // Destroying the set gives T1 and T2 their setting 1 again. Without that, T2 would stay hidden
    // below, where no function lists it any more.
    functions.reset();
    EXPECT_EQ(w.flags(), "111111");
    // The function no longer lists T2: the next set leaves it shown.
    functions = w.build("{functions: [{id: 'f', enable_if: {expr: '0'}, objects: ['T1']}]}");
    EXPECT_TRUE(functions->update());
    EXPECT_EQ(w.flags(), "011111");
    functions.reset();
    EXPECT_EQ(w.flags(), "111111");
}

TEST(RuntimeFunctionTest, FormulaErrorsAreLocatedInTheFile)
{
    World w;
    const std::string text = "{functions: [\n"
                             "  {id: 'f', enable_if: {expr: `1 +\n  foo(2)`}, objects: 'T1'},\n"
                             "  {id: 'g', enable_if: {expr: 'X0'}, objects: 'T2'}]}";
    // read() expects no messages, so the text itself is well formed. The two errors appear when
    // the RuntimeFunctions are made, because the formulas are parsed at that point.
    const EcuDefExtension& ext = w.read(text);
    const auto& fe = ext.allFunctions()[0]->enableIf.expr;
    const auto& ge = ext.allFunctions()[1]->enableIf.expr;
    ASSERT_EQ(fe.location.line, 2u);
    RuntimeFunctions functions(ext, w.context, w.extension->messages());
    const auto& records = w.extension->messages().records;
    ASSERT_EQ(records.size(), 2u);
    // The first expression spans two lines of the text and foo stands on the second, after two
    // spaces. The error is therefore one line below the start of the expression, at column 3 of
    // that line.
    EXPECT_EQ(records[0].code, ErrorCode::UndeclaredIdentifier);
    EXPECT_EQ(records[0].message, "Unknown function: foo");
    EXPECT_EQ(records[0].location.fileName, fe.location.fileName);
    EXPECT_EQ(records[0].location.line, fe.location.line + 1);
    EXPECT_EQ(records[0].location.column, 3u);
    EXPECT_EQ(records[0].location.length, fe.location.length);
    // On the expression's first line the column counts from the expression.
    EXPECT_EQ(records[1].message, "Invalid input variable: X0");
    EXPECT_EQ(records[1].location.line, ge.location.line);
    EXPECT_EQ(records[1].location.column, ge.location.column + 1);
    EXPECT_EQ(records[1].location.offset, ge.location.offset);
    // A failing formula keeps its function enabled.
    EXPECT_FALSE(functions.update());
    EXPECT_EQ(w.flags(), "111111");
}

} // namespace runtime_function_test
