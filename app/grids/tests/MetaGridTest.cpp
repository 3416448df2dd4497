// The calibration grid on the toolkit's model grid and its axis headers,
// on real object models: cell sizes by the widest value, the plain colour
// mode, headers kept and their thickness archived across switching them off,
// the header texts and parts by axis, scrolling both ways without echo and a
// header outliving its window.
#include "app/grids/MetaGrid.h"

#include "app/calmodel/MetaObjectModelProxy.h"
#include "app/calmodel/ModelKindRegistry.h"
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/testsupport/MapFixture.h"
#include "app/grids/AxisHeader.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/ui/ColourGroups.h"
#include "core/foundation/ui/ColourScheme.h"
#include "ecu/objects/Axis.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Table.h"
#include "ecu/transactions/Ecu.h"
#include "gui/controls/ComboBox.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/GridViewport.h"
#include "gui/grids/axes/GridAxis.h"
#include "gui/widgets/RotatedLabel.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/WindowFactory.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/settings.h>

using namespace korr;

namespace meta_grid_test {

namespace gw = korr::gui::wx;
using editors_test::MapFixture;

// Each test gets a live session, a model manager and a shown frame holding one grid. The order of
// the members matters: they are constructed from top to bottom and destroyed in reverse, so the
// graphics scope and the creator hook outlive the models and the manager.
struct MetaGridFixture : ::testing::Test
{
    gw::ProgramGraphicsScope graphics;
    // Declared before f and manager, so the hook is already installed while both are constructed
    // and is still there while they are destroyed.
    const ModelCreatorHook::Scope creator{makeMetaObjectModel};
    MapFixture f;
    std::unique_ptr<ModelManager> manager;
    // Raw pointers, because wxWidgets owns the windows: the grid is a child of the frame and goes
    // with it. Deleting the grid here as well would free it twice.
    wxFrame* frame = nullptr;
    MetaGrid* grid = nullptr;

