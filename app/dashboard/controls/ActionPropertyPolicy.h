#pragma once
// The button view's action as a property: an action id of the program's
// action table ("actions/connect") or "wizard/" and a user wizard's id, kept
// as its text. Its editor is the editable combo box of commands the Add
// Button dialog offers ("wizard/" and the wizard ids, then the action ids);
// a text typed or chosen there is the new value.
//
// invokeAction runs an action for a view's window from the main loop, after
// the click that asked for it: a wizard id through the session's script
// host, any other id as the command of that id in the view host's action
// table (a checkable one is switched over); "wizard/" alone and an id
// nobody knows post nothing. Main thread only.
#include "core/foundation/base/String.h"
#include "core/models/properties/TextPolicies.h"

#include <functional>
#include <string>
#include <vector>

class wxWindow;

namespace korr::gui::wx {
class ComboBox;
}

namespace txcore {

struct ActionPropertyPolicy : korr::StringPropertyPolicy
{
    // The ids offered, asked when the editor is made.
    std::function<std::vector<std::string>()> wizardIds;
    std::function<std::vector<std::string>()> actionIds;

    template <class P>
    wxWindow* createEditor(P& property, wxWindow* parent, int style) const
    {
        korr::gui::wx::ComboBox* combo =
            createCombo(parent, property.typedValue(), style, wizardIds ? wizardIds() : Ids(),
                        actionIds ? actionIds() : Ids());
        korr::GuardedPtr<P> target(&property);
        connectEdited(combo, [target](const korr::String& text) {
            if (P* p = target.get(); p && !p->isReadOnly() && p->typedValue() != text)
                p->writeValue(text);
        });
        return windowOf(combo);
    }

    // Runs the action (see above); false when nothing was posted.
    static bool invokeAction(wxWindow* window, const std::string& id);

private:
    using Ids = std::vector<std::string>;
    static korr::gui::wx::ComboBox* createCombo(wxWindow* parent, const korr::String& text,
                                                int style, const Ids& wizards,
                                                const Ids& actions);
    static void connectEdited(korr::gui::wx::ComboBox* combo,
                              std::function<void(const korr::String&)> edited);
    static wxWindow* windowOf(korr::gui::wx::ComboBox* combo);
};

} // namespace txcore
