#pragma once
// Opening the editor of a script from code below the script editors (the
// editors' menus, the views' properties): the script editors install the
// opener for the life of the program; without one nothing opens.
// Main thread only.
#include "platform/hooks/GlobalHook.h"

namespace txcore {

class IScriptable;

struct ScriptEditorOpenerTag;
using ScriptEditorOpenerHook = korr::GlobalHook<ScriptEditorOpenerTag, void (*)(IScriptable*)>;

// Opens (or brings up) the editor of `script`; false when no opener is
// installed or `script` is null.
inline bool openScriptEditor(IScriptable* script)
{
    void (*opener)(IScriptable*) = ScriptEditorOpenerHook::get();
    if (!opener || !script)
        return false;
    opener(script);
    return true;
}

} // namespace txcore