    MetaGridFixture()
    {
        manager = std::make_unique<ModelManager>(f.session);
        // The session learns of the manager before the grid exists, so whatever the grid asks of
        // the session while it is built or filled finds one.
        f.session.manager = manager.get();
        frame = new wxFrame(nullptr, wxID_ANY, "grid", wxPoint(20, 20), wxSize(420, 260));
        grid = new MetaGrid(frame);
        frame->Show();
        // Sized by hand, so that the later layouts do not depend on a size event having arrived.
        grid->SetSize(frame->GetClientSize());
    }
    // The body runs before any member is destroyed. The windows therefore go while their models
    // and the manager are still alive, and calls still queued by the closing windows run before
    // those objects disappear.
    ~MetaGridFixture() override
    {
        delete frame;
        korr::testing::runPendingCalls();
    }
    // Binds the model and brings the grid to rest: the layout is forced at once, then queued calls
    // are run, so a test can read sizes and headers straight afterwards. Pointers to headers
    // should be fetched after this call, not before it.
    void show(IMetaObjectModel* model)
    {
        grid->setObjectModel(model);
        grid->layoutNow();
        korr::testing::runPendingCalls();
    }
    // Measures with the font the grid has at the moment of the call, so the same text gives
    // another width once the font size has been fitted.
    int textWidth(const char* text)
    {
        wxClientDC dc(grid);
        dc.SetFont(grid->GetFont());
        return dc.GetTextExtent(text).x;
    }
};

TEST_F(MetaGridFixture, ColumnsTakeTheWidestOfTheLimitsAndEightEightEight)
{
    // 8-bit cells: "255" and "0" are no wider than "888".
    show(f.mapModel.get());
    // The cell size is the bare text width, while a column's width includes one more pixel for the
    // gap between cells. This is why the two checks differ by 1.
    EXPECT_EQ(grid->cellSize().x, textWidth("888"));
    EXPECT_EQ(grid->columnWidth(0), textWidth("888") + 1);
    EXPECT_EQ(grid->columnCount(), 4);
    EXPECT_EQ(grid->rowCount(), 3);

    // A maximum of 25500: every column widens to it.
    auto wide = f.mapOf(4, 3, 0x500);
    // The cells hold at most 255, so a scale of 100 gives 255 x 100 = 25500. The scale is set
    // before the model is shown, so the first measurement already uses it.
    dynamic_cast<vellora::Map*>(wide->getObject())->setScale(vellora::Var::ofDouble(100.0));
    show(wide.get());
    // Formatted by the grid's own proxy, so the text measured here has the same digits and
    // decimals as the one the grid shows.
    const String maximum =
        grid->proxy()->formatScaled(vellora::Var::ofDouble(grid->proxy()->getMaximum()));
    // Guards the next check: were the maximum no wider than "888", the column would have the right
    // width without having been widened.
    ASSERT_GT(textWidth(maximum.toUtf8().c_str()), textWidth("888"));
    EXPECT_EQ(grid->cellSize().x, textWidth(maximum.toUtf8().c_str()));
    for (int c = 0; c < grid->columnCount(); ++c)
        EXPECT_EQ(grid->columnWidth(c), grid->cellSize().x + 1);

    // With auto font size, a given cell takes the largest text that fits.
    const double before = grid->GetFont().GetFractionalPointSize();
    // The fit needs a fixed cell to fill, so both overrides are set before the layout. With 120 x
    // 60 pixels to fill, the font has to grow past its starting size.
    grid->setAutoFontSize(true);
    grid->setCellWidthOverride(120);
    grid->setCellHeightOverride(60);
    grid->layoutNow();
    EXPECT_GT(grid->GetFont().GetFractionalPointSize(), before);
    // Measured in the enlarged font, because textWidth reads the grid's current one. The widest
    // value still has to fit the 120 pixels given.
    EXPECT_LE(textWidth(maximum.toUtf8().c_str()), 120);
    // Fitting is switched off and the old size put back, so that the checks below test the widths
    // alone and not a font fitted to them.
    grid->setAutoFontSize(false);
    grid->setFontSize(before);
    grid->setCellHeightOverride(-1);
    grid->layoutNow();

    // An override replaces the measurement, a maximum caps it.
    grid->setCellWidthOverride(50);
    grid->layoutNow();
    EXPECT_EQ(grid->cellSize().x, 50);
    // The override of 50 is still set; the maximum is applied after it, so the result is min(50,
    // 40) = 40.
    grid->setMaxCellWidth(40);
    grid->layoutNow();
    EXPECT_EQ(grid->cellSize().x, 40);
}

// Plays one single-byte sample into the unit's data listeners, as if it had been received. The
// 64-bit time is passed as its low and high halves, so 1000 becomes 1000 and 0. The listeners get
// a pointer to the parameter, which is valid only during the call. Tests pass rising times for
// successive samples.
void send(vellora::Ecu& ecu, std::uint32_t address, std::uint8_t value, std::uint64_t time)
{
    ecu.commsApi().dataListeners().dispatch({address, 1, 0}, &value, std::uint32_t(time),
                                            std::uint32_t(time >> 32));
}

TEST_F(MetaGridFixture, ThePositionBoxFollowsTheOperatingPoint)
{
    show(f.mapModel.get());
    // On the site (X 20, Y 100): its cell.
    send(f.ecu, 0x20, 20, 1000);
    // The operating point has two coordinates, each from its own address, so both samples are sent
    // before the box is asked for.
    send(f.ecu, 0x21, 100, 1001);
    ASSERT_TRUE(grid->positionBoxRect().has_value());
    // The proxy may show the rows in another order than the model stores them, so the displayed
    // row of the source site is looked up instead of being assumed.
    const int row = grid->proxy()->mapAxisFromSource(1, 1).second;
    const wxRect cell = grid->cellRect(row, 2);
    // The cell grown by one pixel, its top one lower.
    EXPECT_EQ(*grid->positionBoxRect(),
              wxRect(cell.x - 1, cell.y, cell.width + 2, cell.height + 1));
    // A quarter of the way to the next X breakpoint (22.5 of 20 ... 30).
    send(f.ecu, 0x20, 22, 2000);
    // Only X has changed. The bounds leave room for rounding: the box must have moved right, but
    // by less than half a cell, and its top must stay where it was.
    const wxRect moved = *grid->positionBoxRect();
    EXPECT_GT(moved.x, cell.x - 1);
    EXPECT_LT(moved.x, cell.x + cell.width / 2);
    EXPECT_EQ(moved.y, cell.y);
    // X inverted: the box moves the other way from the mirrored cell.
    grid->setOrientation(2);
    // Both coordinates are sent again after the change of orientation, so the box rests on samples
    // received with X inverted.
    send(f.ecu, 0x20, 22, 3000);
    send(f.ecu, 0x21, 100, 3001);
    // With four columns, source column 2 is shown at 4 - 1 - 2 = 1, which is why the mirrored cell
    // is taken from column 1.
    const wxRect mirrored = grid->cellRect(row, 1);
    const wxRect inverted = *grid->positionBoxRect();
    EXPECT_LT(inverted.x, mirrored.x);
}

// The map has 4 columns and 3 rows, so one cell widens to 4 cells as a row, to 3 as a column and
// to 12 for the whole grid.
TEST_F(MetaGridFixture, SelectionCommandsAndPagesWorkOnTheGridsOwnSelection)
{
    show(f.mapModel.get());
    grid->setSelection(ModelSelection(grid->makeCellIndex(1, 2)));
    grid->selectRows();
    EXPECT_EQ(grid->selection().count(), 4u);
    // Back to a single cell, because the row selected above touches all four columns.
    grid->setSelection(ModelSelection(grid->makeCellIndex(1, 2)));
    grid->selectColumns();
    EXPECT_EQ(grid->selection().count(), 3u);
    grid->selectAllCells();
    EXPECT_EQ(grid->selection().count(), 12u);

    // Interpolating a row is one undo step.
    f.mapModel->setScaled(vellora::Var::ofDouble(0.0), f.mapModel->makeIndex(0, 0), 2);
    // The ends of the row are set to 0 and 30. Over four sites the interpolation then steps by 30
    // / 3 = 10, which gives 0, 10, 20, 30.
    f.mapModel->setScaled(vellora::Var::ofDouble(30.0), f.mapModel->makeIndex(0, 3), 2);
    grid->setSelection(ModelSelection(grid->makeCellIndex(0, 0)));
    grid->selectRows();
    const ModelIndex inner = grid->proxy()->mapToSource(grid->proxy()->makeIndex(0, 1));
    // Counted after the two writes above, so that only the interpolation can add to it. Two sites
    // change, yet a single undo has to take both back.
    const int steps = f.history.rowCount();
    grid->interpolateSelection(0);
    EXPECT_EQ(f.history.rowCount(), steps + 1);
    const double v = f.mapModel->getScaled(inner, nullptr).toDouble();
    // The site beside the first shown column holds 10, or 20 if the columns run against the
    // model's order. Either is a correct interpolation.
    EXPECT_TRUE(v == 10.0 || v == 20.0) << v;

    // Page down moves by one visible page.
    auto big = f.mapOf(64, 64, 0x2000, true);
    show(big.get());
    // Far too small for 64 rows, so there is more than one page to scroll.
    grid->SetSize(wxSize(300, 200));
    korr::testing::runPendingCalls();
    const int page = grid->viewport()->GetClientSize().y;
    // The event is handed to the grid directly and handled before ProcessWindowEvent returns, so
    // the new view position can be read at once.
    wxScrollWinEvent down(wxEVT_SCROLLWIN_PAGEDOWN, 0, wxVERTICAL);
    grid->ProcessWindowEvent(down);
    // One row height of tolerance allows the view to stop at a row's edge instead of at the exact
    // page height.
    EXPECT_NEAR(grid->viewStart().y, page, grid->rowAxis().cellSize(0));
    wxScrollWinEvent up(wxEVT_SCROLLWIN_PAGEUP, 0, wxVERTICAL);
    grid->ProcessWindowEvent(up);
    EXPECT_EQ(grid->viewStart().y, 0);
}

// The arrow keys move inside the grid until its edge; a further step hands the selection to the
// neighbouring header at the same column or row. The dispatcher returns true when a key was used,
// which the test requires before it looks at any selection.
TEST_F(MetaGridFixture, KeysMoveTheCellAndCrossIntoTheHeaders)
{
    show(f.mapModel.get());
    grid->setSelection(ModelSelection(grid->makeCellIndex(0, 1)));
    ASSERT_TRUE(grid->keyDispatcher().dispatch(WXK_RIGHT, 0, 0, false));
    ASSERT_EQ(grid->selection().count(), 1);
    EXPECT_EQ(grid->selection().at(0).column(), 2);
    // Up from the top row: the X header's breakpoint of the same column.
    MetaGrid* xGrid = grid->xHeader()->headerWindow()->axisGrid();
    // The selection is still in row 0 from the step before, so there is no row above and the key
    // has to leave the grid.
    ASSERT_TRUE(grid->keyDispatcher().dispatch(WXK_UP, 0, 0, false));
    ASSERT_EQ(xGrid->selection().count(), 1);
    EXPECT_EQ(xGrid->selection().at(0).column(), 2);
    // Left from the first column: the Y header's breakpoint of that row.
    grid->setSelection(ModelSelection(grid->makeCellIndex(1, 0)));
    MetaGrid* yGrid = grid->yHeader()->headerWindow()->axisGrid();
    ASSERT_TRUE(grid->keyDispatcher().dispatch(WXK_LEFT, 0, 0, false));
    ASSERT_EQ(yGrid->selection().count(), 1);
    EXPECT_EQ(yGrid->selection().at(0).row(), 1);
    // A step changes the selected value as one undo step.
    grid->setSelection(ModelSelection(grid->makeCellIndex(1, 1)));
    // The value is read and written through the model, so the displayed cell is first translated
    // into the model's own index.
    const ModelIndex site = grid->proxy()->mapToSource(grid->proxy()->makeIndex(1, 1));
    const double before = f.mapModel->getScaled(site, nullptr).toDouble();
    const int steps = f.history.rowCount();
    // One step up adds exactly 1.0 here. It goes through the undo history like any other edit, so
    // it must leave one entry.
    EXPECT_TRUE(grid->keys().stepValue(1, 0, false));
    EXPECT_EQ(f.mapModel->getScaled(site, nullptr).toDouble(), before + 1.0);
    EXPECT_EQ(f.history.rowCount(), steps + 1);
}

// Opens the in-place editor over the last cell of the 3 x 4 map, types into it and commits with
// Enter. The value has to arrive in the model at the site that the shown cell stands for.
TEST_F(MetaGridFixture, TheCellEditWritesTheTypedValueAsOneUndoStep)
{
    show(f.mapModel.get());
    const ModelIndex shown = grid->proxy()->makeIndex(2, 3);
    wxWindow* editor =
        grid->createEditor(grid, *grid->proxy(), shown, gui::wx::ModelEditorStyle{}, grid);
    auto* edit = dynamic_cast<CellEdit*>(editor);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetName(), wxString("CellEdit"));
    // ChangeValue replaces the text without sending a text event, so nothing but the Enter below
    // can cause the write.
    edit->edit()->ChangeValue("42");
    const int steps = f.history.rowCount();
    // The Enter key is imitated by its command event. It carries the control's id and the control
    // itself, as a real one would, so that handlers bound by either receive it.
    wxCommandEvent enter(wxEVT_TEXT_ENTER, edit->edit()->GetId());
    enter.SetEventObject(edit->edit());
    edit->edit()->ProcessWindowEvent(enter);
    const ModelIndex site = grid->proxy()->mapToSource(shown);
    EXPECT_EQ(f.mapModel->getScaled(site, nullptr).toDouble(), 42.0);
    EXPECT_EQ(f.history.rowCount(), steps + 1);
    // The editor belongs to whoever asked for it, here the test. It is removed together with its
    // queued calls while the model is still bound to the grid.
    editor->Destroy();
    korr::testing::runPendingCalls();
}

