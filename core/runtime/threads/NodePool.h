#pragma once
// korr::NodeList and korr::NodePool: singly linked lists of intrusive nodes
// (a node type with a `Node* next` member) and the pool of spare nodes behind
// them, so that a queue fed from other threads allocates only when its spare
// nodes run out, then a batch of 64 at once.
//
// A pool may have a capacity: with no spare node left and that many nodes in
// use, acquire answers null instead of allocating. Nodes in use belong to the
// caller's lists until they are given back; the pool frees only spare nodes.
// Neither class locks: the owner guards them (the main-thread queue holds its
// lock around every call).
#include <cstddef>
#include <optional>

namespace korr {

template <class Node>
struct NodeList
{
    Node* head = nullptr;
    Node* tail = nullptr;

    bool empty() const { return head == nullptr; }
    void pushBack(Node* node)
    {
        node->next = nullptr;
        if (tail)
            tail->next = node;
        else
            head = node;
        tail = node;
    }
    Node* popFront()
    {
        Node* node = head;
        if (!node)
            return nullptr;
        head = node->next;
        if (!head)
            tail = nullptr;
        node->next = nullptr;
        return node;
    }
    // Moves all of other's nodes to the end of this list.
    void takeAll(NodeList& other)
    {
        if (!other.head)
            return;
        if (tail)
            tail->next = other.head;
        else
            head = other.head;
        tail = other.tail;
        other.head = other.tail = nullptr;
    }
};

template <class Node>
class NodePool
{
public:
    static constexpr std::size_t kBatch = 64;

    explicit NodePool(std::optional<std::size_t> capacity = std::nullopt) : capacity_(capacity) {}
    ~NodePool() { clear(); }
    NodePool(const NodePool&) = delete;
    NodePool& operator=(const NodePool&) = delete;

    // A spare node, refilling the spares to 64 when there is none; null when
    // none is spare and the capacity is reached.
    Node* acquire()
    {
        if (spare_.empty()) {
            if (capacity_ && inUse_ >= *capacity_)
                return nullptr;
            refill();
        }
        Node* node = spare_.popFront();
        --spareCount_;
        ++inUse_;
        return node;
    }

    // Takes back a node the caller has reset.
    void giveBack(Node* node)
    {
        spare_.pushBack(node);
        ++spareCount_;
        --inUse_;
    }

    // Brings the spares to exactly 64: allocates the missing ones or frees
    // those beyond (from the end of the spare list).
    void refill()
    {
        while (spareCount_ < kBatch) {
            spare_.pushBack(new Node());
            ++spareCount_;
        }
        if (spareCount_ == kBatch)
            return;
        Node* last = spare_.head;
        for (std::size_t i = 1; i < kBatch; ++i)
            last = last->next;
        freeChain(last->next);
        last->next = nullptr;
        spare_.tail = last;
        spareCount_ = kBatch;
    }

    // Frees the spare nodes.
    void clear()
    {
        freeChain(spare_.head);
        spare_ = {};
        spareCount_ = 0;
    }

    std::size_t spareCount() const { return spareCount_; }
    std::size_t inUse() const { return inUse_; }

private:
    static void freeChain(Node* node)
    {
        while (node) {
            Node* next = node->next;
            delete node;
            node = next;
        }
    }

    NodeList<Node> spare_;
    std::size_t spareCount_ = 0;
    std::size_t inUse_ = 0;
    std::optional<std::size_t> capacity_;
};

} // namespace korr
