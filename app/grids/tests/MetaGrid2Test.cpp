// The custom-drawn grid over the real map model of MapFixture.h in a
// frame: keyboard moves and crossings into the axes and the "3D" corner,
// value steps as one undo step each, mouse selection, following the ECU's
// operating point with the position box and trails, repaints only on the
// animation tick, the selection listener, axis breakpoints edited through
// their axis object's model, the axis gradient and followed gradients, and
// screenshots of a 16 x 16 map (also with fixed axes and an axis gradient).
#include "app/grids/MetaGrid2.h"

#include "app/calmodel/MetaObjectModelProxy.h"
#include "app/calmodel/ModelKindRegistry.h"
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/testsupport/MapFixture.h"
#include "app/object_views/SetValuePopupWindow.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "ecu/objects/Axis.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Table.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/WindowFactory.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

using namespace korr;
using korr::editors_test::MapFixture;

namespace meta_grid2_test {

// Short names for the dispatcher's modifier bits, which are combined with |.
constexpr int S = GridKeyDispatcher::kShift;
constexpr int C = GridKeyDispatcher::kCtrl;

// A grid in a shown frame over the fixture's map of 3 rows and 4 columns. Tests drive it through
// its key dispatcher and its press, drag and release calls, then read the outcome from the
// selection, the model or the undo history.
struct GridFixture : ::testing::Test
{
    GridFixture()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "grid", wxPoint(20, 20), wxSize(420, 260));
        grid = new MetaGrid2(frame);
        grid->setObjectModel(f.mapModel.get());
        frame->Show();
        // Size and layout are forced here, so that the cell rectangles can be used at once without
        // waiting for size events.
        grid->SetSize(frame->GetClientSize());
        grid->layoutNow();
    }
    // A destructor's body runs before the members are destroyed, so the grid is gone while the
    // model in the map fixture still exists.
    ~GridFixture() override { delete frame; }
    // Goes to the dispatcher directly, without focus or a native key event. True means that the
    // grid took the key, even where the selection cannot move any further.
    bool key(int code, int modifiers = 0)
    {
        return grid->keyDispatcher().dispatch(code, modifiers, 0, false);
    }
    // Reads the model and not the grid's text, so it shows what was really written.
    double cell(int row, int column)
    {
        return f.mapModel->getScaled(f.mapModel->makeIndex(row, column), nullptr).toDouble();
    }
    // Gives the selected cell only if exactly one is selected. None or several give an invalid
    // index, which fails a comparison with a real cell.
    ModelIndex only(MetaGrid2::Area area)
    {
        const SiteSelection& s = grid->selection(area);
        return s.count() == 1 ? s.at(0) : ModelIndex();
    }
    // Takes the centre from the grid's own geometry, so it stays right when fonts or sizes change,
    // but it needs a finished layout.
    wxPoint centreOf(MetaGrid2::Area area, int row, int column)
    {
        const GridRect r = grid->geometry(area).cellRect(row, column);
        return wxPoint(r.x + r.width / 2, r.y + r.height / 2);
    }
    MapFixture f;
    wxFrame* frame;
    MetaGrid2* grid;
};

TEST_F(GridFixture, FirstMovesAndCrossingsIntoTheAxesAndTheCorner)
{
    EXPECT_TRUE(key(WXK_DOWN));
    EXPECT_EQ(only(MetaGrid2::Values), ModelIndex(0, 0));
    // Back to no selection, because the entry cell depends on the first key: Down starts in the
    // top row, Up in the bottom one, which is row 2 of 0 to 2.
    grid->clearSelection();
    EXPECT_TRUE(key(WXK_UP));
    EXPECT_EQ(only(MetaGrid2::Values), ModelIndex(2, 0));
    EXPECT_TRUE(key(WXK_RIGHT));
    EXPECT_EQ(only(MetaGrid2::Values), ModelIndex(2, 1));
    // Up from the top row enters the X axis in the same column.
    key(WXK_UP);
    // From row 2 it takes two keys to reach row 0; the third leaves the values.
    key(WXK_UP);
    EXPECT_TRUE(key(WXK_UP));
    // Crossing moves the selection: the area that was left keeps nothing.
    EXPECT_TRUE(grid->selection(MetaGrid2::Values).isEmpty());
    EXPECT_EQ(only(MetaGrid2::XAxis), ModelIndex(0, 1));
    // Up again: nothing.
    EXPECT_TRUE(key(WXK_UP));
    EXPECT_EQ(only(MetaGrid2::XAxis), ModelIndex(0, 1));
    // Left to column 0, then into the corner; Enter there asks for the 3D view.
    key(WXK_LEFT);
    EXPECT_EQ(only(MetaGrid2::XAxis), ModelIndex(0, 0));
    key(WXK_LEFT);
    EXPECT_TRUE(grid->cornerFocused());
    int requests = 0;
    grid->viewRequested3D.connect([&] { ++requests; });
    // Enter goes through the grid's own event handler as a char hook, unlike the other keys here,
    // which go to the dispatcher.
    wxKeyEvent enter(wxEVT_CHAR_HOOK);
    enter.m_keyCode = WXK_RETURN;
    grid->GetEventHandler()->ProcessEvent(enter);
    EXPECT_EQ(requests, 1);
    // Down from the X axis back into the values.
    key(WXK_RIGHT);
    EXPECT_EQ(only(MetaGrid2::XAxis), ModelIndex(0, 0));
    key(WXK_DOWN);
    EXPECT_EQ(only(MetaGrid2::Values), ModelIndex(0, 0));
    // Escape clears; Shift + End extends to the last column.
    key(WXK_END, S);
    // From column 0 to column 3 in the same row, so four cells.
    EXPECT_EQ(grid->selection(MetaGrid2::Values).count(), 4);
    key(WXK_ESCAPE);
    EXPECT_TRUE(grid->selection(MetaGrid2::Values).isEmpty());
}

