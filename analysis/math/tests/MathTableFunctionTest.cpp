// Library functions whose body is a table: calls compiled and bound, run
// per lane, and the calls that do not give one value per axis.
#include "analysis/math/MathTableFunction.h"
#include "analysis/logdata/LayerEntry.h"
#include "analysis/math/MathFunctionRegistry.h"
#include "analysis/math/MathGrammar.h"
#include "analysis/math/MathProgram.h"
#include "analysis/math/MathVM.h"
#include "analysis/math/MathVMException.h"
#include "analysis/math/tests/MathTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tabletest {

using lumo::LookupAxis;
using lumo::LookupTable;
using lumo::MathOp;
using lumo::MathProgram;
using lumo::MathValue;
using mathtest::failureOf;

// gain(x): 0 at 0, 100 at 10; map(x, y) over a 2 x 2 grid.
lumo::MathLibrary tables()
{
    lumo::MathLibrary library;
    library.functions() = lumo::builtinFunctions();
    // Two axis points give a straight line, so gain is 10 times x from 0 to 10 and x = 2.5 reads
    // 25.
    library.functions().push_back(lumo::makeTableFunction(
        "gain", "gain(x)", "", LookupTable{{LookupAxis({0.0, 10.0})}, {0.0, 100.0}}));
    // The first axis runs fastest in the values: 0 and 1 lie at y = 0, 10 and 11 at y = 2. Between
    // the points that makes map(x, y) = x + 5y, so map(0.5, 1) is 5.5.
    library.functions().push_back(lumo::makeTableFunction(
        "map", "map(x, y)", "",
        LookupTable{{LookupAxis({0.0, 1.0}), LookupAxis({0.0, 2.0})}, {0.0, 1.0, 10.0, 11.0}}));
    return library;
}

TEST(MathTableFunction, CallsReadTheTablePerLane)
{
    const lumo::MathLibrary library = tables();
    const lumo::MathInfoPtr info(new lumo::MathInfo(nullptr, {}, &library));
    lumo::test::MemoryLog log;
    // Four samples, one for each lane of the run below, with values below, inside and above the
    // axis of gain.
    log.addEvenly("x", "", 1'000'000, {-5.0, 2.5, 5.0, 20.0}).period = 1'000'000;
    log.updateDuration();

    struct Case
    {
        const char* text;
        double expected[4];
    } cases[] = {
        {"gain('x')", {0.0, 25.0, 50.0, 100.0}},         // clamped at both ends
        {"gain(5) + 'x' * 0", {50.0, 50.0, 50.0, 50.0}}, // folded
        {"map(0.5, 'x' / 2.5)", {0.5, 5.5, 10.5, 10.5}},
    };
    for (const Case& c : cases) {
        MathProgram program(info);
        ASSERT_TRUE(lumo::parseMathProgram(c.text, program, nullptr, info).ok) << c.text;
        // Binding comes before the seek, because nothing else here gives the program a time base.
        ASSERT_TRUE(program.bind({lumo::LayerEntry(mathtest::openMemorySource(log))}, nullptr, 0))
            << c.text;
        ASSERT_TRUE(program.seekTimeBase(0));
        lumo::MathVM vm;
        lumo::MathValueBlock result;
        vm.execute(result, program, 4);
        ASSERT_EQ(result.count, 4) << c.text;
        for (int lane = 0; lane < 4; ++lane)
            EXPECT_DOUBLE_EQ(result.lanes[lane].realPayload(), c.expected[lane])
                << c.text << " lane " << lane;
    }

    // A call with the wrong count does not compile.
    MathProgram wrong(info);
    // The parser accepts a call with too few arguments; the count is compared with the function
    // only when the program is bound, and this fails even with no layers given.
    ASSERT_TRUE(lumo::parseMathProgram("map(1)", wrong, nullptr, info).ok);
    EXPECT_EQ(failureOf([&] { wrong.bind({}, nullptr, 0); }),
              "Invalid number of arguments for function: 'map'. 2 expected.");
}

TEST(MathTableFunction, QueriesThatDoNotFitTheTable)
{
    // The record is used directly, without parser or bind, so that a wrong argument count gets as
    // far as the table query.
    lumo::MathFunction map = lumo::makeTableFunction(
        "map", "map(x, y)", "",
        LookupTable{{LookupAxis({0.0, 1.0}), LookupAxis({0.0, 2.0})}, {0.0, 1.0, 10.0, 11.0}});
    struct Case
    {
        std::uint32_t arguments;
        const char* message;
    } cases[] = {
        {0, "No parameters given to lookup table query"},
        {1, "Lookup table query with 1 arguments on a table of 2 axes"},
        {3, "Lookup table query with 3 arguments on a table of 2 axes"},
    };
    for (const Case& c : cases) {
        MathProgram program;
        for (std::uint32_t i = 0; i < c.arguments; ++i)
            program.addPush(MathValue::ofReal(0.5));
        // The count is passed on as given, and as many values were pushed before it, so the
        // failure comes from the query and not from a short stack.
        program.addCall(map, c.arguments);
        program.add(MathOp::ProgramEnd);
        program.dispatch();
        lumo::MathVM vm;
        lumo::MathValueBlock result;
        EXPECT_EQ(failureOf([&] { vm.execute(result, program, 1); }), c.message);
    }

    // A record that lost its operation still runs its table.
    map.implementation = nullptr;
    // The two pushed values fit the two axes: x = 1 picks the values 1 and 11, and y = 1 lies
    // halfway from 0 to 2, which gives 6.
    MathProgram program;
    program.addPush(MathValue::ofReal(1.0));
    program.addPush(MathValue::ofReal(1.0));
    program.addCall(map, 2);
    program.add(MathOp::ProgramEnd);
    program.dispatch();
    lumo::MathVM vm;
    lumo::MathValueBlock result;
    vm.execute(result, program, 1);
    EXPECT_DOUBLE_EQ(result.lanes[0].realPayload(), 6.0);
}

} // namespace tabletest
