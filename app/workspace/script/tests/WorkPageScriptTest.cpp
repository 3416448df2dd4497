// The work page's script on a real frame: no runner for an empty text, a new
// runner for every set, a run only with a session, the globals it sees, its
// name, its editor opened through the script host, and a runner replaced
// inside its own sleep (cancelled, deleted after its run, the new one
// running).
#include "app/workspace/script/WorkPageScript.h"

#include "app/scripting/AsyncScript.h"
#include "app/scripting/IScriptable.h"
#include "app/scripting/JSPlatform.h"
#include "app/scripting/ScriptErrorQueue.h"
#include "app/scripting/IScriptHost.h"
#include "app/scripting/testsupport/ScriptTestDefinition.h"
#include "app/views/testsupport/ViewTestSupport.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/runtime/settings/testsupport/MemorySettings.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <optional>
#include <vector>

namespace workpagescripttest {

using korr::String;
using txcore::AsyncScript;
using txcore::WorkPage;
using Code = AsyncScript::ErrorCode;

// The program as the page's runs see it: the session it gives and the
// editors it opened.
class PageScriptHost : public txcore::IScriptHost
{
public:
    void trace(const String&, int, bool) override {}
    wxWindow* topWindow() override { return nullptr; }
    korr::gui::wx::Action* findAction(const String&) override { return nullptr; }
    bool runUserWizard(const String&) override { return false; }
    korr::ISettings* settings() override { return nullptr; }
    std::vector<String> contextTexts() override { return {}; }
    txcore::AsyncScriptSession scriptSession() override { return session; }
    bool openScriptEditor(txcore::IScriptable* script) override
    {
        if (!opensEditors)
            return false;
        editorsOpened.push_back(script);
        return true;
    }

    txcore::AsyncScriptSession session;
    bool opensEditors = true;
    std::vector<txcore::IScriptable*> editorsOpened;
};

// The script engine of this program, started once.
class ScriptEngineEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { initJavaScriptPlatform(); }
    void TearDown() override { shutdownJavaScriptPlatform(); }
};
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ScriptEngineEnvironment);

class WorkPageScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settingsAccessor.emplace([this] { return static_cast<korr::ISettings*>(&settings); });
        services = txcore::testing::hostServices(host);
        frame = new wxFrame(nullptr, wxID_ANY, "Dash", wxPoint(10, 10), wxSize(600, 400));
        frame->Show();
        page = new WorkPage(frame, services, txcore::workPageScripts(&scriptHost));
        runner = dynamic_cast<txcore::WorkPageScript*>(page->scriptRunner());
        ASSERT_NE(runner, nullptr);
        txcore::takeQueuedScriptErrors();
    }
    void TearDown() override
    {
        frame->Destroy();
        wxTheApp->ProcessIdle();
        settingsAccessor.reset();
        txcore::takeQueuedScriptErrors();
    }
    // Waits for the current runner's run: its code and result.
    std::optional<std::pair<Code, korr::Variant>> waitForRun()
    {
        std::optional<std::pair<Code, korr::Variant>> outcome;
        AsyncScript* script = runner->current();
        if (!script)
            return outcome;
        script->finished.connect(
            [&](Code code, const korr::Variant& value) { outcome.emplace(code, value); });
        korr::testing::pumpUntil([&] { return outcome.has_value(); });
        return outcome;
    }

    korr::MemorySettings settings;
    std::optional<korr::UserSettingsAccessorHook::Scope> settingsAccessor;
    txcore::testing::FakeHost host;
    // What the page's runs see of the program: the session, the editors.
    PageScriptHost scriptHost;
    txcore::ViewServices services;
    wxFrame* frame = nullptr;
    WorkPage* page = nullptr;
    txcore::WorkPageScript* runner = nullptr;
};

