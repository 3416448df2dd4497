/*
 * Runs export jobs and ECU jobs to their end and checks the result, error text and completion
 * signal each reports. The export tests write small logs into a temporary directory, prepare
 * settings from them and hand both to startPCLoggingExport, which settles the overwrite question
 * before a worker starts converting. The end of a job is seen either through wait or by pumping
 * events until isCompleted holds. The ECU job tests need no worker: a scripted transaction is
 * completed or released by hand, before or after the job attaches to it.
 */
#include "app/logging/PCLoggingExportJob.h"
#include "app/logging/DataChannel.h"
#include "app/logging/Job.h"

#include "analysis/logs/QloChannelInfo.h"
#include "analysis/logs/QloFileReader.h"
#include "analysis/logs/QloFileWriter.h"
#include "analysis/logs/QloReaderStream.h"
#include "core/foundation/base/Exception.h"
#include "ecu/transactions/EcuTransaction.h"
#include "platform/zephrin5/Zephrin5Session.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <type_traits>

using namespace txcore;
using korr::testing::pumpUntil;

namespace {

// A log of one stream per entry: {size, samples every ms}.
korr::String writeLog(const korr::testing::TempDir& dir, const char* file,
                      std::vector<std::pair<std::uint32_t, std::uint64_t>> streams)
{
    const korr::String path((dir / file).string());
    lumo::QloFileWriter writer;
    EXPECT_TRUE(writer.create(path));
    EXPECT_TRUE(writer.writeEcuInfo(L"SimECU", L"1.02"));
    int index = 0;
    for (const auto& [size, count] : streams) {
        lumo::QloChannelInfo info;
        info.sourceName = korr::String::Format("ch%d", index++);
        info.size = size;
        // The header's type is 4 for each stream, whatever its size; the size goes into the
        // description alone. So an entry of {5, 10} gives a log that can be written and prepared
        // but not converted.
        const std::size_t c = writer.addChannel({4, {1, 1000}, 255, info.toXml()});
        for (std::uint64_t i = 0; i < count; ++i) {
            // The writer gets the address of a 64-bit variable, wide enough for each stream size
            // used here.
            const std::uint64_t value = i;
            EXPECT_TRUE(writer.channel(c).writeSample(i, &value));
        }
    }
    EXPECT_TRUE(writer.close());
    return path;
}

PCLoggingExportSettings settingsFor(const korr::String& source, const korr::String& output,
                                    int rateCode = 0)
{
    PCLoggingExportSettings settings;
    settings.sourcePath = source;
    settings.outputPath = output;
    // prepare reads the source and fills the channel list, so the source has to exist by now and
    // the rate codes can be set only afterwards.
    EXPECT_TRUE(settings.prepare());
    // Replaces the rate that prepare proposed, so the number of ticks does not depend on the
    // proposal.
    for (PCLoggingExportSettings::Channel& channel : settings.channels)
        channel.rateCode = rateCode;
    return settings;
}

bool exists(const korr::String& path)
{
    return std::filesystem::exists(path.ToStdString());
}

} // namespace

