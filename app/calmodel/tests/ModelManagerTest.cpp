/*
 * Runs ModelManager against a real Vdf with two maps and a parameter, with FakeModel in place of
 * the application's models. The fixture installs the model creator hook, points the session at the
 * definition and then builds the manager. makeManager() lets a test start over with a fresh
 * manager on the same session. Checks go through lookups, through the manager's signals and
 * through save() and load(), which pass the manager's state through XML text under a "models_ex"
 * root. Several tests destroy a definition, an object or a model midway and use GuardedPtr to see
 * what is still alive.
 */
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/FxObject.h"
#include "app/calmodel/IModelView.h"
#include "app/calmodel/MetaObjectListModel.h"
#include "app/calmodel/MetaObjectModelPlaceholder.h"
#include "app/calmodel/ModelIdentity.h"
#include "app/calmodel/ModelKindRegistry.h"
#include "app/calmodel/ModifierParameterModel.h"
#include "app/calmodel/SessionArchiveScope.h"
#include "app/calmodel/tests/CalModelTestSession.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"
#include "ecu/transactions/Ecu.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace korr::calmodel_test::manager {

using vellora::MetaObject;

// A user object kind of its own, registered through the manager.
class ManagedObject : public TestUserObject
{
public:
    using TestUserObject::TestUserObject;
    // The copy is made as a ManagedObject, so its typeid still matches the kind registered in
    // SetUpTestSuite().
    std::unique_ptr<MetaObject> clone() const override
    {
        return std::make_unique<ManagedObject>(*this);
    }
};

// A model over an object with one setting of its own, "zoom", archived only
// when set. Everything else answers as the placeholder does.
class FakeModel : public MetaObjectModelPlaceholder
{
public:
    FakeModel(ISession& session, MetaObject& object)
        : MetaObjectModelPlaceholder(ModelIdentity(), &session), object_(&object)
    {}
    MetaObject* getObject() const override { return object_.get(); }
    // While writing, a zoom of 0 leaves no trace in the archive, which is how the manager comes to
    // omit this model from the saved text. While loading, the transfer is tried whatever zoom
    // holds at that moment, since the current value says nothing about what was stored.
    void serialize(Archive& archive) override
    {
        if (archive.loading() || zoom != 0)
            transferAttribute(archive, L"zoom", zoom);
    }
    int zoom = 0;

private:
    // Guarded, because a definition can be destroyed while models of its objects are still in the
    // manager.
    GuardedPtr<MetaObject> object_;
};

// The search resumes one character after the start of a hit, so overlapping hits count too: "aa"
// is found twice in "aaa".
int occurrences(const String& text, const char* part)
{
    const std::wstring whole = text.toStdWString();
    const std::wstring wanted = String(part).toStdWString();
    int count = 0;
    for (auto at = whole.find(wanted); at != std::wstring::npos; at = whole.find(wanted, at + 1))
        ++count;
    return count;
}

// Gives null both for a null model and for a model of another class. Tests that dereference the
// result directly rely on the fixture's hook having made the model.
FakeModel* fake(IMetaObjectModel* model)
{
    return dynamic_cast<FakeModel*>(model);
}

class ModelManagerTest : public ::testing::Test
{
protected:
    // The registration goes through a static member and needs no manager, so once per suite is
    // enough. The factory receives the session but no name: findUserModel() has to name the object
    // after the factory has made it.
    static void SetUpTestSuite()
    {
        ModelManager::registerUserObjectKind(
            typeid(ManagedObject), "ManagedObject",
            [](ISession&) -> MetaObject* { return new ManagedObject("", ""); }, {});
    }

