// The native theme functions: the expander's size from the native renderer
// in the native look and 10 pixels at 96 DPI, scaled, under a custom theme;
// the explorer theme, which GTK does not have, changes nothing.
#include "gui/widgets/NativeTheme.h"

#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/renderer.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

class NativeThemeModeScope
{
public:
    explicit NativeThemeModeScope(int mode)
    {
        graphics_.themeMode = mode;
        previous_ = setAppGraphics(&graphics_);
    }
    ~NativeThemeModeScope() { setAppGraphics(previous_); }

private:
    AppGraphics graphics_;
    AppGraphics* previous_;
};

class NativeThemeDpiScope
{
public:
    explicit NativeThemeDpiScope(int dpi) : dpi_(dpi) { previous_ = setDpiSource(&dpi_); }
    ~NativeThemeDpiScope() { setDpiSource(previous_); }

private:
    korr::testing::FixedDpi dpi_;
    DpiSource* previous_;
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
