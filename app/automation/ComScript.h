#pragma once
// Scripts an automation client compiles and runs inside the program
// (ITXv4Script), and one function of such a script (ITXv4ScriptFunction).
//
// A ComScript owns one script of the scripting host (AutomationScript.h)
// with its own context; after every compile the context's globals "app",
// "ecu", "vdf" and "def" are bound from what the globals function its creator
// hands in answers at that moment. The script is compiled, then executed;
// every Compile or CompileFile clears both states and every Execute the
// executed one before it runs, and each unbinds the functions handed out.
// Compile and run errors go to the program's script error list (the
// script-error window); the script's own error text, which LastError and
// LastErrorCode read, stays empty: those errors are not copied into it.
//
// GetFunction hands out a ComScriptFunction that looks its name up in the
// script's global object only when it binds (Bind, or Call when not bound):
// before the script was executed the bind fails with the last error text
// "Script was not executed prior to binding the function.". A function keeps
// its script alive.
//
// All members but LastError and LastErrorCode run in an automation scope.
// Null pointers: LastError and LastErrorCode answer E_POINTER; the others,
// and a null BSTR, E_INVALIDARG. CompileFile reads at most 16 MiB
// (ScriptFileText.h); a file it cannot read leaves the last error text
// "\"<path>\" could not be opened." and answers E_INVALIDARG.
//
// Main thread (the engine's).
#include "app/automation/ComDispatchObject.h"
#include "app/scripting/AutomationScript.h"

#include <memory>

namespace korr {

class IComScript : public ComDispatch
{
public:
    static constexpr const Guid& iid = IID_ITXv4Script;

protected:
    ~IComScript() = default;
};

class IComScriptFunction : public ComDispatch
{
public:
    static constexpr const Guid& iid = IID_ITXv4ScriptFunction;

protected:
    ~IComScriptFunction() = default;
};

class ComScriptFunction;

class ComScript final : public ComDispatchObject<IComScript>
{
public:
    // `host` (may be null) outlives the script.
    ComScript(txcore::IScriptHost* host, txcore::AutomationScript::Globals globals);
    ~ComScript() override;

    HRESULT QueryInterface(const Guid& iid, void** result) override;

    HRESULT get_LastError(String* text);
    HRESULT get_LastErrorCode(std::uint32_t* code);
    // A null `script` stands for a null BSTR.
    HRESULT Compile(const String* script, std::int32_t* ok);
    HRESULT Execute(automation::Variant* result);
    HRESULT GetFunction(const String* name, ComScriptFunction** function);
    HRESULT CompileFile(const String* path, std::int32_t* ok);

    // What the functions need of their script.
    txcore::AutomationScript& engine();
    bool isExecuted() const;

private:
    HRESULT invokeMember(automation::MemberCall& call) override;
    void unbindFunctions();
    HRESULT compileText(const String& text, std::int32_t* ok);

    struct Private;
    std::unique_ptr<Private> private_;
};

class ComScriptFunction final : public ComDispatchObject<IComScriptFunction>
{
public:
    // Takes a reference of `script`; `name` is looked up when it binds.
    ComScriptFunction(ComScript* script, const String& name);
    ~ComScriptFunction() override;

    HRESULT QueryInterface(const Guid& iid, void** result) override;

    HRESULT Bind(std::int32_t* ok);
    // A null `args` passes no arguments.
    HRESULT Call(const automation::SafeArray* args, automation::Variant* result);

    // The binding, kept apart so that the script can unbind it while this
    // object lives and learn of its end.
    struct Binding;

private:
    friend class ComScript;
    HRESULT invokeMember(automation::MemberCall& call) override;

    ComScript* script_;
    std::unique_ptr<Binding> binding_;
};

} // namespace korr
