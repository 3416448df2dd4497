// The 3D map graph view over a real map model (MapFixture.h): its
// canvas made when shown and dropped when hidden, the camera and the
// switches kept, wheel, keys, picking and the percent drag (one undo step)
// through the canvas's handlers, what a layout keeps, and pictures of the
// graph in each colour mode, with trails, marker, selection and banner.
#include "app/graphs/MapGraphWin.h"
#include "app/graphs/CalibrationViews.h"
#include "app/graphs/MapCanvasAgg.h"
#include "app/graphs/MapParameterProperty.h"
#include "app/graphs/TxPanelPropertyEditor.h"
#include "gui/controls/ColourPicker.h"
#include "gui/controls/GradientPicker.h"
#include "gui/controls/SmartColourProperty.h"
#include "gui/controls/SmartGradientProperty.h"
#include "gui/widgets/Knob.h"
#include "gui/widgets/SpinKnobEdit.h"
#include "gui/widgets/TextEdit.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/testsupport/MapFixture.h"
#include "app/grids/GridPanels.h"
#include "app/object_views/MetaModelViewToolBar.h"
#include "app/views/ViewRegistry.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/ui/ColourGroups.h"
#include "core/foundation/ui/ColourScheme.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/testsupport/PropertyTestSupport.h"
#include "ecu/memory/DataListenerRegistry.h"
#include "ecu/objects/ObjectKindNames.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace korr;

namespace map_graph_win_test {

namespace gw = korr::gui::wx;

// Shows a MapGraphWin over a map of three rows and four columns in a real frame. The member order
// matters: graphics is constructed before the map fixture and destroyed after it. The frame is the
// graph's parent and deletes it, so a test may delete the graph earlier but must leave the frame
// to TearDown().
struct GraphFixture : ::testing::Test
{
    gw::ProgramGraphicsScope graphics;
    editors_test::MapFixture f;
    wxFrame* frame = nullptr;
    MapGraphWin* graph = nullptr;

    void SetUp() override
    {
        // Cell (r, c) is set to 10 + 4r + c, so (0, 0) gets 10, (1, 1) gets 15 and (2, 3) gets 21.
        // No two cells share a value, so a change that lands in the wrong cell shows.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                f.mapModel->setScaled(vellora::Var::ofDouble(10 + r * 4 + c),
                                      f.mapModel->makeIndex(r, c), 2);
        frame = new wxFrame(nullptr, wxID_ANY, "graph", wxPoint(0, 0), wxSize(640, 480));
        frame->Show();
        graph = new MapGraphWin(frame);
        graph->SetSize(frame->GetClientSize());
        graph->setModel(f.mapModel.get());
        // The canvas exists only while the graph is shown, so the graph is shown and laid out and
        // the events are run before a test asks for canvas().
        graph->Show();
        graph->Layout();
        korr::testing::pumpEvents();
    }
    void TearDown() override
    {
        // Deletes the graph and any other view a test put on the frame. The map model in f is
        // still alive here, because the fixture's members are destroyed only after TearDown().
        delete frame;
        korr::testing::pumpEvents();
    }
    // Fills in a mouse event by hand and passes it straight to the canvas's handler, so the real
    // pointer plays no part. left and right say which buttons are down at the time of the event,
    // hence a release passes false for its own button. The canvas is looked up on each call
    // because hiding the graph drops it; it must exist when this is called.
    void mouse(wxEventType type, int x, int y, bool left, bool right, bool ctrl = false)
    {
        wxMouseEvent event(type);
        event.m_x = x;
        event.m_y = y;
        event.m_leftDown = left;
        event.m_rightDown = right;
        event.m_controlDown = ctrl;
        event.SetEventObject(graph->canvas());
        graph->canvas()->onMouse(event);
    }
    // Reads the scaled value back from the model and not from the graph, so it tells what was
    // really stored and not what a preview shows.
    double cell(int row, int column)
    {
        return f.mapModel->getScaled(f.mapModel->makeIndex(row, column), nullptr).toDouble();
    }
};

TEST_F(GraphFixture, RegisteredAsGraph3D)
{
    // Another test makes this call too, so when both run in one process the second call meets
    // views that are already registered; registering has to be repeatable.
    registerCalibrationViews();
    EXPECT_TRUE(ViewRegistry::instance().isRegistered(String("Graph3D")));
    EXPECT_EQ(ViewRegistry::instance().nameOf(graph), String("Graph3D"));
    EXPECT_NE(std::find(MapGraphWin::instances().begin(), MapGraphWin::instances().end(), graph),
              MapGraphWin::instances().end());
    EXPECT_EQ(graph->GetMinSize(), wxSize(100, 100));
    // The best size follows the display scale while the minimum size is compared with a plain 100
    // by 100. At 150 percent the whole-number arithmetic gives 440 * 150 / 100 = 660 and 330 * 150
    // / 100 = 495.
    EXPECT_EQ(graph->bestWidth(), 440 * gui::wx::dpiPercent(graph) / 100);
    EXPECT_EQ(graph->bestHeight(), 330 * gui::wx::dpiPercent(graph) / 100);
}

TEST_F(GraphFixture, HiddenThereIsNoCanvasShownAgainTheCameraIsKept)
{
    ASSERT_NE(graph->canvas(), nullptr);
    // The zoom goes in through the canvas, but its result is read from the graph's state. That
    // state outlives the canvas, which is what lets the camera and the switches come through
    // Hide().
    graph->canvas()->zoomBy(0.1);
    graph->setRenderOption(RenderWireframe, false);
    const float z = graph->state().translation[2];
    graph->Hide();
    EXPECT_EQ(graph->canvas(), nullptr);
    graph->Show();
    // canvas() has to be asked again after a Hide(); a pointer taken earlier refers to the canvas
    // that was dropped.
    ASSERT_NE(graph->canvas(), nullptr);
    EXPECT_FLOAT_EQ(graph->state().translation[2], z);
    EXPECT_FALSE(graph->state().option(RenderWireframe));
}

TEST_F(GraphFixture, WheelZoomStopsAtTheNearLimit)
{
    MapCanvasAgg* canvas = graph->canvas();
    // The numbers below are counted from this starting distance, so the test stops here if the
    // default camera is a different one.
    ASSERT_FLOAT_EQ(graph->state().translation[2], -55.0f);
    std::vector<float> zs;
    for (int i = 0; i < 20; ++i) {
        wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
        // A rotation equal to the delta is one notch of the wheel.
        wheel.m_wheelRotation = 120;
        wheel.m_wheelDelta = 120;
        canvas->onMouse(wheel);
        zs.push_back(graph->state().translation[2]);
    }
    // Each notch adds 3 to z, so zs[i] is -55 + 3 * (i + 1): -52 after the first, -10 after the
    // fifteenth and -7 after the sixteenth. A further notch would give -4, which is past the
    // limit, so the last four leave z at -7.
    EXPECT_NEAR(zs[0], -52.0f, 1e-4);
    EXPECT_NEAR(zs[14], -10.0f, 1e-3);
    EXPECT_NEAR(zs[15], -7.0f, 1e-3);
    EXPECT_NEAR(zs[19], -7.0f, 1e-3);
}

TEST_F(GraphFixture, CtrlArrowsRotateShiftTenTimesAsFar)
{
    MapCanvasAgg* canvas = graph->canvas();
    for (const bool shift : {false, true}) {
        // Each pass starts from the identity matrix. Otherwise the second rotation would be added
        // to the first and the expected sine and cosine would not fit.
        graph->state().rotation = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = WXK_LEFT;
        key.m_controlDown = true;
        key.m_shiftDown = shift;
        canvas->onKeyDown(key);
        // The angle is in radians. From the identity, a turn about a single axis leaves its cosine
        // in element 0 and its sine in element 1: about 0.9998 and -0.02 for the plain step, 0.980
        // and -0.199 with Shift.
        const float angle = shift ? -0.2f : -0.02f;
        EXPECT_NEAR(graph->state().rotation[0], std::cos(angle), 1e-6);
        EXPECT_NEAR(graph->state().rotation[1], std::sin(angle), 1e-6);
    }
}

