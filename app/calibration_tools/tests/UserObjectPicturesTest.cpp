// Pictures of the user objects' dialogs for a reviewer: the user log map
// dialog creating and editing, the new function object dialog and the
// manager, in the light and the dark theme at 100 % and 150 %.
#include "app/calibration_tools/CreateFxObjectDialog.h"
#include "app/calibration_tools/ManageUserObjectsDialog.h"
#include "app/calibration_tools/UserLogMapDialog.h"
#include "app/calmodel/FxObject.h"
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/UserLogMap.h"
#include "app/session/testsupport/SessionFixture.h"
#include "ecu/objects/LogMap.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>

namespace user_object_pictures_test {

using korr::String;

class UserObjectPicturesTest : public sessiontest::SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        addMap("Fuel Map", sessiontest::kCalStart + 0x20, 2, 2);
        vdf->createParameter()->setName(String("Lambda"));
        session = makeSession();
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
    }
    const korr::gui::wx::CoreHooks hooks;
    korr::gui::wx::ProgramGraphicsScope graphics;
    static void save(wxWindow* window, const std::string& name)
    {
        wxBitmap bitmap;
        korr::gui::wx::renderWindowToBitmap(window, bitmap, 24);
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
            korr::testing::screenshotPath(name + ".png").string(), wxBITMAP_TYPE_PNG));
    }
};

TEST_F(UserObjectPicturesTest, TheDialogs)
{
    korr::ModelManager* manager = session->modelManager();
    ASSERT_NE(manager, nullptr);
    auto kept = std::make_unique<korr::UserLogMap>(*session);
    korr::UserLogMap* logMap = kept.get();
    logMap->setLoggedParameterIndex(vdf->indexOf(vellora::VdfObjectId::Parameter, String("Lambda")));
    manager->addUserObject(std::move(kept));
    manager->addUserObject(std::make_unique<korr::FxObject>(*session));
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
        auto* frame = new wxFrame(nullptr, wxID_ANY, "user objects", wxPoint(0, 0), wxSize(200, 100));
        frame->Show();
        const auto shoot = [&](wxWindow* dialog, const char* what) {
            dialog->Show();
            korr::testing::settle();
            save(dialog, std::string(what) + "-" + shot.name);
            dialog->Destroy();
            korr::testing::pumpEvents();
        };
        auto* creating = new korr::UserLogMapDialog(frame);
        creating->setSession(session.get());
        shoot(creating, "create-log-map");
        auto* editing = new korr::UserLogMapDialog(frame, logMap);
        editing->setSession(session.get());
        shoot(editing, "edit-log-map");
        auto* function = new korr::CreateFxObjectDialog(frame);
        function->setSession(session.get());
        shoot(function, "create-function-object");
        auto* manage = new korr::ManageUserObjectsDialog(frame);
        manage->setSession(session.get());
        shoot(manage, "manage-user-objects");
        delete frame;
        korr::testing::pumpEvents();
    }
}

} // namespace user_object_pictures_test
