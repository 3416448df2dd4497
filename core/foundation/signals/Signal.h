#pragma once
// Signals and slots.
//
// A signal keeps its connections as reference-counted slot objects in a singly
// linked list owned by its implementation object. A slot observes its receiver
// through a guarded pointer, so a connection ends by itself when the receiver
// dies: the slot is never called again and its node is unlinked lazily by the
// outermost emission (or by a disconnect).
//
// While a signal is emitted, slots may connect or disconnect slots (themselves
// included), emit the same signal again, or destroy the signal's owner. Signals
// do not lock: a signal, its slots and their receivers belong to one thread.
// Signals of worker threads reach the main thread through signal proxies.
//
//   struct View : korr::GuardedObject { void onChanged(int row); };
//   korr::Signal2<int, korr::String> changed;
//   changed.connect(&view, &View::onChanged);       // called with the first argument
//   auto c = changed.connect([](int, const korr::String&) { ... });
//   changed(3, "three");                              // or changed.emit(3, "three")
//   c.disconnect();
#include "core/foundation/base/GuardedObject.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

namespace korr {

class BasicSignal;

// The number of leading signal arguments a slot takes.
template <std::size_t N>
struct Arity
{
    static constexpr std::size_t value = N;
};

// A connection: its slot is null when the receiver was already dead at connect time.
class BasicSlot : public RefCountedGuardedObject
{
public:
    // The receiver while it is alive, else null (also null for slots without one).
    const void* receiver() const { return receiver_.isValid() ? receiverKey_ : nullptr; }
    // True while the slot may be called: its receiver lives, or it has no tracked one.
    bool isReceiverAlive() const { return receiver_.isValid(); }
    // Whether the slot was connected for that receiver (alive or not).
    bool isFor(const void* receiverKey) const { return receiverKey && receiverKey_ == receiverKey; }
    // The receiver test: the receiver as receiver() gives it (null once it
    // died) is that pointer. A slot whose receiver died matches null and no
    // other pointer.
    bool matchesReceiver(const void* receiverKey) const { return receiver() == receiverKey; }

protected:
    BasicSlot(GuardedPtr<GuardedObject> receiver, const void* receiverKey)
        : receiver_(std::move(receiver)), receiverKey_(receiverKey)
    {}
    ~BasicSlot() override = default;

private:
    GuardedPtr<GuardedObject> receiver_;
    const void* receiverKey_;
};

template <class... Args>
class SlotBase : public BasicSlot
{
public:
    virtual void invoke(Args... args) = 0;

protected:
    using BasicSlot::BasicSlot;
};

// Calls F with the first N of the signal's arguments.
template <class F, std::size_t N, class... Args>
class SlotImpl final : public SlotBase<Args...>
{
public:
    static_assert(N <= sizeof...(Args), "a slot cannot take more arguments than its signal");

    template <class G>
    SlotImpl(G&& callable, GuardedPtr<GuardedObject> receiver, const void* receiverKey)
        : SlotBase<Args...>(std::move(receiver), receiverKey), callable_(std::forward<G>(callable))
    {}

    void invoke(Args... args) override { call(std::make_index_sequence<N>{}, args...); }

private:
    template <std::size_t... I>
    void call(std::index_sequence<I...>, Args&... args)
    {
        [[maybe_unused]] std::tuple<Args&...> all(args...);
        std::invoke(callable_, std::get<I>(all)...);
    }

    F callable_;
};

// What a connect returns and what disconnect and isConnected take. It observes
// the signal and the slot; it keeps neither alive.
class SignalConnectionTemporary
{
public:
    SignalConnectionTemporary() = default;
    SignalConnectionTemporary(BasicSignal* signal, BasicSlot* slot);

    BasicSignal* signal() const { return signal_.get(); }
    BasicSlot* slot() const { return slot_.get(); }
    bool isNull() const { return slot() == nullptr; }

