/*
 * Checks that named icons load as bitmap bundles with a 16-pixel default size and a 32-pixel
 * image, that a name giving no usable image yields a bundle that is not ok, and that the image
 * collection needs a live ProgramGraphicsScope. Each test opens its own scope, because the last
 * one requires appGraphics() to be null both before and after its scope.
 */
#include "gui/graphics/LoadIcon.h"

#include "core/foundation/base/Exception.h"
#include "gui/graphics/AppGraphics.h"

#include <gtest/gtest.h>

using namespace korr::gui::wx;

namespace {

TEST(LoadIconTest, EveryEmbeddedScaleInOneBundle)
{
    ProgramGraphicsScope graphics;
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
    ProgramGraphicsScope graphics;
    EXPECT_FALSE(loadIconBundle("no-such-image.png").IsOk());
    EXPECT_FALSE(loadIconBundle("").IsOk());
    EXPECT_FALSE(loadIconBundle("broken.png").IsOk());
}

TEST(LoadIconTest, LookupsWithoutAnApplicationObjectThrow)
{
    ASSERT_EQ(appGraphics(), nullptr);
    try {
        (void)imageCollection();
        ADD_FAILURE() << "no exception";
    } catch (const korr::InternalException& e) {
        EXPECT_EQ(e.message().toStdString(), "App pointer invalid");
    }
    {
        // The block destroys the scope before the final check, so appGraphics() is seen returning
        // to null.
        ProgramGraphicsScope graphics;
        EXPECT_EQ(&imageCollection(), &graphics.graphics().images);
    }
    EXPECT_EQ(appGraphics(), nullptr);
}

} // namespace
