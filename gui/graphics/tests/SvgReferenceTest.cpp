// The toolkit's SVG drawing against librsvg: every icon of tests/data/svg
// (shapes, paths with curves and arcs, strokes with their joins and caps,
// transforms, groups passing their style on, linear and radial gradients,
// gradients under transforms and through xlink:href, opacities) drawn at 16,
// 24 and 48 px by SvgDocument and by librsvg.
#include "gui/graphics/tests/SvgReference.h"

#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace svg_reference_test {

using korr::testing::comparePixels;
using korr::testing::PixelDifference;
using korr::testing::RgbaPixels;

// Tolerances, in levels of a premultiplied 8-bit channel (0..255).
//
// The two drawings differ by anti-aliasing and little else: AGG finds each
// pixel's exact area coverage, while librsvg's cairo/pixman samples coverage
// on a grid of sub-pixel rows, flattens curves and arcs into other segments
// and builds stroke joins and caps with its own stroker. So a pixel that an
// edge crosses may differ by a good part of its value, while pixels inside a
// shape agree closely. Gradients add a little: AGG reads a 256-entry colour
// table (one entry is up to about 1.5 levels between neighbouring stop
// colours), librsvg computes each colour exactly. A fault (a shape missing,
// misplaced or mis-sized, a wrong colour, a gradient running the other way or
// not painted) moves whole areas by far more.
//
// Measured on this set: the largest difference of one pixel was 46 (an edge
// of curves.svg at 16 px), the mean at most 1.5, and at most 2 pixels of an
// icon differed by more than 24.
//
// kPixelTolerance: no pixel may differ by more than this in any channel.
constexpr int kPixelTolerance = 64;
// kMeanTolerance: the mean difference over all channels of all pixels.
constexpr double kMeanTolerance = 2.0;
// kEdgePixelShare: the share of an icon's pixels allowed beyond kEdgeTolerance
// (edge pixels only, a thin line of them).
constexpr int kEdgeTolerance = 24;
constexpr double kEdgePixelShare = 0.02;

const char* const kIcons[] = {
    "shapes.svg", "document.svg", "curves.svg",    "strokes.svg", "transforms.svg",
    "linear.svg", "radial.svg",   "reference.svg", "opacity.svg", "groups.svg",
};
const int kSizes[] = {16, 24, 48};

TEST(SvgReference, IconsAgreeWithLibrsvg)
{
    for (const char* icon : kIcons) {
        const std::string text = korr::testing::readFile(korr::testing::dataPath("svg/") / icon);
        ASSERT_FALSE(text.empty()) << icon;
        for (int size : kSizes) {
            const std::string what = std::string(icon) + " at " + std::to_string(size) + " px";
            SCOPED_TRACE(what);
            const RgbaPixels ours = korr::testing::renderWithSvgDocument(text, size, size);
            const RgbaPixels reference = korr::testing::renderWithLibrsvg(text, size, size);
            const PixelDifference worst = comparePixels(ours, reference, kPixelTolerance);
            const PixelDifference edges = comparePixels(ours, reference, kEdgeTolerance);
            const double edgeShare = double(edges.beyond) / (size * size);
            EXPECT_EQ(worst.beyond, 0u)
                << "largest difference " << worst.largest << " at " << worst.x << "," << worst.y;
            EXPECT_LE(worst.mean, kMeanTolerance);
            EXPECT_LE(edgeShare, kEdgePixelShare);
            if (HasFailure()) {
                const std::string name = std::string(icon) + "-" + std::to_string(size);
                korr::testing::writeFile(korr::testing::screenshotPath(name + "-ours.pam"),
                                         korr::testing::toPam(ours));
                korr::testing::writeFile(korr::testing::screenshotPath(name + "-librsvg.pam"),
                                         korr::testing::toPam(reference));
            }
        }
    }
}

// The comparison itself must see a fault: a drawing whose gradient runs the
// other way, or whose shape is moved by two pixels, fails it.
TEST(SvgReference, ComparisonSeesWrongDrawings)
{
    const char* const right =
        R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)svg"
        R"svg(<linearGradient id="g" gradientUnits="userSpaceOnUse" x1="2" y1="0" x2="22" y2="0">)svg"
        R"svg(<stop offset="0" stop-color="#ffffff"/><stop offset="1" stop-color="#000080"/>)svg"
        R"svg(</linearGradient><rect x="2" y="2" width="20" height="20" fill="url(#g)"/></svg>)svg";
    const char* const reversed =
        R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)svg"
        R"svg(<linearGradient id="g" gradientUnits="userSpaceOnUse" x1="22" y1="0" x2="2" y2="0">)svg"
        R"svg(<stop offset="0" stop-color="#ffffff"/><stop offset="1" stop-color="#000080"/>)svg"
        R"svg(</linearGradient><rect x="2" y="2" width="20" height="20" fill="url(#g)"/></svg>)svg";
    const char* const moved =
        R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)svg"
        R"svg(<rect x="4" y="2" width="14" height="20" fill="#000080"/></svg>)svg";
    const char* const placed =
        R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)svg"
        R"svg(<rect x="2" y="2" width="14" height="20" fill="#000080"/></svg>)svg";
    const RgbaPixels reference = korr::testing::renderWithLibrsvg(right, 24, 24);
    const RgbaPixels same = korr::testing::renderWithSvgDocument(right, 24, 24);
    EXPECT_EQ(comparePixels(same, reference, kPixelTolerance).beyond, 0u);
    const RgbaPixels turned = korr::testing::renderWithSvgDocument(reversed, 24, 24);
    EXPECT_GT(comparePixels(turned, reference, kPixelTolerance).beyond, 0u);

    const RgbaPixels box = korr::testing::renderWithLibrsvg(placed, 24, 24);
    const RgbaPixels shifted = korr::testing::renderWithSvgDocument(moved, 24, 24);
    EXPECT_GT(comparePixels(shifted, box, kPixelTolerance).beyond, 0u);
}

} // namespace svg_reference_test
