// The view openers over the real calibration views and a real session: the
// model forms choose the view by the model's dimensions and hand the model
// over (a model whose object is missing gets the map grid), the create forms
// leave the window undocked, the free-standing kinds refuse a session without
// an ECU, "Pick Channel" runs in the real selection dialog over the shared
// parameter list, and the ECU's change notices reach the open grids, which
// rebind their live data once per burst.
#include "app/docking/model/DockedWindow.h"
#include "app/graphs/CalibrationViews.h"
#include "app/graphs/MapSliceView.h"
#include "app/graphs/TableGraphView.h"
#include "app/grids/AxisHeader.h"
#include "app/grids/GridPanels.h"
#include "app/grids/MetaGrid.h"
#include "app/object_select/VdfObjectSelectDialog.h"
#include "app/session/testsupport/SessionFixture.h"
#include "app/views/PlacedViewPage.h"
#include "app/views/ViewRegistry.h"
#include "app/views/testsupport/ViewTestSupport.h"
#include "app/workspace/ViewKinds.h"
#include "app/workspace/Views.h"
#include "app/workspace/WorkPage.h"
#include "core/models/model/StandardItemModel.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/windows/ModalLoop.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace korr;

namespace view_openers_test {

namespace gw = korr::gui::wx;
using txcore::DockedWindow;
namespace Views = txcore::Views;

wxWindow* viewOf(DockedWindow* docked)
{
    return docked ? docked->tabs().activeTab()->window() : nullptr;
}

class ViewOpenersTest : public sessiontest::SessionTest
{
protected:
    void SetUp() override
    {
        sessiontest::SessionTest::SetUp();
        map = addMap("boost", sessiontest::kCalStart + 0x20, 4, 3);
        table = addTable("trim table", sessiontest::kCalStart + 0x60, 4);
        session = makeSession();
        frame = new wxFrame(nullptr, wxID_ANY, "openers", wxPoint(0, 0), wxSize(800, 600));
        frame->Show();
        page = new txcore::PlacedViewPage(frame, txcore::testing::hostServices(host));
        page->SetSize(frame->GetClientSize());
        registerCalibrationViews();
    }
    void TearDown() override
    {
        delete frame;
        korr::testing::pumpEvents();
        sessiontest::SessionTest::TearDown();
    }
    int viewsOnPage()
    {
        int count = 0;
        page->forEachView([&](wxWindow*) { ++count; });
        return count;
    }

    gw::ProgramGraphicsScope graphics;
    txcore::testing::FakeHost host;
    vellora::Map* map = nullptr;
    vellora::Table* table = nullptr;
    wxFrame* frame = nullptr;
    txcore::PlacedViewPage* page = nullptr;
};

TEST_F(ViewOpenersTest, ModelFormsChooseTheViewByTheModelsDimensionsAndHandTheModelOver)
{
    IMetaObjectModel* tableModel = session->metaObjectModel(table);
    IMetaObjectModel* mapModel = session->metaObjectModel(map);
    IMetaObjectModel* missing = session->metaObjectModelByName(String("no such map"));
    ASSERT_TRUE(tableModel && mapModel && missing);
    ASSERT_EQ(missing->getObject(), nullptr);

    String why;
    auto* tableGrid = dynamic_cast<TableGridPanel*>(
        Views::addGridForModel(session.get(), tableModel, page, &why));
    ASSERT_NE(tableGrid, nullptr) << why.toUtf8();
    EXPECT_EQ(tableGrid->objectModel(), tableModel);
    EXPECT_EQ(tableGrid->viewObject(), table);
    auto* mapGrid =
        dynamic_cast<MapGridPanel*>(Views::addGridForModel(session.get(), mapModel, page, &why));
    ASSERT_NE(mapGrid, nullptr) << why.toUtf8();
    EXPECT_EQ(mapGrid->objectModel(), mapModel);
    // A model without its object keeps the map class and is shown as it is.
    auto* placeholder =
        dynamic_cast<MapGridPanel*>(Views::addGridForModel(session.get(), missing, page, &why));
    ASSERT_NE(placeholder, nullptr) << why.toUtf8();
    EXPECT_EQ(placeholder->objectModel(), missing);
    EXPECT_NE(
        dynamic_cast<TableGraphView*>(Views::addGraphForModel(session.get(), tableModel, page)),
        nullptr);
    auto* slice = dynamic_cast<MapSliceView*>(
        Views::addSliceForModel(session.get(), mapModel, page, 0, 2, &why));
    ASSERT_NE(slice, nullptr) << why.toUtf8();
    EXPECT_EQ(slice->sliceAxis(), 0);
    EXPECT_EQ(slice->sliceIndex(), 2u);
    EXPECT_EQ(viewsOnPage(), 5);

    // No model: nothing, and a reason.
    why.clear();
    EXPECT_EQ(Views::addGridForModel(session.get(), nullptr, page, &why), nullptr);
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(viewsOnPage(), 5);
}

TEST_F(ViewOpenersTest, CreateFormsLeaveTheWindowUndockedForTheCallerToDockOrDrop)
{
    DockedWindow* sliceWindow = Views::createSliceForObject(session.get(), page, map, 1, 1);
    auto* slice = dynamic_cast<MapSliceView*>(viewOf(sliceWindow));
    ASSERT_NE(slice, nullptr);
    EXPECT_EQ(slice->objectModel(), session->metaObjectModel(map)) << "the session's model";
    EXPECT_EQ(slice->sliceAxis(), 1);
    EXPECT_EQ(viewsOnPage(), 0) << "not docked yet";
    EXPECT_EQ(Views::attachToPage(page, sliceWindow), sliceWindow);
    EXPECT_EQ(viewsOnPage(), 1);

    DockedWindow* gridWindow = Views::createGridForObject(session.get(), page, table);
    ASSERT_NE(dynamic_cast<TableGridPanel*>(viewOf(gridWindow)), nullptr);
    EXPECT_EQ(Views::attachToPage(page, gridWindow), gridWindow);
    const GuardedPtr<txcore::DockComponent> graph(
        Views::createGraphForObject(session.get(), page, table));
    ASSERT_NE(dynamic_cast<TableGraphView*>(viewOf(static_cast<DockedWindow*>(graph.get()))),
              nullptr);
    EXPECT_EQ(Views::attachToPage(nullptr, graph.get()), nullptr);
    EXPECT_FALSE(graph) << "given no page the window goes";
    EXPECT_EQ(Views::createSiteTargetForObject(session.get(), page, nullptr), nullptr);
    // The view's own slice stays with axis -1.
    DockedWindow* ownWindow =
        Views::createSlice(session.get(), page, session->metaObjectModel(map), -1, 2);
    auto* own = dynamic_cast<MapSliceView*>(viewOf(ownWindow));
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own->sliceIndex(), 2u);
    EXPECT_EQ(Views::attachToPage(page, ownWindow), ownWindow);
}

