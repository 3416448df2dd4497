// The site script runner on a real map of the session's calibration: what a
// script yields per site (its completion, `result`, `completed`, `state`),
// the selection's weights, the object's globals, errors and the time limit,
// one undo step per run, and a list of objects.
#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/SiteSelection.h"
#include "app/graphs/CalibrationViews.h"
#include "app/grids/GridPanels.h"
#include "app/scripting/IScriptHost.h"
#include "app/scripting/JSPlatform.h"
#include "app/scripting/ScriptErrorQueue.h"
#include "app/scripting/ScriptTimeLimit.h"
#include "app/session/testsupport/SessionFixture.h"
#include "app/tools/FunctionScript.h"
#include "core/models/model/CommandHistory.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Table.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/AppGraphics.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace korr::function_script_test {

namespace gw = korr::gui::wx;

// The engine of this program: started once, ended with it.
class ScriptEngineEnvironment : public ::testing::Environment
{
public:
    // GoogleTest calls this once before the first test. The check on the isolate means that an
    // engine already running in the process is reused instead of being started a second time.
    void SetUp() override
    {
        if (!mainJavaScriptIsolate())
            initJavaScriptPlatform();
    }
    void TearDown() override { shutdownJavaScriptPlatform(); }
};

// GoogleTest takes ownership of the environment, so nothing here deletes it. The registration is a
// side effect of initialising this variable, which puts it ahead of the test run; the variable
// itself is never read.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ScriptEngineEnvironment);

// The program as the session's site scripts see it: the traces it was
// given.
class SiteScriptHost : public txcore::IScriptHost
{
public:
    // Keeps message and level in one string so that a test can compare both at once: a message
    // "once" of level 3 is stored as "once @3". The last argument is ignored.
    void trace(const String& message, int level, bool) override
    {
        traces.push_back(message.utf8_string() + " @" + std::to_string(level));
    }
    wxWindow* topWindow() override { return nullptr; }
    korr::gui::wx::Action* findAction(const String&) override { return nullptr; }
    bool runUserWizard(const String&) override { return false; }
    korr::ISettings* settings() override { return nullptr; }
    std::vector<String> contextTexts() override { return {}; }

    std::vector<std::string> traces;
};

// Holds a 4 by 4 map and a one-row table of four sites, each shown in a grid panel whose object
// model the tests hand to the runner. Scripts run through apply(), results are read back through
// cell() and state(), and messages collect in reports.
class FunctionScriptTest : public sessiontest::SessionTest
{
protected:
    // Several scripts and expectations contain this size as a plain 4, for example xcount == 4 and
    // the row factor in start(), so a change here has to be carried through to them.
    static constexpr int kSide = 4;

