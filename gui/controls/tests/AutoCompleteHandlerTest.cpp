// The completion list: filtering, the best match, keys, the pointer, the
// popup's height, trees flattened, a handed renderer, scrolling.
#include "gui/controls/AutoCompleteHandler.h"

#include "core/models/model/StandardItemModel.h"
#include "core/models/model/TreeModel.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/DefaultGridCellRenderer.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/grids/GridViewport.h"
#include "gui/grids/ModelGrid.h"
#include "gui/grids/axes/GridAxis.h"
#include "gui/widgets/TransientWindow.h"
#include "testing/KeyEvents.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/utils.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

// Rows are appended in the order given, so a word's place in the list is its row in the model. The
// tests rely on this when they change data by row or compare the model's order with the sorted
// one.
RCPtr<StandardItemModel> flatModel(const std::vector<const char*>& words)
{
    auto model = makeRC<StandardItemModel>();
    for (const char* word : words)
        model->append(makeRC<StandardModelItem>(String(word), 7));
    return model;
}

// Gives each test a shown frame, a fresh handler on it and a log of the accepted texts. The
// helpers read the handler's state in terms of texts, so the tests can compare plain strings
// instead of indexes.
class AutoCompleteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "complete", wxPoint(20, 20), wxSize(300, 100));
        frame->Show();
        handler = std::make_unique<AutoCompleteHandler>(frame);
        // The index is looked up in sourceModel(), so a test that compares chosen also checks that
        // the accepted index belongs to the source model and not to the list shown in the popup.
        handler->accepted.connect([this](const ModelIndex& index) {
            chosen.push_back(handler->sourceModel()->text(index, DisplayRole));
        });
        // The anchor is in screen coordinates, as the popup's position is compared with it in
        // those.
        anchor = wxRect(frame->ClientToScreen(wxPoint(10, 10)), wxSize(100, 14));
    }
    void TearDown() override
    {
        // The handler was built on the frame and goes first. Destroy() on a top-level window
        // defers the deletion, so settle() comes after it.
        handler.reset();
        frame->Destroy();
        korr::testing::settle();
    }

    // The texts of the shown rows, in the grid's order.
    std::vector<String> shownTexts()
    {
        std::vector<String> texts;
        // A hidden popup gives an empty list, so a test can expect {} for hidden without asking
        // the grid for its rows.
        if (!handler->isShown())
            return texts;
        ModelGrid* grid = handler->grid();
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            texts.push_back(grid->cellText(row, 0));
        return texts;
    }
    String currentText()
    {
        const ModelIndex current = handler->currentItem();
        // No current item reads as an empty string, which keeps the comparisons valid without a
        // selection.
        return current.isValid() ? handler->sourceModel()->text(current, DisplayRole) : String();
    }
    bool press(int keyCode)
    {
        wxKeyEvent event = korr::testing::keyEvent(wxEVT_KEY_DOWN);
        event.m_keyCode = keyCode;
        // The handler is called directly, so no window needs the keyboard focus. The result tells
        // whether the key was consumed; false means that it is passed on.
        return handler->onKeyDown(event);
    }

    wxFrame* frame = nullptr;
    std::unique_ptr<AutoCompleteHandler> handler;
    std::vector<String> chosen;
    wxRect anchor;
};

