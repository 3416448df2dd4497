// The image that the file list's new-folder prompt asks for by name.
#include "gui/graphics/testsupport/EmbeddedImages.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowImages, EveryNamedImageLoadsAtItsSize)
{
    korr::testing::expectEmbeddedImages({
        {"folder-open.48x48.png", 48},
    });
}

} // namespace