    // The hook is in place before the manager exists, so a model requested for an object is a
    // FakeModel unless a test puts another hook on top.
    void SetUp() override
    {
        creator_.emplace([](ISession& session, MetaObject& object) -> IMetaObjectModel* {
            return new FakeModel(session, object);
        });
        fuel = vdf.createMap();
        fuel->setName("Fuel");
        spark = vdf.createMap();
        spark->setName("Spark");
        rpm = vdf.createParameter();
        rpm->setName("RPM");
        session.definition = &vdf;
        makeManager();
    }
    // The manager goes first, while the hook, the session and the definition it worked with are
    // still there.
    void TearDown() override
    {
        manager.reset();
        creator_.reset();
    }

    // Resets before constructing, because a plain assignment would build the new manager while the
    // old one still lives on the same session. User objects and models taken from the earlier
    // manager must not be used afterwards, whereas fuel, spark and rpm belong to vdf and stay
    // good.
    void makeManager()
    {
        manager.reset();
        manager = std::make_unique<ModelManager>(session);
        session.manager = manager.get();
    }

    // The manager takes ownership. The returned pointer is borrowed and is good until the object
    // is removed or the manager is replaced.
    ManagedObject* addManaged(const char* name, const char* uuid)
    {
        auto object = std::make_unique<ManagedObject>(name, uuid);
        ManagedObject* raw = object.get();
        manager->addUserObject(std::move(object));
        return raw;
    }

    // The inner block closes the root element before the text is taken; otherwise the document
    // would be written with "models_ex" still open.
    String save()
    {
        ArchiveXml archive(ArchiveWrite);
        {
            ArchiveElement root(L"models_ex", archive);
            manager->serialize(archive);
        }
        String text;
        archive.writeToString(text, false);
        return text;
    }

    // Returns void because ASSERT_TRUE needs it. A failed assertion leaves this function but not
    // the calling test. The session scope has to stay alive across serialize(), since entries name
    // objects that are looked up in the session.
    void load(const String& text)
    {
        ArchiveXml archive(ArchiveRead);
        archive.readFromString(text);
        SessionArchiveScope scope(archive, &session);
        ArchiveElement root(L"models_ex", archive);
        ASSERT_TRUE(root.entered());
        manager->serialize(archive);
    }

    // Declared first and so destroyed last: the session and the manager refer to this definition.
    vellora::Vdf vdf;
    // Borrowed from vdf, which owns what createMap() and createParameter() return.
    vellora::Map* fuel = nullptr;
    vellora::Map* spark = nullptr;
    vellora::Parameter* rpm = nullptr;
    TestSession session;
    std::unique_ptr<ModelManager> manager;

private:
    // Optional, so that SetUp() and TearDown() decide when the hook starts and ends, not the
    // fixture's own lifetime.
    std::optional<ModelCreatorHook::Scope> creator_;
};

TEST_F(ModelManagerTest, OneModelPerObject)
{
    IMetaObjectModel* model = manager->modelFor(fuel);
    ASSERT_NE(fake(model), nullptr);
    EXPECT_EQ(model->getObject(), fuel);
    EXPECT_EQ(manager->modelFor(fuel), model);
    EXPECT_NE(manager->modelFor(spark), model);
    EXPECT_EQ(manager->modelFor(nullptr), nullptr);

    // With a null creator no new model can be made. rpm has not been asked for yet and gets null,
    // while fuel is answered with the model made earlier. The scope ends with the test body,
    // before TearDown() drops the outer hook.
    const ModelCreatorHook::Scope none(nullptr);
    EXPECT_EQ(manager->modelFor(rpm), nullptr);
    EXPECT_EQ(manager->modelFor(fuel), model); // kept
}

