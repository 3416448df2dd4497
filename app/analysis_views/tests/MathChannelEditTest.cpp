// A math channel checked against a log's math information and written into
// the context's second math set: errors with their UTF-16 places, a new
// definition reaching the log, an edited one keeping its identity.
#include "app/analysis_views/MathChannelEdit.h"
#include "app/analysis_views/LogContextImpl.h"
#include "app/analysis_views/testsupport/LogContextTesting.h"

#include "analysis/logdata/LogFile.h"
#include "analysis/math/testsupport/AnalysisServicesForTests.h"

#include <gtest/gtest.h>

namespace mathchanneledittest {

using lumo::test::kMs;

// Opens a log with a single Lambda channel in a context, checks scripts against that log's math
// information, then writes a definition into the model and follows it to the open log file. The
// fixture attaches its recorder before openLog, which takes it as an argument. The first test
// needs no waiting, since checkMathScript returns its errors directly. The second pumps until the
// log file and the channels model have caught up with each write.
class MathChannelEditTest : public ::testing::Test
{
protected:
    MathChannelEditTest() : context(lumo::test::analysisServices())
    {
        context.addListener(&recorder);
        lumo::test::MemoryLog log;
        log.addEvenly("Lambda", "ratio:lambda", 10 * kMs, {0.9, 1.0, 1.1});
        log.updateDuration();
        layer = lumo::test::openLog(context, recorder, log, "lambda.qlo");
    }
    // The recorder is declared after the context and so destroyed before it; detaching here keeps
    // the context from holding a pointer to a dead listener.
    ~MathChannelEditTest() override { context.removeListener(&recorder); }

    lumo::LogContextImpl context;
    lumo::test::ViewEventRecorder recorder;
    lumo::LayerPtr layer;
};

TEST_F(MathChannelEditTest, ErrorsComeWithTheirPlacesAndAGoodScriptHasNone)
{
    ASSERT_TRUE(layer);
    const lumo::MathInfoPtr info = context.logFileModel().mathInfo();
    struct Case
    {
        const char* script;
        std::size_t errors;
        std::int32_t position;
    };
    // Places count from 0: the quoted name fills 0 to 7, the minus is at 9, so the second operand
    // starts at 11. The open bracket at 11 is reported at 12, the end of the text.
    for (const Case c :
         {Case{"'Lambda' - 1", 0, 0}, Case{"'Lambda' - nofunc(1)", 1, 11},
          Case{"'Lambda' - 'Nothing'", 1, 11}, Case{"'Lambda' - (", 1, 12}, Case{"", 1, 0}}) {
        const std::vector<lumo::MathStatus> errors =
            lumo::checkMathScript(korr::String(c.script), info);
        ASSERT_EQ(errors.size(), c.errors) << c.script;
        if (c.errors) {
            EXPECT_FALSE(errors[0].ok);
            EXPECT_FALSE(errors[0].message.empty()) << c.script;
            EXPECT_NEAR(errors[0].position, c.position, 1) << c.script;
        }
    }
    // A character above ASCII stops the parse where it stands.
    const std::vector<lumo::MathStatus> errors =
        lumo::checkMathScript(korr::String::fromUtf8("1 + \xC2\xB0"), info);
    // The two UTF-8 bytes become one UTF-16 unit at index 4, after "1 + ".
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NEAR(errors[0].position, 4, 1);
}

TEST_F(MathChannelEditTest, AWrittenChannelReachesTheLogAndAnEditKeepsItsDefinition)
{
    ASSERT_TRUE(layer);
    lumo::LogFileModel& model = context.logFileModel();
    const korr::String name("LambdaMinusOne");
    EXPECT_FALSE(lumo::findMathDefinition(model, name));
    const lumo::LogChannelInfoPtr written =
        lumo::writeMathChannel(model, name, korr::String("'Lambda' - 1"));
    ASSERT_TRUE(written);
    EXPECT_EQ(lumo::findMathDefinition(model, name), written);
    lumo::LogFile* file = layer->logFile();
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return file->findChannel(name) != nullptr; }));
    ASSERT_TRUE(
        korr::testing::pumpUntil([&] { return context.channelsModel().findRow(name) >= 0; }));

    const lumo::LogChannelInfoPtr edited =
        lumo::writeMathChannel(model, name, korr::String("'Lambda' - 2"));
    EXPECT_EQ(edited, written) << "the same definition";
    // Read through the first pointer, so the edit must have changed the existing definition in
    // place.
    EXPECT_EQ(written->script, "'Lambda' - 2");
    EXPECT_EQ(model.impl().mathLibrary(1).channelCount(), 1u);
    // The channel is looked up on each pass and may be null, so the script is read only once a
    // channel is found.
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        const lumo::LogChannelPtr channel = file->findChannel(name);
        return channel && channel->description()->script == "'Lambda' - 2";
    }));
}

} // namespace mathchanneledittest
