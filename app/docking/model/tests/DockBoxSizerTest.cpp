/*
 * Lays out rows and columns of test leaves and compares rectangles, pass counts and published
 * constraints with worked values. Styles go in through setStyle, setRect or an insertion arranges
 * the children, and updateConstraints writes the box's own limits into its fallback sheet, where
 * an enclosing box finds them. The measuring step is also tested alone, without an arrangement.
 * Most tests put the box into a test area first, and the archive test writes a box, reads it back
 * and writes it again.
 */
#include "app/docking/model/DockBoxSizer.h"

#include "app/docking/model/testsupport/DockTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace txcore;
using txcore::testing::make;
using txcore::testing::TestDockArea;
using txcore::testing::TestLeaf;

namespace {

using Styles = std::vector<std::pair<const char*, const char*>>;

// Lets a case choose the decoration, which the layout adds to the child's best size: 120 px plus a
// decoration 30 wide gives 150.
class DecoratedLeaf : public TestLeaf
{
public:
    DockRect decorationSize() override { return decoration; }
    DockRect decoration;
};

struct ChildSpec
{
    Styles styles;
    DockRect decoration{};
    // The child's own maximum width (-2: left as it is).
    int ownMaxWidth = -2;
};

korr::RefCountedGuardedPtr<TestDockArea> makeArea(int width, int height)
{
    return korr::RefCountedGuardedPtr<TestDockArea>(new TestDockArea(width, height));
}

// Returns the common base type so that one loop can run rows and columns alike.
korr::RefCountedGuardedPtr<DockBoxSizer> makeBox(bool vertical)
{
    if (vertical)
        return korr::RefCountedGuardedPtr<DockBoxSizer>(new DockVBoxSizer());
    return korr::RefCountedGuardedPtr<DockBoxSizer>(new DockHBoxSizer());
}

void applyStyles(DockComponent& component, const Styles& styles)
{
    for (const auto& [key, value] : styles)
        component.setStyle(key, value);
}

// Looks in the box's own fallback sheet alone. "(none)" tells a key that was not written from one
// published with an empty text, which the expected lists below use for "no limit" or "does not
// flex".
std::string publishedText(DockSizer& sizer, const char* key)
{
    const auto* value = sizer.fallbackSheet().findLocal(korr::gui::wx::findStyleKey(key));
    return value ? value->text : std::string("(none)");
}

} // namespace

