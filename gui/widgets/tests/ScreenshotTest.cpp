// Screenshots of a dialog holding themed panels and radio buttons, in the
// light and in the dark theme mode, written as PNG files into the build tree
// (screenshots/) for a reviewer; a few pixels are checked against the colours
// the windows were given and the theme's colours they follow.
#include "core/foundation/ui/SystemColour.h"
#include "core/runtime/settings/Settings.h"
#include "core/runtime/threads/MainThreadQueue.h"
#include "gui/graphics/Colours.h"
#include "gui/graphics/SystemColours.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/widgets/App.h"
#include "gui/widgets/Dialog.h"
#include "gui/widgets/Panel.h"
#include "gui/widgets/RadioButton.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/settings.h>
#include <wx/sizer.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

class ShotSettings : public ISettings
{
public:
    bool setValue(const String&, const Variant&) override { return false; }
    Variant value(const String&, const Variant& defaultValue) const override
    {
        return defaultValue;
    }
    void remove(const String&) override {}
};

class ShotApp : public App
{
public:
    ISettings& settings() override { return settings_; }
    String helpIndexPath() const override { return String(); }

private:
    ShotSettings settings_;
};

using korr::testing::pixelAt;

bool near(const wxColour& a, const wxColour& b)
{
    return korr::testing::nearColour(a, b, 2);
}

} // namespace