TEST_F(ModelManagerTest, PlaceholdersByIdentity)
{
    // The identity counts as a whole: equal parts give back the same placeholder, while "Table" in
    // place of "Map" gives a different one under the same name.
    IMetaObjectModel* gone = manager->modelForId({"Boost", "Map", ""});
    EXPECT_EQ(manager->modelForId({"Boost", "Map", ""}), gone);
    EXPECT_NE(manager->modelForId({"Boost", "Table", ""}), gone);
    EXPECT_EQ(gone->getModelID(), (ModelIdentity{"Boost", "Map", ""}));
    EXPECT_EQ(gone->getTitle(), "Boost Map");
    EXPECT_EQ(manager->modelForId({"Boost", "", ""})->getTitle(), "Boost");
    EXPECT_EQ(gone->getObject(), nullptr);
    EXPECT_EQ(gone->rowCount(), 0);
    EXPECT_EQ(gone->columnCount(), 0);
    EXPECT_EQ(gone->getSession(), &session);
    // A placeholder has no rows or columns, so index (0, 0) names no cell and the write has to be
    // refused.
    EXPECT_FALSE(gone->setRaw(vellora::Var(), gone->makeIndex(0, 0), 2));

    struct View : IModelView
    {
        void setObjectAvailable(bool) override {}
        void closeView() override {}
    } first, second;
    gone->attachView(&first);
    gone->attachView(&second);
    // Attaching a view twice must not list it twice. After first, second, first, a single detach
    // of first has to leave second alone in the list.
    gone->attachView(&first);
    gone->detachView(&first);
    EXPECT_EQ(gone->getViews(), std::vector<IModelView*>{&second});
    // Comparing addresses shows that the corrections are kept in the model and are not built anew
    // for each call.
    EXPECT_EQ(&gone->getLogMapCorrections(), &gone->getLogMapCorrections());
}

TEST_F(ModelManagerTest, SharedListsNeedADefinition)
{
    // The manager is built while the session has no definition. The lists are made on request, so
    // setting the definition later is enough for the next mapModel() call, without another
    // manager.
    session.definition = nullptr;
    makeManager();
    EXPECT_EQ(manager->mapModel(), nullptr);
    session.definition = &vdf;
    VdfObjectModel<vellora::Map>* maps = manager->mapModel();
    ASSERT_NE(maps, nullptr); // nothing was kept from the first request
    EXPECT_EQ(maps->definition(), &vdf);
    EXPECT_EQ(maps->objectCount(), 2);
    EXPECT_EQ(manager->mapModel(), maps);
    EXPECT_EQ(manager->tableModel()->objectCount(), 0);
    // Row 1 is the first parameter, because row 0 is the none row. objectCount() leaves that row
    // out.
    EXPECT_EQ(manager->parameterModel()->objectForRow(manager->parameterModel()->index(1, 0)), rpm);

    // Local to the test body, so it is destroyed before TearDown() drops the manager. The lists
    // have to cope with losing their definition.
    vellora::Vdf next;
    next.createMap()->setName("Idle");
    session.definition = &next;
    EXPECT_EQ(manager->mapModel(), maps); // kept until the definition change is announced
    // The test does not touch maps after this call, since the manager may give up the old list
    // here; fresh is asked for anew.
    manager->onDefinitionChanged();
    VdfObjectModel<vellora::Map>* fresh = manager->mapModel();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->definition(), &next);
    EXPECT_EQ(fresh->objectCount(), 1);
}