TEST_F(GraphFixture, RightDragUpwardsAppliesTwentyPercentAsOneUndoStep)
{
    MapCanvasAgg* canvas = graph->canvas();
    graph->siteSelection().select(ModelIndex(1, 1));
    // The selection does not get its weights from select() alone here; they are brought up to date
    // before the drag starts.
    graph->siteSelection().updateWeights();
    const double before = cell(1, 1);
    const double other = cell(0, 0);
    const int steps = f.history.stepCount();
    // Window y grows downwards, so going from 200 to 160 is a drag of 40 pixels up. That gives a
    // change of 0.2, or half a percent for each pixel.
    mouse(wxEVT_RIGHT_DOWN, 200, 200, false, true);
    mouse(wxEVT_MOTION, 200, 180, false, true);
    mouse(wxEVT_MOTION, 200, 160, false, true);
    EXPECT_TRUE(graph->state().percentPreview);
    EXPECT_NEAR(graph->state().percentChange, 0.2, 1e-12);
    mouse(wxEVT_RIGHT_UP, 200, 160, false, false);
    EXPECT_FALSE(graph->state().percentPreview);
    // The cell was set to 15, so 20 percent more is 18. The tolerance of 1 leaves room for the
    // resolution in which the map stores its values.
    EXPECT_NEAR(cell(1, 1), std::round(before * 1.2), 1.0);
    EXPECT_EQ(cell(0, 0), other);
    // Two motions and a release together add a single step, so the one undo() below has to bring
    // the old value back completely.
    EXPECT_EQ(f.history.stepCount(), steps + 1);
    f.history.undo();
    EXPECT_EQ(cell(1, 1), before);
    (void)canvas;

    // A lost capture ends the drag without applying it.
    mouse(wxEVT_RIGHT_DOWN, 200, 200, false, true);
    mouse(wxEVT_MOTION, 200, 150, false, true);
    wxMouseCaptureLostEvent lost;
    // Sent through the window's event processing and not by a direct call, so the canvas's own
    // binding of the event is covered too. The release that follows finds no drag to finish; had
    // the drag still been on, its 50 pixels would have applied 25 percent.
    graph->canvas()->ProcessWindowEvent(lost);
    mouse(wxEVT_RIGHT_UP, 200, 150, false, false);
    EXPECT_EQ(cell(1, 1), before);
    EXPECT_FALSE(graph->state().percentPreview);
}

TEST_F(GraphFixture, PickingNearAVertexAndClickingAwayClears)
{
    MapCanvasAgg* canvas = graph->canvas();
    // The canvas gets a fixed size and is rendered before the screen points are read, because the
    // points are worked out by the renderer and pick() is compared against them.
    canvas->SetSize(400, 300);
    (void)canvas->renderBitmap();
    const ScreenPoint p = canvas->renderer().screenPoints()[0];
    // Mesh vertex 0 is the model's last row, first column.
    EXPECT_EQ(canvas->pick(int(p.x) + 3, int(p.y)), ModelIndex(2, 0));
    mouse(wxEVT_LEFT_DOWN, int(p.x), int(p.y), true, false);
    mouse(wxEVT_LEFT_UP, int(p.x), int(p.y), false, false);
    ASSERT_EQ(graph->siteSelection().count(), 1);
    EXPECT_EQ(graph->siteSelection().at(0), ModelIndex(2, 0));
    // 21 pixels from every vertex: no hover, and the click clears.
    int fx = -1, fy = -1;
    // Searches a 5 pixel grid for the first place away from all vertices; both loops end as soon
    // as fx is set. The distances are compared as squares to avoid a root: a vertex 15 across and
    // 15 down gives 450, more than 21 * 21 = 441, and so counts as far.
    for (int y = 0; y < 300 && fx < 0; y += 5)
        for (int x = 0; x < 400 && fx < 0; x += 5) {
            bool far = true;
            for (const ScreenPoint& q : canvas->renderer().screenPoints())
                if ((q.x - x) * (q.x - x) + (q.y - y) * (q.y - y) <= 21 * 21)
                    far = false;
            if (far)
                fx = x, fy = y;
        }
    // Without a free place fx is still -1, and the clicks below would test nothing useful.
    ASSERT_GE(fx, 0);
    EXPECT_FALSE(canvas->pick(fx, fy).isValid());
    // The hover and the selection are checked between press and release: it is the press that
    // clears, not the release.
    mouse(wxEVT_LEFT_DOWN, fx, fy, true, false);
    EXPECT_FALSE(graph->siteSelection().hoverSite().isValid());
    EXPECT_EQ(graph->siteSelection().count(), 0);
    mouse(wxEVT_LEFT_UP, fx, fy, false, false);

    // In rotate mode a plain drag rotates; Ctrl picks.
    graph->setRotateMode(true);
    // Kept by value, since the drag changes the matrix in the state.
    const auto rotation = graph->state().rotation;
    mouse(wxEVT_LEFT_DOWN, 100, 100, true, false);
    mouse(wxEVT_MOTION, 130, 100, true, false);
    mouse(wxEVT_LEFT_UP, 130, 100, false, false);
    EXPECT_NE(graph->state().rotation, rotation);
    // The selection was already empty, so this shows that a drag in rotate mode does not pick
    // anything on its way.
    EXPECT_EQ(graph->siteSelection().count(), 0);
    mouse(wxEVT_LEFT_DOWN, int(p.x), int(p.y), true, false, true);
    mouse(wxEVT_LEFT_UP, int(p.x), int(p.y), false, false, true);
    EXPECT_EQ(graph->siteSelection().count(), 1);
}

TEST_F(GraphFixture, TrailsIgnoreSamplesOfOtherKinds)
{
    // Trails are switched on first; with them off the sample would leave no trace whatever its
    // kind, and the test would prove nothing.
    graph->setTrailMode(TrailMode::Enabled);
    FollowSample sample;
    sample.kind = 2;
    sample.time = 10;
    graph->onFollowSample(sample);
    // An untouched trail buffer may be empty or filled with zeros, and both are accepted. A sample
    // that had been taken in would leave a value other than 0.
    EXPECT_TRUE(graph->trails().values().empty() ||
                std::all_of(graph->trails().values().begin(), graph->trails().values().end(),
                            [](float v) { return v == 0.0f; }));
}

// A live value of an axis channel moves the stored operating point; the
// canvas is drawn again only when it follows or shows the point.
TEST_F(GraphFixture, ALiveMoveRedrawsOnlyWhenFollowingOrShown)
{
    ASSERT_EQ(graph->follower().axisCount(), 2);
    ASSERT_NE(graph->canvas(), nullptr);
    // One live value and its outcome: the follow mode and marker switch in force, the raw byte
    // sent, the index and fraction expected for axis 0, and whether the canvas must ask to be
    // drawn again.
    struct Case
    {
        FollowMode mode;
        bool shown;
        std::uint8_t rpm;
        int index;
        double fraction;
        bool redrawn;
    };
    // (The nearest breakpoint and the signed fraction towards the value.)
    for (const Case& c : {Case{FollowMode::Off, false, 12, 1, 0.2, false},
                          Case{FollowMode::Off, true, 28, 3, -0.2, true},
                          Case{FollowMode::Hard, false, 4, 0, 0.4, true}}) {
        graph->setFollowMode(c.mode);
        graph->setRenderOption(RenderShowEcuPosition, c.shown);
        // The setters above may have asked for a redraw themselves. Rendering settles that, so
        // needsRedraw() below answers for the live value alone.
        graph->canvas()->renderBitmap();
        const std::uint8_t byte = c.rpm;
        vellora::DataListenerRecord record;
        record.serial = 0;
        record.size = 1;
        // The record only points at the byte, so the variable has to stay alive until onData() has
        // returned.
        record.data = &byte;
        graph->follower().onData(record, 1, 0);
        EXPECT_EQ(graph->state().liveIndex[0], c.index) << int(c.rpm);
        EXPECT_NEAR(graph->state().liveFraction[0], c.fraction, 1e-9);
        // In the first case the stored point moves although nothing is redrawn, so a view that
        // starts to follow later already has the current position.
        EXPECT_EQ(graph->canvas()->needsRedraw(), c.redrawn) << int(c.rpm);
    }
}

