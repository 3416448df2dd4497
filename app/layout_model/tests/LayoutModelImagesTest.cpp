// The images that the layout model asks for by name.
#include "gui/graphics/testsupport/EmbeddedImages.h"

#include <gtest/gtest.h>

namespace {

TEST(LayoutModelImages, EveryNamedImageLoadsAtItsSize)
{
    korr::testing::expectEmbeddedImages({
        {"view-sidebar.png", 16},
        {"page.png", 16},
    });
}

} // namespace
