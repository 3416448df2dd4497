/*
 * Tests the layout builders, which collect entries with << and make the wx sizer when sizer() is
 * called with a default gap, together with the helpers for expanding sizers, freezing, reparenting
 * and relayout. Out pointers given to an entry or builder are filled at that moment, and the tests
 * use them to find the items and sizers made. The fixture's frame is the parent of most windows,
 * so a test deletes just the sizers and items it has not handed to a window.
 */
#include "gui/widgets/SizerBuilder.h"

#include "gui/widgets/BoxSizer.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/LayoutHelpers.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>

using namespace korr::gui::wx;

namespace {

// A frame for one test, destroyed with it.
class SizerBuilderTest : public ::testing::Test
{
protected:
    void SetUp() override { frame = new wxFrame(nullptr, wxID_ANY, "layout"); }
    void TearDown() override { frame->Destroy(); }

    // The minimum size is what the sizers calculate with, so it decides the positions and widths
    // expected below. Without a parent the panel goes on the fixture's frame.
    wxPanel* box(int width, int height, wxWindow* parent = nullptr)
    {
        auto* panel = new wxPanel(parent ? parent : frame);
        panel->SetMinSize(wxSize(width, height));
        return panel;
    }

    wxFrame* frame = nullptr;
};

// User data that says when it is deleted.
class Tracked : public wxObject
{
public:
    explicit Tracked(bool& deleted) : deleted_(deleted) {}
    ~Tracked() override { deleted_ = true; }

private:
    bool& deleted_;
};

// A vertical box decides the vertical position itself, so centring in that direction has no
// meaning there and the column strips the bit. A row and a grid keep it, and wxLEFT survives in
// all three.
TEST_F(SizerBuilderTest, OnlyAColumnDropsVerticalCentring)
{
    struct Case
    {
        const char* container;
        std::shared_ptr<SizerContainer> builder;
        int expected;
    };
    const int asked = wxALIGN_CENTER_VERTICAL | wxLEFT;
    Case cases[] = {
        {"column", std::make_shared<SizerBuilder>(), wxLEFT},
        {"row", std::make_shared<HSizerBuilder>(), asked},
        {"grid", std::make_shared<GridSizerBuilder>(0, 2), asked},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.container);
        wxWindow* window = box(10, 10);
        wxSizerItem* item = nullptr;
        wxSizer* sizer = (*c.builder << SizerEntry(window, 0, asked, 3, nullptr, &item)).sizer(5);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(sizer->GetItem(window), item);
        EXPECT_EQ(item->GetFlag(), c.expected);
        EXPECT_EQ(item->GetBorder(), 3);
        // Deletes the sizer and its items; the window belongs to the frame and stays.
        delete sizer;
    }
}