// The kind of editor depends on the object: an enumeration gives a drop-down with its entries, and
// a read-only object gives none at all. Callers of createEditor must therefore expect a null
// pointer.
TEST_F(MetaGridFixture, AnEnumeratedObjectGetsTheDropDownAndAReadOnlyOneNoEditor)
{
    vellora::Enumeration* modes = f.vdf.createEnumeration();
    modes->setName("Modes");
    modes->addEntry("Off", vellora::Var::ofUInt32(0));
    modes->addEntry("Idle", vellora::Var::ofUInt32(1));
    modes->addEntry("Boost", vellora::Var::ofUInt32(2));
    auto model = f.mapOf(3, 2, 0x800);
    auto* map = dynamic_cast<vellora::Map*>(model->getObject());
    // The map refers to the enumeration by its index, not by pointer. The link is made before the
    // model is shown, so the grid sees an enumerated object from the start.
    map->setEnumeration(modes->vdfIndex());
    show(model.get());
    const ModelIndex shown = grid->proxy()->makeIndex(1, 2);
    wxWindow* editor =
        grid->createEditor(grid, *grid->proxy(), shown, gui::wx::ModelEditorStyle{}, grid);
    auto* combo = dynamic_cast<gui::wx::ComboBox*>(editor);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 3);
    // A choice writes the entry's value as one undo step.
    const int steps = f.history.rowCount();
    // Position 2 is the entry "Boost", whose value is also 2. The pending calls are run before the
    // model is read, so that a write put off until later has landed.
    combo->setSelection(2);
    korr::testing::runPendingCalls();
    const ModelIndex site = grid->proxy()->mapToSource(shown);
    EXPECT_EQ(model->getScaled(site, nullptr).toDouble(), 2.0);
    EXPECT_EQ(f.history.rowCount(), steps + 1);

    // The flag is set on an object that is already shown, so createEditor has to ask the object at
    // each call and cannot rely on what it found before.
    map->setFlag(vellora::EcuObject::kReadOnly, true);
    EXPECT_EQ(grid->createEditor(grid, *grid->proxy(), shown, gui::wx::ModelEditorStyle{}, grid),
              nullptr);
}

