#include "app/calibration_tools/EditMetaObjectVisitor.h"

#include "app/calibration_tools/UserLogMapDialog.h"
#include "app/calmodel/FxObject.h"
#include "app/calmodel/UserLogMap.h"
#include "app/script_tools/ScriptEditorFrame.h"
#include "app/scripting/IScriptable.h"
#include "core/foundation/base/GuardedObject.h"

#include <algorithm>
#include <memory>
#include <vector>
#include <wx/app.h>

namespace korr {

namespace {

// The script of a function object as the script editor edits it.
class FunctionObjectScript final : public txcore::IScriptable
{
public:
    explicit FunctionObjectScript(FxObject& function) : function_(&function)
    {
        changedConnection_ = function.scriptChanged.connect([this] { changed.emit(); });
    }
    ~FunctionObjectScript() override { changedConnection_.disconnect(); }

    FxObject* function() const { return function_.get(); }
    String scriptSourceName() const override
    {
        return function_ ? function_->scriptSourceName() : String();
    }
    String script() const override { return function_ ? function_->script() : String(); }
    void setScript(const String& text) override
    {
        if (function_ && function_->script() != text)
            function_->setScript(text);
    }
    String defaultScript() const override { return FxObject::defaultScript(); }

private:
    GuardedPtr<FxObject> function_;
    SignalConnectionTemporary changedConnection_;
};

std::vector<std::unique_ptr<FunctionObjectScript>>& functionScripts()
{
    static std::vector<std::unique_ptr<FunctionObjectScript>> scripts;
    return scripts;
}

wxWindow* editorParent()
{
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

} // namespace

txcore::IScriptable* functionObjectScript(FxObject& function)
{
    auto& scripts = functionScripts();
    // The scripts of function objects that went close their editors.
    std::erase_if(scripts, [](const auto& script) { return script->function() == nullptr; });
    for (const auto& script : scripts)
        if (script->function() == &function)
            return script.get();
    scripts.push_back(std::make_unique<FunctionObjectScript>(function));
    return scripts.back().get();
}

bool EditMetaObjectVisitor::visit(vellora::MetaObject*)
{
    return false;
}

bool EditMetaObjectVisitor::visit(FxObject* function)
{
    if (!function)
        return false;
    return txcore::ScriptEditorFrame::open(functionObjectScript(*function)) != nullptr;
}

bool EditMetaObjectVisitor::visit(UserLogMap* logMap)
{
    if (!logMap)
        return false;
    UserLogMapDialog* dialog = UserLogMapDialog::findForLogMap(logMap);
    if (!dialog) {
        dialog = new UserLogMapDialog(editorParent(), logMap);
        dialog->setSession(logMap->session());
    }
    dialog->Show();
    dialog->Raise();
    return true;
}

bool editUserObject(vellora::MetaObject* object)
{
    if (!object)
        return false;
    EditMetaObjectVisitor visitor;
    return object->accept(visitor);
}

bool hasUserObjectEditor(const vellora::MetaObject* object)
{
    return dynamic_cast<const FxObject*>(object) || dynamic_cast<const UserLogMap*>(object);
}

} // namespace korr
