#pragma once
// korr::EditMetaObjectVisitor: opens the editor that fits a user object: a
// function object's script in the script editor (the editor already open on
// it, else a new one over the application's top window), a user log map in
// its "Edit Log Map" dialog (the open one, else a new one over the top
// window bound to the log map's own session), shown modeless. Any other
// object opens nothing (the visit answers false).
//
// editUserObject runs it; hasUserObjectEditor says whether it would open
// anything. The script of a function object is edited through one
// scriptable per object (FunctionObjectScript), kept while the object
// lives, so every caller reaches the same editor window. Main thread only.
#include "core/foundation/base/Visitor.h"

namespace vellora {
class MetaObject;
}

namespace txcore {
class IScriptable;
}

namespace korr {

class FxObject;
class UserLogMap;

class EditMetaObjectVisitor : public Visitor,
                              public VTarget<vellora::MetaObject>,
                              public VTarget<FxObject>,
                              public VTarget<UserLogMap>
{
public:
    bool visit(vellora::MetaObject* object) override;
    bool visit(FxObject* function) override;
    bool visit(UserLogMap* logMap) override;
};

// The editor of the object opened (see above); false when it has none.
bool editUserObject(vellora::MetaObject* object);
bool hasUserObjectEditor(const vellora::MetaObject* object);

// The scriptable through which the function object's script is edited: made
// on first request and kept while the object lives.
txcore::IScriptable* functionObjectScript(FxObject& function);

} // namespace korr
