// The unit controls of the dashboard over the real session: the display
// unit list of a user scalar, the selector's rows and texts, the dialog's
// overrides and user units, and the two unit views.
#include "app/analysis_views/windows/UnitSelector.h"
#include "app/dashboard/UnitViews.h"
#include "app/dashboard/UserScalarSelector.h"
#include "app/session/testsupport/SessionFixture.h"
#include "app/views/ViewRegistry.h"
#include "core/units/UnitPreferences.h"
#include "core/units/UnitSystem.h"
#include "ecu/objects/UserScalar.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>

namespace unit_controls_test {

using korr::String;
using korr::units::BaseUnitScope;
using korr::units::UnitRef;
using txcore::UserScalarSelector;
using txcore::UserScalarSelectorDialog;

UnitRef ref(const wchar_t* scriptId)
{
    return UnitRef::fromScriptId(String(scriptId));
}

class UnitControlsTest : public sessiontest::SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        pressure()->setUnits(ref(L"pressure:kPa"));
        session = makeSession();
        frame = new wxFrame(nullptr, wxID_ANY, "units", wxPoint(40, 40), wxSize(300, 200));
        frame->Show();
    }
    void TearDown() override
    {
        delete frame;
        SessionTest::TearDown();
    }
    vellora::UserScalar* pressure() { return vdf->findUserScalar(String("Pressure")); }
    korr::units::UnitPreferences& prefs() { return *session->unitPreferences(); }
    // The rows' long names, in order.
    static std::vector<String> names(const korr::units::UnitQuantity& list)
    {
        std::vector<String> result;
        for (const korr::units::UnitDefinition& unit : list.units)
            result.push_back(unit.longName);
        return result;
    }
    int rowOf(const korr::units::UnitQuantity& list, const wchar_t* unitId)
    {
        return list.indexOfUnit(String(unitId));
    }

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
    ASSERT_EQ(list.units.size(), quantity->units.size() + 2);
    const korr::units::UnitDefinition& base = list.units[list.units.size() - 2];
    EXPECT_EQ(base.longName, String("Base Unit"));
    EXPECT_EQ(base.id, UnitRef(String("@Base"), String("pressure")));
    EXPECT_EQ(base.displayUnit, quantity->findUnitExact(String("kPa"))->displayUnit);
    EXPECT_FALSE(base.user);
    EXPECT_EQ(list.units.back().longName, String("Default"));
    EXPECT_TRUE(list.units.back().id.isEmpty());
    EXPECT_EQ(list.units.back().displayUnit, String("kPa"));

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
    selector->changed.connect([&](vellora::UserScalar* scalar) { told.push_back(scalar); });
    selector->setScalar(pressure());
    ASSERT_NE(prefs().findSelection(String("Pressure")), nullptr);
    EXPECT_TRUE(prefs().findSelection(String("Pressure"))->unit.isEmpty());
    EXPECT_EQ(selector->text(), String("Default [kPa]"));
    EXPECT_TRUE(told.empty());

    const korr::units::UnitQuantity& list = selector->displayUnits();
    selector->chooseRow(rowOf(list, L"psi"));
    EXPECT_EQ(prefs().findSelection(String("Pressure"))->unit.unit, String("psi"));
    EXPECT_TRUE(selector->text().StartsWith("Pound"));

    selector->chooseRow(rowOf(list, L"@Base"));
    EXPECT_EQ(selector->selected(), UnitRef(String("@Base"), String("pressure")));
    EXPECT_EQ(selector->text(), String("Base Unit [kPa]"));

    selector->chooseRow(int(list.units.size()) - 1);
    EXPECT_TRUE(selector->selected().isEmpty());
    EXPECT_EQ(selector->text(), String("Default [kPa]"));
    EXPECT_EQ(told, (std::vector<vellora::UserScalar*>(3, pressure())));

    selector->chooseRow(99);
    EXPECT_EQ(told.size(), 3u) << "a row outside the list chooses nothing";
}