TEST(DockBoxSizer, ArrangePlacesChildrenAlongTheMainAxis)
{
    // One arrangement. Edges are computed as fractions and then truncated, and an extent is the
    // difference of its edges: 300 px less 5 leaves 147.5 each, so the first child covers 0 to 147
    // and the second 152 to 300, which is 148. With padding 10 the three children share 280 px as
    // 93, 93 and 94.
    struct Case
    {
        const char* name;
        bool vertical;
        DockRect box;
        Styles boxStyles;
        std::vector<ChildSpec> children;
        std::vector<DockRect> expected;
        // Rounds needed to share out the space. A child that hits its limit takes a second one:
        // with a maximum of 50 the first child gives up its surplus, and the other gets 300 - 55 =
        // 245.
        int passes;
    };
    // clang-format off
    const Case cases[] = {
        {"two children share 300 px with 5 px between",
         true, {0, 0, 200, 300}, {{"layout_spacing", "5px"}}, {{}, {}},
         {{0, 0, 200, 147}, {0, 152, 200, 148}}, 1},
        {"the default spacing is 5 dp",
         true, {0, 0, 200, 300}, {}, {{}, {}},
         {{0, 0, 200, 147}, {0, 152, 200, 148}}, 1},
        {"a maximum height leaves the rest to the other, in a second pass",
         true, {0, 0, 200, 300}, {}, {{{{"max_height", "50px"}}}, {}},
         {{0, 0, 200, 50}, {0, 55, 200, 245}}, 2},
        {"spacing in font units",
         true, {0, 0, 200, 300}, {{"layout_spacing", "1em"}}, {{}, {}},
         {{0, 0, 200, 144}, {0, 156, 200, 144}}, 1},
        // The box's own size is raised to its minimum, so nothing needs to shrink.
        {"minimums larger than the box overflow it",
         true, {0, 0, 200, 100}, {}, {{{{"min_height", "80px"}}}, {{{"min_height", "80px"}}}},
         {{0, 0, 200, 80}, {0, 85, 200, 80}}, 1},
        {"a child that does not shrink keeps its preferred width",
         false, {0, 0, 400, 100}, {},
         {{{{"best_width", "300px"}, {"layout_shrink_x", "0"}}}, {{{"best_width", "300px"}}}},
         {{0, 0, 300, 100}, {305, 0, 95, 100}}, 1},
        {"neither growing nor shrinking: the best width plus decoration",
         false, {0, 0, 400, 100}, {},
         {{{{"best_width", "120px"}, {"layout_grow_x", "0"}, {"layout_shrink_x", "0"}}, {0, 0, 30, 20}},
          {}},
         {{0, 0, 150, 100}, {155, 0, 245, 100}}, 1},
        {"growth by factor",
         false, {0, 0, 410, 50}, {{"layout_spacing", "10px"}}, {{{{"layout_grow_x", "3"}}}, {}},
         {{0, 0, 300, 50}, {310, 0, 100, 50}}, 1},
        {"padding and cross limits; children start at the leading edge",
         true, {10, 20, 200, 300}, {{"padding", "10px"}, {"layout_spacing", "0px"}},
         {{{{"max_width", "100px"}}}, {{}, {}, 50}, {}},
         {{20, 30, 100, 93}, {20, 123, 50, 93}, {20, 216, 180, 94}}, 1},
        // Texts that do not read, and numbers beyond the range of a double: not set.
        {"styles that do not read as numbers count as not set",
         true, {0, 0, 200, 300}, {{"layout_spacing", "1e999px"}},
         {{{{"layout_grow_y", "1e999"}, {"max_height", "1e999px"}, {"padding", "-1e999px"}}},
          {{{"min_height", "abc"}, {"layout_shrink_y", "x"}}}},
         {{0, 0, 200, 147}, {0, 152, 200, 148}}, 1},
        // A layout's padding beyond any screen: held at the largest extent,
        // the children get no room and no negative extent.
        {"a padding no box can hold",
         true, {0, 0, 200, 300}, {{"padding", "1e300px"}}, {{}, {}},
         {{kUnboundedExtent, kUnboundedExtent, 0, 0}, {kUnboundedExtent, kUnboundedExtent + 5, 0, 0}}, 2},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto area = makeArea(800, 600);
        auto box = makeBox(c.vertical);
        // The box joins the area before it gets children, so they are added to a box that already
        // has one.
        area->setContent(box.get());
        applyStyles(*box, c.boxStyles);
        std::vector<korr::RefCountedGuardedPtr<DecoratedLeaf>> leaves;
        for (const ChildSpec& spec : c.children) {
            auto leaf = make<DecoratedLeaf>();
            applyStyles(*leaf, spec.styles);
            leaf->decoration = spec.decoration;
            // Writes the limit straight into the geometry instead of a style, which shows that the
            // layout also honours a maximum the child holds itself: 50 px wide where its unlimited
            // neighbour gets 180.
            if (spec.ownMaxWidth != -2)
                leaf->geometry().horz.max = spec.ownMaxWidth;
            box->addChild(leaf.get());
            leaves.push_back(leaf);
        }
        box->setRect(c.box.x, c.box.y, c.box.width, c.box.height, DockLayoutMode::Layout);
        // Must stop the test on a mismatch, since the loop below indexes both lists.
        ASSERT_EQ(leaves.size(), c.expected.size());
        for (std::size_t i = 0; i < leaves.size(); ++i)
            EXPECT_EQ(leaves[i]->rect(), c.expected[i]) << "child " << i;
        EXPECT_EQ(box->distributionPasses(), c.passes);
        // The content ends where the last child ends on the main axis, without the trailing
        // padding: 216 + 94 = 310 in the padded case. The sum is made in double and then goes
        // through layoutExtent, as the extents of the largest case need.
        const DockRect& last = c.expected.back();
        if (c.vertical)
            EXPECT_EQ(box->geometry().vert.contentEnd, layoutExtent(double(last.y) + last.height));
        else
            EXPECT_EQ(box->geometry().horz.contentEnd, layoutExtent(double(last.x) + last.width));
    }
}

