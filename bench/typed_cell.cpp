// A value typed into a map's cell until it is in the simulated ECU's memory,
// beside the bare engine's write of the same byte (the Ecu's element write)
// until it is there; both against the in-process simulator over the
// program's comms engine, 100 writes each, the two sides taking turns, the
// median of each printed with their ratio (aim: at most 1.5x). The typed
// side is the grid's own path from the set-value box's Enter (its apply):
// the object model's cell write, the calibration image, the Ecu's write
// request. The box's opening, before the user types, is timed apart.
#include "app/calmodel/MetaObjectModel.h"
#include "app/calmodel/testsupport/TestSession.h"
#include "app/grids/MetaGrid2.h"
#include "app/object_views/SetValuePopupWindow.h"
#include "app/simulator/testsupport/SimHostFixture.h"
#include "core/models/model/CommandHistory.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/objects/Map.h"
#include "ecu/transactions/EcuConnect.h"
#include "gui/widgets/TextEdit.h"
#include "testing/TestSupport.h"

#include "bench/WxBenchmarkMain.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>
#include <wx/frame.h>

namespace {

using namespace simtest;
using korr::String;

// Start of the map's six one-byte cells; the cell under test is the last one, at kMap + 5.
constexpr std::uint32_t kMap = kCalStart + 0xA0;
constexpr int kWrites = 100;

// Takes its own copy to sort, so the caller's samples keep their order. With an even count it
// returns the upper of the two middle values: for 100 samples, index 50 of the sorted list. An
// empty list gives 0.0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Pumps events until the simulator's byte at kMap + 5 equals the value, for at most 20 seconds,
// and returns false if it never does. A value the cell already holds would match at once, so
// callers must write a different one each time.
bool arrives(EcuSimulation& sim, std::uint8_t value)
{
    return korr::testing::pumpUntil([&] { return peekMemory(sim, kMap + 5, 1) == Bytes{value}; },
                                    std::chrono::seconds(20));
}

void measure()
{
    std::shared_ptr<vellora::Vdf> vdf = makeHostDefinition();
    vellora::Map* map = vdf->createMap();
    map->setName(String("map"));
    map->setDataType(11);
    map->setAddress(kMap, 1);
    // Three points on this axis and two on the other make 3 x 2 = 6 cells, one for each byte poked
    // at kMap below.
    map->axisObject(0).setCount(3);
    map->axisObject(0).setStartAndStep(0, 10000);
    map->axisObject(1).setCount(2);
    map->axisObject(1).setStartAndStep(0, 100);
    EcuSimulation sim{EcuSimulation::Mode::Serial};
    SimEcuHost host;
    sim.setup(String("COM"), vdf.get());
    sim.setEndReadsWhenDeviceIdle(true);
    host.factory = std::make_shared<SimPortFactory>(sim);
    host.installed = vdf;
    host.password = String(kPassword);
    sim.setHeader(makeHeader(0x90, 0));
    const std::string password = kPassword;
    // The simulated memory holds the same password as the host, put there before the connection is
    // made.
    pokeMemory(sim, kPasswordAddress, Bytes(password.begin(), password.end()));
    pokeMemory(sim, kMap, {1, 2, 3, 4, 5, 6});
    sim.start();
    if (completeTransaction(host, new vellora::EcuConnect(5)) != 0) {
        std::printf("typed_cell: the connection failed, nothing measured\n");
        return;
    }
    auto image = std::make_shared<vellora::Calibration>(vdf);
    const Bytes cal = peekMemory(sim, kCalStart, kCalSize);
    // The image starts from the bytes the simulator holds, so both agree before the first write.
    image->writeBytes(vellora::EcuDataRef{kCalStart, kCalSize, 0}, cal.data(), 0, 31);
    host.ecu()->attachCalibration(image);
    korr::CommandHistory history;
    host.ecu()->setCommandHistory(&history);
    korr::calmodel_test::TestSession session;
    session.holder = host.ecu();
    {
        // Declared ahead of the frame and grid because the grid keeps working on it until the
        // frame is deleted at the end of this block.
        korr::MetaObjectModel model(map, &session);
        auto* frame =
            new wxFrame(nullptr, wxID_ANY, "typed cell", wxPoint(20, 20), wxSize(400, 200));
        auto* grid = new korr::MetaGrid2(frame);
        grid->setObjectModel(&model);
        frame->Show();
        grid->SetSize(frame->GetClientSize());
        grid->layoutNow();
        // Row 1, column 2 of a map three columns wide is element 1 * 3 + 2 = 5, the same cell the
        // bare write addresses and arrives() watches.
        grid->selection().setCursor(korr::ModelIndex(1, 2));
        grid->selection().collapseToCursor();

        std::vector<double> typed;
        std::vector<double> bare;
        std::vector<double> opening;
        // The 200 writes take the values 10 to 209, which fit a byte without wrapping. Each
        // differs from the one before, and the first from the 6 poked into the cell, so an old
        // byte can't pass for a new arrival.
        std::uint8_t next = 10;
        for (int i = 0; i < kWrites; ++i) {
            for (int side = 0; side < 2; ++side) {
                // The side that goes first changes with each round: typed then bare for i = 0,
                // bare then typed for i = 1, so neither gains from a fixed place in the order.
                const bool typing = (side == 0) == (i % 2 == 0);
                const std::uint8_t value = next++;
                auto start = std::chrono::steady_clock::now();
                if (typing) {
                    wxWindow* window = nullptr;
                    auto* popup = grid->startEdit("1", &window)
                                      ? dynamic_cast<korr::SetValuePopupWindow*>(window)
                                      : nullptr;
                    // Null both when the edit did not start and when the window it opened is of
                    // another kind.
                    if (!popup) {
                        std::printf("typed_cell: the set-value box did not open, nothing "
                                    "measured\n");
                        return;
                    }
                    popup->edit()->ChangeValue(std::to_string(value));
                    const auto typedAt = std::chrono::steady_clock::now();
                    opening.push_back(
                        std::chrono::duration<double, std::micro>(typedAt - start).count());
                    // The clock restarts once the text is in the box, so opening it and filling it
                    // count only towards the opening figure.
                    start = typedAt;
                    popup->apply();
                } else {
                    // Element 5 is written straight through the Ecu, passing by the grid and the
                    // model.
                    host.ecu()->writeValue(*map, 5, vellora::EcuRaw(&value, 1), 0,
                                           vellora::Ecu::WriteMode::Merged, 2);
                }
                if (!arrives(sim, value)) {
                    std::printf("typed_cell: a write did not arrive, nothing measured\n");
                    return;
                }
                // Both sides include the same polling in arrives(), so its cost falls on each
                // alike.
                const std::chrono::duration<double, std::micro> took =
                    std::chrono::steady_clock::now() - start;
                (typing ? typed : bare).push_back(took.count());
                // Events still waiting are handled after the clock has been read, so they don't
                // count in this sample and fewer are left over for the next.
                korr::testing::pumpEvents();
            }
        }
        const double t = median(typed);
        const double b = median(bare);
        std::printf("typed cell from Enter to the ECU's memory: median %.0f us; bare engine "
                    "write: median %.0f us; ratio %.2f (aim: at most 1.5); the set-value box "
                    "opens in %.0f us (median)\n",
                    t, b, b > 0 ? t / b : 0.0, median(opening));
        // Deleting the frame also destroys its child grid, while the model the grid points to is
        // still alive.
        delete frame;
    }
    // The calibration is detached and the protocol ended while the simulator still runs; it is
    // stopped only after the events this raises have been pumped.
    host.ecu()->setCalibration(nullptr);
    host.ecu()->commsApi().destroyProtocol();
    korr::testing::pumpEvents();
    sim.stop();
    korr::testing::pumpEvents();
}

} // namespace

int main(int argc, char** argv)
{
    // No benchmark is registered in this file; its figures are the ones measure() prints.
    return runBenchmarksWithWxGui(argc, argv, "typed_cell", [] { measure(); });
}