    // Disconnects the slot from the signal it was connected to, if both still exist.
    void disconnect() const;
    bool isConnected() const;

private:
    GuardedPtr<BasicSignal> signal_;
    GuardedPtr<BasicSlot> slot_;
};

// The untyped part of a signal implementation: the slot list, the block count
// and the chain of running emissions.
class BasicSignal : public GuardedObject
{
public:
    BasicSignal() = default;
    BasicSignal(const BasicSignal&) = delete;
    BasicSignal& operator=(const BasicSignal&) = delete;
    ~BasicSignal() override;

    // Appends a connection; slots are called in the order they were connected.
    // Takes the slot (a new object with no references yet).
    SignalConnectionTemporary connectSlot(BasicSlot* slot);

    // Removes the connection of that slot object.
    virtual void disconnect(const SignalConnectionTemporary& connection);
    // True when the slot is connected here and its receiver is alive.
    virtual bool isConnected(const SignalConnectionTemporary& connection) const;
    // Removes every connection made for the receiver (see detail::receiverKey).
    void disconnectReceiver(const void* receiverKey);
    template <class R>
    void disconnect(const R* receiver);
    // True when a slot whose receiver lives was connected for that receiver.
    bool hasReceiverKey(const void* receiverKey) const;
    template <class R>
    bool hasReceiver(const R* receiver) const;
    // True when a slot is connected whose receiver lives (or that has none).
    bool hasLiveSlots() const;

    bool isBlocked() const { return blockCount_ > 0; }
    bool isEmitting() const { return frame_ != nullptr; }
    void block() { ++blockCount_; }
    void unblock() { --blockCount_; }

protected:
    struct Node
    {
        RefCountedGuardedPtr<BasicSlot> slot;
        Node* next = nullptr;

        // The node's own strong reference keeps its slot alive until the node
        // is emptied, so no guard word needs to be read.
        BasicSlot* liveSlot() const { return slot.guarded().rawPointer(); }
    };
    // One per running emission, on the stack of emit.
    //
    // The slot being called must outlive its call even when its node lets go
    // of it (a disconnect, or the signal's destruction). Taking a reference on
    // every call would cost two atomic operations per slot; instead whoever
    // releases a node's reference first hands one to each frame running that
    // slot (adoptRunningSlot), and the frame releases it when the call returns.
    struct Frame
    {
        Frame* previous;
        BasicSignal* signal;          // null once the signal has been destroyed
        BasicSlot* running = nullptr; // the slot being called
        BasicSlot* adopted = nullptr; // a strong reference on it, when handed over
    };
    struct Cursor
    {
        Node* current = nullptr;
        Node* next = nullptr;
    };
    // Pushes a frame; pops it again on every exit unless the signal died meanwhile.
    class Emission
    {
    public:
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
// The frame is unlinked again before it goes out of scope.
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
        explicit Emission(BasicSignal& signal) : frame_{signal.frame_, &signal}
        {
            signal.frame_ = &frame_;
        }
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif
        ~Emission()
        {
            if (frame_.signal)
                frame_.signal->frame_ = frame_.previous;
            releaseAdopted();
        }
        Emission(const Emission&) = delete;
        Emission& operator=(const Emission&) = delete;
        bool signalAlive() const
        {
            return frame_.signal != nullptr;
        }
        Frame& frame()
        {
            return frame_;
        }

        template <class Call>
        void call(BasicSlot* slot, Call&& call)
        {
            frame_.running = slot;
            call();
            frame_.running = nullptr;
            releaseAdopted();
        }

    private:
        void releaseAdopted()
        {
            if (BasicSlot* slot = frame_.adopted) {
                frame_.adopted = nullptr;
                frame_.running = nullptr;
                slot->release();
            }
        }

        Frame frame_;
    };

    // A new implementation sharing the source's live slot objects, in order.
    explicit BasicSignal(const BasicSignal* source);

