// The analysis services the math library makes: its channel factory, and the
// functions of its language that the log files reach (built-ins, formula
// compiler, logger-expression printer; no trace-settings reader).
#include "analysis/math/MathServices.h"

#include "analysis/logs/MathFunctionModel.h"
#include "analysis/logs/MathInfo.h"
#include "analysis/logs/MathLibrary.h"
#include "analysis/math/LoggerExpression.h"
#include "analysis/math/MathChannel.h"
#include "analysis/math/MathChannelFactoryImpl.h"
#include "analysis/math/MathFunctionRegistry.h"
#include "analysis/math/tests/MathChannelTestSupport.h"
#include "analysis/math/testsupport/AnalysisServicesForTests.h"

#include <gtest/gtest.h>

#include <bit>

namespace lumo {
namespace {

TEST(MathServices, TheRecordHoldsTheFactoryAndTheFunctionsOfTheLanguage)
{
    const AnalysisServicesPtr services = makeAnalysisServices();
    ASSERT_TRUE(services);
    EXPECT_NE(dynamic_cast<MathChannelFactoryImpl*>(services->mathChannels.get()), nullptr);

    const MathHooks& math = services->math;
    const MathInfo info(&math);
    EXPECT_EQ(info.symbols().size(), 5u) << "the constants";
    EXPECT_NE(info.findSymbol("PI"), nullptr);
    EXPECT_EQ(info.functionModel().count(), builtinFunctionModel().count());

    MathLibrary library;
    const MathLibrary::Channel output = LogChannelInfo::create();
    EXPECT_TRUE(library.compileFormula(&math, output, "PI * abs('a')"));
    EXPECT_FALSE(library.compileFormula(&math, output, "2 +"));

    const std::vector<LoggerToken> tokens = {
        {0, 0}, {3, 0}, {loggertoken::kNumber, std::bit_cast<std::uint64_t>(2.0)}};
    EXPECT_EQ(printLoggerExpression(&math, tokens, {"RPM"}), "'RPM' * 2");

    // Its factory makes the math channels of a data source.
    mathtest::CountingHost host;
    const LogDataSourcePtr source(new test::MemoryLogSource(&host, test::MemoryLog(), services));
    const LogChannelPtr made =
        source->mathChannelFactory()->makeMathChannel(mathtest::mathDescription("m"), *source);
    EXPECT_NE(dynamic_cast<MathChannel*>(made.get()), nullptr);

    // No access prompt unless one is given; a given one is the record's.
    EXPECT_FALSE(services->accessPrompt);
    const AnalysisServicesPtr prompting = makeAnalysisServices(
        [](SetupAclInterface&, const std::string&, const korr::String&) { return true; });
    EXPECT_TRUE(prompting->accessPrompt);
}

TEST(MathServices, TheTestsShareOneRecord)
{
    const AnalysisServicesPtr& shared = test::analysisServices();
    ASSERT_TRUE(shared);
    EXPECT_EQ(test::analysisServices(), shared);
    EXPECT_TRUE(shared->mathChannels);
    EXPECT_TRUE(shared->math.appendBuiltinFunctions);
}

} // namespace
} // namespace lumo
