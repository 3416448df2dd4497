// The images that the view context menu asks for by name: each must be
// embedded in the program, decode, and have the size its name promises.
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/LoadIcon.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>

namespace {

TEST(ViewImages, EveryNamedImageLoadsAtItsSize)
{
    // The images of the program as it runs, without the fakes a test may add.
    const korr::gui::wx::ProgramGraphicsScope program;
    const struct {
        const char* name;
        int size;
    } images[] = {
        {"camera.png", 16},
        {"close.png", 16},
        {"properties.png", 16},
        {"tab.png", 16},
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
