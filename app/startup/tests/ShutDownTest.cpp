// The shut-down order, with and without a crash.
#include "app/startup/ShutDown.h"

#include "core/foundation/base/Logger.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace txcore;

namespace {

// Drives the shut-down steps under a process-wide logger whose lines end up in a vector, then
// compares them with the expected sequence. The fixture installs the logger first and then
// registers a callback for each step that logs the step's name. A test calls runExit, in two tests
// followed by runDestruction, and reads the outcome through messages(). The policy writes into the
// fixture's vector by reference, so the vector has to outlive the logger.
class LinesPolicy : public korr::logging::LoggerPolicy
{
public:
    explicit LinesPolicy(std::vector<std::string>& lines) : lines_(lines) {}
    void write(const std::string& line) override { lines_.push_back(line); }
    void flush() override {}

private:
    std::vector<std::string>& lines_;
};

// Every step registered, each writing its name to the trace log; the log
// lines reduced to their messages.
class ShutDownOrder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        logger.emplace(
            std::make_unique<korr::logging::Logger>(std::make_unique<LinesPolicy>(lines)));
        // Registered out of order: the order of the steps holds regardless.
        for (int s = int(ShutDownStep::uninstallCrashReporter); s >= 0; --s) {
            // The cast relies on consecutive enumerator values from 0 up to
            // uninstallCrashReporter; a step placed after that one would not be registered here.
            const auto step = ShutDownStep(s);
            shutDown.add(step, [step] { korr::logging::logInfo(shutDownStepName(step)); });
        }
    }
    void TearDown() override { logger.reset(); }

    std::vector<std::string> messages() const
    {
        std::vector<std::string> out;
        for (const std::string& line : lines) {
            const std::size_t at = line.find("> :");
            // The 3 skips "> :" itself, so "<Info> :closeSplash" with its line end becomes
            // "closeSplash".
            std::string text = line.substr(at + 3);
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.pop_back();
            out.push_back(text);
        }
        return out;
    }

    std::vector<std::string> lines;
    std::optional<korr::logging::ScopedGlobalLogger> logger;
    ShutDown shutDown;
};

using Names = std::vector<std::string>;

} // namespace

TEST_F(ShutDownOrder, StepsRunInTheirFixedOrder)
{
    shutDown.runExit(false);
    shutDown.runDestruction(false);
    // The leading "App::OnExit" comes from runExit itself, not from a registered step.
    EXPECT_EQ(messages(), (Names{"App::OnExit", "closeSplash", "shutDownControllers",
                                 "closeConnection", "stopSimulatorThreads", "removeGuiLogTarget",
                                 "toolkitExit", "releaseAutomation", "revokeClassObject",
                                 "tearDownJavaScript", "uninstallCrashReporter"}));
}

TEST_F(ShutDownOrder, AfterACrashTheExceptionLeavesBeforeControllersAndSimulator)
{
    bool rethrown = false;
    try {
        try {
            throw std::runtime_error("escaped a handler");
        } catch (...) {
            // Called inside a handler, runExit(true) raises the current exception again, so the
            // outer try is needed to receive it.
            shutDown.runExit(true);
        }
    } catch (const std::runtime_error& e) {
        rethrown = std::string(e.what()) == "escaped a handler";
    }
    EXPECT_TRUE(rethrown);
    shutDown.runDestruction(true);
    // Neither the controllers nor the simulator are shut down, and the crash
    // handler and script platform stay.
    EXPECT_EQ(messages(),
              (Names{"App::OnExit", "closeSplash", "releaseAutomation", "revokeClassObject"}));

    // A crashed run with no exception in hand skips the same steps.
    lines.clear();
    // No handler is active here, so the call returns normally. That closeSplash shows up again
    // proves that a run does not use up the registered steps.
    shutDown.runExit(true);
    EXPECT_EQ(messages(), (Names{"App::OnExit", "closeSplash"}));
}

TEST_F(ShutDownOrder, AFailingStepDoesNotStopTheOthers)
{
    shutDown.clear();
    std::vector<std::string> ran;
    shutDown.add(ShutDownStep::shutDownControllers, [] { throw std::runtime_error("port busy"); });
    // Two callbacks share one step: the second still runs after the first has thrown.
    shutDown.add(ShutDownStep::shutDownControllers, [&] { ran.push_back("second controller"); });
    shutDown.add(ShutDownStep::stopSimulatorThreads, [&] { ran.push_back("simulator"); });
    shutDown.runExit(false);
    EXPECT_EQ(ran, (Names{"second controller", "simulator"}));
    EXPECT_EQ(messages(),
              (Names{"App::OnExit", "App::OnExit: shutDownControllers failed: port busy"}));
    // Checked on the raw line, because messages() cuts the level off.
    EXPECT_NE(lines[1].find("<Error>"), std::string::npos);
}
