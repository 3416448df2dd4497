#pragma once
// A control's script as a property: its summary in a field whose button
// opens the script's editor (the owner's IScriptable). Main thread only.
#include "app/script_tools/ScriptEditorFrame.h"
#include "core/models/properties/TextPolicies.h"

#include <functional>

namespace txcore {

class IScriptable;

struct ScriptPropertyPolicy : korr::StringPropertyPolicy
{
    std::function<IScriptable*()> owner;

    template <class P>
    wxWindow* createEditor(P&, wxWindow* parent, int style) const
    {
        IScriptable* scriptable = owner ? owner() : nullptr;
        if (!scriptable)
            return nullptr;
        return new ScriptEditorButtonEdit(parent, wxID_ANY, scriptable, style);
    }
};

} // namespace txcore
