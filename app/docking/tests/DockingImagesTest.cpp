// The images that the caption buttons, the new-tab dialog and the docking
// menus ask for by name.
#include "gui/graphics/testsupport/EmbeddedImages.h"

#include <gtest/gtest.h>

namespace {

TEST(DockingImages, EveryNamedImageLoadsAtItsSize)
{
    korr::testing::expectEmbeddedImages({
        {"dock_close.png", 16},
        {"dock_pinned.png", 16},
        {"dock_autohide.png", 16},
        {"tab.48x48.png", 48},
        {"windows.png", 16},
        {"sizer-column.png", 16},
        {"sizer-row.png", 16},
        {"split-cols.png", 16},
        {"split-rows.png", 16},
    });
}

} // namespace
