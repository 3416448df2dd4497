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
    korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate([target, id] {
        wxWindow* w = target.get();
        if (!w)
            return;
        static const std::string wizard = "wizard/";
        if (id.rfind(wizard, 0) == 0) {
            AppView* view = AppView::fromWindow(w);
            auto* session = view ? dynamic_cast<korr::ISession*>(view->session()) : nullptr;
            if (IScriptHost* host = session ? session->scriptHost() : nullptr)
                host->runUserWizard(String::fromUtf8(id.substr(wizard.size())));
            return;
        }
        const ViewServices* services = viewServicesOf(w);
        IViewHost* host = services ? services->host : nullptr;
        if (gw::Action* action = host ? host->commandByHelpId(id) : nullptr) {
            gw::ActionEventArgs args;
            args.action = action;
            action->trigger(args);
        }
    }));
    return true;
}

} // namespace txcore
