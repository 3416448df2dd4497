/*
 * Exercises ids that refer to a map by name: resolving them against a definition, comparing them,
 * storing them as XML and editing them through a property. The fixture builds a definition with
 * two maps and a policy that points at it and at a candidate list; the two helpers send an id
 * through that policy to XML text and back. An id made from an object, or read while the policy
 * has a definition, is already resolved, whereas one that was only given a name needs resolve()
 * before isMissing() can be asked.
 */
#include "app/calmodel/MetaObjectID.h"
#include "app/calmodel/VdfObjectModel.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Parameter.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace korr {
namespace {

using MapId = TMetaObjectID<vellora::Map>;

// Takes the id by value because serialize() works on a reference in both directions, so the
// caller's id stays as it was.
String written(MetaObjectIDPropertyPolicy<vellora::Map>& policy, MapId id)
{
    ArchiveXml archive(ArchiveWrite);
    {
        // The policy writes into whichever element is open. The inner block ends this element's
        // scope before the archive is turned into text.
        ArchiveElement root(L"property", archive);
        policy.serialize(archive, id);
    }
    String text;
    archive.writeToString(text, false);
    return text;
}

// Mirror of written(): the same serialize() call, but the archive's read mode makes it fill the
// id. Whether the result is resolved depends on the policy's definition.
MapId readBack(MetaObjectIDPropertyPolicy<vellora::Map>& policy, const String& text)
{
    ArchiveXml archive(ArchiveRead);
    archive.readFromString(text);
    ArchiveElement root(L"property", archive);
    MapId id;
    policy.serialize(archive, id);
    return id;
}

struct MetaObjectIDTest : ::testing::Test
{
    MetaObjectIDTest()
    {
        fuel = vdf.createMap();
        fuel->setName("Fuel Main");
        // The old name lets the text "Fuel" find this map although its current name is "Fuel
        // Main".
        fuel->addOldName("Fuel");
        spark = vdf.createMap();
        spark->setName("Spark");
        list = new VdfObjectModel<vellora::Map>(&vdf);
        policy.candidates = list.get();
        policy.definition = &vdf;
    }
    // The order of the members matters: policy points at the list's model and at vdf, and the
    // model was given a pointer to vdf. Destruction runs backwards, so policy goes first, then
    // list, then vdf.
    vellora::Vdf vdf;
    vellora::Map* fuel = nullptr;
    vellora::Map* spark = nullptr;
    RCPtr<VdfObjectModel<vellora::Map>> list;
    MetaObjectIDPropertyPolicy<vellora::Map> policy;
};

TEST_F(MetaObjectIDTest, ResolvingSurvivesANewDefinition)
{
    MapId id = MapId::fromObject(fuel);
    EXPECT_FALSE(id.isMissing());
    // A new definition: the object is gone under that name, then back
    // under an alternative name in a later one.
    vellora::Vdf renamed;
    renamed.createMap()->setName("Ignition");
    // Only "Ignition" exists here, so the lookup fails, but the id keeps its name. That name is
    // what the later definition is searched for.
    id.resolve(&renamed);
    EXPECT_TRUE(id.isMissing());
    EXPECT_EQ(id.name(), "Fuel Main");
    vellora::Vdf later;
    vellora::Map* back = later.createMap();
    back->setName("FUEL TABLE");
    back->addOldName("fuel main");
    // The kept name "Fuel Main" matches the old name "fuel main" with case ignored; the map's
    // current name plays no part in this match.
    id.resolve(&later);
    EXPECT_FALSE(id.isMissing());
    EXPECT_EQ(id.object(), back);

    MapId empty;
    EXPECT_FALSE(empty.isMissing()); // never missing, resolved or not
    MapId unresolved;
    unresolved.setName("Fuel Main");
    // With a name but no lookup yet, "missing" has no answer, so the call throws instead of
    // returning a misleading false.
    try {
        (void)unresolved.isMissing();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "TMetaObjectID::isMissing() called before resolve()");
    }
}

TEST_F(MetaObjectIDTest, Equality)
{
    MapId a = MapId::fromObject(fuel);
    MapId b = MapId::fromObject(fuel);
    EXPECT_TRUE(a == b);
    // Same texts but another class name: unequal unless one object.
    const String text = written(policy, a);
    MapId read = readBack(policy, text); // resolved, with no class name
    EXPECT_EQ(read.object(), fuel);
    EXPECT_TRUE(read == a);
    // Neither id has an object, so the texts decide, and two ids named "X" are equal without being
    // resolved.
    MapId unresolvedA, unresolvedB;
    unresolvedA.setName("X");
    unresolvedB.setName("X");
    EXPECT_TRUE(unresolvedA == unresolvedB);
    // One side holds the object and its class name, the other only the text, so there is no shared
    // object that would make them equal.
    MapId typed = MapId::fromObject(spark);
    MapId detached;
    detached.setName("Spark");
    EXPECT_FALSE(typed == detached) << "class names differ";
}

