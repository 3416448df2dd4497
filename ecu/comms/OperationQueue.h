#pragma once
// The operation pool and the bounded operation queues of the comms engine.
//
// OperationPool: records are made 64 at a time and reused, never freed
// while the pool lives. OperationQueue: a doubly linked list of operations
// whose nodes come from a shared node pool (grown one node at a time);
// moving an operation to another queue moves its node. A queue has 16
// slots: its free slot count is 16 - count, 0 once full (a resubmission may
// still append beyond). So the steady state allocates nothing.
//
// Not locked: the engine guards every pool and queue with its queue lock.
#include "ecu/commsapi/Operation.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace vellora::comms {

class OperationPool
{
public:
    static constexpr std::size_t kGrowth = 64;

    OperationPool();
    OperationPool(const OperationPool&) = delete;
    OperationPool& operator=(const OperationPool&) = delete;

    // A free record, adding 64 first when none is free.
    Operation* take();
    // Back to the free list; its owner reference is dropped.
    void give(Operation* operation);
    std::size_t freeCount() const { return free_.size(); }
    std::size_t totalCount() const { return total_; }

private:
    void grow();

    std::vector<std::unique_ptr<Operation[]>> blocks_;
    std::vector<Operation*> free_;
    std::size_t total_ = 0;
};

struct OperationNode
{
    Operation* op = nullptr;
    OperationNode* prev = nullptr;
    OperationNode* next = nullptr;
};

class OperationNodePool
{
public:
    OperationNodePool() = default;
    OperationNodePool(const OperationNodePool&) = delete;
    OperationNodePool& operator=(const OperationNodePool&) = delete;

    OperationNode* take();
    void give(OperationNode* node);

private:
    std::vector<std::unique_ptr<OperationNode>> all_;
    OperationNode* free_ = nullptr;
};

class OperationQueue final : public OperationHome
{
public:
    static constexpr std::size_t kCapacity = 16;

    OperationQueue(OperationNodePool& nodes, int id) : nodes_(nodes), id_(id) {}
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    int id() const { return id_; }
    std::size_t count() const { return count_; }
    bool empty() const { return count_ == 0; }
    std::size_t freeSlots() const { return count_ >= kCapacity ? 0 : kCapacity - count_; }
    OperationNode* head() const { return head_; }
    Operation* front() const { return head_ ? head_->op : nullptr; }

    void pushBack(Operation* operation) override;
    // The first operation, unlinked (null when empty).
    Operation* popFront();
    // Unlinks the node and links it at the end of `target`.
    void moveToBack(OperationNode* node, OperationQueue& target);
    // Unlinks the node and gives it back; answers its operation.
    Operation* remove(OperationNode* node);

private:
    void unlink(OperationNode* node);
    void linkBack(OperationNode* node);

    OperationNodePool& nodes_;
    int id_;
    OperationNode* head_ = nullptr;
    OperationNode* tail_ = nullptr;
    std::size_t count_ = 0;
};

} // namespace vellora::comms