TEST_F(SizerBuilderTest, TheDefaultGapIsResolvedWhenTheSizerIsMade)
{
    struct Case
    {
        int gap;
        int defaultGap;
        int resolved;
    };
    // -1 asks for the default passed to sizer(), while 0 is a real gap of nothing and must not be
    // replaced by it.
    const Case cases[] = {{-1, 7, 7}, {0, 7, 0}, {3, 7, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        wxWindow* first = box(20, 10);
        wxWindow* second = box(20, 10);
        SizerBuilder column(c.gap);
        EXPECT_EQ(column.gap(), c.gap);
        wxSizer* sizer =
            (column << SizerEntry(first, 0) << SizerEntry(second, 0)).sizer(c.defaultGap);
        EXPECT_EQ(column.gap(), c.resolved);
        // Made once: a later default does not change it.
        EXPECT_EQ(column.sizer(99), sizer);
        EXPECT_EQ(static_cast<BoxSizer*>(sizer)->gap(), c.resolved);
        frame->SetSizer(sizer);
        frame->Layout();
        // GetBottom() is the last row inside the window, hence the extra 1. With a gap of 7 the
        // first window covers 0 to 9 and the second starts at 17: 17 - 9 - 1 = 7.
        EXPECT_EQ(second->GetPosition().y - first->GetRect().GetBottom() - 1, c.resolved);
        // This deletes the sizer while its windows still exist, and leaves the frame empty for the
        // next case.
        frame->SetSizer(nullptr);
        first->Destroy();
        second->Destroy();
    }
}

TEST_F(SizerBuilderTest, ItemsArriveInTheOrderWrittenAndNestedContainersAfterTheirItems)
{
    BoxSizer* row = nullptr;
    BoxSizer* root = nullptr;
    wxSizerItem* rowItem = nullptr;
    wxSizerItem* labelItem = nullptr;
    wxWindow* a = box(10, 10);
    wxWindow* b = box(10, 10);
    wxWindow* c = box(10, 10);
    wxSizer* sizer = (SizerBuilder(-1, &root)
                      << SizerEntry::label(frame, "Name", 0, wxALIGN_CENTER_VERTICAL, 0, &labelItem)
                      << SizerEntry(HSizerBuilder(2, &row)
                                        << SizerEntry(a, 0) << SizerSpacer::horizontal(6)
                                        << SizerEntry(b),
                                    0, wxALL, 4, nullptr, &rowItem)
                      << SizerEntry(c))
                         .sizer(5);
    ASSERT_EQ(sizer, root);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(root->GetItemCount(), 3u);
    // GetItem also takes window and sizer pointers, and a plain 0 would convert to those as well,
    // so the index is spelled as size_t to keep the call unambiguous.
    EXPECT_EQ(root->GetItem(size_t(0)), labelItem);
    EXPECT_EQ(root->GetItem(size_t(1)), rowItem);
    EXPECT_EQ(rowItem->GetSizer(), row);
    EXPECT_EQ(rowItem->GetProportion(), 0);
    EXPECT_EQ(rowItem->GetFlag(), wxALL);
    EXPECT_EQ(rowItem->GetBorder(), 4);
    EXPECT_EQ(root->GetItem(size_t(2))->GetWindow(), c);
    // The row was given its own gap of 2; the root was given -1 and so takes the 5 passed to
    // sizer().
    EXPECT_EQ(row->gap(), 2);
    EXPECT_EQ(root->gap(), 5);

    ASSERT_EQ(row->GetItemCount(), 3u);
    EXPECT_EQ(row->GetItem(size_t(0))->GetWindow(), a);
    EXPECT_EQ(row->GetItem(size_t(1))->GetSize(), wxSize(6, 1));
    // A window's defaults: proportion 1, wxEXPAND, no border.
    const wxSizerItem* bItem = row->GetItem(size_t(2));
    EXPECT_EQ(bItem->GetWindow(), b);
    EXPECT_EQ(bItem->GetProportion(), 1);
    EXPECT_EQ(bItem->GetFlag(), wxEXPAND);
    EXPECT_EQ(bItem->GetBorder(), 0);

    // The label: a new Label on the parent with style 0, proportion 0; the
    // column dropped its vertical centring.
    auto* label = dynamic_cast<Label*>(labelItem->GetWindow());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetParent(), frame);
    EXPECT_EQ(label->GetLabel(), "Name");
    EXPECT_EQ(labelItem->GetProportion(), 0);
    EXPECT_EQ(labelItem->GetFlag(), 0);
    // Takes the nested row with it, since the root's item owns that sizer.
    delete sizer;
}

TEST_F(SizerBuilderTest, SpacersTakeTheirFormAndProportion)
{
    struct Case
    {
        const char* form;
        SizerSpacer spacer;
        wxSize size;
        int proportion;
    };
    // The form fixes the size: a length of 5 becomes 5 x 5, 1 x 5 or 5 x 1. A stretch has no size
    // of its own and lives from its proportion of 1.
    const Case cases[] = {
        {"square", SizerSpacer::square(5), wxSize(5, 5), 0},
        {"vertical", SizerSpacer::vertical(5, 2), wxSize(1, 5), 2},
        {"horizontal", SizerSpacer::horizontal(5), wxSize(5, 1), 0},
        {"stretch", SizerSpacer::stretch(), wxSize(0, 0), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        wxSizerItem* item = nullptr;
        // A spacer brings its own proportion, so this form of the entry takes flag, border, user
        // data and out pointer, but no proportion.
        wxSizer* sizer =
            (HSizerBuilder() << SizerEntry(c.spacer, wxTOP, 2, nullptr, &item)).sizer(5);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->IsSpacer());
        EXPECT_EQ(item->GetSpacer(), c.size);
        EXPECT_EQ(item->GetProportion(), c.proportion);
        EXPECT_EQ(item->GetFlag(), wxTOP);
        EXPECT_EQ(item->GetBorder(), 2);
        delete sizer;
    }
}

