// The folding list view: which model the grid shows for each setting of the
// two switches, the tools read before and after a model is set, one
// optionChanged per changed switch (sort first), and the selection kept
// across a change of presentation.
#include "gui/controls/FoldingListView.h"

#include "core/models/model/Model.h"
#include "core/models/proxies/ModelProxyTree.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/toolbar.h>

using namespace korr;
using namespace korr::gui::wx;

namespace folding_list_view_test {

// A flat list of names in one column.
class Names : public Model
{
public:
    explicit Names(std::vector<String> texts) : texts_(std::move(texts)) {}
    // Only the root has rows. If the names answered a count too, a proxy walking the tree would
    // find the whole list again below each name, without end.
    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override
    {
        return parent.isRoot() ? int(texts_.size()) : 0;
    }
    int columnCount(const ModelIndex& = ModelIndex::root()) const override { return 1; }
    String text(const ModelIndex& index, int role) const override
    {
        // Another role or a row outside the list gives an empty text, so the vector is never read
        // out of range.
        if (role != DisplayRole || index.row() < 0 || index.row() >= int(texts_.size()))
            return String();
        return texts_[std::size_t(index.row())];
    }

private:
    std::vector<String> texts_;
};

// The view as a derived view builds it: a tool bar with the two toggles.
class ToolView : public FoldingListView
{
public:
    explicit ToolView(wxWindow* parent) : FoldingListView(parent)
    {
        auto* bar = new wxToolBar(this, wxID_ANY);
        const wxBitmap blank(16, 16);
        bar->AddCheckTool(ToolSort, "sort", blank);
        bar->AddCheckTool(ToolFold, "fold", blank);
        // The bar is realized after its tools are added, since tools added to a wxToolBar take
        // effect only then.
        bar->Realize();
        setToolBar(bar);
        // Drops and deletes any sizer set so far, so that buildLayout() arranges the panel anew
        // with the tool bar in it.
        SetSizer(nullptr);
        buildLayout();
    }
    // Acts as a user's click. ToggleTool() sends no event, so one is sent by hand, and the toggle
    // has to come first: the event carries no state, and the view can learn it only from the bar.
    void press(int tool, bool on)
    {
        toolBar()->ToggleTool(tool, on);
        wxCommandEvent event(wxEVT_TOOL, tool);
        event.SetEventObject(toolBar());
        GetEventHandler()->ProcessEvent(event);
    }
};

struct ViewFixture
{
    ViewFixture()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "folding", wxPoint(40, 40), wxSize(300, 300));
        view = new ToolView(frame);
        view->optionChanged.connect(
            [this](int tool, bool on) { changes.push_back({tool, on}); });
        frame->Show();
    }
    ~ViewFixture() { frame->Destroy(); }

    wxFrame* frame;
    ToolView* view;
    std::vector<std::pair<int, bool>> changes;
    // Unsorted on purpose of the checks below: RPM is source row 1, ascending order gives Boost,
    // RPM, Temp 1, Temp 2, and the two Temp names fold into one group.
    Names names{{"Temp 2", "RPM", "Temp 1", "Boost"}};
};

using Changes = std::vector<std::pair<int, bool>>;

// The source row the grid's (row-wise) selection holds; -1 for none.
int rootRow(FoldingListView& view)
{
    // The root selection is expressed in rows of the source model, whatever proxies lie between it
    // and the grid, so it can be compared across changes of sorting.
    const ModelSelection& selection = view.rootSelection();
    return selection.count() == 1 ? selection.first().row() : -1;
}


