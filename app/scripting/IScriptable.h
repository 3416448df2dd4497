#pragma once
// IScriptable: an object that owns script text (a wizard, a view or button
// script, a sequencer step). A script error names it as its source, so the
// error dialog can lead the user to the script; the error holds it weakly.
// The script editors edit its text through script and setScript and follow
// `changed` (the text changed). `destroyed` is emitted from the destructor,
// before the object is gone. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"

class JScriptContext;

namespace txcore {

class IScriptable : public korr::GuardedObject
{
public:
    ~IScriptable() override;

    // A name for the error dialog ("Wizard 'Setup'", ...); empty by default.
    virtual korr::String scriptSourceName() const;

    // The script text; empty by default.
    virtual korr::String script() const;
    // Replaces the script text; the owner emits `changed` when it differs.
    // Nothing by default.
    virtual void setScript(const korr::String& text);
    // The text an editor starts with while the script is empty.
    virtual korr::String defaultScript() const;
    // The title of the script's editor; scriptSourceName() by default.
    virtual korr::String scriptTitle() const;
    // The context the script runs in, whose global names the editor offers
    // for completion; null while it has none.
    virtual JScriptContext* scriptContext() const;

    korr::Signal0 changed;
    korr::Signal0 destroyed;

protected:
    IScriptable() = default;
};

} // namespace txcore