TEST_F(AutoCompleteTest, FiltersByModeAndText)
{
    handler->setModel(flatModel({"xaby", "Abc", "b"}));
    struct Case
    {
        int mode;
        const char* text;
        std::vector<String> shown; // sorted by column 0; empty: hidden
    };
    // Mode 0 hides the popup for an empty text, while mode 1 then offers the whole list. Mode 2
    // offers the whole list even when nothing matches, as for "zz". The match ignores case and may
    // lie inside the word: "ab" finds both "Abc" and "xaby".
    const Case cases[] = {
        {0, "", {}},
        {1, "", {"Abc", "b", "xaby"}},
        {2, "zz", {"Abc", "b", "xaby"}},
        {0, "ab", {"Abc", "xaby"}},
        {1, "AB", {"Abc", "xaby"}},
        {0, "q", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.mode << " '" << c.text << "'");
        handler->setFilterMode(c.mode);
        handler->show(c.text, anchor);
        // The popup is expected to be up exactly when the case lists rows, so an empty popup would
        // fail here.
        EXPECT_EQ(handler->isShown(), !c.shown.empty());
        EXPECT_EQ(shownTexts(), c.shown);
        // The matches in the model's order.
        if (!c.shown.empty()) {
            EXPECT_EQ(handler->indexes().size(), c.shown.size());
        }
    }

    // The skip filter drops whatever the text; the match filter replaces the
    // built-in match.
    handler->setFilterMode(1);
    // Mode 1 with an empty text would offer all three words, so the absence of "b" can come from
    // the skip filter alone.
    handler->setSkipFilter(
        [this](const ModelIndex& index) { return handler->sourceModel()->text(index, DisplayRole) == "b"; });
    handler->show("", anchor);
    EXPECT_EQ(shownTexts(), (std::vector<String>{"Abc", "xaby"}));
    handler->setMatchFilter([this](const String& text, const ModelIndex& index) {
        return handler->sourceModel()->text(index, DisplayRole).StartsWith(text);
    });
    handler->show("x", anchor);
    EXPECT_EQ(shownTexts(), std::vector<String>{"xaby"});
}

TEST_F(AutoCompleteTest, OrderFollowsChangesOfTheModel)
{
    auto model = flatModel({"delta", "bravo", "charlie"});
    handler->setModel(model);
    handler->setFilterMode(1);
    handler->show("", anchor);
    EXPECT_EQ(shownTexts(), (std::vector<String>{"bravo", "charlie", "delta"}));
    // The model is changed while the handler already holds it and has shown it once, so a list
    // sorted or read on the first show would miss the new row. The "a" typed next occurs in all
    // four words.
    model->append(makeRC<StandardModelItem>(String("alpha"), 7));
    handler->show("a", anchor);
    EXPECT_EQ(shownTexts(), (std::vector<String>{"alpha", "bravo", "charlie", "delta"}));
    // Row 1 is "bravo" by the order of appending. As "zulu" it has to move from second place in
    // the sorted list to the last.
    model->setData(model->index(1, 0), Variant(String("zulu")), DisplayRole);
    handler->show("", anchor);
    EXPECT_EQ(shownTexts(), (std::vector<String>{"alpha", "charlie", "delta", "zulu"}));
    // The texts searched are the changed ones, not those read before.
    handler->show("zu", anchor);
    EXPECT_EQ(shownTexts(), std::vector<String>{"zulu"});
    // The old text of the changed row must no longer match. Nothing else contains "brav", so the
    // popup closes instead of showing an empty list.
    handler->show("brav", anchor);
    EXPECT_FALSE(handler->isShown());
}

TEST_F(AutoCompleteTest, SortValuesOrderTheListStably)
{
    // Sort values that disagree with the texts' order; equal values keep the
    // model's order, also when the texts would order them the other way.
    auto model = flatModel({"b1", "a1", "c1", "a2", "d1"});
    // By row: b1 and a1 share 2, c1 has 1, a2 has 3 and d1 has 0. Ascending this gives d1, c1, b1,
    // a1, a2, with b1 before a1 because it comes first in the model.
    const int sortValues[] = {2, 2, 1, 3, 0};
    for (int row = 0; row < 5; ++row)
        model->setData(model->index(row, 0), Variant(sortValues[row]), SortRole);
    handler->setModel(model);
    handler->setFilterMode(1);
    handler->show("", anchor);
    EXPECT_EQ(shownTexts(), (std::vector<String>{"d1", "c1", "b1", "a1", "a2"}));
    // Filtering removes "a2" and must leave the rest in the order of the sort values.
    handler->show("1", anchor);
    EXPECT_EQ(shownTexts(), (std::vector<String>{"d1", "c1", "b1", "a1"}));
}