TEST_F(SizerBuilderTest, ANullVariableAddsNothingAndWritesNull)
{
    wxWindow* missing = nullptr;
    wxSizer* noSizer = nullptr;
    wxWindow* present = box(10, 10);
    bool userDataDeleted = false;
    // Both out pointers start at a real item, so that finding null later proves they were written
    // and not merely left alone. The marker never enters a sizer, and the test deletes it itself.
    auto* marker = new wxSizerItem();
    wxSizerItem* missingItem = marker;
    wxSizerItem* noSizerItem = marker;
    wxSizer* sizer = (SizerBuilder() << SizerEntry(missing, 1, wxEXPAND, 0,
                                                   new Tracked(userDataDeleted), &missingItem)
                                     << SizerEntry(present)
                                     << SizerEntry(noSizer, 1, wxEXPAND, 0, nullptr, &noSizerItem))
                         .sizer(5);
    EXPECT_EQ(missingItem, nullptr);
    EXPECT_EQ(noSizerItem, nullptr);
    // The item would have owned the user data.
    EXPECT_TRUE(userDataDeleted);
    ASSERT_EQ(sizer->GetItemCount(), 1u);
    EXPECT_EQ(sizer->GetItem(size_t(0))->GetWindow(), present);
    delete marker;
    delete sizer;
}

TEST_F(SizerBuilderTest, VariablesAreReadWhenTheLayoutIsEvaluatedAndEntriesCommitOnce)
{
    wxWindow* later = nullptr;
    // The entry refers to the variable and does not copy its value: it is null here, yet the
    // window assigned on the next line ends up in the sizer. The variable must therefore live
    // until sizer() has run.
    const SizerEntryChain chain = SizerBuilder() << SizerEntry(later, 0);
    later = box(10, 10);
    wxSizer* sizer = chain.sizer(5);
    ASSERT_EQ(sizer->GetItemCount(), 1u);
    EXPECT_EQ(sizer->GetItem(size_t(0))->GetWindow(), later);
    // The second call returns the sizer already made and does not add the entry again.
    EXPECT_EQ(chain.sizer(5), sizer);
    EXPECT_EQ(sizer->GetItemCount(), 1u);
    delete sizer;
}

TEST_F(SizerBuilderTest, AStretchPlacementAlwaysHasProportionOne)
{
    wxWindow* window = box(10, 10);
    SizerEntry stretched = SizerEntry::stretch(SizerBuilder() << SizerEntry(window), wxALL, 3);
    // What the enclosing level asks for does not matter.
    stretched.proportion = 0;
    stretched.userData = new wxObject;
    wxSizerItem* placed = nullptr;
    stretched.outItem = &placed;
    // A stretch placement does not pass the user data on to its item, so nothing else takes
    // ownership and the test has to free it.
    std::unique_ptr<wxObject> ignored(stretched.userData);
    wxSizer* root = (HSizerBuilder() << std::move(stretched)).sizer(5);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->GetProportion(), 1);
    EXPECT_EQ(placed->GetUserData(), nullptr);
    EXPECT_EQ(placed->GetFlag(), wxALL);
    EXPECT_EQ(placed->GetBorder(), 3);
    // This is the window's own default proportion inside the nested column, separate from the 1
    // forced on the column's item.
    EXPECT_EQ(placed->GetSizer()->GetItem(window)->GetProportion(), 1);
    delete root;

    // The same through the entry's own placement call.
    SizerBuilder column;
    wxWindow* other = box(10, 10);
    SizerEntry entry(other);
    // The entry is placed without <<, so the test names the container it belongs to.
    entry.owner = &column;
    // Adds the window to the owner's column and returns a new item that holds the column's sizer.
    // The flag and border given here go to that outer item; the window keeps its own defaults.
    wxSizerItem* item = entry.commitInStretchBox(5, wxEXPAND, 2);
    EXPECT_EQ(item->GetProportion(), 1);
    EXPECT_EQ(item->GetBorder(), 2);
    // The sizer exists by now, so the 0 passed here has no effect as a default gap.
    EXPECT_EQ(item->GetSizer(), column.sizer(0));
    EXPECT_EQ(column.sizer(0)->GetItem(other)->GetFlag(), wxEXPAND);
    // A container is placed once: later placements answer the same item.
    EXPECT_EQ(column.item(5, 0, 0, 0, nullptr), item);
    // The item was never added to a sizer. Deleting it also deletes the column's sizer it holds.
    delete item;
}

