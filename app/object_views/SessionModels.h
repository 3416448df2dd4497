#pragma once
// The model of an object a layout names: the session's object of that name
// and type (or, failing the type, of that name in the definition), or null
// when the session has none. Views that show a stand-in for a missing
// object ask the model manager for it themselves. Main thread only.
#include "app/calmodel/ModelIdentity.h"

namespace txcore {
class Session;
}

namespace korr {

class IMetaObjectModel;

IMetaObjectModel* sessionObjectModel(txcore::Session& session, const ModelIdentity& identity);

} // namespace korr