TEST_F(MetaGridFixture, ColourModeOneIsThePlainBackground)
{
    show(f.mapModel.get());
    // Raises one site well above the others, so that the gradient mode has a range to colour and
    // cannot coincide with the background by chance.
    f.mapModel->setScaled(vellora::Var::ofDouble(200.0), f.mapModel->makeIndex(1, 1), 2);
    grid->setColourMode(1);
    const cell_painting::ModelGridCell plain = grid->cellInput(1, 1, false);
    EXPECT_EQ(plain.valueColour, plain.background);
    grid->setColourMode(4);
    const cell_painting::ModelGridCell gradient = grid->cellInput(1, 1, false);
    EXPECT_NE(gradient.valueColour, gradient.background);
    grid->setColourMode(3);
    // Mode 3 is compared with the background read in mode 1: it too leaves the cell's value
    // uncoloured.
    EXPECT_EQ(grid->cellInput(1, 1, false).valueColour, plain.background);
}

// The finished look of a cell as the renderer draws it.
cell_painting::ModelGridCellLook finished(MetaGrid& grid, int row, int column, bool selected,
                                          bool* bold = nullptr)
{
    // A look is made in two stages: first from the cell's input alone, then finishLook adapts it
    // in place to the grid's state, such as selection, contrast and enabling. Checking only the
    // first stage would miss those effects. The bold flag is handed out only when the caller asks
    // for it.
    cell_painting::ModelGridCellLook look =
        cell_painting::modelGridCellLook(grid.cellInput(row, column, selected));
    bool isBold = false;
    grid.finishLook(row, column, selected, look, isBold);
    if (bold)
        *bold = isBold;
    return look;
}

TEST_F(MetaGridFixture, SelectionContrastBoldAndTheDisabledWindowFinishTheCell)
{
    show(f.mapModel.get());
    grid->setColourMode(4);
    // Text contrast off: the grid's text colour (the line colour, black by
    // default); on: the contrasting colour of the fill.
    grid->setTextContrastMode(TextContrastMode::Disabled);
    const cell_painting::ModelGridCellLook plain = finished(*grid, 1, 1, false);
    EXPECT_EQ(plain.text, cell_painting::Colour::fromWxColour(
                              grid->themeColour(MetaGrid2::LineColour, *wxBLACK)));
    grid->setTextContrastMode(TextContrastMode::Auto);
    // The expected text colour is worked out from the earlier fill. This holds because the
    // contrast mode changes the text and leaves the fill as it was.
    EXPECT_EQ(finished(*grid, 1, 1, false).text, cell_painting::contrastingText(plain.cell));
    // Out of range from a layout: the default.
    grid->setTextContrastMode(TextContrastMode(7));
    // A number outside the enumeration is accepted by the cast, so the setter has to check it; 7
    // ends up as Default and is not stored as it stands.
    EXPECT_EQ(grid->textContrastMode(), TextContrastMode::Default);

    // A selected site weighs 1: its fill moves toward the selection colour.
    EXPECT_NE(finished(*grid, 1, 1, true).cell, plain.cell);
    // Disabled: half-way toward the disabled fill.
    grid->Enable(false);
    const cell_painting::ModelGridCellLook disabled = finished(*grid, 1, 1, false);
    // Only the fills are compared, because the text mode has changed since the plain look was
    // taken. The 0.5 means equal shares of the plain fill and the system's button face colour.
    EXPECT_EQ(disabled.cell,
              cell_painting::blend(plain.cell,
                                   cell_painting::Colour::fromWxColour(
                                       wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)),
                                   0.5));
    grid->Enable(true);

    // A cell with a status is bold while the preference is on.
    bool bold = true;
    // The flag starts as true, so a false afterwards proves that it was written and not merely
    // left alone.
    finished(*grid, 1, 1, false, &bold);
    EXPECT_FALSE(bold);
    f.mapModel->setScaled(vellora::Var::ofDouble(200.0), f.mapModel->makeIndex(1, 1), 2);
    // The write above went to the model's site (1, 1), which may be shown in another cell, so the
    // cell to look at is taken from the proxy.
    const ModelIndex changed = grid->proxy()->mapFromSource(f.mapModel->makeIndex(1, 1));
    finished(*grid, changed.row(), changed.column(), false, &bold);
    EXPECT_TRUE(bold);
    // The options are shared by the whole process. The preference is read whenever a look is
    // finished, so no new layout is needed, and it is switched back on below for the tests that
    // follow.
    UserSettings::instance().options().displayModifiedBold = false;
    finished(*grid, changed.row(), changed.column(), false, &bold);
    EXPECT_FALSE(bold);
    UserSettings::instance().options().displayModifiedBold = true;
}

// Registers three named colours, builds a grid on them and then changes them. The cells and the
// header's gauge have to show the new colours without a new layout.
TEST_F(MetaGridFixture, TheThemeColoursAreFollowed)
{
    gw::SmartColour solid(ColourRgba{200, 210, 220, 255});
    gw::SmartColour line(ColourRgba{90, 0, 0, 255});
    gw::SmartColour gaugeBackground(ColourRgba{0, 0, 120, 255});
    // The entries are remembered because the registry outlives this test, while the three colours
    // are local variables. Left registered, they would also recolour the grids of later tests.
    gw::ColourSourcePreference* entries[] = {
        gw::addPreferenceColour(solid, String("GridSolidBgColour")),
        gw::addPreferenceColour(line, String("GridLineColour")),
        gw::addPreferenceColour(gaugeBackground, String("GridAxisGaugeBackground"))};
    {
        // A second grid is needed, since the fixture's own was built before these colours were
        // registered.
        auto* themed = new MetaGrid(frame);
        // Mode 1 and the disabled contrast strip away all other colouring: the fill is then
        // exactly the solid colour and the text exactly the line colour, so both can be compared
        // directly.
        themed->setColourMode(1);
        themed->setTextContrastMode(TextContrastMode::Disabled);
        themed->setObjectModel(f.mapModel.get());
        themed->layoutNow();
        // Works the look out afresh at each call, so the same lambda shows the colours before and
        // after the change.
        const auto look = [&] { return finished(*themed, 0, 0, false); };
        EXPECT_EQ(look().cell, (cell_painting::Colour{200, 210, 220, 255}));
        EXPECT_EQ(look().text, (cell_painting::Colour{90, 0, 0, 255}));
        ASSERT_NE(themed->xHeader(), nullptr);
        EXPECT_EQ(themed->xHeader()->headerWindow()->gauge()->colour(),
                  (ColourRgba{0, 0, 120, 255}));
        // The user changes them: the cells and the header follow.
        solid.setColour(ColourRgba{10, 20, 30, 255});
        line.setColour(ColourRgba{0, 90, 0, 255});
        gaugeBackground.setColour(ColourRgba{0, 120, 0, 255});
        EXPECT_EQ(look().cell, (cell_painting::Colour{10, 20, 30, 255}));
        EXPECT_EQ(look().text, (cell_painting::Colour{0, 90, 0, 255}));
        EXPECT_EQ(themed->xHeader()->headerWindow()->gauge()->colour(),
                  (ColourRgba{0, 120, 0, 255}));
        // The grid goes before the colours are unregistered, so it never has to draw with entries
        // that have been removed.
        themed->Destroy();
        korr::testing::runPendingCalls();
    }
    for (gw::ColourSourcePreference* entry : entries)
        gw::ColourGroupPreferences::instance().remove(entry);
}

