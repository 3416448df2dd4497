#pragma once
// txcore::AutomationScript: the engine's side of a script that an automation
// client compiles, runs and calls into, without the engine in its interface.
// It owns one script context on the application's engine for its life, made
// with the script host it is given.
//
// Each compile drops the compiled script, compiles the new text and then,
// whether or not the text compiled, binds the globals the creator's function
// answers: "app" (the application's script object), "ecu" when the session
// has an ECU object, "vdf" and "def" when it has a definition. Compile and
// run errors, and exceptions thrown by a called function, are reported to the
// script error queue with the source object as origin; none leaves as a C++
// exception (the program's own exceptions are reported alike).
//
// Functions are looked up in the context's global object by name into a
// Function handle the caller keeps; releasing a handle needs the script that
// bound it, which must outlive it. Values travel as automation VARIANTs
// (JSConvert's conversions).
//
// Main thread only; every operation enters the context and opens its own
// handle scope.
#include "app/scripting/AutomationVariant.h"
#include "app/scripting/IScriptHost.h"
#include "core/foundation/base/String.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class JScriptContext;

namespace txcore {

class IScriptable;

class AutomationScript
{
public:
    // What the globals are bound to after each compile, asked each time.
    using Globals = std::function<AsyncScriptSession()>;

    // Whether the application's engine runs: a script can only be made then.
    static bool engineRunning();

    // `host` and `source` (either may be null) outlive the script.
    AutomationScript(IScriptHost* host, Globals globals, IScriptable* source);
    ~AutomationScript();
    AutomationScript(const AutomationScript&) = delete;
    AutomationScript& operator=(const AutomationScript&) = delete;

    JScriptContext* context() const;

    // Drops the compiled script, compiles `text` and binds the globals; true
    // when the engine produced a script.
    bool compile(const korr::String& text);
    bool isCompiled() const;

    // Runs the compiled script; its completion value into `result` (left
    // untouched on failure). False when nothing is compiled or the run threw.
    bool execute(korr::automation::Variant& result);

    // A function of the script's global object, bound by name.
    class Function
    {
    public:
        Function();
        ~Function();
        Function(const Function&) = delete;
        Function& operator=(const Function&) = delete;
        bool isBound() const;

    private:
        friend class AutomationScript;
        struct Handle;
        std::unique_ptr<Handle> handle_;
    };

    // Keeps the global `name` in `function` when it is a function; false,
    // leaving it unbound, when there is none or it is something else.
    bool bind(const std::string& name, Function& function);
    // Unbinds `function` (nothing when it is not bound).
    void release(Function& function);

    // Calls a bound function with the script's global object as receiver;
    // its result into `result`. False when the function is not bound, an
    // argument could not be converted, or the call threw.
    bool call(Function& function, const std::vector<korr::automation::Variant>& args,
              korr::automation::Variant& result);

private:
    struct Engine;
    std::unique_ptr<Engine> engine_;
    Globals globals_;
    IScriptable* source_;
};

} // namespace txcore