TEST_F(SizerBuilderTest, AGridMakesItsGrowableColumnAndRowWhenItEnds)
{
    wxFlexGridSizer* grid = nullptr;
    {
        // As used here: any number of rows, 2 columns, a vertical gap of 3, the horizontal gap
        // left to the default, column 1 growable and no growable row.
        GridSizerBuilder builder(0, 2, 3, -1, 1, -1, &grid);
        wxWindow* a = box(10, 10);
        wxWindow* b = box(10, 10);
        (builder << SizerEntry(a) << SizerEntry(b)).sizer(6);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->GetVGap(), 3);
        EXPECT_EQ(grid->GetHGap(), 6);
        EXPECT_FALSE(grid->IsColGrowable(1));
    }
    // The builder's destructor marks the column, so this holds only after the block; the check
    // inside it still sees a fixed column.
    EXPECT_TRUE(grid->IsColGrowable(1));
    EXPECT_FALSE(grid->IsColGrowable(0));
    EXPECT_FALSE(grid->IsRowGrowable(0));
    // The growable column takes the free width.
    frame->SetSizer(grid);
    frame->SetClientSize(200, 100);
    frame->Layout();
    // Client width 200 less the first column's 10 and the horizontal gap of 6 leaves 184.
    EXPECT_EQ(grid->GetColWidths()[1], 200 - 10 - 6);

    // A grid that was never made does nothing when it ends.
    {
        // It asks for growable column and row 0, but sizer() is never called, so the destructor
        // has no grid to apply them to.
        GridSizerBuilder unused(2, 2, -1, -1, 0, 0);
    }
}

TEST_F(SizerBuilderTest, ItemMakersAnswerNullForNull)
{
    EXPECT_EQ(newWindowSizerItem(nullptr, 1, 0, 0, nullptr), nullptr);
    EXPECT_EQ(newNestedSizerItem(nullptr, 1, 0, 0, nullptr), nullptr);
    std::unique_ptr<wxSizerItem> item(newWindowSizerItem(frame, 2, wxALL, 4, nullptr));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetWindow(), frame);
    EXPECT_EQ(item->GetProportion(), 2);
    // Lets go of the frame before the item is deleted; the item's destructor would otherwise still
    // act on the frame's link to its sizer.
    item->DetachWindow();
}

// A sizer that says when it is deleted.
class TrackedSizer : public wxBoxSizer
{
public:
    explicit TrackedSizer(bool& deleted) : wxBoxSizer(wxVERTICAL), deleted_(deleted) {}
    ~TrackedSizer() override { deleted_ = true; }

private:
    bool& deleted_;
};