TEST_F(ModelManagerTest, TheEcusNewDefinitionRenewsTheLists)
{
    vellora::Ecu ecu(nullptr);
    ecu.setDefinition(&vdf);
    // The holder is set before makeManager(), so that the new manager finds the ECU. From then on
    // ecu.setDefinition() by itself renews the lists, and the test does not call
    // onDefinitionChanged().
    session.holder = &ecu;
    makeManager();
    VdfObjectModel<vellora::Map>* maps = manager->mapModel();
    IMetaObjectModel* model = manager->modelFor(fuel);
    ASSERT_EQ(maps->objectCount(), 2);

    ModifierParameterModel* modifiers = manager->modifierModel();
    EXPECT_EQ(modifiers->title(), "Modifiers");
    EXPECT_EQ(modifiers->objectCount(), 0);

    vellora::Vdf next;
    vellora::Parameter* plain = next.createParameter();
    plain->setName("MAP");
    vellora::Parameter* trim = next.createParameter();
    trim->setName("Trim");
    // The modifier map is what puts a parameter into the modifier list. "MAP" has none and is left
    // out, so Trim stands at position 0, which is row 1 below the none row.
    trim->setModifierMap(2);
    // Switched before the ECU's own change, so that whatever the manager reads from the session in
    // response is already the new definition.
    session.definition = &next;
    ecu.setDefinition(&next);
    VdfObjectModel<vellora::Map>* fresh = manager->mapModel();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->definition(), &next);
    EXPECT_EQ(manager->modelFor(fuel), model); // models stay
    // Unlike the map list, which is requested again above, the modifier list is checked to be the
    // same object, refilled in place: its count goes from 0 to 1.
    EXPECT_EQ(manager->modifierModel(), modifiers);
    EXPECT_EQ(modifiers->objectCount(), 1);
    EXPECT_EQ(modifiers->findByName("Trim"), trim);
    EXPECT_EQ(modifiers->indexOf(plain), -1);
    EXPECT_EQ(modifiers->objectForRow(modifiers->index(1, 0)), trim);
    // ecu is local and dies before TearDown() runs, so the manager has to go now, and the session
    // must not keep the address.
    manager.reset();
    session.holder = nullptr;
}

TEST_F(ModelManagerTest, UserObjectsAreListedAndFound)
{
    MetaObjectListModel* user = manager->userModel();
    EXPECT_EQ(user->title(), "User");
    std::vector<MetaObject*> added;
    manager->userObjectAdded.connect([&](MetaObject* object) { added.push_back(object); });
    int inserted = 0;
    // Both ends of the announced range are inclusive, hence the + 1. Comparing last with
    // rowCount() - 1 inside the handler shows that the list already counts the new row when it
    // announces it: for A, last is 1 and rowCount() is 2.
    user->rowsInserted.connect([&](const ModelIndex&, int first, int last) {
        inserted += last - first + 1;
        EXPECT_EQ(last, user->rowCount() - 1);
    });

    ManagedObject* a = addManaged("A", "{a}");
    ManagedObject* b = addManaged("B", "{b}");
    EXPECT_EQ(added, (std::vector<MetaObject*>{a, b}));
    EXPECT_EQ(inserted, 2);
    // Starts with a foreign entry to show that userObjects() replaces the contents of the vector
    // and does not append to them.
    std::vector<MetaObject*> listed{rpm};
    manager->userObjects(listed);
    EXPECT_EQ(listed, (std::vector<MetaObject*>{a, b}));
    EXPECT_EQ(user->rowOf(b).row(), 2);

    EXPECT_EQ(manager->findUserObjectByName("B", typeid(ManagedObject))->getObject(), b);
    EXPECT_EQ(manager->findUserObjectById("{a}", typeid(ManagedObject))->getObject(), a);
    // The type has to match exactly. ManagedObject derives from TestUserObject, yet a request for
    // the base class does not find B.
    EXPECT_EQ(manager->findUserObjectByName("B", typeid(TestUserObject)), nullptr);
    EXPECT_EQ(manager->findUserObjectByName("", typeid(ManagedObject)), nullptr);
    EXPECT_EQ(manager->findUserObjectById("", typeid(ManagedObject)), nullptr);

    // The kind's lookups reach the user objects through the session.
    EXPECT_EQ(findObject(session, {"A", "ManagedObject", "{b}"}), b);
    // The identifier outranks the name: "{b}" with the name "A" gave b above. An identifier that
    // nothing has, "{zzz}", falls back to the name and gives a.
    EXPECT_EQ(findObject(session, {"A", "ManagedObject", "{zzz}"}), a);
    // One lookup serves user objects and objects of the definition alike. The type text has to fit
    // as well, so "Fuel" with an unknown type finds nothing.
    EXPECT_EQ(manager->findObject("B", b->text(MetaObject::TextKind::TypeName)), b);
    EXPECT_EQ(manager->findObject("Fuel", fuel->text(MetaObject::TextKind::TypeName)), fuel);
    EXPECT_EQ(manager->findObject("Fuel", "nothing"), nullptr);
}

