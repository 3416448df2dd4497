// The unit controls of the dashboard over the real session: the display
// unit list of a user scalar, the selector's rows and texts, the dialog's
// overrides and user units, and the two unit views.
#include "app/analysis_views/windows/UnitSelector.h"
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/VdfObjectModel.h"
#include "app/dashboard/UnitViews.h"
#include "app/dashboard/UserScalarSelector.h"
#include "app/session/testsupport/SessionFixture.h"
#include "app/views/ViewRegistry.h"
#include "core/models/properties/PropertyModel.h"
#include "core/runtime/settings/Settings.h"
#include "core/units/UnitPreferences.h"
#include "core/units/UnitSystem.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/UserScalar.h"
#include "ecu/objects/testsupport/ValueObjectIndex.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>

namespace unit_controls_test {

using korr::String;
using korr::units::BaseUnitScope;
using korr::units::UnitRef;
using txcore::UserScalarSelector;
using txcore::UserScalarSelectorDialog;

// Drives the unit selector, its dialog and the two unit views against a real session in which the
// scalar "Pressure" starts out in kPa. The session's unit preferences and the definition vdf are
// the shared state: a test changes a control through its methods, then reads back what was stored
// there and what the control shows. The fixture sets the scalar's unit, makes the session and then
// the parent frame, and deletes the frame before the base fixture tears down. Dialogs that would
// wait for a user are answered by injected runners, so the tests run unattended.
UnitRef ref(const wchar_t* scriptId)
{
    return UnitRef::fromScriptId(String(scriptId));
}

class UnitControlsTest : public sessiontest::SessionTest
{
protected:
    // The base fixture goes first because pressure() looks the scalar up in vdf. The unit is set
    // before makeSession, so the session is built over a scalar that already has its kPa.
    void SetUp() override
    {
        SessionTest::SetUp();
        pressure()->setUnits(ref(L"pressure:kPa"));
        session = makeSession();
        frame = new wxFrame(nullptr, wxID_ANY, "units", wxPoint(40, 40), wxSize(300, 200));
        frame->Show();
    }
    // The frame goes before the base teardown because its child controls were handed the session's
    // preferences. It is deleted directly, since Destroy() on a top-level window puts the deletion
    // off to the event loop, which could then run after the session is gone.
    void TearDown() override
    {
        delete frame;
        SessionTest::TearDown();
    }
    vellora::UserScalar* pressure() { return vdf->findUserScalar(String("Pressure")); }
    // Dereferences the session, so it can be used only once SetUp has made one.
    korr::units::UnitPreferences& prefs() { return *session->unitPreferences(); }
    // The rows' long names, in order.
    static std::vector<String> names(const korr::units::UnitQuantity& list)
    {
        std::vector<String> result;
        for (const korr::units::UnitDefinition& unit : list.units)
            result.push_back(unit.longName);
        return result;
    }
    // Looks up by the bare unit id ("psi"), not by the script id ("pressure:psi"). An id the list
    // lacks gives -1, so callers name units they expect to be there.
    int rowOf(const korr::units::UnitQuantity& list, const wchar_t* unitId)
    {
        return list.indexOfUnit(String(unitId));
    }