TEST_F(AutoCompleteTest, SelectsTheBestMatch)
{
    struct Case
    {
        bool nearest;
        std::vector<const char*> items;
        const char* text;
        const char* selected;
    };
    // Without nearest match, "cali" takes the word that begins with it and "cal" prefers the equal
    // word to the longer "calibration"; "ca" takes the first of several candidates. With nearest
    // match, "rpm" takes "RPM" over "rpm2" although the case differs, and falls back to "rpm2"
    // when no word is equal.
    const Case cases[] = {
        {false, {"cap", "calibration", "cal"}, "cali", "calibration"},
        {false, {"calibration", "cap", "cal"}, "cal", "cal"},
        {false, {"cal", "calibration", "cap"}, "ca", "cal"},
        {true, {"rpm2", "map", "RPM"}, "rpm", "RPM"},
        {true, {"map", "rpm2", "rpx"}, "rpm", "rpm2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto model = flatModel(c.items);
        handler->setModel(model);
        handler->setNearestMatch(c.nearest);
        handler->setFilterMode(2);
        handler->show(c.text, anchor);
        ASSERT_TRUE(handler->isShown());
        EXPECT_EQ(currentText(), c.selected);
        // The two accessors must name the same index right after the popup opens, before a key or
        // the pointer has moved anything.
        EXPECT_EQ(handler->currentSelection(), handler->currentItem());
    }
}

TEST_F(AutoCompleteTest, KeysMoveTheHighlightAcceptAndHide)
{
    std::vector<const char*> words;
    const char* names[] = {"a00", "a01", "a02", "a03", "a04", "a05", "a06", "a07",
                           "a08", "a09", "a10", "a11", "a12", "a13", "a14"};
    for (const char* name : names)
        words.push_back(name);
    handler->setModel(flatModel(words));
    // Both counters are connected before the first show, so they would also count a signal sent
    // while the popup opens.
    int highlights = 0;
    handler->highlightChanged.connect([&] { ++highlights; });
    int hidden = 0;
    handler->hidden.connect([&] { ++hidden; });

    EXPECT_FALSE(press(WXK_DOWN)); // not shown: passed on
    handler->show("a", anchor);
    ASSERT_TRUE(handler->isShown());
    EXPECT_EQ(currentText(), "a00");
    struct Step
    {
        int key;
        const char* current;
        bool consumed;
    };
    // The rows run from 0 to 14 and a page is 10 rows: from a01 Page Down goes to a11, then stops
    // at a14 instead of row 21. Page Up goes back to a04 and stops at a00. Up and Down at an end
    // stay there but are still consumed. Letters and Left are not, so they can still serve the
    // editing of the text.
    const Step steps[] = {
        {WXK_UP, "a00", true},       {WXK_DOWN, "a01", true},     {WXK_PAGEDOWN, "a11", true},
        {WXK_PAGEDOWN, "a14", true}, {WXK_DOWN, "a14", true},     {WXK_PAGEUP, "a04", true},
        {WXK_PAGEUP, "a00", true},   {'A', "a00", false},         {WXK_LEFT, "a00", false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.key);
        EXPECT_EQ(press(step.key), step.consumed);
        EXPECT_EQ(currentText(), step.current);
    }
    // Equals the number of consumed keys in the table, including the Up and the Down that left the
    // row where it was.
    EXPECT_EQ(highlights, 7);

    // Down moves from a00 to a01, and Tab accepts that row. The acceptance closes the popup, which
    // is the first hiding in this test, hence the count of 1.
    press(WXK_DOWN);
    press(WXK_TAB);
    EXPECT_EQ(chosen, std::vector<String>{"a01"});
    EXPECT_FALSE(handler->isShown());
    EXPECT_EQ(hidden, 1);

    // Without a selection Up takes the last row, Down the first.
    handler->setAutoSelect(false);
    for (const auto& [key, expected] : {std::pair{WXK_UP, "a14"}, std::pair{WXK_DOWN, "a00"}}) {
        // Clears what the previous pass left behind, so that each key starts without a current
        // row.
        handler->reset();
        handler->show("a", anchor);
        EXPECT_FALSE(handler->currentItem().isValid());
        press(key);
        EXPECT_EQ(currentText(), expected);
    }
    for (const int key : {WXK_ESCAPE, WXK_CANCEL}) {
        handler->show("a", anchor);
        EXPECT_TRUE(press(key));
        EXPECT_FALSE(handler->isShown());
    }
    // Still the single acceptance by Tab: Escape and Cancel close the popup without choosing.
    EXPECT_EQ(chosen.size(), 1u);
}

TEST_F(AutoCompleteTest, PopupHeightFollowsTheRows)
{
    std::vector<const char*> many(20, "item");
    // Pairs of model rows and rows the popup has room for. Up to 12 rows fit, so 3 rows give a
    // height of 3 and 20 rows give a height of 12; the others have to be scrolled to.
    for (const auto& [rows, visible] : {std::pair{3, 3}, std::pair{20, 12}}) {
        SCOPED_TRACE(rows);
        handler->setModel(flatModel(std::vector<const char*>(many.begin(), many.begin() + rows)));
        handler->show("it", anchor);
        ASSERT_TRUE(handler->isShown());
        ModelGrid* grid = handler->grid();
        // The distance from one row to the next is the cell plus the axis spacing. The popup is
        // expected to be 2 pixels higher than its visible rows.
        const int rowSize = int(grid->rowAxis().cellSize(0)) + grid->rowAxis().spacing();
        EXPECT_EQ(handler->popup()->GetSize().y, visible * rowSize + 2);
        // The anchor is 100 wide, so the popup has a minimum width of its own and does not simply
        // take the anchor's.
        EXPECT_GE(handler->popup()->GetSize().x, 200);
        // Under the anchor.
        EXPECT_GE(handler->popup()->GetScreenPosition().y, anchor.GetBottom());
        handler->hide();
    }
}

TEST_F(AutoCompleteTest, PointerHighlightsAndReleaseChooses)
{
    handler->setModel(flatModel({"alpha", "beta", "gamma"}));
    handler->setFilterMode(1);
    handler->show("", anchor);
    ASSERT_TRUE(handler->isShown());
    korr::testing::settle();
    ModelGrid* grid = handler->grid();
    wxWindow* viewport = grid->viewport();
    ASSERT_NE(viewport, nullptr);
    // Sends a pointer event straight to the viewport, 4 pixels into the row's cell and halfway
    // down it. ProcessEvent runs the handlers before it returns, so the results can be checked at
    // once and the real pointer plays no part.
    const auto send = [&](wxEventType type, int row) {
        const wxRect cell = grid->cellRectInViewport(row, 0);
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(cell.x + 4, cell.y + cell.height / 2));
        event.SetEventObject(viewport);
        viewport->GetEventHandler()->ProcessEvent(event);
    };
    send(wxEVT_MOTION, 1);
    EXPECT_EQ(handler->hoverRow(), 1);
    // Hovering selects the row in the grid as well, so pointer and keys share one highlight.
    EXPECT_EQ(grid->selection().first().row(), 1);
    send(wxEVT_MOTION, 2);
    EXPECT_EQ(handler->hoverRow(), 2);
    EXPECT_TRUE(chosen.empty());
    EXPECT_TRUE(handler->isShown());
    // The release alone chooses; no press is sent before it.
    send(wxEVT_LEFT_UP, 2);
    EXPECT_EQ(chosen, std::vector<String>{"gamma"});
    EXPECT_FALSE(handler->isShown());
}

