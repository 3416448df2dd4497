// The sparse fill and smoothing windows on real grid panels over the
// session's object models: what each offers, how it follows its view, its
// preview in the model and its apply as one undo step, opened through the
// views' tool openers.
#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/SmoothingFilter.h"
#include "app/graphs/CalibrationViews.h"
#include "app/grids/GridPanels.h"
#include "app/grids/MetaGrid2.h"
#include "app/object_views/EditGroup.h"
#include "app/session/testsupport/SessionFixture.h"
#include "app/tools/EditingTools.h"
#include "app/tools/FillFrame.h"
#include "app/tools/FilterFrame.h"
#include "core/models/model/CommandHistory.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Table.h"
#include "ecu/transactions/Ecu.h"
#include "gui/controls/ComboBox.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/SpinKnobEdit.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/radiobut.h>

namespace korr::tool_windows_test {

namespace gw = korr::gui::wx;

// Chooses a radio button as a user would. SetValue() changes the button but sends no event, so the
// event is built and processed here, and the window's handler has run by the time this returns.
void pick(wxRadioButton* button)
{
    button->SetValue(true);
    wxCommandEvent click(wxEVT_RADIOBUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

// Keeps the order of the list, because the tests choose an algorithm by its index.
std::vector<std::string> itemsOf(gw::ComboBox* combo)
{
    std::vector<std::string> items;
    for (int i = 0; i < combo->count(); ++i)
        items.push_back(combo->itemText(i).utf8_string());
    return items;
}

// Gives each test a session with a 5 by 5 map in a grid panel. Tool windows are opened on that
// panel, and their effect is read from the object model: proposals through preview(), written
// results through cell() and state().
class ToolWindowsTest : public sessiontest::SessionTest
{
protected:
    // Tests that look into a flat list of values count row by row with this width: index 12 is row
    // 2, column 2, and index 6 is row 1, column 1.
    static constexpr int kSide = 5;

    void SetUp() override
    {
        sessiontest::SessionTest::SetUp();
        // Both windows keep their settings in static storage beyond their own life. Without this
        // reset a test would open them with the choices of the test before it and not with the
        // defaults it checks.
        FillFrame::remembered() = {};
        FilterFrame::remembered() = {};
        map = vdf->createMap();
        map->setName(String("boost"));
        map->setDataType(11);
        map->setAddress(sessiontest::kCalStart + 0x20, 1);
        for (int n = 0; n < 2; ++n)
            axis(map->axisObject(n), kSide);
        table = vdf->createTable();
        table->setName(String("trim table"));
        table->setDataType(11);
        // The map's 25 sites have 0x40 (64) bytes before the table begins, enough for sites of up
        // to two bytes.
        table->setAddress(sessiontest::kCalStart + 0x60, 1);
        axis(table->xAxis(), 4);
        session = makeSession();
        ecu->setCommandHistory(&history);
        window = new wxFrame(nullptr, wxID_ANY, "tools", wxPoint(0, 0), wxSize(640, 400));
        window->Show();
        registerCalibrationViews();
        panel = new MapGridPanel(window);
        panel->setViewObject(session.get(), map);
        model = panel->objectModel();
        ASSERT_NE(model, nullptr);
    }
    void TearDown() override
    {
        // Only the frame is deleted here, since it deletes the panels inside it. A test may
        // therefore delete its panel early, as the first one does, without a second deletion
        // following. The ecu lets go of the history last, when no view is left.
        delete window;
        korr::testing::pumpEvents();
        ecu->setCommandHistory(nullptr);
        sessiontest::SessionTest::TearDown();
    }
    static void axis(vellora::Axis& axis, int count)
    {
        std::vector<vellora::Var> points;
        for (int i = 0; i < count; ++i)
            points.push_back(vellora::Var::ofDouble(i * 10));
        axis.setCount(count);
        axis.setExplicitValues(points);
    }
    double cell(int row, int column)
    {
        return model->getScaled(model->makeIndex(row, column), nullptr).toDouble();
    }
    std::uint8_t state(int row, int column)
    {
        return model->getValueState(model->makeIndex(row, column)) & ValueState::CodeMask;
    }
    // The state can be chosen because the fill can take calibrated sites as its known ones, and a
    // test has to be able to mark such a site.
    void set(int row, int column, double value, std::uint8_t state = ValueState::Changed)
    {
        model->setScaled(vellora::Var::ofDouble(value), model->makeIndex(row, column), state);
    }
    void setAll(double value)
    {
        for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c)
                set(r, c, value);
    }
    // An undefined result means that no value is proposed for this site, which is different from a
    // proposal equal to the current value.
    vellora::Var preview(int row, int column)
    {
        return model->getPreviewValue(model->makeIndex(row, column));
    }
    // Selects the object's sites where the view shows them (a map grid
    // shows its rows upside down).
    void select(std::initializer_list<std::pair<int, int>> sites)
    {
        // This is the panel's own selection, changed in place. The tool windows learn of it
        // through propagateSelection() at the end.
        SiteSelection& selection = panel->siteSelection();
        selection.clear();
        bool first = true;
        // The order of the list is kept, and it matters: the nearest fill settles ties by it. The
        // first site replaces the selection and the others extend it; an empty list leaves nothing
        // selected.
        for (const auto& [row, column] : sites) {
            // Callers name rows of the object. In the five-row map object row 0 is shown as row 4,
            // so each index is translated before it is selected.
            const ModelIndex shown = panel->displayModel()->mapFromSource(ModelIndex(row, column));
            if (first)
                selection.select(shown);
            else
                selection.add(shown);
            first = false;
        }
        panel->propagateSelection();
    }

    gw::ProgramGraphicsScope graphics;
    CommandHistory history;
    vellora::Map* map = nullptr;
    vellora::Table* table = nullptr;
    wxFrame* window = nullptr;
    MapGridPanel* panel = nullptr;
    IMetaObjectModel* model = nullptr;
};

TEST_F(ToolWindowsTest, TheOpenersEnableTheToolsAndOneWindowServesEachView)
{
    // Without the openers installed below, neither tool is on offer.
    EXPECT_FALSE(hasEditorTool(EditorTool::SparseFill));
    EXPECT_FALSE(hasEditorTool(EditorTool::Smoothing));
    // The openers are installed for as long as this object lives, so they are gone again when the
    // test ends.
    const EditorToolOpenersHook::Scope tools(withEditingTools({}));
    ASSERT_TRUE(hasEditorTool(EditorTool::SparseFill));
    ASSERT_TRUE(hasEditorTool(EditorTool::Smoothing));

    ASSERT_TRUE(openEditorTool(EditorTool::SparseFill, *panel));
    FillFrame* fill = FillFrame::windowOf(panel);
    ASSERT_NE(fill, nullptr);
    EXPECT_TRUE(fill->IsShown());
    EXPECT_EQ(fill->GetTitle(), wxString("Sparse Fill: ") + wxString(panel->title()));
    EXPECT_EQ(itemsOf(fill->algorithmCombo()),
              (std::vector<std::string>{"Nearest", "Inverse Distance Weighting",
                                        "Delaunay Triangulation"}));
    EXPECT_EQ(fill->algorithmCombo()->selection(), 2) << "first use: the last method";
    EXPECT_FALSE(fill->powerEdit()->IsEnabled());
    // Changing the selection from code reaches the window's handler too, so the power field
    // follows at once.
    fill->algorithmCombo()->setSelection(1);
    EXPECT_TRUE(fill->powerEdit()->IsEnabled()) << "the power is IDW's";
    fill->algorithmCombo()->setSelection(0);
    EXPECT_FALSE(fill->powerEdit()->IsEnabled());

    // A second opening replaces the first and keeps the map's method.
    GuardedPtr<FillFrame> first(fill);
    ASSERT_TRUE(openEditorTool(EditorTool::SparseFill, *panel));
    // The replaced window is destroyed with a delay. The guarded pointer turns null only after the
    // pending calls have run.
    korr::testing::runPendingCalls(2);
    EXPECT_FALSE(first) << "the first window is gone";
    fill = FillFrame::windowOf(panel);
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->algorithmCombo()->selection(), 0);
    // The map's choice is remembered under a setting of its own. The table window opened next
    // still starts with its last entry, index 2, and not with the 0 chosen here.
    EXPECT_EQ(FillFrame::remembered().algorithm2d, 0);

    // A table offers linear interpolation instead of triangles.
    auto* tablePanel = new TableGridPanel(window);
    tablePanel->setViewObject(session.get(), table);
    ASSERT_TRUE(openEditorTool(EditorTool::SparseFill, *tablePanel));
    FillFrame* tableFill = FillFrame::windowOf(tablePanel);
    ASSERT_NE(tableFill, nullptr);
    EXPECT_NE(tableFill, fill);
    EXPECT_EQ(itemsOf(tableFill->algorithmCombo()),
              (std::vector<std::string>{"Nearest", "Inverse Distance Weighting", "Linear"}));
    EXPECT_EQ(tableFill->algorithmCombo()->selection(), 2);

    // The smoothing window has a registry of its own.
    ASSERT_TRUE(openEditorTool(EditorTool::Smoothing, *panel));
    FilterFrame* smooth = FilterFrame::windowOf(panel);
    ASSERT_NE(smooth, nullptr);
    EXPECT_EQ(smooth->GetTitle(), wxString("Smooth: ") + wxString(panel->title()));
    // Opening the smoothing window on the same panel must not replace the fill window there.
    EXPECT_EQ(FillFrame::windowOf(panel), fill);
    GuardedPtr<FilterFrame> firstSmooth(smooth);
    ASSERT_TRUE(openEditorTool(EditorTool::Smoothing, *panel));
    korr::testing::runPendingCalls(2);
    EXPECT_FALSE(firstSmooth);
    EXPECT_NE(FilterFrame::windowOf(panel), nullptr);

    // Closing the view closes its windows and leaves no preview behind.
    GuardedPtr<FillFrame> fillAlive(FillFrame::windowOf(panel));
    GuardedPtr<FilterFrame> smoothAlive(FilterFrame::windowOf(panel));
    // Makes sure that a preview exists before the panel goes; otherwise its absence afterwards
    // would prove nothing.
    EXPECT_TRUE(model->isPreviewActive());
    // The panel is deleted directly, ahead of its frame. The model pointer is still read below, so
    // the model has to outlive the panel that provided it.
    delete panel;
    panel = nullptr;
    korr::testing::runPendingCalls(2);
    EXPECT_FALSE(fillAlive);
    EXPECT_FALSE(smoothAlive);
    // Asking for the window of no view is allowed and finds none.
    EXPECT_EQ(FillFrame::windowOf(nullptr), nullptr);
    EXPECT_FALSE(model->isPreviewActive());
}

TEST_F(ToolWindowsTest, TheFillPreviewsFromItsKnownSitesAndAppliesAsOneStep)
{
    setAll(50);
    set(0, 0, 10);
    set(4, 4, 90);
    set(2, 2, 30, ValueState::Calibrated);
    // The selected sites are the known ones: 10 at the top left and 90 at the bottom right. Site
    // (2, 2) lies equally far from both, so it takes the value of the site selected first.
    select({{0, 0}, {4, 4}});
    FillFrame* fill = FillFrame::open(*panel);
    fill->algorithmCombo()->setSelection(0); // Nearest
    EXPECT_TRUE(fill->previewShown());
    EXPECT_TRUE(model->isPreviewActive());
    // Known sites are not proposed; the others take the nearest's value.
    EXPECT_TRUE(preview(0, 0).isUndefined());
    EXPECT_TRUE(preview(4, 4).isUndefined());
    // Site (0, 1) is one step from (0, 0) and takes its 10, not the 50 it holds itself.
    EXPECT_DOUBLE_EQ(preview(0, 1).toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(preview(4, 3).toDouble(), 90.0);
    EXPECT_DOUBLE_EQ(preview(2, 2).toDouble(), 10.0) << "ties: the first in selection order";

    // "Apply to" alone refreshes nothing; the next computation takes it.
    pick(fill->calibratedButton());
    EXPECT_DOUBLE_EQ(preview(0, 1).toDouble(), 10.0);
    // From here the known sites come from the state and not from the selection. Only (2, 2) is
    // calibrated, so its 30 is proposed everywhere else, including (0, 0), which was a known site
    // before.
    fill->refreshPreview();
    EXPECT_TRUE(preview(2, 2).isUndefined()) << "the one calibrated site is known";
    EXPECT_DOUBLE_EQ(preview(0, 0).toDouble(), 30.0) << "changed sites are filled";

    // A selection change refreshes the preview.
    pick(fill->selectionButton());
    // One known site is left, so its 90 is the nearest value for the whole map. No
    // refreshPreview() is needed here because the window reacts to the propagated selection
    // itself.
    select({{4, 4}});
    EXPECT_DOUBLE_EQ(preview(0, 0).toDouble(), 90.0);

    // Unticking "Preview" switches the model's preview off.
    fill->previewCheck()->SetValue(false);
    EXPECT_FALSE(model->isPreviewActive());
    fill->previewCheck()->SetValue(true);
    EXPECT_TRUE(model->isPreviewActive());

    // Apply: one undo step, every proposed site written as calculated, and
    // the model told of it as of one site's write.
    int notices = 0;
    // The number of notices for one grouped write is measured here and not assumed, so the check
    // does not depend on how many signals the model sends per step.
    const SignalConnectionTemporary counting =
        model->changed.connect([&](const ModelSelection&, const Model*) { ++notices; });
    {
        // The reference: two sites written in one step.
        EditGroup two(model, String("two"));
        set(4, 4, 91);
        set(3, 3, 51);
    }
    // The fill below writes 24 sites and must cause no more notices than this group of two.
    const int twoWrites = notices;
    notices = 0;
    // Taken after the reference group, which left a step of its own in the history.
    const int before = history.position();
    EXPECT_TRUE(fill->apply());
    // Stops the count before the undo below, which may send notices as well.
    counting.disconnect();
    EXPECT_GT(twoWrites, 0);
    EXPECT_EQ(notices, twoWrites);
    EXPECT_EQ(history.position(), before + 1);
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c) {
            SCOPED_TRACE(::testing::Message() << r << "," << c);
            // The one known site now holds the 91 from the reference group, so the nearest fill
            // puts 91 everywhere.
            EXPECT_DOUBLE_EQ(cell(r, c), 91.0);
            // Site (4, 4) is the source of the fill and is not written, so it does not become
            // Calculated.
            if (r != 4 || c != 4)
                EXPECT_EQ(state(r, c), ValueState::Calculated);
        }
    // Takes back the fill alone. The 51 at (3, 3) belongs to the reference group and must survive.
    history.undo();
    EXPECT_DOUBLE_EQ(cell(0, 0), 10.0);
    EXPECT_DOUBLE_EQ(cell(2, 2), 30.0);
    EXPECT_DOUBLE_EQ(cell(1, 1), 50.0);
    EXPECT_DOUBLE_EQ(cell(3, 3), 51.0);

    // A selected whole row stands for each of its sites.
    {
        // Only the row of the translated index is used. Column -1 then makes it an index for the
        // whole row.
        const ModelIndex shown = panel->displayModel()->mapFromSource(ModelIndex(4, 0));
        panel->siteSelection().select(ModelIndex(shown.row(), -1));
        panel->propagateSelection();
    }
    for (int c = 0; c < kSide; ++c)
        EXPECT_TRUE(preview(4, c).isUndefined()) << c;
    // After the undo row 4 holds 50, 50, 50, 50, 91, and all five sites are known. The nearest one
    // to (0, 4) is (4, 4) with 91, and the nearest one to (0, 0) is (4, 0) with 50.
    EXPECT_DOUBLE_EQ(preview(0, 4).toDouble(), 91.0);
    EXPECT_DOUBLE_EQ(preview(0, 0).toDouble(), 50.0);

    // Without a view nothing is computed or written, and OK closes.
    GuardedPtr<FillFrame> alive(fill);
    // Detaching the window also switches off the preview it had put into the model.
    fill->attach(nullptr);
    EXPECT_FALSE(model->isPreviewActive());
    std::vector<vellora::Var> proposal;
    EXPECT_FALSE(fill->compute(proposal));
    EXPECT_FALSE(fill->apply());
    // The undo had brought the history back to this position, so equality means that the refused
    // apply() added no step.
    EXPECT_EQ(history.position(), before);
    fill->accept();
    korr::testing::runPendingCalls(2);
    EXPECT_FALSE(alive);
}

TEST_F(ToolWindowsTest, HidingTheViewHidesTheWindowsAndTheirPreview)
{
    // Both windows work on the same model, which has a single preview switch, so the checks below
    // look at each window and at the model.
    FillFrame* fill = FillFrame::open(*panel);
    FilterFrame* smooth = FilterFrame::open(*panel);
    EXPECT_TRUE(model->isPreviewActive());
    panel->Show(false);
    EXPECT_FALSE(fill->IsShown());
    EXPECT_FALSE(smooth->IsShown());
    // Hiding the panel ends the previews without touching the check boxes, and showing it again
    // brings them back without a click.
    EXPECT_FALSE(fill->previewShown());
    EXPECT_FALSE(smooth->previewShown());
    EXPECT_FALSE(model->isPreviewActive());
    panel->Show(true);
    EXPECT_TRUE(fill->IsShown());
    EXPECT_TRUE(smooth->IsShown());
    EXPECT_TRUE(fill->previewShown());
    EXPECT_TRUE(smooth->previewShown());
    EXPECT_TRUE(model->isPreviewActive());
    // The windows' settings outlive them for the run.
    fill->previewCheck()->SetValue(false);
    smooth->fixCornersCheck()->SetValue(false);
    fill->Destroy();
    smooth->Destroy();
    // Destroy() on a frame takes effect later, so the pending calls must run before the preview is
    // expected to be gone.
    korr::testing::runPendingCalls(2);
    EXPECT_FALSE(model->isPreviewActive());
    EXPECT_FALSE(FillFrame::remembered().preview);
    EXPECT_FALSE(FilterFrame::remembered().fixSelectionCorners);
    FilterFrame* again = FilterFrame::open(*panel);
    EXPECT_FALSE(again->fixCornersCheck()->GetValue());
    // The fill window opens again with its preview off, so it adds none. The active preview
    // checked next comes from the smoothing window, whose own preview setting was not changed.
    EXPECT_EQ(FillFrame::open(*panel)->previewCheck()->GetValue(), false);
    EXPECT_TRUE(model->isPreviewActive()) << "the smoothing window's preview";
}

TEST_F(ToolWindowsTest, SmoothingProposesWhatTheFilterGivesAndAppliesAsOneStep)
{
    // A ramp with a bump: values that smoothing changes.
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c)
            set(r, c, 10.0 * (r + c) + ((r == 2 && c == 2) ? 60.0 : 0.0));
    // The inner 3 by 3 block, with the bump in its centre: site (2, 2) holds 40 + 60 = 100, while
    // its four direct neighbours hold 30 or 50.
    select({{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}, {3, 1}, {3, 2}, {3, 3}});
    FilterFrame* smooth = FilterFrame::open(*panel);
    // These are the settings of a first opening. They hold here because SetUp has reset the
    // remembered ones.
    EXPECT_DOUBLE_EQ(smooth->depthEdit()->value(), 8.0);
    EXPECT_DOUBLE_EQ(smooth->smoothnessEdit()->value(), 0.9);
    EXPECT_TRUE(smooth->applyToSelectionCheck()->GetValue());
    EXPECT_TRUE(smooth->fixCornersCheck()->GetValue());
    EXPECT_TRUE(smooth->previewCheck()->GetValue());

