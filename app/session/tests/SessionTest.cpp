#include "app/session/testsupport/SessionFixture.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/ModelKindRegistry.h"
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/SessionArchiveScope.h"
#include "app/calmodel/ViewRange.h"
#include "app/calmodel/testsupport/TestSession.h"
#include "app/view_catalogue/ViewItemModel.h"
#include "app/views/IViewSession.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "core/units/UnitSystem.h"
#include "gui/windows/AppMessageBox.h"

#include <sstream>
#include <stdexcept>
#include <string>

namespace sessiontest {
namespace {

using korr::String;
using korr::units::BaseUnitMap;
using korr::units::UnitRef;

// The session's part of a layout, below a root as the layout files have it.
String writeLayout(txcore::Session& session)
{
    korr::ArchiveXml archive(korr::ArchiveWrite);
    {
        korr::ArchiveElement root(L"template", archive);
        session.serialize(archive);
    }
    String text;
    archive.writeToString(text, false);
    return text;
}

void readLayout(txcore::Session& session, const std::string& text)
{
    korr::ArchiveXml archive(korr::ArchiveRead);
    archive.readFromString(String::fromUtf8(text));
    korr::ArchiveElement root(L"template", archive);
    ASSERT_TRUE(root.entered());
    session.serialize(archive);
}

bool contains(const String& text, const std::string& part)
{
    return text.toStdString().find(part) != std::string::npos;
}

std::size_t pendingPosts()
{
    return korr::MessageDelegateServer::instance().pendingCount();
}

// ---- Construction ----

TEST_F(SessionTest, BuildsItsModelsByTheOptions)
{
    for (int options : {0, txcore::Session::kNoViewItems}) {
        SCOPED_TRACE(options);
        txcore::Session made(ecu, mediator.get(), options, services);
        EXPECT_EQ(made.ecu(), ecu);
        EXPECT_EQ(made.mediator(), mediator.get());
        EXPECT_NE(made.modelManager(), nullptr);
        EXPECT_NE(made.unitPreferences(), nullptr);
        EXPECT_EQ(made.units(), made.unitPreferences());
        EXPECT_EQ(made.viewItemModel() != nullptr, options == 0);
        if (made.viewItemModel())
            EXPECT_EQ(made.viewItemModel()->session(), &made);
        EXPECT_EQ(made.vdf(), vdf.get());
        EXPECT_EQ(made.definitionName(), "SESSTEST");
        EXPECT_EQ(made.calibration(), ecu);
        ASSERT_NE(made.formulaContext(), nullptr);
        EXPECT_EQ(made.formulaContext()->vdf(), vdf.get());
    }
}

// A step that fails takes the steps before it back: the models made so far
// are gone and the ECU's signals reach nothing.
TEST_F(SessionTest, AFailedConstructionStepUndoesTheEarlierOnes)
{
    for (int failing = 1; failing <= 7; ++failing) {
        SCOPED_TRACE(failing);
        korr::GuardedPtr<korr::ModelManager> manager;
        korr::GuardedPtr<txcore::ViewItemModel> catalogue;
        korr::GuardedPtr<korr::units::UnitPreferences> preferences;
        txcore::SessionServices failingServices = services;
        failingServices.constructionStep = [&](const txcore::Session& made, int step) {
            manager = made.modelManager();
            catalogue = made.viewItemModel();
            preferences = made.unitPreferences();
            if (step == failing)
                throw std::runtime_error("step failed");
        };
        EXPECT_THROW(txcore::Session(ecu, mediator.get(), 0, failingServices), std::runtime_error);
        EXPECT_EQ(manager.get(), nullptr);
        EXPECT_EQ(catalogue.get(), nullptr);
        EXPECT_EQ(preferences.get(), nullptr);
        // Neither reset reaches the session that was not made.
        const std::size_t before = pendingPosts();
        ecu->calibrationReset();
        ecu->definitionReset();
        EXPECT_EQ(pendingPosts(), before);
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(SessionTest, WithoutAnEcuItAnswersEmptyAndStillArchives)
{
    txcore::Session lone(nullptr, nullptr, 0, services);
    EXPECT_EQ(lone.vdf(), nullptr);
    EXPECT_EQ(lone.calibration(), nullptr);
    EXPECT_EQ(lone.formulaContext(), nullptr);
    EXPECT_EQ(lone.calibrationVdf(), nullptr);
    EXPECT_EQ(lone.offlineCalibration(), nullptr);
    EXPECT_FALSE(lone.isConnected());
    EXPECT_TRUE(lone.lastWorkingLayoutKey().empty());
    EXPECT_EQ(lone.vdfIdentity().name(), String());
    EXPECT_TRUE(lone.definitionName().empty());
    lone.applyOfflineCalibration();

    readLayout(lone, "<template><models_ex/><views show_user_folder_only=\"1\"><user_ex/></views>"
                     "<base_units><item><key>Pressure</key><value><id>pressure:bar</id></value>"
                     "</item></base_units></template>");
    EXPECT_TRUE(lone.viewItemModel()->showUserFolderOnly());
    EXPECT_EQ(lone.baseUnits(), (BaseUnitMap{{L"Pressure", UnitRef(L"bar", L"pressure")}}));
    const String written = writeLayout(lone);
    for (const char* part :
         {"<models_ex", "<views show_user_folder_only=\"1\"", "<user_ex", "<key>Pressure</key>"})
        EXPECT_TRUE(contains(written, part)) << part << "\n" << written;
}

// ---- Layouts ----

TEST_F(SessionTest, OptionsOneNeitherWritesNorReadsViews)
{
    const std::string layout = "<template><views show_user_folder_only=\"1\"><user_ex "
                               "name=\"User\"/></views></template>";
    txcore::Session withViews(ecu, mediator.get(), 0, services);
    readLayout(withViews, layout);
    // Shown alone, the User folder carries the definition's name.
    EXPECT_TRUE(contains(writeLayout(withViews), "<user_ex name=\"")) << writeLayout(withViews);

    txcore::Session without(ecu, mediator.get(), txcore::Session::kNoViewItems, services);
    readLayout(without, layout);
    EXPECT_EQ(without.viewItemModel(), nullptr);
    const String written = writeLayout(without);
    EXPECT_FALSE(contains(written, "views")) << written;
    EXPECT_TRUE(contains(written, "<models_ex")) << written;
}

// Both elements present: the models come from "models" only; without it
// from "models_ex"; writing always gives "models_ex". Reading the model
// settings of an object makes its model, which tells which element was read.
TEST_F(SessionTest, ModelsBeatModelsEx)
{
    vellora::Parameter* trim = vdf->findParameter(String("trim"));
    vellora::Parameter* boost = vdf->createParameter();
    boost->setName(String("boost"));
    const korr::ModelCreator original = korr::ModelCreatorHook::get();
    std::vector<String> made;
    const korr::ModelCreatorHook::Scope counting(
        [&](korr::ISession& owner, vellora::MetaObject& object) {
            made.push_back(object.name());
            return original(owner, object);
        });
    auto settingsOf = [](vellora::MetaObject* object) {
        String type = object->text(vellora::MetaObject::TextKind::TypeName);
        if (type.empty())
            type = korr::kindNameOf(object);
        return "<model_specific><object><model/><name>" + object->name().toStdString() +
               "</name><type>" + type.toStdString() + "</type></object></model_specific>";
    };
    const std::string ofTrim = settingsOf(trim);
    const std::string ofBoost = settingsOf(boost);

    struct Case
    {
        std::string layout;
        std::vector<String> made;
    };
    const Case cases[] = {
        {"<template><models>" + ofTrim + "</models><models_ex>" + ofBoost +
             "</models_ex></template>",
         {String("trim")}},
        {"<template><models_ex>" + ofBoost + "</models_ex><models>" + ofTrim +
             "</models></template>",
         {String("trim")}},
        {"<template><models_ex>" + ofBoost + "</models_ex></template>", {String("boost")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        txcore::Session reader(ecu, mediator.get(), 0, services);
        made.clear();
        readLayout(reader, c.layout);
        EXPECT_EQ(made, c.made);
        const String written = writeLayout(reader);
        EXPECT_TRUE(contains(written, "<models_ex>")) << written;
        EXPECT_FALSE(contains(written, "<models>")) << written;
    }
}

// Repeating what the session has marks nothing; a new entry marks the
// layout and emits once, and the entries the session has keep their units.
TEST_F(SessionTest, BaseUnitsAreMergedAndMarkOnlyWhenNew)
{
    session = makeSession();
    int emitted = 0;
    session->baseUnitsChanged.connect([&] { ++emitted; });
    const std::string pressure =
        "<item><key>Pressure</key><value><id>pressure:bar</id></value></item>";
    readLayout(*session, "<template><base_units>" + pressure + "</base_units></template>");
    EXPECT_EQ(emitted, 1);
    EXPECT_EQ(frame.layoutChanges, 1);

    readLayout(*session, "<template><base_units>" + pressure + "</base_units></template>");
    EXPECT_EQ(emitted, 1);
    EXPECT_EQ(frame.layoutChanges, 1);

    readLayout(*session, "<template><base_units><item><key>Pressure</key><value><id>pressure:psi"
                         "</id></value></item><item><key>Temp</key><value><id>temperature:K</id>"
                         "</value></item></base_units></template>");
    EXPECT_EQ(emitted, 2);
    EXPECT_EQ(frame.layoutChanges, 2);
    EXPECT_EQ(session->baseUnits(), (BaseUnitMap{{L"Pressure", UnitRef(L"bar", L"pressure")},
                                                 {L"Temp", UnitRef(L"K", L"temperature")}}));

    // A layout without the element leaves the map.
    readLayout(*session, "<template/>");
    EXPECT_EQ(session->baseUnits().size(), 2u);
    EXPECT_EQ(emitted, 2);
}

TEST_F(SessionTest, BaseUnitsTravelInBothArchiveForms)
{
    BaseUnitMap units{{L"Pressure", UnitRef(L"bar", L"pressure")},
                      {L"Temp", UnitRef(L"K", L"temperature", L"abs")}};
    // Text: item, key, value, id.
    korr::ArchiveXml text(korr::ArchiveWrite);
    {
        korr::ArchiveElement root(L"base_units", text);
        txcore::transferBaseUnits(text, units);
    }
    String xml;
    text.writeToString(xml, false);
    String compact;
    for (wchar_t c : xml.toStdWString())
        if (c != L'\t' && c != L'\n' && c != L'\r')
            compact += c;
    EXPECT_TRUE(contains(compact, "<base_units><item><key>Pressure</key><value><id>pressure:bar"
                                  "</id></value></item><item><key>Temp</key><value><id>"
                                  "temperature:K:abs</id></value></item></base_units>"))
        << xml;
    // A repeated key keeps its last value; an item without "value" leaves
    // its entry as it was (a new one empty).
    korr::ArchiveXml reader(korr::ArchiveRead);
    reader.readFromString(String("<base_units><item><key>A</key><value><id>x:1</id></value>"
                                 "</item><item><key>A</key><value><id>x:2</id></value></item>"
                                 "<item><key>A</key></item><item><key>B</key></item>"
                                 "</base_units>"));
    BaseUnitMap read{{L"Old", UnitRef(L"u")}};
    {
        korr::ArchiveElement root(L"base_units", reader);
        txcore::transferBaseUnits(reader, read);
    }
    EXPECT_EQ(read, (BaseUnitMap{{L"A", UnitRef(L"2", L"x")}, {L"B", UnitRef()}}));

    // Binary: a count, then the pairs.
    std::stringstream bytes;
    {
        korr::Archive out(static_cast<std::ostream&>(bytes), korr::ArchiveWrite);
        txcore::transferBaseUnits(out, units);
    }
    BaseUnitMap back;
    {
        korr::Archive in(static_cast<std::istream&>(bytes), korr::ArchiveRead);
        txcore::transferBaseUnits(in, back);
    }
    EXPECT_EQ(back, units);
    // A count beyond what the input holds is refused before anything is
    // made.
    std::stringstream huge(std::string("\xff\xff\xff\x7f", 4));
    korr::Archive in(static_cast<std::istream&>(huge), korr::ArchiveRead);
    BaseUnitMap none;
    EXPECT_THROW(txcore::transferBaseUnits(in, none), korr::ArchiveReadFailException);
}

// ---- Units ----

// The user's change of a unit reaches the definition once; the
// definition's reset that follows copies the units back without writing
// them again.
TEST_F(SessionTest, AUnitChangeWritesTheDefinitionOnce)
{
    session = makeSession();
    int definitionWrites = 0;
    vdf->unitsChanged.connect([&] { ++definitionWrites; });
    int modelChanges = 0;
    session->unitsModel().changed.connect([&] { ++modelChanges; });

    korr::units::UnitQuantityData quantity;
    quantity.id = String("flow");
    quantity.name = String("Flow");
    ASSERT_TRUE(session->unitsModel().addUserQuantity(quantity));
    EXPECT_EQ(definitionWrites, 1);
    ASSERT_NE(vdf->unitSystem(), nullptr);
    const korr::units::UnitSystem* written = vdf->unitSystem().get();
    EXPECT_GE(written->quantities.indexOfQuantity(String("flow")), 0);

    ecu->setDefinition(vdf.get()); // the definition reset
    EXPECT_EQ(definitionWrites, 1);
    EXPECT_EQ(vdf->unitSystem().get(), written);
    EXPECT_EQ(modelChanges, 2); // the change, then the copy back
    EXPECT_GE(session->unitsModel().quantities.indexOfQuantity(String("flow")), 0);

    // The copy in the definition is the definition's own: its signal does
    // not lead back to the session.
    vdf->unitSystem()->changed();
    EXPECT_EQ(definitionWrites, 1);
}

// The session starts with its definition's units (the program's, while the
// definition has none of its own).
TEST_F(SessionTest, StartsWithTheUnitsOfItsDefinition)
{
    session = makeSession();
    const auto& program = korr::units::UnitSystem::instance().quantities;
    ASSERT_GT(program.rowCount(), 0);
    EXPECT_EQ(session->unitsModel().quantities.rowCount(), program.rowCount());
    EXPECT_EQ(vdf->unitSystem(), nullptr) << "copying in writes nothing back";

    txcore::Session lone(nullptr, nullptr, 0, services);
    EXPECT_EQ(lone.unitsModel().quantities.rowCount(), 0);
}

// ---- The context stack ----

TEST_F(SessionTest, FromContextFindsTheNewestSession)
{
    session = makeSession();
    txcore::Session other(nullptr, nullptr, txcore::Session::kNoViewItems, services);
    korr::ArchiveXml archive(korr::ArchiveWrite);
    EXPECT_EQ(txcore::Session::fromContext(archive), nullptr);
    archive.pushContext(korr::Variant(static_cast<const void*>(&frame))); // not a session
    {
        txcore::SessionContextScope first(archive, session.get());
        EXPECT_EQ(txcore::Session::fromContext(archive), session.get());
        {
            txcore::SessionContextScope second(archive, &other);
            archive.pushContext(korr::Variant(static_cast<const void*>(&frame)));
            EXPECT_EQ(txcore::Session::fromContext(archive), &other);
            EXPECT_EQ(txcore::IViewSession::fromContext(archive), &other);
            EXPECT_EQ(korr::sessionFromArchive(archive), &other);
            archive.popContext();
        }
        EXPECT_EQ(txcore::Session::fromContext(archive), session.get());
        // A model session that is no Session is skipped.
        korr::calmodel_test::TestSession plain;
        korr::SessionArchiveScope model(archive, &plain);
        EXPECT_EQ(txcore::Session::fromContext(archive), session.get());
    }
    EXPECT_EQ(txcore::Session::fromContext(archive), nullptr);
}

// ---- Objects and models ----

TEST_F(SessionTest, CurrentObjectAndModelsByObjectAndName)
{
    session = makeSession();
    vellora::Parameter* trim = vdf->findParameter(String("trim"));
    std::vector<vellora::MetaObject*> seen;
    session->currentObjectChanged.connect([&](vellora::MetaObject* o) { seen.push_back(o); });
    session->setCurrentObject(trim);
    session->setCurrentObject(trim);
    session->setCurrentObject(nullptr);
    EXPECT_EQ(seen, (std::vector<vellora::MetaObject*>{trim, nullptr}));

    korr::IMetaObjectModel* model = session->metaObjectModel(trim);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getObject(), trim);
    EXPECT_EQ(session->metaObjectModelByName(String("trim")), model);
    korr::IMetaObjectModel* gone = session->metaObjectModelByName(String("Gone"));
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(gone->getObject(), nullptr);
    EXPECT_EQ(session->metaObjectModelByName(String("Gone")), gone);
    EXPECT_EQ(session->metaObjectModel(nullptr), nullptr);
}

// The models' ranges follow the user's "Range Mode" as the session's
// settings hold it at the time they are derived.
TEST_F(SessionTest, TheRangeModePreferenceComesFromTheSettings)
{
    session = makeSession();
    korr::ViewRange& range =
        session->metaObjectModel(vdf->findParameter(String("trim")))->getRange();
    settings.options().rangeMode = korr::RangeMode::none;
    EXPECT_EQ(session->rangeModePreference(), korr::RangeMode::none);
    range.invalidate();
    EXPECT_EQ(range.effectiveMode(), korr::RangeMode::none);
    settings.options().rangeMode = korr::RangeMode::fixed;
    EXPECT_EQ(range.effectiveMode(), korr::RangeMode::fixed);
}

// ---- Working layouts ----

TEST_F(SessionTest, LastWorkingLayoutIsKeptUnderTheDefinitionsName)
{
    session = makeSession();
    EXPECT_EQ(session->lastWorkingLayoutKey(), "LastWorkingLayout/SESSTEST");
    EXPECT_TRUE(session->lastWorkingLayout().empty());
    const String path("/layouts/mine.qxt");
    session->setLastWorkingLayout(path);
    EXPECT_EQ(settings.value(String("LastWorkingLayout/SESSTEST")).toString(), path);
    EXPECT_EQ(session->lastWorkingLayout(), path);
    EXPECT_FALSE(settings.isDirty());
    korr::UserSettings reread(korr::testing::pathText(dir / "user_settings.xml"));
    EXPECT_EQ(reread.value(String("LastWorkingLayout/SESSTEST")).toString(), path);

    txcore::Session lone(nullptr, nullptr, 0, services);
    lone.setLastWorkingLayout(String("/elsewhere.qxt"));
    EXPECT_TRUE(lone.lastWorkingLayout().empty());
    EXPECT_EQ(settings.values().count(String("LastWorkingLayout/")), 0u);
}

// ---- Calibration resets ----

// Each reset posts its own call; each call reloads the preferences and
// applies them to the definition (which then announces its units once).
TEST_F(SessionTest, TwoCalibrationResetsPostTwoGuardedCalls)
{
    session = makeSession();
    korr::testing::pumpEvents();
    int applied = 0;
    vdf->unitsChanged.connect([&] { ++applied; });
    const std::size_t before = pendingPosts();
    ecu->calibrationReset();
    ecu->calibrationReset();
    EXPECT_EQ(pendingPosts(), before + 2);
    EXPECT_EQ(applied, 0) << "nothing runs inside the signal";
    korr::testing::pumpEvents();
    EXPECT_EQ(applied, 2);
    EXPECT_TRUE(errors.empty());

    // A call that arrives after its session went does nothing.
    ecu->calibrationReset();
    session.reset();
    korr::testing::pumpEvents();
    EXPECT_EQ(applied, 2);
    EXPECT_EQ(pendingPosts(), before);
}

// The preferences are read from the user's file; one that does not read is
// shown, and the apply step still runs.
TEST_F(SessionTest, ACalibrationResetReportsEachStepsError)
{
    session = makeSession();
    korr::testing::writeFile(dir.path() / "KORR" / "TXv4" / "units.qxu", "this is no XML");
    ASSERT_TRUE(korr::pathExists(korr::units::UnitPreferences::userFile()))
        << korr::units::UnitPreferences::userFile().toStdString();
    int applied = 0;
    vdf->unitsChanged.connect([&] { ++applied; });
    ecu->calibrationReset();
    korr::testing::pumpEvents();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_FALSE(errors[0].empty());
    EXPECT_EQ(applied, 1);
}

// The ECU's image keeps its base unit overrides as its "UNITS" text: a reset
// attaches it to the preferences, its overrides come before the project's,
// and a change goes back into its text. No preference file is needed.
TEST_F(SessionTest, TheCalibrationsUnitTextReachesThePreferences)
{
    using korr::units::BaseUnitScope;
    auto* image = dynamic_cast<vellora::Calibration*>(ecu->calibration());
    ASSERT_NE(image, nullptr);
    image->setValueForKey(
        String("UNITS"),
        korr::Variant(String("<units><base><unit scalar=\"Pressure\" id=\"pressure:psi\"/>"
                             "</base></units>")));
    session = makeSession();
    session->setBaseUnits(
        BaseUnitMap{{String("Pressure"), UnitRef::fromScriptId(L"pressure:bar")}});
    ecu->calibrationReset();
    korr::testing::pumpEvents();
    korr::units::UnitPreferences& prefs = *session->unitPreferences();
    ASSERT_NE(session->unitCalibration(), nullptr);
    EXPECT_EQ(prefs.baseUnit(*vdf, 0, BaseUnitScope::Resolved),
              UnitRef::fromScriptId(L"pressure:psi"));
    EXPECT_EQ(prefs.baseUnit(*vdf, 0, BaseUnitScope::Project),
              UnitRef::fromScriptId(L"pressure:bar"));

    prefs.setBaseUnitOverride(*vdf, 0, UnitRef::fromScriptId(L"pressure:kPa"),
                              BaseUnitScope::Calibration);
    EXPECT_TRUE(contains(image->valueForKey(String("UNITS")).toString(), "pressure:kPa"));
    EXPECT_TRUE(errors.empty());
}

// A definition that came without units of its own takes the session's when
// the preferences are applied, so that a display unit chosen for a user
// scalar converts its values.
TEST_F(SessionTest, ADefinitionWithoutUnitsTakesTheSessionsWhenPreferencesApply)
{
    session = makeSession();
    ASSERT_EQ(vdf->unitSystem(), nullptr);
    ecu->calibrationReset();
    korr::testing::pumpEvents();
    ASSERT_NE(vdf->unitSystem(), nullptr);
    vellora::UserScalar* pressure = vdf->findUserScalar(String("Pressure"));
    pressure->setUnits(UnitRef::fromScriptId(L"pressure:kPa"));
    pressure->setScaled(true);
    pressure->setDisplayUnits(UnitRef::fromScriptId(L"pressure:psi"));
    EXPECT_EQ(pressure->unitsRecord(), UnitRef::fromScriptId(L"pressure:psi"));
}

// An image that goes is let go of at once, before the reset's posted work
// runs: an override set meanwhile reaches no dead image; the next image is
// attached by that work, and without an image none stays attached.
TEST_F(SessionTest, AClosedCalibrationLeavesThePreferencesWithoutIt)
{
    using korr::units::BaseUnitScope;
    session = makeSession();
    ecu->calibrationReset();
    korr::testing::pumpEvents();
    ASSERT_NE(session->unitCalibration(), nullptr);

    auto next = std::make_shared<vellora::Calibration>(*vdf);
    next->setValueForKey(
        String("UNITS"),
        korr::Variant(String("<units><base><unit scalar=\"Pressure\" id=\"pressure:Pa\"/>"
                             "</base></units>")));
    ecu->attachCalibration(next);
    EXPECT_EQ(session->unitCalibration(), nullptr);
    session->unitPreferences()->setBaseUnitOverride(*vdf, 0, UnitRef::fromScriptId(L"pressure:kPa"),
                                                    BaseUnitScope::Calibration);
    korr::testing::pumpEvents();
    ASSERT_NE(session->unitCalibration(), nullptr);
    EXPECT_EQ(session->unitPreferences()->baseUnit(*vdf, 0, BaseUnitScope::Calibration),
              UnitRef::fromScriptId(L"pressure:Pa"));

    next.reset();
    ecu->attachCalibration(nullptr);
    EXPECT_EQ(session->unitCalibration(), nullptr);
    korr::testing::pumpEvents();
    EXPECT_EQ(session->unitCalibration(), nullptr);
    EXPECT_TRUE(errors.empty());
}

TEST(SessionErrorGuardTest, ShowsEachKindOfExceptionAsText)
{
    struct Case
    {
        std::function<void()> work;
        std::string shown; // empty: nothing shown
    };
    const Case cases[] = {
        {[] {}, ""},
        {[] { throw korr::Exception(String("Unit file is broken")); }, "Unit file is broken"},
        {[] { throw std::runtime_error("Z\xc3\xbcndung"); }, "Z\xc3\xbcndung"},
        {[] { throw 42; }, "Unspecified Exception"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        std::vector<String> shown;
        txcore::runInErrorGuard(c.work, [&](const String& text) { shown.push_back(text); });
        if (c.shown.empty()) {
            EXPECT_TRUE(shown.empty());
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0], String::fromUtf8(c.shown));
        }
    }
    // A display that throws stops nothing.
    txcore::runInErrorGuard([] { throw 1; }, [](const String&) { throw 2; });
}

// Without a display hook the errors go to the error box (which the silent
// mode keeps as the last message).
TEST_F(SessionTest, TheDefaultDisplayIsTheErrorBox)
{
    services.showError = nullptr;
    session = makeSession();
    korr::testing::writeFile(dir.path() / "KORR" / "TXv4" / "units.qxu", "this is no XML");
    korr::gui::wx::SilentModeScope silent;
    ecu->calibrationReset();
    korr::testing::pumpEvents();
    EXPECT_FALSE(korr::lastMessage().empty());
}

// ---- The off-line calibration ----

TEST_F(SessionTest, TheOfflineCalibrationFollowsTheCalibrationsDefinition)
{
    session = makeSession();
    std::shared_ptr<vellora::Calibration> offline = session->offlineCalibration();
    ASSERT_NE(offline, nullptr);
    EXPECT_EQ(offline->vdf()->name(), "SESSTEST");
    EXPECT_EQ(session->offlineCalibration(), offline);
    EXPECT_EQ(session->calibrationVdf(), ecu->calibration()->vdf());

    // Its data go into the ECU's calibration.
    const std::uint8_t value = 0x5A;
    ASSERT_TRUE(offline->writeBytes({kCalStart + 0x10, 1}, &value, 0, 0));
    session->applyOfflineCalibration();
    std::uint8_t read = 0;
    ASSERT_TRUE(ecu->calibration()->readBytes({kCalStart + 0x10, 1}, &read));
    EXPECT_EQ(read, value);

    // A calibration of another definition gets an off-line calibration of
    // its own.
    auto otherVdf = makeDefinition("OTHER", "2.00");
    ecu->attachCalibration(std::make_shared<vellora::Calibration>(*otherVdf));
    std::shared_ptr<vellora::Calibration> second = session->offlineCalibration();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, offline);
    EXPECT_EQ(second->vdf()->name(), "OTHER");

    ecu->attachCalibration(nullptr);
    EXPECT_EQ(session->offlineCalibration(), nullptr);
    session->applyOfflineCalibration();
}

TEST_F(SessionTest, TheScratchCalibrationCopiesTheLiveOneAndFollowsItsDefinition)
{
    session = makeSession();
    std::shared_ptr<vellora::Calibration> scratch = session->scratchCalibration();
    ASSERT_NE(scratch, nullptr);
    EXPECT_NE(scratch, session->offlineCalibration());
    EXPECT_EQ(session->scratchCalibration(), scratch);

    // A reset takes the live bytes; writes to the scratch stay there.
    const std::uint8_t live = 0x21;
    ASSERT_TRUE(ecu->calibration()->writeBytes({kCalStart + 0x10, 1}, &live, 0, 0));
    ASSERT_EQ(session->resetScratchCalibration(), scratch.get());
    std::uint8_t read = 0;
    ASSERT_TRUE(scratch->readBytes({kCalStart + 0x10, 1}, &read));
    EXPECT_EQ(read, live);
    const std::uint8_t other = 0x42;
    ASSERT_TRUE(scratch->writeBytes({kCalStart + 0x10, 1}, &other, 0, 0));
    ASSERT_TRUE(ecu->calibration()->readBytes({kCalStart + 0x10, 1}, &read));
    EXPECT_EQ(read, live);

    auto otherVdf = makeDefinition("OTHER", "2.00");
    ecu->attachCalibration(std::make_shared<vellora::Calibration>(*otherVdf));
    std::shared_ptr<vellora::Calibration> second = session->scratchCalibration();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, scratch);
    EXPECT_EQ(second->vdf()->name(), "OTHER");

    ecu->attachCalibration(nullptr);
    EXPECT_EQ(session->scratchCalibration(), nullptr);
    EXPECT_EQ(session->resetScratchCalibration(), nullptr);
}

// ---- Messages ----

TEST_F(SessionTest, StatusMessagesGoToTheMediatorAndPopTheStatusUp)
{
    session = makeSession();
    session->showStatusMessage(String("Pot box 2 unplugged"));
    EXPECT_EQ(frame.popUps, 1);
    const auto& messages = mediator->statusMessages().messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().text, "Pot box 2 unplugged");
    EXPECT_EQ(messages.back().level, vellora::CommsMsgWarning);

    txcore::Session other(ecu, nullptr, txcore::Session::kNoViewItems, services);
    const std::size_t count = messages.size();
    other.showStatusMessage(String("nobody hears this"));
    EXPECT_EQ(frame.popUps, 1);
    EXPECT_EQ(messages.size(), count);
}

} // namespace
} // namespace sessiontest
