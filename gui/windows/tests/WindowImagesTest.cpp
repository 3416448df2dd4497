// The images that the toolkit's windows ask for by name: the boxes' and the
// updater's large pictures, the file list's new-folder prompt, and the three
// levels at the size of a line of text (notifications, message lists and
// hints beside a label show them there).
#include "gui/graphics/testsupport/EmbeddedImages.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowImages, EveryNamedImageLoadsAtItsSize)
{
    korr::testing::expectEmbeddedImages({
        {"folder-open.48x48.png", 48},
        {"error.48x48.png", 48},
        {"warning.48x48.png", 48},
        {"info.48x48.png", 48},
        {"question.48x48.png", 48},
        {"lock.48x48.png", 48},
        {"tick.48x48.png", 48},
        {"app-update.48x48.png", 48},
        {"error.png", 16},
        {"warning.png", 16},
        {"info.png", 16},
    });
}

} // namespace