    // A row-by-row copy of the map from before any smoothing. It is the input for the reference
    // calculation and later the record of the old values.
    std::vector<double> current;
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c)
            current.push_back(cell(r, c));
    SmoothingSettings settings;
    settings.depth = 2;
    settings.smoothness = 0.5;
    // The same two numbers as in the settings above, so that window and reference calculation
    // start from equal input.
    smooth->depthEdit()->setValue(2);
    smooth->smoothnessEdit()->setValue(0.5);
    smooth->refreshPreview();
    // Calls the filter directly with the panel's selection. The window's proposal is then compared
    // with it site by site, so the test does not need to know the filter's results as numbers.
    const std::vector<vellora::Var> expected =
        smoothValues(current, kSide, kSide, settings, &panel->siteSelection());
    std::vector<vellora::Var> proposal;
    ASSERT_TRUE(smooth->compute(proposal));
    ASSERT_EQ(proposal.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Undefined entries have to match as well, since they mark the sites that apply() must
        // leave alone.
        EXPECT_EQ(proposal[i].isDefined(), expected[i].isDefined()) << i;
        if (expected[i].isDefined())
            EXPECT_DOUBLE_EQ(proposal[i].toDouble(), expected[i].toDouble()) << i;
    }
    // The preview holds the proposal: the selection only, corners kept.
    EXPECT_TRUE(preview(0, 0).isUndefined());
    // Sites (1, 1) and (3, 3) are corners of the selected block. With the corners fixed their
    // proposals equal the current values, 20 and 60.
    EXPECT_DOUBLE_EQ(preview(1, 1).toDouble(), cell(1, 1));
    EXPECT_DOUBLE_EQ(preview(3, 3).toDouble(), cell(3, 3));
    EXPECT_LT(preview(2, 2).toDouble(), cell(2, 2)) << "the bump comes down";

    const int before = history.position();
    const double bump = cell(2, 2);
    smooth->apply();
    EXPECT_EQ(history.position(), before + 1);
    EXPECT_LT(cell(2, 2), bump);
    EXPECT_EQ(state(2, 2), ValueState::Calculated);
    EXPECT_EQ(state(0, 0), ValueState::Changed) << "outside the selection";
    // Index 6 is 1 * 5 + 1, the fixed corner (1, 1), so it keeps its 20 after the apply as well.
    EXPECT_DOUBLE_EQ(cell(1, 1), current[6]);
    history.undo();
    EXPECT_DOUBLE_EQ(cell(2, 2), bump);

    // Smoothness 0 leaves the data; an empty selection changes nothing.
    smooth->smoothnessEdit()->setValue(0.0);
    // Frees the corners, so that they no longer hold back any of the runs below.
    smooth->fixCornersCheck()->SetValue(false);
    ASSERT_TRUE(smooth->compute(proposal));
    // Index 12 is 2 * 5 + 2, the bump. The small tolerance allows for rounding inside the filter.
    EXPECT_NEAR(proposal[12].toDouble(), bump, 1e-9);
    select({});
    // An empty selection is still a valid calculation: compute() returns true and the list is
    // filled with undefined entries. Only a missing view makes it return false.
    ASSERT_TRUE(smooth->compute(proposal));
    for (const vellora::Var& v : proposal)
        EXPECT_TRUE(v.isUndefined());

    // Closing applies; a window without view computes nothing.
    select({{2, 2}});
    smooth->smoothnessEdit()->setValue(0.9);
    // A selection of one site consists of nothing but its corner, so the corners must be free for
    // (2, 2) to move.
    smooth->fixCornersCheck()->SetValue(false);
    GuardedPtr<FilterFrame> alive(smooth);
    // Accepting applies the proposal first and then closes the window with a delay, so the lower
    // value can be read from the model afterwards.
    smooth->accept();
    korr::testing::runPendingCalls(2);
    EXPECT_FALSE(alive);
    EXPECT_LT(cell(2, 2), bump);
    FilterFrame bare(nullptr);
    EXPECT_FALSE(bare.compute(proposal));
    // The list still held the entries of the earlier call, so an empty one shows that compute()
    // clears it even when it has nothing to calculate.
    EXPECT_TRUE(proposal.empty());
}

} // namespace korr::tool_windows_test

