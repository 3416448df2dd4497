#pragma once
// The EcuDefinition script type: the loaded ECU definition for scripts, its
// identity, a few properties of the unit, the number of items of each kind
// and one collection object per kind (made on first read, then kept on that
// EcuDefinition object), through which scripts count, index, find and
// locate items as the item script objects. Collections keep each item
// object they hand out under "_object_" and the item's definition index.
//
// The objects hold guarded links to the definition and its items: after the
// definition is released, getters read null and methods raise the private
// cast's "Null internal field." exception. Main thread only.
#include "app/scripting/JSContext.h"

namespace vellora {
class Vdf;
}

namespace txcore {

// Installs the definition as the globals "def" and "vdf" of the context
// (entered, as script runners do when a definition is loaded).
void installEcuDefinition(jscript::Context& context, vellora::Vdf* vdf);

} // namespace txcore
