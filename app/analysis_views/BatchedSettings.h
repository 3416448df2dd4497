#pragma once
// The settings of a log view object that change in batches: every setter
// stores through a change scope, scopes nest, and when the outermost one
// closes the owner hears once that the settings changed, provided the
// object still lives and some value in the batch differed (a NaN always
// differs).
//
//   BatchedSettings::Scope batch(settings);   // several values, one notice
//   settings.store(width_, 2.0);
//   settings.store(colour_, red);
//
// Main thread only.
#include "core/foundation/base/GuardedObject.h"

#include <cmath>
#include <functional>
#include <type_traits>

namespace lumo {

class BatchedSettings : public korr::GuardedObject
{
public:
    class Scope
    {
    public:
        explicit Scope(BatchedSettings& settings) : target_(&settings) { ++settings.open_; }
        ~Scope()
        {
            if (BatchedSettings* settings = target_.get())
                settings->closeScope();
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        korr::GuardedPtr<BatchedSettings> target_;
    };

    // Told once per batch with a change.
    explicit BatchedSettings(std::function<void()> changed = {}) : changed_(std::move(changed)) {}

    // Stores a differing value within a scope of its own; whether it did.
    template <class T>
    bool store(T& field, const T& value)
    {
        Scope scope(*this);
        if (!differs(field, value))
            return false;
        field = value;
        dirty_ = true;
        return true;
    }

    int openScopes() const { return open_; }

private:
    template <class T>
    static bool differs(const T& a, const T& b)
    {
        if constexpr (std::is_floating_point_v<T>)
            return std::isnan(a) || std::isnan(b) || a != b;
        else
            return !(a == b);
    }

    void closeScope()
    {
        if (--open_ != 0 || !dirty_)
            return;
        dirty_ = false;
        if (changed_)
            changed_();
    }

    std::function<void()> changed_;
    int open_ = 0;
    bool dirty_ = false;
};

} // namespace lumo