TEST_F(MetaGridFixture, HardAndSoftFollowingOfTheOperatingPoint)
{
    show(f.mapModel.get());
    // The samples X 20 and Y 100 stand for the model's row 1, column 2; the proxy turns this into
    // the cell shown for it.
    const ModelIndex live = grid->proxy()->mapFromSource(f.mapModel->makeIndex(1, 2));
    // Hard: the live site (X 20, Y 100) becomes the grid's selection.
    grid->setFollowMode(FollowMode::Hard);
    send(f.ecu, 0x20, 20, 1000);
    send(f.ecu, 0x21, 100, 1001);
    ASSERT_EQ(grid->selection().count(), 1);
    EXPECT_EQ(grid->selection().at(0), live);
    // The value -1 means that there is no live point: hard following moves the real selection and
    // leaves the soft one unused.
    EXPECT_EQ(grid->softSelection().liveX(), -1.0);

    // Soft: the grid's selection goes, weights spread around the live point.
    grid->setFollowMode(FollowMode::Soft);
    // The same position is sent again with later times, so that the soft weights come from samples
    // received in this mode.
    send(f.ecu, 0x20, 20, 2000);
    send(f.ecu, 0x21, 100, 2001);
    EXPECT_TRUE(grid->selection().isEmpty());
    EXPECT_GT(grid->softSelection().weight(live.row(), live.column()), 0.0f);
    // Taken while the weights are in force. Switching the mode off clears them, and the same cell
    // must then have another fill.
    const cell_painting::ModelGridCellLook softLook =
        finished(*grid, live.row(), live.column(), false);
    grid->setFollowMode(FollowMode::Off);
    EXPECT_NE(softLook.cell, finished(*grid, live.row(), live.column(), false).cell);
    EXPECT_EQ(grid->softSelection().weight(live.row(), live.column()), 0.0f);
    // Off: samples move nothing.
    send(f.ecu, 0x20, 30, 3000);
    EXPECT_TRUE(grid->selection().isEmpty());
    // Out of range from a layout: off.
    grid->setFollowMode(FollowMode(9));
    EXPECT_EQ(grid->followMode(), FollowMode::Off);
}

// Switching the axes off destroys the header windows, but the grid keeps their thickness for when
// they return. The same numbers travel through the archive to another grid.
TEST_F(MetaGridFixture, HeadersComeAndGoWithTheStyleAndKeepTheirThickness)
{
    show(f.mapModel.get());
    ASSERT_NE(grid->xHeader(), nullptr);
    ASSERT_NE(grid->yHeader(), nullptr);
    AxisHeaderWindow* x = grid->xHeader()->headerWindow();
    AxisHeaderWindow* y = grid->yHeader()->headerWindow();
    EXPECT_EQ(x->GetName(), wxString("X Axis"));
    EXPECT_EQ(y->GetName(), wxString("Y Axis"));
    EXPECT_EQ(grid->xHeader()->side(), wxHORIZONTAL);
    EXPECT_EQ(grid->yHeader()->side(), wxVERTICAL);
    EXPECT_EQ(grid->xHeader()->count(), 4);
    EXPECT_EQ(grid->yHeader()->count(), 3);
    // The header's cells follow the grid's.
    EXPECT_EQ(x->axisGrid()->columnWidth(0), grid->columnWidth(0));

    x->setThickness(23);
    y->setThickness(41);
    EXPECT_EQ(x->thickness(), 23);
    EXPECT_EQ(y->thickness(), 41);

    // Style 0 shows no axes. From here on the pointers x and y must not be used, because the
    // headers they came from are gone; the later checks fetch the new ones.
    grid->setGridStyle(0);
    EXPECT_EQ(grid->xHeader(), nullptr);
    EXPECT_EQ(grid->yHeader(), nullptr);
    // Index 0 is the X header and 1 the Y header. Two different numbers are used, so that a mix-up
    // of the axes would be noticed.
    EXPECT_EQ(grid->headerThickness(0), 23);
    EXPECT_EQ(grid->headerThickness(1), 41);

    grid->setGridStyle(cell_painting::GridStyleDisplayAxes);
    ASSERT_NE(grid->xHeader(), nullptr);
    EXPECT_EQ(grid->xHeader()->headerWindow()->thickness(), 23);
    EXPECT_EQ(grid->yHeader()->headerWindow()->thickness(), 41);

    // Archived as "size" and applied to a grid read from it.
    ArchiveXml out(ArchiveWrite);
    {
        // The element is closed when this object leaves the inner scope. That has to happen before
        // the text is written, or the root would still be open.
        ArchiveElement root(L"grid", out);
        grid->serialize(out);
    }
    String text;
    out.writeToString(text, false);
    EXPECT_NE(text.find(String("MetaGridStyleDisplayAxes")), String::npos);
    EXPECT_NE(text.find(String("<size>23</size>")), String::npos) << text.toUtf8();
    EXPECT_NE(text.find(String("<size>41</size>")), String::npos);

    auto* loaded = new MetaGrid(frame);
    loaded->setObjectModel(f.mapModel.get());
    ArchiveXml in(ArchiveRead);
    in.readFromString(text);
    {
        ArchiveElement root(L"grid", in);
        // The same serialize call reads or writes, depending on how the archive was opened. The
        // element must have the name it was written with for the contents to be found.
        loaded->serialize(in);
    }
    ASSERT_NE(loaded->xHeader(), nullptr);
    EXPECT_EQ(loaded->xHeader()->headerWindow()->thickness(), 23);
    EXPECT_EQ(loaded->yHeader()->headerWindow()->thickness(), 41);
}