// Counts the pointer releases that reach the GUI library's filters.
struct ReleaseCounter : wxEventFilter
{
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_LEFT_UP)
            ++releases;
        // Event_Skip lets the event continue to the usual handlers, so counting does not change
        // what is tested.
        return Event_Skip;
    }
    int releases = 0;
};

TEST_F(AutoCompleteTest, AChoiceThatDestroysTheHandlerEndsThereAndLosesNoEvent)
{
    for (const bool byPointer : {false, true}) {
        SCOPED_TRACE(byPointer ? "release over a row" : "Enter");
        ReleaseCounter counter; // asked after the handler's own filter
        // wxWidgets asks the filter added last first. Added before the popup is shown, this one
        // comes after any filter installed from then on.
        wxEvtHandler::AddFilter(&counter);
        handler->setModel(flatModel({"alpha", "beta"}));
        handler->setFilterMode(1);
        int accepted = 0;
        // The handler is deleted from within its own signal, so it must not touch its members once
        // the signal returns. The slot from SetUp reads handler too and therefore has to run
        // before this one in the first pass.
        handler->accepted.connect([&](const ModelIndex&) {
            ++accepted;
            handler.reset();
        });
        handler->show("", anchor);
        ASSERT_TRUE(handler->isShown());
        korr::testing::settle();
        if (byPointer) {
            ModelGrid* grid = handler->grid();
            wxWindow* viewport = grid->viewport();
            const wxRect cell = grid->cellRectInViewport(1, 0);
            wxMouseEvent release(wxEVT_LEFT_UP);
            release.SetPosition(wxPoint(cell.x + 4, cell.y + cell.height / 2));
            release.SetEventObject(viewport);
            // The handler is destroyed during this call, so the grid and viewport taken from it
            // are not used afterwards.
            viewport->GetEventHandler()->ProcessEvent(release);
            // The release still reached the filters after the handler's.
            EXPECT_EQ(counter.releases, 1);
        } else {
            // onKeyDown must still return true although its object has been deleted in the
            // meantime.
            EXPECT_TRUE(press(WXK_RETURN));
        }
        EXPECT_EQ(accepted, 1);
        EXPECT_EQ(handler, nullptr);
        korr::testing::settle();
        // The counter is a local of this pass and has to leave the filter list before it goes out
        // of scope.
        wxEvtHandler::RemoveFilter(&counter);
        // The next pass needs a handler again. The new one has no connection to chosen, so this
        // test counts with its own slot.
        handler = std::make_unique<AutoCompleteHandler>(frame);
    }
}

