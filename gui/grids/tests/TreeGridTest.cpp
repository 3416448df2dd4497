// The tree grid over a small tree model, driven by synthetic events: the
// geometry of the tree column, toggling by the expander (and just beside
// it), by double click and by Left and Right, expanding near the bottom of
// the window, an outer sorting proxy, and the expanders' contrast on their
// rows in both themes.
#include "gui/grids/TreeGrid.h"
#include "gui/grids/AbstractTreeGrid.h"
#include "gui/grids/GridViewport.h"
#include "gui/grids/TreeGridAuto.h"
#include "gui/grids/axes/GridAxisAutoVariable.h"

#include "core/models/model/Model.h"
#include "core/models/proxies/ModelProxySort.h"
#include "core/models/proxies/ModelProxyTree.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/Colours.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/KeyEvents.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/renderer.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

// A tree of named nodes. An index carries its parent node (none at the top).
class NodeModel : public Model
{
public:
    // Children are held by counted reference and the parent by plain pointer, since counting both
    // ways would form a cycle that is never freed. The base class lets a node travel as the
    // private data of an index.
    struct Node : ModelPrivate
    {
        String name;
        Node* up = nullptr;
        std::vector<RCPtr<Node>> kids;
        // Searches the parent's children for this node, so it needs a parent and must not be
        // called on the top node.
        int row() const
        {
            for (std::size_t i = 0; i < up->kids.size(); ++i)
                if (up->kids[i].get() == this)
                    return static_cast<int>(i);
            return -1;
        }
    };
    RCPtr<Node> top{new Node};
    // A plain field: a test that changes it while the grid is bound calls emitReset afterwards.
    int columns = 2;

    // A null parent means the top level. No signal is sent, so nodes added after setModel need an
    // emitReset. The returned pointer does not own the node; the parent's list keeps it alive.
    Node* add(Node* parent, const std::string& name)
    {
        RCPtr<Node> node(new Node);
        node->name = String(name);
        node->up = parent ? parent : top.get();
        node->up->kids.push_back(node);
        return node.get();
    }
    // Resolves an index by taking the child at its row from the parent node it carries. For "a2"
    // the index holds node "a" and row 1, which gives a->kids[1]. An invalid index stands for the
    // top node, and a row outside the list gives null.
    Node* nodeOf(const ModelIndex& index) const
    {
        if (!index.isValid())
            return top.get();
        auto* parent = index.privateData() ? static_cast<Node*>(index.privateData()) : top.get();
        if (index.row() < 0 || index.row() >= static_cast<int>(parent->kids.size()))
            return nullptr;
        return parent->kids[static_cast<std::size_t>(index.row())].get();
    }
    ModelIndex index(int row, int column, const ModelIndex& parent) const override
    {
        Node* p = nodeOf(parent);
        if (!p || row < 0 || row >= static_cast<int>(p->kids.size()) || column < 0 ||
            column >= columns)
            return ModelIndex();
        // Top-level rows carry null and not the top node, so nodeOf and parent have to treat null
        // as the top.
        return ModelIndex(row, column, p == top.get() ? nullptr : p);
    }
    ModelIndex parent(const ModelIndex& index) const override
    {
        auto* p = static_cast<Node*>(index.privateData());
        if (!p || p == top.get())
            return ModelIndex();
        // The result describes the parent node, so its row is counted among the grandparent's
        // children. For "a21" the index carries "a2", and the answer is row 1 with "a" as private
        // data.
        return ModelIndex(p->row(), 0, p->up == top.get() ? nullptr : p->up);
    }
    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override
    {
        Node* n = nodeOf(parent);
        // An index whose node cannot be found counts as having no children, which also makes
        // hasChildren false.
        return n ? static_cast<int>(n->kids.size()) : 0;
    }
    int columnCount(const ModelIndex& = ModelIndex::root()) const override { return columns; }
    bool hasChildren(const ModelIndex& index) const override { return rowCount(index) > 0; }
    String text(const ModelIndex& index, int role) const override
    {
        // The column is ignored, so both columns show the node's name; other roles get an empty
        // string.
        Node* n = role == DisplayRole ? nodeOf(index) : nullptr;
        return n ? n->name : String();
    }
};

class TreeGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model = new NodeModel;
        // a(a1 a2(a21)) b c(c1)
        NodeModel::Node* a = model->add(nullptr, "a");
        model->add(a, "a1");
        model->add(model->add(a, "a2"), "a21");
        model->add(nullptr, "b");
        model->add(model->add(nullptr, "c"), "c1");
        frame = new wxFrame(nullptr, wxID_ANY, "tree grid", wxPoint(80, 80), wxSize(300, 260));
        grid = new TreeGrid(frame, 0);
        grid->setUniformRowHeight(20);
        grid->setColWidth(0, 120);
        grid->setColWidth(1, 60);
        // The tree starts collapsed, so the grid first shows the three rows a, b and c.
        grid->setModel(model.get());
        frame->Show();
        korr::testing::settle(1);
    }
    void TearDown() override
    {
        frame->Destroy();
        // Destroy only queues a top-level window for deletion. Letting events run gives that
        // deletion a turn while the fixture still holds the model.
        korr::testing::settle(1);
    }
    // Joins the first column of the model the grid currently shows, from top to bottom. The string
    // therefore reflects both the expanded nodes and any outer proxy, and tests compare it to
    // check the two at once.
    std::string rows() const
    {
        std::string out;
        Model* shown = grid->model();
        for (int r = 0; r < shown->rowCount(); ++r)
            out += (r ? " " : "") + shown->text(shown->index(r, 0), DisplayRole).ToStdString();
        return out;
    }
    void send(wxEventType type, wxPoint viewportPoint)
    {
        wxMouseEvent event(type);
        event.SetPosition(viewportPoint);
        // The button state is set for a press and a double click only; a release arrives with the
        // button up, as it does from a real mouse.
        event.m_leftDown = type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK;
        event.SetEventObject(grid->viewport());
        grid->viewport()->ProcessWindowEvent(event);
    }
    // A press and release at a content point.
    void clickAt(wxPoint content)
    {
        // Rectangles from the grid are in content coordinates while mouse events use viewport
        // coordinates, so the scroll position is subtracted.
        send(wxEVT_LEFT_DOWN, content - grid->viewStart());
        send(wxEVT_LEFT_UP, content - grid->viewStart());
    }
    // This is an index of the tree proxy, not of an outer proxy, so r matches the visible row only
    // while no view model is set.
    ModelIndex row(int r) { return grid->tree().index(r, 0); }

    RCPtr<NodeModel> model;
    wxFrame* frame = nullptr;
    TreeGrid* grid = nullptr;
};

} // namespace

TEST_F(TreeGridTest, TheTreeColumnIsIndentedPastItsExpander)
{
    ASSERT_EQ(rows(), "a b c");
    grid->toggle(row(0));
    ASSERT_EQ(rows(), "a a1 a2 b c");
    const int scale = grid->indentWidth(); // 10 at 100 %
    const int margin = grid->expanderMargin();
    const int gap = grid->expanderGap();
    const wxSize box = grid->expanderSize();

    struct Case
    {
        int row;
        int depth;
    };
    // Rows 0, 1 and 2 are a, a1 and a2. a1 is a leaf, yet its expander rectangle is checked too:
    // the space is kept so that its text lines up with that of its siblings.
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 1}}) {
        SCOPED_TRACE(c.row);
        // The qualified call bypasses the tree grid's own cellRect and gives the whole cell,
        // including the indent.
        const wxRect cell = grid->AbstractModelGrid::cellRect(c.row, 0);
        const wxRect expander = grid->expanderRect(c.row, 0);
        EXPECT_EQ(expander.x, cell.x + c.depth * scale + margin);
        // Centred vertically with integer division: a 10 pixel box in a 20 pixel row starts 5
        // pixels down.
        EXPECT_EQ(expander.y, cell.y + (cell.height - box.y) / 2);
        const wxRect content = grid->cellRect(c.row, 0);
        // GetRight is the last pixel inside the box, so adding 1 steps past it, and the text
        // begins one pixel before the full gap ends. With an expander at 13, width 10 and gap 3,
        // that is 22 + 1 + 3 - 1 = 25.
        EXPECT_EQ(content.x, expander.GetRight() + 1 + gap - 1);
        EXPECT_EQ(content.GetRight(), cell.GetRight());
        // Other columns keep their rectangle; the drop area is indented.
        EXPECT_EQ(grid->cellRect(c.row, 1), grid->AbstractModelGrid::cellRect(c.row, 1));
        // The drop area skips the indent but not the expander or its margin.
        EXPECT_EQ(grid->dropRectFor(cell, grid->model()->index(c.row, 0)).x,
                  cell.x + c.depth * scale);
    }
    // Row 1 is a1 with depth 1, but the second column is not the tree column and so reports no
    // depth.
    EXPECT_EQ(grid->depthOf(grid->model()->index(1, 1)), 0);

    // A very narrow column leaves no room for the text.
    grid->setColWidth(0, 5);
    // The indent and expander alone need more than 5 pixels, so the width has to stop at zero and
    // not turn negative.
    EXPECT_EQ(grid->cellRect(1, 0).width, 0);
}