TEST_F(MetaObjectIDTest, StoredForms)
{
    struct Case
    {
        const char* text;
        vellora::Map* expected;
        bool missing;
    };
    const Case cases[] = {
        {"<property value=\"spark\"/>", nullptr, false}, // by name, case ignored: below
        {"<property value=\"Fuel\"/>", nullptr, false},  // an alternative name
        {"<property value=\"x\"><id name=\"Spark\"/></property>", nullptr, false},
        {"<property value=\"Gone\"><id name=\"Gone\" uuid=\"{9}\"/></property>", nullptr, true},
        {"<property value=\"Nothing\"/>", nullptr, false},
    };
    // Matched to cases by index. In the third row the id element's "Spark" wins over the value
    // "x"; the last two rows find no map.
    vellora::Map* expected[] = {spark, fuel, spark, nullptr, nullptr};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const MapId id = readBack(policy, cases[i].text);
        EXPECT_EQ(id.object(), expected[i]) << cases[i].text;
        // Rows four and five both end without an object, but only the one with an id element
        // counts as missing. A bare value that matches nothing gives an id that is not missing.
        EXPECT_EQ(id.isMissing(), cases[i].missing) << cases[i].text;
        if (cases[i].missing)
            EXPECT_EQ(MetaObjectIDPropertyPolicy<vellora::Map>::toText(id), "Gone");
    }
    // No empty "uuid" is written.
    MapId named;
    named.setName("Spark");
    const String text = written(policy, named);
    EXPECT_EQ(text.Find("uuid"), wxNOT_FOUND) << text;
    EXPECT_NE(text.Find("value=\"Spark\""), wxNOT_FOUND) << text;
    // Without a definition a read id stays unresolved.
    MetaObjectIDPropertyPolicy<vellora::Map> bare;
    // This policy has neither candidates nor a definition. Unlike isMissing(), object() may be
    // called on an unresolved id and gives null.
    const MapId loose = readBack(bare, "<property><id name=\"Spark\"/></property>");
    EXPECT_FALSE(loose.isResolved());
    EXPECT_EQ(loose.object(), nullptr);
}

// The property of an id: typed text, Variants, its stored form, and several
// objects edited at once.
TEST_F(MetaObjectIDTest, PropertyOfAnId)
{
    MapId stored[2];
    int writes = 0;
    // Binds a property to one slot. The slots are captured by reference and the index by value, so
    // a test can assign stored[i] directly and the property's getter sees it, without a setter
    // call or a count in writes.
    auto make = [&](int i) {
        return makeMetaObjectIDProperty(
            policy, describeProperty("base", "Base map"), [&stored, i] { return stored[i]; },
            [&stored, &writes, i](const MapId& id) {
                stored[i] = id;
                ++writes;
            });
    };
    auto property = make(0);
    std::vector<MapId> announced;
    property->changedSignal.connect([&announced](MapId id) { announced.push_back(id); });

    property->setValueText("FUEL"); // an alternative name, case ignored
    EXPECT_EQ(stored[0].object(), fuel);
    EXPECT_EQ(property->valueText(), "Fuel Main");
    property->setValueText("fuel main"); // the same object: nothing stored
    EXPECT_EQ(writes, 1);
    property->setValue(Variant(String("Spark")));
    EXPECT_EQ(stored[0].object(), spark);
    // Three assignments, two signals: "FUEL" and "Spark" changed the stored id, "fuel main" named
    // the object already there.
    ASSERT_EQ(announced.size(), 2u);
    EXPECT_EQ(announced.back().object(), spark);
    // Text that matches no candidate clears the id instead of keeping the unknown name. The
    // cleared id counts as resolved, so isMissing() answers false and doesn't throw.
    property->setValueText("No such map");
    EXPECT_TRUE(stored[0].isEmpty());
    EXPECT_TRUE(stored[0].isResolved());
    EXPECT_FALSE(stored[0].isMissing());

    // Saved as "value" and "id", read back by the id; an older file's
    // "value" alone finds the object by name.
    stored[0] = MapId::fromObject(spark);
    ArchiveXml out(ArchiveWrite);
    {
        ArchiveElement root(L"property", out);
        property->serialize(out);
    }
    String text;
    out.writeToString(text, false);
    EXPECT_NE(text.Find("<id name=\"Spark\""), wxNOT_FOUND) << text;
    for (const String& saved : {text, String("<property value=\"SPARK\"/>")}) {
        // Starting from the other map makes a read that does nothing show up as a failure.
        stored[0] = MapId::fromObject(fuel);
        ArchiveXml in(ArchiveRead);
        in.readFromString(saved);
        ArchiveElement root(L"property", in);
        property->serialize(in);
        EXPECT_EQ(stored[0].object(), spark) << saved;
    }
    // Neither form leaves the value alone.
    {
        // The slot still holds spark from the last pass of the loop above.
        ArchiveXml in(ArchiveRead);
        in.readFromString("<property/>");
        ArchiveElement root(L"property", in);
        property->serialize(in);
        EXPECT_EQ(stored[0].object(), spark);
    }

    auto other = make(1);
    stored[1] = MapId::fromObject(fuel);
    // Slot 0 holds spark and slot 1 fuel, so the two properties differ and the combined one below
    // starts out not uniform.
    EXPECT_FALSE(property->equals(*other));
    Property* both[] = {property.get(), other.get()};
    RefCountedGuardedPtr<Property> multi = property->makeMulti(both, 2);
    ASSERT_TRUE(multi);
    EXPECT_FALSE(multi->isUniform());
    // One typed text reaches both slots through the properties' own setters.
    multi->setValueText("Fuel Main");
    EXPECT_EQ(stored[0].object(), fuel);
    EXPECT_EQ(stored[1].object(), fuel);
    EXPECT_TRUE(multi->isUniform());
    EXPECT_TRUE(property->equals(*other));

    // No editor without an installed one.
    EXPECT_EQ(property->createEditor(nullptr, nullptr), nullptr);
}

} // namespace
} // namespace korr