TEST_F(GridFixture, StepsAreOneRawUnitWithCtrlAndTheLargeStepWithShift)
{
    key(WXK_DOWN);
    key(WXK_RIGHT, S);
    grid->keyDispatcher().setScaled(true);
    // The history may already have entries, so the tests compare against a count taken just before
    // the edit.
    const int steps = f.history.rowCount();
    EXPECT_TRUE(key('+', C));
    // The values run 0, 1, 17, 16: Ctrl adds one raw unit, Shift adds the large step of 16, and
    // the plain minus takes 1 away.
    EXPECT_EQ(cell(0, 0), 1.0);
    EXPECT_EQ(cell(0, 1), 1.0);
    // Both selected cells changed, yet the history has grown by one entry, so a single undo takes
    // both back.
    EXPECT_EQ(f.history.rowCount(), steps + 1);
    EXPECT_TRUE(key('+', S));
    EXPECT_EQ(cell(0, 0), 17.0);
    EXPECT_TRUE(key('-'));
    EXPECT_EQ(cell(0, 1), 16.0);
    EXPECT_EQ(f.history.rowCount(), steps + 3);
    f.history.undo();
    EXPECT_EQ(cell(0, 1), 17.0);
    // The cell just outside the selection has kept its first value throughout.
    EXPECT_EQ(cell(0, 2), 0.0);
}

TEST_F(GridFixture, ClicksShiftExtendsCtrlShiftToggles)
{
    grid->pressAt(centreOf(MetaGrid2::Values, 0, 0), 0);
    grid->releaseAt(centreOf(MetaGrid2::Values, 0, 0));
    EXPECT_EQ(only(MetaGrid2::Values), ModelIndex(0, 0));
    grid->pressAt(centreOf(MetaGrid2::Values, 1, 2), S);
    grid->releaseAt(centreOf(MetaGrid2::Values, 1, 2));
    // The rectangle from the first click at (0, 0) to (1, 2): 2 rows x 3 columns = 6 cells.
    EXPECT_EQ(grid->selection(MetaGrid2::Values).count(), 6);
    grid->pressAt(centreOf(MetaGrid2::Values, 1, 1), C | S);
    grid->releaseAt(centreOf(MetaGrid2::Values, 1, 1));
    // Cell (1, 1) was in the selection, so toggling takes it out and leaves 5 of the 6.
    EXPECT_EQ(grid->selection(MetaGrid2::Values).count(), 5);
    EXPECT_FALSE(grid->selection(MetaGrid2::Values).contains(ModelIndex(1, 1)));
    // A drag selects the rectangle from the press.
    grid->pressAt(centreOf(MetaGrid2::Values, 2, 3), 0);
    grid->dragTo(centreOf(MetaGrid2::Values, 1, 2));
    grid->releaseAt(centreOf(MetaGrid2::Values, 1, 2));
    // Dragged up and to the left, from (2, 3) to (1, 2): 2 x 2 cells. The press without modifiers
    // has dropped the five selected before.
    EXPECT_EQ(grid->selection(MetaGrid2::Values).count(), 4);
    // A click on the "3D" button asks for the 3D view.
    int requests = 0;
    grid->viewRequested3D.connect([&] { ++requests; });
    const GridRect button = grid->layout().button3D;
    const wxPoint inside(button.x + 2, button.y + 2);
    grid->pressAt(inside, 0);
    grid->releaseAt(inside);
    EXPECT_EQ(requests, 1);
}