TEST_F(TreeGridTest, APressOnOrJustBesideTheExpanderToggles)
{
    std::vector<std::pair<std::string, bool>> changes;
    grid->expandedChanged.connect([&](const ModelIndex& index, bool expanded) {
        changes.push_back({grid->model()->text(index, DisplayRole).ToStdString(), expanded});
    });
    // Row 0 keeps its place when its children open below it, so this rectangle holds for all the
    // clicks on "a".
    const wxRect expander = grid->expanderRect(0, 0);
    // Two pixels left of and below the drawn button.
    clickAt(wxPoint(expander.x - 2, expander.GetBottom() + 2));
    EXPECT_EQ(rows(), "a a1 a2 b c");
    clickAt(expander.GetPosition() + wxPoint(5, 5));
    EXPECT_EQ(rows(), "a b c");
    EXPECT_EQ(changes, (std::vector<std::pair<std::string, bool>>{{"a", true}, {"a", false}}));

    // Farther away, on the text, or on a leaf's indent: nothing.
    clickAt(wxPoint(expander.x - 5, expander.y + 5));
    clickAt(grid->cellRect(0, 0).GetPosition() + wxPoint(20, 5));
    // A leaf still has an expander rectangle, and a click inside it has to do nothing.
    const wxRect leaf = grid->expanderRect(1, 0); // row "b" has no children
    clickAt(leaf.GetPosition() + wxPoint(5, 5));
    EXPECT_EQ(rows(), "a b c");
    // The unchanged count shows that the ignored clicks sent no signal either, which the row text
    // alone would not reveal.
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(TreeGridTest, DoubleClickTogglesUnlessTurnedOff)
{
    int activations = 0;
    grid->activated.connect([&](ModelIndex) { ++activations; });
    // Row 2 is "c", the last row. Its child opens below it, so the same point still hits "c" for
    // the second double click.
    const wxPoint text = grid->cellRect(2, 0).GetPosition() + wxPoint(20, 5) - grid->viewStart();
    send(wxEVT_LEFT_DCLICK, text);
    EXPECT_EQ(rows(), "a b c c1");
    grid->toggleOnDoubleClick = false;
    send(wxEVT_LEFT_DCLICK, text);
    EXPECT_EQ(rows(), "a b c c1");
    // Both double clicks activate the row; the switch turns off only the toggling.
    EXPECT_EQ(activations, 2);
}

TEST_F(TreeGridTest, LeftAndRightExpandInAOneColumnGrid)
{
    model->columns = 1;
    model->emitReset();
    ASSERT_EQ(grid->columnCount(), 1);
    grid->selectRow(0);
    const auto key = [&](int code) {
        wxKeyEvent event = korr::testing::keyEvent(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        // The handler is called directly, so the test does not depend on the window having the
        // keyboard focus.
        grid->onKeyDown(event);
    };
    key(WXK_RIGHT);
    EXPECT_EQ(rows(), "a a1 a2 b c");
    EXPECT_TRUE(grid->isExpanded(grid->model()->index(0, 0)));
    key(WXK_LEFT);
    EXPECT_EQ(rows(), "a b c");

    // With two columns the arrows move sideways instead.
    model->columns = 2;
    model->emitReset();
    grid->selectRow(0);
    key(WXK_RIGHT);
    EXPECT_EQ(rows(), "a b c");
}

TEST_F(TreeGridTest, ExpandingNearTheBottomShowsTheLastChildAndTheNode)
{
    // These 30 rows of 20 pixels make 600 pixels in a frame 260 high, so the grid has to scroll.
    for (int i = 0; i < 30; ++i)
        model->add(nullptr, "t" + std::to_string(i));
    NodeModel::Node* last = model->add(nullptr, "last");
    for (int i = 0; i < 4; ++i)
        model->add(last, "child" + std::to_string(i));
    model->emitReset();
    korr::testing::settle(1);
    grid->scrollToBottom();
    korr::testing::settle(1);
    // With all nodes collapsed there are 3 + 30 + 1 = 34 rows, and "last" is row 33.
    const int node = grid->rowCount() - 1;
    ASSERT_TRUE(grid->isRowVisible(node));
    grid->toggle(row(node));
    // Four children raise the count from 34 to 38, which is node + 5, and the last child is row
    // 37, or node + 4. The node and its children need only 100 pixels, so all of them can be
    // visible together.
    EXPECT_EQ(grid->rowCount(), node + 5);
    EXPECT_TRUE(grid->isRowVisible(node + 4));
    EXPECT_TRUE(grid->isRowVisible(node));

    // The root-model index of a hidden child expands its path when scrolled to.
    grid->expandAll(false);
    EXPECT_FALSE(grid->isExpandedRoot(model->index(0, 0, ModelIndex())));
    // The index is a2 below a, given in terms of the root model. Only a2 is named, yet "a" must
    // open as well or a21 would stay hidden.
    grid->setExpandedRoot(model->index(1, 0, model->index(0, 0, ModelIndex())), true);
    // Only the first 14 characters are compared, because the rows added above follow "c". The
    // final space proves that "b" comes right after a21.
    EXPECT_EQ(rows().substr(0, 14), "a a1 a2 a21 b ");
}

TEST_F(TreeGridTest, AnOuterSortingProxyShowsTheTreeSorted)
{
    RCPtr<ModelProxySort> sorted(new ModelProxySort);
    sorted->setSort(0, ModelSortMode::Descending);
    grid->setViewModel(sorted.get());
    EXPECT_EQ(grid->model(), sorted.get());
    EXPECT_EQ(rows(), "c b a");
    // The index belongs to the sorting proxy, where descending order puts "c" in row 0.
    grid->expandByKey(grid->model()->index(0, 0), true);
    // The flat rows sort as one list: the child comes first.
    EXPECT_EQ(rows(), "c1 c b a");
    // "c" has moved to row 1 below its child, and its expanded state has to be found through the
    // sorting proxy.
    EXPECT_TRUE(grid->isExpanded(grid->model()->index(1, 0)));
    EXPECT_FALSE(grid->isExpanded(grid->model()->index(2, 0)));
    // Null removes the outer proxy, and the grid shows the tree proxy directly again.
    grid->setViewModel(nullptr);
    EXPECT_EQ(grid->model(), static_cast<Model*>(&grid->tree()));
}

TEST(TreeGridScaleTest, TheTreeColumnSizesScaleWithTheResolution)
{
    struct Case
    {
        int dpi;
        int indent;
        int margin;
        int box;
    };
    // The application's own theme: the expander is drawn 10 × scale square.
    ProgramGraphicsScope graphics;
    graphics.graphics().themeMode = 1;
    // Indent and box are 10 times the scale. The margin is 3 times the scale in whole pixels: at
    // 144 dpi, 4.5 becomes 4.
    for (const Case c : {Case{96, 10, 3, 10}, Case{144, 15, 4, 15}, Case{192, 20, 6, 20}}) {
        SCOPED_TRACE(c.dpi);
        korr::testing::FixedDpi dpi(c.dpi);
        // The scope is given the address of dpi, so it is declared after it and ends before it.
        const DpiSourceHook::Scope fixedDpi(&dpi);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "scaled tree");
        auto* grid = new TreeGrid(frame, 0);
        EXPECT_EQ(grid->indentWidth(), c.indent);
        EXPECT_EQ(grid->expanderMargin(), c.margin);
        EXPECT_EQ(grid->expanderGap(), c.margin);
        EXPECT_EQ(grid->expanderSize(), wxSize(c.box, c.box));
        frame->Destroy();
    }
    // The native look takes the desktop's expander.
    graphics.graphics().themeMode = 0;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "native tree");
    auto* grid = new TreeGrid(frame, 0);
    const wxSize native = wxRendererNative::Get().GetExpanderSize(grid->viewport());
    // Where the native renderer reports no expander size there is nothing to compare with.
    if (native.x > 0) {
        EXPECT_EQ(grid->expanderSize(), native);
    }
    frame->Destroy();
}

