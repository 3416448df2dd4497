// A value typed into a calibration grid with real key presses, through the
// display as a user types them, against the simulated ECU: the key that
// opens "Set site value(s)" is the value's first character, the keys after
// it are kept in order whether they reach the pop-up's edit or still the
// grid (a typist faster than the pop-up), and Enter writes the value: the
// cell shows it and the ECU's memory holds it. Both calibration grids.
#include "app/calmodel/MetaObjectModel.h"
#include "app/calmodel/ModelKindRegistry.h"
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/testsupport/TestSession.h"
#include "app/grids/MetaGrid.h"
#include "app/grids/MetaGrid2.h"
#include "app/object_views/SetValuePopupWindow.h"
#include "app/simulator/testsupport/SimHostFixture.h"
#include "core/models/model/CommandHistory.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/objects/Map.h"
#include "ecu/transactions/EcuConnect.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/GridViewport.h"
#include "gui/widgets/TextEdit.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

namespace korr::typed_value_test {

using namespace simtest;
namespace gw = korr::gui::wx;

constexpr std::uint32_t kMap = kCalStart + 0xA0;

// The pop-up still open, if any.
SetValuePopupWindow* openPopup()
{
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* popup = dynamic_cast<SetValuePopupWindow*>(top))
            if (!popup->isClosing())
                return popup;
    return nullptr;
}

class TypedValue : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vdf = makeHostDefinition();
        // 4 x 3 cells of 16 bits counting 0.01 ms, shown with two decimals
        // (a fuel map's injector pulse).
        map = vdf->createMap();
        map->setName(String("fuel"));
        map->setDataType(7);
        map->setAddress(kMap, 2);
        map->setScale(vellora::Var::ofDouble(0.01));
        map->setFloatingPoint(true);
        map->setFormatText("#.##");
        map->axisObject(0).setCount(4);
        map->axisObject(0).setStartAndStep(0, 1000);
        map->axisObject(1).setCount(3);
        map->axisObject(1).setStartAndStep(0, 100);
        sim.setup(String("COM"), vdf.get());
        sim.setEndReadsWhenDeviceIdle(true);
        host.factory = std::make_shared<SimPortFactory>(sim);
        host.installed = vdf;
        host.password = String(kPassword);

        sim.setHeader(makeHeader(0x90, 0));
        const std::string password = kPassword;
        pokeMemory(sim, kPasswordAddress, Bytes(password.begin(), password.end()));
        pokeMemory(sim, kMap, Bytes(24, 0));
        sim.start();
        ASSERT_EQ(completeTransaction(host, new vellora::EcuConnect(5)), 0u);
        image = std::make_shared<vellora::Calibration>(vdf);
        const Bytes cal = peekMemory(sim, kCalStart, kCalSize);
        image->writeBytes(vellora::EcuDataRef{kCalStart, kCalSize, 0}, cal.data(), 0, 31);
        host.ecu()->attachCalibration(image);
        host.ecu()->setCommandHistory(&history);
        session.holder = host.ecu();
        manager = std::make_unique<ModelManager>(session);
        session.manager = manager.get();
        model = std::make_unique<MetaObjectModel>(map, &session);
        frame = new wxFrame(nullptr, wxID_ANY, "typed value", wxPoint(60, 60), wxSize(420, 260));
        frame->Show();
    }
    void TearDown() override
    {
        wxUIActionSimulator simulator;
        const wxSize screen = wxGetDisplaySize();
        simulator.MouseMove(screen.x - 1, screen.y - 1);
        korr::testing::settle(1);
        delete frame;
        korr::testing::settle(2, korr::testing::Round::YieldPendingIdle);
        model.reset();
        manager.reset();
        host.ecu()->setCalibration(nullptr);
        host.ecu()->commsApi().destroyProtocol();
        korr::testing::pumpEvents();
        sim.stop();
        korr::testing::pumpEvents();
    }
    // The ECU's raw cell (row, column), little-endian.
    int ecuCell(int row, int column)
    {
        const Bytes b = peekMemory(sim, kMap + 2 * std::uint32_t(column * 3 + row), 2);
        return b.size() == 2 ? b[0] | (b[1] << 8) : -1;
    }
    // Clicks the screen point; the pointer stays there (without a window
    // manager the display gives keys to the window under the pointer).
    void click(const wxPoint& screen)
    {
        frame->Raise();
        korr::testing::settle(2);
        wxUIActionSimulator simulator;
        simulator.MouseMove(screen);
        korr::testing::settle(1);
        simulator.MouseClick();
        korr::testing::settle(2);
    }
    // Types the text and Enter, letting the program catch up after every
    // key (a pop-up that has the keyboard from the second key on) or not
    // at all (every key already waiting when the pop-up opens).
    void type(const char* text, bool oneByOne)
    {
        wxUIActionSimulator simulator;
        for (const char* c = text; *c; ++c) {
            simulator.Char(*c);
            if (oneByOne)
                korr::testing::settle(2);
        }
        simulator.Char(WXK_RETURN);
        korr::testing::settleUntil([] { return openPopup() == nullptr; });
        korr::testing::settle(2, korr::testing::Round::YieldPendingIdle);
    }
    void expectWritten(int row, int column, const std::function<String()>& cellText)
    {
        EXPECT_EQ(openPopup(), nullptr);
        EXPECT_TRUE(korr::testing::pumpUntil([&] { return ecuCell(row, column) == 950; },
                                             std::chrono::seconds(20)))
            << ecuCell(row, column);
        EXPECT_DOUBLE_EQ(model->getScaled(model->makeIndex(row, column), nullptr).toDouble(), 9.5);
        EXPECT_TRUE(korr::testing::settleUntil([&] { return cellText() == String("9.50"); }))
            << cellText().toUtf8();
        // Nothing else was written.
        int written = 0;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                written += ecuCell(r, c) != 0;
        EXPECT_EQ(written, 1);
    }
    // Puts the cell back to 0 for the next round.
    void reset(int row, int column)
    {
        model->setScaled(vellora::Var::ofDouble(0.0), model->makeIndex(row, column), 2);
        korr::testing::pumpUntil([&] { return ecuCell(row, column) == 0; },
                                 std::chrono::seconds(20));
    }

    gw::ProgramGraphicsScope graphics;
    const ModelCreatorHook::Scope creator{makeMetaObjectModel};
    std::shared_ptr<vellora::Vdf> vdf;
    vellora::Map* map = nullptr;
    EcuSimulation sim{EcuSimulation::Mode::Serial};
    SimEcuHost host;
    std::shared_ptr<vellora::Calibration> image;
    CommandHistory history;
    calmodel_test::TestSession session;
    std::unique_ptr<ModelManager> manager;
    std::unique_ptr<MetaObjectModel> model;
    wxFrame* frame = nullptr;
};

