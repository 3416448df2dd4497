/*
 * Checks EventSender through listeners that append to a shared log, so each expected log pins down
 * both who was told and in which order. The cases go from plain delivery and removal to listeners
 * that change the list, send again, destroy the sender or throw from inside a handler. Listener
 * runs such a reaction through onLap, while LayersOnly and Bystander stand for listeners that
 * handle one event or none.
 */
#include "core/foundation/signals/EventHandler.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace korr;

namespace {

using Log = std::vector<std::string>;

struct LapChanged
{
    int lap = 0;
};
struct LayersChanged
{};

// Listens to both events; `onLap` runs inside its handler, after the log entry.
struct Listener : GuardedObject, EventHandler<LapChanged>, EventHandler<LayersChanged>
{
    Listener(Log* log, std::string name) : log(log), name(std::move(name)) {}
    void handleEvent(const LapChanged& event) override
    {
        log->push_back(name + ":lap" + std::to_string(event.lap));
        // Calling an empty function would throw, and listeners without a reaction leave it empty.
        if (onLap)
            onLap(event);
    }
    void handleEvent(const LayersChanged&) override { log->push_back(name + ":layers"); }

    // Not owned: the tests declare the log before the listeners, so it outlives them.
    Log* log;
    std::string name;
    std::function<void(const LapChanged&)> onLap;
};

// Handles only the layers event; its guarded part is not its first base.
struct LayersOnly : EventHandler<LayersChanged>, GuardedObject
{
    explicit LayersOnly(Log* log) : log(log) {}
    void handleEvent(const LayersChanged&) override { log->push_back("layersOnly"); }
    Log* log;
};

// Can be registered and is counted, but handles neither event.
struct Bystander : GuardedObject
{};

} // namespace

TEST(EventSender, DeliversEachEventToItsHandlersInRegistrationOrder)
{
    Log log;
    EventSender sender;
    Listener a(&log, "a"), b(&log, "b");
    LayersOnly layers(&log);
    Bystander bystander;
    sender.addListener(&b);
    sender.addListener(&layers);
    sender.addListener(&bystander);
    sender.addListener(&a);
    sender.addListener(&b); // already there: keeps its place
    sender.addListener(nullptr);
    // These are b, layers, bystander and a: the second b and the null pointer add nothing.
    EXPECT_EQ(sender.listenerCount(), 4u);

    sender.send(LapChanged{2});
    sender.send(LayersChanged{});
    EXPECT_EQ(log, (Log{"b:lap2", "a:lap2", "b:layers", "layersOnly", "a:layers"}));
    EXPECT_FALSE(sender.isDelivering());
}

TEST(EventSender, ForgetsListenersThatDiedOrWereRemoved)
{
    Log log;
    EventSender sender;
    Listener a(&log, "a");
    auto dying = std::make_unique<Listener>(&log, "dying");
    sender.addListener(dying.get());
    sender.addListener(&a);
    // Destroyed without being removed first: the count below expects the sender to notice the
    // death by itself.
    dying.reset();
    EXPECT_EQ(sender.listenerCount(), 1u);
    sender.send(LapChanged{1});
    sender.removeListener(&a);
    sender.send(LapChanged{2});
    EXPECT_EQ(log, Log{"a:lap1"});
    EXPECT_FALSE(sender.hasListener(&a));

    // A removed listener can register again, at the end.
    Listener b(&log, "b");
    sender.addListener(&a);
    sender.addListener(&b);
    sender.removeListener(&a);
    sender.addListener(&a);
    log.clear();
    sender.send(LapChanged{3});
    EXPECT_EQ(log, (Log{"b:lap3", "a:lap3"}));
}

TEST(EventSender, ListenersChangedDuringADeliveryTakeEffectAtOnceAndAreDroppedAfterTheOutermost)
{
    Log log;
    EventSender sender;
    Listener first(&log, "first"), second(&log, "second"), third(&log, "third"), late(&log, "late");
    sender.addListener(&first);
    sender.addListener(&second);
    sender.addListener(&third);
    // The first listener removes itself and the third, adds a new one and
    // delivers a nested event; the list keeps the removed entries until the
    // outer delivery ends.
    first.onLap = [&](const LapChanged& event) {
        if (event.lap != 1)
            return;
        sender.removeListener(&first);
        sender.removeListener(&third);
        sender.addListener(&late);
        EXPECT_TRUE(sender.isDelivering());
        // Reaches second and late only: first and third are already removed, though the outer
        // delivery is still running.
        sender.send(LapChanged{2});
        EXPECT_TRUE(sender.isDelivering());
        EXPECT_EQ(sender.listenerCount(), 2u);
    };

    sender.send(LapChanged{1});
    // The first listener logs lap 1, then its reaction sends lap 2 before the outer delivery goes
    // on to second and late. So a listener added during a delivery gets the outer event as well,
    // and third gets neither.
    EXPECT_EQ(log, (Log{"first:lap1", "second:lap2", "late:lap2", "second:lap1", "late:lap1"}));
    EXPECT_FALSE(sender.isDelivering());
    EXPECT_EQ(sender.listenerCount(), 2u);

    log.clear();
    sender.send(LayersChanged{});
    EXPECT_EQ(log, (Log{"second:layers", "late:layers"}));
}

TEST(EventSender, SurvivesItsDestructionAndThrowingListeners)
{
    Log log;
    auto sender = std::make_unique<EventSender>();
    Listener destroyer(&log, "destroyer"), after(&log, "after");
    // The sender dies inside its own send, and the listener behind this one must then not hear lap
    // 1.
    destroyer.onLap = [&](const LapChanged&) { sender.reset(); };
    sender->addListener(&destroyer);
    sender->addListener(&after);
    sender->send(LapChanged{1});
    EXPECT_EQ(sender, nullptr);
    EXPECT_EQ(log, Log{"destroyer:lap1"});

    EventSender other;
    Listener thrower(&log, "thrower");
    thrower.onLap = [&](const LapChanged&) {
        // Removed before the throw, so the delivery ends by exception with a removal made during
        // it. The checks below expect the sender to be idle again and to count only the other
        // listener.
        other.removeListener(&thrower);
        throw std::runtime_error("listener failed");
    };
    other.addListener(&thrower);
    other.addListener(&after);
    EXPECT_THROW(other.send(LapChanged{2}), std::runtime_error);
    EXPECT_FALSE(other.isDelivering());
    EXPECT_EQ(other.listenerCount(), 1u);
    EXPECT_FALSE(other.hasListener(&thrower));
}