TEST_F(ViewOpenersTest, ShowFormsRaiseTheLiveViewOrAddOneOverTheSessionsModel)
{
    host.currentPage = page;
    auto* grid = dynamic_cast<MapGridPanel*>(Views::showMapGrid(session.get(), map, page));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->objectModel(), session->metaObjectModel(map));
    EXPECT_EQ(Views::showMapGrid(session.get(), map, grid), grid) << "raised, not made again";
    auto* slice = dynamic_cast<MapSliceView*>(Views::showSlice(session.get(), map, grid, 1, 2));
    ASSERT_NE(slice, nullptr);
    EXPECT_EQ(slice->sliceAxis(), 1);
    EXPECT_EQ(slice->sliceIndex(), 2u);
    EXPECT_EQ(Views::showSlice(session.get(), map, grid, 0, 1), slice);
    EXPECT_EQ(slice->sliceAxis(), 0);
    EXPECT_EQ(slice->sliceIndex(), 1u);
    EXPECT_EQ(viewsOnPage(), 2);
}

// A map's grid, graph and site target list the map and log the channels
// of its axes.
TEST_F(ViewOpenersTest, ObjectViewsListTheirObjectAndLogTheChannelsBehindIt)
{
    vellora::Parameter* speed = vdf->createParameter();
    speed->setName(String("speed"));
    vellora::Parameter* load = vdf->createParameter();
    load->setName(String("load"));
    map->axisObject(0).setChannelIndex(speed->vdfIndex());
    map->axisObject(1).setChannelIndex(load->vdfIndex());
    const std::vector<wxWindow*> views = {Views::addGrid(session.get(), map, page),
                                          Views::addGraph(session.get(), map, page),
                                          Views::addSiteTarget(session.get(), map, page)};
    for (wxWindow* window : views) {
        txcore::AppView* view = txcore::AppView::fromWindow(window);
        ASSERT_NE(view, nullptr);
        SCOPED_TRACE(wxString(window->GetClassInfo()->GetClassName()).utf8_string());
        txcore::ViewObjectList shown;
        view->collectObjects(shown);
        EXPECT_NE(std::find(shown.begin(), shown.end(), map), shown.end());
        txcore::ViewObjectList logged;
        view->collectReferencedObjects(logged);
        EXPECT_EQ(logged, (txcore::ViewObjectList{speed, load}));
    }
}

// A button as the buttons will register it.
class TestButton : public txcore::testing::TestView
{
public:
    using TestView::TestView;
};

