/*
 * Creates, updates or drops a control's ValueScript to follow its text, so that a control with an
 * empty text holds no script object.
 */
#include "app/dashboard/controls/ControlScript.h"

#include "app/calmodel/ISession.h"
#include "app/scripting/ValueScript.h"
#include "app/views/IViewSession.h"

namespace txcore {

void setControlScript(std::unique_ptr<ValueScript>& script, const korr::String& text,
                      IValueScript* owner, korr::GuardedObject* view, IViewSession* session)
{
    if (text.empty()) {
        script.reset();
        return;
    }
    if (!script) {
        // A null session, or one that is no korr::ISession, casts to null, and the script is then
        // made without a host or definition.
        auto* calibration = dynamic_cast<korr::ISession*>(session);
        script = std::make_unique<ValueScript>(owner, view,
                                               calibration ? calibration->scriptHost() : nullptr);
        script->setHolder(session ? session->calibration() : nullptr,
                          calibration ? calibration->vdf() : nullptr);
    }
    script->setScriptText(text);
}

} // namespace txcore
