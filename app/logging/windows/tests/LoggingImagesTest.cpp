// The images that the log transport, the playback configuration and the log
// download window ask for by name.
#include "gui/graphics/testsupport/EmbeddedImages.h"

#include <gtest/gtest.h>

namespace {

TEST(LoggingImages, EveryNamedImageLoadsAtItsSize)
{
    korr::testing::expectEmbeddedImages({
        {"play.png", 16},
        {"stop.png", 16},
        {"skip_previous.png", 16},
        {"loop.png", 16},
        {"dock_config.png", 16},
        {"palette.png", 16},
        {"icon_big_download.png", 48},
        {"icon_big_error.png", 48},
        {"icon_big_info.png", 48},
        {"icon_big_success.png", 48},
        {"delete.48x48.png", 48},
    });
}

} // namespace
