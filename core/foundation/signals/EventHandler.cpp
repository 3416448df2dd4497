#include "core/foundation/signals/EventHandler.h"

namespace korr {

EventSender::~EventSender()
{
    Node* node = head_;
    while (node) {
        Node* next = node->next;
        delete node;
        node = next;
    }
}

void EventSender::addListener(GuardedObject* listener)
{
    if (!listener || hasListener(listener))
        return;
    auto* node = new Node{GuardedPtr<GuardedObject>(listener)};
    if (tail_)
        tail_->next = node;
    else
        head_ = node;
    tail_ = node;
}

void EventSender::removeListener(const GuardedObject* listener)
{
    if (!listener)
        return;
    for (Node* node = head_; node; node = node->next)
        if (node->listener.isValid() && node->listener.get() == listener)
            node->listener.reset();
    if (!delivering_)
        dropRemoved();
}

bool EventSender::hasListener(const GuardedObject* listener) const
{
    for (Node* node = head_; node; node = node->next)
        if (listener && node->listener.isValid() && node->listener.get() == listener)
            return true;
    return false;
}

std::size_t EventSender::listenerCount() const
{
    std::size_t count = 0;
    for (Node* node = head_; node; node = node->next)
        if (node->listener.isValid())
            ++count;
    return count;
}

void EventSender::deliver(Call call, const void* event)
{
    // Restores the flag on every exit, a throwing listener's too, and tidies
    // the list after the outermost delivery. A listener may destroy the
    // sender: the delivery then ends at once, without touching it again.
    struct Scope
    {
        explicit Scope(EventSender* sender) : self(sender), outer(!sender->delivering_)
        {
            sender->delivering_ = true;
        }
        ~Scope()
        {
            EventSender* sender = self.get();
            if (!sender)
                return;
            sender->delivering_ = !outer;
            if (outer)
                sender->dropRemoved();
        }
        GuardedPtr<EventSender> self;
        bool outer;
    } scope(this);

    // Nodes are only unlinked outside deliveries, so the walk stays valid
    // across the calls; the successor is read after each call, so listeners
    // added meanwhile are reached.
    for (Node* node = head_; node; node = node->next) {
        if (GuardedObject* listener = node->listener.get()) {
            call(listener, event);
            if (!scope.self.isValid())
                return;
        }
    }
}

void EventSender::dropRemoved()
{
    Node* previous = nullptr;
    Node* node = head_;
    while (node) {
        Node* next = node->next;
        if (node->listener.isValid()) {
            previous = node;
        } else {
            if (previous)
                previous->next = next;
            else
                head_ = next;
            delete node;
        }
        node = next;
    }
    tail_ = previous;
}

} // namespace korr
