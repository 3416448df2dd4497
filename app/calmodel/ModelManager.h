#pragma once
// korr::ModelManager: the session's owner of calibration object models. One
// model per object, created on first request (through the model creator of
// the kind registry) and handed to every view of the object; placeholders
// for identities whose object the definition lacks, kept under the
// identity's key; the session's user objects (function objects, user log
// maps), which it owns and lists in its "User" list; and one shared list of
// the definition's objects per kind for all pickers of the session.
//
// Models and placeholders live until the manager goes (or, for user
// objects, until they are removed); modelRemoved is emitted before a model
// goes so that views let go of it. A change of the ECU's definition drops
// the shared lists (they are made again for the new definition on demand)
// and touches neither the models nor the user objects; models whose objects
// have gone with an old definition are dropped (modelRemoved) when next met.
//
// The archive holds "objects", the user objects (each an "item" with its
// kind name in "class" and the fields its kind writes; a kind the registry
// does not know gives no object), then "model_specific": the settings of
// each model that has any, by object name and kind; entries for objects
// that are gone are skipped on reading. "model_specific" travels in text
// archives only (a binary archive has no elements to carry it).
//
// Loaded user objects that define the same thing as one before them (the
// kind's equivalence) are dropped; two of one name and kind that differ are
// both kept and reported through the archive. Objects the session already
// held are never dropped nor listed twice. Main thread only.
#include "app/calmodel/ModelKindRegistry.h"
#include "app/calmodel/VdfObjectModel.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"

#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace korr {
class Archive;
}
namespace vellora {
class MetaObject;
}

namespace korr {

class IMetaObjectModel;
class ISession;
class MetaObjectListModel;
class ModifierParameterModel;
struct ModelIdentity;

class ModelManager : public GuardedObject
{
public:
    explicit ModelManager(ISession& session);
    ~ModelManager() override;
    ModelManager(const ModelManager&) = delete;
    ModelManager& operator=(const ModelManager&) = delete;

    // The object's model, made on first request; null for a null object or
    // when no model can be made for it. Does not make the object a user
    // object.
    IMetaObjectModel* modelFor(vellora::MetaObject* object);
    // The placeholder kept for the identity, made on first request.
    IMetaObjectModel* modelForId(const ModelIdentity& identity);

    // ---- User objects (owned) ----
    // The model of the user object of that class and name; when there is
    // none, a new object of the class is made through the kind registry,
    // given a model and registered. Null when the class cannot be made.
    IMetaObjectModel* findUserModel(const String& name, const std::type_info& type);
    // The same under the name the view catalogue uses.
    IMetaObjectModel* findOrCreateModel(const String& name, const std::type_info& type)
    {
        return findUserModel(name, type);
    }
    // Gives the object a model and registers it.
    void addUserObject(std::unique_ptr<vellora::MetaObject> object);
    // Appends the object to the user objects and the "User" list, then emits
    // userObjectAdded.
    void registerUserObject(std::unique_ptr<vellora::MetaObject> object);
    // Emits modelRemoved, drops the model and deletes its user object;
    // nothing for a model the manager does not hold.
    void removeUserModel(IMetaObjectModel* model);
    void removeUserObject(vellora::MetaObject* object);
    // The "User" list's objects, in order.
    void userObjects(std::vector<vellora::MetaObject*>& out) const;
    // The model of the first object of exactly that class whose name (or
    // identifier text) equals the argument; null for an empty argument.
    IMetaObjectModel* findUserObjectByName(const String& name, const std::type_info& type) const;
    IMetaObjectModel* findUserObjectById(const String& id, const std::type_info& type) const;
    // The first item of the session's definition, then the first user
    // object, with that name and class-name text; null when none.
    vellora::MetaObject* findObject(const String& name, const String& className) const;
    MetaObjectListModel* userModel() const { return userModel_.get(); }
    // The definition's modifier parameters ("Modifiers"), made with the
    // manager and rebuilt for every new definition.
    ModifierParameterModel* modifierModel() const { return modifierModel_.get(); }