TEST(ModelOrient, TextsOfTheFlags)
{
    // The number is a sum of bits: ModelOrientSwapped is 1, ModelOrientInvertX is 2 and
    // ModelOrientInvertY is 4, so swapped with y inverted is 1 + 4 = 5.
    EXPECT_EQ(modelOrientFromText(String("ModelOrientSwapped|ModelOrientInvertY")), 5);
    // Blanks around a name are ignored and an unknown name adds nothing, so only the 2 of
    // ModelOrientInvertX is left. No flags at all are written as an empty text, as the next check
    // shows.
    EXPECT_EQ(modelOrientFromText(String(" ModelOrientInvertX | nonsense ")), 2);
    EXPECT_EQ(modelOrientText(0), String());
    EXPECT_EQ(modelOrientText(5), String("ModelOrientSwapped|ModelOrientInvertY"));
}

TEST_F(GraphFixture, CameraOptionsAndParametersSurviveTheLayout)
{
    graph->canvas()->rotate(30, -10);
    graph->canvas()->zoomBy(0.2);
    graph->setRenderOption(RenderFill, false);
    graph->setColourMode(ColourGraphSolid);
    graph->setParameter(2, 12.5);
    graph->setRotateMode(true);
    graph->setOrientation(5);
    graph->setRange(1, 35.0);
    // The same serialize() writes and reads; the archive it is given decides the direction. The
    // element lives in a block of its own, so it has ended before the text is taken from the
    // archive.
    ArchiveXml out(ArchiveWrite);
    {
        ArchiveElement root(L"view", out);
        graph->serialize(out);
    }
    String text;
    out.writeToString(text, false);
    EXPECT_NE(text.find(L"<m22>"), String::npos) << text.utf8_string();
    // The orientation 5 is stored by the names of its flags and not as a number.
    EXPECT_NE(text.find(L"ModelOrientSwapped|ModelOrientInvertY"), String::npos);
    // A second graph that has never had the settings above, so what it shows after reading can
    // only come from the text. It is a child of the frame and is deleted with it.
    auto* loaded = new MapGraphWin(frame);
    loaded->setModel(f.mapModel.get());
    ArchiveXml in(ArchiveRead);
    in.readFromString(text);
    {
        ArchiveElement root(L"view", in);
        loaded->serialize(in);
    }
    // The comparison is exact, so the matrix must be written with enough digits for each float to
    // come back as the same value.
    EXPECT_EQ(loaded->state().rotation, graph->state().rotation);
    EXPECT_EQ(loaded->state().translation, graph->state().translation);
    EXPECT_FALSE(loaded->state().option(RenderFill));
    EXPECT_EQ(loaded->state().colourMode, ColourGraphSolid);
    EXPECT_DOUBLE_EQ(loaded->parameters()[2].value, 12.5);
    EXPECT_TRUE(loaded->state().rotateMode);
    EXPECT_EQ(loaded->orientation(), 5);
    EXPECT_DOUBLE_EQ(loaded->state().yRange, 35.0);
    // Ranges from a layout are held to 0..200.
    loaded->setRange(0, 1e9);
    EXPECT_DOUBLE_EQ(loaded->state().xRange, 200.0);
    loaded->setRange(0, std::nan(""));
    EXPECT_DOUBLE_EQ(loaded->state().xRange, 200.0);
}

// The graph as a calibration engineer sees it.
TEST(MapGraphPictures, ColourModesTrailsMarkerSelectionAndBanner)
{
    // Saving as PNG needs this handler. wxImage keeps its handlers for the whole process, so it is
    // added only if no earlier code has done so; wxImage takes ownership of it.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    // One picture to take. theme is 0 for light and 1 for dark, scale is in percent. wire stands
    // for more than its name says: it turns on the trails, a selection of four sites, a percent
    // preview and the live point, with the fill left on.
    struct Shot
    {
        std::string name;
        int theme;
        int scale;
        int colourMode;
        bool wire;
    };
    std::vector<Shot> shots;
    // Five colour modes in two themes give ten pictures; the four full scenes below bring the list
    // to fourteen.
    for (int mode = 0; mode <= 4; ++mode) {
        shots.push_back({"map-graph-colour-mode-" + std::to_string(mode), 0, 100, mode, false});
        shots.push_back(
            {"map-graph-colour-mode-" + std::to_string(mode) + "-dark", 1, 100, mode, false});
    }
    // The legend's z line is the map's title: its name and its kind's name as
    // the program registers it.
    vellora::registerObjectKindNames();
    shots.push_back({"map-graph-wire-trails-light-100", 0, 100, 0, true});
    shots.push_back({"map-graph-wire-trails-dark-100", 1, 100, 0, true});
    shots.push_back({"map-graph-wire-trails-light-150", 0, 150, 0, true});
    shots.push_back({"map-graph-wire-trails-dark-150", 1, 150, 0, true});
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.name);
        // The graphics, theme and scale are in force before the frame is created, so the windows
        // are built under them. They end in reverse order when the pass is over, after the frame
        // has been deleted.
        gw::ProgramGraphicsScope graphics;
        korr::testing::ThemeScope theme(shot.theme);
        korr::testing::DisplayScale scale(shot.scale);
        editors_test::MapFixture f;
        auto model = f.mapOf(16, 16, 0x3000, true);
        model->getObject()->setName(korr::String("Fuel"));
        // Gives a rising, wavy surface: row 0 is flat at 40 because sin(0) is 0, and each row adds
        // 4. The last argument changes in blocks of four rows by five columns and runs through 0,
        // 1 and 2; row 5, column 11 gives (1 + 2) % 3 = 0.
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c)
                model->setScaled(vellora::Var::ofDouble(
                                     40 + 30 * std::sin(r * 0.35) * std::cos(c * 0.3) + r * 4),
                                 model->makeIndex(r, c), std::uint8_t((r / 4 + c / 5) % 3));
        // The window grows with the scale, 720 by 520 at 100 percent and 1080 by 780 at 150, so
        // the pictures show the same layout at each scale.
        auto* frame = new wxFrame(nullptr, wxID_ANY, "graph", wxPoint(0, 0),
                                  wxSize(720 * shot.scale / 100, 520 * shot.scale / 100));
        auto* graph = new MapGraphWin(frame);
        graph->SetSize(frame->GetClientSize());
        frame->Show();
        graph->setModel(model.get());
        graph->Show();
        graph->Layout();
        korr::testing::pumpEvents();
        ASSERT_NE(graph->canvas(), nullptr);
        graph->canvas()->SetSize(frame->GetClientSize());
        graph->setColourMode(shot.colourMode);
        MapGraphState& state = graph->state();
        if (shot.wire) {
            graph->setTrailMode(TrailMode::Enabled);
            // The state is written directly here and not through the graph's setters; the
            // renderBitmap() call further down draws with it.
            state.options[RenderFill] = true;
            graph->canvas()->mesh().setSurface(surfaceOf(*model, nullptr, false));
            state.selection.select(ModelIndex(12, 10));
            state.selection.add(ModelIndex(12, 11));
            state.selection.add(ModelIndex(13, 10));
            state.selection.add(ModelIndex(13, 11));
            state.selection.setCursor(ModelIndex(13, 11));
            // Comes after the last change to the selection, so that the weights cover all four
            // sites.
            state.selection.updateWeights();
            state.percentPreview = true;
            state.percentChange = 0.125;
        }
        (void)graph->canvas()->renderBitmap();
        MapRendererAgg& renderer = graph->canvas()->renderer();
        MapMeshAgg& mesh = graph->canvas()->mesh();
        if (shot.wire) {
            // A trail along the row nearest the eye, and the live point
            // between two sites.
            unsigned front = 0;
            for (unsigned i = 0; i < mesh.rows(); ++i)
                if (renderer.screenPoints()[i * 16 + 8].y >
                    renderer.screenPoints()[front * 16 + 8].y)
                    front = i;
            // Moves two rows inwards from the edge. Rows 0 and 1 go up instead of down, since
            // front is unsigned and 0 - 2 would wrap round to a huge number; row 15 becomes 13 and
            // row 0 becomes 2.
            front = front > 1 ? front - 2 : front + 2;
            // The trail fades along the row, from 0.9 in column 3 to 0.3 in column 9. The column
            // test is evaluated before column - 3, so the unsigned subtraction never goes below
            // zero.
            mesh.refreshTrails([front](unsigned column, unsigned row) {
                return row == front && column >= 3 && column <= 9 ? 0.9f - 0.1f * (column - 3)
                                                                  : 0.0f;
            });
            // The live point sits a tenth of a step past index 9 on the first axis and exactly on
            // index 9 of the second.
            state.liveIndex[0] = 9;
            state.liveFraction[0] = 0.1;
            state.liveIndex[1] = 9;
            state.liveFraction[1] = 0.0;
        }
        // Takes a copy of the context, changes two switches and hands it back, so the rest stays
        // as the renderBitmap() call above left it.
        MapRenderContext context = renderer.context();
        context.online = shot.wire;
        context.trailsShown = shot.wire;
        renderer.setContext(context);
        const wxSize size = graph->canvas()->GetClientSize();
        MapImage image;
        // Renders straight into an image of the test's own, so that the context just set is the
        // one in use and the pixels can be examined before any text is drawn over them.
        renderer.render(size.GetWidth(), size.GetHeight(), &image);
        if (shot.wire) {
            // The trail's edges are drawn red.
            int red = 0;
            for (int y = 0; y < image.height; ++y)
                for (int x = 0; x < image.width; ++x) {
                    const ColourRgba c = image.at(x, y);
                    // Beside the gradient bar.
                    red += x > 80 && c.red > 110 && c.red > c.green + 50 && c.red > c.blue + 50;
                }
            EXPECT_GT(red, 20);
        }
        // The false leaves the new image's pixels unset, which is enough because the copy below
        // fills them all: three bytes for each pixel, row after row.
        wxImage frameImage(size.GetWidth(), size.GetHeight(), false);
        std::copy(image.pixels.begin(),
                  image.pixels.begin() + std::ptrdiff_t(size.GetWidth()) * size.GetHeight() * 3,
                  frameImage.GetData());
        wxBitmap bitmap(frameImage, 24);
        {
            // The overlay's text goes on through a device context after the mesh. The block ends
            // the context before the bitmap is converted, as a bitmap should not be read while it
            // is still selected into one.
            wxMemoryDC dc(bitmap);
            wxFont font = graph->canvas()->GetFont();
            dc.SetFont(font);
            renderer.drawOverlay(dc);
        }
        EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
            korr::testing::screenshotPath(shot.name + ".png").string(), wxBITMAP_TYPE_PNG));
        // The graph goes before the map model it shows and before the theme and scale scopes,
        // which all end with this pass of the loop.
        delete frame;
        korr::testing::pumpEvents();
    }
}

