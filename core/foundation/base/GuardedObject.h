#pragma once
// Object lifetimes: guarded objects observed through GuardedPtr (which learns
// when its target died), reference-counted guarded objects, and plain
// intrusive reference counting.
//
// The guard word is a separately allocated 32-bit atomic shared by a guarded
// object and every GuardedPtr to it: bit 31 is "alive", bits 0..30 count the
// GuardedPtrs bound to it. Whoever brings it to "dead, count 0" frees it.
#include "core/foundation/base/Exception.h"

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace korr {

using GuardWord = std::atomic<std::uint32_t>;

class GuardedObject
{
public:
    static constexpr std::uint32_t kAlive = 0x80000000u;
    static constexpr std::uint32_t kCountMask = 0x7FFFFFFFu;

    // The object's guard word, created on first use; null for a null object.
    static GuardWord* guardWord(const GuardedObject* object);
    // Adds one GuardedPtr; raises EBadGuardedPtr when the count is full.
    static void guardAddRef(GuardWord* word);
    // Removes one GuardedPtr; frees the word and returns null when it was the
    // last reference to a dead object, else returns the word.
    static GuardWord* guardRelease(GuardWord* word);

    // Whether the object currently has a guard word (tests and diagnostics).
    bool hasGuardWord() const { return guard_.load(std::memory_order_acquire) != nullptr; }

protected:
    GuardedObject() = default;
    // Copies and assignments never share or copy a guard word.
    GuardedObject(const GuardedObject&) {}
    GuardedObject& operator=(const GuardedObject&) { return *this; }
    virtual ~GuardedObject() = 0;

private:
    mutable std::atomic<GuardWord*> guard_{nullptr};
};

namespace detail {
// Marker stored in place of a guard word for untracked pointers.
inline GuardWord* untrackedGuard()
{
    return reinterpret_cast<GuardWord*>(~std::uintptr_t(0));
}

template <class T>
GuardWord* guardOf(T* p)
{
    if constexpr (std::is_base_of_v<GuardedObject, std::remove_cv_t<T>>)
        return GuardedObject::guardWord(static_cast<const GuardedObject*>(p));
    else
        return p ? untrackedGuard() : nullptr;
}
} // namespace detail

template <class T>
class GuardedPtr
{
public:
    struct Untracked
    {};

    GuardedPtr() = default;
    GuardedPtr(std::nullptr_t) {}
    GuardedPtr(T* target) { bind(target); }
    // A pointer whose target's lifetime is not tracked: always valid.
    GuardedPtr(T* target, Untracked) : guard_(detail::untrackedGuard()), pointer_(target) {}

    GuardedPtr(const GuardedPtr& other) : guard_(other.guard_), pointer_(other.pointer_)
    {
        addRef();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    GuardedPtr(const GuardedPtr<U>& other)
        : guard_(other.guardWord()), pointer_(other.rawPointer())
    {
        addRef();
    }
    GuardedPtr(GuardedPtr&& other) noexcept : guard_(other.guard_), pointer_(other.pointer_)
    {
        other.guard_ = nullptr;
        other.pointer_ = nullptr;
    }
    ~GuardedPtr() { releaseGuard(); }

    GuardedPtr& operator=(const GuardedPtr& other)
    {
        if (this != &other) {
            GuardedPtr copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    GuardedPtr& operator=(GuardedPtr&& other) noexcept
    {
        if (this != &other) {
            releaseGuard();
            guard_ = other.guard_;
            pointer_ = other.pointer_;
            other.guard_ = nullptr;
            other.pointer_ = nullptr;
        }
        return *this;
    }
    GuardedPtr& operator=(T* target)
    {
        assign(target);
        return *this;
    }

    // No-op when it already holds that live pointer.
    void assign(T* target)
    {
        if (target && pointer_ == target && isValid())
            return;
        rebind(target);
    }
    void rebind(T* target) { *this = GuardedPtr(target); }
    void reset() { releaseGuard(); }

    bool isValid() const
    {
        if (guard_ == detail::untrackedGuard())
            return true;
        if (!guard_)
            return false;
        return (guard_->load(std::memory_order_acquire) & GuardedObject::kAlive) != 0;
    }
    bool isNull() const { return !isValid(); }
    T* get() const { return isValid() ? pointer_ : nullptr; }
    // Whether this points at `raw`: a valid pointer at that address, or an
    // invalid (empty or dead) one against null.
    bool equals(const void* raw) const
    {
        return isValid() ? static_cast<const void*>(pointer_) == raw : raw == nullptr;
    }
    explicit operator bool() const { return isValid(); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }

    // The raw fields, for the pointer classes built on this one.
    GuardWord* guardWord() const { return guard_; }
    T* rawPointer() const { return pointer_; }
    bool isUntracked() const { return guard_ == detail::untrackedGuard(); }

    friend bool operator==(const GuardedPtr& a, const GuardedPtr& b)
    {
        return a.get() == b.get();
    }

private:
    void bind(T* target)
    {
        if (!target)
            return;
        guard_ = detail::guardOf(target);
        pointer_ = target;
        addRef();
    }
    void addRef()
    {
        if (guard_ && guard_ != detail::untrackedGuard())
            GuardedObject::guardAddRef(guard_);
    }
    void releaseGuard()
    {
        if (guard_ && guard_ != detail::untrackedGuard())
            GuardedObject::guardRelease(guard_);
        guard_ = nullptr;
        pointer_ = nullptr;
    }

    GuardWord* guard_ = nullptr;
    T* pointer_ = nullptr;
};

// A guarded object with an intrusive atomic count of strong references.
class RefCountedGuardedObject : public GuardedObject
{
public:
    void addRef() const { refCount_.fetch_add(1, std::memory_order_relaxed); }
    // Deletes the object when the last strong reference goes.
    void release() const
    {
        if (refCount_.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    std::int32_t refCount() const { return refCount_.load(std::memory_order_acquire); }

protected:
    RefCountedGuardedObject() = default;
    RefCountedGuardedObject(const RefCountedGuardedObject& other) : GuardedObject(other) {}
    RefCountedGuardedObject& operator=(const RefCountedGuardedObject&) { return *this; }
    ~RefCountedGuardedObject() override = default;

private:
    mutable std::atomic<std::int32_t> refCount_{0};
};

// A GuardedPtr that also holds one strong reference while its target lives.
template <class T>
class RefCountedGuardedPtr
{
public:
    RefCountedGuardedPtr() = default;
    RefCountedGuardedPtr(std::nullptr_t) {}
    RefCountedGuardedPtr(T* target) : ptr_(target) { addStrong(); }
    RefCountedGuardedPtr(const RefCountedGuardedPtr& other)
        : ptr_(other.ptr_.isValid() ? other.ptr_ : GuardedPtr<T>())
    {
        addStrong();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RefCountedGuardedPtr(const RefCountedGuardedPtr<U>& other)
        : ptr_(other.isValid() ? GuardedPtr<T>(other.guarded()) : GuardedPtr<T>())
    {
        addStrong();
    }
    RefCountedGuardedPtr(RefCountedGuardedPtr&& other) noexcept : ptr_(std::move(other.ptr_)) {}
    ~RefCountedGuardedPtr() { reset(); }

    RefCountedGuardedPtr& operator=(const RefCountedGuardedPtr& other)
    {
        if (ptr_.isValid() && other.ptr_.isValid() && ptr_.get() == other.ptr_.get())
            return *this;
        GuardedPtr<T> old = std::move(ptr_);
        bool oldAlive = old.isValid();
        ptr_ = other.ptr_.isValid() ? other.ptr_ : GuardedPtr<T>();
        addStrong();
        if (oldAlive)
            old.rawPointer()->release();
        return *this;
    }
    RefCountedGuardedPtr& operator=(RefCountedGuardedPtr&& other) noexcept
    {
        if (this != &other) {
            reset();
            ptr_ = std::move(other.ptr_);
        }
        return *this;
    }
    RefCountedGuardedPtr& operator=(T* target)
    {
        *this = RefCountedGuardedPtr(target);
        return *this;
    }

    // Releases the strong reference if the target still lives, then the guard.
    void reset()
    {
        if (ptr_.isValid() && ptr_.rawPointer())
            ptr_.rawPointer()->release();
        ptr_.reset();
    }

    bool isValid() const { return ptr_.isValid(); }
    bool isNull() const { return !isValid(); }
    T* get() const { return ptr_.get(); }
    explicit operator bool() const { return isValid(); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    const GuardedPtr<T>& guarded() const { return ptr_; }

private:
    void addStrong()
    {
        if (ptr_.isValid() && ptr_.rawPointer())
            ptr_.rawPointer()->addRef();
    }
    GuardedPtr<T> ptr_;
};

// Plain intrusive reference counting, without the guard.
template <class Counter>
class RCObjectBase
{
public:
    void addRef() const { refCount_.fetch_add(1, std::memory_order_relaxed); }
    // Calls onLastRelease and deletes the object when the last reference goes.
    void release() const
    {
        if (refCount_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            auto* self = const_cast<RCObjectBase*>(this);
            self->onLastRelease();
            delete self;
        }
    }
    int refCount() const { return refCount_.load(std::memory_order_acquire); }

protected:
    RCObjectBase() = default;
    RCObjectBase(const RCObjectBase&) {}
    RCObjectBase& operator=(const RCObjectBase&) { return *this; }
    virtual ~RCObjectBase() = default;
    virtual void onLastRelease() {}

private:
    mutable Counter refCount_{0};
};

namespace thread {
template <class T>
using Atomic = std::atomic<T>;
}

class RCObject : public RCObjectBase<thread::Atomic<int>>
{
protected:
    RCObject() = default;
    RCObject(const RCObject& other) : RCObjectBase(other) {}
};

// Shared data of the graphics toolkit derive from this second class on the same base.
class RCObjectShareable : public RCObjectBase<thread::Atomic<int>>
{
protected:
    RCObjectShareable() = default;
    RCObjectShareable(const RCObjectShareable& other) : RCObjectBase(other) {}
};

// Holds one reference on a non-null target (RCObject or RefCountedGuardedObject).
template <class T>
class RCPtr
{
public:
    RCPtr() = default;
    RCPtr(std::nullptr_t) {}
    RCPtr(T* target) : pointer_(target)
    {
        if (pointer_)
            pointer_->addRef();
    }
    RCPtr(const RCPtr& other) : RCPtr(other.pointer_) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RCPtr(const RCPtr<U>& other) : RCPtr(static_cast<T*>(other.get()))
    {}
    RCPtr(RCPtr&& other) noexcept : pointer_(other.pointer_) { other.pointer_ = nullptr; }
    ~RCPtr()
    {
        if (pointer_)
            pointer_->release();
    }

    RCPtr& operator=(const RCPtr& other) { return *this = other.pointer_; }
    RCPtr& operator=(RCPtr&& other) noexcept
    {
        if (this != &other) {
            T* old = pointer_;
            pointer_ = other.pointer_;
            other.pointer_ = nullptr;
            if (old)
                old->release();
        }
        return *this;
    }
    // Adds a reference to the new target before releasing the old one.
    RCPtr& operator=(T* target)
    {
        if (target == pointer_)
            return *this;
        if (target)
            target->addRef();
        T* old = pointer_;
        pointer_ = target;
        if (old)
            old->release();
        return *this;
    }

    void reset() { *this = nullptr; }
    T* get() const { return pointer_; }
    T* operator->() const { return pointer_; }
    T& operator*() const { return *pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }
    friend bool operator==(const RCPtr& a, const RCPtr& b) { return a.pointer_ == b.pointer_; }

private:
    T* pointer_ = nullptr;
};

template <class T, class... Args>
RCPtr<T> makeRC(Args&&... args)
{
    return RCPtr<T>(new T(std::forward<Args>(args)...));
}

// The judge of a GuardedPtrPair decides whether its subject is still valid.
class GuardedPtrJudge : public GuardedObject
{
public:
    virtual bool judge(GuardedObject* subject) const = 0;

protected:
    ~GuardedPtrJudge() override = default;
};

// Two GuardedPtrs, a judge and a subject; valid while the judge lives and, when
// there is a judge object, while the subject lives and the judge accepts it.
class GuardedPtrPair
{
public:
    GuardedPtrPair() = default;
    GuardedPtrPair(GuardedPtrJudge* judge, GuardedObject* subject)
        : judge_(judge), subject_(subject)
    {}
    GuardedPtrPair(GuardedPtr<GuardedPtrJudge> judge, GuardedPtr<GuardedObject> subject)
        : judge_(std::move(judge)), subject_(std::move(subject))
    {}
    GuardedPtrPair(GuardedPtrPair&&) noexcept = default;
    GuardedPtrPair& operator=(GuardedPtrPair&&) noexcept = default;
    GuardedPtrPair(const GuardedPtrPair&) = default;
    GuardedPtrPair& operator=(const GuardedPtrPair&) = default;

    bool isValid() const;
    GuardedPtrJudge* judge() const { return judge_.get(); }
    GuardedObject* subject() const { return subject_.get(); }

private:
    GuardedPtr<GuardedPtrJudge> judge_;
    GuardedPtr<GuardedObject> subject_;
};

// Brackets a batch of changes on a guarded object: beginUpdate at construction
// and endUpdate at scope end, each only while the object lives.
template <class T>
class UpdateScope
{
public:
    explicit UpdateScope(T* object) : object_(object)
    {
        if (T* o = object_.get())
            o->beginUpdate();
    }
    explicit UpdateScope(const GuardedPtr<T>& object) : object_(object)
    {
        if (T* o = object_.get())
            o->beginUpdate();
    }
    ~UpdateScope()
    {
        if (T* o = object_.get())
            o->endUpdate();
        object_.reset();
    }
    UpdateScope(const UpdateScope&) = delete;
    UpdateScope& operator=(const UpdateScope&) = delete;

private:
    GuardedPtr<T> object_;
};

} // namespace korr
