/*
 * Checks the list models that show objects as rows and the selector that strings several such
 * lists together. Positions of objects count from 0, while rows are shifted by one as long as a
 * list has its leading none row. addParameter() fills the definitions, and Announcements adds up
 * what a model reports through its signals. Much of the rest is about lifetime: definitions are
 * exchanged or destroyed and lists die while something still refers to them, and the models have
 * to answer with null or with fewer rows.
 */
#include "app/calmodel/FxObject.h"
#include "app/calmodel/MetaObjectListModel.h"
#include "app/calmodel/MetaObjectSelectorModel.h"
#include "app/calmodel/VdfObjectModel.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"

#include <gtest/gtest.h>

#include <memory>

namespace korr::calmodel_test::lists {

using vellora::Parameter;
using vellora::Vdf;

// The hidden flag is added to the flags already there, so the others stay as createParameter() set
// them. The parameter belongs to vdf.
Parameter* addParameter(Vdf& vdf, const char* name, bool hidden = false)
{
    Parameter* parameter = vdf.createParameter();
    parameter->setName(name);
    if (hidden)
        parameter->setFlags(parameter->flags() | vellora::EcuObject::kHidden);
    return parameter;
}

// Counts what a model announces.
struct Announcements
{
    // The handlers hold the address of this object, so it must not be copied or moved while the
    // model can still announce. Ranges include both ends: rows 0 to 2 count as 3.
    explicit Announcements(Model& model)
    {
        model.rowsRemoved.connect(
            [this](const ModelIndex&, int first, int last) { removed += last - first + 1; });
        model.rowsInserted.connect(
            [this](const ModelIndex&, int first, int last) { inserted += last - first + 1; });
        model.changed.connect([this] { ++resets; });
    }
    int removed = 0;
    int inserted = 0;
    int resets = 0;
};

TEST(ObjectListModelTest, NoneRowThenShownObjectsInDefinitionOrder)
{
    Vdf vdf;
    Parameter* a = addParameter(vdf, "A");
    Parameter* b = addParameter(vdf, "b", true);
    Parameter* c = addParameter(vdf, "C");
    VdfObjectModel<Parameter> list(&vdf);

    // The none row, A and C. The hidden b takes no row, so C moves up to row 2.
    ASSERT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.text(list.index(0, 0), DisplayRole), "");
    EXPECT_EQ(list.objectForRow(list.index(0, 0)), nullptr);
    EXPECT_EQ(list.objectForRow(list.index(1, 0)), a);
    EXPECT_EQ(list.text(list.index(2, 0), DisplayRole), "C");
    EXPECT_FALSE(list.rowOf(b).isValid());
    EXPECT_EQ(list.rowOf(c).row(), 2);
    EXPECT_EQ(list.flags(list.index(1, 0)).bits(), 7u);
    // One past the last row gives null, just as the none row does.
    EXPECT_EQ(list.objectForRow(list.index(3, 0)), nullptr);

    // Without the none row, rows and positions coincide, and C goes from row 2 to row 1.
    list.setNoneRow(false);
    EXPECT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.rowOf(c).row(), 1);
}

TEST(ObjectListModelTest, LookupsBelongToTheListsDefinition)
{
    Vdf vdf;
    Vdf other;
    addParameter(vdf, "A");
    Parameter* b = addParameter(vdf, "B");
    Parameter* foreign = addParameter(other, "B");
    vellora::Table* table = vdf.createTable();
    table->setName("B");
    VdfObjectModel<Parameter> list(&vdf);

    // A position, not a row: A is 0 and B is 1, and the none row does not count.
    EXPECT_EQ(list.indexOfName("B"), 1);
    EXPECT_EQ(list.indexOfName("Z"), -1);
    EXPECT_EQ(list.indexOf(b), 1);
    // The name would match, but the object belongs to the other definition; indexOf() goes by the
    // object itself.
    EXPECT_EQ(list.indexOf(foreign), -1);
    EXPECT_EQ(list.indexOf(table), -1); // same index space number, another kind
    EXPECT_EQ(list.indexOf(nullptr), -1);
    EXPECT_EQ(list.objectAt(-1), nullptr);
    EXPECT_EQ(list.objectAt(2), nullptr);

    VdfObjectModel<Parameter> empty;
    EXPECT_EQ(empty.objectCount(), 0);
    EXPECT_EQ(empty.indexOfName("A"), -1);
    // Even without a definition the none row remains.
    EXPECT_EQ(empty.rowCount(), 1);
}