// The window section of a configuration dialog, on the graph view.
TEST_F(GraphFixture, WindowPropertyEditorAppliesEachFieldAtOnce)
{
    graph->setTitle(String("fuel Graph"));
    graph->setToolTip(String("tip"));
    // The constructor loads the fields from the view, so the values can be compared without a call
    // of load().
    auto* editor = new TxPanelPropertyEditor(frame, graph);
    EXPECT_EQ(String(editor->titleEdit()->GetValue()), String("fuel Graph"));
    EXPECT_EQ(String(editor->toolTipEdit()->GetValue()), String("tip"));
    EXPECT_EQ(String(editor->widthEdit()->GetValue()),
              String(std::to_string(graph->GetSize().GetWidth())));
    const wxSize size = graph->GetSize();
    // The title renames at once; the tool tip stays its own.
    editor->titleEdit()->SetValue("boost Graph");
    EXPECT_EQ(graph->title(), String("boost Graph"));
    EXPECT_EQ(graph->toolTip(), String("tip"));
    // An empty or non-numeric width leaves the width; the rest applies.
    for (const char* width : {"", "12a"}) {
        // ChangeValue() sends no text event, so the unusable width just waits in its field. The
        // SetValue() on the script ID then runs apply() with that width present, which shows that
        // it does not hold up the other fields.
        editor->widthEdit()->ChangeValue(width);
        editor->scriptIdEdit()->SetValue(String("graph_") + String(width));
        EXPECT_EQ(graph->GetSize().GetWidth(), size.GetWidth()) << width;
        EXPECT_EQ(graph->scriptId(), std::string("graph_") + width);
    }
    // The height field still holds the height loaded at the start, so applying the width writes
    // the same height again.
    editor->widthEdit()->SetValue("300");
    EXPECT_EQ(graph->GetSize().GetWidth(), 300);
    EXPECT_EQ(graph->GetSize().GetHeight(), size.GetHeight());
}

// Searches the whole property tree for an id. Categories are passed over because an id can name
// both, as "range" does. Where an id occurs twice the last one met wins, since the walk does not
// stop at a match. The result is null if nothing matches and otherwise belongs to the tree, so the
// model must be kept alive while it is used.
Property* findProperty(PropertyModel& model, const char* id)
{
    Property* found = nullptr;
    // A std::function and not auto, because the lambda calls itself by name.
    std::function<void(const PropertyNode*)> walk = [&](const PropertyNode* node) {
        if (!node)
            return;
        for (const auto& child : node->children) {
            Property* property = child->property.get();
            if (property && !property->isCategory() && property->id() == String(id))
                found = property;
            walk(child.get());
        }
    };
    walk(model.root());
    return found;
}

TEST_F(GraphFixture, PropertiesReadAndHoldTheStateAndParameters)
{
    auto model = graph->propertyModel();
    ASSERT_NE(model, nullptr);
    for (const char* id : {"show_gradientbar", "range", "mode_x", "range_z", "decimal_places_z",
                           "lighting", "colour_mode", "trails_on_fill", "selection_lines",
                           "light1x", "light1y", "material_shininess"})
        EXPECT_NE(findProperty(*model, id), nullptr) << id;
    EXPECT_EQ(findProperty(*model, "scaling_mode"), nullptr) << "not a fuel map";
    // Writing through the property is held to the same 0..200 as setRange(), so 500 becomes 200.
    findProperty(*model, "range_x")->setValueText(String("500"));
    EXPECT_DOUBLE_EQ(graph->state().xRange, 200.0);
    findProperty(*model, "wireframe")->setValueText(String("0"));
    EXPECT_FALSE(graph->state().option(RenderWireframe));
    // The colour modes run from 0 to 4; a number outside them falls back to mode 0 and is not held
    // at the nearest one.
    findProperty(*model, "colour_mode")->setValueText(String("9"));
    EXPECT_EQ(graph->state().colourMode, 0);
    // "Light1 Z" spans -40..40.
    findProperty(*model, "light1z")->setValueText(String("70"));
    EXPECT_DOUBLE_EQ(graph->parameters()[2].value, 40.0);
    EXPECT_EQ(findProperty(*model, "light1z")->valueText(), String("40"));
}

// A graph that counts the times it marks the layout changed.
struct CountingGraph : MapGraphWin
{
    using MapGraphWin::MapGraphWin;
    int marked = 0;
    void layoutModified() override
    {
        ++marked;
        MapGraphWin::layoutModified();
    }
};

