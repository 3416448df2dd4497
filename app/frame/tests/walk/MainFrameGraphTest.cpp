// The table and map graphs on a real main frame connected through its tool
// bar to the in-process simulator: the table graph opened from the Tables
// menu takes a stroke of the mouse as one undo step that reaches the unit
// and Edit > Undo takes back; the map's slice view follows the unit's row;
// the site target's crosshair follows the operating point; every view comes
// back when its tab is written and read.
#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/MetaObjectModel.h"
#include "app/calmodel/MetaObjectModelProxy.h"
#include "app/calmodel/ModelKindRegistry.h"
#include "app/docking/DockingViews.h"
#include "app/docking/model/DockedWindowTarget.h"
#include "app/docking/model/DockingKinds.h"
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/frame/MainMenus.h"
#include "app/frame/StatusBar.h"
#include "app/frame/tests/walk/SimulatedFrameTest.h"
#include "app/graphs/CalibrationViews.h"
#include "app/graphs/MapCanvasAgg.h"
#include "app/graphs/MapGraphWin.h"
#include "app/graphs/MapSiteTargetView.h"
#include "app/graphs/MapSliceView.h"
#include "app/graphs/TableGraphPanel.h"
#include "app/graphs/TableGraphView.h"
#include "app/graphs/TableInfo.h"
#include "app/grids/AxisHeader.h"
#include "app/grids/GridPanels.h"
#include "app/grids/MetaGrid.h"
#include "app/grids/MetaGrid2.h"
#include "app/mediator/EcuMediator.h"
#include "app/mediator/testsupport/MediatorSimulatorFixture.h"
#include "app/object_views/QuickKeysCopyFill.h"
#include "app/object_views/SetValuePopupWindow.h"
#include "app/ports/PortSettings.h"
#include "app/session/Session.h"
#include "app/settings/UserSettings.h"
#include "app/simulator/EcuSimulation.h"
#include "app/status_panes/CommsStatePane.h"
#include "app/views/IWorkPage.h"
#include "app/views/ViewRegistry.h"
#include "app/workspace/Views.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/values/Variant.h"
#include "core/models/model/CommandHistory.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/install/EcuInstallHandler.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Table.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/ModalLoop.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/dialog.h>
#include <wx/frame.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mainframegraphtest {

using korr::String;
using simtest::Bytes;
using txcore::AppMainFrame;
using txcore::FrameServices;
namespace gw = korr::gui::wx;

using walkframe::itemLabelled;
using walkframe::kLoad;
using walkframe::kMap;
using walkframe::kRpm;
using walkframe::textEdit;
constexpr std::uint32_t kTable = simtest::kCalStart + 0xC0;

// The walk's unit with the table "coolant" over RPM beside the map.
class MainFrameGraphTest : public walkframe::SimulatedFrameTest
{
protected:
    void addObjects(vellora::Parameter& rpm, vellora::Parameter&) override
    {
        vellora::Table* table = unit->createTable();
        table->setName(String("coolant"));
        table->setDataType(11);
        table->setAddress(kTable, 1);
        table->xAxis().setCount(4);
        table->xAxis().setStartAndStep(0, 10000);
        table->xAxis().setChannelIndex(rpm.vdfIndex());
        pokes.emplace_back(kTable, Bytes{10, 20, 30, 40});
    }
};


// Object menu > name > item, as the user picks it.
bool pickFromMenu(AppMainFrame& frame, wxMenu& menu, const char* object, const char* item)
{
    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return itemLabelled(menu, object) != nullptr;
    });
    wxMenuItem* objectItem = itemLabelled(menu, object);
    if (!objectItem || !objectItem->GetSubMenu())
        return false;
    wxMenuItem* chosen = itemLabelled(*objectItem->GetSubMenu(), item);
    if (!chosen || !chosen->IsEnabled())
        return false;
    objectItem->GetSubMenu()->SendEvent(chosen->GetId());
    korr::testing::pumpEvents();
    return true;
}

// The page's layout written and read back.
void rewritePages(txcore::MainDocumentPanel& documents)
{
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        korr::ArchiveElement root(L"template", out);
        documents.save(out);
    }
    String layout;
    out.writeToString(layout, false);
    documents.clearPages();
    korr::testing::pumpEvents();
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(layout);
    korr::ArchiveElement root(L"template", in);
    documents.load(in);
}

