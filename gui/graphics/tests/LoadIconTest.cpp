#include "gui/graphics/LoadIcon.h"

#include <gtest/gtest.h>

using namespace korr::gui::wx;

namespace {

TEST(LoadIconTest, EveryEmbeddedScaleInOneBundle)
{
    for (const char* name : {"reset-default.png", "adjust-vertical.png"}) {
        SCOPED_TRACE(name);
        const wxBitmapBundle icon = loadIconBundle(name);
        ASSERT_TRUE(icon.IsOk());
        EXPECT_EQ(icon.GetDefaultSize(), wxSize(16, 16));
        // The 200 % image, not the small one scaled up.
        const wxBitmap large = icon.GetBitmap(wxSize(32, 32));
        ASSERT_TRUE(large.IsOk());
        EXPECT_EQ(large.GetSize(), wxSize(32, 32));
    }
}

TEST(LoadIconTest, MissingOrUndecodableGivesAnEmptyBundle)
{
    EXPECT_FALSE(loadIconBundle("no-such-image.png").IsOk());
    EXPECT_FALSE(loadIconBundle("").IsOk());
    EXPECT_FALSE(loadIconBundle("broken.png").IsOk());
}

} // namespace
