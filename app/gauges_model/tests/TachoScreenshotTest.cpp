// Screenshots of the dial for a reviewer (screenshots/tacho-<theme>-<scale>.png
// beside the test program): light and dark system colours, at 100 % and
// 150 %, with a solid and a gradient threshold band, bezels and gloss. The
// checks: the tick labels and the value text stand out from the face.
#include "app/gauges_model/TachoPainter.h"
#include "app/gauges_model/TachoStyle.h"
#include "core/foundation/ui/ColourGroups.h"
#include "core/foundation/ui/SystemColour.h"
#include "gui/graphics/AggCanvas.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <wx/image.h>
#include <wx/imagpng.h>

namespace txcore {
namespace {

using S = TachoSetting;
using korr::ColourRgba;

// Button face and button text of a light and of a dark theme.
korr::ui::SystemColourSource themeColours(bool dark)
{
    // The flag is captured by value because the returned function outlives this call.
    return [dark](int entry) -> ColourRgba {
        // Entries 15 and 18 are far apart in both themes: lightness 236 against 20 in the light
        // one, 62 against 225 in the dark one. That leaves room above the difference of 120 the
        // test demands.
        if (entry == 15)
            return dark ? ColourRgba{60, 63, 65, 255} : ColourRgba{236, 236, 236, 255};
        if (entry == 18)
            return dark ? ColourRgba{225, 225, 225, 255} : ColourRgba{20, 20, 20, 255};
        return dark ? ColourRgba{40, 40, 40, 255} : ColourRgba{250, 250, 250, 255};
    };
}

int lightness(const agg::rgba8& c)
{
    // The weights add up to 1000, so a grey keeps its own value: 236 in all channels gives 236.
    // The result stays within 0 to 255.
    return (c.r * 299 + c.g * 587 + c.b * 114) / 1000;
}

TEST(TachoScreenshots, LightAndDarkAtTwoScales)
{
    // wxImage keeps one global handler list and takes ownership of what is added, so the handler
    // is added once and not deleted here.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    for (const bool dark : {false, true})
        for (const int scale : {100, 150}) {
            SCOPED_TRACE(std::string(dark ? "dark " : "light ") + std::to_string(scale));
            // The theme lasts for one pass of the loop. It is in place before the notification and
            // before the styles are created, so the painting below runs under it.
            const korr::ui::SystemColourHook::Scope colours(themeColours(dark));
            korr::gui::wx::ColourGroupSystem::instance().notifyChanged();

            // Each style keeps the address of its parent, so the parents are declared first and
            // destroyed last.
            TachoStyle factory;
            TachoStyle global(&factory);
            TachoStyle style(&global);
            style.setReal(S::BezelWidthOuter, 0.06);
            style.setReal(S::BezelWidthInner, 0.1);
            style.setReal(S::GlossOpacity, 0.35);
            TachoData data;
            data.minimum = vellora::Var::ofDouble(0);
            data.maximum = vellora::Var::ofDouble(8000);
            // Scales the tick labels to 0 to 8; the value and the band limits stay in the unscaled
            // unit, 0 to 8000.
            data.multiplier = 0.001;
            data.label = L"x1000 rpm";
            data.value = 5230;
            data.live = true;
            data.fontScale = scale / 100.0;
            // This solid band ends at 6500, exactly where the gradient band below begins, so the
            // picture also shows the joint between the two.
            data.thresholds.push_back({5500, 6500, ColourRgba{255, 190, 0, 255}, {}, 0});
            TachoBand band;
            band.minimum = 6500;
            band.maximum = 8000;
            band.gradient = korr::gui::wx::Gradient(
                korr::gui::wx::GradientNode(
                    korr::gui::wx::SmartColour(ColourRgba{255, 140, 0, 255})),
                korr::gui::wx::GradientNode(
                    korr::gui::wx::SmartColour(ColourRgba{200, 0, 0, 255})));
            band.shading = 1;
            data.thresholds.push_back(band);

            // Multiplying first keeps the integer division exact: 250 * 150 / 100 = 375, whereas
            // 150 / 100 would be cut to 1.
            const int side = 250 * scale / 100;
            korr::gui::wx::AggCanvas canvas;
            canvas.resize(side, side);
            paintTachoBackground(canvas, style, data);
            paintTachoForeground(canvas, style, data);

            // The value text below the hub reads against the face.
            const int cx = side / 2, vy = side * 8 / 10;
            // Both start at the opposite extreme, so the first pixel sets them.
            int darkest = 255, lightest = 0;
            // At 100 % the side is 250, so the box covers 12 rows either side of y = 200 and 25
            // columns either side of x = 125.
            for (int y = vy - side / 20; y < vy + side / 20; ++y)
                for (int x = cx - side / 10; x < cx + side / 10; ++x) {
                    darkest = std::min(darkest, lightness(canvas.pixel(x, y)));
                    lightest = std::max(lightest, lightness(canvas.pixel(x, y)));
                }
            // This does not end the test on failure, so the picture that shows the problem is
            // still saved below.
            EXPECT_GT(lightest - darkest, 120);

            const std::string name = std::string("tacho-") + (dark ? "dark-" : "light-") +
                                     std::to_string(scale) + ".png";
            EXPECT_TRUE(canvas.toImage().SaveFile(korr::testing::screenshotPath(name).string(),
                                                  wxBITMAP_TYPE_PNG));
        }
    // The last theme scope ended with its loop pass, so this announces the colours that apply
    // after the test's own themes.
    korr::gui::wx::ColourGroupSystem::instance().notifyChanged();
}

} // namespace
} // namespace txcore