TEST(ObjectListModelTest, LogMapTargetsStandAtTheirLogMaps)
{
    Vdf vdf;
    vellora::LogMap* first = vdf.createLogMap();
    first->setName("Lambda");
    vellora::LogMap* second = vdf.createLogMap();
    second->setName("Knock");
    VdfObjectModel<vellora::LogMapTarget> targets(&vdf);

    EXPECT_EQ(targets.objectCount(), 2);
    // A target is part of its log map and takes that map's position. The log map is not its own
    // target, so indexOf(second) gives -1.
    EXPECT_EQ(targets.objectAt(1), &second->target());
    EXPECT_EQ(targets.indexOf(&second->target()), 1);
    EXPECT_EQ(targets.indexOf(second), -1);
}

TEST(ObjectListModelTest, NamesCompareWithoutRegardToCase)
{
    Vdf vdf;
    addParameter(vdf, "Beta");
    addParameter(vdf, "alpha");
    addParameter(vdf, "ALPHA");
    VdfObjectModel<Parameter> list(&vdf);
    const ModelIndex beta = list.index(1, 0);
    const ModelIndex alpha = list.index(2, 0);
    const ModelIndex upper = list.index(3, 0);
    const ModelIndex none = list.index(0, 0);

    EXPECT_LT(list.compare(alpha, beta), 0);
    EXPECT_GT(list.compare(beta, alpha), 0);
    // Names differing only in case compare as equal; their order in the definition does not break
    // the tie.
    EXPECT_EQ(list.compare(alpha, upper), 0);
    EXPECT_LT(list.compare(none, alpha), 0); // no object sorts first
    EXPECT_GT(list.compare(alpha, none), 0);
    EXPECT_EQ(list.compare(none, none), 0);
}

TEST(ObjectListModelTest, ANewDefinitionReplacesTheOldRows)
{
    Vdf first;
    addParameter(first, "A");
    addParameter(first, "B");
    Vdf second;
    Parameter* x = addParameter(second, "X");
    VdfObjectModel<Parameter> list(&first);
    ASSERT_EQ(list.rowCount(), 3); // tables built for the first definition
    // Connected after the first rows exist, so the counts cover the exchange alone.
    Announcements seen(list);

    list.setDefinition(&second);
    // The none row counts on both sides: none, A and B go, then none and X come.
    EXPECT_EQ(seen.removed, 3);
    EXPECT_EQ(seen.inserted, 2);
    EXPECT_EQ(seen.resets, 1);
    EXPECT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.objectForRow(list.index(1, 0)), x);
    EXPECT_EQ(list.text(list.index(1, 0), DisplayRole), "X");

    list.setDefinition(&second);
    EXPECT_EQ(seen.resets, 1); // the same definition: nothing happens
}

TEST(ObjectListModelTest, ADestroyedDefinitionLeavesTheList)
{
    auto vdf = std::make_unique<Vdf>();
    addParameter(*vdf, "A");
    VdfObjectModel<Parameter> list(vdf.get());
    // Read once while the definition lives, so that the list has had rows to lose.
    ASSERT_EQ(list.rowCount(), 2);
    vdf.reset();
    EXPECT_EQ(list.definition(), nullptr);
    EXPECT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.objectForRow(list.index(1, 0)), nullptr);
}