TEST_F(GridFixture, TheInPlaceEditorWritesOnEnterAndEscapeClosesItFirst)
{
    key(WXK_DOWN);
    ASSERT_TRUE(grid->createEditor(0, 0));
    auto* edit = dynamic_cast<gui::wx::TextEdit*>(grid->editor());
    ASSERT_NE(edit, nullptr);
    const int steps = f.history.rowCount();
    edit->ChangeValue("33");
    // The event a text field sends for Enter, made by hand. Handling it closes the editor, so the
    // edit pointer is not used after this.
    wxCommandEvent enter(wxEVT_TEXT_ENTER, edit->GetId());
    enter.SetEventObject(edit);
    edit->GetEventHandler()->ProcessEvent(enter);
    EXPECT_EQ(grid->editor(), nullptr);
    EXPECT_EQ(cell(0, 0), 33.0);
    EXPECT_EQ(f.history.rowCount(), steps + 1);

    // Escape closes only the editor (nothing written); a second clears.
    ASSERT_TRUE(grid->createEditor(0, 0));
    dynamic_cast<gui::wx::TextEdit*>(grid->editor())->ChangeValue("44");
    // The result is false although the editor closes: the dispatcher does not count this Escape as
    // its own, and so the selection survives it.
    EXPECT_FALSE(key(WXK_ESCAPE));
    EXPECT_EQ(grid->editor(), nullptr);
    EXPECT_EQ(cell(0, 0), 33.0);
    EXPECT_FALSE(grid->selection(MetaGrid2::Values).isEmpty());
    EXPECT_TRUE(key(WXK_ESCAPE));
    EXPECT_TRUE(grid->selection(MetaGrid2::Values).isEmpty());
    // Lets what the closed editors left in the event queue run before the frame is deleted.
    korr::testing::settle();
}

TEST_F(GridFixture, OrientationAndModelAreArchived)
{
    grid->setOrientation(3);
    ArchiveXml out(ArchiveWrite);
    {
        // The element lasts as long as this block, so the root is complete before the text is
        // taken from the archive below.
        ArchiveElement root(L"grid", out);
        grid->serialize(out);
    }
    String text;
    out.writeToString(text, false);
    EXPECT_NE(text.find("orient"), String::npos);
    EXPECT_NE(text.find("model"), String::npos);

    // A second grid starts with the default orientation, so the value checked later can only come
    // from the archive.
    MetaGrid2* loaded = new MetaGrid2(frame);
    loaded->setObjectModel(f.mapModel.get());
    ArchiveXml in(ArchiveRead);
    in.readFromString(text);
    {
        ArchiveElement root(L"grid", in);
        loaded->serialize(in);
    }
    EXPECT_EQ(loaded->orientation(), 3);
    // The archive names the model as well; reading it must end with the same model object that was
    // set before.
    EXPECT_EQ(loaded->objectModel(), f.mapModel.get());
    // Swapped: the grid shows the map's rows as columns.
    EXPECT_EQ(loaded->geometry(MetaGrid2::Values).columns, 3u);
}

TEST_F(GridFixture, RowsColumnsInterpolationAndAxisTexts)
{
    key(WXK_DOWN);
    key(WXK_RIGHT);
    // Widens the selection to the four cells of row 0, while the cursor stays on the cell where it
    // was.
    grid->selectRows();
    EXPECT_EQ(grid->selection().count(), 4);
    EXPECT_EQ(grid->selection().cursor(), ModelIndex(0, 1));
    grid->selectColumns();
    // Three cells, one column: selectColumns() starts from the cursor at (0, 1). Had it started
    // from the whole selected row, all twelve cells would be selected.
    EXPECT_EQ(grid->selection().count(), 3);
    // Interpolation along the row between its ends, one undo step.
    f.mapModel->setScaled(vellora::Var::ofDouble(10), f.mapModel->makeIndex(0, 0), 1);
    f.mapModel->setScaled(vellora::Var::ofDouble(40), f.mapModel->makeIndex(0, 3), 1);
    grid->selection().selectRange(ModelIndex(0, 0), ModelIndex(0, 3));
    // The range was set directly on the selection, so its weights are brought up to date before
    // they are used.
    grid->selection().updateWeights();
    // Counted after the two end values are written, so that only the interpolation is measured.
    const int steps = f.history.rowCount();
    grid->interpolateSelection(1);
    // From 10 to 40 over three steps is 10 per column, which gives 20 and 30 in between.
    EXPECT_EQ(cell(0, 1), 20.0);
    EXPECT_EQ(cell(0, 2), 30.0);
    EXPECT_EQ(f.history.rowCount(), steps + 1);
    // The X axis' selection as text and back.
    grid->setAxisSelectionText("[[0,2]]", 0);
    // The text holds pairs of row and column, and an axis has the single row 0. Setting an axis
    // selection also empties that of the values.
    EXPECT_EQ(only(MetaGrid2::XAxis), ModelIndex(0, 2));
    EXPECT_TRUE(grid->selection().isEmpty());
    EXPECT_FALSE(grid->axisSelectionText(0).empty());
    // The Y axis has nothing selected, so its text must equal that of an empty selection, whatever
    // form that takes.
    EXPECT_EQ(grid->axisSelectionText(1), String::fromUtf8(ModelSelection().toText(nullptr)));
}

