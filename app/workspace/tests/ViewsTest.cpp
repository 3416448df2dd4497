// The view openers on a real work page: a view made by its registered class
// gets its session and object and stands on the page; the open form brings
// a live one forward instead of making a second; an unregistered class, a
// view that takes no object and a missing page make no view and say why.
#include "app/workspace/Views.h"
#include "app/workspace/ViewKinds.h"
#include "app/workspace/WorkPageViews.h"

#include "app/views/AppViewPanel.h"
#include "app/views/IObjectView.h"
#include "app/views/PlacedViewPage.h"
#include "app/views/ViewRegistry.h"
#include "app/views/testsupport/ViewTestSupport.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Table.h"
#include "core/foundation/base/Exception.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/windows/ModalLoop.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/frame.h>

namespace viewstest {

using korr::String;
using namespace txcore;

// Keeps the session, object and slice handed to it, so that the tests can read back what an opener
// passed on. TableGrid and MapSlice below add nothing but a type of their own, by which a
// dynamic_cast tells which registered class was made.
class ObjectTestView : public AppViewPanel, public IObjectView
{
public:
    explicit ObjectTestView(wxWindow* parent) : AppViewPanel(parent, "objecttestview") {}
    void serialize(korr::Archive& archive) override { AppView::serialize(archive); }
    void collectObjects(ViewObjectList&) override {}
    void setPageBackground(const wxColour&) override {}
    void setViewObject(IViewSession* s, vellora::MetaObject* o) override
    {
        session = s;
        object = o;
    }
    vellora::MetaObject* viewObject() const override { return object; }
    void setSlice(int a, int i) override
    {
        axis = a;
        index = i;
    }

    IViewSession* session = nullptr;
    vellora::MetaObject* object = nullptr;
    // Starts at 99, which no test here passes as axis or index, so a view whose slice was never
    // set is told apart from one set to -1 or 0.
    int axis = 99;
    int index = 99;
};

class TableGrid : public ObjectTestView
{
public:
    using ObjectTestView::ObjectTestView;
};
class MapSlice : public ObjectTestView
{
public:
    using ObjectTestView::ObjectTestView;
};
// A view whose object cannot be shown.
class ThrowingGraph : public ObjectTestView
{
public:
    using ObjectTestView::ObjectTestView;
    void setViewObject(IViewSession*, vellora::MetaObject*) override
    {
        throw korr::Exception(String("The map has no axes"));
    }
};
// Has no IObjectView, so an opener can create it but cannot hand it an object.
class PlainGraph : public AppViewPanel
{
public:
    explicit PlainGraph(wxWindow* parent) : AppViewPanel(parent, "plaingraph") {}
    void serialize(korr::Archive& archive) override { AppView::serialize(archive); }
    void collectObjects(ViewObjectList&) override {}
    void setPageBackground(const wxColour&) override {}
};

class ViewsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The names are those the openers ask for, not those of the test classes. MapGridPanel,
        // Graph3D and MapSiteTargetView are not registered here, and some tests rely on openers
        // failing for the latter two.
        korr::ViewRegistry::instance().registerView<TableGrid>(String("TableGridPanel"));
        korr::ViewRegistry::instance().registerView<MapSlice>(String("MapSliceView"));
        korr::ViewRegistry::instance().registerView<PlainGraph>(String("TableGraphView"));
        frame = new wxFrame(nullptr, wxID_ANY, "views", wxPoint(10, 10), wxSize(600, 400));
        page = new PlacedViewPage(frame, txcore::testing::hostServices(host));
        table = vdf.createTable();
        table->setName(String("Fuel Trim"));
        map = vdf.createMap();
        map->setName(String("Boost"));
    }
    void TearDown() override
    {
        // The page and its views are deleted in the idle pass, before the members they were given,
        // such as host, session and vdf, are destroyed.
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    int viewsOnPage()
    {
        int count = 0;
        page->forEachView([&](wxWindow*) { ++count; });
        return count;
    }

    korr::gui::wx::ProgramGraphicsScope graphics;
    txcore::testing::FakeHost host;
    txcore::testing::FakeSession session;
    wxFrame* frame = nullptr;
    PlacedViewPage* page = nullptr;
    vellora::Vdf vdf;
    vellora::Table* table = nullptr;
    vellora::Map* map = nullptr;
};

