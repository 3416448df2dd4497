#include "app/calmodel/ModelIdentity.h"
#include "app/calmodel/ModelKindRegistry.h"
#include "app/calmodel/SessionArchiveScope.h"
#include "app/calmodel/tests/CalModelTestSession.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace korr::calmodel_test::identity {

using vellora::MetaObject;

// The user objects the test kind finds, by name and by uuid.
std::vector<TestUserObject*>& knownUserObjects()
{
    static std::vector<TestUserObject*> objects;
    return objects;
}

void registerTestKind()
{
    ModelKindCallbacks callbacks;
    callbacks.findByName = [](ISession&, const String& name) -> MetaObject* {
        for (TestUserObject* object : knownUserObjects())
            if (object->name() == name)
                return object;
        return nullptr;
    };
    callbacks.findByUuid = [](ISession&, const String& uuid) -> MetaObject* {
        for (TestUserObject* object : knownUserObjects())
            if (object->uuid() == uuid)
                return object;
        return nullptr;
    };
    callbacks.create = [](ISession&) -> MetaObject* { return new TestUserObject("", ""); };
    callbacks.write = [](Archive& archive, MetaObject& object) {
        auto& user = static_cast<TestUserObject&>(object);
        String name = user.name();
        String uuid = user.uuid();
        transferAttribute(archive, L"name", name);
        transferAttribute(archive, L"uuid", uuid);
        transferAttribute(archive, L"setting", user.setting);
        if (archive.loading()) {
            user.setName(name);
            user.setUuid(uuid);
        }
    };
    ModelKindRegistry::instance().registerKind(typeid(TestUserObject), "TestUserObject",
                                               std::move(callbacks));
}

// Writes through `write` inside a root element and returns the XML text.
String writeXml(const std::function<void(Archive&)>& write)
{
    ArchiveXml archive(ArchiveWrite);
    {
        ArchiveElement root(L"root", archive);
        write(archive);
    }
    String text;
    archive.writeToString(text, false);
    return text;
}

// Reads the text through `read` inside its root element.
void readXml(const String& text, const std::function<void(Archive&)>& read)
{
    ArchiveXml archive(ArchiveRead);
    archive.readFromString(text);
    ArchiveElement root(L"root", archive);
    ASSERT_TRUE(root.entered());
    read(archive);
}

class ModelIdentityTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerTestKind(); }

    void SetUp() override
    {
        session.definition = &vdf;
        fuel = vdf.createMap();
        fuel->setName("Fuel");
        rpm = vdf.createParameter();
        rpm->setName("RPM");
        knownUserObjects() = {&scriptA, &scriptB};
    }
    void TearDown() override { knownUserObjects().clear(); }

    // Reads an object reference from XML text, collecting reports.
    MetaObject* readReference(const String& text, std::vector<String>& reports)
    {
        MetaObject* found = nullptr;
        readXml(text, [&](Archive& archive) {
            archive.reportSignal().connect(
                [&](const String& report) { reports.push_back(report); });
            SessionArchiveScope scope(archive, &session);
            serializeObjectReference(archive, found);
        });
        return found;
    }

    vellora::Vdf vdf;
    TestSession session;
    vellora::Map* fuel = nullptr;
    vellora::Parameter* rpm = nullptr;
    TestUserObject scriptA{"A", "{1111}"};
    TestUserObject scriptB{"B", "{2222}"};
};

TEST_F(ModelIdentityTest, UuidIsWrittenOnlyWhenPresentAndAlwaysRead)
{
    ModelIdentity plain{"Fuel", "Map", ""};
    const String text = writeXml([&](Archive& archive) { plain.serialize(archive); });
    EXPECT_EQ(text.Find("uuid"), wxNOT_FOUND) << text;
    EXPECT_NE(text.Find("type=\"Map\""), wxNOT_FOUND) << text;

    ModelIdentity full{"A", "TestUserObject", "{1111}"};
    const String fullText = writeXml([&](Archive& archive) { full.serialize(archive); });
    ModelIdentity read{"stale", "stale", "stale"};
    readXml(fullText, [&](Archive& archive) { read.serialize(archive); });
    EXPECT_EQ(read, full);

    ModelNameIdentity shortForm{"A", ""};
    const String shortText = writeXml([&](Archive& archive) { shortForm.serialize(archive); });
    EXPECT_EQ(shortText.Find("uuid"), wxNOT_FOUND);
    EXPECT_EQ(shortText.Find("type"), wxNOT_FOUND);

    // Read in place, a record holds what was written, not what it held.
    readXml(text, [&](Archive& archive) { read.serialize(archive); });
    EXPECT_EQ(read, plain);
    ModelNameIdentity shortRead{"B", "{2222}"};
    readXml(shortText, [&](Archive& archive) { shortRead.serialize(archive); });
    EXPECT_EQ(shortRead, shortForm);
}

