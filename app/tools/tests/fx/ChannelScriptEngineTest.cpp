// Channel scripts over the real script engine: what calculateRaw answers,
// the globals a new ECU object brings, and each failure reported once.
#include "app/tools/ChannelScriptEngine.h"
#include "app/calmodel/ParamEntry.h"
#include "app/scripting/JSError.h"
#include "app/scripting/ScriptErrorQueue.h"
#include "app/scripting/testsupport/ScriptTestDefinition.h"
#include "ecu/transactions/Ecu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace channelscripttest {

using korr::ParamEntry;
using korr::String;

// The engine is started once for the program (FxObjectScriptTest.cpp).

class ChannelScriptTest : public ::testing::Test
{
protected:
    ChannelScriptTest()
    {
        for (vellora::Ecu* ecu : {&first, &second})
            ecu->setDefinition(vdf.get());
        entry.scriptEngine = &engine;
        txcore::takeQueuedScriptErrors();
    }
    ~ChannelScriptTest() override
    {
        entry.setScript(String());
        txcore::takeQueuedScriptErrors();
        for (vellora::Ecu* ecu : {&first, &second})
            ecu->setDefinition(nullptr);
    }

    // The messages reported since the last call.
    static std::vector<std::string> errors()
    {
        std::vector<std::string> texts;
        for (const txcore::JSError& error : txcore::takeQueuedScriptErrors())
            texts.push_back(std::string(error.message().utf8_str()));
        return texts;
    }

    std::unique_ptr<vellora::Vdf> vdf = txcore::test::makeScriptTestDefinition();
    vellora::Ecu first{nullptr};
    vellora::Ecu second{nullptr};
    korr::ChannelScriptEngine engine;
    ParamEntry entry;
};

TEST_F(ChannelScriptTest, TopLevelRunsOncePerEcuObject)
{
    entry.setScript(String("var runs = (typeof runs == 'number' ? runs : 0) + 1;\n"
                           "var calls = 0;\n"
                           "var hasGlobals = typeof app == 'object' && typeof ecu == 'object' &&\n"
                           "    typeof vdf == 'object';\n"
                           "function calculateRaw() { ++calls; return runs * 100 + calls +\n"
                           "    (hasGlobals ? 0.5 : 0); }\n"));
    EXPECT_EQ(entry.calculateRaw(&first), 101.5);
    EXPECT_EQ(entry.calculateRaw(&first), 102.5);
    EXPECT_EQ(entry.calculateRaw(&second), 201.5); // the top level again
    EXPECT_EQ(entry.calculateRaw(&second), 202.5);
    EXPECT_TRUE(errors().empty());
}

TEST_F(ChannelScriptTest, FailuresAreReportedOnceUntilTheTextChanges)
{
    const struct
    {
        const char* script;
        std::vector<std::string> reports; // the engine's own first, then ours
    } cases[] = {
        {"var x = 1;", {"function calculateRaw() is missing"}},
        {"var calculateRaw = 5;", {"function calculateRaw() is missing"}},
    };
    for (const auto& c : cases) {
        entry.setScript(String(c.script));
        for (int tick = 0; tick < 3; ++tick)
            EXPECT_EQ(entry.calculateRaw(&first), 0.0) << c.script;
        EXPECT_EQ(errors(), c.reports) << c.script;
    }

    entry.setScript(String("function calculateRaw() { throw 'no'; }"));
    for (int tick = 0; tick < 3; ++tick)
        EXPECT_EQ(entry.calculateRaw(&first), 0.0);
    std::vector<std::string> reports = errors();
    ASSERT_EQ(reports.size(), 2u); // the exception, then ours
    EXPECT_EQ(reports.back(), "Error in calculateRaw function");

    // A text that does not compile: the engine's message, then ours.
    entry.setScript(String("function calculateRaw( {"));
    EXPECT_EQ(entry.calculateRaw(&first), 0.0);
    EXPECT_EQ(entry.calculateRaw(&first), 0.0);
    reports = errors();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports.back(), "function calculateRaw() is missing");

    entry.setScript(String("function calculateRaw() { return 42; }"));
    EXPECT_EQ(entry.calculateRaw(&first), 42.0);
    EXPECT_TRUE(errors().empty());
}

// An entry that gets its text while the program starts, before the
// engine runs (as a list restored at start-up does): made during static
// initialisation, ahead of the environment that starts the engine.
struct EarlyEntry
{
    EarlyEntry()
    {
        entry.scriptEngine = &engine;
        entry.setScript(String("function calculateRaw() { return 4; }"));
        beforeStart = entry.calculateRaw(nullptr);
    }
    korr::ChannelScriptEngine engine;
    ParamEntry entry;
    double beforeStart = -1.0;
};
EarlyEntry early;

TEST_F(ChannelScriptTest, ATextSetBeforeTheEngineStartsRunsOnceItHas)
{
    EXPECT_EQ(early.beforeStart, 0.0) << "nothing to run it with yet";
    EXPECT_EQ(early.entry.calculateRaw(nullptr), 4.0);
    EXPECT_FALSE(early.entry.scriptData->failed());
    EXPECT_TRUE(errors().empty());
    // Its context goes before the engine does.
    early.entry.setScript(String());
}

} // namespace channelscripttest
