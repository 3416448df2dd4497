// The images that the layout model asks for by name: each must be embedded
// in the program, decode, and be 16 pixels square.
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/LoadIcon.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>

namespace {

TEST(LayoutModelImages, EveryNamedImageLoadsAtItsSize)
{
    const korr::gui::wx::ProgramGraphicsScope program;
    for (const char* name : {"view-sidebar.png", "page.png"}) {
        const wxBitmap bitmap = korr::gui::wx::loadIcon(name).bitmap(100);
        ASSERT_TRUE(bitmap.IsOk()) << name;
        EXPECT_EQ(bitmap.GetWidth(), 16) << name;
        EXPECT_EQ(bitmap.GetHeight(), 16) << name;
        EXPECT_TRUE(bitmap.HasAlpha()) << name;
    }
}

} // namespace