TEST_F(ModelIdentityTest, IdentityOfObjectsAndKeys)
{
    ModelIdentity identity;
    fillIdentity(identity, fuel);
    EXPECT_EQ(identity, (ModelIdentity{"Fuel", "Map", ""}));
    fillIdentity(identity, &scriptA);
    EXPECT_EQ(identity, (ModelIdentity{"A", "TestUserObject", "{1111}"}));
    fillIdentity(identity, nullptr);
    EXPECT_EQ(identity, ModelIdentity());

    EXPECT_EQ(identityKey({"Fuel", "Map", ""}), identityKey({"Fuel", "Map", ""}));
    EXPECT_NE(identityKey({"Fuel", "Map", ""}), identityKey({"Fuel", "Table", ""}));
    EXPECT_NE(identityKey({"A", "", "{1}"}), identityKey({"A", "", "{2}"}));
    EXPECT_NE(identityKey({"Fuel", "Map", ""}).Find("<id"), wxNOT_FOUND);
}

TEST_F(ModelIdentityTest, KindNamesOfDefinitionClasses)
{
    EXPECT_EQ(kindNameOf(fuel), "Map");
    EXPECT_EQ(kindNameOf(rpm), "Parameter");
    EXPECT_EQ(kindName(typeid(vellora::Option)), "Option");
    EXPECT_EQ(kindName(typeid(int)), "");
    EXPECT_EQ(kindNameOf(nullptr), "");
}

