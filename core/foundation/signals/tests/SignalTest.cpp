/*
 * Exercises signals from the outside: each test connects slots, emits, and compares what the slots
 * wrote into a shared log with the expected order. Receiver derives from GuardedObject, so its
 * connections end when it is deleted; Shifted puts the same part at a non-zero offset, and Owner
 * holds a signal that can die while it emits. Connection handles show when a node is merely dead
 * and when it has been unlinked, which for a dead receiver happens as an emission passes it. Much
 * of the coverage is reentrancy: slots that disconnect, connect, emit again, throw or destroy the
 * signal they run in.
 */
#include "core/foundation/signals/Signal.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace korr;

namespace {

using Log = std::vector<std::string>;

// Writes one log entry per call, and the entry's form shows which overload of arguments arrived:
// "r", "r:7" or "r:7:seven". The log is borrowed, so it must outlive each emission that can reach
// the receiver.
struct Receiver : GuardedObject
{
    Receiver(Log* log, std::string name) : log(log), name(std::move(name)) {}
    void onNothing() { log->push_back(name); }
    void onNumber(int n) { log->push_back(name + ":" + std::to_string(n)); }
    // Const on purpose of coverage: connect has to accept const member functions as well as the
    // non-const ones above.
    void onBoth(int n, const std::string& text) const
    {
        log->push_back(name + ":" + std::to_string(n) + ":" + text);
    }
    Log* log;
    std::string name;
};

// The guarded part is not at the start of the object.
struct Padding
{
    virtual ~Padding() = default;
    long pad = 0;
};
// Padding comes first and is polymorphic, so the GuardedObject address differs from the Shifted
// address. Code that compared raw pointers without converting to the guarded base would fail the
// tests using this type.
struct Shifted : Padding, Receiver
{
    using Receiver::Receiver;
};

// Lets a slot delete the object that contains the signal now calling it.
struct Owner
{
    Signal0 changed;
};

} // namespace

TEST(Signal, CallsSlotsInConnectionOrderWithTheLeadingArgumentsTheyTake)
{
    Log log;
    Receiver r(&log, "r");
    Signal2<int, std::string> signal;
    signal.connect(&r, &Receiver::onBoth);
    signal.connect(&r, &Receiver::onNumber);
    signal.connect(&r, &Receiver::onNothing);
    signal.connect(&r, &Receiver::onNumber); // twice: called twice
    signal.connect([&](int n, const std::string& t) { log.push_back("both:" + t); });
    signal.connect([&] { log.push_back("none"); });
    // A generic variadic lambda accepts any number of arguments, so the count cannot be deduced
    // and Arity<1> states it. The slot then gets only the 7 and logs "n=1".
    signal.connect([&](auto... args) { log.push_back("n=" + std::to_string(sizeof...(args))); },
                   Arity<1>{});
    // A lambda tied to a receiver: it does not use r itself, but the connection belongs to r.
    signal.connect(&r, [&](int n) { log.push_back("tracked:" + std::to_string(n)); });
    // The same signal seen through its connector base, where connectN takes the number of
    // arguments explicitly.
    SlotConnector0<Signal2<int, std::string>>& connector = signal;
    connector.connectN(&r, &Receiver::onNothing, Arity<0>{});
    signal.connect(Slot<int>([&](int n) { log.push_back("value:" + std::to_string(n)); }));

    // One emission, ten entries: each slot takes a prefix of (7, "seven"), from both values down
    // to none.
    signal(7, "seven");

    EXPECT_EQ(log, (Log{"r:7:seven", "r:7", "r", "r:7", "both:seven", "none", "n=1", "tracked:7",
                        "r", "value:7"}));
}