// Each header contains a grid of its own, whose settings are archived inside the header's element.
// Reading them back must not cost that grid the axis it shows, and an archive without these
// settings must still load.
TEST_F(MetaGridFixture, HeaderGridSettingsAreArchivedInsideTheHeader)
{
    namespace cp = cell_painting;
    show(f.mapModel.get());
    ASSERT_NE(grid->xHeader(), nullptr);
    ASSERT_NE(grid->yHeader(), nullptr);
    MetaGrid* xGrid = grid->xHeader()->headerWindow()->axisGrid();
    MetaGrid* yGrid = grid->yHeader()->headerWindow()->axisGrid();
    xGrid->setGridStyle(cp::GridStyleGradient);
    // The two header grids get different styles, so that swapping them on the way through the
    // archive would show.
    yGrid->setGridStyle(cp::GridStyleGradient | cp::GridStyleAutoSize);

    const auto save = [](MetaGrid* from) {
        ArchiveXml out(ArchiveWrite);
        {
            ArchiveElement root(L"grid", out);
            from->serialize(out);
        }
        String text;
        out.writeToString(text, false);
        return text;
    };
    const auto load = [&](const String& text) {
        auto* loaded = new MetaGrid(frame);
        loaded->setObjectModel(f.mapModel.get());
        // The headers are requested before reading, so the archive meets a grid that already has
        // its header grids bound to their axes.
        loaded->setGridStyle(cp::GridStyleDisplayAxes);
        ArchiveXml in(ArchiveRead);
        in.readFromString(text);
        {
            ArchiveElement root(L"grid", in);
            loaded->serialize(in);
        }
        return loaded;
    };

    const String text = save(grid);
    MetaGrid* loaded = load(text);
    ASSERT_NE(loaded->xHeader(), nullptr);
    ASSERT_NE(loaded->yHeader(), nullptr);
    MetaGrid* loadedX = loaded->xHeader()->headerWindow()->axisGrid();
    MetaGrid* loadedY = loaded->yHeader()->headerWindow()->axisGrid();
    EXPECT_EQ(loadedX->gridStyle(), cp::GridStyleGradient) << text.toUtf8();
    EXPECT_EQ(loadedY->gridStyle(), cp::GridStyleGradient | cp::GridStyleAutoSize);
    // The header grid's model comes from the main grid's object and not from the archive, so after
    // loading it must be the very same one as in the saved grid.
    EXPECT_EQ(loadedX->objectModel(), xGrid->objectModel());
    EXPECT_EQ(loadedY->objectModel(), yGrid->objectModel());
    // The header grids still show their axis after the reload.
    EXPECT_EQ(loaded->xHeader()->headerWindow()->itemCount(),
              grid->xHeader()->headerWindow()->itemCount());
    EXPECT_EQ(loaded->yHeader()->headerWindow()->itemCount(),
              grid->yHeader()->headerWindow()->itemCount());

    // Written by an older version: "grid" holds only the column widths. The
    // header sizes apply and the header grids keep their settings.
    ArchiveXml old(ArchiveWrite);
    {
        ArchiveElement root(L"grid", old);
        String style(L"MetaGridStyleDisplayAxes");
        transferElement(old, L"style", style);
        std::int32_t orient = 0;
        transferElement(old, L"orient", orient);
        for (const auto& [name, axisGrid] :
             {std::pair{L"yaxis", yGrid}, std::pair{L"xaxis", xGrid}}) {
            // The elements nest by scope: inner is closed before header, as the later declared
            // goes first, and both before the next axis begins. That puts "size" and "grid" side
            // by side within each axis.
            ArchiveElement header(name, old);
            std::int32_t size = 37;
            transferElement(old, L"size", size);
            ArchiveElement inner(L"grid", old);
            axisGrid->serializeColumnWidths(old, L"cols");
        }
    }
    String oldText;
    old.writeToString(oldText, false);
    // Makes sure that the hand-written archive really has no style for the header grids; otherwise
    // the checks below would not test the older form.
    ASSERT_EQ(oldText.find(String("Gradient")), String::npos) << oldText.toUtf8();
    MetaGrid* fromOld = load(oldText);
    ASSERT_NE(fromOld->xHeader(), nullptr);
    ASSERT_NE(fromOld->yHeader(), nullptr);
    EXPECT_EQ(fromOld->xHeader()->headerWindow()->thickness(), 37);
    EXPECT_EQ(fromOld->yHeader()->headerWindow()->thickness(), 37);
    MetaGrid* oldX = fromOld->xHeader()->headerWindow()->axisGrid();
    EXPECT_EQ(oldX->objectModel(), xGrid->objectModel());
    EXPECT_EQ(fromOld->xHeader()->headerWindow()->itemCount(),
              grid->xHeader()->headerWindow()->itemCount());
}

