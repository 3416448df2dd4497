/*
 * Keeps operation records and list nodes on free lists and links the nodes into queues. An
 * operation taken from OperationPool is wrapped in a node by pushBack; popFront and remove recycle
 * the node at once but only return the operation, so the caller still has to give the record back
 * to its pool.
 */
#include "ecu/comms/OperationQueue.h"

namespace vellora::comms {

OperationPool::OperationPool()
{
    grow();
}

void OperationPool::grow()
{
    blocks_.push_back(std::make_unique<Operation[]>(kGrowth));
    Operation* block = blocks_.back().get();
    // Room for every record in existence, so the push_back in give never has to reallocate.
    free_.reserve(total_ + kGrowth);
    // Filled from the highest index down because take pops from the back: a new block is handed
    // out as block[0], block[1] and so on.
    for (std::size_t i = kGrowth; i-- > 0;)
        free_.push_back(&block[i]);
    total_ += kGrowth;
}

Operation* OperationPool::take()
{
    if (free_.empty())
        grow();
    Operation* op = free_.back();
    free_.pop_back();
    return op;
}

void OperationPool::give(Operation* operation)
{
    operation->owner = nullptr;
    operation->homeQueue = nullptr;
    free_.push_back(operation);
}

OperationNode* OperationNodePool::take()
{
    if (!free_) {
        all_.push_back(std::make_unique<OperationNode>());
        return all_.back().get();
    }
    OperationNode* node = free_;
    free_ = node->next;
    node->next = node->prev = nullptr;
    return node;
}

void OperationNodePool::give(OperationNode* node)
{
    node->op = nullptr;
    node->prev = nullptr;
    node->next = free_;
    free_ = node;
}

// The node must be in this queue: a null neighbour is taken to mean that it is this queue's head
// or tail.
void OperationQueue::unlink(OperationNode* node)
{
    if (node->prev)
        node->prev->next = node->next;
    else
        head_ = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        tail_ = node->prev;
    node->prev = node->next = nullptr;
    --count_;
}

void OperationQueue::linkBack(OperationNode* node)
{
    node->next = nullptr;
    node->prev = tail_;
    if (tail_)
        tail_->next = node;
    else
        head_ = node;
    tail_ = node;
    ++count_;
}

void OperationQueue::pushBack(Operation* operation)
{
    OperationNode* node = nodes_.take();
    node->op = operation;
    linkBack(node);
}

Operation* OperationQueue::popFront()
{
    if (!head_)
        return nullptr;
    return remove(head_);
}

void OperationQueue::moveToBack(OperationNode* node, OperationQueue& target)
{
    // Both queues must share one node pool, as remove later gives the node to the target's pool.
    unlink(node);
    target.linkBack(node);
}

Operation* OperationQueue::remove(OperationNode* node)
{
    // Read first, because give clears the node's op.
    Operation* op = node->op;
    unlink(node);
    nodes_.give(node);
    return op;
}

} // namespace vellora::comms