    // The next slot to call (its successor is read now, before the call), or
    // null at the end of the list or when the signal died.
    BasicSlot* nextLiveSlot(Cursor& cursor, Frame& frame)
    {
        Node* node = cursor.next;
        if (!node)
            return nullptr;
        BasicSlot* slot = node->liveSlot();
        if (slot && slot->isReceiverAlive()) {
            cursor.current = node;
            cursor.next = node->next;
            return slot;
        }
        return skipDeadNodes(cursor, frame);
    }
    Node* head() const
    {
        return head_;
    }

private:
    template <class Match>
    void removeMatching(Match match);
    void adoptRunningSlot(BasicSlot* slot);
    BasicSlot* skipDeadNodes(Cursor& cursor, Frame& frame);

    Frame* frame_ = nullptr;
    std::int32_t blockCount_ = 0;
    Node* head_ = nullptr;
};

template <class... Args>
class SignalImpl final : public BasicSignal
{
public:
    SignalImpl() = default;
    // Used by Signal's copy: see there.
    explicit SignalImpl(const SignalImpl& source) : BasicSignal(&source) {}
    SignalImpl& operator=(const SignalImpl&) = delete;

    void emit(Args... args)
    {
        if (isBlocked())
            return;
        Emission emission(*this);
        Cursor cursor{nullptr, head()};
        while (emission.signalAlive()) {
            BasicSlot* slot = nextLiveSlot(cursor, emission.frame());
            if (!slot)
                break;
            // The slot may disconnect itself or destroy the signal: it stays
            // alive until its call returns (see Frame).
            emission.call(slot, [&] { static_cast<SlotBase<Args...>*>(slot)->invoke(args...); });
        }
    }
};

template <class... Args>
class Signal;

namespace detail {

template <class T>
struct IsSignal : std::false_type
{};
template <class... B>
struct IsSignal<Signal<B...>> : std::true_type
{};

// Calls a member function on its receiver.
template <class R, class M>
struct MemberCall
{
    R* receiver;
    M method;

    template <class... A>
    auto operator()(A&&... a) const
        -> decltype(std::invoke(method, receiver, std::forward<A>(a)...))
    {
        return std::invoke(method, receiver, std::forward<A>(a)...);
    }
};

// Emits another signal.
template <class... B>
struct SignalForward
{
    SignalImpl<B...>* target;
    void operator()(B... b) const { target->emit(std::forward<B>(b)...); }
};

template <class F, class Tuple, std::size_t... I>
constexpr bool invocableWithPrefix(std::index_sequence<I...>)
{
    return std::is_invocable_v<F&, std::tuple_element_t<I, Tuple>&...>;
}

template <class F, class Tuple, std::size_t N>
constexpr bool invocableWithFirst = invocableWithPrefix<F, Tuple>(std::make_index_sequence<N>{});

inline constexpr std::size_t kNotCallable = std::size_t(-1);

// The largest N for which F can be called with the first N arguments.
template <class F, class Tuple, std::size_t N = std::tuple_size_v<Tuple>>
constexpr std::size_t deducedArity()
{
    if constexpr (invocableWithFirst<F, Tuple, N>)
        return N;
    else if constexpr (N == 0)
        return kNotCallable;
    else
        return deducedArity<F, Tuple, N - 1>();
}

// The identity of a receiver: its guarded part when it has one, else its address.
template <class R>
const void* receiverKey(const R* receiver)
{
    if constexpr (std::is_base_of_v<GuardedObject, R>)
        return static_cast<const GuardedObject*>(receiver);
    else
        return receiver;
}

template <class R>
GuardedPtr<GuardedObject> receiverGuard(R* receiver)
{
    if constexpr (std::is_base_of_v<GuardedObject, std::remove_cv_t<R>>)
        return GuardedPtr<GuardedObject>(
            const_cast<GuardedObject*>(static_cast<const GuardedObject*>(receiver)));
    else
        return GuardedPtr<GuardedObject>(nullptr, GuardedPtr<GuardedObject>::Untracked{});
}

inline GuardedPtr<GuardedObject> untracked()
{
    return GuardedPtr<GuardedObject>(nullptr, GuardedPtr<GuardedObject>::Untracked{});
}

} // namespace detail

template <class R>
void BasicSignal::disconnect(const R* receiver)
{
    disconnectReceiver(detail::receiverKey(receiver));
}

template <class R>
bool BasicSignal::hasReceiver(const R* receiver) const
{
    return hasReceiverKey(detail::receiverKey(receiver));
}

// The signal member that classes declare. It holds its implementation through a
// shared_ptr, so blockers and proxies can observe it with weak_ptrs.
template <class... Args>
class Signal
{
public:
    using Impl = SignalImpl<Args...>;
    using Arguments = std::tuple<Args...>;

