#include "app/docking/DockCaptionLayout.h"

#include "gui/graphics/SystemColours.h"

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
    korr::String text = title;
    korr::gui::wx::ellipsizeEnd(text, available, width);
    return text;
}

CaptionColours captionColours(const CaptionPalette& palette, bool active, bool enabled)
{
    CaptionColours colours;
    colours.background = active ? palette.activeBackground : palette.inactiveBackground;
    colours.text = active ? palette.activeText : palette.inactiveText;
    colours.icon = colours.text;
    if (!enabled) {
        colours.icon = palette.greyText;
        colours.text = korr::gui::wx::mixColours(colours.background, colours.text, 0.5);
    }
    return colours;
}

} // namespace txcore
