// The quick key lists over the real calibration views: which tools each
// list offers for which kind of view, the keys that pick them (Shift+T
// apart from T), and the tool running on the view once the list has closed.
#include "app/editors/QuickKeyLists.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/testsupport/MapFixture.h"
#include "app/graphs/MapGraphState.h"
#include "app/graphs/MapGraphWin.h"
#include "app/graphs/TableGraphView.h"
#include "app/grids/GridPanels.h"
#include "app/views/testsupport/ViewTestSupport.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <functional>
#include <string>
#include <vector>

namespace korr::quick_key_lists_test {

namespace gw = korr::gui::wx;

// "label key" per entry, the key in the toolkit's accelerator text.
std::vector<std::string> entries(QuickKeyDialog& list)
{
    std::vector<std::string> out;
    for (const auto& entry : list.model().entries())
        out.push_back(entry->plainLabel().ToStdString() + " " +
                      entry->shortcutText().ToStdString());
    return out;
}

// Builds the event by setting its fields directly, since no real key is pressed; the code alone
// means a key without Shift.
wxKeyEvent key(int code, bool shift = false)
{
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = code;
    event.m_shiftDown = shift;
    return event;
}

// The graphics scope is the first member, so it is set up before the models and any window and is
// released last. The views belong to the frame, which TearDown deletes before the models in f are
// destroyed.
class QuickKeyListsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "quick key lists", wxPoint(0, 0), wxSize(640, 400));
        frame->Show();
    }
    void TearDown() override
    {
        delete frame;
        // Handles what the deletion left in the event queue, so that nothing of this test reaches
        // the next one.
        korr::testing::pumpEvents();
    }
    template <class View>
    View* view(IMetaObjectModel* model)
    {
        // The view gets its size and model before the events are pumped, so it has settled by the
        // time a list is opened on it. The frame owns it.
        auto* v = new View(frame);
        v->SetSize(frame->GetClientSize());
        v->setModel(model);
        korr::testing::pumpEvents();
        return v;
    }
    // Runs the list modally and types the key into it.
    template <class List>
    int typeInto(txcore::AppView* shown, const wxKeyEvent& typed)
    {
        List list(frame, shown);
        bool taken = false;
        // Stands in for the modal loop while the scope lives: ShowModal calls this function
        // instead of waiting for a user, and the answer is the return code that the shortcut left
        // in the list.
        const gw::ModalRunnerHook::Scope runner([&](wxDialog&) {
            taken = list.activateShortcut(typed);
            return list.GetReturnCode();
        });
        const int answer = list.ShowModal();
        EXPECT_TRUE(taken);
        return answer;
    }

    gw::ProgramGraphicsScope graphics;
    editors_test::MapFixture f;
    wxFrame* frame = nullptr;
};