TEST(FoldingListViewTest, EachSettingShowsItsChainOfModels)
{
    ViewFixture f;
    f.view->setModel(&f.names);
    FoldingListView& v = *f.view;
    struct Case
    {
        int order;
        bool folded;
        Model* shown;
        Model* folderSource;
        Model* sorterSource;
    };
    // With both switches on, the data runs from the names through the sorter and the folder to the
    // grid. A proxy that is switched off must let go of its source, hence the nullptr entries. The
    // last case repeats the first, but now the sorter has to slip in beneath a folder already on
    // show.
    const Case cases[] = {
        {1, true, &v.folder(), &v.sorter(), &f.names},
        {0, false, &f.names, nullptr, nullptr},
        {1, false, &v.sorter(), nullptr, &f.names},
        {0, true, &v.folder(), &f.names, nullptr},
        {1, true, &v.folder(), &v.sorter(), &f.names},
    };
    for (const Case& c : cases) {
        v.setViewState(c.order, c.folded);
        EXPECT_EQ(v.shownModel(), c.shown) << c.order << c.folded;
        // The grid's tree is itself a proxy, so its source has to follow each change of the shown
        // model.
        EXPECT_EQ(v.grid()->tree().sourceModel(), c.shown) << c.order << c.folded;
        EXPECT_EQ(v.folder().sourceModel(), c.folderSource) << c.order << c.folded;
        EXPECT_EQ(v.sorter().sourceModel(), c.sorterSource) << c.order << c.folded;
    }
    // Both on: the groups of the sorted names ("Boost", "RPM", "Temp" 1 and 2).
    Model* shown = v.shownModel();
    ASSERT_EQ(shown->rowCount(), 3);
    EXPECT_EQ(shown->text(shown->index(2, 0), DisplayRole), String("Temp"));
}

TEST(FoldingListViewTest, OneOptionChangedPerChangedSwitchSortFirst)
{
    ViewFixture f;
    f.view->setModel(&f.names);
    f.view->setViewState(1, true);
    // The numbers are the tool ids as listeners receive them: 8083 for the sort switch and 8084
    // for the fold switch.
    EXPECT_EQ(f.changes, (Changes{{8083, true}, {8084, true}}));
    f.changes.clear();
    f.view->setViewState(1, true);
    EXPECT_TRUE(f.changes.empty());
    f.view->setFolded(false);
    EXPECT_EQ(f.changes, (Changes{{8084, false}}));
    // Sort on while folded: only the sort switch is told.
    f.view->setViewState(0, true);
    // Discards what the preparing call told, so that only the step under test is counted.
    f.changes.clear();
    f.view->setViewState(1, true);
    EXPECT_EQ(f.changes, (Changes{{8083, true}}));
    f.view->setViewState(1, false);
    f.changes.clear();
    f.view->press(FoldingListView::ToolSort, false);
    EXPECT_EQ(f.changes, (Changes{{8083, false}}));
    EXPECT_EQ(f.view->shownModel(), &f.names);

    f.changes.clear();
    // sharedSortOrder() answers a reference to one value outside the view. Sorting is off at this
    // point, so taking over order 2 turns the switch on and tells it once. The view reads the
    // value only when asked: the sorter stays descending although the shared order is 1 again.
    FoldingListView::sharedSortOrder() = 2;
    f.view->useSharedSortOrder();
    FoldingListView::sharedSortOrder() = 1;
    EXPECT_EQ(f.changes, (Changes{{8083, true}}));
    EXPECT_EQ(f.view->sorter().sortMode(), ModelSortMode::Descending);
}

TEST(FoldingListViewTest, ToolsBeforeAModelAreRecordedThenApplied)
{
    ViewFixture f;
    f.view->press(FoldingListView::ToolSort, true);
    f.view->press(FoldingListView::ToolFold, true);
    // Without a model the switches are only stored: nothing is told and nothing is shown.
    // setModel() then builds the full chain from them.
    EXPECT_TRUE(f.changes.empty());
    EXPECT_EQ(f.view->sortOrder(), 1);
    EXPECT_TRUE(f.view->isFolded());
    EXPECT_EQ(f.view->shownModel(), nullptr);

    f.view->setModel(&f.names);
    EXPECT_EQ(f.view->shownModel(), &f.view->folder());
    EXPECT_EQ(f.view->sorter().sourceModel(), &f.names);
}

