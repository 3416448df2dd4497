// The action handler's update pass over 1,000 actions shown in 10 menus of a
// frame's menu bar (100 each): BM_ActionUpdateStateOnly enables or disables
// every action and runs the one queued pass, which only pushes the enabled
// states; BM_ActionUpdateFull, the baseline, renames every action, so the
// pass rebuilds every item (label, shortcut, icon, its place in the menu) and
// the accelerator table. The main prints the full pass's time as a multiple
// of the state-only pass's ("state_only_speedup"; the aim is at least 5).
// Needs a display (GTK menus); without one it says so and runs nothing.
#include "bench/RatioReporter.h"
#include "bench/WxBenchmarkMain.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Menu.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>
#include <wx/app.h>
#include <wx/frame.h>

namespace {

using namespace korr::gui::wx;

constexpr int kMenus = 10;
constexpr int kActionsPerMenu = 100;

struct MenuFixture
{
    wxFrame* frame = nullptr;
    std::vector<std::unique_ptr<Action>> actions;

    MenuFixture()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "actions");
        wxTheApp->SetTopWindow(frame);
        auto* bar = new MenuBar;
        for (int m = 0; m < kMenus; ++m) {
            auto* menu = new MenuPopup;
            for (int i = 0; i < kActionsPerMenu; ++i) {
                auto action = std::make_unique<Action>();
                const korr::String key = i < 26 ? korr::String::Format("\tCtrl+%c", 'A' + i) : "";
                action->set(frame, korr::String::Format("Item &%d of menu %d", i, m) + key,
                            "status", {});
                action->addToMenu(*menu);
                actions.push_back(std::move(action));
            }
            bar->Append(menu, korr::String::Format("Menu &%d", m));
        }
        frame->SetMenuBar(bar);
        ActionHandler::instance().addWindow(frame);
        wxTheApp->ProcessPendingEvents();
    }
    ~MenuFixture()
    {
        actions.clear();
        wxTheApp->SetTopWindow(nullptr);
        frame->Destroy();
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
};

void BM_ActionUpdateStateOnly(benchmark::State& state)
{
    MenuFixture fixture;
    bool enabled = true;
    for (auto _ : state) {
        enabled = !enabled;
        for (auto& action : fixture.actions)
            action->setEnabled(enabled);
        wxTheApp->ProcessPendingEvents();
    }
    state.SetItemsProcessed(state.iterations() * kMenus * kActionsPerMenu);
}
BENCHMARK(BM_ActionUpdateStateOnly)->Unit(benchmark::kMillisecond);

void BM_ActionUpdateFull(benchmark::State& state)
{
    MenuFixture fixture;
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (std::size_t i = 0; i < fixture.actions.size(); ++i)
            fixture.actions[i]->setLabel(korr::String::Format("Item &%zu, round %d", i, round));
        wxTheApp->ProcessPendingEvents();
    }
    state.SetItemsProcessed(state.iterations() * kMenus * kActionsPerMenu);
}
BENCHMARK(BM_ActionUpdateFull)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithWxGui(argc, argv, "action_update", [] {
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const double state = reporter.seconds["BM_ActionUpdateStateOnly"];
        const double full = reporter.seconds["BM_ActionUpdateFull"];
        if (state > 0 && full > 0)
            std::printf(
                "state_only_speedup: %.1f (full pass %.3f ms, state-only pass %.3f ms; aim 5)\n",
                full / state, full * 1e3, state * 1e3);
    });
}