// The graph's own properties in their order (after the common ones), by
// category; the enumerations by their texts.
TEST_F(GraphFixture, ThePropertyListInItsOrder)
{
    auto model = graph->propertyModel();
    // Category by category (the common properties may come between).
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"selection", {"range", "follow_mode", "selection_lines"}},
        {"appearance",
         {"show_gradientbar",
          "show_axis_legend",
          "show_axis_labels",
          "show_value_labels",
          "motion_trails",
          "motion_trail_time",
          "motion_trail_infinite",
          "lighting",
          "perspective",
          "fill",
          "wireframe",
          "bounding_box",
          "shadow",
          "colour",
          "colour_mode",
          "smooth_shading",
          "antialiasing",
          "show_axes",
          "show_grid",
          "show_ecu_position",
          "translucent_cursor",
          "cursor_sphere",
          "cursor_lines",
          "cursor_cross",
          "trails_on_fill"}},
        {"orientation", {"invert_x", "invert_y"}},
        {"axes",
         {"mode_x", "mode_y", "range_x", "range_y", "range_z", "decimal_places_x",
          "decimal_places_y", "decimal_places_z"}},
        {"colours",
         {"gradient_graph", "colour_bg", "colour_solid", "colour_wire", "colour_text",
          "colour_text_shadow", "colour_wire_no_fill", "colour_wire_selected",
          "colour_wire_no_texture", "colour_wire_selected_no_texture"}},
        {"overlays", {"overlay"}},
        {"range", {"range_mode", "range_min", "range_max"}},
        {"advanced",
         {"show_normals", "specular", "light1x", "light1y", "light1z", "light0ambient",
          "light0diffuse", "light0specular", "light1ambient", "light1diffuse", "light1specular",
          "model_ambient", "material_ambient", "material_diffuse", "material_specular",
          "material_emission", "material_shininess"}},
    };
    std::vector<std::string> categories;
    std::map<std::string, std::vector<std::string>> members;
    // Only the first level of the tree is read as categories, in the order in which they are
    // listed. Each property directly below is filed under the category last added.
    for (const auto& child : model->root()->children) {
        const Property* category = child->property.get();
        if (!category || !category->isCategory())
            continue;
        categories.push_back(category->id().utf8_string());
        for (const auto& inner : child->children)
            if (inner->property && !inner->property->isCategory())
                members[categories.back()].push_back(inner->property->id().utf8_string());
    }
    // The place from which the next category is looked for. It moves past each match, so a
    // category that comes too early is not found. For the first three names it goes back to 0,
    // which means that their order among each other is not checked.
    std::size_t categoryAt = 0;
    for (const auto& [category, ids] : expected) {
        // The first three may follow the common properties' categories.
        if (category == "selection" || category == "appearance" || category == "orientation")
            categoryAt = 0;
        const auto place =
            std::find(categories.begin() + std::ptrdiff_t(categoryAt), categories.end(), category);
        ASSERT_NE(place, categories.end()) << category << " missing or out of order";
        categoryAt = std::size_t(place - categories.begin()) + 1;
        const std::vector<std::string>& shown = members[category];
        std::size_t at = 0;
        for (const std::string& id : ids) {
            // The search starts after the previous match, so additional properties in between are
            // allowed while a wrong order is not: a, x, b satisfies an expected a, b, but b, a
            // does not.
            const auto found = std::find(shown.begin() + std::ptrdiff_t(at), shown.end(), id);
            ASSERT_NE(found, shown.end()) << category << ": " << id << " missing or out of order";
            at = std::size_t(found - shown.begin()) + 1;
        }
    }
    // A property's id and label, the text written to it and the text it must then show. The last
    // two differ where the input is not accepted: "nonsense" as a scale mode gives ScaleDefault.
    struct Case
    {
        const char* id;
        const char* label;
        const char* set;
        const char* shown;
    };
    for (const Case& c :
         {Case{"mode_x", "X Scale Mode", "ScaleEvenSpace", "ScaleEvenSpace"},
          Case{"mode_y", "Y Scale Mode", "nonsense", "ScaleDefault"},
          Case{"colour_mode", "Colour Mode", "State and Gradient", "State and Gradient"},
          Case{"decimal_places_z", "Decimal Places Z", "3", "3"},
          Case{"decimal_places_x", "Decimal Places X", "Auto", "Auto"}}) {
        Property* property = findProperty(*model, c.id);
        ASSERT_NE(property, nullptr) << c.id;
        EXPECT_EQ(property->name(), String(c.label));
        property->setValueText(String(c.set));
        EXPECT_EQ(property->valueText(), String(c.shown)) << c.id;
    }
    // The texts must have reached the graph as values, not merely be repeated by the properties.
    EXPECT_EQ(graph->state().xScaleMode, ScaleEvenSpace);
    EXPECT_EQ(graph->state().colourMode, ColourGraphStateAndGradient);
    EXPECT_EQ(graph->state().decimalPlaces[2], 3);
    EXPECT_EQ(graph->overlayProxy().decimalPlaces(), 3) << "the Z places reach the proxy";
    EXPECT_EQ(findProperty(*model, "decimal_places_y")->hint(),
              String("Overrides automatic decimal places (Y-axis).\nDoes not have an effect on "
                     "integer values."));
}

// What a setter does when given the value it has.
TEST_F(GraphFixture, SettersGivenTheCurrentValue)
{
    auto* counting = new CountingGraph(frame);
    counting->SetSize(frame->GetClientSize());
    counting->setModel(f.mapModel.get());
    counting->Show();
    korr::testing::pumpEvents();
    ASSERT_NE(counting->canvas(), nullptr);
    // Brings the graph to a known start: rendering settles any redraw still asked for, and the
    // count of layout marks begins at 0 again.
    const auto drawn = [&] {
        counting->canvas()->renderBitmap();
        counting->marked = 0;
    };
    drawn();
    ASSERT_FALSE(counting->canvas()->needsRedraw());
    // (The properties pass on changed values only: the setters are called
    // as a script or a layout would.)
    counting->setRange(0, 20.0);
    EXPECT_EQ(counting->marked, 0) << "an equal range marks nothing";
    EXPECT_FALSE(counting->canvas()->needsRedraw());
    // The return value tells whether the switch changed. It is false here because the lighting is
    // already on, and yet the layout is marked.
    EXPECT_FALSE(counting->setRenderOption(RenderLighting, true));
    EXPECT_EQ(counting->marked, 1) << "a render switch marks the layout even when equal";
    EXPECT_FALSE(counting->canvas()->needsRedraw()) << "but draws nothing";
    EXPECT_FALSE(counting->setRenderOption(20, true));
    drawn();
    counting->setDecimalPlaces(0, -1);
    EXPECT_TRUE(counting->canvas()->needsRedraw()) << "the decimal places refresh anyway";
    drawn();
    counting->setColourMode(ColourGraphDefault);
    EXPECT_TRUE(counting->canvas()->needsRedraw()) << "so does the colour mode";
    drawn();
    // A real change for comparison: the setter returns true and a redraw is asked for.
    EXPECT_TRUE(counting->setRenderOption(RenderLighting, false));
    EXPECT_TRUE(counting->canvas()->needsRedraw());
}

// A colour or gradient the user picks replaces the scheme's, is written
// with the layout and read back; the others are not written.
TEST_F(GraphFixture, ChosenColoursReplaceTheSchemesAndSurviveTheLayout)
{
    auto model = graph->propertyModel();
    auto* wire = dynamic_cast<SmartColourProperty*>(findProperty(*model, "colour_wire"));
    ASSERT_NE(wire, nullptr);
    const ColourRgba chosen{12, 34, 56, 255};
    wire->setOwnValue(gw::SmartColour(chosen));
    EXPECT_EQ(graph->state().colour(MapColourWireframe), chosen);
    // colour() gives the user's choice where there is one and the scheme's colour otherwise; the
    // background was not chosen.
    EXPECT_EQ(graph->state().colour(MapColourBackground),
              graph->state().schemeColours[MapColourBackground]);
    ASSERT_NE(dynamic_cast<SmartGradientProperty*>(findProperty(*model, "gradient_graph")),
              nullptr);

    ArchiveXml out(ArchiveWrite);
    {
        ArchiveElement root(L"view", out);
        graph->serialize(out);
    }
    String text;
    out.writeToString(text, false);
    // Only the chosen colour may appear in the text. If the scheme's colours were written too, a
    // layout would fix them and they could no longer follow a change of theme.
    EXPECT_NE(text.find(L"colour_wire"), String::npos) << text.utf8_string();
    EXPECT_EQ(text.find(L"colour_bg"), String::npos) << text.utf8_string();
    auto* loaded = new MapGraphWin(frame);
    loaded->setModel(f.mapModel.get());
    ArchiveXml in(ArchiveRead);
    in.readFromString(text);
    {
        ArchiveElement root(L"view", in);
        loaded->serialize(in);
    }
    EXPECT_EQ(loaded->state().colour(MapColourWireframe), chosen);
    // A theme change: the colours not chosen follow the new scheme (in
    // their properties too), the chosen one stays.
    {
        auto* background = dynamic_cast<SmartColourProperty*>(findProperty(*model, "colour_bg"));
        ASSERT_NE(background, nullptr);
        const ColourRgba old = graph->state().colour(MapColourBackground);
        // Switches to whichever of the two themes is not in use, so the test works from either,
        // for the length of this block.
        korr::testing::ThemeScope theme(gw::themeMode() == 1 ? 0 : 1);
        graph->canvas()->renderBitmap();
        const ColourRgba now = graph->state().colour(MapColourBackground);
        EXPECT_NE(now, old);
        // The property has to show the new scheme's colour and still not count as changed by the
        // user, or the next layout would store it.
        EXPECT_EQ(background->ownValue().value(), now);
        EXPECT_FALSE(background->shouldSave());
        EXPECT_EQ(graph->state().colour(MapColourWireframe), chosen);
    }
    // The first theme is in force again. Rendering once more comes before the scheme's colour is
    // read below, so that it is compared as the default of the right theme.
    graph->canvas()->renderBitmap();
    // Back at its default, the scheme's colour returns.
    wire->setOwnValue(gw::SmartColour(graph->state().schemeColours[MapColourWireframe]));
    EXPECT_FALSE(graph->state().chosenColours[MapColourWireframe].has_value());
}

