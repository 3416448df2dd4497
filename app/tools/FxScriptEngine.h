#pragma once
// korr::FxScriptEngine: the script engine of function objects over the
// application's scripting host. Each function object gets a script state
// with a script context of its own (txcore::FunctionScript) and a script
// source that names it in the script error list ("%0 : Script") and lets
// the script editors edit its text. Made by the owner of the sessions (the
// main frame) and handed to each session; it outlives them. Main thread
// only.
#include "app/calmodel/FxScript.h"

namespace korr {

class FxScriptEngine : public IFxScriptEngine
{
public:
    std::unique_ptr<IFxScript> create(FxObject& object) override;
};

} // namespace korr
