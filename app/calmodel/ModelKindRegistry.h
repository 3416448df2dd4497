#pragma once
// The process-wide registry of calibration object kinds: the kind name of
// each object class (by its run-time type), and for each kind name the four
// callbacks that find an object of that kind in a session by name, create a
// new one, archive one, and find one by its uuid (each may be empty).
//
// The kinds of the ECU definition ("Option", "Enumeration", "Table", "Map",
// "LogMap", "LogMapTarget", "Parameter", "ParameterTable", "UserScalar") are
// registered when the registry is first used; their lookups search the
// session's definition by display name exactly. User object kinds register
// themselves at start-up (ModelManager::registerUserObjectKind).
//
// The creator of the session's object models is a process-wide hook beside
// it (ModelCreatorHook), so that the model manager builds models without
// knowing their class.
//
// Filled at start-up on the main thread and only read afterwards.
#include "core/foundation/base/String.h"
#include "platform/hooks/GlobalHook.h"

#include <functional>
#include <map>
#include <typeindex>
#include <typeinfo>

namespace korr {
class Archive;
}
namespace vellora {
class MetaObject;
}

namespace korr {

class IMetaObjectModel;
class ISession;
struct ModelIdentity;

struct ModelKindCallbacks
{
    std::function<vellora::MetaObject*(ISession&, const String&)> findByName;
    // A new object the caller owns, or null.
    std::function<vellora::MetaObject*(ISession&)> create;
    std::function<void(Archive&, vellora::MetaObject&)> write;
    std::function<vellora::MetaObject*(ISession&, const String&)> findByUuid;
    // Whether two objects of the kind define the same thing (a loaded copy
    // of one the session holds is dropped); user object kinds compare their
    // written forms.
    std::function<bool(vellora::MetaObject&, vellora::MetaObject&)> equivalent;
};

// A new model of the object for the session (the manager owns it), or null.
// The creator of the innermost guard of the hook (start-up's makes
// MetaObjectModel); without one no model is made.
struct ModelCreatorTag;
using ModelCreatorHook =
    GlobalHook<ModelCreatorTag, IMetaObjectModel*(ISession& session, vellora::MetaObject& object)>;
using ModelCreator = ModelCreatorHook::Value;

class ModelKindRegistry
{
public:
    static ModelKindRegistry& instance();

    // Registering a type or a name again replaces what it had.
    void registerKind(const std::type_info& type, const String& name, ModelKindCallbacks callbacks);
    // The registered name of the type, empty when none.
    String kindName(const std::type_info& type) const;
    // The callbacks of the kind, or null for an unknown name.
    const ModelKindCallbacks* callbacks(const String& name) const;

private:
    ModelKindRegistry();

    std::map<std::type_index, String> names_;
    std::map<String, ModelKindCallbacks> kinds_;
};

String kindName(const std::type_info& type);
// The kind name of the object's dynamic type; empty for null.
String kindNameOf(const vellora::MetaObject* object);
// When the uuid is not empty, the kind's findByUuid; when that gives
// nothing and the name is not empty, the kind's findByName; else null.
vellora::MetaObject* findObject(ISession& session, const ModelIdentity& identity);
// The kind's create callback, or null.
vellora::MetaObject* createObject(const String& kind, ISession& session);
// The registered creator's model, or null when there is none.
IMetaObjectModel* createModel(ISession& session, vellora::MetaObject& object);

} // namespace korr
