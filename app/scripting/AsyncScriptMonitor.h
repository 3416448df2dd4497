#pragma once
// The monitor of asynchronous scripts: a script that runs long (a wizard's or
// the sequencer's) is entered with an AsyncScriptMonitorScope; the global
// functions and a few members then give it short sleeps, during which the
// GUI keeps processing events and the script's cancel dialog is shown.
//
// Scopes nest; the innermost one decides. asyncScriptSleep does nothing and
// answers true when the innermost scope has no script (or there is none). A
// sleep while another sleep is running raises korr::Exception "Can't sleep in
// a script whilst another script is already sleeping.". It answers false when
// the user cancelled the script: the caller then throws the silent-abort
// marker into the engine, which ends the script without an error report.
//
// Main thread only.
namespace txcore {

class IAsyncScript
{
public:
    virtual ~IAsyncScript() = default;
    // Sleeps for `milliseconds` while serving the GUI; false when the user
    // cancelled meanwhile.
    virtual bool sleep(int milliseconds) = 0;
};

class AsyncScriptMonitorScope
{
public:
    // Null: the run inside the scope is not asynchronous.
    explicit AsyncScriptMonitorScope(IAsyncScript* script);
    ~AsyncScriptMonitorScope();
    AsyncScriptMonitorScope(const AsyncScriptMonitorScope&) = delete;
    AsyncScriptMonitorScope& operator=(const AsyncScriptMonitorScope&) = delete;

    // The script of the innermost scope, or null.
    static IAsyncScript* current();

private:
    IAsyncScript* script_;
    AsyncScriptMonitorScope* outer_;
};

// The pause of the global functions.
inline constexpr int kGlobalFunctionSleepMs = 50;

bool asyncScriptSleep(int milliseconds);

} // namespace txcore