namespace korr::tool_windows_test {

// Both windows beside a map grid that shows their preview, in both themes
// at 100 % and 150 %.
TEST_F(ToolWindowsTest, PicturesOfBothWindowsPreviewingOnAMapGrid)
{
    // Image handlers are registered for the whole process, so PNG is added only if nothing has
    // done so yet. wxImage owns the handler from then on.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    // The frame from SetUp was made under the default theme and scale, so it is dropped and each
    // picture round builds its own. Its panel goes with it, and panel and model are not used again
    // until the loop has set them anew.
    delete window;
    window = nullptr;
    korr::testing::runPendingCalls(2);
    struct Shot
    {
        const char* name;
        int theme;
        int scale;
    };
    for (const Shot& shot : {Shot{"light-100", 0, 100}, Shot{"dark-100", 1, 100},
                             Shot{"light-150", 0, 150}, Shot{"dark-150", 1, 150}}) {
        SCOPED_TRACE(shot.name);
        // Theme, scale and graphics are set before the frame is created, so the widgets are built
        // under them. They end in reverse order with the round, after the frame has been deleted
        // at its bottom.
        korr::testing::ThemeScope theme(shot.theme);
        korr::testing::DisplayScale scale(shot.scale);
        gw::ProgramGraphicsScope shotGraphics;
        window = new wxFrame(nullptr, wxID_ANY, "tools", wxPoint(0, 0), wxSize(640, 400));
        window->Show();
        panel = new MapGridPanel(window);
        panel->setViewObject(session.get(), map);
        panel->SetSize(window->GetClientSize());
        // The model has to be fetched again from the new panel; the pointer from the previous
        // round belonged to a panel that no longer exists.
        model = panel->objectModel();
        ASSERT_NE(model, nullptr);
        // A gentle slope from 20 at (0, 0) to 52 at (4, 4), with a peak of 20 + 10 + 6 + 60 = 96
        // in the centre, so both tools have something visible to change.
        for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c)
                set(r, c, 20 + 5 * r + 3 * c + ((r == 2 && c == 2) ? 60 : 0));
        // Lets the window settle, paints it and writes it to a file, for example
        // sparse-fill-light-100.png. A failed ASSERT leaves only this function, so the remaining
        // pictures are still taken.
        const auto save = [&](wxWindow* what, const std::string& name) {
            korr::testing::runPendingCalls(2);
            // GTK takes a changed sensitivity on its next rounds.
            for (int i = 0; i < 3; ++i)
                wxTheApp->Yield(true);
            // Update() carries out the repaint at once, so the bitmap is taken from current
            // content.
            what->Refresh();
            what->Update();
            wxBitmap bitmap;
            gw::renderWindowToBitmap(what, bitmap, 24);
            ASSERT_TRUE(bitmap.IsOk());
            EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
                korr::testing::screenshotPath(name + "-" + shot.name + ".png").string(),
                wxBITMAP_TYPE_PNG));
        };
        // Three known corner sites leave the other 22 to be filled in the picture.
        select({{0, 0}, {4, 4}, {0, 4}});
        FillFrame* fill = FillFrame::open(*panel);
        // Inverse distance weighting is the method that uses the power, so the picture shows that
        // field enabled. The choice is made in each round, whatever the previous one left
        // remembered.
        fill->algorithmCombo()->setSelection(1);
        EXPECT_TRUE(fill->powerEdit()->field()->IsEnabled());
        save(fill, "sparse-fill");
        save(panel, "sparse-fill-preview");
        // The fill window has to go before the smoothing pictures, since both would otherwise put
        // their proposals into the same model. Its delayed destruction is completed by the pending
        // calls inside save().
        fill->Destroy();
        select({{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}, {3, 1}, {3, 2}, {3, 3}});
        FilterFrame* smooth = FilterFrame::open(*panel);
        save(smooth, "smooth");
        save(panel, "smooth-preview");
        // Deletes the grid panel along with the frame while this round's theme and scale still
        // apply, and the pending calls then remove the smoothing window that belonged to it.
        delete window;
        window = nullptr;
        korr::testing::runPendingCalls(2);
    }
    // Leaves a valid frame behind, which TearDown deletes like the one it normally gets from
    // SetUp.
    window = new wxFrame(nullptr, wxID_ANY, "tools");
}

} // namespace korr::tool_windows_test