struct Name
{
    String name;
};

struct NameTraits : FieldTraits<Name>
{
    NameTraits() { addField("Name").displayTextFunction = [](const Name& n) { return n.name; }; }
};

using NameNode = TTreeModelValueNode<Name>;
using NameTree = TTreeModel<NameNode, NameTraits>;

TEST_F(AutoCompleteTest, OffersEveryLevelOfATree)
{
    // Builds engine with the children "fuel map" and "idle map", "fuel trim map" one level below
    // "fuel map", and gearbox beside engine.
    NameTree tree;
    auto node = [](const char* name) { return RCPtr<NameNode>(new NameNode(Name{name})); };
    auto engine = node("engine");
    auto fuel = node("fuel map");
    auto idle = node("idle map");
    tree.appendNode(tree.topNode(), engine);
    tree.appendNode(tree.topNode(), node("gearbox"));
    tree.appendNode(engine.get(), fuel);
    tree.appendNode(fuel.get(), node("fuel trim map"));
    tree.appendNode(engine.get(), idle);
    handler->setSourceModel(&tree);
    handler->show("map", anchor);
    ASSERT_TRUE(handler->isShown());
    // Matches from the second and third level appear in one flat list. The parent "engine" does
    // not match and is left out, although nodes below it do match.
    EXPECT_EQ(shownTexts(), (std::vector<String>{"fuel map", "fuel trim map", "idle map"}));
    // The chosen index is one of the tree's own.
    press(WXK_DOWN);
    // The popup opens on "fuel map", so one Down leads to "fuel trim map", the deepest node.
    press(WXK_RETURN);
    ASSERT_EQ(chosen, std::vector<String>{"fuel trim map"});
    // The tree lives on this test's stack while the handler lasts until TearDown, so the handler
    // has to let go of it first.
    handler->setSourceModel(nullptr);
}

} // namespace

namespace {

// Draws as the default renderer does and notes the rows it drew.
class NotingRenderer : public DefaultGridCellRenderer
{
public:
    void draw(ui::GridCellRenderInfo& info) override
    {
        // The cast relies on the grid passing its own GridCellRenderInfo, which carries the row. A
        // row is noted again each time it is painted.
        rows.push_back(static_cast<GridCellRenderInfo&>(info).row);
        DefaultGridCellRenderer::draw(info);
    }
    std::vector<int> rows;
};

} // namespace