TEST(Signal, ReceiverFoundThroughItsGuardedPart)
{
    Log log;
    auto* a = new Shifted(&log, "a");
    Shifted b(&log, "b");
    Signal1<int> signal;
    signal.connect(a, &Receiver::onNumber);
    signal.connect(&b, &Shifted::onNumber);
    auto lambda = signal.connect(&b, [&] { log.push_back("b-lambda"); });
    // The stored receiver is the guarded subobject, not the address of b as a Shifted.
    EXPECT_EQ(lambda.slot()->receiver(), static_cast<const GuardedObject*>(&b));

    // From here a's connection is dead, so the emission below reaches only the two made for b.
    delete a;
    signal(1);
    EXPECT_EQ(log, (Log{"b:1", "b-lambda"}));

    // Every connection made for a receiver goes, whichever of its types names it.
    signal.disconnect(static_cast<Receiver*>(&b));
    log.clear();
    signal(2);
    EXPECT_TRUE(log.empty());

    // The untyped part answers the same question.
    signal.connect(&b, &Receiver::onNumber);
    // impl() is dereferenced without a check, which relies on the connection just made.
    BasicSignal& untyped = *signal.impl();
    untyped.disconnect(&b);
    signal(3);
    EXPECT_TRUE(log.empty());
}

TEST(Signal, AnswersWhetherAReceiverIsConnected)
{
    Log log;
    auto* a = new Shifted(&log, "a");
    Shifted b(&log, "b");
    Signal1<int> numbers;
    Signal2<int, std::string> pairs;
    numbers.connect(a, &Receiver::onNumber);
    pairs.connect(&b, [](int) {});
    // This slot has no receiver, yet asking for a null receiver below must still answer false.
    numbers.connect([](int) {}); // no receiver

    // Whichever of its types names the receiver.
    EXPECT_TRUE(numbers.hasReceiver(a));
    EXPECT_TRUE(numbers.hasReceiver(static_cast<Receiver*>(a)));
    EXPECT_FALSE(numbers.hasReceiver(&b));
    EXPECT_TRUE(pairs.hasReceiver(&b));
    EXPECT_FALSE(pairs.hasReceiver(a));
    EXPECT_FALSE(numbers.hasReceiver(static_cast<Receiver*>(nullptr)));
    EXPECT_TRUE(numbers.impl()->hasReceiver(a));

    // A dead receiver is no longer connected, before any emission.
    const void* key = static_cast<const GuardedObject*>(a);
    delete a;
    EXPECT_FALSE(numbers.impl()->hasReceiverKey(key));
    EXPECT_TRUE(log.empty());
}

// The slot's receiver test: its live receiver, and null once it died.
TEST(Signal, ASlotMatchesItsReceiverAndNullOnceItDied)
{
    Log log;
    auto* a = new Shifted(&log, "a");
    Shifted b(&log, "b");
    Signal1<int> numbers;
    const SignalConnectionTemporary toA = numbers.connect(a, &Receiver::onNumber);
    const SignalConnectionTemporary free = numbers.connect([](int) {});
    const void* keyA = detail::receiverKey(a);
    ASSERT_NE(toA.slot(), nullptr);
    EXPECT_TRUE(toA.slot()->matchesReceiver(keyA));
    EXPECT_FALSE(toA.slot()->matchesReceiver(detail::receiverKey(&b)));
    // A live receiver does not match null; only a slot without a receiver, or one whose receiver
    // died, does.
    EXPECT_FALSE(toA.slot()->matchesReceiver(nullptr));
    EXPECT_TRUE(free.slot()->matchesReceiver(nullptr)) << "no receiver";
    delete a;
    EXPECT_TRUE(toA.slot()->matchesReceiver(nullptr));
    // The old address stops matching too, so an object later created at the same place is not
    // mistaken for the dead one.
    EXPECT_FALSE(toA.slot()->matchesReceiver(keyA));
}

