#include "app/scripting/ScriptGlobals.h"

#include "app/scripting/IScriptHost.h"
#include "app/scripting/JsMessageDialog.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "gui/widgets/Action.h"

#include <optional>

namespace txcore {

namespace {

IScriptHost* installedHost = nullptr;

void actionStep(const korr::String& actionId, std::optional<bool> toggle)
{
    IScriptHost* host = scriptHost();
    korr::gui::wx::Action* action = host ? host->findAction(actionId) : nullptr;
    if (!action)
        return;
    if (action->isCheckable() && toggle) {
        action->setChecked(*toggle);
        return;
    }
    korr::gui::wx::ActionEventArgs args;
    args.action = action;
    action->trigger(args);
}

} // namespace

void setScriptHost(IScriptHost* host)
{
    installedHost = host;
}

IScriptHost* scriptHost()
{
    return installedHost;
}

void scriptPrint(const korr::String& text)
{
    JsMessageDialog::print(text);
}

void scriptTrace(const korr::String& text, ScriptTraceLevel level, bool showPanel)
{
    if (IScriptHost* host = scriptHost())
        host->trace(text, static_cast<int>(level), showPanel);
}

void scriptInvokeAction(const korr::String& actionId, const korr::Variant& options)
{
    bool deferred = true;
    std::optional<bool> toggle;
    if (options.isObject()) {
        korr::Variant copy(options);
        const korr::Variant::Map& map = copy.objectMembers();
        if (const auto found = map.find(korr::String("deferred")); found != map.end())
            deferred = found->second.toBool();
        if (const auto found = map.find(korr::String("toggle")); found != map.end())
            toggle = found->second.toBool();
    }
    IScriptHost* host = scriptHost();
    if (!host || !host->findAction(actionId))
        return;
    if (!deferred) {
        actionStep(actionId, toggle);
        return;
    }
    korr::MessageDelegateServer::instance().post(
        korr::makeMessageDelegate([actionId, toggle] { actionStep(actionId, toggle); }));
}

void scriptRunWizard(const korr::String& wizardId)
{
    korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate([wizardId] {
        if (IScriptHost* host = scriptHost())
            host->runUserWizard(wizardId);
    }));
}

} // namespace txcore