TEST(Screenshots, ThemedPanelsRadioButtonsAndADialog)
{
    wxInitAllImageHandlers();
    // Written beside the test program; the pictures kept in the source tree
    // beside this test are copies of a reviewed run.
    const std::filesystem::path folder =
        korr::testing::screenshotPath("themed-light.png").parent_path();
    wxAppConsole* previous = wxAppConsole::GetInstance();
    auto* app = new ShotApp;
    wxAppConsole::SetInstance(previous);

    // Each dialog is built, shown and read from the screen in its theme,
    // applied as the program applies it (GTK's variant and the theme's
    // system colours with the application's mode).
    for (int themeMode : {0, 1}) {
        SCOPED_TRACE(themeMode);
        korr::testing::ThemeScope theme(themeMode);
        auto* dialog = new Dialog(nullptr, "Themed windows");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        auto* plain = new Panel(dialog, wxBORDER_THEME);
        plain->SetMinSize(wxSize(200, 40));
        auto* coloured = new Panel(dialog);
        const wxColour fill = themeMode ? wxColour(40, 44, 52) : wxColour(230, 240, 255);
        coloured->SetBackgroundColour(fill);
        coloured->SetMinSize(wxSize(200, 40));
        auto* options = new Panel(dialog);
        auto* column = new wxBoxSizer(wxVERTICAL);
        auto* first = new RadioButton(options, "&First choice", wxRB_GROUP);
        auto* second = new RadioButton(options, "&Second choice");
        second->SetValue(true);
        column->Add(first, 0, wxALL, 4);
        column->Add(second, 0, wxALL, 4);
        options->SetSizer(column);
        sizer->Add(plain, 0, wxEXPAND | wxALL, 8);
        sizer->Add(coloured, 0, wxEXPAND | wxALL, 8);
        sizer->Add(options, 0, wxEXPAND | wxALL, 8);
        dialog->SetSizerAndFit(sizer);
        dialog->Move(40 + 300 * themeMode, 40);
        // The face every themed window of the dialog shows: the theme's.
        const wxColour face = toColour(ui::systemColour(wxSYS_COLOUR_BTNFACE));
        if (themeMode)
            EXPECT_EQ(face, wxColour(0x2D, 0x2D, 0x30));
        bool painted = false;
        coloured->Bind(wxEVT_PAINT, [&painted](wxPaintEvent& event) {
            painted = true;
            event.Skip();
        });
        dialog->Show();
        // The X server maps the dialog; GTK draws into its own surface first
        // and the server shows the drawing a little later.
        wxImage image;
        korr::testing::pumpUntil(
            [&] {
                wxTheApp->Yield(true);
                if (!painted)
                    return false;
                image = captureScreen(dialog->GetScreenRect());
                return near(pixelAt(image, dialog, coloured, wxPoint(100, 20)), fill) &&
                       near(pixelAt(image, dialog, plain, wxPoint(100, 20)), face);
            },
            std::chrono::seconds(10));
        ASSERT_TRUE(image.IsOk());
        const std::string name = std::string("themed-") + (themeMode ? "dark" : "light") + ".png";
        image.SaveFile((folder / name).string(), wxBITMAP_TYPE_PNG);

        EXPECT_TRUE(near(pixelAt(image, dialog, coloured, wxPoint(100, 20)), fill));
        EXPECT_TRUE(
            near(pixelAt(image, dialog, plain, wxPoint(100, 20)), plain->backgroundColour()));
        EXPECT_EQ(plain->backgroundColour(), face);
        EXPECT_EQ(options->backgroundColour(), face);
        // Right of the radio buttons' labels: the options panel's face.
        EXPECT_TRUE(
            near(pixelAt(image, dialog, options, wxPoint(options->GetSize().x - 3, 3)), face));
        // The dialog's own face beside the panels.
        EXPECT_TRUE(near(pixelAt(image, dialog, dialog, wxPoint(2, plain->GetPosition().y + 20)),
                         dialog->GetBackgroundColour()));
        EXPECT_EQ(dialog->GetBackgroundColour(), face);
        // In the dark mode the theme border is simple.
        EXPECT_EQ(plain->HasFlag(wxBORDER_SIMPLE), themeMode == 1);
        EXPECT_EQ(plain->HasFlag(wxBORDER_THEME), themeMode == 0);
        EXPECT_EQ(plain->GetForegroundColour(), toColour(ui::systemColour(wxSYS_COLOUR_BTNTEXT)));
        // The native radio buttons' labels (right of their indicators) read
        // on the face: GTK draws them in its variant's text colour.
        for (RadioButton* radio : {first, second}) {
            const wxPoint origin = radio->GetScreenPosition() - dialog->GetScreenPosition();
            const int indicator = radio->GetSize().y + 2;
            const wxRect label(origin.x + indicator, origin.y, radio->GetSize().x - indicator,
                               radio->GetSize().y);
            const wxColour ink = korr::testing::strongestAgainst(image, label, face);
            EXPECT_GE(korr::testing::contrastRatio(ink, face), 4.5)
                << radio->GetLabel() << " ink " << ink.GetAsString(wxC2S_HTML_SYNTAX);
        }

        // The theme changes its face: every panel that follows it takes the
        // new one, the panel given a fixed colour keeps its own. Under Xvfb
        // the screen does not show that repaint within the test, so the
        // dialog is read as it paints itself now.
        const wxColour changed = themeMode ? wxColour(60, 63, 65) : wxColour(220, 222, 225);
        ui::setSystemColourOverride(wxSYS_COLOUR_BTNFACE, RgbaColour::fromWxColour(changed));
        notifySystemColourChange();
        wxBitmap bitmap;
        renderWindowToBitmap(dialog, bitmap, 24);
        const wxImage repainted = bitmap.ConvertToImage();
        const auto at = [&](wxWindow* window, wxPoint inside) {
            const wxPoint p = window->GetPosition() + inside;
            return wxColour(repainted.GetRed(p.x, p.y), repainted.GetGreen(p.x, p.y),
                            repainted.GetBlue(p.x, p.y));
        };
        EXPECT_EQ(plain->GetBackgroundColour(), changed);
        EXPECT_TRUE(near(at(plain, wxPoint(100, 20)), changed));
        EXPECT_TRUE(near(at(options, wxPoint(options->GetSize().x - 3, 3)), changed));
        EXPECT_TRUE(near(at(coloured, wxPoint(100, 20)), fill));
        if (themeMode)
            repainted.SaveFile((folder / "themed-dark-changed.png").string(), wxBITMAP_TYPE_PNG);
        dialog->Destroy();
        wxTheApp->ProcessIdle();
    }

    wxAppConsole* current = wxAppConsole::GetInstance();
    delete app;
    wxAppConsole::SetInstance(current);
    MainThreadQueue::instance().open();
}