// Goes through an empty signal, a live receiver, a dead one, a plain slot and a disconnected one.
// No emission runs here, so the answer cannot depend on one having cleaned up first.
TEST(Signal, HasConnectionsOnlyWhileASlotCouldBeCalled)
{
    Log log;
    Signal1<int> numbers;
    EXPECT_FALSE(numbers.hasConnections());
    auto* a = new Receiver(&log, "a");
    const auto connection = numbers.connect(a, &Receiver::onNumber);
    EXPECT_TRUE(numbers.hasConnections());
    delete a; // a dead receiver counts as gone before any emission
    EXPECT_FALSE(numbers.hasConnections());
    const auto plain = numbers.connect([](int) {});
    EXPECT_TRUE(numbers.hasConnections());
    plain.disconnect();
    EXPECT_FALSE(numbers.hasConnections());
}

TEST(Signal, AlreadyDeadOrNullReceiverConnectsNothing)
{
    Log log;
    // Outlives the receiver it points to, which dies at the end of the inner scope, so connect is
    // handed a guarded pointer whose target is gone.
    GuardedPtr<Receiver> gone;
    {
        Receiver r(&log, "r");
        gone = &r;
    }
    Signal1<int> signal;
    EXPECT_TRUE(signal.connect(gone, &Receiver::onNumber).isNull());
    // The cast gives the null pointer a receiver type; a bare nullptr would leave nothing to
    // deduce it from.
    EXPECT_TRUE(signal.connect(static_cast<Receiver*>(nullptr), &Receiver::onNumber).isNull());
    signal(1);
    EXPECT_TRUE(log.empty());
}

TEST(Signal, DeadReceiverIsSkippedAndItsNodeFreedByTheEmission)
{
    Log log;
    auto* r = new Receiver(&log, "r");
    Receiver other(&log, "other");
    Signal0 signal;
    auto dead = signal.connect(r, &Receiver::onNothing);
    signal.connect(&other, &Receiver::onNothing);
    delete r;

    ASSERT_NE(dead.slot(), nullptr); // still listed until an emission passes it
    // The handle still reaches its slot, but a slot with a dead receiver no longer counts as
    // connected.
    EXPECT_FALSE(signal.isConnected(dead));
    signal();
    EXPECT_EQ(log, Log{"other"});
    EXPECT_EQ(dead.slot(), nullptr);
}

TEST(Signal, SlotsDisconnectingDuringAnEmission)
{
    Log log;
    Signal0 signal;
    // Declared before the slots so that they can capture the handles by reference; both are filled
    // in only once connect has returned.
    SignalConnectionTemporary self, later;
    signal.connect([&] { log.push_back("first"); });
    // The text lives inside the slot's own closure. Logging it after the disconnect fails visibly
    // if the closure was destroyed while still running.
    self = signal.connect([&, text = std::string("self survives its own disconnect")] {
        signal.disconnect(self);
        signal.disconnect(later);
        EXPECT_FALSE(signal.isConnected(self));
        EXPECT_FALSE(later.isConnected());
        log.push_back(text); // the slot's own captures are still alive
    });
    later = signal.connect([&] { log.push_back("later"); });
    signal.connect([&] { log.push_back("last"); });

    signal();
    EXPECT_EQ(log, (Log{"first", "self survives its own disconnect", "last"}));
    // The emptied nodes were unlinked when the emission passed them.
    EXPECT_TRUE(self.isNull());
    EXPECT_TRUE(later.isNull());

    // A second emission shows that unlinking two neighbouring nodes left the rest of the list
    // intact.
    log.clear();
    signal();
    EXPECT_EQ(log, (Log{"first", "last"}));
}