TEST(TreeGridAutoTest, SharesTheWidthAndEllipsizes)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "auto tree");
    auto* grid = new TreeGridAuto(frame, 0);
    EXPECT_TRUE(grid->ellipsize());
    EXPECT_NE(dynamic_cast<gui::GridAxisAutoVariable*>(&grid->columnAxis()), nullptr);
    frame->Destroy();
}

// Screenshots of an expanded tree in the light (native) and the dark theme
// at 100 % and 150 % (screenshots/tree-grid-<theme>-<scale>.png): the
// indent takes the row's background, and every expander, the selected
// row's too, reads at least 3 : 1 against its row.
TEST(TreeGridScreenshots, ExpandersReadOnTheirRowsInBothThemesAtTwoScales)
{
    // Saving as PNG needs the image handlers to be registered first.
    wxInitAllImageHandlers();
    ProgramGraphicsScope graphics;
    for (const bool darkTheme : {false, true})
        for (const int scale : {100, 150}) {
            SCOPED_TRACE(::testing::Message() << (darkTheme ? "dark " : "light ") << scale);
            // Lives for one pass of the loop, so the dark theme is undone before the next scale
            // begins.
            std::optional<korr::testing::ThemeScope> dark;
            if (darkTheme)
                dark.emplace(1);
            // Multiplying before dividing keeps the integer result exact: 96 * 150 / 100 is 144,
            // whereas 150 / 100 alone would be cut to 1.
            korr::testing::FixedDpi dpi(96 * scale / 100);
            const DpiSourceHook::Scope fixedDpi(&dpi);

            RCPtr<NodeModel> model(new NodeModel);
            // a(a1 a2(a21)) b c(c1)
            NodeModel::Node* a = model->add(nullptr, "a");
            model->add(a, "a1");
            model->add(model->add(a, "a2"), "a21");
            model->add(nullptr, "b");
            model->add(model->add(nullptr, "c"), "c1");
            auto* frame = new wxFrame(nullptr, wxID_ANY, "tree grid", wxPoint(80, 80),
                                      wxSize(300, 200) * scale / 100);
            auto* grid = new TreeGrid(frame, 0);
            grid->SetFont(frame->GetFont().Scaled(scale / 100.0f));
            grid->setUniformRowHeight(20 * scale / 100);
            grid->setModel(model.get());
            grid->setColWidth(0, 150.0f * scale / 100);
            grid->setColWidth(1, 60.0f * scale / 100);
            frame->Show();
            grid->expandAll(true);
            // Fully expanded, the rows are a, a1, a2, a21, b, c, c1, so row 2 is a2, a selected
            // row that has an expander.
            grid->selectRow(2);
            grid->invalidateLayout();
            // Gives the pending layout and paint events several turns before the picture is taken.
            for (int i = 0; i < 5; ++i)
                wxTheApp->Yield(true);
            wxBitmap shot;
            renderWindowToBitmap(grid->viewport(), shot, 24);
            const wxImage image = shot.ConvertToImage();
            ASSERT_TRUE(image.IsOk());
            image.SaveFile(korr::testing::screenshotPath(std::string("tree-grid-") +
                                                         (darkTheme ? "dark-" : "light-") +
                                                         std::to_string(scale) + ".png")
                               .string(),
                           wxBITMAP_TYPE_PNG);
            const auto pixel = [&image](wxPoint at) {
                return wxColour(image.GetRed(at.x, at.y), image.GetGreen(at.x, at.y),
                                image.GetBlue(at.x, at.y));
            };

            // Row 3 ("a21", depth 2): its indent shows the row's background.
            const wxRect cell = grid->cellRectInViewport(3, 0);
            const wxColour background = toColour(grid->colour(AbstractGrid::kBackground).colour());
            // The cell starts at the text, so the sample lies to its left, beyond the expander.
            // With a 10 pixel box at 100 %, the text starts at 35 and the sample at 17, inside the
            // 20 pixel indent of depth 2.
            EXPECT_EQ(pixel(wxPoint(cell.x - grid->expanderSize().x - 8, cell.y + 2)), background);

            // "a", "a2" (selected) and "c" have children.
            for (const int row : {0, 2, 5}) {
                SCOPED_TRACE(::testing::Message() << "expander of row " << row);
                wxRect box = grid->expanderRect(row, 0);
                // The picture covers only the viewport, so the content rectangle is shifted by the
                // scroll position.
                box.Offset(-grid->viewStart());
                // Two pixels left of the box is still inside the expander's margin, so this reads
                // the row's real ground.
                const wxColour ground = pixel(wxPoint(box.x - 2, box.y + box.height / 2));
                // The selected row may have a ground of its own, so it is left out here; its
                // contrast is still measured against the sampled colour.
                if (row != 2) {
                    EXPECT_EQ(ground, background);
                }
                const wxColour ink = korr::testing::strongestAgainst(image, box, ground);
                EXPECT_GE(korr::testing::contrastRatio(ink, ground), 3.0)
                    << ink.GetAsString(wxC2S_HTML_SYNTAX) << " on "
                    << ground.GetAsString(wxC2S_HTML_SYNTAX);
            }
            frame->Destroy();
            // Lets the queued deletion run while the fixed resolution and the theme of this pass
            // still apply.
            wxTheApp->Yield(true);
        }
}
