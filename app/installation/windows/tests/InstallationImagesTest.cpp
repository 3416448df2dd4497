// The images that the installation prompts and the installed-definition list
// ask for by name: each must be embedded in the program, decode, and have the
// size its name promises.
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/LoadIcon.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>

namespace {

TEST(InstallationImages, EveryNamedImageLoadsAtItsSize)
{
    // The images of the program as it runs, without the fakes a test may add.
    const korr::gui::wx::ProgramGraphicsScope program;
    const struct {
        const char* name;
        int size;
    } images[] = {
        {"cog.48x48.png", 48},
        {"ecu.48x48.png", 48},
        {"package.png", 16},
        {"folder-open.png", 16},
        {"history.png", 16},
        {"search.png", 16},
        {"arrow-forward.png", 16},
        {"tick.png", 16},
        {"cross.png", 16},
        {"delete.png", 16},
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