    void SetUp() override
    {
        // The base fixture goes first because the lines below already use what it provides, such
        // as vdf, services and ecu.
        sessiontest::SessionTest::SetUp();
        map = vdf->createMap();
        map->setName(String("boost"));
        map->setDataType(11);
        map->setAddress(sessiontest::kCalStart + 0x20, 1);
        for (int n = 0; n < 2; ++n)
            axis(map->axisObject(n), kSide);
        table = vdf->createTable();
        table->setName(String("trim table"));
        table->setDataType(11);
        // The table starts 0x40 (64) bytes after the map. The map's 16 sites stay clear of it as
        // long as a site takes no more than four bytes.
        table->setAddress(sessiontest::kCalStart + 0x60, 1);
        axis(table->xAxis(), kSide);
        // Set before makeSession() runs; the trace test at the end relies on the session's scripts
        // reaching this host.
        services.scriptHost = &scriptHost;
        session = makeSession();
        // The ecu gets a plain pointer to a member of the fixture, which is why TearDown takes it
        // back before the base fixture is torn down.
        ecu->setCommandHistory(&history);
        window = new wxFrame(nullptr, wxID_ANY, "function", wxPoint(0, 0), wxSize(640, 400));
        registerCalibrationViews();
        panel = new MapGridPanel(window);
        panel->setViewObject(session.get(), map);
        model = panel->objectModel();
        // A fatal failure here skips the test body but not TearDown, so the pointers that TearDown
        // uses start out as null.
        ASSERT_NE(model, nullptr);
        tablePanel = new TableGridPanel(window);
        tablePanel->setViewObject(session.get(), table);
        tableModel = tablePanel->objectModel();
        ASSERT_NE(tableModel, nullptr);
        for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c)
                set(r, c, start(r, c));
        // Drops the steps left by the writes above, so that history position 0 means the starting
        // values and a test can count its own runs from there.
        history.clear();
        // Empties the queue of script errors, because two tests later demand that it is empty and
        // must not see what happened before them.
        txcore::takeQueuedScriptErrors();
    }
    void TearDown() override
    {
        // The limit is static and would carry over to the next test. Resetting it here also covers
        // a test that lowered it and then left early on a failed assertion.
        txcore::ScriptTimeLimit::setLimit(txcore::ScriptTimeLimit::kDefaultLimit);
        // The frame deletes its child panels with it. This comes first, while session, ecu and
        // history still exist, and the pumped events then let delayed window work finish before
        // the base fixture goes.
        delete window;
        korr::testing::pumpEvents();
        ecu->setCommandHistory(nullptr);
        sessiontest::SessionTest::TearDown();
    }
    // Gives the axis evenly spaced points: a count of 4 yields 0, 10, 20, 30.
    static void axis(vellora::Axis& axis, int count)
    {
        std::vector<vellora::Var> points;
        for (int i = 0; i < count; ++i)
            points.push_back(vellora::Var::ofDouble(i * 10));
        axis.setCount(count);
        axis.setExplicitValues(points);
    }
    // The values every test starts from, distinct multiples of 4 (the map
    // holds whole numbers: a quarter of each is one too).
    static double start(int row, int column) { return 4.0 * (1 + column + 4 * row); }
    // Reads back through the model, so a comparison sees the value as the object holds it, after
    // any limiting to its range.
    double cell(int row, int column)
    {
        return model->getScaled(model->makeIndex(row, column), nullptr).toDouble();
    }
    // The mask leaves only the code part of the state byte, so that further bits in it cannot
    // upset a comparison with a ValueState code.
    std::uint8_t state(int row, int column)
    {
        return model->getValueState(model->makeIndex(row, column)) & ValueState::CodeMask;
    }
    // Writes with the state Changed. A site that a script has written with the default state then
    // differs by its Calculated, which shows whether the runner touched it.
    void set(int row, int column, double value)
    {
        model->setScaled(vellora::Var::ofDouble(value), model->makeIndex(row, column),
                         ValueState::Changed);
    }
    // Without weights each site takes the script's value in full.
    bool apply(const char* script, const FunctionScriptWeights& weights = {})
    {
        return applyFunctionScript(model, String(script), weights, reporter());
    }
    // The returned function holds this fixture by pointer and appends, so reports grows over
    // several runs until a test clears it.
    FunctionScriptReporter reporter()
    {
        return [this](const String& text) { reports.push_back(text.utf8_string()); };
    }
    // Every site of the map against the expected value of (row, column).
    void expectSites(const std::function<double(int, int)>& expected)
    {
        for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c)
                EXPECT_DOUBLE_EQ(cell(r, c), expected(r, c)) << "row " << r << " column " << c;
    }

    SiteScriptHost scriptHost;
    gw::ProgramGraphicsScope graphics;
    CommandHistory history;
    vellora::Map* map = nullptr;
    vellora::Table* table = nullptr;
    wxFrame* window = nullptr;
    MapGridPanel* panel = nullptr;
    TableGridPanel* tablePanel = nullptr;
    IMetaObjectModel* model = nullptr;
    IMetaObjectModel* tableModel = nullptr;
    std::vector<std::string> reports;
};

