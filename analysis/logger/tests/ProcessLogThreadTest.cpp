// The log processing thread: what reaches the owner's signals (on the main
// thread, in order, progress thinned to thousandths), the result codes, a
// stop, and the private copies of definition and calibration.
#include "analysis/logger/ProcessLogThread.h"

#include "analysis/logger/EcuLogStoreItems.h"
#include "analysis/logger/testsupport/FlashImageWriter.h"
#include "analysis/logs/StfFile.h"
#include "analysis/logs/StfFormat.h"
#include "analysis/logs/testsupport/EcuLogWriter.h"
#include "core/foundation/paths/NativePath.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationFileIO.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "platform/zephrin5/Zephrin5Item.h"
#include "platform/zephrin5/Zephrin5Session.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/thread.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace processlogthreadtest {

using korr::testing::pumpUntil;
using korr::testing::TempDir;
using vellora::ProcessLogThread;

// Start of the only region in the test definition, which covers 0x4000 to 0x40FF. The tests write
// and read the first four bytes of it, so those accesses stay inside the region.
constexpr std::uint32_t kCalStart = 0x4000;

// Builds the smallest definition a calibration can work on here: one present region. The region is
// filled in before finishLoading, which closes the setup, so further regions belong above that
// call.
std::shared_ptr<vellora::Vdf> definition()
{
    auto vdf = std::make_shared<vellora::Vdf>();
    vdf->setName("LOGECU");
    vdf->setIdentity(vellora::EcuIdentity::legacy("LOGECU", "1.00"));
    vellora::Region* region = vdf->createRegion();
    region->setName("CAL");
    region->setRange(kCalStart, 0x100);
    region->setKind(0);
    region->setPresent(true);
    vdf->finishLoading();
    return vdf;
}

// The vector gets its four bytes before the call because readBytes fills a raw pointer and cannot
// grow it.
std::vector<std::uint8_t> calBytes(vellora::ICalibration& calibration)
{
    std::vector<std::uint8_t> bytes(4);
    calibration.readBytes({kCalStart, 4}, bytes.data());
    return bytes;
}

// The signals as the owner sees them, in order.
struct Recorder
{
    // The handlers capture this, so a recorder has to stay at its address for as long as signals
    // can arrive. The tests create it before start, so that not even the first message is missed.
    explicit Recorder(ProcessLogThread& thread)
    {
        thread.messageSignal.connect(
            [this](const korr::String& text) { add("message " + text.toStdString()); });
        // std::to_string prints six decimals, so 0.1 is recorded as "progress 0.100000".
        thread.progressSignal.connect(
            [this](double fraction) { add("progress " + std::to_string(fraction)); });
        thread.finishedSignal.connect([this](vellora::EcuError code, const korr::String& text) {
            // The space before the text is added even when the text is empty, which is why a
            // successful run is recorded as "finished 0 " with a trailing blank.
            add("finished " + std::to_string(code) + " " + text.toStdString());
            finished = true;
        });
    }
    void add(const std::string& event)
    {
        // Sticky: a single event on another thread leaves this false for the rest of the test,
        // whatever follows.
        allOnMain = allOnMain && wxThread::IsMain();
        events.push_back(event);
    }
    bool waitFinished()
    {
        // Pumps events while it waits. The signals arrive on the main thread, which is the one
        // waiting here, so a plain blocking wait would keep the finish from being delivered.
        return pumpUntil([this] { return finished; });
    }

    std::vector<std::string> events;
    bool finished = false;
    bool allOnMain = true;
};

// A valid type-2 log of nine channels, every frame of the run of tag 0.
std::string writeType2Log(const std::filesystem::path& path, int frames = 10)
{
    lumo::test::EcuLogWriter writer(2, 1000,
                                    {{0x2001, 0, 1},
                                     {0x0011, 0, 1},
                                     {0x0012, 0, 1},
                                     {0x0013, 0, 1},
                                     {0x0014, 0, 1},
                                     {0x0015, 0, 1},
                                     {0x0016, 0, 1},
                                     {0x0017, 0, 1},
                                     {0x0018, 0, 1}});
    writer.startTag(0);
    for (int k = 0; k < frames; ++k)
        writer.frame(0);
    writer.writeTo(path.string());
    return path.string();
}