TEST_F(ModelManagerTest, FindOrCreateUserModel)
{
    IMetaObjectModel* made = manager->findUserModel("Trim", typeid(ManagedObject));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getObject()->name(), "Trim");
    // The second request must find the object made by the first; making another would raise the
    // count below to 2.
    EXPECT_EQ(manager->findUserModel("Trim", typeid(ManagedObject)), made);
    EXPECT_EQ(manager->userModel()->objectCount(), 1);
    // An object named "Trim" exists, but it is of another type, and TestSession is not registered
    // as a kind, so none can be made either.
    EXPECT_EQ(manager->findUserModel("Trim", typeid(TestSession)), nullptr);
}

TEST_F(ModelManagerTest, AUserObjectWhoseModelCannotBeMadeIsNotKept)
{
    // This creator exists but fails, unlike the null creator in OneModelPerObject. It covers the
    // fixture's hook until the end of the test.
    const ModelCreatorHook::Scope none(
        [](ISession&, MetaObject&) -> IMetaObjectModel* { return nullptr; });
    std::vector<MetaObject*> added;
    manager->userObjectAdded.connect([&](MetaObject* object) { added.push_back(object); });
    // The object needed for "Trim" is of a registered kind and can be made; only its model cannot.
    // The checks that follow make sure that it shows up neither in the list nor in a signal nor in
    // a lookup.
    EXPECT_EQ(manager->findUserModel("Trim", typeid(ManagedObject)), nullptr);
    EXPECT_EQ(manager->userModel()->objectCount(), 0);
    EXPECT_TRUE(added.empty());
    EXPECT_EQ(manager->findObject("Trim", "ManagedObject"), nullptr);
}

TEST_F(ModelManagerTest, RemovingAUserObject)
{
    ManagedObject* a = addManaged("A", "{a}");
    ManagedObject* b = addManaged("B", "{b}");
    IMetaObjectModel* model = manager->modelFor(a);
    // The guards watch without owning, so the handlers can tell what still exists at the moment
    // each signal arrives.
    GuardedPtr<MetaObject> watchObject(a);
    GuardedPtr<IMetaObjectModel> watchModel(model);

    std::vector<String> order;
    // The expected order is: modelRemoved while the object is alive, then the model is destroyed,
    // then userObjectRemoved. Handlers of the second signal can therefore no longer reach the
    // model.
    manager->modelRemoved.connect([&](IMetaObjectModel* removed) {
        EXPECT_EQ(removed, model);
        EXPECT_TRUE(watchObject.isValid());
        order.push_back("model");
    });
    manager->userObjectRemoved.connect([&](MetaObject* removed) {
        EXPECT_EQ(removed, a);
        EXPECT_FALSE(watchModel.isValid()); // the model went first
        order.push_back("object");
    });
    int removedRows = 0;
    manager->userModel()->rowsRemoved.connect(
        [&](const ModelIndex&, int first, int last) { removedRows += last - first + 1; });

    // Removing the model of a user object takes the object with it, so both signals are expected
    // from this one call.
    manager->removeUserModel(model);
    EXPECT_EQ(order, (std::vector<String>{"model", "object"}));
    EXPECT_FALSE(watchObject.isValid());
    EXPECT_EQ(removedRows, 1);
    std::vector<MetaObject*> listed;
    manager->userObjects(listed);
    EXPECT_EQ(listed, std::vector<MetaObject*>{b});

    // a is a stale address by now, so the manager can do no more than compare it with the ones it
    // holds.
    manager->removeUserObject(a); // gone already: nothing
    // A placeholder stands for no object, so there is no user object to remove, and order keeps
    // its two entries.
    manager->removeUserModel(manager->modelForId({"X", "", ""}));
    EXPECT_EQ(order.size(), 2u);
}