TEST_F(AutoCompleteTest, AHandedRendererDrawsTheListFromTheNextShow)
{
    handler->setModel(flatModel({"alpha", "beta", "gamma"}));
    handler->setFilterMode(1);
    handler->show("", anchor);
    ASSERT_TRUE(handler->isShown());
    RCPtr<NotingRenderer> renderer(new NotingRenderer);
    handler->setCellRenderer(renderer.get());
    // Handing over a renderer closes an open list, and the new one is used when the list is shown
    // again.
    EXPECT_FALSE(handler->isShown());
    handler->show("a", anchor);
    ASSERT_TRUE(handler->isShown());
    ModelGrid* grid = handler->grid();
    EXPECT_EQ(&grid->cellRenderer(), renderer.get());
    // Refresh marks the viewport as dirty and Update paints it at once, so the rows are noted
    // before they are compared.
    grid->viewport()->Refresh();
    grid->viewport()->Update();
    korr::testing::settle();
    // Every shown row ("alpha", "beta", "gamma" all hold an a) is drawn
    // through it.
    std::sort(renderer->rows.begin(), renderer->rows.end());
    // Repeated painting may note a row more than once and in any order, so the sorted list is
    // reduced to distinct rows.
    renderer->rows.erase(std::unique(renderer->rows.begin(), renderer->rows.end()),
                         renderer->rows.end());
    EXPECT_EQ(renderer->rows, (std::vector<int>{0, 1, 2}));
    handler->hide();
}

TEST_F(AutoCompleteTest, ScrollLinesMovesTheRowsShownAndStopsAtTheEnds)
{
    std::vector<const char*> names;
    std::vector<std::string> texts;
    // Two digits keep the alphabetical order equal to the row order; without the padding "n10"
    // would sort before "n2".
    for (int i = 0; i < 30; ++i)
        texts.push_back(wxString::Format("n%02d", i).ToStdString());
    // A second loop, because names holds pointers into the strings of texts. A growing vector may
    // move its strings and would leave earlier pointers dangling.
    for (const std::string& t : texts)
        names.push_back(t.c_str());
    handler->setModel(flatModel(names));
    handler->setAutoSelect(false);
    // Without a popup there is nothing to scroll.
    handler->scrollLines(3);
    handler->show("n", anchor);
    ASSERT_TRUE(handler->isShown());
    korr::testing::settle();
    ModelGrid* grid = handler->grid();
    // The row at the top of the list.
    const auto topRow = [grid] {
        // The first row whose bottom edge is not above the viewport is the top one, even when it
        // is partly cut off.
        for (int row = 0; row < 30; ++row)
            if (grid->cellRectInViewport(row, 0).GetBottom() >= 0)
                return row;
        return -1;
    };
    EXPECT_EQ(topRow(), 0);
    struct Step
    {
        int lines;
        int top; // -1: scrolled to the end
    };
    // From row 0, 5 lines lead to row 5 and -2 back to row 3. 100 goes past the end and stops
    // there, and -100 stops at row 0.
    const Step steps[] = {{5, 5}, {-2, 3}, {100, -1}, {-100, 0}};
    const int height = grid->viewport()->GetClientSize().y;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.lines);
        handler->scrollLines(step.lines);
        if (step.top >= 0) {
            EXPECT_EQ(topRow(), step.top);
            // Exactly 0 means that scrolling goes by whole rows and leaves no part of the row
            // above.
            EXPECT_EQ(grid->cellRectInViewport(step.top, 0).y, 0);
        } else {
            // The last row shows whole, at the bottom of the list.
            const wxRect lastRow = grid->cellRectInViewport(29, 0);
            // Together the two limits place the last row's bottom within one row height of the
            // viewport's end: not cut off, and with no room for another row below it.
            EXPECT_LE(lastRow.GetBottom(), height);
            EXPECT_GT(lastRow.GetBottom(), height - lastRow.height);
        }
    }
    // Scrolling leaves the highlight alone.
    EXPECT_FALSE(handler->currentItem().isValid());
}