TEST_F(QuickKeyListsTest, EachListOffersTheToolsOfItsViewsKind)
{
    auto* mapGrid = view<MapGridPanel>(f.mapModel.get());
    auto* tableGrid = view<TableGridPanel>(f.tableModel.get());
    auto* graph = view<MapGraphWin>(f.mapModel.get());
    auto* tableGraph = view<TableGraphView>(f.tableModel.get());
    auto* plain = new txcore::testing::TestView(frame);
    using Lines = std::vector<std::string>;
    // The maths tools are the same for each of the calibration views, whether grid or graph.
    // Letters are only distinct within one list: A is Absolute Change here but Select All in the
    // selection list, and F is Function here but Toggle Fill in the options.
    const Lines maths = {"Absolute Change A",  "Percent Change P",   "Function F",
                         "Smooth S",           "Sparse Fill L",      "Interpolate I",
                         "Interpolate Rows X", "Interpolate Cols Y", "Copy Fill C"};
    const Lines trails = {"Reset Trails R", "Toggle Trails T", "Configure Trails Shift+T"};
    Lines graphOptions = trails;
    graphOptions.push_back("Toggle Fill F");
    const Lines allSelections = {"Select Row R", "Select Column C", "Select All A",
                                 "Select None N"};
    // With a single row, the row and column tools are not offered, only all and none.
    const Lines oneRow = {"Select All A", "Select None N"};
    struct Case
    {
        const char* name;
        txcore::AppView* view;
        Lines maths;
        Lines options;
        Lines selection;
    };
    const Case cases[] = {
        {"map grid", mapGrid, maths, trails, allSelections},
        {"one-row table grid", tableGrid, maths, trails, oneRow},
        {"3D map graph", graph, maths, graphOptions, allSelections},
        {"table graph without trails", tableGraph, maths, {}, oneRow},
        {"a view of no calibration object", plain, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lists are built but never shown: their entries and titles are complete once the
        // constructor has run.
        QuickKeysMaths m(frame, c.view);
        QuickKeysOptions o(frame, c.view);
        QuickKeysSelection s(frame, c.view);
        EXPECT_EQ(entries(m), c.maths);
        EXPECT_EQ(entries(o), c.options);
        EXPECT_EQ(entries(s), c.selection);
        EXPECT_EQ(m.GetTitle(), "Maths Quick Keys");
        EXPECT_EQ(o.GetTitle(), "Option Quick Keys");
        EXPECT_EQ(s.GetTitle(), "Selection Quick Keys");
    }
}

TEST_F(QuickKeyListsTest, AnEmptyListOrNoViewShowsNothing)
{
    auto* plain = new txcore::testing::TestView(frame);
    // Counts the dialogs that reach the modal loop. It has to stay at 0 for no view and for a view
    // whose lists are empty, since a false answer alone would not show that no dialog came up.
    int shown = 0;
    const gw::ModalRunnerHook::Scope runner([&](wxDialog&) {
        ++shown;
        return int(wxID_CANCEL);
    });
    EXPECT_FALSE(runQuickKeys<QuickKeysMaths>(frame, nullptr));
    EXPECT_FALSE(runQuickKeys<QuickKeysOptions>(frame, plain));
    EXPECT_FALSE(runQuickKeys<QuickKeysSelection>(frame, plain));
    EXPECT_EQ(shown, 0);
    auto* grid = view<MapGridPanel>(f.mapModel.get());
    // The answer is true although the runner cancels the dialog: it tells that a list was shown,
    // not that a tool was chosen.
    EXPECT_TRUE(runQuickKeys<QuickKeysSelection>(frame, grid));
    EXPECT_EQ(shown, 1);
}

TEST_F(QuickKeyListsTest, TheChosenToolRunsOnTheViewOnceTheListHasClosed)
{
    auto* grid = view<MapGridPanel>(f.mapModel.get());
    grid->selectNone();
    // Recorded while the list is still modal. The shortcut must only note the choice there; a tool
    // that ran at once would already have filled the selection, and the check after the block
    // would fail.
    bool selectedInside = false;
    {
        QuickKeysSelection list(frame, grid);
        const gw::ModalRunnerHook::Scope runner([&](wxDialog&) {
            list.activateShortcut(key('A'));
            selectedInside = !grid->siteSelection().isEmpty();
            return list.GetReturnCode();
        });
        EXPECT_EQ(list.ShowModal(), wxID_OK);
    }
    EXPECT_FALSE(selectedInside);
    const SiteSelection& all = grid->siteSelection();
    // Equal weights above zero in two cells of different rows and columns show that the whole grid
    // was selected, not one row or column.
    EXPECT_EQ(all.weight(0, 0), all.weight(2, 3));
    EXPECT_GT(all.weight(2, 3), 0.0);

    EXPECT_EQ(typeInto<QuickKeysSelection>(grid, key('N')), wxID_OK);
    EXPECT_TRUE(grid->siteSelection().isEmpty());
}

TEST_F(QuickKeyListsTest, PlainTTogglesTrailsAndFTheGraphsFill)
{
    auto* graph = view<MapGraphWin>(f.mapModel.get());
    // The checks compare with the state found here, so the test holds whichever way trails and
    // fill are set by default.
    const bool trails = graph->trailsEnabled();
    const bool fill = graph->state().option(RenderFill);
    EXPECT_EQ(typeInto<QuickKeysOptions>(graph, key('T')), wxID_OK);
    EXPECT_NE(graph->trailsEnabled(), trails);
    EXPECT_EQ(typeInto<QuickKeysOptions>(graph, key('F')), wxID_OK);
    EXPECT_NE(graph->state().option(RenderFill), fill);

    // Shift+F is no entry's key: the list takes it not.
    QuickKeysOptions list(frame, graph);
    // Shift is part of the match, as it must be for T and Shift+T to pick different tools. The key
    // is refused without any dialog being shown.
    EXPECT_FALSE(list.activateShortcut(key('F', true)));
}

TEST_F(QuickKeyListsTest, InterpolateRowsFillsBetweenTheEndsOfTheSelectedRow)
{
    auto* grid = view<MapGridPanel>(f.mapModel.get());
    IMetaObjectModel& model = *f.mapModel;
    // Row 1 becomes 0, 0, 0, 30. Between its ends each column then adds a third of 30, which gives
    // 10 in column 1 and 20 in column 2.
    for (int c = 0; c < 4; ++c)
        model.setScaled(vellora::Var::ofDouble(c == 3 ? 30 : 0), model.makeIndex(1, c), 2);
    grid->selectAll();
    EXPECT_EQ(typeInto<QuickKeysMaths>(grid, key('X')), wxID_OK);
    EXPECT_DOUBLE_EQ(model.getScaled(model.makeIndex(1, 1), nullptr).toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(model.getScaled(model.makeIndex(1, 2), nullptr).toDouble(), 20.0);
}

TEST(QuickKeyListPictures, TheListsInBothThemesAndScales)
{
    // Image handlers are global and wxImage takes ownership of an added one, so PNG is added only
    // if it is not there yet.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    struct Shot
    {
        const char* theme;
        int themeIndex;
        int scale;
    };
    for (const Shot& shot : {Shot{"light", 0, 100}, Shot{"dark", 1, 100}, Shot{"light", 0, 150},
                             Shot{"dark", 1, 150}}) {
        // Graphics, theme and scale are set before any window is created and are undone after the
        // frame is deleted at the end of the pass, so each picture is drawn under one setting
        // throughout.
        gw::ProgramGraphicsScope graphics;
        korr::testing::ThemeScope theme(shot.themeIndex);
        korr::testing::DisplayScale scale(shot.scale);
        editors_test::MapFixture f;
        auto* frame = new wxFrame(nullptr, wxID_ANY, "quick keys", wxPoint(0, 0), wxSize(640, 400));
        frame->Show();
        auto* graph = new MapGraphWin(frame);
        graph->setModel(f.mapModel.get());
        const auto picture = [&](QuickKeyDialog& list, const char* name) {
            // For example quick-keys-maths-dark-150.png; theme and scale in the name keep the four
            // passes from overwriting each other's pictures.
            const std::string file = std::string("quick-keys-") + name + "-" + shot.theme + "-" +
                                     std::to_string(shot.scale) + ".png";
            SCOPED_TRACE(file);
            // Shown without a modal loop, so no runner is needed. A row is selected to have the
            // highlight in the picture, and the events are pumped before drawing so that both have
            // taken effect.
            list.Show();
            list.grid()->selectRow(1);
            korr::testing::pumpEvents();
            wxBitmap bitmap;
            gw::renderWindowToBitmap(&list, bitmap, 24);
            // Leaves only this function: a picture that cannot be drawn is not saved, but the
            // remaining ones are still made.
            ASSERT_TRUE(bitmap.IsOk());
            EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
                korr::testing::screenshotPath(file).string(), wxBITMAP_TYPE_PNG));
        };
        {
            // Each list lives in a block of its own, so it is gone before the next one is shown.
            QuickKeysMaths maths(frame, graph);
            picture(maths, "maths");
        }
        {
            QuickKeysOptions options(frame, graph);
            picture(options, "options");
        }
        {
            QuickKeysSelection selection(frame, graph);
            picture(selection, "selection");
        }
        delete frame;
        korr::testing::pumpEvents();
    }
}

} // namespace korr::quick_key_lists_test
