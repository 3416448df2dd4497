// The table graph panel and view over a real table model
// (MapFixture.h): drawing with the mouse (a fast stroke interpolated,
// one undo step, held to the zoomed window), the layers redrawn only when
// needed, the Alt cursor, settings that change nothing, the axis warning,
// the properties and the layout, and pictures of the graph.
#include "app/graphs/CalibrationViews.h"
#include "app/graphs/TableGraphPanel.h"
#include "app/graphs/TableGraphView.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/ViewRange.h"
#include "app/calmodel/testsupport/MapFixture.h"
#include "app/grids/GridPanels.h"
#include "app/views/ViewRegistry.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

using namespace korr;

namespace table_graph_panel_test {

namespace gw = korr::gui::wx;

struct TableGraphFixture : ::testing::Test
{
    gw::ProgramGraphicsScope graphics;
    editors_test::MapFixture f;
    std::unique_ptr<MetaObjectModel> model;
    wxFrame* frame = nullptr;
    TableGraphView* view = nullptr;
    TableGraphPanel* graph = nullptr;

    void SetUp() override
    {
        model = tableOf({0, 10, 20, 30, 40, 50, 60, 70}, 0x600);
        for (int i = 0; i < 8; ++i)
            model->setScaled(vellora::Var::ofDouble(20 + i * 10), model->makeIndex(0, i), 2);
        model->setRangeMode(RangeMode::user);
        model->setUserMinimum(0);
        model->setUserMaximum(200);
        frame = new wxFrame(nullptr, wxID_ANY, "graph", wxPoint(0, 0), wxSize(640, 420));
        view = new TableGraphView(frame);
        view->SetSize(frame->GetClientSize());
        frame->Show();
        view->setModel(model.get());
        view->Show();
        view->Layout();
        graph = view->graph();
        korr::testing::pumpEvents();
        render();
    }
    void TearDown() override
    {
        delete frame;
        korr::testing::pumpEvents();
    }
    std::unique_ptr<MetaObjectModel> tableOf(std::vector<double> breakpoints, std::uint32_t at)
    {
        vellora::Table* t = f.vdf.createTable();
        t->setDataType(11);
        t->setAddress(at, 1);
        f.axis(t->xAxis(), breakpoints, f.xChannel);
        return std::make_unique<MetaObjectModel>(t, &f.session);
    }
    // Both passes into a bitmap of the graph's size.
    wxBitmap render()
    {
        const wxSize size = graph->GetClientSize();
        wxBitmap background(size.x, size.y, 24);
        graph->drawBackground(background);
        wxBitmap top = background;
        top = wxBitmap(background.ConvertToImage(), 24);
        graph->drawOverlay(top);
        return top;
    }
    void mouse(wxEventType type, int x, int y, bool left, bool alt = false)
    {
        wxMouseEvent event(type);
        event.m_x = x;
        event.m_y = y;
        event.m_leftDown = left;
        event.m_altDown = alt;
        event.SetEventObject(graph);
        graph->handleMouse(event);
    }
    double value(int i) { return model->getScaled(model->makeIndex(0, i), nullptr).toDouble(); }
    int siteX(int i)
    {
        return graph->tableInfo().pixelX(i, graph->plotRect().x, graph->plotRect().width);
    }
    int yOf(double v)
    {
        const wxRect& p = graph->plotRect();
        return p.y + p.height - int(graph->tableInfo().yOfValue(v, p.height));
    }
};

TEST_F(TableGraphFixture, RegisteredAndReachable)
{
    registerCalibrationViews();
    EXPECT_TRUE(ViewRegistry::instance().isRegistered(String("TableGraphView")));
    EXPECT_TRUE(ViewRegistry::instance().isRegistered(String("TableGraphPanel")));
    EXPECT_EQ(ViewRegistry::instance().nameOf(view), String("TableGraphView"));
    EXPECT_EQ(graph->GetName(), "TableGraph");
    EXPECT_EQ(view->trailMode(), TrailMode::Disabled);
    view->setTrailMode(TrailMode::Enabled);
    EXPECT_EQ(view->trailMode(), TrailMode::Disabled);
    EXPECT_EQ(toggledHardFollow(toggledHardFollow(FollowMode::Off)), FollowMode::Off);
    EXPECT_EQ(toggledSoftFollow(FollowMode::Hard), FollowMode::Soft);
    EXPECT_EQ(view->displayModel(), &graph->proxy());
}

TEST_F(TableGraphFixture, AFastStrokeAcrossFiveSitesIsOneUndoStep)
{
    const std::vector<double> before = {value(0), value(1), value(2), value(3),
                                        value(4), value(5), value(6), value(7)};
    const int steps = f.history.stepCount();
    // Alt draws: site 1 at 150, then straight to site 5 at 50.
    mouse(wxEVT_LEFT_DOWN, siteX(1), yOf(150), true, true);
    mouse(wxEVT_MOTION, siteX(1), yOf(150), true, true);
    mouse(wxEVT_MOTION, siteX(5), yOf(50), true, true);
    mouse(wxEVT_LEFT_UP, siteX(5), yOf(50), false, true);
    EXPECT_FALSE(graph->dragging());
    EXPECT_NEAR(value(1), 150, 1.5);
    EXPECT_NEAR(value(5), 50, 1.5);
    EXPECT_NEAR(value(2), 125, 1.5);
    EXPECT_NEAR(value(3), 100, 1.5);
    EXPECT_NEAR(value(4), 75, 1.5);
    EXPECT_EQ(value(0), before[0]);
    EXPECT_EQ(value(6), before[6]);
    EXPECT_EQ(f.history.stepCount(), steps + 1);
    f.history.undo();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(value(i), before[std::size_t(i)]) << i;
}

TEST_F(TableGraphFixture, GrabbingTheCurveDragsOneSiteHeldToTheZoomedWindow)
{
    // The lower half of 0..200 shown.
    graph->setValueZoom(0.5, 1.0);
    render();
    const ValueWindow w = graph->tableInfo().visibleWindow();
    EXPECT_DOUBLE_EQ(w.low, 0);
    EXPECT_DOUBLE_EQ(w.high, 100);
    // Site 2 holds 40: grab it on the curve and pull far above the plot.
    mouse(wxEVT_LEFT_DOWN, siteX(2), yOf(40) + 3, true);
    EXPECT_EQ(graph->grabbedSite(), 2);
    mouse(wxEVT_MOTION, siteX(2) + 200, -500, true);
    mouse(wxEVT_LEFT_UP, siteX(2) + 200, -500, false);
    EXPECT_LE(value(2), 100.5);
    EXPECT_GE(value(2), 98);
    EXPECT_EQ(value(3), 50);
    EXPECT_EQ(graph->grabbedSite(), -1);
    // Without Alt and off the curve a drag selects.
    mouse(wxEVT_LEFT_DOWN, siteX(5), graph->plotRect().GetBottom() - 2, true);
    mouse(wxEVT_MOTION, siteX(7), graph->plotRect().GetBottom() - 2, true);
    mouse(wxEVT_LEFT_UP, siteX(7), graph->plotRect().GetBottom() - 2, false);
    EXPECT_EQ(graph->selection().weight(0, 5), 1.0f);
    EXPECT_EQ(graph->selection().weight(0, 7), 1.0f);
    EXPECT_EQ(graph->selection().weight(0, 4), 0.0f);
    EXPECT_EQ(value(6), 80);
}

TEST_F(TableGraphFixture, HoverRedrawsOnlyTheOverlay)
{
    wxBitmap shown(graph->GetClientSize().x, graph->GetClientSize().y, 24);
    {
        wxMemoryDC dc(shown);
        graph->canvas().paint(dc, false);
    }
    ASSERT_FALSE(graph->canvas().isBackgroundDirty());
    mouse(wxEVT_MOTION, siteX(3), yOf(0) - 1, false);
    EXPECT_EQ(graph->hoverSite(), 3);
    EXPECT_FALSE(graph->canvas().isBackgroundDirty());
    EXPECT_TRUE(graph->canvas().isTopDirty());
    // The band lives in the background: a selection change redraws it.
    graph->selectAll();
    EXPECT_TRUE(graph->canvas().isBackgroundDirty());
}

TEST_F(TableGraphFixture, AltElsewhereAndUnchangedSettings)
{
    graph->SetCursor(wxCursor(wxCURSOR_ARROW));
    altKeyChanged(true, frame);
    EXPECT_FALSE(graph->GetCursor().IsSameAs(wxCursor(wxCURSOR_PENCIL)));
    int marked = 0;
    auto connection = graph->layoutChanged.connect([&marked] { ++marked; });
    graph->setDecimalPlacesX(graph->decimalPlacesX());
    graph->setDecimalPlacesY(-1);
    graph->setInterpolationMode(TableInterpolationMode::Linear);
    EXPECT_EQ(marked, 0);
    graph->setDecimalPlacesX(2);
    EXPECT_EQ(marked, 1);
    // Layout values out of their tables take the defaults.
    graph->setDecimalPlacesY(99);
    EXPECT_EQ(graph->decimalPlacesY(), -1);
    graph->setFollowMode(FollowMode(7));
    EXPECT_EQ(graph->followMode(), FollowMode::Off);
    graph->setSoftSelectionRange(std::nan(""));
    EXPECT_EQ(graph->softSelectionRange(), 0.0);
    graph->setSoftSelectionRange(40);
    EXPECT_EQ(graph->softSelectionRange(), 16.0);
}

TEST_F(TableGraphFixture, AxesThatAreNotMonotonicDrawTheCurveAndTheWarning)
{
    auto bent = tableOf({0, 20, 10, 30}, 0x700);
    view->setModel(bent.get());
    render();
    EXPECT_TRUE(graph->warningShown());
    EXPECT_EQ(graph->curvePoints().size(), 4u);
    view->setModel(model.get());
    render();
    EXPECT_FALSE(graph->warningShown());
    EXPECT_FALSE(graph->xLabelRects().empty());
}

TEST_F(TableGraphFixture, PropertiesAndLayout)
{
    auto properties = view->propertyModel();
    std::vector<String> ids;
    std::vector<String> categories;
    std::function<void(const PropertyNode*)> walk = [&](const PropertyNode* node) {
        if (!node)
            return;
        for (const auto& child : node->children) {
            if (Property* p = child->property.get())
                (p->isCategory() ? categories : ids)
                    .push_back(p->isCategory() ? p->name() : p->id());
            walk(child.get());
        }
    };
    walk(properties->root());
    for (const char* id : {"interp", "range", "follow_mode", "background_mode", "axis_lookup_mode",
                           "range_mode", "range_min", "range_max", "rescale_when_drawing", "mode_x",
                           "decimal_places_x", "decimal_places_y"})
        EXPECT_NE(std::find(ids.begin(), ids.end(), String(id)), ids.end()) << id;
    // The group's label as the user sees it (in a view it joins the
    // view's own appearance group).
    PropertyModel bare;
    graph->addProperties(bare);
    PropertyCategory* group = bare.findOrAddCategory(String("appearance"), String("x"));
    EXPECT_EQ(group->name(), String("Apppearance"));

    graph->setInterpolationMode(TableInterpolationMode::None);
    graph->setBackgroundMode(TableBgSelection::No);
    graph->setXScaleMode(ScaleEvenSpace);
    ArchiveXml out(ArchiveWrite);
    {
        ArchiveElement root(L"view", out);
        view->serialize(out);
    }
    String text;
    out.writeToString(text, false);
    auto* loaded = new TableGraphView(frame);
    loaded->setModel(model.get());
    ArchiveXml in(ArchiveRead);
    in.readFromString(text);
    {
        ArchiveElement root(L"view", in);
        loaded->serialize(in);
    }
    EXPECT_EQ(loaded->graph()->interpolationMode(), TableInterpolationMode::None)
        << text.utf8_string();
    EXPECT_EQ(loaded->graph()->backgroundMode(), TableBgSelection::No);
    EXPECT_EQ(loaded->graph()->xScaleMode(), int(ScaleEvenSpace));
    EXPECT_EQ(loaded->objectModel(), model.get());
}

// The graph as a calibration engineer sees it: band, preview curve, live
// point and hover, light and dark, 100 and 150 %.
TEST(TableGraphPictures, BandPreviewAndLivePoint)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    for (int theme = 0; theme < 2; ++theme)
        for (int scale : {100, 150}) {
            const std::string name = std::string("table-graph-") + (theme ? "dark" : "light") +
                                     "-" + std::to_string(scale);
            SCOPED_TRACE(name);
            gw::ProgramGraphicsScope graphics;
            korr::testing::ThemeScope themed(theme);
            korr::testing::DisplayScale scaled(scale);
            editors_test::MapFixture f;
            vellora::Table* t = f.vdf.createTable();
            t->setDataType(11);
            t->setAddress(0x800, 1);
            t->setName("Ignition Trim");
            // Raw counts of 40 rpm, so the 8-bit channel reaches 8000.
            f.xChannel->setScale(vellora::Var::ofDouble(40.0));
            f.axis(t->xAxis(), {500, 1000, 1500, 2000, 3000, 4000, 5000, 6000, 7000, 8000},
                   f.xChannel);
            MetaObjectModel model(t, &f.session);
            const double values[10] = {30, 45, 60, 90, 120, 150, 170, 180, 175, 160};
            for (int i = 0; i < 10; ++i)
                model.setScaled(vellora::Var::ofDouble(values[i]), model.makeIndex(0, i), 2);
            model.setRangeMode(RangeMode::user);
            model.setUserMinimum(0);
            model.setUserMaximum(200);
            auto* frame = new wxFrame(nullptr, wxID_ANY, "graph", wxPoint(0, 0),
                                      wxSize(640 * scale / 100, 400 * scale / 100));
            auto* panel = new TableGraphPanelScrolled(frame);
            panel->SetSize(frame->GetClientSize());
            frame->Show();
            TableGraphPanel* graph = panel->graph;
            graph->setModel(&model);
            graph->SetFont(wxFont(wxFontInfo(9 * scale / 100)));
            korr::testing::pumpEvents();
            graph->setSoftSelectionRange(1.0);
            graph->selection().select(ModelIndex(0, 4));
            graph->selection().add(ModelIndex(0, 5));
            graph->selection().updateWeights();
            graph->selection().setHoverSite(ModelIndex(0, 6));
            model.setPreviewActive(true);
            for (int i = 3; i <= 6; ++i)
                model.setPreviewValue(vellora::Var::ofDouble(values[i] + 20),
                                      model.makeIndex(0, i));
            graph->tableInfo().setLiveValue(88); // 3520 rpm
            graph->setVariableName(String("RPM"));
            graph->setLiveValueText(String("3520"));
            graph->setUnitText(String("rpm"));
            const wxSize size = graph->GetClientSize();
            wxBitmap background(size.x, size.y, 24);
            graph->drawBackground(background);
            wxBitmap top(background.ConvertToImage(), 24);
            graph->drawOverlay(top);
            EXPECT_TRUE(graph->tableInfo().livePoint().has_value());
            EXPECT_TRUE(top.ConvertToImage().SaveFile(
                korr::testing::screenshotPath(name + ".png").string(), wxBITMAP_TYPE_PNG));
            model.setPreviewActive(false);
            delete frame;
            korr::testing::pumpEvents();
        }
}

} // namespace table_graph_panel_test