    Signal() : impl_(std::make_shared<Impl>()) {}
    // A copy gets its own implementation holding the same slot objects: every
    // connection of the source also fires for the copy until disconnected there.
    Signal(const Signal& other) : impl_(std::make_shared<Impl>(*other.impl_)) {}
    // Releases this signal's previous connections; assigning to itself does nothing.
    Signal& operator=(const Signal& other)
    {
        if (this != &other)
            impl_ = std::make_shared<Impl>(*other.impl_);
        return *this;
    }
    ~Signal() = default;

    void emit(Args... args) const { impl_->emit(std::forward<Args>(args)...); }
    void operator()(Args... args) const { impl_->emit(std::forward<Args>(args)...); }

    // A callable without receiver (lambda, function, functor, signal proxy) or
    // another signal, called with as many leading arguments as it takes.
    template <class F>
    SignalConnectionTemporary connect(F&& callable) const
    {
        using Fn = std::decay_t<F>;
        if constexpr (detail::IsSignal<Fn>::value)
            return connectSignal(callable, Arity<std::tuple_size_v<typename Fn::Arguments>>{});
        else
            return connect(std::forward<F>(callable), Arity<arityOf<Fn>()>{});
    }
    template <class F, std::size_t N>
    SignalConnectionTemporary connect(F&& callable, Arity<N> arity) const
    {
        using Fn = std::decay_t<F>;
        if constexpr (detail::IsSignal<Fn>::value)
            return connectSignal(callable, arity);
        else
            return makeSlot<Fn, N>(std::forward<F>(callable), detail::untracked(), nullptr);
    }

    // A member function of the receiver, or a callable that lives as long as
    // the receiver does. Receivers derived from GuardedObject are tracked;
    // other receivers are assumed to outlive the connection.
    template <class R, class F>
    requires std::is_class_v<R> SignalConnectionTemporary connect(R* receiver, F&& function)
    const
    {
        using Call = decltype(bound(receiver, std::forward<F>(function)));
        return connect(receiver, std::forward<F>(function), Arity<arityOf<Call>()>{});
    }
    template <class R, class F, std::size_t N>
    requires std::is_class_v<R> SignalConnectionTemporary connect(R* receiver, F&& function,
                                                                  Arity<N>)
    const
    {
        if (!receiver)
            return SignalConnectionTemporary(impl_.get(), nullptr);
        auto call = bound(receiver, std::forward<F>(function));
        return makeSlot<decltype(call), N>(std::move(call), detail::receiverGuard(receiver),
                                           detail::receiverKey(receiver));
    }
    // A member function (or callable) of the receiver called with the first N
    // arguments, N given explicitly.
    template <std::size_t N, class R, class F>
    SignalConnectionTemporary connectN(R* receiver, F&& function, Arity<N> arity) const
    {
        return connect(receiver, std::forward<F>(function), arity);
    }
    // A receiver that may already have died: then nothing is connected.
    template <class R, class F, class... A>
    SignalConnectionTemporary connect(const GuardedPtr<R>& receiver, F&& function, A... arity) const
    {
        if (R* r = receiver.get())
            return connect(r, std::forward<F>(function), arity...);
        return SignalConnectionTemporary(impl_.get(), nullptr);
    }

