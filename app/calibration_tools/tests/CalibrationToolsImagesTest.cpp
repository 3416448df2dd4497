// The images that the calibration tools ask for by name.
#include "gui/graphics/testsupport/EmbeddedImages.h"

#include <gtest/gtest.h>

namespace {

TEST(CalibrationToolsImages, EveryNamedImageLoadsAtItsSize)
{
    korr::testing::expectEmbeddedImages({
        {"line-chart.png", 16},
    });
}

} // namespace