// Fractions are taken against the last pixel, 299 in an area 300 high. Child a covers 0 to 146 and
// b covers 152 to 299, hence 146/299, 152/299 and 1.0. They would keep their old values if the box
// passed plain Layout on.
TEST(DockBoxSizer, ModeReachesTheChildren)
{
    auto area = makeArea(200, 300);
    auto box = makeBox(true);
    area->setContent(box.get());
    auto a = make<TestLeaf>();
    auto b = make<TestLeaf>();
    box->addChild(a.get());
    box->addChild(b.get());
    box->setRect(0, 0, 200, 300,
                 DockLayoutMode::RecordFractions); // also records the edges as fractions
    EXPECT_DOUBLE_EQ(a->geometry().vert.frac2, 146.0 / 299.0);
    EXPECT_DOUBLE_EQ(b->geometry().vert.frac1, 152.0 / 299.0);
    EXPECT_DOUBLE_EQ(b->geometry().vert.frac2, 1.0);
}

TEST(DockBoxSizer, PublishesItsConstraintsMainAxisFirst)
{
    // The order matters: expectPublished pairs texts with keys by position, the five of the main
    // axis before the five of the cross axis.
    const char* const vboxKeys[] = {
        "min_height", "max_height", "best_height", "layout_shrink_y", "layout_grow_y",
        "min_width",  "max_width",  "best_width",  "layout_shrink_x", "layout_grow_x"};
    auto expectPublished = [&](DockBoxSizer& box, const std::vector<std::string>& texts) {
        for (std::size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(publishedText(box, vboxKeys[i]), texts[i]) << vboxKeys[i];
    };

    // An empty box: nothing to arrange, and twice its padding when asked.
    auto empty = makeBox(true);
    empty->setStyle("padding", "4px");
    // Arranging without children makes no pass and publishes no constraints; updateConstraints
    // does that.
    empty->arrange(DockLayoutMode::Layout);
    EXPECT_EQ(empty->fallbackSheet().size(), 1u); // the default spacing alone
    EXPECT_EQ(empty->distributionPasses(), 0);
    empty->updateConstraints();
    // Twice the padding of 4 is 8. With no child to grow, the height is also limited to 8, while
    // the width has no maximum and is published as an empty text.
    expectPublished(*empty, {"8px", "8px", "8px", "", "", "8px", "", "8px", "", ""});
    EXPECT_EQ(empty->geometry().vert.min, 8);
    EXPECT_EQ(empty->geometry().vert.max, 8);
    EXPECT_EQ(empty->geometry().vert.size, 8); // raised to the minimum
    EXPECT_EQ(empty->geometry().horz.max, kUnboundedExtent);

    auto area = makeArea(800, 600);
    auto box = makeBox(true);
    area->setContent(box.get());
    auto a = make<TestLeaf>();
    auto b = make<TestLeaf>();
    box->addChild(a.get());
    box->addChild(b.get());
    // The sums for the next check: minimum 0 + 5 + 0 = 5 and best 40 + 5 + 0 = 45, where 5 is the
    // spacing. Across, the 70 px limit of a counts for the box although b has none.
    applyStyles(*a, {{"best_height", "40px"}, {"max_height", "60px"}, {"max_width", "70px"}});
    box->updateConstraints();
    // b is unbounded, so is the box; both children can grow and shrink.
    expectPublished(*box, {"5px", "", "45px", "1", "1", "0px", "70px", "0px", "1", "1"});

    for (TestLeaf* leaf : {a.get(), b.get()})
        applyStyles(*leaf, {{"layout_grow_y", "0"}, {"layout_shrink_y", "0"}});
    // Children that do not shrink count with their best size in the minimum too: 40 + 10.5 + 5 =
    // 55.5, published as 55. The maximum still adds the maxima, 60 + 20 + 5 = 85. Neither child
    // flexes in height, so both factors there become empty, while the width keeps its 1.
    applyStyles(*b, {{"max_height", "20px"}, {"best_height", "10.5px"}});
    box->updateConstraints();
    expectPublished(*box, {"55px", "85px", "55px", "", "", "0px", "70px", "0px", "1", "1"});
    EXPECT_EQ(box->geometry().vert.best, 55);
    EXPECT_EQ(box->geometry().horz.max, 70);

    // What the box publishes is not its own style: layouts do not store it.
    EXPECT_EQ(box->styleSheet().size(), 0u);
    // A stored minimum would come back as a style of the box itself and then win over what it
    // publishes later.
    EXPECT_EQ(txcore::testing::writeLayoutXml(box).Find(L"min_width"), wxNOT_FOUND);
}

TEST(DockBoxSizer, NestedBoxTakesPartThroughItsPublishedStyles)
{
    auto area = makeArea(400, 300);
    auto outer = makeBox(true);
    auto inner = makeBox(false);
    auto x = make<TestLeaf>();
    auto y = make<TestLeaf>();
    auto rest = make<TestLeaf>();
    area->setContent(outer.get());
    // Gives the outer box its rectangle first, because the insertions below lay out within it and
    // no further setRect follows.
    outer->setRect(0, 0, 400, 300, DockLayoutMode::Layout);
    for (TestLeaf* leaf : {x.get(), y.get()}) {
        leaf->setStyle("max_height", "30px");
        inner->addChild(leaf);
    }
    // Inserting into a box in an area lays it out.
    ASSERT_TRUE(outer->insertChild(inner.get(), 0));
    // An index past the end appends, so rest lands below inner.
    ASSERT_TRUE(outer->insertChild(rest.get(), 5));
    // The 30 px limit of the leaves travels up as the maximum that inner publishes, which leaves
    // 300 - 30 - 5 = 265 for rest. Inside inner the leaves share 400 - 5 = 395 px, 197.5 each
    // before truncation.
    EXPECT_EQ(inner->rect(), (DockRect{0, 0, 400, 30}));
    EXPECT_EQ(rest->rect(), (DockRect{0, 35, 400, 265}));
    EXPECT_EQ(x->rect(), (DockRect{0, 0, 197, 30}));
    EXPECT_EQ(y->rect(), (DockRect{202, 0, 198, 30}));

    // A style set on the inner box itself wins over what it publishes.
    inner->setStyle("max_height", "100px");
    outer->layout();
    // Now inner may be 100 high, yet its leaves keep their own limit of 30.
    EXPECT_EQ(inner->rect(), (DockRect{0, 0, 400, 100}));
    EXPECT_EQ(rest->rect(), (DockRect{0, 105, 400, 195}));
    EXPECT_EQ(x->rect().height, 30);
    // Each layout reads the styles afresh, down to the leaves.
    x->setStyle("max_width", "50px");
    outer->layout();
    EXPECT_EQ(x->rect(), (DockRect{0, 0, 50, 30}));
    EXPECT_EQ(y->rect(), (DockRect{55, 0, 345, 30}));

    // A box cannot go inside its own descendant.
    EXPECT_FALSE(inner->insertChild(outer.get(), 0));
    EXPECT_EQ(outer->childAt(0), inner.get());
    EXPECT_EQ(inner->childCount(), 2);
}

TEST(DockBoxSizer, KindsTitlesAndArchiveForm)
{
    // Kinds are registered first because the names below, and reading the XML back, depend on the
    // registry.
    txcore::testing::registerTestKinds();
    auto vbox = makeBox(true);
    auto hbox = makeBox(false);
    EXPECT_EQ(vbox->title(), korr::String("VBox"));
    EXPECT_EQ(hbox->title(), korr::String("HBox"));
    // The icons follow the shape of the children: a vertical box shows rows, a horizontal one
    // columns.
    EXPECT_EQ(vbox->icon(), korr::String("sizer-row.png"));
    EXPECT_EQ(hbox->icon(), korr::String("sizer-column.png"));
    EXPECT_EQ(componentKinds().kindName(*vbox), korr::String("DockVBoxSizer"));
    EXPECT_EQ(componentKinds().kindName(*hbox), korr::String("DockHBoxSizer"));

    vbox->setTitle(korr::String("Rows"));
    vbox->addChild(hbox.get());
    auto leaf = make<TestLeaf>();
    vbox->addChild(leaf.get());
    const korr::String xml = txcore::testing::writeLayoutXml(vbox);
    DockComponentPtr read = txcore::testing::readLayoutXml(xml);
    auto* box = dynamic_cast<DockVBoxSizer*>(read.get());
    // The cast also proves that the vertical kind came back and not just some box. It must stop
    // the test, since box is used below.
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->title(), korr::String("Rows"));
    ASSERT_EQ(box->childCount(), 2);
    EXPECT_NE(dynamic_cast<DockHBoxSizer*>(box->childAt(0)), nullptr);
    EXPECT_NE(dynamic_cast<TestLeaf*>(box->childAt(1)), nullptr);
    EXPECT_EQ(box->childAt(0)->parent(), box);
    // Writing the copy again catches differences that the checks above do not look at.
    EXPECT_EQ(txcore::testing::writeLayoutXml(read), xml);
}