// Each round types into another cell: two clicks on one spot in a row
// would make a double click.
struct Round
{
    const char* what;
    bool oneByOne;
    int row;
    int column;
};
const Round kRounds[] = {
    {"one key at a time", true, 1, 2},
    {"all keys at once", false, 2, 1},
};

TEST_F(TypedValue, TheCustomDrawnGridKeepsEveryTypedCharacter)
{
    for (const Round& round : kRounds) {
        SCOPED_TRACE(round.what);
        auto* grid = new MetaGrid2(frame);
        grid->setObjectModel(model.get());
        grid->SetSize(frame->GetClientSize());
        grid->layoutNow();
        korr::testing::settle(2);
        const GridRect cell = grid->geometry(MetaGrid2::Values).cellRect(round.row, round.column);
        click(grid->ClientToScreen(wxPoint(cell.x + cell.width / 2, cell.y + cell.height / 2)));
        ASSERT_EQ(grid->selection(MetaGrid2::Values).count(), 1);
        type("9.5", round.oneByOne);
        expectWritten(round.row, round.column, [&] {
            return grid->cellText(MetaGrid2::Values, round.row, round.column, nullptr);
        });
        grid->Destroy();
        korr::testing::settle(2, korr::testing::Round::YieldPendingIdle);
        reset(round.row, round.column);
    }
}

TEST_F(TypedValue, TheModelGridKeepsEveryTypedCharacter)
{
    for (const Round& round : kRounds) {
        SCOPED_TRACE(round.what);
        auto* grid = new MetaGrid(frame);
        grid->setObjectModel(model.get());
        grid->SetSize(frame->GetClientSize());
        grid->layoutNow();
        korr::testing::settle(2);
        const wxRect cell = grid->cellRectInViewport(round.row, round.column);
        click(grid->viewport()->ClientToScreen(cell.GetPosition() +
                                               wxPoint(cell.width / 2, cell.height / 2)));
        ASSERT_EQ(grid->selection().count(), 1);
        type("9.5", round.oneByOne);
        expectWritten(round.row, round.column,
                      [&] { return grid->cellTextFor(round.row, round.column); });
        grid->Destroy();
        korr::testing::settle(2, korr::testing::Round::YieldPendingIdle);
        reset(round.row, round.column);
    }
}

} // namespace korr::typed_value_test