TEST_F(ModelIdentityTest, ResolvingReferences)
{
    struct Case
    {
        const char* what;
        ModelIdentity identity;
        MetaObject* expected;
        const char* report; // empty: none
    };
    const Case cases[] = {
        {"empty uuid, by name", {"Fuel", "Map", ""}, fuel, ""},
        {"parameter by name", {"RPM", "Parameter", ""}, rpm, ""},
        {"uuid first", {"A", "TestUserObject", "{2222}"}, &scriptB, ""},
        {"unmatched uuid, by name", {"A", "TestUserObject", "{9999}"}, &scriptA, ""},
        {"empty name, unmatched uuid", {"", "TestUserObject", "{9999}"}, nullptr, ""},
        {"kind decides",
         {"Fuel", "Table", ""},
         nullptr,
         "Could not find object 'Fuel' of type 'Table'"},
        {"unknown name",
         {"Spark", "Map", ""},
         nullptr,
         "Could not find object 'Spark' of type 'Map'"},
        {"unknown kind",
         {"Fuel", "Gadget", ""},
         nullptr,
         "Could not find object 'Fuel' of type 'Gadget'"},
        {"no kind", {"Fuel", "", ""}, nullptr, "Could not find object 'Fuel' of type ''"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelIdentity identity = c.identity;
        const String text = writeXml([&](Archive& archive) {
            ArchiveElement element(L"object", archive);
            identity.serialize(archive);
        });
        std::vector<String> reports;
        EXPECT_EQ(readReference(text, reports), c.expected);
        if (*c.report) {
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_EQ(reports[0], c.report);
        } else {
            EXPECT_TRUE(reports.empty());
        }
    }
}

TEST_F(ModelIdentityTest, ReferencesTravelThroughTheArchive)
{
    MetaObject* written = &scriptB;
    const String text =
        writeXml([&](Archive& archive) { serializeObjectReference(archive, written); });
    std::vector<String> reports;
    EXPECT_EQ(readReference(text, reports), &scriptB);

    MetaObject* none = nullptr;
    const String empty =
        writeXml([&](Archive& archive) { serializeObjectReference(archive, none); });
    EXPECT_EQ(empty.Find("object"), wxNOT_FOUND) << empty;
    EXPECT_EQ(readReference(empty, reports), nullptr);
    EXPECT_TRUE(reports.empty());
}

TEST_F(ModelIdentityTest, ReadingAReferenceWithoutSessionFails)
{
    const String text = writeXml([](Archive&) {});
    readXml(text, [](Archive& archive) {
        MetaObject* object = nullptr;
        try {
            serializeObjectReference(archive, object);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(String(e.what()), "Bad Session");
        }
    });
}

TEST_F(ModelIdentityTest, UserObjectsTravelWithTheirClass)
{
    scriptA.setting = 7;
    MetaObject* written = &scriptA;
    const String text = writeXml([&](Archive& archive) { serializeUserObject(archive, written); });
    EXPECT_NE(text.Find("class=\"TestUserObject\""), wxNOT_FOUND) << text;

    MetaObject* read = nullptr;
    readXml(text, [&](Archive& archive) {
        SessionArchiveScope scope(archive, &session);
        serializeUserObject(archive, read);
    });
    std::unique_ptr<MetaObject> owned(read);
    auto* user = dynamic_cast<TestUserObject*>(read);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->name(), "A");
    EXPECT_EQ(user->uuid(), "{1111}");
    EXPECT_EQ(user->setting, 7);

    const String unknown = "<root class=\"Gadget\"/>";
    readXml(unknown, [&](Archive& archive) {
        SessionArchiveScope scope(archive, &session);
        serializeUserObject(archive, read);
    });
    EXPECT_EQ(read, nullptr);

    MetaObject* unregistered = rpm;
    EXPECT_THROW(writeXml([&](Archive& archive) { serializeUserObject(archive, unregistered); }),
                 ArchiveException);
}

TEST_F(ModelIdentityTest, RangeRecord)
{
    RangeRecord zero;
    const String none = writeXml([&](Archive& archive) { serializeRange(archive, zero); });
    EXPECT_EQ(none.Find("range"), wxNOT_FOUND) << none;

    RangeRecord onlyMinimum{0, -5.0, 0.0};
    const String text = writeXml([&](Archive& archive) { serializeRange(archive, onlyMinimum); });
    EXPECT_EQ(text.Find("mode"), wxNOT_FOUND) << text;
    EXPECT_EQ(text.Find("umax"), wxNOT_FOUND) << text;

    RangeRecord read{4, 1.0, 99.0};
    bool wasRead = false;
    readXml(text, [&](Archive& archive) { wasRead = serializeRange(archive, read); });
    EXPECT_TRUE(wasRead);
    EXPECT_EQ(read.mode, 4); // absent: kept
    EXPECT_EQ(read.userMinimum, -5.0);
    EXPECT_EQ(read.userMaximum, 0.0); // absent: 0

    RangeRecord full{3, 10.0, 20.0};
    const String fullText = writeXml([&](Archive& archive) { serializeRange(archive, full); });
    RangeRecord back;
    readXml(fullText, [&](Archive& archive) { serializeRange(archive, back); });
    EXPECT_EQ(back.mode, 3);
    EXPECT_EQ(back.userMinimum, 10.0);
    EXPECT_EQ(back.userMaximum, 20.0);

    RangeRecord notANumber{3, 1.0, 2.0};
    readXml("<root><range umin=\"nan\" umax=\"-inf\"/></root>",
            [&](Archive& archive) { serializeRange(archive, notANumber); });
    EXPECT_EQ(notANumber.userMinimum, 0.0);
    EXPECT_EQ(notANumber.userMaximum, 0.0);

    RangeRecord untouched{2, 1.0, 2.0};
    readXml("<root/>", [&](Archive& archive) { wasRead = serializeRange(archive, untouched); });
    EXPECT_FALSE(wasRead);
    EXPECT_EQ(untouched.userMaximum, 2.0);
}

} // namespace korr::calmodel_test::identity
