// The frame's logging part on its own: the states the PC logging pages
// announce reach the frame's signal, the status bar's pane and the command
// states only while the part follows them (a page destroyed during the
// tear-down says it stopped, and nothing of the frame may hear it), the PC
// logging tab needs a document panel and the log transport a dock area.
#include "app/frame/FrameLogging.h"
#include "app/frame/StatusBar.h"
#include "app/logging/windows/PCLoggingStateHook.h"
#include "app/status_panes/StatePanes.h"
#include "gui/graphics/AppGraphics.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>
#include <wx/frame.h>

namespace {

using txcore::FrameLogging;

class LoggingHost final : public FrameLogging::Host
{
public:
    txcore::MainDocumentPanel* documentPanel() override { return nullptr; }
    std::shared_ptr<txcore::Session> currentSession() override { return nullptr; }
    EcuMediator* mediator() override { return nullptr; }
    txcore::StatusBar* statusBar() override { return bar; }
    void refreshCommandStates() override { ++refreshes; }
    txcore::WorkspaceDockArea* dockArea() override { return nullptr; }
    void updateTitle() override {}

    txcore::StatusBar* bar = nullptr;
    int refreshes = 0;
};

// What a PC logging page does with its state.
void announce(int state)
{
    if (const std::function<void(int)> frame = txcore::PCLoggingStateHook::get())
        frame(state);
}

class FrameLoggingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = new wxFrame(nullptr, wxID_ANY, "logging");
        host.bar = new txcore::StatusBar(window);
        signalled.connect([this](int state) { heard.push_back(state); });
    }
    void TearDown() override
    {
        window->Destroy();
        korr::testing::runPendingCalls();
    }
    int paneState() const
    {
        for (txcore::StatePane* pane : host.bar->panes())
            if (auto* logging = dynamic_cast<txcore::PcLoggingStatePane*>(pane))
                return logging->state();
        return -1;
    }

    korr::gui::wx::ProgramGraphicsScope graphics;
    wxFrame* window = nullptr;
    LoggingHost host;
    korr::Signal<txcore::Session*> sessionChanged;
    korr::Signal<int> signalled;
    std::vector<int> heard;
};

TEST_F(FrameLoggingTest, TheStatesReachTheFrameOnlyWhileFollowed)
{
    FrameLogging logging({*window, sessionChanged, signalled, host});
    struct Step
    {
        const char* what;
        std::function<void()> act;
        std::vector<int> heard;
        int state;
        int refreshes;
    };
    const Step steps[] = {
        {"a page's state before the part follows", [] { announce(2); }, {}, 0, 0},
        {"following: starting", [&] { logging.followStates(); announce(1); }, {1}, 1, 1},
        {"started", [] { announce(2); }, {1, 2}, 2, 2},
        // The tear-down: the pages' states go nowhere, and one that still
        // reaches the signal changes nothing the frame shows.
        {"a page's state after the tear-down", [&] { logging.stopFollowingStates(); announce(0); },
         {1, 2}, 2, 2},
        {"the signal after the tear-down", [&] { signalled(0); }, {1, 2, 0}, 2, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(heard, step.heard);
        EXPECT_EQ(logging.state(), step.state);
        EXPECT_EQ(paneState(), step.state);
        EXPECT_EQ(host.refreshes, step.refreshes);
    }
    EXPECT_FALSE(txcore::PCLoggingStateHook::get());
}

TEST_F(FrameLoggingTest, NoPageWithoutADocumentPanelOrADockArea)
{
    FrameLogging logging({*window, sessionChanged, signalled, host});
    EXPECT_EQ(logging.showPcLogging(true), nullptr);
    EXPECT_EQ(logging.showLogTransport(true), nullptr);
}

} // namespace
