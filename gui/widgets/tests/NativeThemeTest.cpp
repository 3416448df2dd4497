// The native theme functions: the expander's size from the native renderer
// in the native look and 10 pixels at 96 DPI, scaled, under a custom theme;
// the explorer theme, which GTK does not have, changes nothing; the theme as
// the program applies it reaches GTK, the GUI library's system colours and
// the theme's own colours, and the tests' scope puts it all back.
#include "gui/widgets/NativeTheme.h"

#include "core/foundation/ui/SmartColour.h"
#include "core/foundation/ui/SystemColour.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/SystemColours.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/widgets/testsupport/ThemeScope.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/renderer.h>
#include <wx/settings.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

class NativeThemeModeScope
{
public:
    explicit NativeThemeModeScope(int mode) : attached_(&graphics_) { graphics_.themeMode = mode; }

private:
    AppGraphics graphics_;
    AppGraphicsHook::Scope attached_;
};

class NativeThemeDpiScope
{
public:
    explicit NativeThemeDpiScope(int dpi) : dpi_(dpi), installed_(&dpi_) {}

private:
    korr::testing::FixedDpi dpi_;
    DpiSourceHook::Scope installed_;
};

} // namespace

TEST(NativeTheme, ExpanderSize)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "tree");
    {
        NativeThemeModeScope native(0);
        EXPECT_TRUE(nativeThemeActive());
        const wxSize expected = wxRendererNative::Get().GetExpanderSize(frame);
        if (expected.x > 0) {
            EXPECT_EQ(treeExpanderSize(frame), expected);
        }
    }
    struct Case
    {
        int mode;
        int dpi;
        int side;
    };
    // Both custom themes (dark 1, another 2) draw their own expander.
    const Case cases[] = {{1, 96, 10}, {1, 144, 15}, {2, 96, 10}, {2, 120, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        NativeThemeModeScope theme(c.mode);
        NativeThemeDpiScope dpi(c.dpi);
        EXPECT_FALSE(nativeThemeActive());
        EXPECT_EQ(treeExpanderSize(frame), wxSize(c.side, c.side));
    }
    frame->Destroy();
}

TEST(NativeTheme, ExplorerThemeAndFrameRefreshLeaveTheWindowAlone)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "tree");
    const long style = frame->GetWindowStyleFlag();
    for (int mode : {0, 1}) {
        NativeThemeModeScope theme(mode);
        applyExplorerTheme(frame);
        refreshFrame(frame);
        EXPECT_EQ(frame->GetWindowStyleFlag(), style);
    }
    applyExplorerTheme(nullptr);
    refreshFrame(nullptr);
    // The tree button draws through the native renderer into any context.
    wxBitmap bitmap(16, 16);
    wxMemoryDC dc(bitmap);
    drawTreeButton(frame, dc, wxRect(0, 0, 16, 16), wxCONTROL_EXPANDED);
    drawTreeButton(nullptr, dc, wxRect(0, 0, 16, 16), 0);
    dc.SelectObject(wxNullBitmap);
    frame->Destroy();
}

TEST(NativeTheme, TheThemeReachesGtkTheSystemColoursAndTheirFollowers)
{
    const auto dark = [](const wxColour& c) { return c.Red() + c.Green() + c.Blue() < 3 * 128; };
    ensureSystemColourSource();
    const bool toolkitBefore = toolkitDarkTheme();
    const RgbaColour faceBefore = ui::systemColour(wxSYS_COLOUR_BTNFACE);
    {
        // Keeps the theme of the test program and puts it back at the end.
        korr::testing::ThemeScope scope;
        // A follower made before the theme changes.
        const SmartColour face(wxSYS_COLOUR_BTNFACE);
        struct Case
        {
            int mode;
            bool dark;
        };
        // Dark, light, and another custom look, which is light for GTK.
        for (const Case c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{1, true}}) {
            SCOPED_TRACE(c.mode);
            ASSERT_TRUE(applyThemeMode(c.mode));
            EXPECT_EQ(themeMode(), c.mode);
            EXPECT_EQ(toolkitDarkTheme(), c.dark);
            // The GUI library reports the variant's colours at once, and
            // windows made now take them.
            EXPECT_EQ(dark(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)), c.dark);
            auto* frame = new wxFrame(nullptr, wxID_ANY, "themed");
            EXPECT_EQ(dark(frame->GetBackgroundColour()), c.dark);
            frame->Destroy();
            // The dark theme's own colours over the platform's, only there.
            EXPECT_EQ(ui::hasSystemColourOverride(wxSYS_COLOUR_BTNFACE), c.dark);
            EXPECT_EQ(ui::hasSystemColourOverride(wxSYS_COLOUR_HIGHLIGHT), false);
            if (c.dark) {
                EXPECT_EQ(face.colour(), (RgbaColour{0x2D, 0x2D, 0x30, 255}));
                EXPECT_EQ(ui::systemColour(wxSYS_COLOUR_WINDOW),
                          (RgbaColour{0x25, 0x25, 0x26, 255}));
            } else {
                EXPECT_EQ(face.colour(), ui::systemColour(wxSYS_COLOUR_BTNFACE));
            }
        }
        {
            // A scope inside applies its theme and puts back the one before.
            korr::testing::ThemeScope light(0);
            EXPECT_FALSE(toolkitDarkTheme());
            EXPECT_FALSE(ui::hasSystemColourOverride(wxSYS_COLOUR_BTNFACE));
        }
        EXPECT_EQ(themeMode(), 1);
        EXPECT_TRUE(toolkitDarkTheme());
        EXPECT_EQ(face.colour(), (RgbaColour{0x2D, 0x2D, 0x30, 255}));
    }
    EXPECT_EQ(toolkitDarkTheme(), toolkitBefore);
    EXPECT_EQ(ui::systemColour(wxSYS_COLOUR_BTNFACE), faceBefore);
}
