// Pictures of the user-scalar dialog and the units dialog for a reviewer,
// in the light and the dark theme at 100 % and 150 %.
#include "app/calibration_tools/UserScalarConfigDialog.h"
#include "app/dashboard/UserScalarSelector.h"
#include "app/session/testsupport/SessionFixture.h"
#include "core/units/UnitPreferences.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/UserScalar.h"
#include "ecu/objects/testsupport/ValueObjectIndex.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>

namespace unit_pictures_test {

using korr::String;
using korr::units::UnitRef;

// Renders the unit selector of one user scalar and the units dialog of a whole session to PNG
// files, once for each pairing of two themes and two scales. SetUp prepares the contents: a scalar
// with a units option and a valid choice, and one whose choice is invalid. The test compares no
// pixels; it checks that each picture could be rendered and saved.
class UnitPicturesTest : public sessiontest::SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // Pressure is already in the base fixture's definition, while Boost is created below.
        vellora::UserScalar* pressure = vdf->findUserScalar(String("Pressure"));
        pressure->setUnits(UnitRef::fromScriptId(L"pressure:kPa"));
        // Its units option, edited in the "Calibration Option" row.
        vellora::Enumeration* parents = vdf->createEnumeration();
        parents->setName(String("Pressure sources"));
        parents->addEntry("Sensor A", vellora::Var::ofInt32(0));
        parents->addEntry("Sensor B", vellora::Var::ofInt32(1));
        vellora::Option* option = vdf->createOption();
        option->setName(String("pressure_units"));
        option->setDataType(11);
        option->setAddress(sessiontest::kCalStart + 0x20, 1);
        // The option points to its enumeration by index, and the scalar to its option by index, so
        // each is created before the one that refers to it.
        option->setEnumerationIndex(parents->vdfIndex());
        pressure->setDynamicUnitsOption(vellora::testing::valueObjectIndexOf(*vdf, option));
        vellora::UserScalar* boost = vdf->createUserScalar();
        boost->setName(String("Boost"));
        boost->setUnits(UnitRef::fromScriptId(L"pressure:bar"));
        session = makeSession();
        // Preferences belong to the session, so they are set after it is made. The choice of psi
        // differs from the scalar's own kPa, which lets the picture show a choice that is not the
        // default.
        session->unitPreferences()->setSelection(String("Pressure"),
                                                 UnitRef::fromScriptId(L"pressure:psi"));
        session->unitPreferences()->setSelection(String("Boost"),
                                                 UnitRef::fromScriptId(L"pressure:gone"));
        // Registered only when missing, since another test in the same program may have added it.
        // wxImage takes ownership of the handler.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
    }
    // The toolkit's deferred destruction, which takes a closed editor away.
    const korr::gui::wx::CoreHooks hooks;
    static void save(wxWindow* window, const std::string& name)
    {
        wxBitmap bitmap;
        korr::gui::wx::renderWindowToBitmap(window, bitmap, 24);
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
            korr::testing::screenshotPath(name + ".png").string(), wxBITMAP_TYPE_PNG));
    }
};

TEST_F(UnitPicturesTest, TheTwoDialogs)
{
    struct Shot
    {
        const char* name;
        int theme;
        int scale;
    };
    for (const Shot& shot : {Shot{"light-100", 0, 100}, Shot{"dark-100", 1, 100},
                             Shot{"light-150", 0, 150}, Shot{"dark-150", 1, 150}}) {
        SCOPED_TRACE(shot.name);
        korr::testing::ThemeScope theme(shot.theme);
        korr::testing::DisplayScale scale(shot.scale);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "units", wxPoint(0, 0), wxSize(200, 100));
        frame->Show();
        {
            // This dialog lives on the stack, and the inner block ends it before the second dialog
            // opens and before its parent frame is deleted.
            txcore::UserScalarSelectorDialog dialog(frame, *session->unitPreferences(),
                                                    *vdf->findUserScalar(String("Pressure")),
                                                    String("Configure Pressure [pressure:kPa]"));
            dialog.setSelected(UnitRef::fromScriptId(L"pressure:psi"));
            dialog.Show();
            korr::testing::settle();
            save(&dialog, std::string("user-scalar-dialog-") + shot.name);
        }
        // Allocated on the heap because Destroy deletes it later; a stack object would be deleted
        // twice.
        auto* units = new txcore::UserScalarConfigDialog(frame, settings);
        units->Show();
        // The rows come from the session, so it is set before an editor is opened on one of them.
        units->setSession(session.get());
        // The editor on the second row: the first shows its invalid choice.
        units->openEditor(1);
        korr::testing::settle();
        save(units, std::string("units-dialog-") + shot.name);
        units->Destroy();
        delete frame;
        // Pumped inside the loop pass, so that what the windows leave queued runs before the theme
        // and scale scopes end.
        korr::testing::pumpEvents();
    }
}

} // namespace unit_pictures_test