// The colours follow the scheme's entries live: an edit of an entry shows
// at once (without marking the layout); a colour the user chose stays, and
// back at its default it follows the entry again.
TEST_F(GraphFixture, ColoursFollowTheSchemesEntriesLive)
{
    // Declared before the guard below, so that they are destroyed after it: the entries leave the
    // group while the colours they stand for still exist.
    gw::SmartColour background(ColourRgba{10, 20, 30, 255});
    gw::SmartColour wireframe(ColourRgba{40, 50, 60, 255});
    auto& preferences = gw::ColourGroupPreferences::instance();
    // Removes the entries in its destructor, and so also when an ASSERT leaves the test early. The
    // group is shared by the whole process, and entries left in it would reach later tests.
    struct Published
    {
        gw::ColourGroupPreferences& group;
        std::vector<gw::IColourSource*> entries;
        ~Published()
        {
            for (gw::IColourSource* entry : entries)
                group.remove(entry);
        }
    } published{preferences, {}};
    published.entries.push_back(gw::addPreferenceColour(background, String("MapGraphBackground")));
    published.entries.push_back(gw::addPreferenceColour(wireframe, String("MapGraphWireframe")));

    // Created after the entries are published, so it must start with their colours and not need an
    // edit to pick them up.
    auto* counting = new CountingGraph(frame);
    counting->SetSize(frame->GetClientSize());
    counting->setModel(f.mapModel.get());
    counting->Show();
    korr::testing::pumpEvents();
    ASSERT_NE(counting->canvas(), nullptr);
    EXPECT_EQ(counting->state().colour(MapColourBackground), (ColourRgba{10, 20, 30, 255}));
    EXPECT_EQ(counting->state().colour(MapColourWireframe), (ColourRgba{40, 50, 60, 255}));
    counting->canvas()->renderBitmap();
    counting->marked = 0;

    background.setColour(ColourRgba{200, 100, 0, 255});
    EXPECT_EQ(counting->state().colour(MapColourBackground), (ColourRgba{200, 100, 0, 255}));
    EXPECT_TRUE(counting->canvas()->needsRedraw());
    EXPECT_EQ(counting->marked, 0) << "the scheme's colours are not the layout's";
    {
        // The frame drawn shows it in its corner.
        const wxImage image = counting->canvas()->renderBitmap().ConvertToImage();
        // A pixel near the lower left corner, where only the background is drawn.
        EXPECT_EQ(image.GetRed(1, image.GetHeight() - 2), 200);
        EXPECT_EQ(image.GetGreen(1, image.GetHeight() - 2), 100);
    }

    auto model = counting->propertyModel();
    auto* wire = dynamic_cast<SmartColourProperty*>(findProperty(*model, "colour_wire"));
    ASSERT_NE(wire, nullptr);
    // While the colour follows the scheme the property shows the entry's name; a colour the user
    // chose is shown as a number, as in #0CC838.
    EXPECT_EQ(wire->valueText(), String("MapGraphWireframe"));
    EXPECT_FALSE(wire->shouldSave());
    wire->setOwnValue(gw::SmartColour(ColourRgba{1, 2, 3, 255}));
    EXPECT_EQ(counting->marked, 1) << "a choice is the layout's";
    wireframe.setColour(ColourRgba{90, 90, 90, 255});
    EXPECT_EQ(counting->state().colour(MapColourWireframe), (ColourRgba{1, 2, 3, 255}))
        << "the user's choice stays";
    // Returns to the entry's present colour, the 90, 90, 90 it was given while the user's choice
    // covered it, and not to the 40, 50, 60 from before.
    wire->resetToDefault();
    EXPECT_EQ(counting->state().colour(MapColourWireframe), (ColourRgba{90, 90, 90, 255}));
    // One more edit shows that the reset restored the link to the entry and did not just copy its
    // colour once.
    wireframe.setColour(ColourRgba{91, 92, 93, 255});
    EXPECT_EQ(counting->state().colour(MapColourWireframe), (ColourRgba{91, 92, 93, 255}));
    EXPECT_FALSE(wire->shouldSave());
    // An open picker shows the entry's edit too.
    {
        auto* bg = dynamic_cast<SmartColourProperty*>(findProperty(*model, "colour_bg"));
        ASSERT_NE(bg, nullptr);
        wxWindow* editor = bg->createEditor(nullptr, frame);
        auto* picker = dynamic_cast<gw::ColourPicker*>(editor);
        ASSERT_NE(picker, nullptr);
        // The entry is changed while the picker is open; both the picker and the graph have to
        // take the new colour.
        background.setColour(ColourRgba{33, 44, 55, 255});
        EXPECT_EQ(picker->colour().value(), (ColourRgba{33, 44, 55, 255}));
        EXPECT_EQ(counting->state().colour(MapColourBackground), (ColourRgba{33, 44, 55, 255}));
        bg->destroyEditor(nullptr, editor);
    }
    // A theme change leaves the entries followed.
    {
        korr::testing::ThemeScope theme(gw::themeMode() == 1 ? 0 : 1);
        counting->canvas()->renderBitmap();
        background.setColour(ColourRgba{5, 6, 7, 255});
        EXPECT_EQ(counting->state().colour(MapColourBackground), (ColourRgba{5, 6, 7, 255}));
    }
    // Deleted here and not left to the frame, which goes only in TearDown(), after the colours and
    // entries in this function have ended.
    delete counting;
}

// A choice made in the property's picker reaches the graph, and the picker
// opens on what the graph shows; the gradient likewise.
TEST_F(GraphFixture, ColourAndGradientChosenInTheirPickers)
{
    auto model = graph->propertyModel();
    auto* wire = dynamic_cast<SmartColourProperty*>(findProperty(*model, "colour_wire"));
    ASSERT_NE(wire, nullptr);
    int changes = 0;
    wire->changed.connect([&changes] { ++changes; });
    wxWindow* editor = wire->createEditor(nullptr, frame);
    auto* picker = dynamic_cast<gw::ColourPicker*>(editor);
    ASSERT_NE(picker, nullptr);
    // The picker must open on the colour in use, although the user has not chosen one yet.
    EXPECT_EQ(picker->colour().value(), graph->state().colour(MapColourWireframe));
    const ColourRgba chosen{12, 200, 56, 255};
    picker->setColour(gw::SmartColour(chosen));
    EXPECT_EQ(graph->state().colour(MapColourWireframe), chosen);
    EXPECT_EQ(graph->state().chosenColours[MapColourWireframe], chosen);
    // The three bytes in hexadecimal: 12 is 0C, 200 is C8 and 56 is 38. The alpha of 255 is not
    // shown.
    EXPECT_EQ(wire->valueText(), String("#0CC838"));
    EXPECT_GE(changes, 1) << "the properties shown hear of it";
    wire->destroyEditor(nullptr, editor);
    // Opened again, the picker shows the choice.
    editor = wire->createEditor(nullptr, frame);
    EXPECT_EQ(dynamic_cast<gw::ColourPicker*>(editor)->colour().value(), chosen);
    wire->destroyEditor(nullptr, editor);

    auto* gradient = dynamic_cast<SmartGradientProperty*>(findProperty(*model, "gradient_graph"));
    ASSERT_NE(gradient, nullptr);
    editor = gradient->createEditor(nullptr, frame);
    auto* gradientPicker = dynamic_cast<gw::GradientPicker*>(editor);
    ASSERT_NE(gradientPicker, nullptr);
    // Compared with == inside EXPECT_TRUE, here for the gradient in use before any choice has been
    // made.
    EXPECT_TRUE(gradientPicker->gradient().value() == graph->state().gradient);
    const gw::Gradient twoColours =
        gw::Gradient::fromStops({gw::GradientNode(gw::SmartColour(ColourRgba{255, 0, 0, 255})),
                                 gw::GradientNode(gw::SmartColour(ColourRgba{0, 0, 255, 255}))});
    gradientPicker->setGradient(gw::SmartGradient(twoColours));
    EXPECT_TRUE(graph->state().gradient == twoColours);
    EXPECT_TRUE(gradient->shouldSave());
    gradient->destroyEditor(nullptr, editor);
}

