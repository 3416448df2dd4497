// The images that the mediator's windows and prompts ask for by name.
#include "gui/graphics/testsupport/EmbeddedImages.h"

#include <gtest/gtest.h>

namespace {

TEST(MediatorImages, EveryNamedImageLoadsAtItsSize)
{
    korr::testing::expectEmbeddedImages({
        {"channels.png", 16},
        {"connect.48x4x.png", 48},
        {"power.48x48.png", 48},
    });
}

} // namespace