TEST(Signal, SlotsConnectedDuringAnEmission)
{
    // A new slot runs in the same emission, unless the last slot connected it:
    // that slot's successor had already been read as none.
    Log log;
    Signal0 signal;
    // Each flag makes its connect happen once; otherwise every emission would lengthen the list.
    bool connectedC = false, connectedD = false;
    signal.connect([&] {
        log.push_back("a");
        if (!connectedC) {
            connectedC = true;
            signal.connect([&] {
                log.push_back("c");
                if (!connectedD) {
                    connectedD = true;
                    signal.connect([&] { log.push_back("d"); });
                }
            });
        }
    });
    signal.connect([&] { log.push_back("b"); });

    // The list is a, b at the start. Slot a appends c, which still has b before it and so is
    // reached. Slot c is last when it appends d, so d waits for the next emission.
    signal();
    EXPECT_EQ(log, (Log{"a", "b", "c"}));
    log.clear();
    signal();
    EXPECT_EQ(log, (Log{"a", "b", "c", "d"}));
}

TEST(Signal, AnEmptiedNodeMatchesNoKeyWhileItIsStillListed)
{
    Signal0 signal;
    SignalConnectionTemporary later, last;
    // Expectations inside a slot prove nothing if the slot never runs, so the flag is checked
    // after the emission.
    bool checked = false;
    signal.connect([&] {
        signal.disconnect(later);
        // The node of `later` stays listed until this emission passes it,
        // but its slot object is gone: neither its key nor an empty key
        // matches it.
        EXPECT_EQ(later.slot(), nullptr);
        EXPECT_FALSE(signal.isConnected(later));
        EXPECT_FALSE(signal.isConnected(SignalConnectionTemporary()));
        EXPECT_TRUE(signal.isConnected(last));
        checked = true;
    });
    later = signal.connect([] {});
    last = signal.connect([] {});
    signal();
    EXPECT_TRUE(checked);
    EXPECT_TRUE(last.isConnected());
}

TEST(Signal, NestedEmissionLeavesDeadNodesToTheOuterOne)
{
    Log log;
    auto* r = new Receiver(&log, "r");
    Signal0 signal;
    SignalConnectionTemporary dead;
    // Serves as the label in the log and as the stop for the recursion: only depth 0 deletes r and
    // emits again.
    int depth = 0;
    signal.connect([&] {
        log.push_back("a" + std::to_string(depth));
        if (depth == 0) {
            delete r;
            ++depth;
            signal();
            --depth;
            // The nested emission skipped the dead node but kept it.
            EXPECT_NE(dead.slot(), nullptr);
            EXPECT_TRUE(signal.isEmitting());
        }
    });
    dead = signal.connect(r, &Receiver::onNothing);
    signal.connect([&] { log.push_back("c" + std::to_string(depth)); });

    // Order: a0 runs and deletes r, the nested emission logs a1 and c1 and passes over the dead
    // node, then the outer one resumes, unlinks that node and logs c0. Had the nested emission
    // freed it, the outer one could have been left holding a stale successor.
    signal();
    EXPECT_EQ(log, (Log{"a0", "a1", "c1", "c0"}));
    EXPECT_EQ(dead.slot(), nullptr);
    EXPECT_FALSE(signal.isEmitting());
}

TEST(Signal, DestroyingTheOwnerEndsEveryRunningEmission)
{
    struct Case
    {
        const char* name;
        bool nested;
    };
    for (const Case& c : {Case{"direct", false}, Case{"from a nested emission", true}}) {
        SCOPED_TRACE(c.name);
        Log log;
        auto* owner = new Owner;
        int depth = 0;
        // owner is captured by value and text is owned by the closure, so both are still readable
        // after the delete as long as the running slot is kept alive.
        owner->changed.connect([&, owner, text = std::string("destroyer")] {
            // In the nested case the first call only emits again; the second call, at depth 1,
            // deletes the owner. Both emissions then have to stop without touching the signal, so
            // the outer one never reaches "never".
            if (c.nested && depth == 0) {
                ++depth;
                owner->changed();
                log.push_back("back in outer");
                return;
            }
            delete owner;
            log.push_back(text); // the running slot outlives its signal
        });
        owner->changed.connect([&] { log.push_back("never"); });

        // The slot deletes the owner, so the test must not delete or use it after this call.
        owner->changed();
        if (c.nested)
            EXPECT_EQ(log, (Log{"destroyer", "back in outer"}));
        else
            EXPECT_EQ(log, Log{"destroyer"});
    }
}

