// The global maths data source: empty answers, no saving, and the log
// information of a log without channels.
#include "analysis/logdata/LogDataSourceGlobal.h"

#include "analysis/logdata/tests/FakeLogDataSource.h"
#include "analysis/logs/SampleBlock.h"

#include <gtest/gtest.h>

#include <atomic>

namespace logdatasourceglobaltest {

using lumo::LogDataSourceGlobal;

TEST(LogDataSourceGlobal, SavingFailsWithItsMessageOnlyWhenAskedFor)
{
    // No host and no second argument are needed for a source that is never opened here.
    korr::RCPtr<LogDataSourceGlobal> source(new LogDataSourceGlobal(nullptr, nullptr));
    korr::String error;
    EXPECT_FALSE(source->saveAs(&error, "global.stf"));
    EXPECT_EQ(error, "Cannot save global maths data source");
    // A null error pointer is allowed: the save still fails, just without a message.
    EXPECT_FALSE(source->saveAs(nullptr, "global.stf"));
    error.clear();
    // The empty path makes no difference, and the error was cleared above, so the message must
    // come from this call.
    EXPECT_FALSE(source->save("", &error)) << "saving in place goes the same way";
    EXPECT_EQ(error, "Cannot save global maths data source");
}

TEST(LogDataSourceGlobal, OpensWithoutAFileAndReportsNoChannels)
{
    lumo::test::RecordingHost host;
    korr::RCPtr<LogDataSourceGlobal> source(new LogDataSourceGlobal(&host, nullptr));
    EXPECT_TRUE(source->isGlobal());
    // Filled beforehand to show that a successful open clears an old message.
    korr::String error = "stale";
    ASSERT_TRUE(source->openFile("lumo:/global_layer", &error));
    EXPECT_EQ(error, "");
    EXPECT_TRUE(source->isOpen());
    // The host hears of the markers and the channels before it hears that the source is open, and
    // it hears nothing else.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"markers", "channels", "opened"}));
    ASSERT_TRUE(source->markerInfo());
    EXPECT_TRUE(source->markerInfo()->markers.empty());
    EXPECT_TRUE(source->channelsState()->all.empty());

    // The fields start with values that differ from the expected ones, so a field that infoLocked
    // left alone would fail the checks. The lap source goes from 3 to 255.
    lumo::LogInfo info;
    info.channelCount = 9;
    info.duration = 9;
    info.lapSource = 3;
    source->infoLocked(info);
    EXPECT_EQ(info.channelCount, 0);
    EXPECT_EQ(info.mathDefinitionCount, 0);
    EXPECT_EQ(info.duration, 0);
    EXPECT_EQ(info.lapSource, 255);
    EXPECT_EQ(info.mathsAllowed, 1);
}

TEST(LogDataSourceGlobal, EveryReadAnswersNothing)
{
    korr::RCPtr<LogDataSourceGlobal> source(new LogDataSourceGlobal(nullptr, nullptr));
    ASSERT_TRUE(source->openFile("", nullptr));
    lumo::SampleBlock block;
    // Here and below the outputs start at 5 and must come back as 0. The source resets them even
    // when it has nothing to answer.
    std::int64_t next = 5;
    EXPECT_EQ(source->readSamples(0, block, next), 0);
    EXPECT_EQ(next, 0);
    std::int64_t index = 5;
    EXPECT_FALSE(source->indexAtTime(0, 100, index));
    EXPECT_EQ(index, 0);
    lumo::TimeValue time = 5;
    source->timeAtIndex(time, 0, 3);
    EXPECT_EQ(time, 0);
    time = 5;
    source->channelEndTime(time, nullptr);
    EXPECT_EQ(time, 0);
    EXPECT_FALSE(source->isStreamed());
    EXPECT_FALSE(source->knownBounds(nullptr, nullptr, nullptr));

    korr::String text = "x";
    source->comment(text);
    EXPECT_EQ(text, "");
    text = "x";
    source->notes(text);
    EXPECT_EQ(text, "");
    text = "x";
    source->defaultExtension(text);
    EXPECT_EQ(text, "");
    source->setNotes("<notes/>");
    source->notes(text);
    EXPECT_EQ(text, "") << "texts are ignored";

    // A valid description goes in and null comes out, so a caller cannot mistake its old object
    // for an answer.
    lumo::LogChannelInfoPtr description = lumo::LogChannelInfo::create();
    source->channelInfo(description, 0);
    EXPECT_EQ(description, nullptr);
    description = lumo::LogChannelInfo::create();
    source->mathDefinition(description, 0);
    EXPECT_EQ(description, nullptr);
    // The continue flag stays set, so the refusal of the export is not a cancellation.
    std::atomic<std::uint8_t> keepGoing{1};
    lumo::LogExportRequest request;
    request.end = 10;
    EXPECT_FALSE(source->exportRange(request, {}, &keepGoing));
    EXPECT_EQ(source->accessControl(), nullptr);
}

} // namespace logdatasourceglobaltest