TEST_F(FunctionScriptTest, WhatTheScriptYieldsBecomesTheSitesValue)
{
    const double top = model->getMaximum();
    // The largest starting value is start(3, 3) = 4 * (1 + 3 + 12) = 64. The maximum must
    // therefore lie above 128, so that v * 2 is never cut off, and below 640, so that v * 10 is
    // cut off at least at that site.
    ASSERT_GT(top, 2 * start(3, 3)) << "the doubled values fit the range";
    ASSERT_LT(top, 10 * start(3, 3));
    struct Case
    {
        const char* script;
        std::function<double(int, int)> expected;
    };
    // In these scripts x is the column and y the row, so row 2, column 3 gives 3 + 20 + 100 = 123.
    // Sites run down one column after the other, and each write is visible to the next site. With
    // getReal(x, 0) + 1, column 0 starts at 4: row 0 becomes 5, and rows 1 to 3 read that 5 and
    // become 6. A site without a completion value ends its column, which is why the setReal case
    // changes row 0 alone.
    const std::vector<Case> cases = {
        {"v", [](int r, int c) { return start(r, c); }},
        {"v * 2", [](int r, int c) { return 2 * start(r, c); }},
        // Held to the object's range.
        {"v * 10", [top](int r, int c) { return std::min(10 * start(r, c), top); }},
        // The positions and the grid's size.
        {"x + 10 * y + 100 * (xcount == 4 && ycount == 4)",
         [](int r, int c) { return c + 10.0 * r + 100; }},
        {"maxvalue - minvalue == range ? 1 : 0", [](int, int) { return 1.0; }},
        // `result` wins over the completion value.
        {"result = 7; v + 1", [](int, int) { return 7.0; }},
        {"result = null; v + 1", [](int r, int c) { return start(r, c) + 1; }},
        // `completed` ends the run after the first site.
        {"completed = true; 5", [](int r, int c) { return r == 0 && c == 0 ? 5.0 : start(r, c); }},
        // No completion value from row 2 on: the rest of each column stays.
        {"if (y < 2) v + 1; else undefined",
         [](int r, int c) { return r < 2 ? start(r, c) + 1 : start(r, c); }},
        {"function nothing() {} if (y == 0) nothing(); else 0",
         [](int r, int c) { return start(r, c); }},
        // What is no number is not written.
        {"0 / 0", [](int r, int c) { return start(r, c); }},
        {"'plenty'", [](int r, int c) { return start(r, c); }},
        // Another site read through the object, written through the object.
        {"object.getReal(x, 0) + 1",
         [](int r, int c) { return start(0, c) + (r == 0 ? 1.0 : 2.0); }},
        // A write of its own and no completion: each column's first site only.
        {"object.setReal(3, x, y); undefined",
         [](int r, int c) { return r == 0 ? 3.0 : start(r, c); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.script);
        // The previous script's results are still in the map, so the starting values are written
        // again before each case.
        for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c)
                set(r, c, start(r, c));
        // A script that yields nothing usable still counts as a successful run, for example
        // 'plenty' or 0 / 0, and no message is reported for it.
        EXPECT_TRUE(apply(test.script));
        expectSites(test.expected);
        EXPECT_TRUE(reports.empty());
        reports.clear();
    }
}

TEST_F(FunctionScriptTest, TheSiteStateIsWhatTheScriptLeftAndCalculatedOtherwise)
{
    struct Case
    {
        const char* script;
        std::uint8_t state;
    };
    // The string '4' is accepted because it converts to a number, while 'high', 200 and -1 fall
    // back to Calculated. The map is not reset between the cases, so the values keep climbing;
    // only the states are compared.
    for (const Case& test : std::vector<Case>{
             {"v + 1", ValueState::Calculated},
             {"state = 5; v + 1", ValueState::Optimised},
             {"state = 0; v + 1", ValueState::Unchanged},
             {"state = '4'; v + 1", ValueState::Pasted},
             // What the runner records when `state` is no site state.
             {"state = undefined; v + 1", ValueState::Calculated},
             {"state = null; v + 1", ValueState::Calculated},
             {"delete globalThis.state; v + 1", ValueState::Calculated},
             {"state = 'high'; v + 1", ValueState::Calculated},
             {"state = 200; v + 1", ValueState::Calculated},
             {"state = -1; v + 1", ValueState::Calculated},
         }) {
        SCOPED_TRACE(test.script);
        EXPECT_TRUE(apply(test.script));
        EXPECT_EQ(state(0, 0), test.state);
        EXPECT_EQ(state(3, 3), test.state);
    }
}