TEST_F(GridFixture, DisablingStopsListeningToTheAxisChannels)
{
    EXPECT_TRUE(grid->follower().isSubscribed(0));
    // A disabled grid gives up the subscriptions of both axes and takes them again when enabled,
    // so the follow mode does not have to be set anew.
    grid->Enable(false);
    EXPECT_FALSE(grid->follower().isSubscribed(0));
    EXPECT_FALSE(grid->follower().isSubscribed(1));
    grid->Enable(true);
    EXPECT_TRUE(grid->follower().isSubscribed(0));
    EXPECT_TRUE(grid->follower().isSubscribed(1));
}

// Plays one sample of a one-byte channel to the ECU's listeners, as the comms engine would. The
// 64-bit time is passed as its low and high halves. The value is a local of this function, so the
// pointer to it is good only during the dispatch.
void send(vellora::Ecu& ecu, std::uint32_t address, std::uint8_t value, std::uint64_t time)
{
    ecu.commsApi().dataListeners().dispatch({address, 1, 0}, &value, std::uint32_t(time),
                                            std::uint32_t(time >> 32));
}

TEST_F(GridFixture, FollowsTheOperatingPointAndRepaintsOnlyOnTheTick)
{
    grid->trails().setTrailMode(TrailMode::Enabled);
    grid->setFollowMode(FollowMode::Hard);
    // Uses up the repaints that showing the grid and the two settings asked for, so that the count
    // taken next is a steady start.
    grid->onTick();
    korr::testing::settle();
    const int paints = grid->paintCount();
    // A thousand samples: no paint until the tick, then one.
    for (int i = 0; i < 1000; ++i) {
        // Alternates between 20 and 21, so that each sample brings a change; a constant value
        // could pass even if unchanged samples were simply ignored.
        send(f.ecu, 0x20, std::uint8_t(20 + i % 2), std::uint64_t(i) * 1000);
        send(f.ecu, 0x21, 100, std::uint64_t(i) * 1000 + 1);
    }
    // The samples themselves paint nothing; the next tick (ours or the
    // shared timer's) paints once, and ticks without news paint nothing.
    EXPECT_EQ(grid->paintCount(), paints);
    // The samples only leave a mark that a repaint is due.
    EXPECT_TRUE(grid->repaintNeeded());
    grid->onTick();
    // A tick only asks for the repaint; the paint event comes later through the event loop, so the
    // test waits for the count to rise.
    EXPECT_TRUE(korr::testing::settleUntil([&] { return grid->paintCount() > paints; }));
    EXPECT_FALSE(grid->repaintNeeded());
    const int painted = grid->paintCount();
    // The two thousand dispatches have come together in one paint.
    EXPECT_EQ(painted, paints + 1);
    grid->onTick();
    korr::testing::settle(10);
    EXPECT_EQ(grid->paintCount(), painted);
    // Hard following selected the live site; the trail is there.
    EXPECT_EQ(only(MetaGrid2::Values), ModelIndex(1, 2));
    // Column 2, row 1: the trail's arguments are the other way round from the index above.
    EXPECT_GT(grid->trails().trailValue(2, 1), 0.0);
}

TEST(MetaGrid2Registration, TheWindowFactoryMakesItByName)
{
    registerMetaGrid2();
    // Registered twice on purpose: a second call must leave the factory working.
    registerMetaGrid2();
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "factory");
    wxWindow* made = WindowFactory::instance().create("MetaGrid2", frame);
    EXPECT_NE(dynamic_cast<MetaGrid2*>(made), nullptr);
    // An unknown name gives null and does not throw.
    EXPECT_EQ(WindowFactory::instance().create("NoSuchGrid", frame), nullptr);
    delete frame;
}