// The table's graph on the real frame: Tables > coolant > Graph opens the
// table graph view on the page, an Alt stroke across its three sites writes
// the unit's memory as one undo step, Edit > Undo restores it, and the view
// comes back with its settings when the tab is written and read.
TEST_F(MainFrameGraphTest, TablesMenuOpensTheTableGraphWhoseStrokeIsOneUndoStep)
{
    korr::registerCalibrationViews();
    const txcore::WindowArchiverHook::Scope archiver(korr::archiveViewWindow);
    ASSERT_TRUE(connectByToolBar());
    txcore::Session* session = frame->session();
    vellora::MetaObject* table = session->vdf()->findItem(String("coolant"));
    ASSERT_NE(table, nullptr);
    txcore::MainDocumentPanel* documents = frame->documentPanel();
    txcore::IWorkPage* page = documents->addWorkPage(String("Table"));
    ASSERT_NE(page, nullptr);
    documents->selectPage(documents->findPage(korr::Variant(String("Table"))));
    ASSERT_TRUE(pickFromMenu(*frame, *frame->menus().tables, "coolant", "Graph"));
    auto* view = dynamic_cast<korr::TableGraphView*>(
        txcore::Views::findView(String("TableGraphView"), table, page));
    ASSERT_NE(view, nullptr) << "Tables > coolant > Graph made no table graph on the page";
    korr::IMetaObjectModel* model = view->objectModel();
    ASSERT_EQ(model, session->metaObjectModel(table));
    korr::TableGraphPanel* graph = view->graph();
    view->SetSize(wxSize(480, 320));
    view->Layout();
    korr::testing::pumpEvents();
    model->setRangeMode(korr::RangeMode::user);
    model->setUserMinimum(0);
    model->setUserMaximum(200);
    wxBitmap bitmap(graph->GetClientSize().x, graph->GetClientSize().y, 24);
    graph->drawBackground(bitmap);
    ASSERT_GT(graph->plotRect().width, 10);

    const Bytes before = unitBytes(kTable, 4);
    ASSERT_EQ(before, (Bytes{10, 20, 30, 40}));
    const int steps = history.stepCount();
    korr::TableInfo& info = graph->tableInfo();
    const wxRect plot = graph->plotRect();
    const auto x = [&](int i) { return info.pixelX(i, plot.x, plot.width); };
    const auto y = [&](double v) {
        return plot.y + plot.height - int(info.yOfValue(v, plot.height));
    };
    const auto mouse = [&](wxEventType type, int px, int py, bool left) {
        wxMouseEvent event(type);
        event.m_x = px;
        event.m_y = py;
        event.m_leftDown = left;
        event.m_altDown = true;
        event.SetEventObject(graph);
        graph->handleMouse(event);
    };
    mouse(wxEVT_LEFT_DOWN, x(0), y(100), true);
    mouse(wxEVT_MOTION, x(0), y(100), true);
    mouse(wxEVT_MOTION, x(2), y(160), true);
    mouse(wxEVT_LEFT_UP, x(2), y(160), false);
    EXPECT_EQ(history.stepCount(), steps + 1);
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] {
            const Bytes now = unitBytes(kTable, 4);
            return now[0] >= 98 && now[0] <= 102 && now[1] >= 128 && now[1] <= 132 &&
                   now[2] >= 158 && now[2] <= 162 && now[3] == 40;
        },
        std::chrono::seconds(30)))
        << "the stroke did not reach the unit";
    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return frame->actions()->find("actions/undo")->isEnabled();
    });
    gw::Action* undo = frame->actions()->find("actions/undo");
    ASSERT_TRUE(undo->isEnabled());
    frame->menus().edit->SendEvent(undo->id());
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return unitBytes(kTable, 4) == before; },
                                         std::chrono::seconds(30)));

    // The tab written and read back.
    graph->setInterpolationMode(korr::TableInterpolationMode::None);
    graph->setDecimalPlacesX(1);
    rewritePages(*documents);
    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return !korr::TableGraphView::instances().empty();
    });
    ASSERT_EQ(korr::TableGraphView::instances().size(), 1u);
    korr::TableGraphView* loaded = korr::TableGraphView::instances().front();
    EXPECT_EQ(loaded->objectModel(), model);
    EXPECT_EQ(loaded->graph()->interpolationMode(), korr::TableInterpolationMode::None);
    EXPECT_EQ(loaded->graph()->decimalPlacesX(), 1);
}