// Members are initialised in declaration order, so vdf has to stand before the calibration built
// from it. The directory comes first and is therefore destroyed last.
struct Fixture
{
    Fixture() : vdf(definition()), calibration(vdf) {}
    korr::String path(const std::string& name) const
    {
        return korr::native_path::fromPath(dir / name);
    }

    TempDir dir;
    std::shared_ptr<vellora::Vdf> vdf;
    vellora::Calibration calibration;
};

TEST(ProcessLogThread, TooSmallFileFailsWithItsMessageFirst)
{
    Fixture f;
    korr::testing::writeFile(f.dir / "small.log", std::string(256, 'x'));
    ProcessLogThread thread;
    Recorder recorder(thread);
    thread.start(f.path("small.log"), f.path("out.stf"), f.calibration);
    ASSERT_TRUE(recorder.waitFinished());
    // The failure text arrives twice: once as a message and once with the result code 17.
    // Comparing the whole list also shows that no progress was reported.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"message Log file too small",
                                                         "finished 17 Log file too small"}));
    EXPECT_TRUE(recorder.allOnMain);
    EXPECT_FALSE(std::filesystem::exists(f.dir / "out.stf"));
}

TEST(ProcessLogThread, ValidationReportsOnTheMainThread)
{
    Fixture f;
    writeType2Log(f.dir / "log.bin");
    ProcessLogThread thread;
    Recorder recorder(thread);
    thread.startValidation(f.path("log.bin"), f.calibration);
    // Checked before the wait: the flag already holds when startValidation returns, not just at
    // the end of the run.
    EXPECT_TRUE(thread.validateOnly());
    ASSERT_TRUE(recorder.waitFinished());
    // The processor's second 0.1 is the same thousandth: not sent again.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"message Validating File...",
                                                         "progress 0.000000", "progress 0.100000",
                                                         "message Validated OK.", "finished 0 "}));
    EXPECT_TRUE(recorder.allOnMain);
}

TEST(ProcessLogThread, ProgressOncePerThousandth)
{
    ProcessLogThread thread;
    Recorder recorder(thread);
    for (double fraction : {0.0, 0.0004, 0.001, 0.0015, 0.5, 0.5009, 0.501, 1.0, 1.0})
        thread.progress(fraction);
    korr::testing::pumpEvents();
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"progress 0.000000", "progress 0.001000",
                                                         "progress 0.500000", "progress 0.501000",
                                                         "progress 1.000000"}));
}

// Holds the worker at its first progress report at or past `at` until the
// owner has asked it to stop.
class StoppedThread : public ProcessLogThread
{
public:
    explicit StoppedThread(double at) : at_(at) {}
    // Stops while this part of the object still exists. The worker calls the progress override,
    // which uses at_ and held_, and those are gone once the base destructor runs. It also releases
    // a held worker when a failed assertion leaves the test early.
    ~StoppedThread() override { stop(); }

    void progress(double fraction) override
    {
        // Reports below at_ leave held_ untouched because the test short-circuits. The first one
        // that reaches it finds false and is held; later ones find true and pass straight through.
        // With at_ 0.3, a report of 0.25 passes and the next one at or above 0.3 waits.
        if (fraction >= at_ && !held_.exchange(true)) {
            // Set before the loop, since the owner waits for this flag before it calls stop. Set
            // afterwards, each side would wait for the other.
            reached_ = true;
            while (isRunning())
                korr::yieldThread();
        }
        // The held report is still passed on, now with the stop already requested.
        ProcessLogThread::progress(fraction);
    }
    // Written by the worker and polled by the test's thread, hence atomic.
    std::atomic<bool> reached_{false};

private:
    double at_;
    std::atomic<bool> held_{false};
};

