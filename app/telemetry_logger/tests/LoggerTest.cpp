// The serial data logger's engine: the errors of a start without setup or
// port, two starts leaving one reader, a port that does not open ending the
// capture with its reason, and frames from a pseudo-terminal dispatched to
// a listener.
#include "app/telemetry_logger/Logger.h"

#include "core/foundation/base/Exception.h"
#include "core/ports/SerialPort.h"
#include "platform/serial/SerialDevice.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

using korr::sdlm::Logger;

namespace {

std::shared_ptr<const korr::sdlm::Setup> loggerSetup()
{
    auto setup = std::make_shared<korr::sdlm::Setup>();
    setup->count = 1;
    setup->header = 0x5A;
    return setup;
}

std::vector<std::vector<std::uint8_t>> loggerSamples;

void hear(void*, const vellora::DataListenerRecord& r, std::uint32_t, std::uint32_t)
{
    loggerSamples.emplace_back(r.data, r.data + r.size);
}

} // namespace

TEST(Logger, AStartNeedsASetupAndAPort)
{
    Logger logger;
    EXPECT_FALSE(logger.canStart());
    const auto message = [&] {
        try {
            logger.start();
        } catch (const korr::Exception& e) {
            return e.message();
        }
        return korr::String();
    };
    EXPECT_EQ(message(), korr::String("Error: sdlm::Logger Setup not set."));
    logger.setSetup(loggerSetup());
    EXPECT_EQ(message(), korr::String("Error: sdlm::Logger Port not set."));
    EXPECT_FALSE(logger.isRunning());
}

TEST(Logger, APortThatDoesNotOpenEndsTheCaptureWithItsReason)
{
    Logger logger;
    logger.setSetup(loggerSetup());
    std::atomic<int> opened{0};
    logger.setPortFactory([&](const korr::sdlm::PortSetup&) {
        ++opened;
        return std::shared_ptr<korr::PortBase>();
    });
    logger.start();
    logger.start();
    EXPECT_TRUE(korr::testing::waitUntil([&] { return !logger.isRunning() && opened == 2; }));
    EXPECT_EQ(logger.lastError(), korr::String("Failed to open port"));
}

TEST(Logger, FramesFromThePortReachTheListeners)
{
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
        line.readTimeoutMultiplier = 0;
        auto port = std::make_shared<korr::SerialPort>(line);
        if (port->open(path) != 0)
            return nullptr;
        ++opens;
        return port;
    });
    vellora::DataListener listener;
    listener.callback = {nullptr, &hear};
    listener.address = 0;
    listener.size = 1;
    logger.dispatcher().subscribe(listener);
    loggerSamples.clear();

    logger.start();
    logger.start();
    ASSERT_TRUE(korr::testing::waitUntil([&] { return opens == 2 && logger.isRunning(); }));
    ASSERT_TRUE(pty.write("\x5A\x07\x07\x5A\x09\x09", 6));
    // The frames are taken as the main thread's handler takes them.
    EXPECT_TRUE(korr::testing::waitUntil([&] {
        logger.onFramesReady();
        return loggerSamples.size() >= 2;
    }));
    EXPECT_EQ(loggerSamples, (std::vector<std::vector<std::uint8_t>>{{0x07}, {0x09}}));
    EXPECT_EQ(logger.framesDispatched(), 2u);
    logger.stop();
    EXPECT_TRUE(korr::testing::waitUntil([&] { return !logger.isRunning(); }));
    EXPECT_EQ(logger.lastError(), korr::String());
}
