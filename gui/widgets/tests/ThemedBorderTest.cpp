/*
 * Checks which windows get a themed border line and then where that line lands. The choice is
 * tested as a plain function of style and dark flag, without a window. The painting is tested on a
 * real window: the border is attached, switched on, painted into a bitmap and read back pixel by
 * pixel. The theme mode is global, so the painting test sets it before each picture and leaves it
 * at 0.
 */
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/EditBorderStyle.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

using namespace korr::gui::wx;

namespace {

TEST(ThemedBorderTest, OnlyASimpleBorderInTheDarkThemeGetsALine)
{
    struct Case
    {
        long style;
        bool dark;
        int entry;
    };
    const Case cases[] = {
        {wxBORDER_SIMPLE, true, 16},
        {wxBORDER_SIMPLE | wxTAB_TRAVERSAL, true, 16},
        {wxBORDER_SIMPLE, false, -1},
        {wxBORDER_THEME, true, -1},
        {wxBORDER_SUNKEN, true, -1},
        {wxBORDER_NONE, true, -1},
        {0, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        EXPECT_EQ(themedBorderLineEntry(c.style, c.dark), c.entry);
    }
}

wxImage paintedBorder(const ThemedBorder& border, const wxWindow& window)
{
    // The bitmap has exactly the client size, so its last column and row are the window's own edge
    // pixels.
    wxBitmap bitmap(window.GetClientSize().x, window.GetClientSize().y, 24);
    {
        // The inner block ends the DC before the conversion, since a bitmap should not be read
        // while a DC still holds it.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        border.paint(window, dc);
    }
    return bitmap.ConvertToImage();
}

TEST(ThemedBorderTest, TheLineIsOnePixelInsideTheClientArea)
{
    ProgramGraphicsScope graphics;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "border");
    auto* window = new wxWindow(frame, wxID_ANY, wxPoint(0, 0), wxSize(30, 20), wxBORDER_SIMPLE);
    ThemedBorder border;
    border.attach(window);
    const wxSize size = window->GetClientSize();
    ASSERT_GT(size.x, 4);
    const wxColour line = systemColour(16);
    const auto at = [](const wxImage& image, int x, int y) {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    };

    setThemeMode(1);
    // Off until the window switches it on.
    EXPECT_EQ(at(paintedBorder(border, *window), 0, 0), *wxWHITE);
    border.enabled = true;
    const wxImage dark = paintedBorder(border, *window);
    EXPECT_EQ(at(dark, 0, 0), line);
    EXPECT_EQ(at(dark, size.x - 1, size.y / 2), line);
    EXPECT_EQ(at(dark, size.x / 2, size.y - 1), line);
    EXPECT_EQ(at(dark, 1, 1), *wxWHITE);
    EXPECT_EQ(at(dark, size.x / 2, size.y / 2), *wxWHITE);

    setThemeMode(0);
    // The border is still enabled here, so the mode alone keeps the line away.
    EXPECT_EQ(at(paintedBorder(border, *window), 0, 0), *wxWHITE);
    frame->Destroy();
}

} // namespace