// The ranges' limits are their properties' own: a knob over 0..200 or
// 0..16, values read held to them; the trail time has none.
TEST_F(GraphFixture, RangePropertiesCarryTheirLimits)
{
    // With this factory in place the properties create fake controls that record the limits given
    // to them, and control() finds the fake that belongs to an editor window.
    korr::testing::FakeEditorFactory factory;
    auto model = graph->propertyModel();
    // What the knob must be given (its lowest value and its span) and a text outside these limits
    // with the value it must be held to. Despite its name, tooHigh is below the range for range_z,
    // where -4 is held at 0.
    struct Case
    {
        const char* id;
        double lowest, span;
        const char* tooHigh;
        double held;
    };
    for (const Case& c : {Case{"range_x", 0, 200, "250", 200}, Case{"range_y", 0, 200, "900", 200},
                          Case{"range_z", 0, 200, "-4", 0}, Case{"range", 0, 16, "17", 16}}) {
        Property* p = findProperty(*model, c.id);
        ASSERT_NE(p, nullptr) << c.id;
        wxWindow* editor = p->createEditor(nullptr, frame);
        auto* knob = factory.control<korr::testing::FakeKnob>(editor);
        ASSERT_NE(knob, nullptr) << c.id;
        EXPECT_DOUBLE_EQ(knob->lowest, c.lowest) << c.id;
        EXPECT_DOUBLE_EQ(knob->span, c.span) << c.id;
        p->destroyEditor(nullptr, editor);
        p->setValueText(String(c.tooHigh));
        EXPECT_EQ(p->valueText(), toString(c.held)) << c.id;
    }
    Property* trailTime = findProperty(*model, "motion_trail_time");
    wxWindow* editor = trailTime->createEditor(nullptr, frame);
    // Without an upper limit there is no span for a knob to cover, so the trail time is edited as
    // a plain number.
    EXPECT_NE(factory.control<korr::testing::FakeNumberEdit>(editor), nullptr);
    trailTime->destroyEditor(nullptr, editor);
}

// A label switch changed refreshes what shows the properties, the canvas
// and the layout; given its value it does nothing.
TEST_F(GraphFixture, LabelSwitchesUpdateThePropertiesShown)
{
    auto* counting = new CountingGraph(frame);
    counting->SetSize(frame->GetClientSize());
    counting->setModel(f.mapModel.get());
    counting->Show();
    korr::testing::pumpEvents();
    ASSERT_NE(counting->canvas(), nullptr);
    auto model = counting->propertyModel();
    int resets = 0;
    // (A reset is a change of everything: an empty selection.)
    model->changed.connect([&resets](const ModelSelection& changed, const Model*) {
        if (changed.isEmpty())
            ++resets;
    });
    struct Case
    {
        const char* id;
        // A pointer to the member of the state that the switch controls, so that one loop can
        // check each switch against its own field.
        bool MapGraphState::*field;
    };
    for (const Case& c : {Case{"show_gradientbar", &MapGraphState::showGradientBar},
                          Case{"show_axis_legend", &MapGraphState::showAxisLegend},
                          Case{"show_axis_labels", &MapGraphState::showAxisLabels},
                          Case{"show_value_labels", &MapGraphState::showValueLabels}}) {
        Property* p = findProperty(*model, c.id);
        ASSERT_NE(p, nullptr) << c.id;
        // Each switch starts from a drawn canvas and counts of 0, so what is seen afterwards is
        // due to this switch alone.
        counting->canvas()->renderBitmap();
        resets = 0;
        counting->marked = 0;
        p->setValueText(String("0"));
        EXPECT_FALSE(counting->state().*c.field) << c.id;
        EXPECT_GE(resets, 1) << c.id;
        EXPECT_EQ(counting->marked, 1) << c.id;
        EXPECT_TRUE(counting->canvas()->needsRedraw()) << c.id;
        const int after = resets;
        // The same value a second time must neither reset the model nor mark the layout: resets is
        // compared with its count after the first write, and marked stays at 1.
        p->setValueText(String("0"));
        EXPECT_EQ(resets, after) << c.id << " given its value";
        EXPECT_EQ(counting->marked, 1) << c.id << " given its value";
        p->setValueText(String("1"));
        EXPECT_TRUE(counting->state().*c.field) << c.id;
    }
    // The update hook itself, as the switches run it.
    counting->canvas()->renderBitmap();
    resets = 0;
    counting->marked = 0;
    counting->updateView();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(counting->marked, 1);
    EXPECT_TRUE(counting->canvas()->needsRedraw());
    // The handler connected above refers to the local resets, so the graph is deleted while that
    // variable still exists.
    delete counting;
}

// The lighting parameters as knob-edited properties.
TEST_F(GraphFixture, LightingParametersThroughTheirKnobs)
{
    auto model = graph->propertyModel();
    const auto parameter = [&](const char* id) {
        auto* p = dynamic_cast<MapParameterProperty*>(findProperty(*model, id));
        EXPECT_NE(p, nullptr) << id;
        return p;
    };
    MapParameterProperty* lightZ = parameter("light1z");
    ASSERT_NE(lightZ, nullptr);
    EXPECT_EQ(lightZ->name(), String("Light1 Z"));
    // The normalised value runs from 0 to 1 over the parameter's range. For -40..40 that is -40 +
    // 1.0 * 80 = 40. In the next check 0.5 is the middle of the range, which is 0 for
    // light0ambient.
    lightZ->setNormalised(1.0);
    EXPECT_DOUBLE_EQ(graph->parameters()[2].value, 40.0);
    parameter("light0ambient")->setNormalised(0.5);
    EXPECT_DOUBLE_EQ(graph->parameters()[3].value, 0.0);
    // A text that is not a number is ignored, so the 40 set above remains.
    lightZ->setValueText(String("not a number"));
    EXPECT_DOUBLE_EQ(graph->parameters()[2].value, 40.0);

    // One knob step is a tenth of the scale.
    struct Step
    {
        const char* id;
        int index;
        double after;
    };
    for (const Step& c : {Step{"light1x", 0, 4.0}, Step{"material_ambient", 10, 0.2}}) {
        MapParameterProperty* p = parameter(c.id);
        ASSERT_NE(p, nullptr);
        wxWindow* editor = p->createEditor(nullptr, frame);
        auto* knob = dynamic_cast<gw::SpinKnobEdit*>(editor);
        ASSERT_NE(knob, nullptr) << c.id;
        // The knob takes its offset and scale from the parameter itself, so the limits are not
        // kept in a second place.
        EXPECT_DOUBLE_EQ(knob->knob()->offset(), graph->parameters()[std::size_t(c.index)].offset);
        EXPECT_DOUBLE_EQ(knob->knob()->scale(), graph->parameters()[std::size_t(c.index)].scale);
        knob->onSpin(1);
        EXPECT_NEAR(graph->parameters()[std::size_t(c.index)].value, c.after, 1e-9) << c.id;
        editor->Destroy();
    }

    // A scale of 0 leaves the knob's span alone and normalises to 0.
    graph->parameters()[4].scale = 0.0;
    MapParameterProperty* diffuse = parameter("light0diffuse");
    EXPECT_DOUBLE_EQ(diffuse->normalised(), 0.0);
    wxWindow* editor = diffuse->createEditor(nullptr, frame);
    EXPECT_DOUBLE_EQ(dynamic_cast<gw::SpinKnobEdit*>(editor)->knob()->scale(), 1.0);
    editor->Destroy();

    // Once the view is gone its properties ignore writes.
    RCPtr<Property> kept(lightZ);
    delete graph;
    // Nothing may use the deleted graph through this pointer. TearDown() deletes only the frame,
    // which no longer has the graph as its child.
    graph = nullptr;
    lightZ->setNormalised(0.0);
    lightZ->setValueText(String("3"));
    // Neither the 40 from before nor the 3 just written is returned: without its view the property
    // reads as 0.
    EXPECT_DOUBLE_EQ(lightZ->scaledValue(), 0.0);
}