TEST_F(FunctionScriptTest, TheSelectionsWeightsDecideHowFarASiteMoves)
{
    // Full, half, none: a partly selected site moves part of the way.
    EXPECT_TRUE(apply("v * 2", [](int row, int column) {
        // With v * 2, site (1, 0) starts at 20 and aims at 40; weight 0.5 takes it to 30. Site (1,
        // 1) starts at 24 and aims at 48; weight 0.25 takes it to 30 as well.
        return row == 0 ? 1.0f : row == 1 ? (column == 0 ? 0.5f : 0.25f) : 0.0f;
    }));
    expectSites([](int r, int c) {
        const double v = start(r, c);
        return r == 0 ? 2 * v : r == 1 ? v + v * (c == 0 ? 0.5 : 0.25) : v;
    });
    // Changed is what SetUp left there; a written site would show Calculated.
    EXPECT_EQ(state(2, 0), ValueState::Changed) << "a site of weight 0 is not written";

    // A site selection: its selected sites at full weight, the rest untouched;
    // an empty one changes every site.
    SiteSelection selection;
    // The selection gets the grid's dimensions before a site is added to it.
    selection.resize(kSide, kSide);
    selection.add(model->makeIndex(2, 3));
    EXPECT_TRUE(applyFunctionScript(model, String("0"), selection, reporter()));
    // This run continues from the weighted result above, so apart from the selected site the
    // expectation is the same as before.
    expectSites([](int r, int c) {
        const double v = start(r, c);
        if (r == 2 && c == 3)
            return 0.0;
        return r == 0 ? 2 * v : r == 1 ? v + v * (c == 0 ? 0.5 : 0.25) : v;
    });
    // A default-constructed selection has no site in it, and here that means the whole map and not
    // nothing.
    EXPECT_TRUE(applyFunctionScript(model, String("1"), SiteSelection(), reporter()));
    expectSites([](int, int) { return 1.0; });
}

TEST_F(FunctionScriptTest, EachRunIsOneUndoStep)
{
    ASSERT_EQ(history.position(), 0);
    EXPECT_TRUE(apply("v * 2"));
    EXPECT_EQ(history.position(), 1);
    EXPECT_TRUE(apply("v + 1"));
    EXPECT_EQ(history.position(), 2);
    history.undo();
    // The first undo takes back all 16 writes of v + 1 together and leaves the doubled values of
    // the run before.
    expectSites([](int r, int c) { return 2 * start(r, c); });
    history.undo();
    expectSites([](int r, int c) { return start(r, c); });
}

TEST_F(FunctionScriptTest, AScriptErrorEndsTheRunWithAMessageAndKeepsWhatWasWritten)
{
    struct Case
    {
        const char* script;
        const char* message;
    };
    // The first script finishes column 0 and throws at the first site of column 1. The other three
    // fail before they write anything: one does not compile, one passes too few arguments, one
    // calls the method on a foreign object. The map therefore still shows the first script's
    // result after the loop.
    for (const Case& test : std::vector<Case>{
             {"if (x == 1) throw 'bad site'; v + 1", "A script error occurred:\nbad site"},
             {"v *", "A script error occurred:\nSyntaxError: Unexpected end of input"},
             {"object.getReal(1)",
              "A script error occurred:\nInvalid number of arguments. got 1, expected at least 2"},
             {"object.setReal.call({}, 1, 0, 0)",
              "A script error occurred:\nJSPrivateCast<txcore::ScriptedMetaObject> failed: Invalid "
              "object type."},
         }) {
        SCOPED_TRACE(test.script);
        reports.clear();
        EXPECT_FALSE(apply(test.script));
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0], test.message);
    }
    // The first column of the first script was written before its error.
    expectSites([](int r, int c) { return c == 0 ? start(r, c) + 1 : start(r, c); });
    // The error went to the reporter, so it must not be waiting in the queue as well, where it
    // could be shown a second time.
    EXPECT_TRUE(txcore::takeQueuedScriptErrors().empty()) << "shown once, by the runner";
}