// The map's slice on the real frame: Maps > fuel > Slice opens the slice
// view; with "Follow Slice" its row follows the unit's LOAD, and the view
// comes back with its slice when the tab is written and read.
TEST_F(MainFrameGraphTest, MapsMenuOpensTheSliceThatFollowsTheUnitsRow)
{
    korr::registerCalibrationViews();
    const txcore::WindowArchiverHook::Scope archiver(korr::archiveViewWindow);
    ASSERT_TRUE(connectByToolBar());
    txcore::Session* session = frame->session();
    vellora::MetaObject* map = session->vdf()->findItem(String("fuel"));
    ASSERT_NE(map, nullptr);
    txcore::MainDocumentPanel* documents = frame->documentPanel();
    txcore::IWorkPage* page = documents->addWorkPage(String("Slice"));
    ASSERT_NE(page, nullptr);
    documents->selectPage(documents->findPage(korr::Variant(String("Slice"))));
    ASSERT_TRUE(pickFromMenu(*frame, *frame->menus().maps, "fuel", "Slice"));
    auto* view = dynamic_cast<korr::MapSliceView*>(
        txcore::Views::findView(String("MapSliceView"), map, page));
    ASSERT_NE(view, nullptr) << "Maps > fuel > Slice made no slice view on the page";
    EXPECT_EQ(view->objectModel(), session->metaObjectModel(map));
    EXPECT_EQ(view->sliceAxis(), 0);
    EXPECT_EQ(view->graph()->tableInfo().count(), 3);

    view->setFollowSlice(true);
    simtest::pokeMemory(*front->running.load(), kLoad, {100, 0});
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return view->sliceIndex() == 1u; },
                                         std::chrono::seconds(30)))
        << "the slice did not follow LOAD 100";
    simtest::pokeMemory(*front->running.load(), kLoad, {20, 0});
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return view->sliceIndex() == 0u; },
                                         std::chrono::seconds(30)))
        << "the slice did not follow LOAD 20";

    view->setFollowSlice(false);
    view->setSliceIndex(1);
    rewritePages(*documents);
    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return !korr::MapSliceView::instances().empty();
    });
    ASSERT_EQ(korr::MapSliceView::instances().size(), 1u);
    korr::MapSliceView* loaded = korr::MapSliceView::instances().front();
    EXPECT_EQ(loaded->sliceIndex(), 1u);
    EXPECT_FALSE(loaded->followSlice());
}

// The map's site target on the real frame: Maps > fuel > Site Target opens
// it; its crosshair follows the unit's operating point (on the site: the
// programmable square; beyond a quarter: the other colour), and it comes
// back with its orientation when the tab is written and read.
TEST_F(MainFrameGraphTest, MapsMenuOpensTheSiteTargetThatFollowsTheOperatingPoint)
{
    korr::registerCalibrationViews();
    const txcore::WindowArchiverHook::Scope archiver(korr::archiveViewWindow);
    ASSERT_TRUE(connectByToolBar());
    txcore::Session* session = frame->session();
    vellora::MetaObject* map = session->vdf()->findItem(String("fuel"));
    ASSERT_NE(map, nullptr);
    txcore::MainDocumentPanel* documents = frame->documentPanel();
    txcore::IWorkPage* page = documents->addWorkPage(String("Target"));
    ASSERT_NE(page, nullptr);
    documents->selectPage(documents->findPage(korr::Variant(String("Target"))));
    ASSERT_TRUE(pickFromMenu(*frame, *frame->menus().maps, "fuel", "Site Target"));
    auto* view = dynamic_cast<korr::MapSiteTargetView*>(
        txcore::Views::findView(String("MapSiteTargetView"), map, page));
    ASSERT_NE(view, nullptr) << "Maps > fuel > Site Target made no site target on the page";
    EXPECT_EQ(view->model(), session->metaObjectModel(map));
    view->SetSize(wxSize(141, 141));

    const auto layoutNow = [&] {
        wxBitmap bitmap(141, 141, 24);
        view->drawTarget(bitmap);
        return view->lastLayout();
    };
    // On the site RPM 10000, LOAD 100.
    simtest::pokeMemory(*front->running.load(), kRpm, {0x10, 0x27});
    simtest::pokeMemory(*front->running.load(), kLoad, {100, 0});
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] {
            const korr::SiteTargetLayout t = layoutNow();
            return t.filled == 1 && t.point == wxPoint(70, 70);
        },
        std::chrono::seconds(30)))
        << "the crosshair did not reach the site";
    // RPM 14000: 0.4 of the way to the next site, to the right.
    simtest::pokeMemory(*front->running.load(), kRpm, {0xB0, 0x36});
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] {
            const korr::SiteTargetLayout t = layoutNow();
            return t.point.x > 110 && !t.programmable && t.filled == 4;
        },
        std::chrono::seconds(30)))
        << "the crosshair did not follow RPM 14000";

    view->setTrackGridOrientation(false);
    view->setOrientationBit(1, true);
    rewritePages(*documents);
    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return !korr::MapSiteTargetView::instances().empty();
    });
    ASSERT_EQ(korr::MapSiteTargetView::instances().size(), 1u);
    korr::MapSiteTargetView* loaded = korr::MapSiteTargetView::instances().front();
    EXPECT_EQ(loaded->model(), session->metaObjectModel(map));
    EXPECT_EQ(loaded->ownOrientation(), 6);
    EXPECT_FALSE(loaded->trackGridOrientation());
}

