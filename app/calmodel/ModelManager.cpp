/*
 * Owns the session's user objects and hands out the models through which calibration objects are
 * shown. Models are made on request and cached by object address beside a guarded pointer, so
 * entries of gone objects can be recognised and dropped. User objects live in userObjects_, while
 * userModel_ lists the same objects for views, and the two are changed together. Lists of
 * definition items are built on demand and discarded when the definition is reset. On loading,
 * user objects are read before model settings, because the settings are attached to objects by
 * name and class.
 */
#include "app/calmodel/ModelManager.h"

#include "app/calmodel/FxObject.h"
#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/ISession.h"
#include "app/calmodel/MetaObjectListModel.h"
#include "app/calmodel/MetaObjectModelPlaceholder.h"
#include "app/calmodel/ModelIdentity.h"
#include "app/calmodel/ModelKindRegistry.h"
#include "app/calmodel/ModifierParameterModel.h"
#include "app/calmodel/UserLogMap.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/LogMapTarget.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/ParameterTable.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/UserScalar.h"
#include "ecu/transactions/Ecu.h"

#include <algorithm>

namespace korr {

namespace {

// The class-name text a saved "model_specific" entry names an object by: its
// text of kind TypeName, else its registered kind name.
String classNameText(const vellora::MetaObject& object)
{
    // saveModelSettings writes this text and ModelManager::findObject compares against it.
    // Changing how it is formed would leave settings in existing archives without their object.
    String text = object.text(vellora::MetaObject::TextKind::TypeName);
    return text.empty() ? kindNameOf(&object) : text;
}

// The text a model's settings give inside an element "model" of a memory
// archive; `model` null: the text of an empty element.
String modelSettingsText(IMetaObjectModel* model)
{
    // A trial run into a throwaway archive shows whether a model has anything to save. Both texts
    // compared by saveModelSettings must come from here, so that they differ by the model's own
    // output and nothing else.
    ArchiveXml probe(ArchiveWrite);
    {
        ArchiveElement element(L"model", probe);
        if (model)
            model->serialize(probe);
    }
    String text;
    probe.writeToString(text, false);
    return text;
}

} // namespace

ModelManager::ModelManager(ISession& session) : session_(session)
{
    userModel_ = new MetaObjectListModel(session.vdf());
    userModel_->setTitle(String(translate(String("User"))));
    modifierModel_ = makeRC<ModifierParameterModel>(session.vdf());
    // Without an ecu nothing is connected, and onDefinitionChanged is then not triggered from
    // here.
    if (vellora::Ecu* ecu = session.ecu())
        ecu->definitionReset.connect(this, &ModelManager::onDefinitionChanged);
}

ModelManager::~ModelManager()
{
    // Views may still hold the "User" list: it lets go of the objects first.
    if (MetaObjectListModel* user = userModel_.get())
        user->editObjects().clear();
    // Models go before the user objects they were made for, so that a model released here does not
    // outlive its object.
    models_.clear();
    userObjects_.clear();
    placeholders_.clear();
    sharedModels_.clear();
    userModel_.reset();
    modifierModel_.reset();
}

IMetaObjectModel* ModelManager::modelFor(vellora::MetaObject* object)
{
    if (!object)
        return nullptr;
    const auto found = models_.find(object);
    if (found != models_.end()) {
        // A freed object's address can be given to a new one. If object X is gone and Y now lies
        // at the same address, the lookup hits X's entry, but its guarded pointer no longer gives
        // that address, so Y gets a model of its own.
        if (found->second.object.get() == object)
            return found->second.model.get();
        // The model of a gone object that lay at this address.
        dropModel(found);
    }
    IMetaObjectModel* model = createModel(session_, *object);
    // Nothing is cached on failure, so a later call tries again.
    if (!model)
        return nullptr;
    models_.insert_or_assign(object, ModelEntry{object, RCPtr<IMetaObjectModel>(model)});
    return model;
}

void ModelManager::dropModel(ModelMap::iterator entry)
{
    // The local reference keeps the model alive until the announcement is over. The entry is
    // erased first, so a receiver that asks the manager no longer finds it.
    RCPtr<IMetaObjectModel> model = std::move(entry->second.model);
    models_.erase(entry);
    modelRemoved(model.get());
}

void ModelManager::dropModelsOfGoneObjects()
{
    // Collected first and announced after the loop: a receiver of modelRemoved may call back into
    // the manager and change models_, which would upset the iteration.
    std::vector<RCPtr<IMetaObjectModel>> gone;
    for (auto it = models_.begin(); it != models_.end();) {
        if (it->second.object.isValid()) {
            ++it;
            continue;
        }
        gone.push_back(std::move(it->second.model));
        it = models_.erase(it);
    }
    for (const RCPtr<IMetaObjectModel>& model : gone)
        modelRemoved(model.get());
}

IMetaObjectModel* ModelManager::modelForId(const ModelIdentity& identity)
{
    // Equal identities give equal keys and so share one placeholder. Nothing is looked up in the
    // session here, so the identity may name an object that does not exist.
    const String key = identityKey(identity);
    const auto found = placeholders_.find(key);
    if (found != placeholders_.end())
        return found->second.get();
    auto* placeholder = new MetaObjectModelPlaceholder(identity, &session_);
    placeholders_.emplace(key, RCPtr<IMetaObjectModel>(placeholder));
    return placeholder;
}

// ---- User objects ----

IMetaObjectModel* ModelManager::findUserModel(const String& name, const std::type_info& type)
{
    const String kind = kindName(type);
    if (kind.empty())
        return nullptr;
    // The loop below dereferences the raw addresses used as keys, so entries of gone objects must
    // be out of the map first.
    dropModelsOfGoneObjects();
    for (const auto& [object, entry] : models_)
        if (object->name() == name && typeid(*object) == type)
            return entry.model.get();
    std::unique_ptr<vellora::MetaObject> created(createObject(kind, session_));
    if (!created)
        return nullptr;
    // Named as asked, so that the next request finds it instead of making
    // another one.
    created->setName(name);
    // Without its data model the object is of no use to the caller, and
    // must not stay behind in the user objects either.
    IMetaObjectModel* model = createModel(session_, *created);
    // Returning here destroys the new object through its unique_ptr; neither the cache nor the
    // user objects have seen it yet.
    if (!model)
        return nullptr;
    vellora::MetaObject* object = created.get();
    // Entered before the object is registered, because registerUserObject announces it: a receiver
    // that calls modelFor then gets this model and does not cause a second one to be made.
    models_.insert_or_assign(object, ModelEntry{object, RCPtr<IMetaObjectModel>(model)});
    registerUserObject(std::move(created));
    return model;
}

void ModelManager::addUserObject(std::unique_ptr<vellora::MetaObject> object)
{
    if (!object)
        return;
    // Unlike in findUserModel, an object for which no model can be made is still kept.
    if (IMetaObjectModel* model = createModel(session_, *object))
        models_.insert_or_assign(object.get(),
                                 ModelEntry{object.get(), RCPtr<IMetaObjectModel>(model)});
    registerUserObject(std::move(object));
}

void ModelManager::registerUserObject(std::unique_ptr<vellora::MetaObject> object)
{
    if (!object)
        return;
    // The steps run from ownership to the list row, the view signals and the name connection, with
    // userObjectAdded last, so that its receivers find the object fully in place. The raw pointer
    // is taken first because the move empties the unique_ptr.
    vellora::MetaObject* raw = object.get();
    userObjects_.push_back(std::move(object));
    MetaObjectListModel& user = *userModel_;
    user.editObjects().push_back(raw);
    const ModelIndex row = user.rowOf(raw);
    // An object without a valid row gets no row signal; the reset below still tells the views.
    if (row.isValid())
        user.emitRowsInserted(ModelIndex::root(), row.row(), row.row());
    user.emitReset();
    connectNameChange(raw);
    userObjectAdded(raw);
}

void ModelManager::connectNameChange(vellora::MetaObject* object)
{
    // A function object tells of its changes (a new name among them), a
    // user log map of its renames; the "User" list shows them. Connected
    // once however often it is asked.
    MetaObjectListModel* user = userModel_.get();
    if (!user)
        return;
    if (auto* function = dynamic_cast<FxObject*>(object)) {
        // adoptLoadedObjects calls this again for objects that were already held. Without the
        // disconnect, each load would add another connection and one rename would reset the list
        // several times.
        function->changed.disconnect(user);
        function->changed.connect(user, [user] { user->emitReset(); });
    } else if (auto* logMap = dynamic_cast<UserLogMap*>(object)) {
        logMap->nameChanged.disconnect(user);
        logMap->nameChanged.connect(user, [user] { user->emitReset(); });
    }
}

void ModelManager::removeUserModel(IMetaObjectModel* model)
{
    vellora::MetaObject* object = model ? model->getObject() : nullptr;
    if (object)
        removeUserObject(object);
}

void ModelManager::removeUserObject(vellora::MetaObject* object)
{
    const auto found = models_.find(object);
    if (!object || found == models_.end())
        return;
    // This reference keeps the model alive while modelRemoved runs. Unlike in dropModel, the entry
    // is still in the map during the announcement.
    RCPtr<IMetaObjectModel> model = found->second.model;
    modelRemoved(model.get());
    // Erased by key and not through the iterator, which a receiver of modelRemoved could have made
    // invalid by changing the map.
    models_.erase(object);
    // Released before the object is destroyed below, so the manager does not hold a model of a
    // dead object.
    model.reset();
    unregisterUserObject(object);
}

void ModelManager::unregisterUserObject(vellora::MetaObject* object)
{
    const auto owned = std::find_if(userObjects_.begin(), userObjects_.end(),
                                    [object](const auto& held) { return held.get() == object; });
    // An object the manager does not own, such as a definition item, ends here: it has lost its
    // cached model but is not destroyed.
    if (owned == userObjects_.end())
        return;
    MetaObjectListModel& user = *userModel_;
    bool removed = false;
    // The list may hold the object more than once, so the index is searched anew after each
    // removal. The row is read before the erase, since the object can no longer be located by it
    // afterwards.
    for (int index = user.indexOf(object); index >= 0; index = user.indexOf(object)) {
        const ModelIndex row = user.rowOf(object);
        user.editObjects().erase(user.editObjects().begin() + index);
        if (row.isValid())
            user.emitRowsRemoved(ModelIndex::root(), row.row(), row.row());
        removed = true;
    }
    if (removed)
        user.emitReset();
    // Ownership moves to a local, so that receivers of userObjectRemoved find the object gone from
    // the manager but can still read it. It is destroyed when the function returns.
    std::unique_ptr<vellora::MetaObject> dying = std::move(*owned);
    userObjects_.erase(owned);
    userObjectRemoved(object);
}

void ModelManager::userObjects(std::vector<vellora::MetaObject*>& out) const
{
    // Replaces the caller's vector. The pointers are borrowed; the objects stay owned by the
    // manager.
    out = userModel_->objects();
}

IMetaObjectModel*
ModelManager::findUserObject(const std::type_info& type,
                             const std::function<bool(vellora::MetaObject&)>& match) const
{
    // Searches the cached models, so an object without a model is not found. Being const, it skips
    // entries of gone objects through the guarded pointer where findUserModel drops them, and it
    // never creates anything.
    for (const auto& [address, entry] : models_) {
        vellora::MetaObject* object = entry.object.get();
        if (object && typeid(*object) == type && match(*object))
            return entry.model.get();
    }
    return nullptr;
}

IMetaObjectModel* ModelManager::findUserObjectByName(const String& name,
                                                     const std::type_info& type) const
{
    if (name.empty())
        return nullptr;
    return findUserObject(type, [&](vellora::MetaObject& object) { return object.name() == name; });
}

IMetaObjectModel* ModelManager::findUserObjectById(const String& id,
                                                   const std::type_info& type) const
{
    // An empty id would match the first object of the type that has no identifier text, so it
    // finds nothing.
    if (id.empty())
        return nullptr;
    return findUserObject(type, [&](vellora::MetaObject& object) {
        return object.text(vellora::MetaObject::TextKind::ClassText) == id;
    });
}

vellora::MetaObject* ModelManager::findObject(const String& name, const String& className) const
{
    vellora::Vdf* vdf = session_.vdf();
    if (!vdf)
        return nullptr;
    vellora::MetaObject* found = nullptr;
    // The visit goes on after a hit; the test on found keeps the first match. Definition items are
    // searched before user objects, so one of them wins over a user object with the same name and
    // class.
    vdf->forEachItem([&](vellora::VdfItem& item) {
        if (!found && item.name() == name && classNameText(item) == className)
            found = &item;
    });
    if (found)
        return found;
    for (const auto& object : userObjects_)
        if (object->name() == name && classNameText(*object) == className)
            return object.get();
    return nullptr;
}

ModelKindCallbacks
ModelManager::userObjectKind(const std::type_info& type,
                             std::function<vellora::MetaObject*(ISession&)> create,
                             std::function<void(Archive&, vellora::MetaObject&)> write)
{
    // The callbacks outlive this call, so they keep a pointer and not the reference parameter.
    // type_info objects last until the program ends.
    const std::type_info* kind = &type;
    ModelKindCallbacks callbacks;
    callbacks.findByName = [kind](ISession& session, const String& name) -> vellora::MetaObject* {
        // The manager is taken from the session passed to the call, because the registry serves
        // the whole process and must not be tied to one manager.
        ModelManager* manager = session.modelManager();
        IMetaObjectModel* model = manager ? manager->findUserObjectByName(name, *kind) : nullptr;
        return model ? model->getObject() : nullptr;
    };
    callbacks.findByUuid = [kind](ISession& session, const String& uuid) -> vellora::MetaObject* {
        ModelManager* manager = session.modelManager();
        IMetaObjectModel* model = manager ? manager->findUserObjectById(uuid, *kind) : nullptr;
        return model ? model->getObject() : nullptr;
    };
    // Two objects of the kind are the same thing when they write alike
    // (without a writer: the same name and identifier).
    callbacks.equivalent = [kind, write](vellora::MetaObject& a, vellora::MetaObject& b) {
        // Both must be exactly of this kind before write may be called, since a writer can cast
        // its argument without checking.
        if (typeid(a) != *kind || typeid(b) != *kind)
            return false;
        if (!write)
            return a.name() == b.name() && a.text(vellora::MetaObject::TextKind::ClassText) ==
                                               b.text(vellora::MetaObject::TextKind::ClassText);
        auto written = [&write](vellora::MetaObject& object) {
            // Both texts are made in memory under the same element name, so any difference comes
            // from the objects. A name that the writer includes counts too: two objects with equal
            // contents but different names are then not equivalent.
            ArchiveXml archive(ArchiveWrite);
            {
                ArchiveElement element(L"item", archive);
                write(archive, object);
            }
            String text;
            archive.writeToString(text, false);
            return text;
        };
        return written(a) == written(b);
    };
    callbacks.create = std::move(create);
    // Moved only now, after the equivalent callback has captured its own copy; moving it earlier
    // would leave that copy empty and change how objects are compared.
    callbacks.write = std::move(write);
    return callbacks;
}

void ModelManager::registerUserObjectKind(const std::type_info& type, const String& name,
                                          std::function<vellora::MetaObject*(ISession&)> create,
                                          std::function<void(Archive&, vellora::MetaObject&)> write)
{
    ModelKindRegistry::instance().registerKind(
        type, name, userObjectKind(type, std::move(create), std::move(write)));
}

// ---- Shared lists ----

template <class T>
VdfObjectModel<T>* ModelManager::sharedModel()
{
    const std::type_index kind(typeid(T));
    const auto found = sharedModels_.find(kind);
    // The map is keyed by T, and lists enter it below under the T they were built for, which is
    // what makes the downcast valid.
    if (found != sharedModels_.end())
        return static_cast<VdfObjectModel<T>*>(found->second.get());
    vellora::Vdf* vdf = session_.vdf();
    // Without a definition nothing is cached, so a request made after one is loaded builds the
    // list.
    if (!vdf)
        return nullptr;
    auto* list = new VdfObjectModel<T>(vdf);
    sharedModels_.emplace(kind, RCPtr<AbstractVdfObjectModel>(list));
    return list;
}

std::vector<AbstractMetaObjectListModel*> ModelManager::adjustableObjectLists()
{
    std::vector<AbstractMetaObjectListModel*> lists;
    // Modifiers come first, and only when there are some. Parameters and options are listed even
    // when empty, but are left out without a definition, when their getters give null.
    if (ModifierParameterModel* modifiers = modifierModel(); modifiers && modifiers->objectCount() > 0)
        lists.push_back(modifiers);
    if (auto* parameters = parameterModel())
        lists.push_back(parameters);
    if (auto* options = optionModel())
        lists.push_back(options);
    return lists;
}

VdfObjectModel<vellora::Parameter>* ModelManager::parameterModel()
{
    return sharedModel<vellora::Parameter>();
}
VdfObjectModel<vellora::Option>* ModelManager::optionModel()
{
    return sharedModel<vellora::Option>();
}
VdfObjectModel<vellora::Table>* ModelManager::tableModel()
{
    return sharedModel<vellora::Table>();
}
VdfObjectModel<vellora::Map>* ModelManager::mapModel()
{
    return sharedModel<vellora::Map>();
}
VdfObjectModel<vellora::ParameterTable>* ModelManager::parameterTableModel()
{
    return sharedModel<vellora::ParameterTable>();
}
VdfObjectModel<vellora::LogMap>* ModelManager::logMapModel()
{
    return sharedModel<vellora::LogMap>();
}
VdfObjectModel<vellora::LogMapTarget>* ModelManager::logMapTargetModel()
{
    return sharedModel<vellora::LogMapTarget>();
}
VdfObjectModel<vellora::UserScalar>* ModelManager::userScalarModel()
{
    return sharedModel<vellora::UserScalar>();
}

void ModelManager::onDefinitionChanged()
{
    // The next request builds each list anew from the current definition. User objects and
    // placeholders stay; cached models go only if their objects are gone.
    sharedModels_.clear();
    dropModelsOfGoneObjects();
    modifierModel_->setDefinition(session_.vdf());
}

// ---- Archive ----

void ModelManager::serialize(Archive& archive)
{
    // saveModelSettings dereferences the addresses used as keys in models_, so entries of gone
    // objects have to be removed first.
    dropModelsOfGoneObjects();
    {
        // This part must come before the settings: loadModelSettings looks objects up by name and
        // class, and user objects have to exist by then to receive theirs. The inner block closes
        // the element before the next one opens.
        ArchiveElement objects(L"objects", archive);
        if (objects || archive.binary()) {
            if (archive.loading())
                loadUserObjects(archive);
            else
                saveUserObjects(archive);
        }
    }
    ArchiveElement element(L"model_specific", archive);
    if (!element)
        return;
    if (archive.loading())
        loadModelSettings(archive);
    else
        saveModelSettings(archive);
}

void ModelManager::saveModelSettings(Archive& archive)
{
    // The baseline: a model whose text equals it has nothing to save and gets no entry.
    const String empty = modelSettingsText(nullptr);
    // An "object" with a "model" inside is kept open until a model writes
    // into it; the last one stays empty.
    archive.beginElement(L"object");
    archive.beginElement(L"model");
    for (const auto& [object, entry] : models_) {
        IMetaObjectModel* model = entry.model.get();
        if (modelSettingsText(model) == empty)
            continue;
        model->serialize(archive);
        archive.endElement();
        // Name and type follow the "model" element here, while loadModelSettings asks for them
        // before it. Reading therefore depends on children being found by name and not by
        // position.
        String name = object->name();
        String type = classNameText(*object);
        transferElement(archive, L"name", name);
        transferElement(archive, L"type", type);
        archive.endElement();
        // Opens the pair for the next model in advance. With three models of which one has
        // settings, the archive gets one full "object" and one empty one.
        archive.beginElement(L"object");
        archive.beginElement(L"model");
    }
    // Closes the pair still open, "model" first and then "object".
    archive.endElement();
    archive.endElement();
}

void ModelManager::loadModelSettings(Archive& archive)
{
    for (ArchiveElementIterator it(L"object", archive); it.next();) {
        String name;
        String type;
        transferElement(archive, L"name", name);
        transferElement(archive, L"type", type);
        // Skips the empty entry that saveModelSettings leaves at the end, along with others that
        // cannot be looked up.
        if (name.empty() || type.empty())
            continue;
        // Makes the model if the object has none yet. An entry whose object is not in the session
        // gives null and is passed over, so its settings are not applied.
        IMetaObjectModel* model = modelFor(findObject(name, type));
        if (!model)
            continue;
        ArchiveElement settings(L"model", archive);
        if (settings)
            model->serialize(archive);
    }
}

// ---- User objects in the archive ----

void ModelManager::saveUserObjects(Archive& archive)
{
    auto writeOne = [&archive](vellora::MetaObject& object) {
        String kind = kindNameOf(&object);
        const ModelKindCallbacks* callbacks =
            kind.empty() ? nullptr : ModelKindRegistry::instance().callbacks(kind);
        if (!callbacks)
            throw ArchiveException(String(translate("Unrecognized type when writing, '%1'"))
                                       .arg(typeid(object).name()));
        // The kind goes ahead of the object's fields, because loadUserObjects needs it to choose
        // the callbacks that create the object and read the rest.
        if (archive.binary())
            transfer(archive, kind);
        else
            transferElement(archive, L"class", kind);
        if (callbacks->write)
            callbacks->write(archive, object);
    };
    if (archive.binary()) {
        std::uint32_t count = std::uint32_t(userObjects_.size());
        // The binary form has no item elements to iterate over, so the reader depends on this
        // count coming first.
        transfer(archive, count);
        for (const auto& object : userObjects_)
            writeOne(*object);
        return;
    }
    if (!userObjects_.empty()) {
        std::uint32_t length = std::uint32_t(userObjects_.size());
        transferAttribute(archive, L"length", length);
    }
    for (const auto& object : userObjects_) {
        ArchiveElement item(L"item", archive);
        if (item)
            writeOne(*object);
    }
}

void ModelManager::loadUserObjects(Archive& archive)
{
    // Everything is read into this local vector first. If a read throws halfway, the objects read
    // so far are freed and the manager's own objects and lists are unchanged.
    std::vector<std::unique_ptr<vellora::MetaObject>> loaded;
    // One item: its kind, then the fields that kind reads. A kind the
    // registry does not know (or cannot make) gives no object; a read that
    // fails drops the partly read object and is passed on.
    auto readOne = [&](const String& kind) {
        const ModelKindCallbacks* callbacks =
            kind.empty() ? nullptr : ModelKindRegistry::instance().callbacks(kind);
        if (!callbacks || !callbacks->create)
            return;
        std::unique_ptr<vellora::MetaObject> object(callbacks->create(session_));
        if (!object)
            return;
        // The archive is loading, so this same callback reads the fields. A kind without one keeps
        // the object as create made it.
        if (callbacks->write)
            callbacks->write(archive, *object);
        loaded.push_back(std::move(object));
    };
    if (archive.binary()) {
        std::uint32_t count = 0;
        transfer(archive, count);
        // The count comes from the archive, so it is checked against the limit before it drives
        // the loop.
        if (count > archive.itemLimit())
            throw ArchiveReadFailException();
        for (std::uint32_t i = 0; i < count; ++i) {
            String kind;
            transfer(archive, kind);
            readOne(kind);
        }
    } else {
        for (ArchiveElementIterator it(L"item", archive); it.next();) {
            String kind;
            transferElement(archive, L"class", kind);
            readOne(kind);
        }
    }
    adoptLoadedObjects(std::move(loaded), archive);
}

void ModelManager::adoptLoadedObjects(std::vector<std::unique_ptr<vellora::MetaObject>> loaded,
                                      Archive& archive)
{
    // Each object, held or loaded, in order, against every later loaded one:
    // only objects just read are ever dropped.
    std::vector<vellora::MetaObject*> order;
    for (const auto& held : userObjects_)
        order.push_back(held.get());
    // Marks the border in order: indexes below it are objects already held, and those from it on
    // are loaded ones, with loaded[i] at heldCount + i.
    const std::size_t heldCount = order.size();
    for (const auto& object : loaded)
        order.push_back(object.get());
    std::vector<bool> dropped(order.size(), false);
    for (std::size_t a = 0; a < order.size(); ++a) {
        if (dropped[a])
            continue;
        vellora::MetaObject& first = *order[a];
        const String kind = kindNameOf(&first);
        const ModelKindCallbacks* callbacks =
            kind.empty() ? nullptr : ModelKindRegistry::instance().callbacks(kind);
        // Starting no lower than heldCount keeps held objects from being compared with each other.
        // With 2 held and 3 loaded, a = 0 starts at b = 2 and a = 3 at b = 4, so b is always a
        // loaded object and the held or earlier one survives.
        for (std::size_t b = std::max(a + 1, heldCount); b < order.size(); ++b) {
            if (dropped[b])
                continue;
            vellora::MetaObject& second = *order[b];
            if (typeid(first) != typeid(second))
                continue;
            if (callbacks && callbacks->equivalent && callbacks->equivalent(first, second)) {
                dropped[b] = true;
                continue;
            }
            // Same name and class but different contents: both are kept and the user is told.
            // Equivalent objects have already been dropped above without a report.
            if (first.name() == second.name() && classNameText(first) == classNameText(second))
                archive.report(String(translate("Duplicated %0, \"%1\" has multiple (different) "
                                                "definitions.  Use \"View | User Objects | Manage "
                                                "User Objects...\" to resolve."))
                                   .arg(classNameText(first))
                                   .arg(first.name()));
        }
    }
    std::vector<vellora::MetaObject*> added;
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        // With 2 held objects, loaded[1] answers to dropped[3].
        if (dropped[heldCount + i])
            continue;
        // Noted before the move empties the unique_ptr; the raw pointer stays valid because the
        // object itself does not move.
        added.push_back(loaded[i].get());
        userObjects_.push_back(std::move(loaded[i]));
    }
    loaded.clear(); // the dropped ones go

    MetaObjectListModel& user = *userModel_;
    std::vector<vellora::MetaObject*>& rows = user.editObjects();
    // The rows are rebuilt from userObjects_ and not appended to, so the list matches what is
    // owned. The old range is announced as removed before the new one is filled in, which keeps
    // the row signals consistent with the contents.
    if (!rows.empty()) {
        const int last = int(rows.size()) - 1;
        rows.clear();
        user.emitRowsRemoved(ModelIndex::root(), 0, last);
    }
    for (const auto& object : userObjects_)
        rows.push_back(object.get());
    if (!rows.empty())
        user.emitRowsInserted(ModelIndex::root(), 0, int(rows.size()) - 1);
    user.emitReset();
    for (const auto& object : userObjects_) {
        // findUserObject searches the cached models, so loaded objects need one now to be found by
        // name or identifier. Objects that already have a model keep it.
        modelFor(object.get());
        connectNameChange(object.get());
    }
    // Announced last and for newly adopted objects only, when rows, models and name connections
    // are all in place.
    for (vellora::MetaObject* object : added)
        userObjectAdded(object);
}

} // namespace korr