TEST(PCLoggingExportJob, OverwriteRulesOfTheFileOptions)
{
    korr::testing::TempDir dir;
    const korr::String source = writeLog(dir, "a.qlo", {{4, 100}});
    const korr::String output((dir / "out.stf").string());
    // The overwrite rules matter only when the output exists already, so a file is put there
    // first. It is there for each case: the refused ones leave it and the third replaces it with
    // an export.
    std::ofstream(output.ToStdString()) << "old";
    struct Case
    {
        unsigned options;
        bool answer;
        bool asked;
        bool started;
        const char* message;
    };
    // Options 0 refuse outright, 1 ask first, 3 start without asking. The answer of false in the
    // last row shows that the callback has no say there.
    const Case cases[] = {
        {0, true, false, false, "Overwrite of file disabled in file options."},
        {1, false, true, false, "Overwrite of file cancelled by user."},
        {1, true, true, true, ""},
        {3, false, false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        PCLoggingExportJob job;
        korr::String question;
        const bool started = startPCLoggingExport(job, settingsFor(source, output), c.options,
                                                  [&](const korr::String& text) {
                                                      question = text;
                                                      return c.answer;
                                                  });
        EXPECT_EQ(started, c.started);
        EXPECT_EQ(!question.empty(), c.asked);
        if (c.asked)
            EXPECT_EQ(question, "Export log: Overwrite file?\n" + output);
        if (!started) {
            EXPECT_EQ(job.errorString(), c.message);
            // A refused start leaves only the message in the job; no exporter has been handed to
            // it.
            EXPECT_EQ(job.exporter(), nullptr);
            continue;
        }
        EXPECT_TRUE(job.wait());
        ASSERT_TRUE(pumpUntil([&] { return job.isCompleted(); }));
        EXPECT_FALSE(job.isFailed());
    }
}

TEST(PCLoggingExportJob, SuccessFailureAndExceptionTexts)
{
    korr::testing::TempDir dir;
    const korr::String good = writeLog(dir, "good.qlo", {{4, 500}, {2, 300}});
    const korr::String odd = writeLog(dir, "odd.qlo", {{5, 10}});
    {
        // A job that was never started has nothing to wait for, so wait returns true at once,
        // while the error text still tells that no export took place.
        PCLoggingExportJob job;
        EXPECT_EQ(job.errorString(), "Export was not started.");
        EXPECT_TRUE(job.wait());
        EXPECT_FALSE(job.cancel());
        EXPECT_EQ(job.progress(), 0.0);
    }
    {
        PCLoggingExportJob job;
        int completions = 0;
        job.completed.connect([&] { ++completions; });
        const korr::String output((dir / "good.stf").string());
        // An empty callback will do, since the output does not exist yet and no question arises.
        ASSERT_TRUE(startPCLoggingExport(job, settingsFor(good, output), 0, {}));
        // The job has completed when its wait returns; the worker's own word
        // of its end, arriving later, is not told again.
        EXPECT_TRUE(job.wait());
        EXPECT_TRUE(job.isCompleted());
        EXPECT_EQ(completions, 1);
        // Delivers what the worker queued before it ended; a second completion would show up here
        // as a count of 2.
        korr::testing::pumpEvents();
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(job.isFailed());
        EXPECT_EQ(job.errorString(), "");
        EXPECT_EQ(job.progress(), 1.0);
        EXPECT_TRUE(exists(output));
    }
    {
        // The source went away after the settings were made: the conversion
        // answers false without an exception.
        PCLoggingExportSettings settings =
            settingsFor(good, korr::String((dir / "x.stf").string()));
        // Changed only after prepare, so the channel list still describes the good log and the
        // failure comes from opening the source during the run.
        settings.sourcePath = korr::String((dir / "gone.qlo").string());
        PCLoggingExportJob job;
        ASSERT_TRUE(startPCLoggingExport(job, settings, 0, {}));
        EXPECT_FALSE(job.wait());
        ASSERT_TRUE(pumpUntil([&] { return job.isCompleted(); }));
        EXPECT_TRUE(job.isFailed());
        EXPECT_EQ(job.errorString(), "Export failed.");
    }
    {
        PCLoggingExportJob job;
        // Without a wait, completion has to come through the event loop alone. The exception
        // thrown on the worker ends as the job's error text.
        ASSERT_TRUE(startPCLoggingExport(
            job, settingsFor(odd, korr::String((dir / "odd.stf").string())), 0, {}));
        ASSERT_TRUE(pumpUntil([&] { return job.isCompleted(); }));
        EXPECT_TRUE(job.isFailed());
        EXPECT_EQ(job.errorString(), "Unhandled element size (5) for channel \"ch0\"");
    }
    {
        // The storage library refuses its session: its own exception, which
        // the program's family does not catch, fails the export with its
        // text, and nothing is written.
        static_assert(!std::is_base_of_v<korr::Exception, Zephrin5::Exception>);
        // Declared before the job, so it is destroyed after it and sessions are refused for as
        // long as the worker may run.
        const Zephrin5::SessionFailureHook::Scope refuse(&Zephrin5::kFailSessions);
        const korr::String output((dir / "refused.stf").string());
        PCLoggingExportJob job;
        ASSERT_TRUE(startPCLoggingExport(job, settingsFor(good, output), 0, {}));
        EXPECT_FALSE(job.wait());
        ASSERT_TRUE(pumpUntil([&] { return job.isCompleted(); }));
        EXPECT_TRUE(job.isFailed());
        EXPECT_EQ(job.errorString(), "Failed to create session");
        EXPECT_FALSE(exists(output));
    }
}

// Cancel reaches the conversion: nothing is written and the export fails,
// through the job and through the engine at a block of samples.
TEST(PCLoggingExportJob, ACancelledExportWritesNothingAndFails)
{
    korr::testing::TempDir dir;
    const korr::String source = writeLog(dir, "long.qlo", {{4, 20000}, {4, 20000}});
    const korr::String output((dir / "long.stf").string());
    {
        PCLoggingExportJob job;
        auto exporter = std::make_unique<PCLoggingExporter>(settingsFor(source, output));
        // Cancelling before the start takes the timing out of the test: the worker finds the
        // request already set, however fast it is.
        exporter->cancel();
        job.startExporter(std::move(exporter));
        EXPECT_FALSE(job.cancelAndWait());
        ASSERT_TRUE(pumpUntil([&] { return job.isCompleted(); }));
        EXPECT_TRUE(job.isFailed());
        EXPECT_EQ(job.errorString(), "Export cancelled.");
        EXPECT_FALSE(exists(output));
    }
    {
        // The engine runs on this thread without a job around it, so the exception reaches the
        // test itself instead of becoming an error text.
        PCLoggingExporterImpl impl(settingsFor(source, output));
        impl.cancel();
        // EXPECT_THROW checks only the type, so the inner handler compares the message and throws
        // the exception on.
        EXPECT_THROW(
            try { impl.run(); } catch (const korr::Exception& e) {
                EXPECT_EQ(e.message(), "Export cancelled.");
                throw;
            },
            korr::Exception);
        EXPECT_FALSE(exists(output));
    }
    {
        // The resampler stops after its first block.
        lumo::QloFileReader reader;
        ASSERT_TRUE(reader.open(source));
        DataChannel channel(4);
        ChannelResampler resampler(channel, reader.channel(0), 0, 20000 * 1000, 1, false);
        std::atomic<bool> cancel{true};
        resampler.setCancel(&cancel);
        EXPECT_FALSE(resampler.fill());
        // The flag was set before fill began, yet one full block is there: the request is looked
        // at between blocks, not before the first one.
        EXPECT_EQ(channel.count(), ChannelResampler::kBlock);
    }
}

namespace {

// Its run does nothing, and complete is made public, so a test decides when the transaction ends
// and with which code.
class ScriptedTransaction : public vellora::EcuTransaction
{
public:
    ScriptedTransaction() : vellora::EcuTransaction("scripted") {}
    bool run() override { return true; }
    using vellora::EcuTransaction::complete;
};

} // namespace

TEST(EcuJob, MessagesResultAndADeadTransaction)
{
    // This pointer holds the transaction's only reference. The job is given a bare pointer and
    // does not keep it alive, so setting the pointer to null below destroys the transaction.
    korr::RefCountedGuardedPtr<ScriptedTransaction> transaction(new ScriptedTransaction);
    EcuJob job(transaction.get());
    EXPECT_FALSE(job.isCompleted());
    // Emitting the signal directly stands for a running transaction's messages. The job keeps them
    // in order, information as it is, warnings and errors with a prefix.
    transaction->messageSignal(transaction.get(), "plain", vellora::CommsMsgInfo);
    transaction->messageSignal(transaction.get(), "careful", vellora::CommsMsgWarning);
    transaction->messageSignal(transaction.get(), "broken", vellora::CommsMsgError);
    EXPECT_EQ(job.messages(),
              (std::vector<korr::String>{"plain", "[Warning] careful", "[Error] broken"}));
    int completions = 0;
    job.completed.connect([&] { ++completions; });
    transaction->complete(0);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(job.isCompleted());
    EXPECT_FALSE(job.isFailed());
    EXPECT_EQ(job.errorString(), "Successful");
    EXPECT_EQ(job.progress(), 1.0);
    EXPECT_TRUE(job.wait());
    // Progress and cancel depend on the living transaction and fall back to 0.0 and false;
    // completion was recorded in the job and stays.
    transaction = nullptr;
    EXPECT_EQ(job.progress(), 0.0);
    EXPECT_FALSE(job.cancel());
    EXPECT_TRUE(job.isCompleted());
}

TEST(EcuJob, ATransactionGoneWithoutAResultFailedForWaitToo)
{
    korr::RefCountedGuardedPtr<ScriptedTransaction> transaction(new ScriptedTransaction);
    EcuJob job(transaction.get());
    transaction = nullptr;
    // No complete call ever came, so the job has to take the transaction's disappearance as its
    // end, and as a failure. Otherwise a wait would have nothing left to end it.
    EXPECT_TRUE(job.isCompleted());
    EXPECT_TRUE(job.isFailed());
    EXPECT_FALSE(job.wait());
    // A job made without a transaction answers the same way.
    EXPECT_FALSE(EcuJob(nullptr).wait());
}

TEST(EcuJob, ATransactionEndedBeforeTheJobGivesItsResultAtOnce)
{
    for (const vellora::EcuError code : {vellora::EcuError(0), vellora::EcuError(15)}) {
        korr::RefCountedGuardedPtr<ScriptedTransaction> transaction(new ScriptedTransaction);
        // The end comes before the job exists, so its signal has passed with nobody connected; the
        // job has to take the result from the transaction when it is constructed.
        transaction->complete(code);
        EcuJob job(transaction.get());
        EXPECT_TRUE(job.isCompleted()) << code;
        EXPECT_EQ(job.isFailed(), code != 0) << code;
        // The transaction lives on: the wait returns all the same.
        EXPECT_EQ(job.wait(), code == 0) << code;
    }
}
