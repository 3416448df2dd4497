// The serial data logger's engine: the errors of a start without setup or
// port, two starts leaving one reader, a port that does not open ending the
// capture with its reason, frames from a pseudo-terminal dispatched to
// a listener, a setup's sources decoding frames and PC logging them.
#include "app/telemetry_logger/Logger.h"

#include "analysis/logs/QloChannelInfo.h"
#include "analysis/logs/QloFileReader.h"
#include "analysis/logs/QloReaderStream.h"
#include "core/foundation/base/Exception.h"
#include "core/ports/SerialPort.h"
#include "platform/serial/SerialDevice.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>

using korr::sdlm::Logger;

namespace {

// Under this setup the frames written below are three bytes on the wire: the header 0x5A, one data
// byte, and a checksum that equals that byte.
std::shared_ptr<const korr::sdlm::Setup> loggerSetup()
{
    auto setup = std::make_shared<korr::sdlm::Setup>();
    setup->count = 1;
    setup->header = 0x5A;
    return setup;
}

// At namespace scope because hear() is a plain function registered with a null context. It
// outlives a test, so a test that uses it clears it first.
std::vector<std::vector<std::uint8_t>> loggerSamples;

// Copies the bytes out of the record, so the samples can still be compared once the dispatch has
// returned.
void hear(void*, const vellora::DataListenerRecord& r, std::uint32_t, std::uint32_t)
{
    loggerSamples.emplace_back(r.data, r.data + r.size);
}

} // namespace

TEST(Logger, AStartNeedsASetupAndAPort)
{
    Logger logger;
    EXPECT_FALSE(logger.canStart());
    // Gives the text of the exception, or an empty string when start() returns normally, so an
    // unexpected start fails the comparison too.
    const auto message = [&] {
        try {
            logger.start();
        } catch (const korr::Exception& e) {
            return e.message();
        }
        return korr::String();
    };
    EXPECT_EQ(message(), korr::String("Error: sdlm::Logger Setup not set."));
    // The setup is checked before the port: with both absent the first message names the setup,
    // and only now does the port's turn come.
    logger.setSetup(loggerSetup());
    EXPECT_EQ(message(), korr::String("Error: sdlm::Logger Port not set."));
    EXPECT_FALSE(logger.isRunning());
}

TEST(Logger, APortThatDoesNotOpenEndsTheCaptureWithItsReason)
{
    Logger logger;
    logger.setSetup(loggerSetup());
    // Atomic, so the factory may run on a capture's thread while the test thread polls the count.
    std::atomic<int> opened{0};
    logger.setPortFactory([&](const korr::sdlm::PortSetup&) {
        ++opened;
        // An empty pointer is how a factory reports that its port did not open.
        return std::shared_ptr<korr::PortBase>();
    });
    logger.start();
    logger.start();
    // Each of the two starts asks the factory for a port. The count is part of the condition so
    // that the wait covers both attempts and not just the first one's end.
    EXPECT_TRUE(korr::testing::waitUntil([&] { return !logger.isRunning() && opened == 2; }));
    EXPECT_EQ(logger.lastError(), korr::String("Failed to open port"));
}

