// The lane configuration tree's edits: insertion, removal and drag and drop.
#include "app/logging/LogLaneConfigTree.h"

#include <gtest/gtest.h>

#include <string>

using txcore::LogLaneConfigTree;
using Node = lumo::LogTraceNode;

namespace {

LogLaneConfigTree::NodePtr lane(const char* name)
{
    lumo::LogTraceInfoConfig config;
    config.isLane = 1;
    config.channel = korr::String(name);
    return LogLaneConfigTree::NodePtr(new Node(config));
}

LogLaneConfigTree::NodePtr channel(const char* name)
{
    lumo::LogTraceInfoConfig config;
    config.isLane = 0;
    config.channel = korr::String(name);
    return LogLaneConfigTree::NodePtr(new Node(config));
}

// "L1(a b) L2(c)"
std::string shape(const LogLaneConfigTree& tree)
{
    std::string out;
    for (int i = 0; i < tree.topNode()->childCount(); ++i) {
        const Node* l = tree.topNode()->child(i);
        out += (out.empty() ? "" : " ") + l->value.channel.toUtf8() + "(";
        for (int j = 0; j < l->childCount(); ++j)
            out += (j ? " " : "") + l->child(j)->value.channel.toUtf8();
        out += ")";
    }
    return out;
}

struct LaneConfigTree : ::testing::Test
{
    LaneConfigTree()
    {
        tree.insertTree(tree.topNode(), -1, lane("L1"));
        tree.insertTree(tree.topNode(), 5, lane("L2")); // past the end: appended
        l1 = tree.topNode()->child(0);
        l2 = tree.topNode()->child(1);
        tree.insertTree(l1, -1, channel("a"));
        tree.insertTree(l1, -1, channel("b"));
        tree.insertTree(l2, -1, channel("c"));
    }
    korr::ModelIndex at(const Node* n) const { return tree.indexOf(n); }

    LogLaneConfigTree tree;
    Node* l1 = nullptr;
    Node* l2 = nullptr;
};

TEST_F(LaneConfigTree, MovesByDrop)
{
    ASSERT_EQ(shape(tree), "L1(a b) L2(c)");
    Node* a = l1->child(0);
    Node* b = l1->child(1);
    Node* c = l2->child(0);

    // A lane into one of its own channels: refused, nothing changes.
    EXPECT_FALSE(tree.moveItems(2, at(a), korr::ModelSelection(at(l1)), nullptr));
    EXPECT_FALSE(tree.moveItems(0, korr::ModelIndex(), korr::ModelSelection(at(l1)), nullptr));
    EXPECT_EQ(shape(tree), "L1(a b) L2(c)");

    // A lane with one of its channels moves whole; the channel keeps its place.
    korr::ModelSelection both(at(l1));
    both.add(at(a));
    korr::ModelSelection moved;
    EXPECT_TRUE(tree.moveItems(1, at(l2), both, &moved));
    EXPECT_EQ(shape(tree), "L2(c) L1(a b)");
    EXPECT_EQ(moved.count(), 1);

    // Behind the last channel of a lane: appended to that lane.
    EXPECT_TRUE(tree.moveItems(1, at(b), korr::ModelSelection(at(c)), nullptr));
    EXPECT_EQ(shape(tree), "L2() L1(a b c)");
    // In front of a row, and into a lane.
    EXPECT_TRUE(tree.moveItems(0, at(a), korr::ModelSelection(at(c)), nullptr));
    EXPECT_EQ(shape(tree), "L2() L1(c a b)");
    EXPECT_TRUE(tree.moveItems(2, at(l2), korr::ModelSelection(at(b)), nullptr));
    EXPECT_EQ(shape(tree), "L2(b) L1(c a)");
}

TEST_F(LaneConfigTree, RemovesExpandsAndTakesNoValues)
{
    Node* a = l1->child(0);
    korr::ModelSelection rows(at(l1));
    rows.add(at(a)); // goes with its lane
    EXPECT_TRUE(tree.removeRows(rows));
    EXPECT_EQ(shape(tree), "L2(c)");

    tree.insertTree(tree.topNode(), 0, lane("empty"));
    EXPECT_TRUE(tree.canExpand(at(tree.topNode()->child(0)))) << "a lane without channels";
    EXPECT_FALSE(tree.canExpand(at(l2->child(0)))) << "a channel without children";
    EXPECT_TRUE(tree.canExpand(at(l2)));
    EXPECT_FALSE(tree.setData(at(l2), korr::Variant(1), 0));
}

} // namespace
