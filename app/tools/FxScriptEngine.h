#pragma once
// korr::FxScriptEngine: the script engine of function objects over the
// application's scripting host. Each function object gets a script state
// with a script context of its own (txcore::FunctionScript) and a script
// source that names it in the script error list ("%0 : Script") and lets
// the script editors edit its text. Made by the owner of the sessions (the
// main frame) and handed to each session; it outlives them. Main thread
// only.
#include "app/calmodel/FxScript.h"

namespace txcore {
class IScriptHost;
}

namespace korr {

class FxScriptEngine : public IFxScriptEngine
{
public:
    // The script contexts it makes have `host` (may be null; it outlives
    // the engine) as their script host.
    explicit FxScriptEngine(txcore::IScriptHost* host = nullptr) : host_(host) {}

    std::unique_ptr<IFxScript> create(FxObject& object) override;

private:
    txcore::IScriptHost* host_;
};

} // namespace korr