    // Registers a user object kind: its objects are found by name and uuid
    // among the session's user objects; `create` and `write` as the kind
    // gives them.
    static void registerUserObjectKind(const std::type_info& type, const String& name,
                                       std::function<vellora::MetaObject*(ISession&)> create,
                                       std::function<void(Archive&, vellora::MetaObject&)> write);
    // The callbacks of such a kind.
    static ModelKindCallbacks
    userObjectKind(const std::type_info& type,
                   std::function<vellora::MetaObject*(ISession&)> create,
                   std::function<void(Archive&, vellora::MetaObject&)> write);

    // ---- Shared lists of the definition's objects ----
    // Each is made on first use for the session's current definition and
    // kept; null, and nothing is made, while the session has none.
    VdfObjectModel<vellora::Parameter>* parameterModel();
    VdfObjectModel<vellora::Option>* optionModel();
    // The lists a value control picks its object from: the modifiers (when
    // the definition has any), the parameters and the options; empty while
    // the session has no definition.
    std::vector<AbstractMetaObjectListModel*> adjustableObjectLists();
    VdfObjectModel<vellora::Table>* tableModel();
    VdfObjectModel<vellora::Map>* mapModel();
    VdfObjectModel<vellora::ParameterTable>* parameterTableModel();
    VdfObjectModel<vellora::LogMap>* logMapModel();
    VdfObjectModel<vellora::LogMapTarget>* logMapTargetModel();
    VdfObjectModel<vellora::UserScalar>* userScalarModel();

    // The ECU's definition changed: the shared lists are dropped, the
    // modifier list takes the new definition.
    void onDefinitionChanged();

    // "model_specific": see the file comment.
    void serialize(Archive& archive);

    Signal<IMetaObjectModel*> modelRemoved;
    Signal<vellora::MetaObject*> userObjectAdded;
    // Emitted while the removed object still lives (it is deleted after).
    Signal<vellora::MetaObject*> userObjectRemoved;
    // userObjectRemoved under the name the view catalogue uses.
    Signal<vellora::MetaObject*>& objectRemoved = userObjectRemoved;

private:
    template <class T>
    VdfObjectModel<T>* sharedModel();
    void unregisterUserObject(vellora::MetaObject* object);
    void connectNameChange(vellora::MetaObject* object);
    IMetaObjectModel* findUserObject(const std::type_info& type,
                                     const std::function<bool(vellora::MetaObject&)>& match) const;
    void saveModelSettings(Archive& archive);
    void loadModelSettings(Archive& archive);
    void saveUserObjects(Archive& archive);
    void loadUserObjects(Archive& archive);
    // Drops loaded objects equivalent to one before them, reports
    // conflicting ones, then lists the rest as user objects.
    void adoptLoadedObjects(std::vector<std::unique_ptr<vellora::MetaObject>> loaded,
                            Archive& archive);

    // A model and a guard on its object. The map is keyed by address and
    // outlives definitions: an entry whose object has gone (its definition
    // was replaced) is stale, and a new object may come to lie at its
    // address.
    struct ModelEntry
    {
        GuardedPtr<vellora::MetaObject> object;
        RCPtr<IMetaObjectModel> model;
    };
    using ModelMap = std::map<vellora::MetaObject*, ModelEntry>;
    // Drops the entry, then emits modelRemoved for its model.
    void dropModel(ModelMap::iterator entry);
    // Drops the models of every object that has gone.
    void dropModelsOfGoneObjects();

    ISession& session_;
    ModelMap models_;
    std::vector<std::unique_ptr<vellora::MetaObject>> userObjects_;
    std::map<String, RCPtr<IMetaObjectModel>> placeholders_;
    std::unordered_map<std::type_index, RCPtr<AbstractVdfObjectModel>> sharedModels_;
    RefCountedGuardedPtr<MetaObjectListModel> userModel_;
    RCPtr<ModifierParameterModel> modifierModel_;
};

} // namespace korr