TEST_F(ModelManagerTest, TheCatalogueNamesAreTheSameSignalAndLookUp)
{
    ManagedObject* a = addManaged("A", "{a}");
    GuardedPtr<MetaObject> watch(a);
    bool aliveWhenTold = false;
    // The name is read inside the handler because that is the last chance: the object is gone when
    // removeUserObject() returns.
    manager->objectRemoved.connect([&](MetaObject* removed) {
        EXPECT_EQ(removed, a);
        aliveWhenTold = watch.isValid() && removed->text(MetaObject::TextKind::Name) == String("A");
    });
    // Equal addresses mean one signal under two names, so a handler connected through either hears
    // the same announcements.
    EXPECT_EQ(&manager->objectRemoved, &manager->userObjectRemoved);
    EXPECT_EQ(manager->findOrCreateModel(String("A"), typeid(ManagedObject)),
              manager->findUserModel(String("A"), typeid(ManagedObject)));
    manager->removeUserObject(a);
    EXPECT_TRUE(aliveWhenTold);
    EXPECT_FALSE(watch.isValid());
}

TEST_F(ModelManagerTest, AChangedFunctionObjectRefreshesTheUserList)
{
    auto function = std::make_unique<FxObject>("Boost target");
    // Taken before the move, after which function is empty and the manager owns the object.
    FxObject* raw = function.get();
    manager->addUserObject(std::move(function));
    int resets = 0;
    // Connected after the object was added, so resets counts the rename alone.
    manager->userModel()->changed.connect([&] { ++resets; });
    // The rename is the change.
    raw->setName("Boost limit");
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(manager->userModel()->text(manager->userModel()->index(1, 0), DisplayRole),
              "Boost limit");
}

TEST_F(ModelManagerTest, ModelSettingsTravelByObjectName)
{
    // Without settings to keep: one "object" that names nothing.
    const String none = save();
    EXPECT_EQ(occurrences(none, "<object>"), 1) << none;
    EXPECT_EQ(none.Find("<name"), wxNOT_FOUND) << none;
    // Asking for a model enters it in the manager. Fuel and RPM thus have models with a zoom of 0,
    // and their absence from the text shows that models without settings are skipped.
    manager->modelFor(fuel);
    fake(manager->modelFor(spark))->zoom = 3;
    manager->modelFor(rpm);
    const String text = save();
    EXPECT_EQ(occurrences(text, "<object>"), 2) << text; // Spark's, then the empty one
    EXPECT_NE(text.Find("zoom=\"3\""), wxNOT_FOUND) << text;
    EXPECT_NE(text.Find("Spark"), wxNOT_FOUND) << text;
    EXPECT_EQ(text.Find("Fuel"), wxNOT_FOUND) << text; // no settings: not written
    EXPECT_EQ(text.Find("RPM"), wxNOT_FOUND) << text;

    // A fresh manager has no models, so a zoom of 3 after loading can only have come from the
    // text.
    makeManager();
    load(text);
    FakeModel* read = fake(manager->modelFor(spark));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->zoom, 3);

    // An entry whose object is gone is skipped.
    spark->setName("Spark old");
    // The map was renamed before loading, so the stored name "Spark" matches nothing. The model
    // requested afterwards is a new one whose zoom is still 0.
    makeManager();
    load(text);
    EXPECT_EQ(fake(manager->modelFor(spark))->zoom, 0);
}

} // namespace korr::calmodel_test::manager

