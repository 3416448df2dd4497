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
#include "testing/TestSupport.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>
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

// The dark palette's button face (a theme may change it while it runs).
RgbaColour& darkFace()
{
    static RgbaColour face{45, 45, 48, 255};
    return face;
}

// The dark theme's colours over the platform's, as a theme installs them.
RgbaColour darkPalette(int entry)
{
    switch (entry) {
    case wxSYS_COLOUR_BTNFACE:
        return darkFace();
    case wxSYS_COLOUR_BTNTEXT:
        return RgbaColour{230, 230, 230, 255};
    default:
        return platformSystemColour(entry);
    }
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

    // Both dialogs are built (each in its theme mode) and shown side by side
    // before either is read from the screen. The dark one is built after the
    // dark palette is installed as the theme's colour source; the colours of
    // the light one follow it only once the system colours are refreshed.
    struct Shot
    {
        int themeMode;
        Dialog* dialog;
        Panel* plain;
        Panel* coloured;
        Panel* options;
        wxColour fill;
        wxColour face;
        bool painted = false;
    };
    std::vector<Shot> shots;
    korr::testing::SystemColourScope colours;
    for (int themeMode : {0, 1}) {
        setThemeMode(themeMode);
        if (themeMode)
            colours.install(&darkPalette);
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
        // The face every themed window of the dialog shows.
        const wxColour face = themeMode ? toColour(darkPalette(wxSYS_COLOUR_BTNFACE))
                                        : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
        shots.push_back({themeMode, dialog, plain, coloured, options, fill, face});
    }
    for (Shot& shot : shots) {
        shot.coloured->Bind(wxEVT_PAINT, [&shot](wxPaintEvent& event) {
            shot.painted = true;
            event.Skip();
        });
        shot.dialog->Show();
    }
    // The X server maps the dialogs; GTK draws into its own surface first and
    // the server shows the drawing a little later.
    std::vector<wxImage> images(shots.size());
    const auto show = [&](const auto& plainColour) {
        return korr::testing::pumpUntil(
            [&] {
                wxTheApp->Yield(true);
                bool all = true;
                for (std::size_t i = 0; i < shots.size(); ++i) {
                    const Shot& shot = shots[i];
                    if (!shot.painted) {
                        all = false;
                        continue;
                    }
                    images[i] = captureScreen(shot.dialog->GetScreenRect());
                    all = all &&
                          near(pixelAt(images[i], shot.dialog, shot.coloured, wxPoint(100, 20)),
                               shot.fill) &&
                          near(pixelAt(images[i], shot.dialog, shot.plain, wxPoint(100, 20)),
                               plainColour(shot));
                }
                return all;
            },
            std::chrono::seconds(10));
    };
    show([](const Shot& shot) { return shot.face; });

    for (std::size_t i = 0; i < shots.size(); ++i) {
        const Shot& shot = shots[i];
        const wxImage& image = images[i];
        SCOPED_TRACE(shot.themeMode);
        ASSERT_TRUE(image.IsOk());
        const std::string name =
            std::string("themed-") + (shot.themeMode ? "dark" : "light") + ".png";
        image.SaveFile((folder / name).string(), wxBITMAP_TYPE_PNG);

        EXPECT_TRUE(near(pixelAt(image, shot.dialog, shot.coloured, wxPoint(100, 20)), shot.fill));
        EXPECT_TRUE(near(pixelAt(image, shot.dialog, shot.plain, wxPoint(100, 20)),
                         shot.plain->backgroundColour()));
        EXPECT_EQ(shot.plain->backgroundColour(), shot.face);
        EXPECT_EQ(shot.options->backgroundColour(), shot.face);
        // Right of the radio buttons' labels: the options panel's face.
        EXPECT_TRUE(near(
            pixelAt(image, shot.dialog, shot.options, wxPoint(shot.options->GetSize().x - 3, 3)),
            shot.face));
        // The dialog's own face beside the panels.
        EXPECT_TRUE(near(
            pixelAt(image, shot.dialog, shot.dialog, wxPoint(2, shot.plain->GetPosition().y + 20)),
            shot.dialog->GetBackgroundColour()));
        EXPECT_EQ(shot.dialog->GetBackgroundColour(), shot.face);
        // In the dark mode the theme border is simple.
        EXPECT_EQ(shot.plain->HasFlag(wxBORDER_SIMPLE), shot.themeMode == 1);
        EXPECT_EQ(shot.plain->HasFlag(wxBORDER_THEME), shot.themeMode == 0);
    }
    EXPECT_EQ(shots[1].plain->GetForegroundColour(), wxColour(230, 230, 230));

    // The theme changes its face: every panel that follows it takes the new
    // one (the light dialog's too), the panels given a fixed colour keep
    // theirs. Under Xvfb the screen does not show that repaint within the
    // test, so the dialogs are read as they paint themselves now.
    darkFace() = RgbaColour{60, 63, 65, 255};
    notifySystemColourChange();
    const wxColour changed(60, 63, 65);
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.themeMode);
        wxBitmap bitmap;
        renderWindowToBitmap(shot.dialog, bitmap, 24);
        const wxImage image = bitmap.ConvertToImage();
        const auto at = [&](wxWindow* window, wxPoint inside) {
            const wxPoint p = window->GetPosition() + inside;
            return wxColour(image.GetRed(p.x, p.y), image.GetGreen(p.x, p.y),
                            image.GetBlue(p.x, p.y));
        };
        EXPECT_EQ(shot.plain->GetBackgroundColour(), changed);
        EXPECT_TRUE(near(at(shot.plain, wxPoint(100, 20)), changed));
        EXPECT_TRUE(near(at(shot.options, wxPoint(shot.options->GetSize().x - 3, 3)), changed));
        EXPECT_TRUE(near(at(shot.coloured, wxPoint(100, 20)), shot.fill));
        if (shot.themeMode)
            image.SaveFile((folder / "themed-dark-changed.png").string(), wxBITMAP_TYPE_PNG);
    }

    colours.restore();
    setThemeMode(0);
    for (Shot& shot : shots)
        shot.dialog->Destroy();
    wxTheApp->ProcessIdle();

    wxAppConsole* current = wxAppConsole::GetInstance();
    delete app;
    wxAppConsole::SetInstance(current);
    MainThreadQueue::instance().open();
}
