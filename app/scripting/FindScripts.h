#pragma once
// FindScripts: the two filter scripts of a search in ECU definitions. A
// definition filter decides per definition whether it is searched, an object
// filter per item whether it is found; each is a text compiled once and run
// with the globals "app" (when given), "vdf" and "def" (the definition), and
// for the object filter "object" (the item's script object of its kind).
// The completion value's boolean conversion decides.
//
// A filter that is not set lets everything pass; one whose text does not
// compile lets nothing pass; a run that throws, or that the script time
// limit ends, counts as false. None of it goes to the script error queue: a
// search over many items would flood it.
//
// The scripts run in a context of their own, on the main thread's isolate or
// on an isolate of their own (a search of definitions other than the current
// one keeps its scripts apart from the program's). Main thread only, like all
// of the script engine.
#include "core/foundation/base/String.h"

#include <memory>

class JScriptContext;
class JSIsolate;

namespace vellora {
class MetaObject;
class Vdf;
} // namespace vellora

namespace txcore {

class AppScript;

class FindScripts
{
public:
    // `app` (may be null: no "app" global) outlives the scripts.
    FindScripts(bool ownIsolate, AppScript* app);
    ~FindScripts();
    FindScripts(const FindScripts&) = delete;
    FindScripts& operator=(const FindScripts&) = delete;

    // Empty texts set no filter.
    void compile(const korr::String& definitionFilter, const korr::String& objectFilter);
    bool hasObjectFilter() const;

    // Makes the definition the globals "vdf" and "def".
    void setDefinition(vellora::Vdf* vdf);
    bool definitionPasses();
    bool objectPasses(vellora::MetaObject& object);

    bool usesOwnIsolate() const { return ownIsolate_ != nullptr; }

private:
    struct Engine;
    std::unique_ptr<JSIsolate> ownIsolate_;
    std::unique_ptr<JScriptContext> context_;
    std::unique_ptr<Engine> engine_;
};

} // namespace txcore