// ---- Screenshots ----

struct Shot
{
    const char* name;
    // The modes used in these tests: 1 solid, 2 state, 4 gradient, 5 state and gradient together.
    int colourMode;
    // 0 is the light theme and 1 the dark one.
    int theme;
    int scale;
    bool trails;
    // The defaults of the last two fields let the rows that do not deal with the axes leave them
    // out.
    bool stretchAxes = true;
    bool axisGradient = false;
};

TEST(MetaGrid2Screenshots, SixteenBySixteenMapInColourModes)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const Shot shots[] = {
        {"metagrid2_state_light_100", 2, 0, 100, false},
        {"metagrid2_gradient_light_100", 4, 0, 100, false},
        {"metagrid2_state_gradient_light_100", 5, 0, 100, false},
        {"metagrid2_trails_light_100", 4, 0, 100, true},
        {"metagrid2_gradient_dark_100", 4, 1, 100, false},
        {"metagrid2_state_gradient_dark_150", 5, 1, 150, false},
        {"metagrid2_trails_dark_150", 2, 1, 150, true},
        {"metagrid2_gradient_light_150", 4, 0, 150, false},
        {"metagrid2_fixed_axes_light_100", 4, 0, 100, false, false},
        {"metagrid2_fixed_axes_dark_150", 5, 1, 150, false, false},
        {"metagrid2_axis_gradient_light_100", 4, 0, 100, false, true, true},
        {"metagrid2_axis_gradient_dark_150", 2, 1, 150, false, true, true},
    };
    // A pale axis gradient, as the "Axis Gradient" property may give one.
    gui::wx::Gradient paleAxes;
    paleAxes.setTwoColours(0.5, gui::wx::SmartColour(wxColour(225, 232, 240)),
                           gui::wx::SmartColour(wxColour(150, 180, 220)));
    // Made outside the loop, because each grid is given its address and must not outlive it.
    gui::wx::SmartGradient axisGradient(paleAxes);
    // The program's images: the "3D" button's icon.
    const gui::wx::ProgramGraphicsScope images;
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.name);
        // In force before the frame is made, so that the grid picks up its colours and sizes under
        // them.
        korr::testing::ThemeScope theme(shot.theme);
        korr::testing::DisplayScale scale(shot.scale);
        // A new fixture for each picture, so no trail, selection or value is carried over from the
        // one before.
        MapFixture f;
        auto model = f.mapOf(16, 16, 0x3000, true);
        // A pattern that spreads values over 0 to 99 and states over 0 to 5. Cell (3, 5) gets (39
        // + 35) % 100 = 74 and state 8 % 6 = 2.
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c)
                model->setScaled(vellora::Var::ofDouble((r * 13 + c * 7) % 100),
                                 model->makeIndex(r, c), std::uint8_t((r + c) % 6));
        // One locked cell, so that its look is in the pictures as well. It is locked after the
        // values are written.
        model->setLocked(model->makeIndex(3, 3), true);
        wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "shot", wxPoint(0, 0),
                                     wxSize(900 * shot.scale / 100, 500 * shot.scale / 100));
        auto* grid = new MetaGrid2(frame);
        grid->setObjectModel(model.get());
        grid->setColourMode(shot.colourMode);
        grid->setStretchAxes(shot.stretchAxes);
        if (shot.axisGradient)
            grid->setAxisGradient(&axisGradient);
        frame->Show();
        grid->SetSize(frame->GetClientSize());
        grid->layoutNow();
        grid->trails().setTrailMode(shot.trails ? TrailMode::Enabled : TrailMode::Disabled);
        // Trails that end, with a set time, so the older part of the walk can look different from
        // the newest.
        grid->trails().setInfinite(false);
        grid->trails().setTrailTime(4.0);
        // The operating point walks across the map and stops between sites.
        std::uint64_t t = 0;
        // Eleven samples per axis: X goes from 3 to 13, while Y falls by one on every second step,
        // from 9 to 9 - 10 / 2 = 4. The time moves on by the same amount at each step.
        for (int step = 0; step <= 10; ++step) {
            t += 200000;
            send(f.ecu, 0x20, std::uint8_t(3 + step), t);
            send(f.ecu, 0x21, std::uint8_t(9 - step / 2), t + 1);
        }
        // Rows 6 and 7, columns 5 to 8: a block of eight selected cells in the picture.
        grid->selection().selectRange(ModelIndex(6, 5), ModelIndex(7, 8));
        grid->selection().updateWeights();
        korr::testing::settle();
        const wxSize size = grid->GetClientSize();
        wxBitmap bitmap(size);
        {
            // Drawn straight into memory, so the picture does not depend on what the screen shows.
            // The block ends the device context and releases the bitmap before it is converted.
            wxMemoryDC dc(bitmap);
            grid->draw(dc);
        }
        const auto path = korr::testing::screenshotPath(std::string(shot.name) + ".png");
        EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(path.string(), wxBITMAP_TYPE_PNG));
        // Deleted before the pass ends, while the model and the fixture that the grid uses still
        // exist.
        delete frame;
    }
}

