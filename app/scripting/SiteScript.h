#pragma once
// SiteScript: a script the calibration tools run once per site of a table or
// map. It owns a script context of its own on the main-thread engine, entered
// for its whole life, in which the tool installs the objects the script sees
// (`object` over the calibration object, `app`, and the ECU definition as
// `ecu` and `vdf`), compiles the text once and then, per site, sets the
// site's globals, runs the script and reads what it left.
//
// Errors are kept, not queued: a compile error, an exception of a run or a
// run ended by the script time limit leave their text in error() (the
// exception's string conversion, or the time limit's message) for the tool
// to show. Main thread only.
#include "core/foundation/base/String.h"
#include "ecu/values/Var.h"

#include <memory>
#include <optional>

namespace vellora {
class Vdf;
}

class JScriptContext;

namespace txcore {

class AppScript;
class IScriptHost;
class ScriptedMetaObject;

class SiteScript
{
public:
    // `host` (may be null) outlives the script.
    explicit SiteScript(IScriptHost* host = nullptr);
    ~SiteScript();
    SiteScript(const SiteScript&) = delete;
    SiteScript& operator=(const SiteScript&) = delete;

    // The globals the tool hands in; null arguments install nothing. The
    // objects outlive the script.
    bool installObject(ScriptedMetaObject& object);
    void installApp(AppScript* app);
    void installDefinition(vellora::Vdf* vdf);

    // False with error() on a compile error; true and isCompiled() false
    // when the text compiles to no script.
    bool compile(const korr::String& source);
    bool isCompiled() const;

    void setNumber(const char* name, double value);
    void setBoolean(const char* name, bool value);
    // Deletes the global (nothing when there is none).
    void remove(const char* name);

    // Runs the compiled script: false with error() when it threw or was
    // ended. The completion value is kept until the next run.
    bool run();

    // What the run yields: the global `result` when it is neither undefined
    // nor null, else the completion value; none when that is undefined or
    // null too. Reading a global may run a getter the script defined: a
    // throw there answers false with error().
    bool newValue(std::optional<vellora::Var>& value);
    // The global as a number; none when it is absent, undefined, null or not
    // a finite number.
    bool number(const char* name, std::optional<double>& value);
    // The global's boolean conversion (false when absent).
    bool boolean(const char* name, bool& value);

    const korr::String& error() const { return error_; }

private:
    struct Engine;
    std::unique_ptr<JScriptContext> context_;
    std::unique_ptr<Engine> engine_;
    korr::String error_;
};

} // namespace txcore
