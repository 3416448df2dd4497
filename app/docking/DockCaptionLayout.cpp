/*
 * Turns a caption's size, font measurements and palette into heights, rectangles, title text and
 * colours. The functions keep no state beyond one cached sample string: the caller passes in the
 * display scale, and title widths come through a measuring callback. For colours, captionColours
 * picks the pair for the state, has readableCaptionText mend its text, and dims the result when
 * disabled.
 */
#include "app/docking/DockCaptionLayout.h"

#include "gui/graphics/ReadableColour.h"
#include "gui/graphics/SystemColours.h"

#include <algorithm>

namespace txcore {

const korr::String& captionHeightSample()
{
    static const korr::String sample = [] {
        korr::String text;
        for (wchar_t c = L'!'; c <= L'~'; ++c)
            text += c;
        return text;
    }();
    return sample;
}

int captionHeight(int dpiPercent, int textHeight)
{
    // The division drops fractions: 125 percent gives 20, 110 percent gives 17. With a text height
    // of 18, both are raised to 22.
    const int height = dpiPercent * 16 / 100;
    return height < textHeight + 4 ? textHeight + 4 : height;
}

int captionButtonGap(int dpiPercent)
{
    return dpiPercent * 2 / 100;
}

CaptionButtonLayout layoutCaptionButtons(const wxRect& client, int count, const wxSize& buttonSize,
                                         int gap)
{
    CaptionButtonLayout layout;
    // For a client at x 0, 200 wide, with 16-pixel buttons and a gap of 2, right starts at 199,
    // the buttons land at 181 and 163, and titleRight becomes 163.
    int right = client.x + client.width - 1;
    const int y = (client.height - buttonSize.y) / 2;
    for (int i = 0; i < count; ++i) {
        const int x = right - buttonSize.x - gap;
        layout.rects.emplace_back(x, y, buttonSize.x, buttonSize.y);
        right = x;
    }
    layout.titleRight = right;
    return layout;
}

int captionTitleStart(int iconWidth)
{
    return iconWidth < 0 ? 2 : iconWidth + 4;
}

korr::String captionTitleText(const korr::String& title, int available,
                              const korr::gui::wx::TextWidth& width)
{
    if (available < 1)
        return {};
    // ellipsizeEnd shortens its argument in place, so it works on a copy.
    korr::String text = title;
    korr::gui::wx::ellipsizeEnd(text, available, width);
    return text;
}

namespace {

// Steps of the searches along a line of colours: finer than one level of a
// channel.
constexpr int kSteps = 256;

} // namespace

double captionContrast(const wxColour& a, const wxColour& b)
{
    return korr::gui::wx::colourContrast(a, b);
}

wxColour readableCaptionText(const wxColour& text, const wxColour& background)
{
    const wxColour opaque(text.Red(), text.Green(), text.Blue());
    if (captionContrast(opaque, background) >= kCaptionTitleContrast)
        return opaque;
    // A tie goes to black.
    const wxColour target =
        captionContrast(*wxBLACK, background) >= captionContrast(*wxWHITE, background) ? *wxBLACK
                                                                                       : *wxWHITE;
    // Step 0 would be the colour that has just failed, and step 256 the target itself, which is
    // returned after the loop.
    for (int step = 1; step < kSteps; ++step) {
        const wxColour candidate = korr::gui::wx::mixColours(opaque, target, double(step) / kSteps);
        if (captionContrast(candidate, background) >= kCaptionTitleContrast)
            return candidate;
    }
    return target;
}

CaptionColours captionColours(const CaptionPalette& palette, bool active, bool enabled)
{
    CaptionColours colours;
    colours.background = active ? palette.activeBackground : palette.inactiveBackground;
    colours.text =
        readableCaptionText(active ? palette.activeText : palette.inactiveText, colours.background);
    colours.icon = colours.text;
    if (!enabled) {
        colours.icon = palette.greyText;
        // From halfway towards the readable text, the first that reads.
        wxColour dimmed = colours.text;
        // Step 128 is the midpoint. When no mix reads, dimmed keeps the full readable text colour
        // set above.
        for (int step = kSteps / 2; step < kSteps; ++step) {
            const wxColour candidate =
                korr::gui::wx::mixColours(colours.background, colours.text, double(step) / kSteps);
            if (captionContrast(candidate, colours.background) >= kCaptionTitleContrast) {
                dimmed = candidate;
                break;
            }
        }
        colours.text = dimmed;
    }
    return colours;
}

} // namespace txcore