TEST(Logger, FramesFromThePortReachTheListeners)
{
    // The port opens the slave end by its path, while the test plays the unit and writes to the
    // other end.
    korr::platform::serial::PseudoTerminal pty;
    ASSERT_TRUE(pty.open());
    const korr::String path = korr::String::fromUtf8(pty.slavePath());
    std::atomic<int> opens{0};
    Logger logger;
    logger.setSetup(loggerSetup());
    logger.setPortFactory([&](const korr::sdlm::PortSetup&) -> std::shared_ptr<korr::PortBase> {
        korr::SerialPort::Settings line;
        line.baudRate = 9600;
        line.readTimeoutConstant = 20;
        // With no multiplier the read timeout stays the same however many bytes a read asks for.
        line.readTimeoutMultiplier = 0;
        auto port = std::make_shared<korr::SerialPort>(line);
        if (port->open(path) != 0)
            return nullptr;
        // Counts only ports that did open, since a failed open has already returned.
        ++opens;
        return port;
    });
    vellora::DataListener listener;
    listener.callback = {nullptr, &hear};
    // Address 0 is the first byte after the header, so the frame 5A 07 07 gives this listener
    // {07}, without header or checksum.
    listener.address = 0;
    listener.size = 1;
    logger.dispatcher().subscribe(listener);
    loggerSamples.clear();

    logger.start();
    logger.start();
    // Nothing is written before the second open, so the bytes meet the reader that stays and not
    // the one the second start replaces.
    ASSERT_TRUE(korr::testing::waitUntil([&] { return opens == 2 && logger.isRunning(); }));
    ASSERT_TRUE(pty.write("\x5A\x07\x07\x5A\x09\x09", 6));
    // The frames are taken as the main thread's handler takes them.
    EXPECT_TRUE(korr::testing::waitUntil([&] {
        // Called on every poll, because the two frames may arrive in separate reads.
        logger.onFramesReady();
        return loggerSamples.size() >= 2;
    }));
    EXPECT_EQ(loggerSamples, (std::vector<std::vector<std::uint8_t>>{{0x07}, {0x09}}));
    // Two frames, not four: the first start's reader does not deliver them as well.
    EXPECT_EQ(logger.framesDispatched(), 2u);
    logger.stop();
    EXPECT_TRUE(korr::testing::waitUntil([&] { return !logger.isRunning(); }));
    // A stop that was asked for leaves no error text, unlike the port that failed to open.
    EXPECT_EQ(logger.lastError(), korr::String());
}

namespace {

// Two sources of an older file (no ids) and one at data byte 1, two bytes
// wide, holding a word sent least significant byte first (the swap flag).
std::shared_ptr<const korr::sdlm::Setup> sourcesSetup()
{
    auto setup = std::make_shared<korr::sdlm::Setup>();
    setup->count = 3;
    setup->header = 0xA5;
    auto param = [](const char* name, bool bigEndian) {
        auto p = std::make_shared<korr::sdlm::ParamSetup>();
        p->name = korr::String(name);
        p->units = korr::String("rpm");
        p->realValued = false;
        p->bigEndian = bigEndian;
        return p;
    };
    auto source = [&](const char* name, std::int32_t id, std::uint8_t size, bool bigEndian) {
        auto s = std::make_shared<korr::sdlm::SourceSetup>();
        s->name = korr::String(name);
        s->id = id;
        s->size = size;
        s->params = {param(name, bigEndian)};
        return s;
    };
    // The id -1 marks a source without one. "First" and "Speed" both end up at data byte 1, so
    // their ranges overlap on purpose.
    setup->sources = {source("First", -1, 1, false), source("Second", -1, 1, false),
                      source("Speed", 1, 2, true)};
    return setup;
}

// A whole frame as dispatch() takes it, header first; the timestamp is a fixed filler that no test
// compares.
korr::sdlm::Frame frame(std::vector<std::uint8_t> bytes)
{
    korr::sdlm::Frame f;
    f.timestamp = 5;
    f.bytes = std::move(bytes);
    return f;
}

} // namespace

TEST(Logger, ASetupsSourcesListenToTheirRangesAndDecodeFrames)
{
    Logger logger;
    logger.setSetup(sourcesSetup());
    ASSERT_EQ(logger.params().size(), 3u);
    // The sources without id by their place from 1, the other by its id.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
    for (const vellora::DataListener& l : logger.handler().listeners())
        ranges.emplace_back(l.address, l.size);
    EXPECT_EQ(ranges, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 1}, {2, 1}, {1, 2}}));
    // The handler's streams and the sources, each once.
    EXPECT_EQ(logger.dispatcher().listeners().size(), 6u);

    // The data bytes are 0x10, 0x20 and 0x30. First reads 0x20 = 32, Second 0x30 = 48, and Speed
    // reads 0x2030 and swaps it to 0x3020 = 12320. The last byte, 0x00, is not the sum of the
    // data, yet the values decode: dispatch() is given a frame that is already cut out.
    logger.dispatcher().dispatch(frame({0xA5, 0x10, 0x20, 0x30, 0x00}));
    std::vector<korr::String> texts;
    for (const auto& p : logger.params())
        texts.push_back(p->text());
    // Data byte 0 is read by none of the numbered sources.
    EXPECT_EQ(texts, (std::vector<korr::String>{"32", "48", "12320"}));

    // A new setup replaces the sources and their listeners.
    logger.setSetup(loggerSetup());
    // loggerSetup() has no sources, so nothing of the earlier setup may remain listening.
    EXPECT_TRUE(logger.params().empty());
    EXPECT_TRUE(logger.dispatcher().listeners().empty());
}