    // Parent of the controls the tests create with new, which are therefore destroyed along with
    // it and need no delete of their own.
    wxFrame* frame = nullptr;
};

// The list of a quantity the units know ends with "Base Unit" and
// "Default"; without a quantity only "Default" is left, its symbol the
// scalar's own unit.
TEST_F(UnitControlsTest, TheDisplayListFollowsTheActiveBasesQuantity)
{
    korr::units::UnitQuantity list;
    txcore::fillDisplayUnits(prefs(), pressure(), ref(L"pressure:kPa"), list);
    const korr::units::UnitQuantity* quantity = prefs().unitsModel().quantity(String("pressure"));
    ASSERT_NE(quantity, nullptr);
    // The two extra rows follow the quantity's own units: with 10 units, "Base Unit" is row 10 and
    // "Default" row 11. This has to be an ASSERT, as the unsigned size() - 2 below would wrap
    // around on a list shorter than two.
    ASSERT_EQ(list.units.size(), quantity->units.size() + 2);
    const korr::units::UnitDefinition& base = list.units[list.units.size() - 2];
    EXPECT_EQ(base.longName, String("Base Unit"));
    // The constructor takes the unit first and the quantity second, the reverse of the order in a
    // script id such as "pressure:kPa".
    EXPECT_EQ(base.id, UnitRef(String("@Base"), String("pressure")));
    // The row's id is a marker, but its symbol is that of the active base passed to
    // fillDisplayUnits, here kPa.
    EXPECT_EQ(base.displayUnit, quantity->findUnitExact(String("kPa"))->displayUnit);
    EXPECT_FALSE(base.user);
    EXPECT_EQ(list.units.back().longName, String("Default"));
    EXPECT_TRUE(list.units.back().id.isEmpty());
    EXPECT_EQ(list.units.back().displayUnit, String("kPa"));

    // A unit made from one string names no quantity. The same list object is filled again on
    // purpose: finding the single row "Default" also proves that the earlier rows are replaced and
    // not appended to.
    pressure()->setUnits(UnitRef(String("widgets")));
    txcore::fillDisplayUnits(prefs(), pressure(), UnitRef(String("widgets")), list);
    EXPECT_EQ(names(list), std::vector<String>{String("Default")});
    EXPECT_EQ(list.units.back().displayUnit, String("widgets"));
}

// Showing a scalar records its (empty) selection; the rows store their
// units: "Base Unit" the marker, "Default" nothing; each choice is told.
TEST_F(UnitControlsTest, TheSelectorStoresTheChosenRow)
{
    auto* selector = new UserScalarSelector(frame, &prefs());
    std::vector<vellora::UserScalar*> told;
    // Connected before setScalar, so that the check for an empty told further down would catch a
    // signal sent for merely showing a scalar.
    selector->changed.connect([&](vellora::UserScalar* scalar) { told.push_back(scalar); });
    selector->setScalar(pressure());
    ASSERT_NE(prefs().findSelection(String("Pressure")), nullptr);
    EXPECT_TRUE(prefs().findSelection(String("Pressure"))->unit.isEmpty());
    EXPECT_EQ(selector->text(), String("Default [kPa]"));
    EXPECT_TRUE(told.empty());

    // A reference to the selector's own list, not a copy, so the row numbers worked out below
    // refer to the rows the selector has at that moment.
    const korr::units::UnitQuantity& list = selector->displayUnits();
    selector->chooseRow(rowOf(list, L"psi"));
    EXPECT_EQ(prefs().findSelection(String("Pressure"))->unit.unit, String("psi"));
    EXPECT_TRUE(selector->text().StartsWith("Pound"));

    selector->chooseRow(rowOf(list, L"@Base"));
    EXPECT_EQ(selector->selected(), UnitRef(String("@Base"), String("pressure")));
    EXPECT_EQ(selector->text(), String("Base Unit [kPa]"));

    // "Default" closes the list, so its row is the size less one, whatever number of units the
    // quantity has.
    selector->chooseRow(int(list.units.size()) - 1);
    EXPECT_TRUE(selector->selected().isEmpty());
    EXPECT_EQ(selector->text(), String("Default [kPa]"));
    // One entry for each of the choices psi, "Base Unit" and "Default", all naming the same
    // scalar; going back to "Default" counts as a choice too.
    EXPECT_EQ(told, (std::vector<vellora::UserScalar*>(3, pressure())));

    selector->chooseRow(99);
    EXPECT_EQ(told.size(), 3u) << "a row outside the list chooses nothing";

    // setUnit takes a unit without going through the rows, so it can hold one that no row offers.
    // The text then falls back to the script id in place of a name.
    selector->setUnit(ref(L"pressure:gone"));
    EXPECT_EQ(selector->text(), String("Invalid [pressure:gone]")) << "a unit the units lack";
}

// OK stores the overrides and the selection; a project override of another
// quantity makes the active base's unit the selection.
TEST_F(UnitControlsTest, TheDialogStoresTheOverridesOnOk)
{
    auto* selector = new UserScalarSelector(frame, &prefs());
    selector->setScalar(pressure());
    // Starts from psi, a unit that does not belong to temperature, so the project override set in
    // the dialog has a selection to push aside.
    selector->chooseRow(rowOf(selector->displayUnits(), L"psi"));
    String title;
    // The runner stands in for showing the dialog, and what it returns is the result configure()
    // acts on. It therefore calls accept() first and then passes on the return code that accept()
    // left.
    selector->setDialogRunner([&](UserScalarSelectorDialog& dialog) {
        title = dialog.GetTitle();
        EXPECT_EQ(dialog.optionEditor(), nullptr) << "the scalar has no units option";
        EXPECT_EQ(dialog.selected().unit, String("psi"));
        // The override moves the effective base from pressure to temperature. The selected psi no
        // longer fits that quantity, so the selection becomes the new base's own unit, C.
        dialog.projectSelector().setUnit(ref(L"temperature:C"));
        EXPECT_EQ(dialog.effectiveBase(), ref(L"temperature:C"));
        EXPECT_EQ(dialog.selected(), ref(L"temperature:C"));
        // Set after the project override and to another quantity. Both are stored, yet the active
        // base checked at the end stays temperature:C, which shows that the project scope goes
        // before this one.
        dialog.ecuNameSelector().setUnit(ref(L"pressure:bar"));
        dialog.accept();
        return dialog.GetReturnCode();
    });
    selector->configure();
    // The unit in the title is the active base at the time the dialog opened, before the runner
    // changed it.
    EXPECT_EQ(title, String("Configure Pressure [pressure:kPa]"));
    EXPECT_EQ(prefs().baseUnit(*vdf, 0, BaseUnitScope::Project), ref(L"temperature:C"));
    EXPECT_EQ(session->baseUnits().at(String("Pressure")), ref(L"temperature:C"));
    EXPECT_EQ(prefs().baseUnit(*vdf, 0, BaseUnitScope::EcuName), ref(L"pressure:bar"));
    EXPECT_EQ(prefs().findSelection(String("Pressure"))->unit, ref(L"temperature:C"));
    EXPECT_EQ(selector->activeBase(), ref(L"temperature:C"));

    // Cancel changes nothing.
    selector->setDialogRunner([](UserScalarSelectorDialog& dialog) {
        // The edit differs from the stored temperature:C, so the check after configure() would
        // notice if a cancelled dialog still wrote its overrides.
        dialog.projectSelector().setUnit(UnitRef());
        return int(wxID_CANCEL);
    });
    selector->configure();
    EXPECT_EQ(prefs().baseUnit(*vdf, 0, BaseUnitScope::Project), ref(L"temperature:C"));
}

// A user unit that another is defined against is not deleted; one that
// none uses is asked about, No being the answer here.
TEST_F(UnitControlsTest, DeletingAUserUnitIsRefusedWhileAnotherUsesIt)
{
    korr::units::UserUnitDefinition mine;
    mine.id = ref(L"pressure:myPa");
    mine.longName = String("My Pascal");
    mine.displayUnit = String("mPa");
    prefs().addUserUnit(mine);
    korr::units::UserUnitDefinition derived;
    derived.id = ref(L"pressure:myKPa");
    derived.longName = String("My Kilo");
    derived.displayUnit = String("mkPa");
    // Names the other unit by its bare id, without the quantity. This reference is what blocks the
    // deletion of myPa below.
    derived.relativeUnit = String("myPa");
    derived.relM = 0.001;
    prefs().addUserUnit(derived);

    UserScalarSelectorDialog dialog(frame, prefs(), *pressure(), String("Units"));
    dialog.setSelected(ref(L"pressure:myPa"));
    // The button is enabled for a user unit even while another unit depends on it; the dependency
    // is looked at when deleteUnit() runs, which then explains the refusal.
    EXPECT_TRUE(dialog.deleteButton().IsEnabled());
    EXPECT_EQ(dialog.editButton().GetLabel(), "Edit...");
    // In silent mode the refusal is not shown as a box that waits for a click, and its text can be
    // read back through lastMessage().
    korr::gui::wx::SilentModeScope silent;
    dialog.deleteUnit();
    EXPECT_EQ(korr::lastMessage(),
              String("Unit Can't be Deleted\n\nThe unit is referenced by:\nMy Kilo [mkPa]"));
    ASSERT_NE(prefs().findUnit(ref(L"pressure:myPa")), nullptr);

    // No unit is defined against myKPa, so deleting it gets past the reference check and reaches
    // the question.
    dialog.setSelected(ref(L"pressure:myKPa"));
    std::vector<String> asked;
    int answer = wxID_NO;
    // The runner captures answer by reference, so the same hook says No to the first deletion and
    // Yes to the second once the variable is changed. Texts are recorded for message dialogs
    // alone, but the answer goes to whatever dialog is run.
    korr::gui::wx::ModalRunnerHook::Scope runner([&](wxDialog& box) {
        if (auto* message = dynamic_cast<wxMessageDialog*>(&box))
            asked.push_back(message->GetMessage());
        return answer;
    });
    dialog.deleteUnit();
    EXPECT_EQ(asked, std::vector<String>{String("Delete user unit [pressure:myKPa]?")});
    EXPECT_NE(prefs().findUnit(ref(L"pressure:myKPa")), nullptr);
    answer = wxID_YES;
    dialog.deleteUnit();
    EXPECT_EQ(prefs().findUnit(ref(L"pressure:myKPa")), nullptr);
    // Once its unit is deleted, the dialog must not keep it selected. The test leaves open whether
    // the selection becomes empty or moves to another unit.
    EXPECT_TRUE(dialog.selected().isEmpty() || dialog.selected().unit != String("myKPa"));

    // kPa is not a user unit: it cannot be deleted, and the edit button turns from "Edit..." into
    // "Info...".
    dialog.setSelected(ref(L"pressure:kPa"));
    EXPECT_FALSE(dialog.deleteButton().IsEnabled());
    EXPECT_EQ(dialog.editButton().GetLabel(), "Info...");
}

// The preference view applies a chosen unit to the definition at once and
// writes the user's preference file; a name the definition lacks leaves it
// empty.
TEST_F(UnitControlsTest, ThePreferenceViewAppliesAndSavesAChoice)
{
    // The view's name has to be registered before makeView can find it. Several tests call this in
    // one process, so registering again must work.
    txcore::registerUnitViews();
    wxWindow* made = korr::ViewRegistry::instance().makeView(String("UnitPreferenceView"), frame);
    auto* view = dynamic_cast<txcore::UnitPreferenceView*>(made);
    ASSERT_NE(view, nullptr);
    view->setSession(session.get());
    // A name without a scalar is tried first, so the view is seen with a session but nothing to
    // show before a real scalar is picked.
    view->setUserScalarName(String("Nothing"));
    EXPECT_EQ(view->userScalar(), nullptr);
    EXPECT_TRUE(view->selector().displayUnits().units.empty());

    view->setUserScalarName(String("Pressure"));
    ASSERT_EQ(view->userScalar(), pressure());
    int unitsChanged = 0;
    // Connected after the scalar is chosen, so the count covers the unit choices below and not the
    // setup.
    vdf->unitsChanged.connect([&] { ++unitsChanged; });
    view->setUnitScriptId(String("pressure:psi"));
    EXPECT_EQ(pressure()->displayUnits(), ref(L"pressure:psi"));
    EXPECT_EQ(unitsChanged, 1);
    EXPECT_TRUE(korr::pathExists(korr::units::UnitPreferences::userFile()));
    view->setUnitScriptId(String("pressure:psi"));
    EXPECT_EQ(unitsChanged, 1) << "the unit already shown changes nothing";
    EXPECT_TRUE(errors.empty());
}

// A scalar with a units option edits the option's value in its
// "Calibration Option" row; a new value of the option in the calibration
// shows the units again, a write elsewhere leaves the dialog as it is.
TEST_F(UnitControlsTest, TheUnitsOptionRowFollowsTheCalibration)
{
    // The entries carry the scalar names: the option's value 0 stands for "Pressure" and 1 for
    // "Other".
    vellora::Enumeration* parents = vdf->createEnumeration();
    parents->setName(String("Parents"));
    parents->addEntry("Pressure", vellora::Var::ofInt32(0));
    parents->addEntry("Other", vellora::Var::ofInt32(1));
    vellora::Option* option = vdf->createOption();
    option->setName(String("units_choice"));
    option->setDataType(11);
    option->setAddress(sessiontest::kCalStart + 0x20, 1);
    option->setEnumerationIndex(parents->vdfIndex());
    vellora::UserScalar* chosen = vdf->createUserScalar();
    chosen->setName(String("Chosen"));
    chosen->setUnits(ref(L"pressure:kPa"));
    // The scalar refers to its option by index among the definition's value objects, not by
    // pointer, so the option must already be part of the definition here.
    chosen->setDynamicUnitsOption(vellora::testing::valueObjectIndexOf(*vdf, option));
    ASSERT_NE(chosen->calibration(), nullptr);

    UserScalarSelectorDialog dialog(frame, prefs(), *chosen, String("Units"));
    ASSERT_NE(dialog.optionEditor(), nullptr);
    EXPECT_EQ(dynamic_cast<wxStaticText*>(dialog.optionEditor()), nullptr)
        << "the option's own editor, not its name";
    EXPECT_TRUE(dialog.optionEditor()->IsEnabled());

    korr::units::UserUnitDefinition mine;
    mine.id = ref(L"pressure:myPa");
    mine.longName = String("My Pascal");
    mine.displayUnit = String("mPa");
    // Added behind the open dialog's back, which does not refresh its list. The missing myPa thus
    // serves as a probe: it turns up as soon as the dialog fills its units again, and not before.
    prefs().addUserUnit(mine);
    ASSERT_EQ(dialog.displayUnits().indexOfUnit(String("myPa")), -1);
    vdf->findParameter(String("trim"))->setRaw(vellora::Var::ofInt32(3), 0);
    EXPECT_EQ(dialog.displayUnits().indexOfUnit(String("myPa")), -1)
        << "a write outside the option";
    // Changes the option to 1, a write the dialog does follow. It refills the list, and the probe
    // unit now has a row.
    option->setRaw(vellora::Var::ofInt32(1), 0);
    EXPECT_GE(dialog.displayUnits().indexOfUnit(String("myPa")), 0);
}

// A dialog saves its geometry when it is destroyed and the next one reads it when it is made, so
// the first lives in a block of its own.
TEST_F(UnitControlsTest, TheNextDialogTakesTheGeometryOfTheLast)
{
    // Sends the user settings to the fixture's own object. It is declared outside the block
    // because both dialogs need it, the first one even in its destructor.
    const korr::UserSettingsAccessorHook::Scope accessor(
        [this]() -> korr::ISettings* { return &settings; });
    {
        UserScalarSelectorDialog dialog(frame, prefs(), *pressure(), String("Units"));
        // The odd surplus over the minimum keeps a default or minimum size from passing by chance:
        // a minimum of 400 by 300 would give 437 by 341.
        const wxSize wanted = dialog.GetMinSize() + wxSize(37, 41);
        dialog.SetSize(wanted);
    }
    EXPECT_FALSE(settings.value(String(txcore::kUnitsDialogGeometryKey)).toString().empty());
    UserScalarSelectorDialog next(frame, prefs(), *pressure(), String("Units"));
    EXPECT_EQ(next.GetSize(), next.GetMinSize() + wxSize(37, 41));
}

// "unit_preference" offers the definition's user scalars only while the
// view has a session; a typed name picks the scalar (ignoring case).
TEST_F(UnitControlsTest, ThePreferencePropertyChoosesAUserScalar)
{
    txcore::registerUnitViews();
    auto* view = dynamic_cast<txcore::UnitPreferenceView*>(
        korr::ViewRegistry::instance().makeView(String("UnitPreferenceView"), frame));
    ASSERT_NE(view, nullptr);
    {
        // Without a session there are no scalars to offer, so the choice is left out while the
        // plain name property remains.
        korr::RCPtr<korr::PropertyModel> bare(new korr::PropertyModel);
        view->defineProperties(*bare);
        EXPECT_EQ(bare->findNode(String("Unit Preference")), nullptr);
        EXPECT_NE(bare->findNode(String("Unit Preference Name")), nullptr);
    }
    view->setSession(session.get());
    korr::RCPtr<korr::PropertyModel> model(new korr::PropertyModel);
    view->defineProperties(*model);
    korr::PropertyNode* node = model->findNode(String("Unit Preference"));
    ASSERT_NE(node, nullptr);
    // Typed in lower case; the view and the property then both report the scalar's own spelling,
    // "Pressure".
    node->property->setValueText(String("pressure"));
    EXPECT_EQ(view->userScalar(), pressure());
    EXPECT_EQ(view->userScalarName(), String("Pressure"));
    EXPECT_EQ(node->property->valueText(), String("Pressure"));

    // The list the property offers knows only this definition's scalars.
    korr::VdfObjectModel<vellora::UserScalar>* list = session->modelManager()->userScalarModel();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->indexOf(pressure()), 0);
    // The other definition has a scalar of the same name, so the -1 shows that the list goes by
    // the object and not by its name.
    auto other = sessiontest::makeDefinition("OTHER");
    EXPECT_EQ(list->indexOf(other->findUserScalar(String("Pressure"))), -1);

    node->property->setValueText(String("nothing"));
    EXPECT_EQ(view->userScalar(), nullptr);
    EXPECT_TRUE(view->userScalarName().empty());
}

// The script id is kept and given back although the view was never told of a user scalar.
TEST_F(UnitControlsTest, TheSelectorViewTakesAScriptId)
{
    txcore::registerUnitViews();
    auto* view = dynamic_cast<txcore::UnitSelectorView*>(
        korr::ViewRegistry::instance().makeView(String("UnitSelectorView"), frame));
    ASSERT_NE(view, nullptr);
    view->setSession(session.get());
    view->setUnitScriptId(String("pressure:bar"));
    EXPECT_EQ(view->unitScriptId(), String("pressure:bar"));
}

} // namespace unit_controls_test