TEST_F(ViewsTest, TheClassFollowsTheOpenerAndTheObjectsKind)
{
    // A table and a map get different classes from the same question, and the answer is only a
    // name: it is given whether or not the class is registered.
    EXPECT_EQ(Views::gridClass(table), String("TableGridPanel"));
    EXPECT_EQ(Views::graphClass(table), String("TableGraphView"));
    EXPECT_EQ(Views::gridClass(map), String("MapGridPanel"));
    EXPECT_EQ(Views::graphClass(map), String("Graph3D"));
    EXPECT_EQ(Views::sliceClass(map), String("MapSliceView"));
    EXPECT_EQ(Views::siteTargetClass(map), String("MapSiteTargetView"));
}

TEST_F(ViewsTest, AViewGetsItsSessionAndObjectAndStandsOnThePage)
{
    String why;
    wxWindow* made = Views::addGrid(&session, table, page, &why);
    ASSERT_NE(made, nullptr) << why.toUtf8();
    auto* view = dynamic_cast<TableGrid*>(made);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->session, &session);
    EXPECT_EQ(view->object, table);
    EXPECT_EQ(viewsOnPage(), 1);
    EXPECT_EQ(Views::findView(String("TableGridPanel"), table, page), made);

    // The open form brings the live one forward; the add form makes another.
    EXPECT_EQ(Views::openGridView(&session, table, page), made);
    EXPECT_EQ(viewsOnPage(), 1);
    EXPECT_NE(Views::addGrid(&session, table, page), made);
    EXPECT_EQ(viewsOnPage(), 2);

    // A slice view gets its slice.
    auto* slice = dynamic_cast<MapSlice*>(Views::addSlice(&session, map, page, -1, 0));
    ASSERT_NE(slice, nullptr);
    // Axis -1 is passed on unchanged to a new view, unlike in showSlice on a live one, where it
    // keeps the slice there is.
    EXPECT_EQ(slice->axis, -1);
    EXPECT_EQ(slice->index, 0);
}

TEST_F(ViewsTest, WhatCannotBeMadeMakesNoViewAndSaysWhy)
{
    String why;
    // No class is registered as Graph3D yet; the name must appear in the reason so that the user
    // can tell what is absent.
    EXPECT_EQ(Views::addGraph(&session, map, page, &why), nullptr);
    EXPECT_NE(why.Find(L"Graph3D"), wxNOT_FOUND) << why.toUtf8();
    // Cleared before the next call, so that a reason left from this one cannot pass for a new one.
    why.clear();
    // A registered view that takes no object is not left behind.
    EXPECT_EQ(Views::addGraph(&session, table, page, &why), nullptr);
    EXPECT_FALSE(why.empty());
    why.clear();
    EXPECT_EQ(Views::addGrid(&session, table, nullptr, &why), nullptr);
    EXPECT_FALSE(why.empty());
    why.clear();
    EXPECT_EQ(Views::addGrid(&session, nullptr, page, &why), nullptr);
    EXPECT_FALSE(why.empty());
    // A view that throws on its object: the message in a warning box, no view.
    korr::ViewRegistry::instance().registerView<ThrowingGraph>(String("Graph3D"));
    std::vector<String> warned;
    {
        // While this scope lives, modal boxes go to the function instead of waiting for a user: it
        // notes the title and answers OK. Without it the warning would hold up the test.
        const korr::gui::wx::ModalRunnerHook::Scope boxes([&](wxDialog& box) {
            warned.emplace_back(box.GetTitle());
            return int(wxID_OK);
        });
        EXPECT_EQ(Views::addGraph(&session, map, page, &why), nullptr);
    }
    EXPECT_EQ(warned.size(), 1u);
    // The text is exactly the exception's, so the earlier reason has been replaced and not added
    // to.
    EXPECT_EQ(why, String("The map has no axes"));
    // A rejected view may be deleted only in the idle pass, so the count follows it.
    wxTheApp->ProcessIdle();
    EXPECT_EQ(viewsOnPage(), 0);
}

