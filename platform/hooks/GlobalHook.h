#pragma once
// korr::GlobalHook<Tag, Signature>: one process-wide hook, the place where a
// lower library reaches what only the program (or a test) can give: the
// toolkit's modal loop, the display's resolution, the system colours, a
// reporter of errors. Each hook is one instantiation, named by its tag:
//
//   struct ModalRunnerTag;
//   using ModalRunnerHook = korr::GlobalHook<ModalRunnerTag, int(wxDialog&)>;
//
// Signature is what the hook holds:
// - a function type: a std::function of it (empty: the library's default);
// - a pointer type: the pointer, not owned (null: the library's default);
// - any other copyable type: a record of values or functions that go together.
//
// The value changes only through a guard, GlobalHook::Scope (korr::ScopedHook
// for short), that installs its value for its life and puts back the one
// before when it ends. Guards nest: the innermost live guard's value is in
// effect; a guard with an empty value brings the default back for its life.
// A guard may also end before guards made after it (a test fixture's guard
// that ends before a test's own): it then takes out only its own value; the
// value in effect stays the innermost live guard's, and when that one ends
// the value below it comes back, never the one of a guard already gone.
// A guard is neither copied nor moved (its place in the chain is its
// address): keep one whose life begins later in a std::optional and emplace
// it. Without any live guard the hook holds the empty value. changes()
// counts the guards begun and ended, for a reader that keeps what it worked
// out from a value (a cache) and must learn that the value may have changed.
//
// Threads: guards may begin and end on any thread (the chain is locked; most
// hooks say main thread only for what they call). Reading, get(), is one
// atomic load and takes no lock. A pointer hook hands out the pointer itself,
// so a reader never touches the guard: the object pointed to must outlive its
// readers, the installer's concern. Function and record values live in their
// guard: it must not end while another thread may still read or call its
// value (end it after joining the threads that use it). A function read from
// the hook stays valid while its guard lives, even when it opens guards of
// its own while it runs; one that may end its own guard while it runs is
// copied before it is called.
//
// Each instantiation's state is an inline variable of the template: one per
// process in static and shared builds alike (symbols of default visibility).
#include <atomic>
#include <functional>
#include <mutex>
#include <type_traits>
#include <utility>

namespace korr {

namespace hook_detail {

template <class Signature>
struct HookValue
{
    using type = Signature;
};
template <class Result, class... Arguments>
struct HookValue<Result(Arguments...)>
{
    using type = std::function<Result(Arguments...)>;
};

} // namespace hook_detail

template <class Tag, class Signature>
class GlobalHook
{
public:
    // What a guard holds and a reader gets.
    using Value = typename hook_detail::HookValue<Signature>::type;
    static_assert(std::is_copy_constructible_v<Value> && std::is_default_constructible_v<Value>,
                  "a hook's value is copyable and has an empty (default) value");
    // A pointer is read by value, anything else by reference into its guard.
    using Read = std::conditional_t<std::is_pointer_v<Value>, Value, const Value&>;

    class Scope;

    GlobalHook() = delete;

    // The value of the innermost live guard; the empty value without one.
    static Read get() noexcept
    {
        if constexpr (std::is_pointer_v<Value>)
            return pointer_.load(std::memory_order_acquire);
        else
            return *current_.load(std::memory_order_acquire);
    }

    // A count that grows each time a guard begins or ends.
    static unsigned long long changes() noexcept
    {
        return changes_.load(std::memory_order_acquire);
    }

    class Scope
    {
    public:
        explicit Scope(Value value) : value_(std::move(value))
        {
            const std::lock_guard<std::mutex> guard(lock_);
            below_ = top_;
            if (below_)
                below_->above_ = this;
            top_ = this;
            publish();
        }
        ~Scope()
        {
            const std::lock_guard<std::mutex> guard(lock_);
            if (above_)
                above_->below_ = below_;
            else
                top_ = below_;
            if (below_)
                below_->above_ = above_;
            publish();
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

        // What this guard installed (in effect only while it is innermost).
        const Value& value() const noexcept { return value_; }

    private:
        // Called with the lock held.
        static void publish() noexcept
        {
            if constexpr (std::is_pointer_v<Value>)
                pointer_.store(top_ ? top_->value_ : nullptr, std::memory_order_release);
            else
                current_.store(top_ ? &top_->value_ : &empty_, std::memory_order_release);
            changes_.fetch_add(1, std::memory_order_acq_rel);
        }

        const Value value_;
        Scope* below_ = nullptr;
        Scope* above_ = nullptr;
    };

private:
    struct Unused
    {};
    using Empty = std::conditional_t<std::is_pointer_v<Value>, Unused, Value>;

    static inline std::mutex lock_;
    static inline Scope* top_ = nullptr;
    static inline const Empty empty_{};
    static inline std::atomic<const Empty*> current_{&empty_};
    static inline std::atomic<std::conditional_t<std::is_pointer_v<Value>, Value, void*>> pointer_{
        nullptr};
    static inline std::atomic<unsigned long long> changes_{0};
};

// The guard of a hook: korr::ScopedHook<ModalRunnerHook> runner(...).
template <class Hook>
using ScopedHook = typename Hook::Scope;

} // namespace korr