// The measuring step on its own: an empty box is its padding; an unset child
// is free; a minimum above the maximum lowers the best; no shrink and no
// grow fix a child; lengths as published text.
TEST(DockBoxSizerMeasureTest, ItemsAreMeasuredAsTheLayoutTakesThem)
{
    const TestDockArea area;
    auto empty = make<DockVBoxSizer>();
    empty->setStyle("padding", "4px");
    // Measuring returns the length taken before any child counts, here 4 + 4 of padding.
    EXPECT_EQ(empty->measureItems(), 8.0);
    EXPECT_TRUE(empty->measuredItems().empty());
    EXPECT_EQ(empty->crossOrientation(), kBoxHorizontal);

    auto box = make<DockVBoxSizer>();
    auto free = make<TestLeaf>();
    auto tight = make<TestLeaf>();
    auto fixed = make<TestLeaf>();
    box->addChild(free.get());
    box->addChild(tight.get());
    box->addChild(fixed.get());
    tight->setStyle("min_height", "80px");
    tight->setStyle("max_height", "50px");
    fixed->setStyle("best_height", "30px");
    fixed->setStyle("layout_shrink_y", "0");
    fixed->setStyle("layout_grow_y", "0");
    box->measureItems();
    // Items stand in the order in which the children were added: free, tight, fixed.
    const std::vector<DockBoxSizer::ItemLayout>& items = box->measuredItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].mainMin, 0.0);
    EXPECT_EQ(items[0].mainPreferred, 0.0);
    EXPECT_EQ(items[0].mainMax, double(kUnboundedExtent));
    EXPECT_TRUE(items[0].mainFlexible);
    EXPECT_EQ(items[1].mainPreferred, 50.0);
    // Only the preferred size gives way to the maximum of 50. The minimum stays above it, so code
    // that uses an item cannot rely on minimum <= preferred.
    EXPECT_GT(items[1].mainMin, items[1].mainPreferred);
    // Without shrinking, the best height of 30 becomes the minimum as well.
    EXPECT_EQ(items[2].mainMin, items[2].mainPreferred);
    EXPECT_FALSE(items[2].mainFlexible);

    struct Case
    {
        double value;
        const char* text;
    };
    // Texts keep six significant digits, so 1234567 loses its last ones. Both values from 1e8 up
    // give an empty text, the form in which a missing maximum is published.
    for (const Case& c : {Case{120, "120px"}, Case{1234567, "1.23457e+06px"}, Case{10.5, "10.5px"},
                          Case{1e8, ""}, Case{1e9, ""}})
        EXPECT_EQ(DockBoxSizer::lengthText(c.value), c.text) << c.value;
}
