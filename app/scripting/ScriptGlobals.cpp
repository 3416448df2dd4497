#include "app/scripting/ScriptGlobals.h"

#include "app/scripting/IScriptHost.h"
#include "app/scripting/JsMessageDialog.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "gui/widgets/Action.h"

#include <optional>

namespace txcore {

namespace {

void actionStep(IScriptHost* host, const korr::String& actionId, std::optional<bool> toggle)
{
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

void scriptPrint(IScriptHost* host, const korr::String& text)
{
    JsMessageDialog::print(text, host);
}

void scriptTrace(IScriptHost* host, const korr::String& text, ScriptTraceLevel level,
                 bool showPanel)
{
    if (host)
        host->trace(text, static_cast<int>(level), showPanel);
}

void scriptInvokeAction(IScriptHost* host, const korr::String& actionId,
                        const korr::Variant& options)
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
    if (!host || !host->findAction(actionId))
        return;
    if (!deferred) {
        actionStep(host, actionId, toggle);
        return;
    }
    korr::MessageDelegateServer::instance().post(
        korr::makeMessageDelegate([alive = korr::GuardedPtr<IScriptHost>(host), actionId, toggle] {
            if (IScriptHost* target = alive.get())
                actionStep(target, actionId, toggle);
        }));
}

void scriptRunWizard(IScriptHost* host, const korr::String& wizardId)
{
    if (!host)
        return;
    korr::MessageDelegateServer::instance().post(
        korr::makeMessageDelegate([alive = korr::GuardedPtr<IScriptHost>(host), wizardId] {
            if (IScriptHost* target = alive.get())
                target->runUserWizard(wizardId);
        }));
}

} // namespace txcore
