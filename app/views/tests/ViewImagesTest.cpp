// The images that the view context menu asks for by name.
#include "gui/graphics/testsupport/EmbeddedImages.h"

#include <gtest/gtest.h>

namespace {

TEST(ViewImages, EveryNamedImageLoadsAtItsSize)
{
    korr::testing::expectEmbeddedImages({
        {"camera.png", 16},
        {"close.png", 16},
        {"properties.png", 16},
        {"tab.png", 16},
    });
}

} // namespace
