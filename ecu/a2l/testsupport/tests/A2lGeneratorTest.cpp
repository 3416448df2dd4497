// Generated descriptions: the same seed gives the same text, and the text
// loads without a message into the counts asked for and writes back whole.
#include "ecu/a2l/testsupport/A2lGenerator.h"
#include "ecu/a2l/File.h"

#include <gtest/gtest.h>

namespace {

// Each test builds a small description in memory, loads it into a File whose document reports to
// this counter, and compares the sizes of the module's lists with the options. The reporter is
// attached before load, so messages raised during the read are counted. write() must then give
// back exactly the text that was loaded.
struct CountingReporter : A2L::Reporter
{
    void report(const A2L::Report&) override { ++count; }
    int count = 0;
};

TEST(A2lGenerator, SeededTextThatLoadsWhole)
{
    A2L::A2lGeneratorOptions options;
    options.seed = 7;
    options.measurements = 300;
    options.characteristics = 100;
    options.compuMethods = 20;
    const std::string text = A2L::generateA2l(options);
    EXPECT_EQ(A2L::generateA2l(options), text);
    // Only the seed differs from the first text, so the counts stay equal while the content must
    // change. `text` still holds the seed 7 output used below.
    options.seed = 8;
    EXPECT_NE(A2L::generateA2l(options), text);

    A2L::File file;
    CountingReporter reporter;
    file.document().setReporter(&reporter);
    ASSERT_EQ(file.load("generated.a2l", text.data(), text.size()), 0);
    EXPECT_EQ(reporter.count, 0);
    EXPECT_EQ(file.document().lineBreak(), "\r\n");
    const A2L::MODULE& module = file.PROJECT->MODULE[0];
    EXPECT_EQ(module.MEASUREMENT.size(), 300u);
    EXPECT_EQ(module.CHARACTERISTIC.size(), 100u);
    EXPECT_EQ(module.COMPU_METHOD.size(), 20u);
    // Index 299 is the last of the 300 measurements; ifData is on by default.
    EXPECT_EQ(module.MEASUREMENT[299].IF_DATA.size(), 1u);
    EXPECT_EQ(file.write(), text);

    // The same File is loaded again, so an empty IF_DATA also shows that the first tree's
    // measurement 0 was replaced.
    options.crlf = false;
    options.ifData = false;
    const std::string plain = A2L::generateA2l(options);
    EXPECT_EQ(plain.find('\r'), std::string::npos);
    ASSERT_EQ(file.load("plain.a2l", plain.data(), plain.size()), 0);
    EXPECT_TRUE(file.PROJECT->MODULE[0].MEASUREMENT[0].IF_DATA.empty());
}

TEST(A2lGenerator, AxisPointsFunctionsAndGroups)
{
    A2L::A2lGeneratorOptions options;
    options.measurements = 50;
    options.characteristics = 40;
    options.compuMethods = 8;
    // These three default to 0, so the other test generates none of them.
    options.axisPts = 6;
    options.functions = 12;
    options.groups = 11;
    const std::string text = A2L::generateA2l(options);
    A2L::File file;
    CountingReporter reporter;
    file.document().setReporter(&reporter);
    ASSERT_EQ(file.load("generated.a2l", text.data(), text.size()), 0);
    EXPECT_EQ(reporter.count, 0);
    const A2L::MODULE& module = file.PROJECT->MODULE[0];
    EXPECT_EQ(module.AXIS_PTS.size(), 6u);
    EXPECT_EQ(module.FUNCTION.size(), 12u);
    EXPECT_EQ(module.GROUP.size(), 11u);
    EXPECT_EQ(module.CHARACTERISTIC.size(), 40u);
    EXPECT_TRUE(module.GROUP[0].SUB_GROUP);
    EXPECT_EQ(file.write(), text);
}

} // namespace