TEST(FoldingListViewTest, WithoutAToolBarCommandsReapplyTheStoredSwitches)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "plain", wxPoint(40, 40), wxSize(300, 300));
    auto* view = new FoldingListView(frame);
    Changes changes;
    view->optionChanged.connect([&](int tool, bool on) { changes.push_back({tool, on}); });
    Names names{{"b", "a"}};
    // Sends a command straight to the view. 4711 is neither tool's id, so it stands for a command
    // of no concern to the switches.
    const auto command = [&](int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        view->GetEventHandler()->ProcessEvent(event);
    };

    view->setViewState(1, true);
    command(4711);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(view->shownModel(), nullptr);

    view->setModel(&names);
    EXPECT_EQ(view->shownModel(), &view->folder());
    EXPECT_EQ(view->folder().sourceModel(), &view->sorter());
    // With no bar to read, a command must not take the missing tools for switched off, or the
    // stored sorting and folding would be lost.
    command(4711);
    command(FoldingListView::ToolSort);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(view->sortOrder(), 1);
    EXPECT_TRUE(view->isFolded());
    frame->Destroy();
}

namespace {
// At namespace scope because the assert handler is a plain function pointer, and a lambda that
// captures a local counter could not be passed.
int assertions = 0;
void countAssertion(const wxString&, int, const wxString&, const wxString&, const wxString&)
{
    ++assertions;
}
} // namespace

TEST(FoldingListViewTest, AToolTheBarLacksCountsAsOff)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "sort only", wxPoint(40, 40), wxSize(300, 300));
    auto* view = new FoldingListView(frame);
    auto* bar = new wxToolBar(view, wxID_ANY);
    bar->AddCheckTool(FoldingListView::ToolSort, "sort", wxBitmap(16, 16));
    bar->Realize();
    view->setToolBar(bar);
    view->SetSizer(nullptr);
    view->buildLayout();
    Names names{{"b", "a"}};
    view->setModel(&names);

    assertions = 0;
    // The handler is in place only around the toggle and the sync, and the previous one returns
    // before the checks. Asking a wxToolBar for the state of a tool it does not have raises an
    // assertion, so a count of 0 shows that the fold tool was not asked for.
    const wxAssertHandler_t previous = wxSetAssertHandler(countAssertion);
    bar->ToggleTool(FoldingListView::ToolSort, true);
    // Called directly, as toggling the tool from code sends no event that would make the view read
    // the bar.
    view->syncFromToolBar();
    wxSetAssertHandler(previous);
    EXPECT_EQ(assertions, 0);
    EXPECT_EQ(view->shownModel(), &view->sorter());
    EXPECT_FALSE(view->isFolded());
    frame->Destroy();
}

TEST(FoldingListViewTest, TheSelectionStaysAcrossSorting)
{
    ViewFixture f;
    f.view->setModel(&f.names);
    // The index belongs to the names themselves, not to a proxy, which is what setRootSelection()
    // is given.
    const ModelIndex rpm = f.names.index(1, 0);
    f.view->grid()->setRootSelection(ModelSelection(rpm));
    ASSERT_TRUE(rootRow(*f.view) == 1);

    f.view->setViewState(1, false); // sorted: Boost, RPM, Temp 1, Temp 2
    EXPECT_TRUE(rootRow(*f.view) == 1);
    // RPM is at row 1 both unsorted and ascending, so this step alone would not tell a mapped
    // selection from an untouched row number. The descending step does, where the grid's row is 2
    // and the source row still 1.
    EXPECT_EQ(f.view->grid()->selection().first().row(), 1);

    f.view->setViewState(2, false); // descending: RPM is row 2
    EXPECT_TRUE(rootRow(*f.view) == 1);
    EXPECT_EQ(f.view->grid()->selection().first().row(), 2);

    f.view->setViewState(0, false);
    EXPECT_TRUE(rootRow(*f.view) == 1);
    EXPECT_EQ(f.view->grid()->selection().first().row(), 1);
}

TEST(FoldingListViewTest, TheGridTakesThePanelsFont)
{
    ViewFixture f;
    wxFont font = f.view->GetFont();
    // Three points more make the size differ from the one the grid already has, so the check
    // passes only if the panel hands the new font on.
    font.SetPointSize(font.GetPointSize() + 3);
    f.view->SetFont(font);
    EXPECT_EQ(f.view->grid()->GetFont().GetPointSize(), font.GetPointSize());
}

} // namespace folding_list_view_test