// The colour range is the model's, the inversions are bits of the
// orientation, "Scaling Mode" is a fuel map's only.
TEST_F(GraphFixture, RangeInversionsAndScalingModeProperties)
{
    auto model = graph->propertyModel();
    findProperty(*model, "range_mode")->setValueText(String("User"));
    findProperty(*model, "range_min")->setValueText(String("5"));
    findProperty(*model, "range_max")->setValueText(String("50"));
    // The range is kept by the map model and not by the graph. That is why the property reports
    // below that it need not be saved with the graph's layout.
    EXPECT_EQ(f.mapModel->getRange().mode(), RangeMode::user);
    EXPECT_DOUBLE_EQ(f.mapModel->getRange().userMinimum(), 5.0);
    EXPECT_DOUBLE_EQ(f.mapModel->getRange().userMaximum(), 50.0);
    EXPECT_FALSE(findProperty(*model, "range_mode")->shouldSave());

    // Swapped and y inverted, 1 + 4 = 5. Turning invert_x on adds its bit 2 and gives 7, turning
    // it off gives 5 again, so the other two bits must come through both writes.
    graph->setOrientation(1 | 4);
    findProperty(*model, "invert_x")->setValueText(String("1"));
    EXPECT_EQ(graph->orientation(), 1 | 2 | 4);
    findProperty(*model, "invert_x")->setValueText(String("0"));
    EXPECT_EQ(graph->orientation(), 1 | 4);
    EXPECT_EQ(findProperty(*model, "invert_y")->valueText(), String("1"));

    // The map gets its name before the new graph is created, because the name decides whether
    // "scaling_mode" is among the properties. The fixture's own graph was created without that
    // name.
    f.map->setName(String("Fuel"));
    auto* fuelGraph = new MapGraphWin(frame);
    fuelGraph->setModel(f.mapModel.get());
    auto fuelModel = fuelGraph->propertyModel();
    Property* scaling = findProperty(*fuelModel, "scaling_mode");
    ASSERT_NE(scaling, nullptr);
    scaling->setValueText(String(scalingModeName(ScalingMode(3))));
    EXPECT_EQ(f.mapModel->getScalingMode(), ScalingMode(3));
    for (const char* id : {"motion_trails", "motion_trail_time", "motion_trail_infinite",
                           "follow_mode", "overlay", "show_normals", "specular"})
        EXPECT_NE(findProperty(*fuelModel, id), nullptr) << id;
    // A negative trail time is held at none.
    findProperty(*fuelModel, "motion_trail_time")->setValueText(String("-3"));
    EXPECT_DOUBLE_EQ(fuelGraph->trails().trailTime(), 0.0);
}

} // namespace map_graph_win_test

namespace map_graph_win_test {

// Flattens a menu into lines of text, each submenu's items directly after the item that opens it
// and two blanks further in. Separators are left out. A ticked item ends in " [x]" and a disabled
// one in " (off)", so a disabled entry of a submenu reads "  View Slice (off)". Callers that look
// for an exact line must allow for these endings.
std::vector<std::string> menuLabels(wxMenu& menu, const std::string& indent = "")
{
    std::vector<std::string> out;
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator())
            continue;
        std::string line = indent + item->GetItemLabelText().ToStdString();
        // IsChecked() may only be asked of an item that can be ticked, so the order of the two
        // tests matters.
        if (item->IsCheckable() && item->IsChecked())
            line += " [x]";
        if (!item->IsEnabled())
            line += " (off)";
        out.push_back(line);
        if (wxMenu* sub = item->GetSubMenu())
            for (const std::string& inner : menuLabels(*sub, indent + "  "))
                out.push_back(inner);
    }
    return out;
}

// The tool bar is shown with the canvas and hidden with it (or by its
// flag); its selection and rotation tools follow the rotate mode and set
// it.
TEST_F(GraphFixture, TheToolBarFollowsTheCanvasAndTheRotateMode)
{
    MetaModelViewToolBar* bar = graph->toolBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(graph->canvas(), nullptr);
    EXPECT_TRUE(bar->IsShown());
    ASSERT_NE(bar->FindTool(MetaModelViewToolBar::SelectionModeTool), nullptr);
    ASSERT_NE(bar->FindTool(MetaModelViewToolBar::RotationModeTool), nullptr);
    EXPECT_TRUE(bar->GetToolToggled(MetaModelViewToolBar::SelectionModeTool));
    // From the tool to the graph: the click changes the mode, and the two tools must then show it
    // with exactly one of them down. The setRotateMode() call below goes the other way, from the
    // graph to the tools.
    bar->clickTool(MetaModelViewToolBar::RotationModeTool);
    EXPECT_TRUE(graph->state().rotateMode);
    EXPECT_TRUE(bar->GetToolToggled(MetaModelViewToolBar::RotationModeTool));
    EXPECT_FALSE(bar->GetToolToggled(MetaModelViewToolBar::SelectionModeTool));
    graph->setRotateMode(false);
    EXPECT_TRUE(bar->GetToolToggled(MetaModelViewToolBar::SelectionModeTool));

    graph->setShowToolbar(false);
    EXPECT_FALSE(bar->IsShown());
    graph->setShowToolbar(true);
    EXPECT_TRUE(bar->IsShown());
    // The flag is on again at this point, so it is the missing canvas alone that hides the bar,
    // and Show() brings it back without another call.
    graph->Hide();
    EXPECT_FALSE(bar->IsShown()) << "no canvas, no tool bar";
    graph->Show();
    EXPECT_TRUE(bar->IsShown());
}

// The "View" submenu of the companion views leads the context menu unless
// the view's companion views are off.
TEST_F(GraphFixture, TheViewSubmenuLeadsUnlessCompanionViewsAreOff)
{
    registerCalibrationViews();
    gw::MenuPopup menu;
    graph->addContextMenuItems(menu, txcore::MenuStyle::View, nullptr);
    std::vector<std::string> lines = menuLabels(menu);
    // Gives the position of a line, or the number of lines if it is absent. It refers to lines and
    // does not copy it, so after the reassignment further down it searches the second menu.
    const auto at = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    };
    ASSERT_LT(at("View"), std::ptrdiff_t(lines.size()));
    // rfind() with position 0 tests whether the line begins with this text, so "View Grid" is
    // accepted with or without an ending such as " (off)".
    EXPECT_EQ(lines[std::size_t(at("View")) + 1].rfind("  View Grid", 0), 0u);
    EXPECT_LT(at("View"), at("Follow ECU Mode"));
    for (const char* item : {"  View Slice", "  View Site Target"})
        EXPECT_TRUE(at(item) < std::ptrdiff_t(lines.size()) ||
                    at(std::string(item) + " (off)") < std::ptrdiff_t(lines.size()))
            << item;

    graph->setCompanionViewsEnabled(false);
    gw::MenuPopup without;
    graph->addContextMenuItems(without, txcore::MenuStyle::View, nullptr);
    lines = menuLabels(without);
    // The position equals the number of lines, which means that "View" was not found.
    EXPECT_EQ(at("View"), std::ptrdiff_t(lines.size()));
}

// The built-in colours are the scheme's: a light background on the light
// theme, a dark one on the dark theme, read again when the theme changes.
TEST(MapGraphScheme, TheColoursFollowTheTheme)
{
    gw::ProgramGraphicsScope graphics;
    // Brightness in whole numbers, with weights that add up to 1000: black is 0 and white is
    // 255000. The distance of 100000 asked for below is about 39 percent of that span.
    const auto luma = [](const ColourRgba& c) {
        return c.red * 299 + c.green * 587 + c.blue * 114;
    };
    // Held in an optional so that the first theme's scope can be ended before the second begins;
    // two plain variables would overlap.
    std::optional<korr::testing::ThemeScope> theme;
    theme.emplace(0);
    MapGraphState state;
    const ColourRgba light = state.colour(MapColourBackground);
    const ColourRgba lightText = state.colour(MapColourText);
    theme.reset();
    theme.emplace(1);
    // The state took the light colours when it was constructed. There is no graph here to pass on
    // the change of theme, so the state is told to read the scheme again.
    state.followScheme();
    const ColourRgba dark = state.colour(MapColourBackground);
    const ColourRgba darkText = state.colour(MapColourText);
    EXPECT_GT(luma(light), luma(dark));
    // Text stands out from its background in both.
    EXPECT_GT(luma(light) - luma(lightText), 100000);
    EXPECT_GT(luma(darkText) - luma(dark), 100000);
}

} // namespace map_graph_win_test