TEST(ObjectListModelTest, SelectorStringsListsTogether)
{
    Vdf vdf;
    Parameter* a = addParameter(vdf, "A");
    Parameter* b = addParameter(vdf, "B");
    // Shared ownership lets the test end a list's life while the selector still refers to it.
    // Strung together, the rows are 0 to 2 from parameters, 3 and 4 from user, 5 and 6 from extra.
    auto parameters = makeRC<VdfObjectModel<Parameter>>(&vdf); // none, A, B
    parameters->setKey("Parameter");
    auto user = makeRC<MetaObjectListModel>(&vdf); // C, B
    user->setNoneRow(false);
    user->setKey("User");
    Vdf other;
    Parameter* c = addParameter(other, "C");
    user->editObjects() = {c, b};
    auto extra = makeRC<MetaObjectListModel>(&vdf); // none, A
    extra->editObjects() = {a};

    MetaObjectSelectorModel selector;
    Announcements seen(selector);
    selector.setLists({parameters.get(), user.get(), extra.get()});
    EXPECT_EQ(seen.inserted, 7);
    ASSERT_EQ(selector.rowCount(), 7);
    EXPECT_EQ(selector.objectForRow(selector.index(3, 0)), c);
    EXPECT_EQ(selector.objectForRow(selector.index(4, 0)), b); // the second list's row 1
    EXPECT_EQ(selector.objectForRow(selector.index(6, 0)), a);
    EXPECT_EQ(selector.objectForRow(selector.index(7, 0)), nullptr);
    EXPECT_EQ(selector.text(selector.index(4, 0), DisplayRole), "B");
    // Role 6 puts the kind of the object first.
    EXPECT_EQ(selector.text(selector.index(4, 0), SecondTextRole),
              b->text(vellora::MetaObject::TextKind::TypeName) + ": B");
    EXPECT_EQ(selector.text(selector.index(0, 0), SecondTextRole), "");
    FxObject function("Boost target");
    // The list is edited directly, with no announcement, and the selector still answers correctly,
    // so it has to take row counts from the lists when asked. Row 5 is now the third row of user;
    // after pop_back() it is the none row of extra again.
    user->editObjects().push_back(&function);
    EXPECT_EQ(selector.text(selector.index(5, 0), SecondTextRole), "FxObject: Boost target");
    user->editObjects().pop_back();
    EXPECT_EQ(selector.text(selector.index(9, 0), SecondTextRole), "");

    EXPECT_EQ(selector.rowOf(b).row(), 2); // in the first list that has it
    // B stands at rows 2 and 4. The key picks the list, and row 1 of user plus the 3 rows before
    // it gives 4. Keys are compared with regard to case, so "user" finds nothing.
    EXPECT_EQ(selector.rowOfKeyed("User", b).row(), 4);
    EXPECT_FALSE(selector.rowOfKeyed("user", b).isValid());
    EXPECT_EQ(selector.rowOf(c).row(), 3); // not in the first list

    // setLists() has announced a reset already, so the count is taken as a base here.
    const int resets = seen.resets;
    parameters->emitReset();
    EXPECT_EQ(seen.resets, resets + 1);

    // This was the last reference, so the selector does not keep its lists alive. The rows of
    // extra drop out and 3 + 2 remain.
    extra.reset(); // a list that dies is skipped
    EXPECT_EQ(selector.rowCount(), 5);
    selector.setLists({});
    EXPECT_EQ(selector.rowCount(), 0);
    // The list was taken out by setLists({}), so its reset must no longer pass through the
    // selector.
    parameters->emitReset();
    EXPECT_EQ(seen.resets, resets + 2); // only setLists' own reset
}

TEST(ObjectListModelTest, UserListFindsByName)
{
    Vdf vdf;
    Parameter* a = addParameter(vdf, "A");
    Parameter* b = addParameter(vdf, "B");
    MetaObjectListModel list(&vdf);
    list.editObjects() = {a, b};
    EXPECT_EQ(list.findByName("B"), b);
    EXPECT_EQ(list.findByName("C"), nullptr);
    EXPECT_EQ(list.indexOf(b), 1);
    EXPECT_EQ(list.objectAt(2), nullptr);
    // Two objects and the none row, which this kind of list also has unless it is turned off.
    EXPECT_EQ(list.rowCount(), 3);
}

TEST(ObjectListModelTest, SharedParameterListFollowsItsDefinition)
{
    Vdf first;
    addParameter(first, "A");
    Vdf second;
    auto one = sharedParameterModel(&first);
    auto again = sharedParameterModel(&first);
    EXPECT_EQ(one.get(), again.get());
    // Another definition gets a list of its own. Pointing the shared list at it instead would
    // change the rows under everyone who still holds one.
    auto other = sharedParameterModel(&second);
    EXPECT_NE(other.get(), one.get());
    EXPECT_EQ(other->definition(), &second);
    EXPECT_EQ(one->definition(), &first); // the old list lives while it is held
    auto none = sharedParameterModel(nullptr);
    EXPECT_EQ(none->objectCount(), 0);
    // The empty list for a null definition is shared in the same way as the others.
    EXPECT_EQ(sharedParameterModel(nullptr).get(), none.get());
}

} // namespace korr::calmodel_test::lists