TEST(ProcessLogThread, SuccessEndsWithAnEmptyTextAfterFullProgress)
{
    Fixture f;
    writeType2Log(f.dir / "log.bin", 50);
    ProcessLogThread thread;
    Recorder recorder(thread);
    thread.start(f.path("log.bin"), f.path("out.stf"), f.calibration, "run 1");
    ASSERT_TRUE(recorder.waitFinished());
    // Guards the end()[-2] below, which needs at least two events.
    ASSERT_GE(recorder.events.size(), 2u);
    EXPECT_EQ(recorder.events.end()[-2], "progress 1.000000");
    EXPECT_EQ(recorder.events.back(), "finished 0 ");
    EXPECT_TRUE(recorder.allOnMain);
    EXPECT_TRUE(std::filesystem::exists(f.dir / "out.stf"));
    // Reading and writing report progress each from 0.0; no thousandth is
    // sent twice in a row.
    std::vector<std::string> progress;
    // Only progress events are collected, so a message between two equal fractions cannot hide the
    // repeat from adjacent_find. Equal values further apart are allowed, as 0.0 may come once for
    // reading and again for writing.
    for (const auto& e : recorder.events)
        if (e.rfind("progress ", 0) == 0)
            progress.push_back(e);
    EXPECT_GT(progress.size(), 10u);
    EXPECT_EQ(std::adjacent_find(progress.begin(), progress.end()), progress.end());
}

// A stop at the first progress, one while the frames are read, and one at
// the ZR80M decoder's last progress, when it has saved the output itself and
// returns as if it had finished: each ends as stopped, without an output file.
TEST(ProcessLogThread, StopAtTheStartDuringTheFramesOrTheDecoder)
{
    Fixture f;
    writeType2Log(f.dir / "log.bin", 400);
    // A ZR80M setup: one channel of 2 bytes at 0x400, pages of 256 + 8.
    lumo::test::EcuLogBytes setup;
    const std::string text = "ZR80M LOG 01 LE";
    setup.insert(setup.end(), text.begin(), text.end());
    for (std::uint8_t b : {0x00, 0x00, 0x01, 0x08, 0x00, 0xE8, 0x03, 0x00, 0x00, 0x00, 0x00,
                           0x01, 0x00, 0x00, 0x04, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00})
        setup.push_back(b);
    // The page layout of 256 + 8 appears in the setup bytes, in this writer and in the image
    // below; the three have to agree.
    lumo::test::EcuSetupLogWriter zr80m(setup, 256, 8, lumo::test::FlashImageWriter::eccCode);
    lumo::test::FlashImageWriter image(256, 8);
    std::vector<std::uint8_t> frames;
    // Each sample is two bytes, low byte first: 300 becomes 0x2C, 0x01. The highest value, 19999,
    // fits in 16 bits, so none repeats, and the run is 40000 bytes long.
    for (std::uint32_t s = 0; s < 20000; ++s)
        frames.insert(frames.end(), {std::uint8_t(s), std::uint8_t(s >> 8)});
    image.addRunPages(1, frames, 2000);
    zr80m.rawTail(image.take());
    zr80m.writeTo((f.dir / "zr80m.bin").string());

    struct Case
    {
        const char* file;
        double at; // the progress the stop comes at
    };
    // All cases share one output path, so a file left behind by one would also fail the check in
    // those after it.
    for (const Case& c : {Case{"log.bin", 0.0}, Case{"log.bin", 0.3}, Case{"zr80m.bin", 1.0}}) {
        SCOPED_TRACE(c.file);
        StoppedThread thread(c.at);
        Recorder recorder(thread);
        thread.start(f.path(c.file), f.path("out.stf"), f.calibration);
        // Waits until the worker is held at the chosen progress; a stop sent earlier would test a
        // different moment.
        ASSERT_TRUE(korr::testing::waitUntil([&] { return thread.reached_.load(); }));
        thread.stop();
        ASSERT_TRUE(recorder.waitFinished());
        ASSERT_GE(recorder.events.size(), 2u);
        EXPECT_EQ(recorder.events.end()[-2], "message Aborted");
        EXPECT_EQ(recorder.events.back(), "finished 16777216 Aborted");
        EXPECT_FALSE(std::filesystem::exists(f.dir / "out.stf"));
    }
}