TEST(Logger, AStreamDescribesItsSourceAndParameters)
{
    const auto setup = sourcesSetup();
    lumo::QloChannelInfo info;
    // A round trip: the XML the logger writes for a stream is parsed by the class that log readers
    // use. The parameter's bigEndian flag comes back as endianSwap, and the output is as wide as
    // its source.
    info.fromXml(Logger::streamDescription(*setup->sources[2], 1));
    EXPECT_EQ(info.sourceName, korr::String("Speed"));
    EXPECT_EQ(info.address, 1u);
    EXPECT_EQ(info.size, 2u);
    ASSERT_EQ(info.outputs.size(), 1u);
    EXPECT_EQ(info.outputs[0].name, korr::String("Speed"));
    EXPECT_EQ(info.outputs[0].units, korr::String("rpm"));
    EXPECT_EQ(info.outputs[0].size, 2u);
    EXPECT_TRUE(info.outputs[0].endianSwap);
}

TEST(Logger, PCLogsEveryFrameOfItsSourcesAgainAfterAFinishedLog)
{
    korr::testing::TempDir dir;
    Logger logger;
    logger.setSetup(sourcesSetup());
    // Both passes use the same logger, so the second shows that a finished log leaves it ready for
    // another.
    for (const char* name : {"one.qlo", "two.qlo"}) {
        SCOPED_TRACE(name);
        const korr::String path((dir / name).string());
        ASSERT_TRUE(logger.startLogging(path));
        logger.dispatcher().dispatch(frame({0xA5, 0x10, 0x20, 0x30, 0x00}));
        logger.dispatcher().dispatch(frame({0xA5, 0x11, 0x21, 0x31, 0x00}));
        logger.stopLogging();
        // stopLogging() only asks for the end. Events are pumped until the handler has stopped,
        // and then finish() hands over the writer, which the test owns and closes before it reads
        // the file.
        ASSERT_TRUE(korr::testing::pumpUntil([&] { return !logger.handler().isRunning(); }));
        std::unique_ptr<txcore::PCLogWriter> writer = logger.handler().finish();
        ASSERT_TRUE(writer);
        ASSERT_TRUE(writer->close());

        lumo::QloFileReader reader;
        ASSERT_TRUE(reader.open(path));
        ASSERT_EQ(reader.channelCount(), 3u);
        // Room for eight samples where two are expected, so a surplus would show up in n instead
        // of being cut off.
        std::vector<std::uint64_t> values(8), times(8);
        // The word is written in the log's order: its bytes swapped.
        std::map<korr::String, std::vector<std::uint64_t>> byName;
        for (std::size_t c = 0; c < 3; ++c) {
            lumo::QloReaderStream& s = reader.channel(c);
            const std::uint32_t n = s.readSamples8(values.data(), times.data(), 8);
            lumo::QloChannelInfo info;
            info.fromXml(s.header().description());
            // Filed by source name, so the checks do not depend on the order of the channels in
            // the file.
            byName[info.sourceName].assign(values.begin(), values.begin() + n);
        }
        EXPECT_EQ(byName["First"], (std::vector<std::uint64_t>{0x20, 0x21}));
        EXPECT_EQ(byName["Second"], (std::vector<std::uint64_t>{0x30, 0x31}));
        // The live text of the first frame is 0x3020, but the log holds 0x2030; the stream's
        // description carries the swap flag for whoever reads it.
        EXPECT_EQ(byName["Speed"], (std::vector<std::uint64_t>{0x2030, 0x2131}));
    }
}