// A gauge: titled after its channel.
class TestGauge : public txcore::testing::TestView, public txcore::IGaugeView
{
public:
    using TestView::TestView;
    void setParameter(vellora::Parameter* p) override
    {
        parameter = p;
        setTitle(String("Gauge of ") + p->displayName());
    }
    vellora::Parameter* parameter = nullptr;
};

TEST_F(ViewOpenersTest, FreeStandingKindsRefuseASessionWithoutAnEcuAndSayNothing)
{
    ViewRegistry::instance().registerView<TestButton>(String("ButtonView"));
    const auto withoutEcu = std::make_shared<txcore::Session>(nullptr, nullptr, 0, services);
    String why;
    EXPECT_EQ(Views::createButton(withoutEcu.get(), page, String("Go"), &why), nullptr);
    EXPECT_EQ(Views::createButton(nullptr, page, String("Go"), &why), nullptr);
    EXPECT_TRUE(why.empty());
    int asked = 0;
    auto pickers = std::make_shared<txcore::ViewPickers>();
    pickers->selectObject = [&](wxWindow*, const String&, vellora::Vdf*,
                                AbstractMetaObjectListModel*) {
        ++asked;
        return static_cast<vellora::MetaObject*>(nullptr);
    };
    auto wizards = makeRC<StandardItemModel>();
    wizards->append(makeRC<StandardModelItem>(String("Setup"), 7));
    pickers->wizardTree = [&] {
        return Views::WizardTree{wizards.get(),
                                 [](const ModelIndex&) { return std::string("setup"); }};
    };
    auto* work = new txcore::WorkPage(frame, txcore::testing::hostServices(host), {}, pickers);
    const Views::ViewKind gauge{"BarView", "Bar Gauge", nullptr, false};
    EXPECT_EQ(Views::createGauge(gauge, withoutEcu.get(), work, nullptr), nullptr);
    EXPECT_EQ(asked, 0) << "nothing to pick from";
    int dialogs = 0;
    const gw::ModalRunnerHook::Scope runner([&](wxDialog&) {
        ++dialogs;
        return int(wxID_OK);
    });
    EXPECT_EQ(Views::createChosenWizard(withoutEcu.get(), work), nullptr);
    EXPECT_EQ(dialogs, 0) << "no wizard to choose";
    EXPECT_EQ(viewsOnPage(), 0);
    EXPECT_NE(Views::createButton(session.get(), page, String("Go"), &why), nullptr);
    EXPECT_EQ(viewsOnPage(), 1);
}

std::vector<std::string> utf8(const std::vector<String>& names)
{
    std::vector<std::string> out;
    for (const String& name : names)
        out.push_back(name.toUtf8());
    return out;
}

TEST_F(ViewOpenersTest, PickChannelRunsTheSelectionDialogOverTheSharedParameterList)
{
    txcore::ViewPickers pickers;
    pickers.selectObject = &selectObjectInDialog;
    std::vector<std::string> titles;
    std::vector<std::string> shown;
    vellora::MetaObject* pick = nullptr;
    int answer = wxID_OK;
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
        titles.push_back(dialog.GetTitle().utf8_string());
        auto& selection = dynamic_cast<VdfObjectSelectDialog&>(dialog);
        shown = utf8(selection.shownNames());
        selection.selectObject(pick);
        return answer;
    });
    vellora::Parameter* trim = nullptr;
    for (int i = 0; i < vdf->parameterCount(); ++i)
        if (vdf->parameterAt(i)->name() == String("trim"))
            trim = vdf->parameterAt(i);
    ASSERT_NE(trim, nullptr);

    pick = trim;
    EXPECT_EQ(Views::pickChannel(frame, vdf.get(), pickers), trim);
    EXPECT_EQ(titles, (std::vector<std::string>{"Pick Channel"}));
    answer = wxID_CANCEL;
    EXPECT_EQ(Views::pickChannel(frame, vdf.get(), pickers), nullptr);
    answer = wxID_OK;
    pick = nullptr;
    EXPECT_EQ(Views::pickChannel(frame, vdf.get(), pickers), nullptr) << "no selection";

    // Another definition: the list is made again for it.
    const std::shared_ptr<vellora::Vdf> other = sessiontest::makeDefinition("OTHER");
    vellora::Parameter* lambda = other->createParameter();
    lambda->setName(String("lambda"));
    pick = lambda;
    EXPECT_EQ(Views::pickChannel(frame, other.get(), pickers), lambda);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "lambda"), shown.end());
    pick = trim;
    EXPECT_EQ(Views::pickChannel(frame, vdf.get(), pickers), trim);
    EXPECT_EQ(std::find(shown.begin(), shown.end(), "lambda"), shown.end());

    // A gauge made without a channel asks for one with its page's pickers;
    // Cancel makes none.
    ViewRegistry::instance().registerView<TestGauge>(String("BarView"));
    const Views::ViewKind gauge{"BarView", "Bar Gauge", nullptr, false};
    auto* work = new txcore::WorkPage(frame, txcore::testing::hostServices(host), {},
                                      std::make_shared<txcore::ViewPickers>(pickers));
    work->SetSize(frame->GetClientSize());
    const auto viewsOnWork = [work] {
        int count = 0;
        work->forEachView([&](wxWindow*) { ++count; });
        return count;
    };
    answer = wxID_CANCEL;
    EXPECT_EQ(Views::createGauge(gauge, session.get(), work, nullptr), nullptr);
    EXPECT_EQ(viewsOnWork(), 0);
    EXPECT_EQ(Views::createGauge(gauge, session.get(), page, nullptr), nullptr)
        << "a page without pickers has nothing to ask with";
    answer = wxID_OK;
    auto* made = dynamic_cast<TestGauge*>(Views::createGauge(gauge, session.get(), work, nullptr));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->parameter, trim);
    EXPECT_EQ(made->title(), String("Gauge of ") + trim->displayName());

    // An object that is no parameter counts as none; without a dialog there
    // is nothing to pick.
    pickers.selectObject = [&](wxWindow*, const String&, vellora::Vdf*,
                               AbstractMetaObjectListModel*) {
        return static_cast<vellora::MetaObject*>(map);
    };
    EXPECT_EQ(Views::pickChannel(frame, vdf.get(), pickers), nullptr);
    EXPECT_EQ(Views::pickChannel(frame, vdf.get(), txcore::ViewPickers{}), nullptr);
}