namespace korr::calmodel_test::manager {

// Models of a definition's objects outlive that definition in the manager's
// map; once the objects are gone, the manager neither touches them nor hands
// their models out again.
TEST_F(ModelManagerTest, ModelsOfAGoneDefinitionAreDropped)
{
    // Held by pointer so that the test can destroy the definition while the manager still has
    // models of its objects.
    auto old = std::make_unique<vellora::Vdf>();
    vellora::Map* boost = old->createMap();
    boost->setName("Boost");
    session.definition = old.get();
    makeManager();
    // A setting that save() would write. Without it, "Boost" missing from the text below would
    // prove nothing about gone objects.
    fake(manager->modelFor(boost))->zoom = 2;
    IMetaObjectModel* kept = manager->modelFor(fuel);
    // A plain pointer could not tell later whether the model was destroyed.
    GuardedPtr<IMetaObjectModel> gone(manager->modelFor(boost));
    ManagedObject* a = addManaged("A", "{a}");
    // Some of these models may be dead by the time they are counted, so the test looks at the size
    // and does not dereference them.
    std::vector<IMetaObjectModel*> removed;
    manager->modelRemoved.connect([&](IMetaObjectModel* model) { removed.push_back(model); });

    old.reset();
    session.definition = &vdf;
    EXPECT_EQ(manager->findUserObjectByName("A", typeid(ManagedObject))->getObject(), a);
    // Nothing has this identifier, so the search cannot end early at a hit. The definition is gone
    // but its end has not been announced to the manager yet, so these lookups have to cope with a
    // model whose object no longer exists.
    EXPECT_EQ(manager->findUserObjectById("{zzz}", typeid(ManagedObject)), nullptr);
    const String text = save();
    EXPECT_EQ(text.Find("Boost"), wxNOT_FOUND) << text;
    EXPECT_NE(manager->findUserModel("B", typeid(ManagedObject)), nullptr);
    // Only Boost's model may go here. Fuel, A and B still have their objects, which is why one
    // removal is expected and kept is handed out again.
    manager->onDefinitionChanged();
    EXPECT_FALSE(gone.isValid());
    EXPECT_EQ(removed.size(), 1u);
    EXPECT_EQ(manager->modelFor(fuel), kept);
    EXPECT_EQ(manager->modelFor(a)->getObject(), a);
}

} // namespace korr::calmodel_test::manager

#include "app/calmodel/UserLogMap.h"

namespace korr::calmodel_test::manager {

// The user objects travel in "objects": each as its kind and its fields.
TEST_F(ModelManagerTest, UserObjectsTravelAndDuplicatesAreSorted)
{
    auto function = std::make_unique<FxObject>("Boost fx");
    function->setIdentifierText("{1}");
    manager->addUserObject(std::move(function));
    auto logMap = std::make_unique<UserLogMap>("Lambda trim", &vdf);
    // After loading, the base map has to be this very object again: it is found in the session's
    // definition, not copied into the text.
    logMap->setBaseMap(fuel);
    manager->addUserObject(std::move(logMap));
    const String text = save();
    EXPECT_NE(text.Find("<class>FxObject</class>"), wxNOT_FOUND) << text;

    makeManager();
    load(text);
    std::vector<MetaObject*> objects;
    manager->userObjects(objects);
    // Fatal, because the lines below index both elements. The objects come back in the order in
    // which they were added.
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0]->name(), "Boost fx");
    EXPECT_EQ(objects[0]->text(MetaObject::TextKind::ClassText), "{1}");
    ASSERT_NE(dynamic_cast<UserLogMap*>(objects[1]), nullptr);
    EXPECT_EQ(static_cast<UserLogMap*>(objects[1])->baseMap(), fuel);
    EXPECT_NE(manager->modelFor(objects[1]), nullptr);

    // Loading the same text again into the manager that holds them: the
    // copies are dropped, the held objects stay and are listed once.
    std::vector<String> reports;
    {
        ArchiveXml archive(ArchiveRead);
        archive.readFromString(text);
        // load() keeps its archive to itself, so the steps are written out here to reach the
        // report signal. Identical copies are expected to be dropped without a report.
        auto connection = archive.reportSignal().connect(
            [&reports](const String& report) { reports.push_back(report); });
        SessionArchiveScope scope(archive, &session);
        ArchiveElement root(L"models_ex", archive);
        manager->serialize(archive);
    }
    std::vector<MetaObject*> again;
    manager->userObjects(again);
    // Compares addresses, so it is the held objects themselves that stayed, not equal copies put
    // in their place.
    EXPECT_EQ(again, objects);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(manager->userModel()->objects().size(), 2u);
}