TEST_F(WorkPageScriptTest, EveryTextMakesARunnerThatRunsOnlyWithASession)
{
    int modified = 0;
    int changed = 0;
    page->modified().connect([&] { ++modified; });
    page->scriptable()->changed.connect([&] { ++changed; });

    // Without a session: kept, not run.
    page->setScript(String("var ran = 1; ran"));
    ASSERT_NE(runner->current(), nullptr);
    EXPECT_EQ(page->scriptable()->script(), String("var ran = 1; ran"));
    EXPECT_NE(page->scriptable()->scriptContext(), nullptr);
    korr::testing::pumpEvents();
    EXPECT_FALSE(runner->current()->isCompiled());

    // With one: the same text again is a new runner, and it runs.
    txcore::test::ScriptTestEcu ecu;
    scriptHost.session = txcore::AsyncScriptSession{true, ecu.vdf.get()};
    AsyncScript* first = runner->current();
    const korr::GuardedPtr<AsyncScript> firstAlive(first);
    page->setScript(String("typeof window + ',' + (vdf === def) + ',' + vdf.name"));
    EXPECT_EQ(firstAlive.get(), nullptr);
    auto outcome = waitForRun();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->first, Code::Ok);
    EXPECT_EQ(outcome->second.toString(), String("object,true,TestEcu"));
    const korr::GuardedPtr<AsyncScript> second(runner->current());
    page->setScript(String("typeof window + ',' + (vdf === def) + ',' + vdf.name"));
    EXPECT_EQ(second.get(), nullptr) << "the same text makes a new runner";
    EXPECT_EQ(waitForRun()->first, Code::Ok);

    // An empty text leaves none; the signals came with every set.
    page->setScript(String());
    EXPECT_EQ(runner->current(), nullptr);
    EXPECT_TRUE(page->script().empty());
    EXPECT_EQ(page->scriptable()->scriptContext(), nullptr);
    EXPECT_EQ(modified, 4);
    EXPECT_EQ(changed, 4);

    // Read from a layout whose element is empty: no runner.
    page->setScript(String("1"));
    page->clearScript();
    EXPECT_EQ(runner->current(), nullptr);
    EXPECT_EQ(modified, 5);
    EXPECT_TRUE(txcore::takeQueuedScriptErrors().empty());
}

TEST_F(WorkPageScriptTest, NamedByTheTabThenTheWindowThenScript)
{
    page->SetLabel("Boost");
    page->setScript(String("1"));
    EXPECT_EQ(runner->current()->name(), String("Boost"));
    EXPECT_EQ(page->scriptable()->scriptTitle(), String("Boost"));
    page->SetLabel("");
    EXPECT_EQ(page->scriptTitle(), String("Dash"));
    frame->SetTitle("");
    EXPECT_EQ(page->scriptTitle(), String("Script"));
}

TEST_F(WorkPageScriptTest, ThePagesEditorOpensThroughTheScriptHost)
{
    page->setScript(String("1"));
    EXPECT_TRUE(runner->openEditor());
    EXPECT_EQ(scriptHost.editorsOpened, (std::vector<txcore::IScriptable*>{page->scriptable()}));
    scriptHost.opensEditors = false;
    EXPECT_FALSE(runner->openEditor());
    txcore::WorkPageScript unhosted(*page, nullptr);
    EXPECT_FALSE(unhosted.openEditor()) << "no host, no editor";
}

TEST_F(WorkPageScriptTest, ARunnerReplacedInItsSleepIsCancelledAndGoesAfterItsRun)
{
    scriptHost.session = txcore::AsyncScriptSession{true, nullptr};
    page->setScript(String("sleep(400); 'first'"));
    AsyncScript* first = runner->current();
    const korr::GuardedPtr<AsyncScript> firstAlive(first);
    std::optional<Code> firstCode;
    first->finished.connect([&](Code code, const korr::Variant&) { firstCode = code; });
    bool replacedWhileAlive = false;
    wxTimer during;
    during.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        page->setScript(String("'second'"));
        replacedWhileAlive = firstAlive.get() != nullptr;
    });
    during.StartOnce(100);
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return firstCode.has_value(); }));
    EXPECT_TRUE(replacedWhileAlive) << "kept while its run was under way";
    EXPECT_EQ(*firstCode, Code::Cancelled);
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return firstAlive.get() == nullptr; }));
    EXPECT_NE(runner->current(), first);
    EXPECT_EQ(runner->retiringCount(), 0u);
    EXPECT_TRUE(txcore::takeQueuedScriptErrors().empty());
}

} // namespace workpagescripttest

namespace workpagescripttest {

TEST_F(WorkPageScriptTest, ALayoutsScriptRunsWhenItIsRead)
{
    scriptHost.session = txcore::AsyncScriptSession{true, nullptr};
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(String("<workpage><script>6 * 7</script></workpage>"));
    {
        korr::ArchiveElement root(L"workpage", in);
        page->serializePage(in, false);
    }
    EXPECT_EQ(page->script(), String("6 * 7"));
    auto outcome = waitForRun();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->second.toInt(), 42);

    // A layout without a script element leaves the page without one.
    korr::ArchiveXml empty(korr::ArchiveRead);
    empty.readFromString(String("<workpage></workpage>"));
    {
        korr::ArchiveElement root(L"workpage", empty);
        page->serializePage(empty, false);
    }
    EXPECT_TRUE(page->script().empty());
    EXPECT_EQ(runner->current(), nullptr);
}

} // namespace workpagescripttest