TEST(ProcessLogThread, WorksOnPrivateCopies)
{
    Fixture f;
    const std::uint8_t values[] = {1, 2, 3, 4};
    f.calibration.writeBytes({kCalStart, 4}, values, 0, 0);
    korr::testing::writeFile(f.dir / "small.log", std::string(10, 'x'));
    ProcessLogThread thread;
    Recorder recorder(thread);
    thread.start(f.path("small.log"), f.path("out.stf"), f.calibration, "text", "notes");
    // The user goes on editing.
    const std::uint8_t edited[] = {9, 9, 9, 9};
    // Edited right after start returns, without waiting. The old values can be relied on below
    // only if start itself took the copy.
    f.calibration.writeBytes({kCalStart, 4}, edited, 0, 0);
    ASSERT_TRUE(recorder.waitFinished());

    ASSERT_TRUE(thread.definitionCopy());
    ASSERT_TRUE(thread.calibrationCopy());
    EXPECT_NE(thread.definitionCopy().get(), f.vdf.get());
    // The copied calibration has to refer to the copied definition; a pointer to the owner's would
    // tie the worker to an object the owner may change.
    EXPECT_EQ(thread.calibrationCopy()->definition(), thread.definitionCopy().get());
    EXPECT_EQ(thread.definitionCopy()->name(), korr::String("LOGECU"));
    EXPECT_EQ(calBytes(*thread.calibrationCopy()), (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(thread.description(), korr::String("text"));
    EXPECT_EQ(thread.notes(), korr::String("notes"));
    EXPECT_FALSE(thread.validateOnly());
}

// The store holds the calibration as it was when the run started, however
// the user edits it meanwhile, and opens as an STF log.
TEST(ProcessLogThread, OutputCarriesTheCalibrationOfTheStart)
{
    Fixture f;
    const std::uint8_t values[] = {1, 2, 3, 4};
    f.calibration.writeBytes({kCalStart, 4}, values, 0, 0);
    writeType2Log(f.dir / "log.bin", 400);
    ProcessLogThread thread;
    Recorder recorder(thread);
    thread.start(f.path("log.bin"), f.path("out.stf"), f.calibration);
    const std::uint8_t edited[] = {9, 9, 9, 9};
    f.calibration.writeBytes({kCalStart, 4}, edited, 0, 0);
    ASSERT_TRUE(recorder.waitFinished());
    ASSERT_EQ(recorder.events.back(), "finished 0 ");

    lumo::stf::File file;
    ASSERT_TRUE(file.openReadOnly(f.path("out.stf")));
    EXPECT_TRUE(file.isEcuLog());

    Zephrin5::Session session;
    ASSERT_EQ(session.open(Zephrin5::Location::path(f.path("out.stf").toUtf16())), ZP5_OK);
    const Zephrin5::Item root(ZP5_getRoot(session.handle()));
    // Undoes the storage step by step: the stored bytes are deciphered into a calibration image,
    // which is then loaded against the definition. The owner's calibration holds 9s by now, so 1,
    // 2, 3, 4 can only come from the file.
    const auto packed = lumo::stf::readBytes(root.child(146, 0), 1063);
    ASSERT_TRUE(packed);
    const auto image = vellora::decipherCalibrationImage(*packed, 1 << 24);
    ASSERT_TRUE(image);
    std::vector<korr::String> warnings;
    const auto loaded =
        vellora::loadCalibrationBuffer(image->data(), image->size(), *f.vdf, warnings);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(calBytes(*loaded), (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

// The end reaches the owner through a weak reference: an owner that
// destroyed the thread object first hears nothing.
TEST(ProcessLogThread, NothingReachesAnOwnerThatIsGone)
{
    Fixture f;
    korr::testing::writeFile(f.dir / "small.log", std::string(10, 'x'));
    auto thread = std::make_unique<ProcessLogThread>();
    // Outlives the thread object, so its list can still be examined after the reset.
    auto recorder = std::make_unique<Recorder>(*thread);
    thread->start(f.path("small.log"), f.path("out.stf"), f.calibration);
    // Joins instead of using waitFinished, which would pump events and deliver the finish while
    // the thread object still exists.
    thread->join();
    thread.reset();
    // Gives anything still queued its chance to arrive; without this the empty list would prove
    // nothing.
    korr::testing::pumpEvents();
    EXPECT_TRUE(recorder->events.empty());
}

} // namespace processlogthreadtest
