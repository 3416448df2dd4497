#pragma once
// A gauge's input as its ParameterHandler holds it: the id of the parameter
// (resolved when the handler has found it, missing when the session's
// definition lacks it) and the "Input Value" property over the handler,
// whose editor offers the parameters of the handler's session (an empty
// list without one) and whose stored form is the object-id form; and the
// "Update Rate" property every gauge shares. Main thread only.
#include "app/calmodel/MetaObjectID.h"

namespace korr {
class PropertyModel;
}

namespace txcore {

class ParameterHandler;

// The handler's input as an object id.
korr::TMetaObjectID<vellora::Parameter> inputIdOf(const ParameterHandler& handler);
// Gives the handler the id: its object when resolved, else its name.
bool setInputId(ParameterHandler& handler, const korr::TMetaObjectID<vellora::Parameter>& id);

// Adds the input property (the gauges use the key "parameter" and the
// caption "Input Value"). The property reads and writes the handler while
// the handler lives.
void addInputProperty(korr::PropertyModel& model, ParameterHandler& handler,
                      const korr::String& key, const korr::String& caption,
                      const korr::String& help);

// Adds the gauges' "update_rate" property ("Update Rate", "Rate at which the
// input value is requested from the ECU."): the handler's listener rate code
// by its text.
void addUpdateRateProperty(korr::PropertyModel& model, ParameterHandler& handler);

} // namespace txcore