// The work page's add operation: one view per picked object, nothing on a
// locked page, without a picker or when nothing was picked.
TEST_F(ViewsTest, TheAddOperationDocksOneViewPerPickedObject)
{
    vellora::Table* second = vdf.createTable();
    String why;
    ViewPickers pickers;
    // The false before frame says that the page is not locked, so the missing picker is the only
    // reason to fail.
    EXPECT_FALSE(
        addObjectViews(pickers, ObjectViewKind::TableGrid, &session, page, false, frame, &why));
    EXPECT_FALSE(why.empty()) << "no picker";
    std::vector<vellora::MetaObject*> picked{table, second};
    std::vector<ObjectViewKind> asked;
    // The function reads picked by reference, so changing the list changes what the next call
    // picks, and asked shows whether it was called at all.
    pickers.objects = [&](ObjectViewKind kind, IViewSession*, wxWindow*) {
        asked.push_back(kind);
        return picked;
    };
    EXPECT_FALSE(addObjectViews(pickers, ObjectViewKind::TableGrid, &session, page, true, frame));
    EXPECT_TRUE(asked.empty()) << "a locked page asks nothing";
    EXPECT_TRUE(addObjectViews(pickers, ObjectViewKind::TableGrid, &session, page, false, frame));
    EXPECT_EQ(viewsOnPage(), 2);
    // A slice of the map; an unregistered class makes nothing.
    picked = {map};
    EXPECT_TRUE(addObjectViews(pickers, ObjectViewKind::MapSlice, &session, page, false, frame));
    EXPECT_EQ(viewsOnPage(), 3);
    // A map is picked, but MapSiteTargetView has no registered class, so the page keeps its three
    // views. The empty pick after it fails for a different reason: the class for MapSlice is
    // registered, yet there is no object to make a view for.
    EXPECT_FALSE(
        addObjectViews(pickers, ObjectViewKind::MapSiteTarget, &session, page, false, frame));
    picked.clear();
    EXPECT_FALSE(addObjectViews(pickers, ObjectViewKind::MapSlice, &session, page, false, frame));
    EXPECT_EQ(viewsOnPage(), 3);
    EXPECT_TRUE(showsMaps(ObjectViewKind::MapSiteTarget));
    EXPECT_FALSE(showsMaps(ObjectViewKind::TableGraph));
}

} // namespace viewstest

namespace viewstest {

// The show forms raise a live view on the shown page and add one only when
// there is none there; a view on another page does not count.
TEST_F(ViewsTest, ShowFormsRaiseOnlyAViewOnTheShownPage)
{
    auto* other = new PlacedViewPage(frame, txcore::testing::hostServices(host));
    wxWindow* elsewhere = Views::addGrid(&session, table, other);
    ASSERT_NE(elsewhere, nullptr);
    // The host decides which page is the shown one. The table already has a grid on the other
    // page, so a new one here proves that the search is held to this page.
    host.currentPage = page;
    wxWindow* shown = Views::showMapGrid(&session, table, page);
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown, elsewhere);
    EXPECT_EQ(viewsOnPage(), 1);
    EXPECT_EQ(Views::showMapGrid(&session, table, page), shown) << "raised, not made again";
    EXPECT_EQ(viewsOnPage(), 1);