// OK stores the overrides and the selection; a project override of another
// quantity makes the active base's unit the selection.
TEST_F(UnitControlsTest, TheDialogStoresTheOverridesOnOk)
{
    auto* selector = new UserScalarSelector(frame, &prefs());
    selector->setScalar(pressure());
    selector->chooseRow(rowOf(selector->displayUnits(), L"psi"));
    String title;
    selector->setDialogRunner([&](UserScalarSelectorDialog& dialog) {
        title = dialog.GetTitle();
        EXPECT_EQ(dialog.optionRow(), nullptr) << "the scalar has no units option";
        EXPECT_EQ(dialog.selected().unit, String("psi"));
        dialog.projectSelector().setUnit(ref(L"temperature:C"));
        EXPECT_EQ(dialog.effectiveBase(), ref(L"temperature:C"));
        EXPECT_EQ(dialog.selected(), ref(L"temperature:C"));
        dialog.ecuNameSelector().setUnit(ref(L"pressure:bar"));
        dialog.accept();
        return dialog.GetReturnCode();
    });
    selector->configure();
    EXPECT_EQ(title, String("Configure Pressure [pressure:kPa]"));
    EXPECT_EQ(prefs().baseUnit(*vdf, 0, BaseUnitScope::Project), ref(L"temperature:C"));
    EXPECT_EQ(session->baseUnits().at(String("Pressure")), ref(L"temperature:C"));
    EXPECT_EQ(prefs().baseUnit(*vdf, 0, BaseUnitScope::EcuName), ref(L"pressure:bar"));
    EXPECT_EQ(prefs().findSelection(String("Pressure"))->unit, ref(L"temperature:C"));
    EXPECT_EQ(selector->activeBase(), ref(L"temperature:C"));

    // Cancel changes nothing.
    selector->setDialogRunner([](UserScalarSelectorDialog& dialog) {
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
    derived.relativeUnit = String("myPa");
    derived.relM = 0.001;
    prefs().addUserUnit(derived);

    UserScalarSelectorDialog dialog(frame, prefs(), *pressure(), String("Units"));
    dialog.setSelected(ref(L"pressure:myPa"));
    EXPECT_TRUE(dialog.deleteButton().IsEnabled());
    EXPECT_EQ(dialog.editButton().GetLabel(), "Edit...");
    korr::gui::wx::SilentModeScope silent;
    dialog.deleteUnit();
    EXPECT_EQ(korr::lastMessage(),
              String("Unit Can't be Deleted\n\nThe unit is referenced by:\nMy Kilo [mkPa]"));
    ASSERT_NE(prefs().findUnit(ref(L"pressure:myPa")), nullptr);

    dialog.setSelected(ref(L"pressure:myKPa"));
    std::vector<String> asked;
    int answer = wxID_NO;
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
    EXPECT_TRUE(dialog.selected().isEmpty() || dialog.selected().unit != String("myKPa"));

    dialog.setSelected(ref(L"pressure:kPa"));
    EXPECT_FALSE(dialog.deleteButton().IsEnabled());
    EXPECT_EQ(dialog.editButton().GetLabel(), "Info...");
}

// The preference view applies a chosen unit to the definition at once and
// writes the user's preference file; a name the definition lacks leaves it
// empty.
TEST_F(UnitControlsTest, ThePreferenceViewAppliesAndSavesAChoice)
{
    txcore::registerUnitViews();
    wxWindow* made = korr::ViewRegistry::instance().makeView(String("UnitPreferenceView"), frame);
    auto* view = dynamic_cast<txcore::UnitPreferenceView*>(made);
    ASSERT_NE(view, nullptr);
    view->setSession(session.get());
    view->setUserScalarName(String("Nothing"));
    EXPECT_EQ(view->userScalar(), nullptr);
    EXPECT_TRUE(view->selector().displayUnits().units.empty());

    view->setUserScalarName(String("Pressure"));
    ASSERT_EQ(view->userScalar(), pressure());
    int unitsChanged = 0;
    vdf->unitsChanged.connect([&] { ++unitsChanged; });
    view->setUnitScriptId(String("pressure:psi"));
    EXPECT_EQ(pressure()->displayUnits(), ref(L"pressure:psi"));
    EXPECT_EQ(unitsChanged, 1);
    EXPECT_TRUE(korr::pathExists(korr::units::UnitPreferences::userFile()));
    view->setUnitScriptId(String("pressure:psi"));
    EXPECT_EQ(unitsChanged, 1) << "the unit already shown changes nothing";
    EXPECT_TRUE(errors.empty());
}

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