    void disconnect(const SignalConnectionTemporary& connection) const
    {
        impl_->disconnect(connection);
    }
    // Removes every connection made for the receiver.
    template <class R>
    void disconnect(const R* receiver) const
    {
        impl_->disconnectReceiver(detail::receiverKey(receiver));
    }
    bool isConnected(const SignalConnectionTemporary& connection) const
    {
        return impl_->isConnected(connection);
    }
    // Whether a live connection was made for the receiver.
    template <class R>
    bool hasReceiver(const R* receiver) const
    {
        return impl_->hasReceiverKey(detail::receiverKey(receiver));
    }

    // Whether anything would be called by an emission now.
    bool hasConnections() const { return impl_->hasLiveSlots(); }

    bool isBlocked() const { return impl_->isBlocked(); }
    bool isEmitting() const { return impl_->isEmitting(); }

    const std::shared_ptr<Impl>& impl() const { return impl_; }

private:
    template <class Fn>
    static constexpr std::size_t arityOf()
    {
        constexpr std::size_t n = detail::deducedArity<Fn, Arguments>();
        static_assert(n != detail::kNotCallable,
                      "the slot cannot be called with leading arguments of this signal");
        return n == detail::kNotCallable ? 0 : n;
    }

    template <class R, class F>
    static auto bound(R* receiver, F&& function)
    {
        if constexpr (std::is_member_function_pointer_v<std::decay_t<F>>)
            return detail::MemberCall<R, std::decay_t<F>>{receiver, function};
        else
            return std::decay_t<F>(std::forward<F>(function));
    }

    template <class Fn, std::size_t N, class G>
    SignalConnectionTemporary makeSlot(G&& callable, GuardedPtr<GuardedObject> receiver,
                                       const void* key) const
    {
        static_assert(N <= sizeof...(Args), "a slot cannot take more arguments than its signal");
        static_assert(detail::invocableWithFirst<Fn, Arguments, N>,
                      "the slot cannot be called with the first N arguments of this signal");
        return impl_->connectSlot(
            new SlotImpl<Fn, N, Args...>(std::forward<G>(callable), std::move(receiver), key));
    }

    // The target's implementation is the receiver: the connection ends with it.
    template <class... B, std::size_t N>
    SignalConnectionTemporary connectSignal(const Signal<B...>& target, Arity<N>) const
    {
        auto* targetImpl = target.impl().get();
        return makeSlot<detail::SignalForward<B...>, N>(detail::SignalForward<B...>{targetImpl},
                                                        detail::receiverGuard(targetImpl),
                                                        detail::receiverKey(targetImpl));
    }

    std::shared_ptr<Impl> impl_;
};

// Where a signal type is named as the thing that connects slots.
template <class S>
using SlotConnector0 = S;

// A slot as a value: it may itself be connected as a callable.
template <class... Args>
using Slot = std::function<void(Args...)>;

using Signal0 = Signal<>;
template <class A>
using Signal1 = Signal<A>;
template <class A, class B>
using Signal2 = Signal<A, B>;

// Blocks a signal for its scope. Does nothing at its end when the signal's
// implementation has gone by then.
class SignalBlocker
{
public:
    template <class... Args>
    explicit SignalBlocker(const Signal<Args...>& signal) : SignalBlocker(signal.impl())
    {}
    explicit SignalBlocker(const std::shared_ptr<BasicSignal>& signal) : signal_(signal)
    {
        if (signal)
            signal->block();
    }
    ~SignalBlocker()
    {
        if (auto signal = signal_.lock())
            signal->unblock();
    }
    SignalBlocker(const SignalBlocker&) = delete;
    SignalBlocker& operator=(const SignalBlocker&) = delete;

private:
    std::weak_ptr<BasicSignal> signal_;
};

} // namespace korr
