// The image that the file list's new-folder prompt asks for by name: it must
// be embedded in the program, decode, and have the size its name promises.
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/LoadIcon.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>

namespace {

TEST(WindowImages, EveryNamedImageLoadsAtItsSize)
{
    // The images of the program as it runs, without the fakes a test may add.
    const korr::gui::wx::ProgramGraphicsScope program;
    const struct {
        const char* name;
        int size;
    } images[] = {
        {"folder-open.48x48.png", 48},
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