// Counts the values-selection changes the grid reports.
struct CountingListener : IGridSelectionListener
{
    void gridSelectionChanged(MetaGrid2&) override { ++changes; }
    int changes = 0;
};

TEST_F(GridFixture, TheSelectionListenerIsToldOncePerChange)
{
    CountingListener listener;
    // The grid keeps only a pointer to this local object and outlives it, which is why it is set
    // back to null before the test ends.
    grid->setSelectionListener(&listener);
    int signalled = 0;
    grid->selectionChanged.connect([&] { ++signalled; });
    key(WXK_DOWN);
    key(WXK_RIGHT, S);
    // Two keys, two calls: extending the selection to a second cell counts as one change, not one
    // per cell.
    EXPECT_EQ(listener.changes, 2);
    EXPECT_EQ(signalled, 2);
    grid->setSelectionListener(nullptr);
    key(WXK_RIGHT);
    // The last key did move the selection, but with the listener removed its count stays at 2.
    EXPECT_EQ(listener.changes, 2);
}

TEST_F(GridFixture, AnAxisCellEditsItsBreakpointThroughTheAxisModel)
{
    // The X axis of a map whose breakpoints are the table's cells.
    const ModelCreatorHook::Scope creator{makeMetaObjectModel};
    ModelManager manager(f.session);
    // The session hands out the axis object's model through this manager. The manager is a local,
    // so the pointer is cleared at the end of the test.
    f.session.manager = &manager;
    vellora::Map* map = f.vdf.createMap();
    map->setDataType(11);
    map->setAddress(0x600, 1);
    map->axisObject(0).setKind(vellora::Axis::kCodeIndirect);
    // With this kind of axis the index names the object that holds the breakpoints, here the
    // fixture's table.
    map->axisObject(0).setChannelIndex(f.table->vdfIndex());
    map->axisObject(0).setCount(4);
    // The Y axis gets fixed breakpoints instead, as the counterpart that cannot be edited.
    MapFixture::axis(map->axisObject(1), {0, 100, 200}, f.yChannel);
    auto model = std::make_unique<MetaObjectModel>(map, &f.session);
    for (int i = 0; i < 4; ++i)
        f.tableModel->setScaled(vellora::Var::ofDouble(10.0 * i), f.tableModel->makeIndex(0, i), 2);
    grid->setObjectModel(model.get());
    grid->layoutNow();
    // Column 2 shows 10 * 2 = 20 from the table, so the text comes from the axis object and not
    // from the map.
    EXPECT_EQ(grid->cellText(MetaGrid2::XAxis, 0, 2, nullptr), String("20"));
    ModelIndex index;
    // Also fills in the index of the breakpoint within the table's model. It is kept to compare
    // with the transposed grid further down.
    ASSERT_NE(grid->axisCellModel(0, 2, index), nullptr);

    // Typed into the breakpoint's editor and accepted: one undo step.
    const int steps = f.history.rowCount();
    ASSERT_TRUE(grid->createEditor(MetaGrid2::XAxis, 0, 2));
    auto* edit = dynamic_cast<gui::wx::TextEdit*>(grid->editor());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(String(edit->GetValue()), String("20"));
    edit->ChangeValue("25");
    // The argument says whether the edit was cancelled: false writes the text, true drops it.
    grid->editorFinished(false);
    EXPECT_EQ(grid->editor(), nullptr);
    // The value is read from the table's own model, which shows that the edit went there.
    EXPECT_EQ(f.tableModel->getScaled(f.tableModel->makeIndex(0, 2), nullptr).toDouble(), 25.0);
    EXPECT_EQ(f.history.rowCount(), steps + 1);
    EXPECT_EQ(grid->cellText(MetaGrid2::XAxis, 0, 2, nullptr), String("25"));
    // Cancelled: nothing is written.
    ASSERT_TRUE(grid->createEditor(MetaGrid2::XAxis, 0, 1));
    dynamic_cast<gui::wx::TextEdit*>(grid->editor())->ChangeValue("99");
    grid->editorFinished(true);
    EXPECT_EQ(f.tableModel->getScaled(f.tableModel->makeIndex(0, 1), nullptr).toDouble(), 10.0);
    EXPECT_EQ(f.history.rowCount(), steps + 1);
    // A double click on a breakpoint opens its editor.
    grid->pressAt(centreOf(MetaGrid2::Values, 1, 1), 0);
    grid->releaseAt(centreOf(MetaGrid2::Values, 1, 1));
    grid->pressAt(centreOf(MetaGrid2::XAxis, 0, 1), 0);
    grid->releaseAt(centreOf(MetaGrid2::XAxis, 0, 1));
    // The event carries nothing but its position, which is enough for the grid to find the
    // breakpoint.
    wxMouseEvent twice(wxEVT_LEFT_DCLICK);
    twice.SetPosition(centreOf(MetaGrid2::XAxis, 0, 1));
    grid->GetEventHandler()->ProcessEvent(twice);
    ASSERT_NE(dynamic_cast<gui::wx::TextEdit*>(grid->editor()), nullptr);
    EXPECT_EQ(String(dynamic_cast<gui::wx::TextEdit*>(grid->editor())->GetValue()), String("10"));
    grid->editorFinished(true);

    // The set-value pop-up on selected breakpoints writes them all at once.
    grid->clearSelection();
    // Only the first and the last breakpoint are selected, not the two between. The anchor and the
    // current cell are set by hand, since no key or click has done it.
    grid->selection(MetaGrid2::XAxis).select(ModelIndex(0, 0));
    grid->selection(MetaGrid2::XAxis).add(ModelIndex(0, 3));
    grid->selection(MetaGrid2::XAxis).setAnchorAndCurrent(ModelIndex(0, 0), ModelIndex(0, 3));
    wxWindow* window = nullptr;
    // The text that opens the pop-up is not changed afterwards, so 7 is the value that apply()
    // writes.
    ASSERT_TRUE(grid->startEdit("7", &window));
    auto* popup = dynamic_cast<SetValuePopupWindow*>(window);
    ASSERT_NE(popup, nullptr);
    // It names the first and the last breakpoint.
    EXPECT_NE(popup->description().find(L"From:"), String::npos);
    EXPECT_NE(popup->description().find(L": 0\n"), String::npos);
    // The selected breakpoints are 0 and 30 at this point; column 2 has been changed to 25 but is
    // not selected.
    EXPECT_NE(popup->description().find(L": 30"), String::npos);
    popup->apply();
    EXPECT_EQ(f.tableModel->getScaled(f.tableModel->makeIndex(0, 0), nullptr).toDouble(), 7.0);
    EXPECT_EQ(f.tableModel->getScaled(f.tableModel->makeIndex(0, 3), nullptr).toDouble(), 7.0);
    // Two breakpoints were written as one step: the second entry since the count was taken, after
    // the 25.
    EXPECT_EQ(f.history.rowCount(), steps + 2);
    popup->Destroy();
    // On a transposed grid the same breakpoint is the Y axis's.
    grid->setOrientation(1);
    grid->layoutNow();
    ModelIndex swapped;
    // With rows and columns swapped, the map's X axis is drawn as the grid's axis 1, and position
    // 2 still leads to the same table cell.
    EXPECT_NE(grid->axisCellModel(1, 2, swapped), nullptr);
    EXPECT_EQ(swapped, index);
    // The fixed breakpoints of the other axis are not edited.
    EXPECT_FALSE(grid->createEditor(MetaGrid2::XAxis, 0, 1));
    // The model and the manager are locals and go before the fixture does, so the grid and the
    // session let go of them first.
    grid->setObjectModel(nullptr);
    f.session.manager = nullptr;
}