    auto* slice = dynamic_cast<MapSlice*>(Views::showSlice(&session, map, page, 1, 2));
    ASSERT_NE(slice, nullptr);
    // The live slice view is raised and set to the new axis and index, so there is no second view
    // for another slice of the same map.
    EXPECT_EQ(Views::showSlice(&session, map, page, 0, 3), slice);
    EXPECT_EQ(slice->axis, 0);
    EXPECT_EQ(slice->index, 3);
    // With axis -1 the index is ignored as well: 7 is passed and 3 stays.
    EXPECT_EQ(Views::showSlice(&session, map, page, -1, 7), slice);
    EXPECT_EQ(slice->index, 3) << "axis -1 keeps the slice";
    EXPECT_EQ(viewsOnPage(), 2);
}

} // namespace viewstest

namespace viewstest {

class LogMapControl : public ObjectTestView
{
public:
    using ObjectTestView::ObjectTestView;
};

// Log maps and channel tables are picked as such: a log map's controller
// and a channel table's grid come through the same add operation.
TEST_F(ViewsTest, LogMapsAndChannelTablesArePickedForTheirViews)
{
    korr::ViewRegistry::instance().registerView<LogMapControl>(String("LogMapControlView"));
    vellora::LogMap* logMap = vdf.createLogMap();
    std::vector<PickedObjects> asked;
    ViewPickers pickers;
    // The answer depends on the view kind asked for: a log map for the controller, a table for the
    // other. asked records which objects each kind calls for.
    pickers.objects = [&](ObjectViewKind kind, IViewSession*, wxWindow*) {
        asked.push_back(pickedObjects(kind));
        return kind == ObjectViewKind::LogMapController
                   ? std::vector<vellora::MetaObject*>{logMap}
                   : std::vector<vellora::MetaObject*>{table};
    };
    EXPECT_TRUE(
        addObjectViews(pickers, ObjectViewKind::LogMapController, &session, page, false, frame));
    EXPECT_TRUE(
        addObjectViews(pickers, ObjectViewKind::ChannelTableGrid, &session, page, false, frame));
    EXPECT_EQ(asked, (std::vector<PickedObjects>{PickedObjects::LogMaps,
                                                 PickedObjects::ChannelTables}));
    EXPECT_NE(Views::findView(String("LogMapControlView"), logMap, page), nullptr);
    EXPECT_NE(Views::findView(String("TableGridPanel"), table, page), nullptr);
    EXPECT_EQ(pickedObjects(ObjectViewKind::LogMapTargetSlice), PickedObjects::LogMapTargets);
}

} // namespace viewstest

namespace viewstest {

class SensorView : public ObjectTestView
{
public:
    using ObjectTestView::ObjectTestView;
};

TEST_F(ViewsTest, ASensorCalibrationIsNamedAfterItsTable)
{
    korr::ViewRegistry::instance().registerView<SensorView>(String("SensorCalibrationView"));
    ViewPickers pickers;
    pickers.objects = [&](ObjectViewKind kind, IViewSession*, wxWindow*) {
        // Checked inside the picker, so it runs when the add operation asks and covers the kind
        // that was really passed.
        EXPECT_EQ(pickedObjects(kind), PickedObjects::Table);
        return std::vector<vellora::MetaObject*>{table};
    };
    EXPECT_TRUE(
        addObjectViews(pickers, ObjectViewKind::SensorCalibration, &session, page, false, frame));
    SensorView* view = nullptr;
    page->forEachView([&](wxWindow* w) {
        if (auto* sensor = dynamic_cast<SensorView*>(w))
            view = sensor;
    });
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->object, table);
    EXPECT_EQ(view->title(), String("Fuel Trim Calibration"));
    // The script id follows the title, with underscores for its spaces.
    EXPECT_EQ(view->scriptId(), "Fuel_Trim_Calibration");
    // Without an object there is no table name to put in front, and the title falls back to the
    // plain one.
    auto* plain = dynamic_cast<SensorView*>(Views::createSensorCalibration(&session, page, nullptr));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->title(), String("Sensor Calibration"));
}

} // namespace viewstest
