// The view openers on a real work page: a view made by its registered class
// gets its session and object and stands on the page; the open form brings
// a live one forward instead of making a second; an unregistered class, a
// view that takes no object and a missing page make no view and say why.
#include "app/workspace/Views.h"

#include "app/views/AppViewPanel.h"
#include "app/views/IObjectView.h"
#include "app/views/PlacedViewPage.h"
#include "app/views/ViewRegistry.h"
#include "app/views/testsupport/ViewTestSupport.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Table.h"
#include "gui/graphics/AppGraphics.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

namespace viewstest {

using korr::String;
using namespace txcore;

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
    EXPECT_EQ(slice->axis, -1);
    EXPECT_EQ(slice->index, 0);
}

TEST_F(ViewsTest, WhatCannotBeMadeMakesNoViewAndSaysWhy)
{
    String why;
    EXPECT_EQ(Views::addGraph(&session, map, page, &why), nullptr);
    EXPECT_NE(why.Find(L"Graph3D"), wxNOT_FOUND) << why.toUtf8();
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
    wxTheApp->ProcessIdle();
    EXPECT_EQ(viewsOnPage(), 0);
}

} // namespace viewstest