TEST_F(ModelManagerTest, ConflictingUserLogMapsAreKeptAndReported)
{
    auto one = std::make_unique<UserLogMap>("Trim", &vdf);
    one->setBaseMap(fuel);
    manager->addUserObject(std::move(one));
    // Same name but another base map, so neither log map can stand for the other and both have to
    // be kept.
    auto other = std::make_unique<UserLogMap>("Trim", &vdf);
    other->setBaseMap(spark);
    manager->addUserObject(std::move(other));
    // The same log map saved twice (a copy, its identifier too).
    UserLogMap* first = static_cast<UserLogMap*>(
        manager->findUserObjectByName("Trim", typeid(UserLogMap))->getObject());
    // The text now holds three entries named "Trim": one on fuel, one on spark and a copy of one
    // of them. Loading keeps two and reports the name once.
    manager->addUserObject(first->clone());
    const String text = save();

    makeManager();
    std::vector<String> reports;
    ArchiveXml archive(ArchiveRead);
    archive.readFromString(text);
    auto connection = archive.reportSignal().connect(
        [&reports](const String& report) { reports.push_back(report); });
    {
        SessionArchiveScope scope(archive, &session);
        ArchiveElement root(L"models_ex", archive);
        manager->serialize(archive);
    }
    std::vector<MetaObject*> objects;
    manager->userObjects(objects);
    ASSERT_EQ(objects.size(), 2u); // the identical third one is dropped
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "Duplicated UserLogMap, \"Trim\" has multiple (different) definitions.  "
                          "Use \"View | User Objects | Manage User Objects...\" to resolve.");
}

TEST_F(ModelManagerTest, UnknownKindsGiveNoObjectAndUnregisteredOnesDoNotSave)
{
    // The first item names an unregistered kind and yields no object. Reading must still move on
    // to the second item, so a length of 2 gives one object.
    load("<models_ex><objects length=\"2\"><item><class>NoSuchKind</class></item>"
         "<item name=\"kept\"><class>FxObject</class></item></objects></models_ex>");
    std::vector<MetaObject*> objects;
    manager->userObjects(objects);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]->name(), "kept");

    // Derives from a known class but has a typeid of its own that is not registered. The manager
    // accepts the object; the error comes when saving has to write its kind.
    struct Stray : TestUserObject
    {
        using TestUserObject::TestUserObject;
    };
    manager->addUserObject(std::make_unique<Stray>("stray", ""));
    try {
        save();
        // Reached only if save() did not throw, which would otherwise let the test pass unnoticed.
        FAIL();
    } catch (const ArchiveException& e) {
        EXPECT_NE(String(e.what()).Find("Unrecognized type when writing, '"), wxNOT_FOUND);
    }
}

} // namespace korr::calmodel_test::manager

namespace korr::calmodel_test::manager {

TEST_F(ModelManagerTest, ARenamedUserLogMapRefreshesTheUserList)
{
    auto logMap = std::make_unique<UserLogMap>("Trim", &vdf);
    UserLogMap* raw = logMap.get();
    manager->addUserObject(std::move(logMap));
    // Counting starts after the object was added, so the two renames alone decide it: the first
    // makes it 1, and the second, to the same name, leaves it there.
    int resets = 0;
    manager->userModel()->changed.connect([&] { ++resets; });
    raw->setName("Trim 2");
    EXPECT_EQ(resets, 1);
    raw->setName("Trim 2"); // no change, no refresh
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(manager->userModel()->text(manager->userModel()->index(1, 0), DisplayRole), "Trim 2");
}

} // namespace korr::calmodel_test::manager
