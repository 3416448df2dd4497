/*
 * Tests a pool that hands out nodes and grows in batches of 64, and the linked list that queues
 * them through their own next pointers. The pool tests give every node back before the pool is
 * destroyed.
 */
#include "core/runtime/threads/NodePool.h"

#include <gtest/gtest.h>
#include <vector>

using korr::NodeList;
using korr::NodePool;

namespace {

struct Node
{
    int value = 0;
    Node* next = nullptr;
};

// Follows next up to the null that ends the list, so a lost or wrongly joined link shows up as
// missing or extra values.
std::vector<int> values(const NodeList<Node>& list)
{
    std::vector<int> out;
    for (const Node* n = list.head; n; n = n->next)
        out.push_back(n->value);
    return out;
}

} // namespace

TEST(NodePool, RunningOutOfSparesAddsABatchAndRefillTrimsToExactlyOne)
{
    NodePool<Node> pool;
    EXPECT_EQ(pool.spareCount(), 0u);
    NodeList<Node> queue;
    for (int i = 0; i < 65; ++i) {
        Node* node = pool.acquire();
        ASSERT_NE(node, nullptr);
        node->value = i;
        queue.pushBack(node);
    }
    // The first acquire made 64, the 65th another 64.
    EXPECT_EQ(pool.inUse(), 65u);
    // Two batches make 128 nodes and 65 are in use, which leaves 63.
    EXPECT_EQ(pool.spareCount(), 63u);
    while (Node* node = queue.popFront())
        pool.giveBack(node);
    EXPECT_EQ(pool.spareCount(), 128u);
    pool.refill();
    EXPECT_EQ(pool.spareCount(), 64u);
    // The trimmed list is still whole: 64 acquires take no new batch.
    for (int i = 0; i < 64; ++i)
        queue.pushBack(pool.acquire());
    EXPECT_EQ(pool.spareCount(), 0u);
    while (Node* node = queue.popFront())
        pool.giveBack(node);
    pool.clear();
    EXPECT_EQ(pool.spareCount(), 0u);
}

TEST(NodePool, AFullQueueWithACapacityGetsNoNode)
{
    NodePool<Node> pool(2);
    NodeList<Node> queue;
    queue.pushBack(pool.acquire());
    queue.pushBack(pool.acquire());
    // Spares remain from the first batch: the capacity only stops growth.
    EXPECT_NE(pool.spareCount(), 0u);
    // Without spares the next acquire would have to grow the pool, which the capacity of 2 forbids
    // while two nodes are in use.
    pool.clear();
    EXPECT_EQ(pool.acquire(), nullptr);
    pool.giveBack(queue.popFront());
    Node* again = pool.acquire();
    EXPECT_NE(again, nullptr);
    pool.giveBack(again);
    pool.giveBack(queue.popFront());
}

TEST(NodeList, TakeAllAppendsInOrderAndEmptiesTheOther)
{
    Node n[4];
    for (int i = 0; i < 4; ++i)
        n[i].value = i;
    NodeList<Node> a, b;
    a.takeAll(b);
    EXPECT_TRUE(a.empty());
    b.pushBack(&n[0]);
    // Here a is still empty and must take over both ends of b; the later call appends to a filled
    // list.
    a.takeAll(b);
    a.pushBack(&n[1]);
    b.pushBack(&n[2]);
    b.pushBack(&n[3]);
    a.takeAll(b);
    EXPECT_EQ(values(a), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(b.empty());
    // A stale tail would make the next pushBack link onto a node that now belongs to the other
    // list.
    EXPECT_EQ(b.tail, nullptr);
    EXPECT_EQ(a.tail, &n[3]);
}