// The value cells in each colour mode: "Solid" one plain colour, "State"
// the colour of each cell's state, the gradient modes the value's colour.
TEST_F(GridFixture, ValueCellsFollowTheColourMode)
{
    // Away from the selected first site.
    f.mapModel->setScaled(vellora::Var::ofDouble(10.0), f.mapModel->makeIndex(2, 1), 0);
    // The three cells differ in one thing at a time: (2, 1) and (2, 2) share the state but hold 10
    // and 90, while (2, 2) and (1, 2) both hold 90 in different states.
    f.mapModel->setScaled(vellora::Var::ofDouble(90.0), f.mapModel->makeIndex(2, 2), 0);
    f.mapModel->setScaled(vellora::Var::ofDouble(90.0), f.mapModel->makeIndex(1, 2), 2);
    // Draws the grid in the given mode and returns the background colours of the three cells in
    // that order, as text so that a failed comparison can be read.
    const auto shown = [&](int mode) {
        grid->setColourMode(mode);
        grid->layoutNow();
        wxBitmap bitmap(grid->GetClientSize());
        {
            wxMemoryDC dc(bitmap);
            grid->draw(dc);
        }
        const wxImage image = bitmap.ConvertToImage();
        std::vector<std::string> out;
        for (const auto& [row, column] : {std::pair{2, 1}, {2, 2}, {1, 2}}) {
            // Two pixels in from the cell's corner, past the border and clear of the number in the
            // middle.
            const GridRect r = grid->geometry(MetaGrid2::Values).cellRect(row, column);
            out.push_back(wxColour(image.GetRed(r.x + 2, r.y + 2), image.GetGreen(r.x + 2, r.y + 2),
                                   image.GetBlue(r.x + 2, r.y + 2))
                              .GetAsString(wxC2S_HTML_SYNTAX)
                              .ToStdString());
        }
        return out;
    };
    const std::vector<std::string> solid = shown(1);
    EXPECT_EQ(solid[0], solid[1]) << "values do not colour a solid grid";
    EXPECT_EQ(solid[1], solid[2]) << "nor do states";
    const std::vector<std::string> state = shown(2);
    EXPECT_EQ(state[0], state[1]) << "one state, one colour";
    EXPECT_NE(state[1], state[2]) << "another state, another colour";
    const std::vector<std::string> gradient = shown(4);
    EXPECT_NE(gradient[0], gradient[1]) << "the values' colours";
    // The same value in another state: this mode looks only at the value.
    EXPECT_EQ(gradient[1], gradient[2]);
}

