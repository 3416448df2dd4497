// The images that the installation prompts and the installed-definition list
// ask for by name.
#include "gui/graphics/testsupport/EmbeddedImages.h"

#include <gtest/gtest.h>

namespace {

TEST(InstallationImages, EveryNamedImageLoadsAtItsSize)
{
    korr::testing::expectEmbeddedImages({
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
    });
}

} // namespace