TEST_F(MetaGridFixture, HeaderTextsAndPartsFollowTheAxis)
{
    // A map: titles from the input channels, no units label, gauges.
    show(f.mapModel.get());
    AxisHeaderWindow* x = grid->xHeader()->headerWindow();
    EXPECT_TRUE(String(x->titleLabel()->GetLabel()).startsWith(String("RPM")));
    EXPECT_EQ(x->unitsLabel(), nullptr);
    EXPECT_TRUE(x->gaugeShown());
    EXPECT_TRUE(x->labelsShown());
    // An empty unit: the title has no brackets, the tool tip still does.
    EXPECT_EQ(String(x->titleLabel()->GetLabel()), String("RPM"));
    EXPECT_TRUE(x->toolTipText().endsWith(String(" []")));

    // A table: its X header has the units label.
    show(f.tableModel.get());
    ASSERT_NE(grid->xHeader(), nullptr);
    // A table has a single axis, so the Y header left over from the map has to disappear when the
    // object changes.
    EXPECT_EQ(grid->yHeader(), nullptr);
    EXPECT_NE(grid->xHeader()->headerWindow()->unitsLabel(), nullptr);

    // No input channel and an empty unit: only the breakpoint grid.
    auto bare = f.mapOf(5, 2, 0x700, false);
    show(bare.get());
    AxisHeaderWindow* b = grid->xHeader()->headerWindow();
    EXPECT_FALSE(b->labelsShown());
    EXPECT_FALSE(b->gaugeShown());
    EXPECT_FALSE(b->titleLabel()->IsShown());
    EXPECT_FALSE(b->gauge()->IsShown());
    EXPECT_TRUE(b->axisGrid()->IsShown());
    EXPECT_EQ(b->itemCount(), 5);
}

TEST_F(MetaGridFixture, RebindingLiveDataTakesTheWatchesAnew)
{
    show(f.mapModel.get());
    AxisHeaderWindow* x = grid->xHeader()->headerWindow();
    ASSERT_TRUE(x->gaugeShown());
    ASSERT_TRUE(x->gauge()->IsShown());
    EXPECT_TRUE(grid->follower().isSubscribed(0));
    // The watches were dropped (a unit that went away, say): rebinding
    // subscribes both again, and the gauge forgets its last value.
    send(f.ecu, 0x20, 20, 1000);
    // The subscriptions are dropped by hand, behind the grid's back. The assertions that follow
    // confirm it, since rebinding would otherwise prove nothing.
    x->gauge()->watch().stop();
    grid->follower().unsubscribe();
    ASSERT_FALSE(x->gauge()->watch().isSubscribed());
    ASSERT_FALSE(grid->follower().isSubscribed(0));
    x->rebindLiveData();
    EXPECT_TRUE(x->gauge()->watch().isSubscribed());
    // Subscribed again, but without a value: the 20 received earlier belongs to the old
    // subscription and must not be shown as current.
    EXPECT_FALSE(x->gauge()->watch().value().has_value());
    // Both are dropped once more, so that the call on the grid has to restore its own two axes and
    // the header's gauge by itself.
    grid->follower().unsubscribe();
    x->gauge()->watch().stop();
    grid->rebindLiveData();
    EXPECT_TRUE(grid->follower().isSubscribed(0));
    EXPECT_TRUE(grid->follower().isSubscribed(1));
    EXPECT_TRUE(x->gauge()->watch().isSubscribed());
    // A disabled grid rebinds without listening.
    grid->Enable(false);
    grid->rebindLiveData();
    EXPECT_FALSE(grid->follower().isSubscribed(0));
    grid->Enable(true);
    // Enabling alone subscribes again; no further rebinding is needed.
    EXPECT_TRUE(grid->follower().isSubscribed(0));
}

// The grid and its header scroll each other, which could go round in circles. The test counts the
// grid's own signal to show that following does not raise it.
TEST_F(MetaGridFixture, ScrollingSyncsBothWaysWithoutEcho)
{
    auto big = f.mapOf(64, 64, 0x2000, true);
    show(big.get());
    grid->SetSize(wxSize(200, 150));
    korr::testing::runPendingCalls();
    AxisHeaderWindow* x = grid->xHeader()->headerWindow();
    int echoes = 0;
    grid->scrolled.connect(grid, [&](int, int) { ++echoes; });

    // The owner scrolls: the header follows, nothing comes back.
    grid->scrollToPixel(wxPoint(120, 0));
    // The position is read back instead of assuming 120, as the view may stop elsewhere. It must
    // be above 0, or a header that never moved would pass.
    const int ownerX = grid->viewStart().x;
    ASSERT_GT(ownerX, 0);
    EXPECT_EQ(x->axisGrid()->viewStart().x, ownerX);
    EXPECT_EQ(echoes, 0);
    // The flag that marks a scroll in progress has to be cleared afterwards, or the header would
    // go on ignoring scrolls.
    EXPECT_FALSE(x->scrolling());

    // Scrolled inside the header: the owner follows.
    x->axisGrid()->scrolled.emit(0, 0);
    // Scrolling by call raises no signal, as the count above shows. The signal is therefore
    // emitted by hand on the next line, with the position actually reached.
    x->axisGrid()->scrollToPixel(wxPoint(60, 0));
    x->axisGrid()->scrolled.emit(x->axisGrid()->viewStart().x, 0);
    EXPECT_EQ(grid->viewStart().x, x->axisGrid()->viewStart().x);
}

TEST_F(MetaGridFixture, TheHeaderSelectionIsItsBreakpointGridsAndReadsBackFromText)
{
    show(f.mapModel.get());
    AxisHeaderWindow* x = grid->xHeader()->headerWindow();
    MetaGrid* breakpoints = x->axisGrid();
    breakpoints->setSelection(ModelSelection(breakpoints->makeCellIndex(0, 2)));
    const String text = x->selectionText();
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(x->siteSelection().count(), 1);
    // Moves the selection away first, so that finding column 2 again can only come from the text.
    breakpoints->setSelection(ModelSelection(breakpoints->makeCellIndex(0, 0)));
    x->setSelectionText(text);
    ASSERT_EQ(breakpoints->selection().count(), 1);
    EXPECT_EQ(breakpoints->selection().at(0).column(), 2);
    // Text that does not parse changes nothing.
    x->setSelectionText(String("{not a selection"));
    EXPECT_EQ(breakpoints->selection().at(0).column(), 2);
    // Set from outside: ignored.
    x->setSiteSelection(ModelSelection(breakpoints->makeCellIndex(0, 3)));
    EXPECT_EQ(breakpoints->selection().at(0).column(), 2);
    EXPECT_EQ(x->trailMode(), TrailMode::Disabled);
    // Without a view above the grid: no object stepping, no graph switch.
    EXPECT_FALSE(x->canChangeObject());
    EXPECT_FALSE(x->canSwitchGraphGrid());
    // Both calls are made although the queries above have said no: they have to do nothing instead
    // of failing for lack of a view.
    x->changeObject(1);
    x->switchGraphGrid();
    EXPECT_EQ(x->followMode(), FollowMode::Off);
}

