#pragma once
// IScriptable: an object that owns script text (a wizard, a view or button
// script, a sequencer step). A script error names it as its source, so the
// error dialog can lead the user to the script; the error holds it weakly.
// `destroyed` is emitted from the destructor, before the object is gone.
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"

namespace txcore {

class IScriptable : public korr::GuardedObject
{
public:
    ~IScriptable() override;

    // A name for the error dialog ("Wizard 'Setup'", ...); empty by default.
    virtual korr::String scriptSourceName() const;

    korr::Signal0 destroyed;

protected:
    IScriptable() = default;
};

} // namespace txcore