TEST_F(GridFixture, TheAxisGradientColoursTheBreakpointsAndChangesRepaint)
{
    // Red to blue over the breakpoints 0 ... 30 of the X axis.
    gui::wx::Gradient redToBlue;
    redToBlue.setTwoColours(0.5, gui::wx::SmartColour(wxColour(255, 0, 0)),
                            gui::wx::SmartColour(wxColour(0, 0, 255)));
    // Brings the grid to rest: the tick asks for the pending paint, and the wait ends when none is
    // due any more.
    const auto paint = [&] {
        grid->onTick();
        korr::testing::settleUntil([&] { return !grid->repaintNeeded(); });
    };
    paint();
    // Must be false first, or the true after the gradient is set would prove nothing.
    EXPECT_FALSE(grid->repaintNeeded());
    gui::wx::SmartGradient axes(redToBlue);
    grid->setAxisGradient(&axes);
    EXPECT_TRUE(grid->repaintNeeded());
    paint();
    grid->layoutNow();
    wxBitmap bitmap(grid->GetClientSize());
    {
        wxMemoryDC dc(bitmap);
        // Reads the colours from a picture drawn here, as pixels on the screen may be covered or
        // out of date.
        grid->draw(dc);
    }
    const wxImage image = bitmap.ConvertToImage();
    const auto pixel = [&](MetaGrid2::Area area, int row, int column) {
        const GridRect r = grid->geometry(area).cellRect(row, column);
        // Off the centre, clear of the text.
        const int x = r.x + 2;
        const int y = r.y + 2;
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    };
    // The lowest and the highest breakpoint take exactly the end colours of the gradient.
    EXPECT_EQ(pixel(MetaGrid2::XAxis, 0, 0), wxColour(255, 0, 0));
    EXPECT_EQ(pixel(MetaGrid2::XAxis, 0, 3), wxColour(0, 0, 255));
    const wxColour middle = pixel(MetaGrid2::XAxis, 0, 1);
    // Breakpoint 1 lies between the ends, so it must hold some of both colours. The exact mix is
    // left open.
    EXPECT_GT(middle.Red(), 0);
    EXPECT_GT(middle.Blue(), 0);
    // Back to none: the axes show the axis background again, and a change
    // of the followed gradient repaints.
    grid->setAxisGradient(nullptr);
    axes.setGradient(gui::wx::Gradient());
    // The same gradient object now serves the values, after the axes have let go of it.
    grid->setValueGradient(&axes);
    paint();
    EXPECT_FALSE(grid->repaintNeeded());
    // The gradient object is changed here, not the grid, so the grid must be listening to the
    // gradient it was given.
    axes.setGradient(redToBlue);
    EXPECT_TRUE(grid->repaintNeeded());
    // A refresh of the view repaints too.
    paint();
    grid->refreshView();
    EXPECT_TRUE(grid->repaintNeeded());
}

} // namespace meta_grid2_test