TEST_F(SizerBuilderTest, ExpandingSizersFillTheWindow)
{
    auto* host = new wxPanel(frame);
    bool previousDeleted = false;
    host->SetSizer(new TrackedSizer(previousDeleted));
    wxWindow* content = box(40, 30, host);
    wxSizerItem* item = newWindowSizerItem(content, 0, 0, 9, nullptr);
    // Replaces and deletes the host's former sizer. The proportion 0, missing flags and border 9
    // the item was made with are overwritten, so callers need not prepare it.
    wxSizer* sizer = setExpandingSizer(host, 4, item);
    EXPECT_TRUE(previousDeleted);
    EXPECT_EQ(host->GetSizer(), sizer);
    EXPECT_EQ(item->GetProportion(), 1);
    EXPECT_EQ(item->GetFlag(), wxEXPAND | wxALL);
    // wxEXPAND is 0x2000 and wxALL is 0x00F0; the literal pins the combined bits.
    EXPECT_EQ(item->GetFlag(), 0x20F0);
    EXPECT_EQ(item->GetBorder(), 4);
    // The sizer set the size hints.
    EXPECT_EQ(host->GetMinClientSize(), wxSize(48, 38));
    // The content's 40 x 30 plus a border of 4 on each side gives 48 x 38, and the host has taken
    // that size at once.
    EXPECT_EQ(host->GetClientSize(), wxSize(48, 38));

    // Deletes the sizer and its item but not the content panel, which is a child of the host and
    // can go into a new item.
    host->SetSizer(nullptr);
    wxSizerItem* bare = newWindowSizerItem(content, 0, 0, 9, nullptr);
    setExpandingSizerNoBorder(host, bare);
    EXPECT_EQ(bare->GetFlag(), wxEXPAND);
    // The border stays at 9 but has no effect, because the flag names no side for it.
    EXPECT_EQ(bare->GetBorder(), 9);

    auto* column = new wxBoxSizer(wxVERTICAL);
    wxSizerItem* added = newWindowSizerItem(box(5, 5), 0, 0, 0, nullptr);
    EXPECT_EQ(addExpanding(column, 6, added), column);
    EXPECT_EQ(column->GetItem(size_t(0)), added);
    EXPECT_EQ(added->GetProportion(), 1);
    EXPECT_EQ(added->GetFlag(), wxEXPAND | wxALL);
    EXPECT_EQ(added->GetBorder(), 6);
    delete column;
}

TEST_F(SizerBuilderTest, TheFirstWindowOfAStretchFirstRowTakesTheExtraWidth)
{
    wxWindow* first = box(30, 20);
    wxWindow* second = box(50, 20);
    BoxSizer* row = rowStretchFirst(first, second);
    ASSERT_EQ(row->GetOrientation(), wxHORIZONTAL);
    EXPECT_EQ(row->gap(), defaultBorder());
    frame->SetSizer(row);
    frame->SetClientSize(300, 40);
    frame->Layout();
    EXPECT_EQ(second->GetSize().x, 50);
    // The second window keeps its minimum width, and the first gets what is left after that and
    // the gap. With a gap of 5, for example, that would be 245.
    EXPECT_EQ(first->GetSize().x, 300 - 50 - defaultBorder());
    EXPECT_EQ(first->GetSize().y, 40);
}

TEST_F(SizerBuilderTest, NestedFreezesFreezeOnce)
{
    {
        ScopedFreeze outer(frame);
        EXPECT_EQ(outer.held(), frame);
        EXPECT_TRUE(frame->IsFrozen());
        {
            ScopedFreeze inner(frame);
            // The frame is already frozen, so the inner scope holds nothing and its end must not
            // thaw what the outer one still needs.
            EXPECT_EQ(inner.held(), nullptr);
        }
        EXPECT_TRUE(frame->IsFrozen());
    }
    EXPECT_FALSE(frame->IsFrozen());

    // Frozen by someone else: the scope leaves it as it was.
    frame->Freeze();
    {
        ScopedFreeze scope(frame);
    }
    EXPECT_TRUE(frame->IsFrozen());
    frame->Thaw();
    EXPECT_FALSE(frame->IsFrozen());

    ScopedFreeze none(nullptr);
    EXPECT_EQ(none.held(), nullptr);

    // A frozen window deleted inside the scope is not thawed afterwards.
    {
        auto* page = new wxPanel(frame);
        ScopedFreeze scope(page);
        // The scope has to notice the deletion and drop its pointer; otherwise its destructor
        // would call Thaw() on a window that is gone.
        delete page;
        EXPECT_EQ(scope.held(), nullptr);
    }
}

// A window that counts the reparent calls it gets.
class CountingPanel : public wxPanel
{
public:
    using wxPanel::wxPanel;
    // Counts before forwarding, so a call is recorded even when wxWidgets returns false because
    // the parent is unchanged.
    bool Reparent(wxWindowBase* parent) override
    {
        ++reparents;
        return wxPanel::Reparent(parent);
    }
    int reparents = 0;
};

