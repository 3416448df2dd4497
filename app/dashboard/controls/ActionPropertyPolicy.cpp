#include "app/dashboard/controls/ActionPropertyPolicy.h"

#include "app/calmodel/ISession.h"
#include "app/scripting/IScriptHost.h"
#include "app/views/AppView.h"
#include "app/views/IViewHost.h"
#include "app/views/IViewSession.h"
#include "app/views/ViewServices.h"
#include "app/workspace/AddButtonDialog.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "gui/controls/ComboBox.h"
#include "gui/widgets/Action.h"

#include <wx/weakref.h>

namespace txcore {

using korr::String;
namespace gw = korr::gui::wx;

gw::ComboBox* ActionPropertyPolicy::createCombo(wxWindow* parent, const String& text, int style,
                                                const Ids& wizards, const Ids& actions)
{
    return createCommandComboBox(parent, text, style, wizards, actions);
}

void ActionPropertyPolicy::connectEdited(gw::ComboBox* combo,
                                         std::function<void(const String&)> edited)
{
    // A chosen row, or a typed id once Enter ends it.
    combo->textChanged.connect(combo, edited);
    combo->enterPressed.connect(combo, [combo, edited] { edited(combo->text()); });
}

wxWindow* ActionPropertyPolicy::windowOf(gw::ComboBox* combo)
{
    return combo;
}

bool ActionPropertyPolicy::invokeAction(wxWindow* window, const std::string& id)
{
    if (!window || id.empty())
        return false;
    wxWeakRef<wxWindow> target(window);
    static const std::string wizard = "wizard/";
    if (id.rfind(wizard, 0) == 0) {
        // Everything after the prefix is the wizard's id, further slashes
        // included; the prefix alone names none.
        const std::string wizardId = id.substr(wizard.size());
        if (wizardId.empty())
            return false;
        korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate([target, wizardId] {
            wxWindow* w = target.get();
            AppView* view = w ? AppView::fromWindow(w) : nullptr;
            auto* session = view ? dynamic_cast<korr::ISession*>(view->session()) : nullptr;
            if (IScriptHost* host = session ? session->scriptHost() : nullptr)
                host->runUserWizard(String::fromUtf8(wizardId));
        }));
        return true;
    }
    const auto actionOf = [](wxWindow* w, const std::string& name) -> gw::Action* {
        const ViewServices* services = w ? viewServicesOf(w) : nullptr;
        IViewHost* host = services ? services->host : nullptr;
        return host ? host->commandByHelpId(name) : nullptr;
    };
    if (!actionOf(window, id))
        return false;
    korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate([target, id, actionOf] {
        // Asked again: the window may have gone, or its host with it.
        gw::Action* a = actionOf(target.get(), id);
        if (!a)
            return;
        // A checkable action is switched over; any other is triggered.
        if (a->isCheckable()) {
            a->setChecked(!a->isChecked());
            return;
        }
        gw::ActionEventArgs args;
        args.action = a;
        a->trigger(args);
    }));
    return true;
}

} // namespace txcore