// The default choice is resolved at the moment it is set, and the result is kept. Changing the
// preference alone does not reach a header that is already there.
TEST_F(MetaGridFixture, HeaderAutoFontSizeDefaultReadsThePreferenceWhenSet)
{
    show(f.mapModel.get());
    AxisHeaderWindow* x = grid->xHeader()->headerWindow();
    UserOptions& options = UserSettings::instance().options();
    // The options are shared by all tests, so the old preference is kept and put back at the end.
    const YesNoDefault kept = options.autoSizeGrids;
    options.autoSizeGrids = YesNoDefault::no;
    x->setAutoFontSizeMode(YesNoDefault::defaultChoice);
    EXPECT_FALSE(x->axisGrid()->autoFontSize());
    // A later change of the preference counts only when set again; the
    // preference's own "Default" counts as "Yes".
    options.autoSizeGrids = YesNoDefault::defaultChoice;
    EXPECT_FALSE(x->axisGrid()->autoFontSize());
    x->setAutoFontSizeMode(YesNoDefault::defaultChoice);
    EXPECT_TRUE(x->axisGrid()->autoFontSize());
    x->setAutoFontSizeMode(YesNoDefault::no);
    EXPECT_FALSE(x->axisGrid()->autoFontSize());
    EXPECT_EQ(x->autoFontSizeMode(), YesNoDefault::no);
    options.autoSizeGrids = kept;
}

TEST_F(MetaGridFixture, AHeaderWhoseWindowDiedAnswersNeutrally)
{
    show(f.mapModel.get());
    // The counted reference keeps the header object alive beyond its window, which can be
    // destroyed on its own. Without it the calls below would reach freed memory.
    RCPtr<AxisHeader> header(grid->xHeader());
    header->headerWindow()->Destroy();
    korr::testing::runPendingCalls();
    EXPECT_EQ(header->window(), nullptr);
    // The side is still known without a window, whereas sizes and counts fall back to zero.
    EXPECT_EQ(header->side(), wxHORIZONTAL);
    EXPECT_EQ(header->bestSize(), wxSize(0, 0));
    EXPECT_EQ(header->count(), 0);
    // These calls have no result to check; they only have to return without touching the window
    // that is gone.
    header->setCellSize(0, 20.0f);
    header->setSize(20.0f);
    header->setRect(wxRect(0, 0, 10, 10));
    header->setScrollOffset(5);
}

TEST_F(MetaGridFixture, RegisteredWithTheWindowFactory)
{
    registerMetaGrid();
    wxWindow* made = WindowFactory::instance().create("MetaGrid", frame);
    EXPECT_NE(dynamic_cast<MetaGrid*>(made), nullptr);
}

// Draws the grid in several themes and scales and saves the pictures for viewing; the test itself
// checks only that each file could be written. It does not use the fixture, because theme and
// scale have to be in place before any window is built.
TEST(MetaGridPictures, GridWithHeadersAndGauges)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    struct Shot
    {
        const char* name;
        int theme;
        int scale;
        bool soft = false;
    };
    const Shot shots[] = {{"metagrid_headers_light_100", 0, 100},
                          {"metagrid_headers_dark_100", 1, 100},
                          {"metagrid_headers_light_150", 0, 150},
                          {"metagrid_headers_dark_150", 1, 150},
                          {"metagrid_soft_follow_light_100", 0, 100, true},
                          {"metagrid_soft_follow_dark_150", 1, 150, true}};
    const gw::ProgramGraphicsScope images;
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.name);
        korr::testing::ThemeScope theme(shot.theme);
        // Theme and scale hold for one round of the loop and are undone at its end, after the
        // objects declared below them are gone.
        korr::testing::DisplayScale scale(shot.scale);
        const ModelCreatorHook::Scope creator{makeMetaObjectModel};
        MapFixture f;
        ModelManager manager(f.session);
        // The manager is declared after f, so it is destroyed first; the session must not be used
        // between the two.
        f.session.manager = &manager;
        auto model = f.mapOf(12, 10, 0x3000, true);
        // Spreads values from 0 to 99 over the cells without a visible order; row 9, column 11
        // gives (117 + 77) % 100 = 94. The last argument runs through 0 to 5, so neighbouring
        // cells differ in it.
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 12; ++c)
                model->setScaled(vellora::Var::ofDouble((r * 13 + c * 7) % 100),
                                 model->makeIndex(r, c), std::uint8_t((r + c) % 6));
        // The window grows with the scale, so every picture shows the same part of the grid: at
        // 150 it is 960 x 540 pixels.
        auto* frame = new wxFrame(nullptr, wxID_ANY, "shot", wxPoint(0, 0),
                                  wxSize(640 * shot.scale / 100, 360 * shot.scale / 100));
        auto* grid = new MetaGrid(frame);
        grid->setColourMode(4);
        grid->setObjectModel(model.get());
        frame->Show();
        grid->SetSize(frame->GetClientSize());
        grid->layoutNow();
        grid->setSelection(ModelSelection(grid->makeCellIndex(4, 5)));
        // Soft following: weights around the operating point instead.
        if (shot.soft)
            grid->setFollowMode(FollowMode::Soft);
        // The operating point between sites: the position box.
        send(f.ecu, 0x20, 7, 1000);
        send(f.ecu, 0x21, 3, 1001);
        // Lets the layout and the drawing caused by the samples finish, so that the picture does
        // not catch the grid half-way.
        korr::testing::settle();
        wxBitmap bitmap;
        gw::renderWindowToBitmap(frame, bitmap, 24);
        const auto path = korr::testing::screenshotPath(std::string(shot.name) + ".png");
        EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(path.string(), wxBITMAP_TYPE_PNG));
        // The windows go before the model, the manager and f, which end with this round, and their
        // queued calls are run while those still exist.
        delete frame;
        korr::testing::runPendingCalls();
    }
}

} // namespace meta_grid_test
