#pragma once
// txcore::ScriptFunction: a function object of the scripting host as the
// views see it. Scripts hand one to a view as an event listener; the view
// holds it through a guarded pointer, which goes dead when the scripting
// host collects the function (the host destroys this object then). The
// scripting host implements it; the views only call it. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/values/Variant.h"

#include <cstddef>

namespace txcore {

class AppView;

class ScriptFunction : public korr::GuardedObject
{
public:
    ~ScriptFunction() override = default;

    // Calls the function with the view (its script object as the receiver)
    // and the arguments, turned into script values by the host. A script
    // exception is reported by the host and does not reach the caller.
    virtual void call(AppView* view, const korr::Variant* args, std::size_t count) = 0;
};

} // namespace txcore