TEST_F(SizerBuilderTest, ReparentingLeavesTheSizerOnlyForANewParent)
{
    auto* other = new wxPanel(frame);
    auto* window = new CountingPanel(frame);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(window);
    frame->SetSizer(sizer);

    // The call is still forwarded for the same parent, but the window must keep its place in the
    // sizer.
    reparentWindow(window, frame);
    EXPECT_EQ(window->reparents, 1);
    EXPECT_EQ(window->GetContainingSizer(), sizer);
    EXPECT_EQ(window->GetParent(), frame);

    // With a new parent the window has to leave the sizer, which would otherwise go on placing a
    // window that is no longer a child of the frame.
    reparentWindow(window, other);
    EXPECT_EQ(window->reparents, 2);
    EXPECT_EQ(window->GetContainingSizer(), nullptr);
    EXPECT_EQ(sizer->GetItemCount(), 0u);
    EXPECT_EQ(window->GetParent(), other);
}

TEST_F(SizerBuilderTest, SameOrInside)
{
    auto* child = new wxPanel(frame);
    auto* grandchild = new wxPanel(child);
    auto* sibling = new wxPanel(frame);
    struct Case
    {
        const char* what;
        const wxWindow* ancestor;
        const wxWindow* window;
        bool expected;
    };
    // The relation holds at any depth but only one way: the grandchild is inside the child, not
    // the reverse. A single null gives false.
    const Case cases[] = {
        {"itself", child, child, true},
        {"grandchild", frame, grandchild, true},
        {"child", child, grandchild, true},
        {"parent", grandchild, child, false},
        {"sibling", sibling, grandchild, false},
        {"no ancestor", nullptr, child, false},
        {"no window", child, nullptr, false},
        // Both null are the same pointer.
        {"both null", nullptr, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(isSameOrInside(c.ancestor, c.window), c.expected);
    }
}

} // namespace

namespace {

// A panel that counts its layouts.
class LayoutCountingPanel : public wxPanel
{
public:
    using wxPanel::wxPanel;
    bool Layout() override
    {
        ++layouts;
        return wxPanel::Layout();
    }
    int layouts = 0;
};

// A frame that counts its layouts.
class LayoutCountingFrame : public wxFrame
{
public:
    using wxFrame::wxFrame;
    bool Layout() override
    {
        ++layouts;
        return wxFrame::Layout();
    }
    int layouts = 0;
};

} // namespace

TEST_F(SizerBuilderTest, RelayoutUpwardsStopsAfterTheFirstTopLevelWindow)
{
    // owner frame > dialog frame (top level) > outer > inner
    auto* owner = new LayoutCountingFrame(nullptr, wxID_ANY, "owner");
    // This frame has a parent and is top level all the same, so following parents alone would
    // carry on to the owner.
    auto* dialog = new LayoutCountingFrame(owner, wxID_ANY, "inner frame");
    auto* outer = new LayoutCountingPanel(dialog);
    auto* inner = new LayoutCountingPanel(outer);
    auto* first = box(10, 10, inner);
    auto* second = box(10, 10, inner);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(first);
    sizer->Add(second);
    inner->SetSizer(sizer);
    inner->SetSize(100, 100);
    inner->Layout();
    // The second window still stands at y = 10 after this; only a new layout moves it down to 30.
    first->SetMinSize(wxSize(10, 30));
    // The setup lays out windows too, as the direct call above does, so the counters restart just
    // before the call being tested.
    inner->layouts = outer->layouts = dialog->layouts = owner->layouts = 0;

    relayoutUpwards(inner);
    EXPECT_EQ(inner->layouts, 1);
    EXPECT_EQ(outer->layouts, 1);
    EXPECT_EQ(dialog->layouts, 1);
    EXPECT_EQ(owner->layouts, 0);           // the chain stops at the inner frame
    EXPECT_EQ(second->GetPosition().y, 30); // the sizer placed it anew

    // Null must be accepted without effect.
    relayoutUpwards(nullptr);
    owner->Destroy();
}
