// Screenshots of the toolkit's buttons for a reviewer: five states (normal,
// hover, pushed, disabled, focused) in the native, the classic and the dark
// look at 100 % and 150 %, written as PNG files into the build tree
// (screenshots/buttons-<look>-<scale>.png). The frames of the classic and the
// dark look are checked where they show the state.
#include "core/foundation/base/String.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/SystemColours.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/tests/TestIcons.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/KeyEvents.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

void send(wxWindow* window, wxEvent& event)
{
    event.SetEventObject(window);
    window->ProcessWindowEvent(event);
}

// The pixel as text, so that a mismatch shows both colours.
std::string pixelText(const wxImage& image, wxWindow* window, wxPoint inside)
{
    const wxPoint p = window->GetPosition() + inside;
    return wxColour(image.GetRed(p.x, p.y), image.GetGreen(p.x, p.y), image.GetBlue(p.x, p.y))
        .GetAsString(wxC2S_CSS_SYNTAX)
        .ToStdString();
}

std::string entryText(int n)
{
    return systemColour(n).GetAsString(wxC2S_CSS_SYNTAX).ToStdString();
}

} // namespace

TEST(ButtonScreenshots, FiveStatesThreeLooksTwoScales)
{
    wxInitAllImageHandlers();
    ProgramGraphicsScope graphics;
    struct Look
    {
        const char* name;
        int themeMode;
    };
    const Look looks[] = {{"native", 0}, {"classic", 2}, {"dark", 1}};
    for (int scale : {100, 150}) {
        korr::testing::FixedDpi dpi(96 * scale / 100);
        const DpiSourceHook::Scope fixedDpi(&dpi);
        for (const Look& look : looks) {
            SCOPED_TRACE(std::string(look.name) + " " + std::to_string(scale));
            // Each look in its theme as the program applies it.
            korr::testing::ThemeScope theme(look.themeMode);

            auto* frame = new wxFrame(nullptr, wxID_ANY, "buttons");
            auto* panel = new wxPanel(frame);
            panel->SetBackgroundColour(systemColour(wxSYS_COLOUR_BTNFACE));
            const wxFont font = panel->GetFont().Scaled(scale / 100.0f);
            auto* row = new wxBoxSizer(wxHORIZONTAL);
            std::vector<Button*> buttons;
            for (const char* label : {"&Normal", "&Hover", "&Pushed", "&Disabled", "&Focused"}) {
                auto* button = new Button(panel, test::translucentSquareIcon(0), String(label));
                button->SetFont(font);
                button->InvalidateBestSize();
                row->Add(button, 0, wxALL, 6 * scale / 100);
                buttons.push_back(button);
            }
            panel->SetSizer(row);
            row->SetSizeHints(frame);
            frame->Move(20, 20);
            frame->Show();

            wxKeyEvent space = korr::testing::keyEvent(wxEVT_KEY_DOWN);
            space.m_keyCode = WXK_SPACE;
            send(buttons[2], space);
            buttons[3]->Disable();
            buttons[4]->SetFocus();
            wxFocusEvent focus(wxEVT_SET_FOCUS, buttons[4]->GetId());
            send(buttons[4], focus);
            wxTheApp->Yield(true);
            // Hover last, so that the real pointer (on a display shared with
            // other programs) cannot change it.
            for (Button* button : buttons) {
                wxMouseEvent crossing(button == buttons[1] ? wxEVT_ENTER_WINDOW
                                                           : wxEVT_LEAVE_WINDOW);
                send(button, crossing);
            }

            ASSERT_TRUE(buttons[2]->isPressed());
            const wxSize icon = buttons[0]->GetBitmapLabel().GetLogicalSize();
            EXPECT_EQ(icon, wxSize(16, 16) * scale / 100);

            wxBitmap shot;
            renderWindowToBitmap(panel, shot, 24);
            const wxImage image = shot.ConvertToImage();
            ASSERT_TRUE(image.IsOk());
            const std::string name =
                std::string("buttons-") + look.name + "-" + std::to_string(scale) + ".png";
            image.SaveFile(korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG);

            if (look.themeMode == 2) {
                // Raised: highlight at the top left; pushed: the dark ring
                // around the shadow; the temporary default: the dark ring
                // around the raised frame.
                EXPECT_EQ(pixelText(image, buttons[0], {0, 0}), entryText(20));
                EXPECT_EQ(pixelText(image, buttons[2], {0, 0}), entryText(21));
                EXPECT_EQ(pixelText(image, buttons[2], {1, 1}), entryText(16));
                EXPECT_EQ(pixelText(image, buttons[4], {0, 0}), entryText(21));
                EXPECT_EQ(pixelText(image, buttons[4], {1, 1}), entryText(20));
            } else if (look.themeMode == 1) {
                EXPECT_EQ(pixelText(image, buttons[0], {0, 0}), entryText(16));
                EXPECT_EQ(pixelText(image, buttons[0], {3, 3}), entryText(15));
                // Hover: the face is the shadow entry.
                EXPECT_EQ(pixelText(image, buttons[1], {3, 3}), entryText(16));
                EXPECT_EQ(pixelText(image, buttons[2], {0, 0}), entryText(13));
                EXPECT_EQ(pixelText(image, buttons[4], {0, 0}), entryText(20));
            }
            frame->Destroy();
            wxTheApp->ProcessIdle();
        }
    }
}
