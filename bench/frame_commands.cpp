// The main frame's command work on the real frame: an idle command-state
// pass with nothing changed beside a loop that reads and compares the
// enabled bits of the table's 251 commands (aim <= 3x), and the Maps menu of
// a 2,000-map definition rebuilt beside appending as many plain menu items
// as that menu then holds (aim <= 2x). The main prints both ratios.
#include "app/docking/DockingViews.h"
#include "app/docking/model/DockingKinds.h"
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/settings/UserSettings.h"
#include "core/models/model/CommandHistory.h"
#include "ecu/definition/Vdf.h"
#include "ecu/install/EcuInstallHandler.h"
#include "ecu/objects/Map.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Menu.h"

#include "bench/RatioReporter.h"
#include "bench/WxBenchmarkMain.h"

#include <wx/app.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using korr::String;
namespace gw = korr::gui::wx;

constexpr int kMaps = 2000;

std::size_t itemsIn(wxMenu& menu)
{
    std::size_t count = 0;
    for (wxMenuItem* item : menu.GetMenuItems()) {
        ++count;
        if (wxMenu* sub = item->GetSubMenu())
            count += itemsIn(*sub);
    }
    return count;
}

struct FrameFixture
{
    FrameFixture()
    {
        txcore::registerDockingKinds();
        txcore::registerDockingViews();
        folder = (std::filesystem::temp_directory_path() /
                  ("frame-commands-" + std::to_string(std::random_device()())))
                     .string();
        std::filesystem::create_directories(folder);
        store.emplace(String::fromUtf8(folder + "/store"));
        services.installHandler = &*store;
        services.commandHistory = &history;
        services.ethernetListener.bindAddress = "127.0.0.1";
        services.ethernetListener.port = 0;
        services.ethernetListener.firewallQuery = [](std::uint16_t,
                                                     vellora::ZEthernetFirewallStatus&) {};
        services.deleteTempFolder = [] {};
        frame = new txcore::AppMainFrame(services);
        const char* stems[] = {"Fuel", "Ign", "Boost", "Lambda", "Cam", "Idle", "Launch", "Knock"};
        for (int i = 0; i < kMaps; ++i) {
            vellora::Map* map = maps.createMap();
            map->setName(String::Format(L"%s %s %d", stems[i % 8], i % 3 ? L"Trim" : L"Base", i));
        }
        for (const std::string& id : frame->actions()->ids())
            commands.push_back(frame->actions()->find(id));
        frame->refreshCommandStates();
        gw::ActionHandler::updateAll();
    }
    ~FrameFixture()
    {
        if (frame->ecu())
            frame->ecu()->setDefinition(nullptr);
        frame->Destroy();
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    gw::ProgramGraphicsScope graphics;
    std::string folder;
    std::optional<vellora::EcuInstallHandler> store;
    korr::CommandHistory history;
    korr::UserSettings user;
    txcore::FrameServices services{user, user};
    txcore::AppMainFrame* frame = nullptr;
    vellora::Vdf maps;
    std::vector<gw::Action*> commands;
};

FrameFixture* fixture = nullptr;

void BM_IdleCommandStatePass(benchmark::State& state)
{
    for (auto _ : state)
        fixture->frame->refreshCommandStates();
}
BENCHMARK(BM_IdleCommandStatePass);

void BM_ReadEnabledBits(benchmark::State& state)
{
    std::vector<char> seen;
    for (gw::Action* command : fixture->commands)
        seen.push_back(command->isEnabled());
    for (auto _ : state) {
        int differing = 0;
        for (std::size_t i = 0; i < fixture->commands.size(); ++i)
            differing += fixture->commands[i]->isEnabled() != bool(seen[i]);
        benchmark::DoNotOptimize(differing);
    }
}
BENCHMARK(BM_ReadEnabledBits);

std::size_t mapsMenuItems = 0;

void BM_MapsMenuOf2000Maps(benchmark::State& state)
{
    fixture->frame->ecu()->setDefinition(&fixture->maps);
    for (auto _ : state)
        fixture->frame->rebuildVdfMenus();
    mapsMenuItems = itemsIn(*fixture->frame->menus().maps);
    state.counters["items"] = double(mapsMenuItems);
}
BENCHMARK(BM_MapsMenuOf2000Maps)->Unit(benchmark::kMillisecond);

void BM_PlainMenuItems(benchmark::State& state)
{
    const std::size_t count = mapsMenuItems ? mapsMenuItems : std::size_t(kMaps) * 5;
    for (auto _ : state) {
        gw::MenuPopup menu;
        for (std::size_t i = 0; i < count; ++i)
            menu.appendItem(String::Format(L"Item %zu", i), [] {});
    }
}
BENCHMARK(BM_PlainMenuItems)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithWxGui(argc, argv, "frame_commands", [] {
        FrameFixture frame;
        fixture = &frame;
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const double idle = reporter.seconds["BM_IdleCommandStatePass"];
        const double bits = reporter.seconds["BM_ReadEnabledBits"];
        const double maps = reporter.seconds["BM_MapsMenuOf2000Maps"];
        const double plain = reporter.seconds["BM_PlainMenuItems"];
        if (idle > 0 && bits > 0)
            std::printf("idle_state_pass_ratio: %.2f (idle pass %.3f us, 251 bits %.3f us; aim "
                        "<= 3)\n",
                        idle / bits, idle * 1e6, bits * 1e6);
        if (maps > 0 && plain > 0)
            std::printf("maps_menu_ratio: %.2f (maps menu %.2f ms, %zu plain items %.2f ms; aim "
                        "<= 2)\n",
                        maps / plain, maps * 1e3, mapsMenuItems, plain * 1e3);
        fixture = nullptr;
    });
}
