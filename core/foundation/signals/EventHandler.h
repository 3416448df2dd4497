#pragma once
// Events delivered to listeners by type.
//
// A listener is a guarded object that derives from korr::EventHandler<E> for
// every event type E it wants; it registers itself once with an event sender
// and is handed each E that the sender delivers. The sender observes its
// listeners through guarded references, so a listener that dies is simply
// skipped and forgotten; it never keeps one alive.
//
//   struct LapView : korr::GuardedObject, korr::EventHandler<LapChanged>,
//                    korr::EventHandler<LayersChanged>
//   {
//       void handleEvent(const LapChanged& event) override;
//       void handleEvent(const LayersChanged& event) override;
//   };
//   sender.addListener(&view);
//   sender.send(LapChanged{3});     // reaches every listener that handles LapChanged
//
// While a delivery runs, listeners may add or remove listeners (themselves
// included), deliver further events, or destroy the sender. A listener added
// during a delivery is reached by that delivery too, as it joins the end of
// the list; a removed one is not called again, and its entry is dropped once
// the outermost delivery has ended. Senders do not lock: a sender and its
// listeners belong to one thread.
#include "core/foundation/base/GuardedObject.h"

#include <cstddef>

namespace korr {

// The listener side of one event type: one handler operation.
template <class E>
class EventHandler
{
public:
    virtual void handleEvent(const E& event) = 0;

protected:
    EventHandler() = default;
    EventHandler(const EventHandler&) = default;
    EventHandler& operator=(const EventHandler&) = default;
    virtual ~EventHandler() = default;
};

// Keeps listeners in registration order and delivers events to those that
// handle them.
class EventSender : public GuardedObject
{
public:
    EventSender() = default;
    EventSender(const EventSender&) = delete;
    EventSender& operator=(const EventSender&) = delete;
    ~EventSender() override;

    // Appends a listener; one that is already registered (and alive) keeps
    // its place. A null listener is ignored.
    void addListener(GuardedObject* listener);
    // Removes a listener; during a delivery it is only marked, and its entry
    // goes after the outermost delivery.
    void removeListener(const GuardedObject* listener);
    bool hasListener(const GuardedObject* listener) const;
    // The live listeners still registered.
    std::size_t listenerCount() const;

    bool isDelivering() const { return delivering_; }

    // Calls handleEvent of every live listener that is an EventHandler<E>, in
    // registration order.
    template <class E>
    void send(const E& event)
    {
        deliver(
            [](GuardedObject* listener, const void* data) {
                if (auto* handler = dynamic_cast<EventHandler<E>*>(listener))
                    handler->handleEvent(*static_cast<const E*>(data));
            },
            &event);
    }

private:
    struct Node
    {
        GuardedPtr<GuardedObject> listener;
        Node* next = nullptr;
    };
    using Call = void (*)(GuardedObject* listener, const void* event);

    void deliver(Call call, const void* event);
    // Unlinks the entries of removed and dead listeners.
    void dropRemoved();

    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    bool delivering_ = false;
};

// The name the log context's side gives the same object.
using EventSink = EventSender;

} // namespace korr
