/*
 * Keeps a signal's slots in a singly linked list that slots may change while it is being walked.
 * Connecting appends a node holding a strong reference; disconnecting unlinks nodes at once when
 * nothing is being emitted, but only empties them while an emission runs. An emission falls back
 * to skipDeadNodes for emptied nodes and dead receivers. The frames chained from frame_ tie both
 * sides together: they show removal that cursors are in use, and show emissions that the signal
 * was destroyed.
 */
#include "core/foundation/signals/Signal.h"

namespace korr {

SignalConnectionTemporary::SignalConnectionTemporary(BasicSignal* signal, BasicSlot* slot)
    : signal_(signal), slot_(slot)
{}

void SignalConnectionTemporary::disconnect() const
{
    if (BasicSignal* s = signal())
        s->disconnect(*this);
}

bool SignalConnectionTemporary::isConnected() const
{
    BasicSignal* s = signal();
    return s && s->isConnected(*this);
}

// The copy shares the slot objects but has its own nodes, so a disconnect here leaves the source
// connected. The block count is not taken over: a copy of a blocked signal starts unblocked.
BasicSignal::BasicSignal(const BasicSignal* source)
{
    Node** tail = &head_;
    for (Node* node = source->head_; node; node = node->next) {
        BasicSlot* slot = node->liveSlot();
        if (!slot || !slot->isReceiverAlive())
            continue;
        *tail = new Node{RefCountedGuardedPtr<BasicSlot>(slot)};
        tail = &(*tail)->next;
    }
}

BasicSignal::~BasicSignal()
{
    // Running emissions learn through their frames that the signal is gone and
    // stop without touching it again.
    for (Frame* frame = frame_; frame;) {
        // One reference per frame, as each frame releases one when its call returns. A slot that
        // emits its own signal can be running in two frames and then needs two.
        if (frame->running && !frame->adopted) {
            frame->running->addRef();
            frame->adopted = frame->running;
        }
        Frame* previous = frame->previous;
        frame->previous = nullptr;
        frame->signal = nullptr;
        frame = previous;
    }
    frame_ = nullptr;
    Node* node = head_;
    head_ = nullptr;
    while (node) {
        Node* next = node->next;
        delete node;
        node = next;
    }
}

SignalConnectionTemporary BasicSignal::connectSlot(BasicSlot* slot)
{
    RCPtr<BasicSlot> keep(slot); // freed again should the node not be made
    auto* node = new Node{RefCountedGuardedPtr<BasicSlot>(slot)};
    // A running emission reaches the new node only if its cursor has not run out: with slots A and
    // B, one connected by A is called in the same emission, one connected by B is not.
    Node** tail = &head_;
    while (*tail)
        tail = &(*tail)->next;
    *tail = node;
    return SignalConnectionTemporary(this, slot);
}

template <class Match>
void BasicSignal::removeMatching(Match match)
{
    if (frame_) {
        // Emissions may hold cursors on these nodes: only empty them; the
        // outermost emission unlinks them when it passes.
        for (Node* node = head_; node; node = node->next) {
            if (match(node)) {
                // Must come before the reset, which may drop the last reference to a slot whose
                // call is still on the stack.
                adoptRunningSlot(node->liveSlot());
                node->slot.reset();
            }
        }
        return;
    }
    // Unlink first, free afterwards: releasing a slot runs the destructor of
    // its callable, which may come back to this signal.
    Node* removed = nullptr;
    for (Node** link = &head_; *link;) {
        Node* node = *link;
        if (match(node)) {
            *link = node->next;
            node->next = removed;
            removed = node;
        } else {
            link = &node->next;
        }
    }
    // Only locals are used from here on, so a callable's destructor may even destroy the signal.
    while (removed) {
        Node* next = removed->next;
        delete removed;
        removed = next;
    }
}

void BasicSignal::adoptRunningSlot(BasicSlot* slot)
{
    if (!slot)
        return;
    for (Frame* frame = frame_; frame; frame = frame->previous) {
        if (frame->running == slot && !frame->adopted) {
            slot->addRef();
            frame->adopted = slot;
        }
    }
}

void BasicSignal::disconnect(const SignalConnectionTemporary& connection)
{
    BasicSlot* slot = connection.slot();
    // A null slot must not reach the match: it would equal the liveSlot of emptied nodes.
    if (!slot)
        return;
    removeMatching([slot](const Node* node) { return node->liveSlot() == slot; });
}

bool BasicSignal::isConnected(const SignalConnectionTemporary& connection) const
{
    BasicSlot* slot = connection.slot();
    if (!slot || !slot->isReceiverAlive())
        return false;
    for (Node* node = head_; node; node = node->next) {
        if (node->liveSlot() == slot)
            return true;
    }
    return false;
}

bool BasicSignal::hasReceiverKey(const void* receiverKey) const
{
    // Slots without a receiver, or with a dead one, report a null receiver and would match a null
    // key.
    if (!receiverKey)
        return false;
    for (Node* node = head_; node; node = node->next) {
        const BasicSlot* slot = node->liveSlot();
        if (slot && slot->receiver() == receiverKey)
            return true;
    }
    return false;
}

bool BasicSignal::hasLiveSlots() const
{
    for (Node* node = head_; node; node = node->next) {
        const BasicSlot* slot = node->liveSlot();
        if (slot && slot->isReceiverAlive())
            return true;
    }
    return false;
}

void BasicSignal::disconnectReceiver(const void* receiverKey)
{
    if (!receiverKey)
        return;
    removeMatching([receiverKey](const Node* node) {
        BasicSlot* slot = node->liveSlot();
        return slot && slot->isFor(receiverKey);
    });
}

BasicSlot* BasicSignal::skipDeadNodes(Cursor& cursor, Frame& frame)
{
    while (Node* node = cursor.next) {
        BasicSlot* slot = node->liveSlot();
        if (slot && slot->isReceiverAlive()) {
            cursor.current = node;
            cursor.next = node->next;
            return slot;
        }
        cursor.next = node->next;
        if (frame.previous) {
            // A nested emission: outer ones may hold cursors on this node.
            continue;
        }
        // The current node is the last one called, or null if none was. With A called, D dead and
        // C live, A is linked to C, D is freed and the loop returns C's slot.
        if (cursor.current)
            cursor.current->next = node->next;
        else
            head_ = node->next;
        delete node;
        // Freeing the slot ran its callable's destructor, which may have
        // destroyed this signal.
        if (!frame.signal)
            return nullptr;
    }
    return nullptr;
}

} // namespace korr