// A map grid that counts its rebinds.
class CountingMapGrid : public MapGridPanel
{
public:
    using MapGridPanel::MapGridPanel;
    void rebindLiveData() override
    {
        ++rebinds;
        MapGridPanel::rebindLiveData();
    }
    int rebinds = 0;
};

TEST_F(ViewOpenersTest, TheEcusChangeNoticesReachTheOpenGridsOncePerBurst)
{
    auto* grid = new CountingMapGrid(frame);
    grid->setViewObject(session.get(), map);
    korr::testing::pumpEvents();
    ASSERT_EQ(grid->rebinds, 0);

    // What the ECU stands for changed, then its calibration: one rebind,
    // after the other listeners.
    ecu->ecuChanged();
    ecu->calibrationReset();
    EXPECT_EQ(grid->rebinds, 0) << "posted";
    korr::testing::pumpEvents();
    EXPECT_EQ(grid->rebinds, 1);

    // Through the mediator: a calibration attached anew.
    ecu->attachCalibration(std::make_shared<vellora::Calibration>(*vdf));
    korr::testing::pumpEvents();
    EXPECT_EQ(grid->rebinds, 2);

    // Another session's ECU is not followed once the view has left it.
    grid->setViewObject(nullptr, nullptr);
    ecu->ecuChanged();
    korr::testing::pumpEvents();
    EXPECT_EQ(grid->rebinds, 2);

    // The header's gauge follows its axis to another channel.
    vellora::Parameter* rpm = vdf->createParameter();
    rpm->setName(String("RPM"));
    rpm->setAddress(sessiontest::kCalStart + 0x12, 1);
    vellora::Parameter* speed = vdf->createParameter();
    speed->setName(String("Speed"));
    speed->setAddress(sessiontest::kCalStart + 0x14, 1);
    map->axisObject(0).setChannelIndex(rpm->vdfIndex());
    grid->setViewObject(session.get(), map);
    grid->setModelGridShown(true);
    korr::testing::pumpEvents();
    AxisHeader* header = grid->modelGrid() ? grid->modelGrid()->xHeader() : nullptr;
    AxisHeaderWindow* headerWindow = header ? header->headerWindow() : nullptr;
    ASSERT_TRUE(headerWindow && headerWindow->gauge());
    const int before = grid->rebinds;
    map->axisObject(0).setChannelIndex(speed->vdfIndex());
    ecu->ecuChanged();
    korr::testing::pumpEvents();
    EXPECT_EQ(grid->rebinds, before + 1);
    EXPECT_EQ(headerWindow->gauge()->watch().object(), static_cast<vellora::EcuObject*>(speed));

    // A rebind posted for a view that goes before it runs does nothing.
    grid->setViewObject(session.get(), map);
    ecu->ecuChanged();
    delete grid;
    korr::testing::pumpEvents();
    ecu->ecuChanged();
    korr::testing::pumpEvents();
}

} // namespace view_openers_test
