// The images that the caption buttons, the new-tab dialog and the docking
// menus ask for by name: each must be embedded in the program, decode, and
// have the size its name promises.
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/LoadIcon.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>

namespace {

TEST(DockingImages, EveryNamedImageLoadsAtItsSize)
{
    // The images of the program as it runs, without the fakes a test may add.
    const korr::gui::wx::ProgramGraphicsScope program;
    const struct {
        const char* name;
        int size;
    } images[] = {
        {"dock_close.png", 16},
        {"dock_pinned.png", 16},
        {"dock_autohide.png", 16},
        {"tab.48x48.png", 48},
        {"windows.png", 16},
        {"sizer-column.png", 16},
        {"sizer-row.png", 16},
        {"split-cols.png", 16},
        {"split-rows.png", 16},
    };
    for (const auto& image : images) {
        const wxBitmap bitmap = korr::gui::wx::loadIcon(image.name).bitmap(100);
        ASSERT_TRUE(bitmap.IsOk()) << image.name;
        EXPECT_EQ(bitmap.GetWidth(), image.size) << image.name;
        EXPECT_EQ(bitmap.GetHeight(), image.size) << image.name;
        EXPECT_TRUE(bitmap.HasAlpha()) << image.name;
    }
}

} // namespace