TEST_F(FunctionScriptTest, AScriptThatNeverReturnsIsEndedByTheTimeLimit)
{
    txcore::ScriptTimeLimit::setLimit(std::chrono::milliseconds(100));
    // Column 0 passes the condition and is written; the endless loop begins at the first site of
    // column 1. The limit of 100 ms appears in the message as 0.1 seconds.
    EXPECT_FALSE(apply("if (x == 1) while (true) {} v + 1"));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "A script error occurred:\nThe script was stopped after running for "
                          "more than 0.1 seconds.");
    expectSites([](int r, int c) { return c == 0 ? start(r, c) + 1 : start(r, c); });
    EXPECT_TRUE(txcore::takeQueuedScriptErrors().empty());
    reports.clear();
    // Stopping a script must not leave the engine in a terminated state. This run still has the
    // 100 ms limit, which TearDown lifts.
    EXPECT_TRUE(apply("v")) << "the engine runs the next script";
}

TEST_F(FunctionScriptTest, NothingRunsWithoutAnObjectOrAScript)
{
    // A missing object makes the call return false, but without a message: reports is still empty
    // at the end of the test.
    EXPECT_FALSE(applyFunctionScript(nullptr, String("v"), SiteSelection(), reporter()));
    EXPECT_TRUE(apply("")) << "an empty script compiles to nothing that yields";
    EXPECT_TRUE(apply("// only a comment"));
    expectSites([](int r, int c) { return start(r, c); });
    EXPECT_TRUE(reports.empty());
}

TEST_F(FunctionScriptTest, AListOfObjectsRunsInOrderAndStopsAtTheFirstFailure)
{
    // The table's sites start at 1, so one run of v + 1 makes them 2 and a second one would make
    // them 3.
    for (int c = 0; c < kSide; ++c)
        tableModel->setScaled(vellora::Var::ofDouble(1), tableModel->makeIndex(0, c),
                              ValueState::Changed);
    // The null entry is skipped and does not count as a failure; both models after it are run.
    EXPECT_TRUE(
        applyFunctionScriptToModels({nullptr, model, tableModel}, String("v + 1"), reporter()));
    expectSites([](int r, int c) { return start(r, c) + 1; });
    EXPECT_DOUBLE_EQ(tableModel->getScaled(tableModel->makeIndex(0, 3), nullptr).toDouble(), 2.0);

    // The map (4 rows) fails; the table after it is not run.
    EXPECT_FALSE(applyFunctionScriptToModels(
        {model, tableModel}, String("if (ycount > 1) throw 'map'; v + 1"), reporter()));
    EXPECT_EQ(reports, std::vector<std::string>{"A script error occurred:\nmap"});
    // Still 2 and not 3. The table has one row and would not have thrown itself, so the unchanged
    // value shows that the list ended at the map.
    EXPECT_DOUBLE_EQ(tableModel->getScaled(tableModel->makeIndex(0, 3), nullptr).toDouble(), 2.0);
}

// The script's global functions go to the session's script host.
TEST_F(FunctionScriptTest, ASiteScriptTracesThroughTheSessionsScriptHost)
{
    // The condition holds at one site only, row 2 and column 1, whose value is 4 * (1 + 1 + 8) =
    // 40. Setting result gives each site a value, so no column ends early at a site where the
    // condition is false.
    ASSERT_TRUE(apply("if (x == 1 && y == 2) { trace('site ' + v); traceError('once'); }\n"
                      "result = v;"));
    // trace arrives with level 0 and traceError with level 3. Comparing the whole list also proves
    // that no other site traced anything.
    EXPECT_EQ(scriptHost.traces,
              (std::vector<std::string>{"site " + std::to_string(int(start(2, 1))) + " @0",
                                        "once @3"}));
    EXPECT_TRUE(reports.empty());
}

} // namespace korr::function_script_test