// The map grid on the model grid on the real frame: Maps > fuel > Grid with
// "Separate Axis Headers" shows the model grid with both axis headers, its
// position box follows the unit's operating point, and it comes back with
// its header sizes when the tab is written and read.
TEST_F(MainFrameGraphTest, MapGridWithSeparateAxisHeadersFollowsTheUnitAndKeepsItsTab)
{
    korr::registerCalibrationViews();
    const txcore::WindowArchiverHook::Scope archiver(korr::archiveViewWindow);
    ASSERT_TRUE(connectByToolBar());
    txcore::Session* session = frame->session();
    vellora::MetaObject* map = session->vdf()->findItem(String("fuel"));
    ASSERT_NE(map, nullptr);
    txcore::MainDocumentPanel* documents = frame->documentPanel();
    txcore::IWorkPage* page = documents->addWorkPage(String("Headers"));
    ASSERT_NE(page, nullptr);
    documents->selectPage(documents->findPage(korr::Variant(String("Headers"))));
    ASSERT_TRUE(pickFromMenu(*frame, *frame->menus().maps, "fuel", "Grid"));
    auto* panel = dynamic_cast<korr::MapGridPanel*>(
        txcore::Views::findView(String("MapGridPanel"), map, page));
    ASSERT_NE(panel, nullptr) << "Maps > fuel > Grid made no map grid panel on the page";
    panel->setModelGridShown(true);
    korr::MetaGrid* grid = panel->modelGrid();
    ASSERT_NE(grid, nullptr);
    panel->SetSize(wxSize(520, 260));
    grid->layoutNow();
    ASSERT_NE(grid->xHeader(), nullptr);
    ASSERT_NE(grid->yHeader(), nullptr);

    // RPM 20000, LOAD 100: the object's site (row 1, column 2).
    simtest::pokeMemory(*front->running.load(), kRpm, {0x20, 0x4E});
    simtest::pokeMemory(*front->running.load(), kLoad, {100, 0});
    korr::MetaObjectModelProxy* proxy = grid->proxy();
    const auto siteCell = [&] {
        const int column = proxy->mapAxisFromSource(0, 2).second;
        const int row = proxy->mapAxisFromSource(1, 1).second;
        const wxRect cell = grid->cellRect(row, column);
        return wxRect(cell.x - 1, cell.y, cell.width + 2, cell.height + 1);
    };
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] {
            const std::optional<wxRect> box = grid->positionBoxRect();
            return box && *box == siteCell();
        },
        std::chrono::seconds(30)))
        << "the position box did not reach the site";

    // The panel's "follow" modes drive the model grid: hard selects the
    // unit's site, soft weighs it instead.
    const korr::ModelIndex live = proxy->makeIndex(proxy->mapAxisFromSource(1, 1).second,
                                             proxy->mapAxisFromSource(0, 2).second);
    panel->setFollowMode(korr::FollowMode::Hard);
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] { return grid->selection().count() == 1 && grid->selection().at(0) == live; },
        std::chrono::seconds(30)))
        << "hard following did not select the unit's site";
    panel->setFollowMode(korr::FollowMode::Soft);
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] {
            return grid->selection().isEmpty() &&
                   grid->softSelection().weight(live.row(), live.column()) > 0.0f;
        },
        std::chrono::seconds(30)))
        << "soft following did not weigh the unit's site";
    panel->setFollowMode(korr::FollowMode::Off);

    grid->xHeader()->headerWindow()->setThickness(25);
    rewritePages(*documents);
    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return !korr::MapGridPanel::instances().empty() &&
               korr::MapGridPanel::instances().front()->modelGrid() != nullptr;
    });
    ASSERT_EQ(korr::MapGridPanel::instances().size(), 1u);
    korr::MapGridPanel* loaded = korr::MapGridPanel::instances().front();
    ASSERT_NE(loaded->modelGrid(), nullptr);
    EXPECT_EQ(loaded->modelGrid()->objectModel(), session->metaObjectModel(map));
    ASSERT_NE(loaded->modelGrid()->xHeader(), nullptr);
    EXPECT_EQ(loaded->modelGrid()->xHeader()->headerWindow()->thickness(), 25);
}

} // namespace mainframegraphtest
