#include "core/models/model/TreeModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace korr;

namespace {

struct Item
{
    String name;
    int size = 0;
};

struct ItemTraits : FieldTraits<Item>
{
    ItemTraits()
    {
        addField("Name").displayTextFunction = [](const Item& i) { return i.name; };
        auto& size = addField("Size");
        size.dataFunctions[ValueRole] = [](const Item& i) { return Variant(i.size); };
        size.setFunctions[ValueRole] = [](Item& i, const Variant& v) {
            i.size = v.toInt();
            return true;
        };
    }
};

using Node = TTreeModelValueNode<Item>;
using Tree = TTreeModel<Node, ItemTraits>;

RCPtr<Node> treeNode(const char* name)
{
    return RCPtr<Node>(new Node(Item{name, 0}));
}

// top: a (a1, a2 (a21)), b
class TreeModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        a = treeNode("a"), b = treeNode("b"), a1 = treeNode("a1"), a2 = treeNode("a2"),
        a21 = treeNode("a21");
        tree->appendNode(tree->topNode(), a);
        tree->appendNode(tree->topNode(), b);
        tree->appendNode(a.get(), a1);
        tree->appendNode(a.get(), a2);
        tree->appendNode(a2.get(), a21);
    }

    Tree model;
    Tree* tree = &model;
    RCPtr<Node> a, b, a1, a2, a21;
};

} // namespace

TEST_F(TreeModelTest, IndexesAndParentsWalkTheTree)
{
    EXPECT_EQ(tree->rowCount(), 2);
    EXPECT_EQ(tree->columnCount(), 2);
    const ModelIndex ia = tree->index(0, 0);
    const ModelIndex ia2 = tree->index(1, 1, ia);
    const ModelIndex ia21 = tree->index(0, 0, ia2);
    EXPECT_EQ(tree->text(ia21, DisplayRole), "a21");
    EXPECT_EQ(tree->node(ia2), a2.get());
    EXPECT_EQ(tree->parent(ia21), tree->indexOf(a2.get()));
    EXPECT_EQ(tree->parent(ia2), ia);
    EXPECT_TRUE(tree->parent(ia).isRoot());
    EXPECT_EQ(tree->rowCount(ia2), 1);
    EXPECT_TRUE(tree->hasChildren(ia));
    EXPECT_FALSE(tree->hasChildren(tree->index(1, 0)));
    EXPECT_EQ(tree->indexOf(a21.get(), 1), ModelIndex(0, 1, a2.get()));

    // Out of range, and addresses that name no row.
    EXPECT_FALSE(tree->index(2, 0).isValid());
    EXPECT_FALSE(tree->index(0, 2).isValid());
    EXPECT_FALSE(tree->index(0, 0, tree->index(1, 0)).isValid());
    EXPECT_EQ(tree->node(ModelIndex(0, 0)), nullptr);
    EXPECT_FALSE(tree->isValidIndex(ModelIndex()));
    EXPECT_TRUE(tree->isValidIndex(ia21));
    EXPECT_EQ(tree->data(ModelIndex(-1, 1), DisplayRole).toString(), "");
    EXPECT_EQ(tree->columnHeaderData(ModelIndex(-1, 1), DisplayRole).toString(), "Size");

    ASSERT_TRUE(tree->setData(tree->index(0, 1, ia2), Variant(5), ValueRole));
    EXPECT_EQ(a21->value.size, 5);
    EXPECT_FALSE(tree->setData(tree->index(0, 0, ia2), Variant(5), ValueRole));
}

TEST_F(TreeModelTest, DepthFirstWalkStaysWithinItsTop)
{
    std::vector<String> order;
    for (Node* n = tree->topNode()->next(tree->topNode()); n; n = n->next(tree->topNode()))
        order.push_back(n->value.name);
    EXPECT_EQ(order, (std::vector<String>{"a", "a1", "a2", "a21", "b"}));
    EXPECT_EQ(a21->next(a.get()), nullptr);
    EXPECT_EQ(a1->next(a.get()), a2.get());
    EXPECT_EQ(b->next(tree->topNode()), nullptr);
}

TEST_F(TreeModelTest, RemovedRowsAnswerEmptyAndTheirIndexesStaySafe)
{
    const ModelIndex ia21 = tree->indexOf(a21.get());
    std::vector<std::pair<int, int>> removed;
    tree->rowsRemoved.connect([&](const ModelIndex& parent, int first, int last) {
        EXPECT_EQ(parent, tree->indexOf(a.get()));
        removed.emplace_back(first, last);
    });
    RCPtr<Node> taken = tree->removeNode(a.get(), 1);
    EXPECT_EQ(taken, a2);
    EXPECT_EQ(removed, (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_EQ(tree->rowCount(tree->indexOf(a.get())), 1);
    // The index still holds a2, which is no longer in the tree.
    EXPECT_EQ(tree->text(ia21, DisplayRole), "a21");
    EXPECT_FALSE(tree->parent(ia21).isValid());
    EXPECT_FALSE(tree->indexOf(a21.get()).isValid());
}

TEST(TreeModelNode, ANodeThatDiesLeavesItsChildrenWithoutAParent)
{
    RCPtr<Node> parent = treeNode("p");
    RCPtr<Node> child = treeNode("c");
    parent->insertChild(0, child);
    EXPECT_EQ(child->parent(), parent.get());
    parent.reset();
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_EQ(child->row(), -1);
    EXPECT_EQ(child->next(nullptr), nullptr);
}

TEST_F(TreeModelTest, InsertingAnAttachedNodeMovesIt)
{
    std::vector<std::pair<int, int>> inserted;
    tree->rowsInserted.connect(
        [&](const ModelIndex&, int first, int last) { inserted.emplace_back(first, last); });
    tree->insertNode(b.get(), 0, a21);
    EXPECT_EQ(a2->childCount(), 0);
    EXPECT_EQ(a21->parent(), b.get());
    EXPECT_EQ(inserted, (std::vector<std::pair<int, int>>{{0, 0}}));
    // A node never becomes its own child.
    b->insertChild(0, b);
    EXPECT_EQ(b->childCount(), 1);
}

TEST_F(TreeModelTest, ExpandedStateLivesInTheNodes)
{
    const ModelIndex ia = tree->indexOf(a.get());
    EXPECT_TRUE(tree->expandedState(ModelIndex()));
    EXPECT_FALSE(tree->expandedState(ia));
    EXPECT_TRUE(tree->setExpandedState(ia, true));
    EXPECT_TRUE(tree->isExpanded(ia));
    EXPECT_TRUE(a->isExpanded());
    EXPECT_FALSE(tree->setExpandedState(ModelIndex(), true));
}

TEST_F(TreeModelTest, ClearRemovesEveryRowThenResets)
{
    std::vector<std::string> log;
    tree->rowsRemoved.connect([&](const ModelIndex& parent, int first, int last) {
        log.push_back("removed " + std::to_string(first) + "-" + std::to_string(last) +
                      (parent.isRoot() ? " at top" : ""));
    });
    tree->changed.connect([&](const ModelSelection& selection, const Model*) {
        log.push_back(selection.isEmpty() ? "reset" : "changed");
    });
    tree->clear();
    EXPECT_EQ(log, (std::vector<std::string>{"removed 0-1 at top", "reset"}));
    EXPECT_EQ(tree->rowCount(), 0);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_FALSE(tree->isValidIndex(tree->index(0, 0)));
    tree->clear();
    EXPECT_EQ(log.size(), 3u) << "an empty tree only resets";
}
