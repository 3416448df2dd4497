// Pictures of the Description panel (a map's page) and the A2L Messages
// panel for a reviewer, in the light and the dark theme at 100 % and 150 %.
#include "app/session/testsupport/SessionFixture.h"
#include "app/workspace/panels/A2LMessagesPanel.h"
#include "app/workspace/panels/DescriptionsPanel.h"
#include "ecu/objects/ObjectKindNames.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>

namespace {

class PanelPicturesTest : public sessiontest::SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        vellora::registerObjectKindNames();
        vellora::Parameter* speed = vdf->createParameter();
        speed->setName(korr::String("Engine Speed"));
        speed->setAddress(sessiontest::kCalStart + 0x80, 2);
        fuel = addMap("Fuel Map", sessiontest::kCalStart + 0x20, 4, 4);
        fuel->setDescription(
            "Injector pulse width over <zparam>Engine Speed</zparam> (columns) and manifold "
            "pressure (rows)");
        fuel->setRawRange(0, 200);
        fuel->setAttribute("_v", "KF_FUEL");
        session = makeSession();
        session->setCurrentObject(fuel);
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
    }
    static void save(wxWindow* window, const std::string& name)
    {
        wxBitmap bitmap;
        korr::gui::wx::renderWindowToBitmap(window, bitmap, 24);
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
            korr::testing::screenshotPath(name + ".png").string(), wxBITMAP_TYPE_PNG));
    }

    // The pictures are the program's icons.
    const korr::gui::wx::ProgramGraphicsScope graphics;
    vellora::Map* fuel = nullptr;
};

TEST_F(PanelPicturesTest, DescriptionAndA2LMessages)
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
        auto* frame = new wxFrame(nullptr, wxID_ANY, "panels", wxPoint(0, 0),
                                  wxSize(shot.scale * 4, shot.scale * 6));
        auto* description = new txcore::DescriptionsPanel(frame);
        frame->Show();
        description->setSession(session.get());
        korr::testing::settle();
        save(description, std::string("descriptions-panel-") + shot.name);
        delete frame;

        frame = new wxFrame(nullptr, wxID_ANY, "messages", wxPoint(0, 0),
                            wxSize(shot.scale * 7, shot.scale * 2));
        auto* messages = new txcore::A2LMessagesPanel(frame);
        frame->Show();
        std::vector<txcore::A2LMessage> list(3);
        list[0] = {"/data/engine.a2l", 3, 1, 4005, "engine: Duplicate name \"speed\""};
        list[1] = {"/data/engine.a2l", 10, 5, 2005, "NO_SUCH_METHOD"};
        list[2] = {"/data/include/axes.a2l", 41, 9, 3005, "AXIS_PTS"};
        txcore::showA2LLoadMessages(list, messages);
        korr::testing::settle();
        save(messages, std::string("a2l-messages-panel-") + shot.name);
        delete frame;
        korr::testing::pumpEvents();
    }
}

} // namespace