TEST(Signal, BlockerSuppressesEmissionForItsScope)
{
    int calls = 0;
    // Held by pointer so that the last part can destroy the signal before its blocker.
    auto signal = std::make_unique<Signal0>();
    signal->connect([&] { ++calls; });
    {
        SignalBlocker outer(*signal);
        {
            SignalBlocker inner(*signal);
            (*signal)();
        }
        (*signal)();
        // The inner blocker has ended, but the outer one still holds the signal blocked.
        EXPECT_TRUE(signal->isBlocked());
    }
    EXPECT_EQ(calls, 0);
    (*signal)();
    EXPECT_EQ(calls, 1);

    // A blocker that outlives its signal does nothing at its end.
    {
        SignalBlocker blocker(*signal);
        signal.reset();
    }
}

TEST(Signal, ExceptionFromASlotLeavesTheSignalIdle)
{
    Signal0 signal;
    int later = 0;
    auto thrower = signal.connect([] { throw std::runtime_error("slot failed"); });
    signal.connect([&] { ++later; });

    EXPECT_THROW(signal(), std::runtime_error);
    // The exception reaches the caller and the slots after the thrower are not called.
    EXPECT_EQ(later, 0);
    EXPECT_FALSE(signal.isEmitting());
    // Not emitting any more: a disconnect frees the slot at once.
    signal.disconnect(thrower);
    EXPECT_TRUE(thrower.isNull());
    signal();
    EXPECT_EQ(later, 1);
}

TEST(Signal, CopyKeepsTheSourceConnectionsIndependently)
{
    Log log;
    Signal1<int> source;
    auto first = source.connect([&](int n) { log.push_back("first:" + std::to_string(n)); });
    source.connect([&](int n) { log.push_back("second:" + std::to_string(n)); });

    Signal1<int> copy(source);
    copy(1);
    EXPECT_EQ(log, (Log{"first:1", "second:1"}));

    // The handle came from source, yet it finds the matching connection in the copy; source keeps
    // its own and still logs "first:3".
    copy.disconnect(first);
    log.clear();
    copy(2);
    source(3);
    EXPECT_EQ(log, (Log{"second:2", "first:3", "second:3"}));

    // Assignment releases the target's own connections.
    Signal1<int> target;
    auto own = target.connect([&](int) { log.push_back("own"); });
    target = source;
    EXPECT_TRUE(own.isNull());
    log.clear();
    target(4);
    EXPECT_EQ(log, (Log{"first:4", "second:4"}));

    // Self-assignment through a reference: releasing the target's connections before copying would
    // lose them all, and adding copies to them would log each entry twice.
    auto& alias = target;
    target = alias;
    log.clear();
    target(5);
    EXPECT_EQ(log, (Log{"first:5", "second:5"}));
}

TEST(Signal, ForwardsToOtherSignalsWhileTheyExist)
{
    Log log;
    Signal2<int, std::string> source;
    auto numbers = std::make_unique<Signal1<int>>();
    Signal0 pings;
    numbers->connect([&](int n) { log.push_back("number:" + std::to_string(n)); });
    pings.connect([&] { log.push_back("ping"); });
    // A signal serves as the receiver and takes the leading arguments it has room for: numbers
    // gets the 3, pings gets nothing.
    auto toNumbers = source.connect(*numbers);
    source.connect(pings);

    source(3, "three");
    EXPECT_EQ(log, (Log{"number:3", "ping"}));

    numbers.reset();
    // Destroying the target ends the connection at once, but the handle becomes null only after
    // the next emission of source has passed the node.
    EXPECT_FALSE(toNumbers.isConnected());
    log.clear();
    source(4, "four");
    EXPECT_EQ(log, Log{"ping"});
    EXPECT_TRUE(toNumbers.isNull());
}
