/*
 * Computes everything a button's paint needs as plain values, with no drawing and no state kept
 * between calls. buttonColours and buttonFrame turn the button's state into colours and filled
 * pixel spans, and the frame's inner rectangle is what remains for content. layoutButton places
 * bitmap and label; buttonFocusRect must get that same input and its result, because it works out
 * the text's place again from them. focusDots then turns the focus rectangle into spans. System
 * colours come from the lookup passed in, so a result depends on the arguments alone.
 */
#include "gui/widgets/ButtonPainter.h"

#include "core/foundation/ui/ColourContrast.h"

#include <algorithm>
#include <wx/anybutton.h>
#include <wx/defs.h>
#include <wx/image.h>

namespace korr::gui::wx {

namespace {

// The pixels of the line from `from` up to, not including, `to` (the lines
// are horizontal or vertical).
void appendLine(std::vector<ButtonSpan>& spans, wxPoint from, wxPoint to, const wxColour& colour)
{
    // Lines may run in either direction, and the start pixel is the one that counts: from x = 5 to
    // x = 2 covers 3, 4 and 5. Equal points give an extent of 0, which the check at the end drops.
    wxRect pixels;
    if (from.y == to.y) {
        const int first = from.x < to.x ? from.x : to.x + 1;
        const int last = from.x < to.x ? to.x - 1 : from.x;
        pixels = wxRect(first, from.y, last - first + 1, 1);
    } else {
        const int first = from.y < to.y ? from.y : to.y + 1;
        const int last = from.y < to.y ? to.y - 1 : from.y;
        pixels = wxRect(from.x, first, 1, last - first + 1);
    }
    if (pixels.width > 0 && pixels.height > 0)
        spans.push_back({pixels, colour});
}

wxColour orElse(const wxColour& colour, const wxColour& fallback)
{
    return colour.IsOk() ? colour : fallback;
}

} // namespace

ButtonImageState buttonState(bool disabled, bool pressed, bool hover, bool focused)
{
    if (disabled)
        return State_Disabled;
    if (pressed)
        return State_Pressed;
    if (hover)
        return State_Current;
    if (focused)
        return State_Focused;
    return State_Normal;
}

ButtonColours buttonColours(const ButtonColourInput& input, const SystemColourLookup& system)
{
    const ButtonStateColours& c = input.colours;
    ButtonColours out{input.windowBackground, input.windowForeground};
    // Disabled outranks hover and pushed, so a disabled button under the mouse keeps its disabled
    // colours.
    if (input.disabled) {
        out.background = orElse(c.backgroundDisabled, out.background);
        out.foreground = c.foregroundDisabled.IsOk() ? c.foregroundDisabled : system(17);
    } else if (input.hover) {
        // Set before the hover colours are looked at, so that entry 16 becomes the fallback of
        // both branches below instead of the window's background.
        if (input.look == ButtonLook::Dark)
            out.background = system(16);
        if (input.pushed) {
            // The chain is hover-pushed, then hover, then the colour held so far. The plain pushed
            // colours are not consulted while the mouse is over the button.
            out.background =
                orElse(c.backgroundHoverPushed, orElse(c.backgroundHover, out.background));
            out.foreground =
                orElse(c.foregroundHoverPushed, orElse(c.foregroundHover, out.foreground));
        } else {
            out.background = orElse(c.backgroundHover, out.background);
            out.foreground = orElse(c.foregroundHover, out.foreground);
        }
    } else if (input.pushed) {
        out.background = orElse(c.backgroundPushed, out.background);
        out.foreground = orElse(c.foregroundPushed, out.foreground);
    }
    return out;
}

// The horizontal spans take the corners and the vertical ones only the rows between, so no pixel
// is listed twice: 10 x 6 gives two spans of 10 x 1 and two of 1 x 4. A rectangle one pixel high
// or wide loses the spans that would coincide.
void appendOutline(std::vector<ButtonSpan>& spans, const wxRect& rect, const wxColour& colour)
{
    if (rect.width <= 0 || rect.height <= 0)
        return;
    spans.push_back({wxRect(rect.x, rect.y, rect.width, 1), colour});
    if (rect.height > 1)
        spans.push_back({wxRect(rect.x, rect.GetBottom(), rect.width, 1), colour});
    if (rect.height > 2) {
        spans.push_back({wxRect(rect.x, rect.y + 1, 1, rect.height - 2), colour});
        if (rect.width > 1)
            spans.push_back({wxRect(rect.GetRight(), rect.y + 1, 1, rect.height - 2), colour});
    }
}

ButtonFrame buttonFrame(const wxRect& rect, bool selected, bool pushed, bool dark,
                        const SystemColourLookup& system)
{
    ButtonFrame frame;
    wxRect f = rect;
    if (dark) {
        // Pushed is tested before selected, so a selected button still shows the pushed entry
        // while held down.
        appendOutline(frame.spans, f, system(pushed ? 13 : selected ? 20 : 16));
    } else {
        const wxColour darkShadow = system(21);
        const wxColour shadow = system(16);
        const wxColour light = system(22);
        const wxColour highlight = system(20);
        // Selected makes no difference here: the outer ring of the pushed pair is already the dark
        // shadow that selection would add.
        if (pushed) {
            appendOutline(frame.spans, f, darkShadow);
            f.Deflate(1);
            appendOutline(frame.spans, f, shadow);
        } else {
            if (selected) {
                appendOutline(frame.spans, f, darkShadow);
                f.Deflate(1);
            }
            // Inclusive corners, as the lines run from point to point.
            const int l = f.GetLeft(), t = f.GetTop(), r = f.GetRight(), b = f.GetBottom();
            // Each line leaves out its end point, which is left to the line that meets it there.
            // The right edge therefore ends at t - 1 to include the top corner, and the dark
            // shadow owns the bottom left and top right corners while the highlight owns the top
            // left.
            auto& s = frame.spans;
            appendLine(s, {l, b}, {r, b}, darkShadow);
            appendLine(s, {r, b}, {r, t - 1}, darkShadow);
            appendLine(s, {l, b - 1}, {l, t}, highlight);
            appendLine(s, {l, t}, {r, t}, highlight);
            appendLine(s, {l + 1, b - 2}, {l + 1, t + 1}, light);
            appendLine(s, {l + 1, t + 1}, {r - 1, t + 1}, light);
            appendLine(s, {l + 1, b - 1}, {r - 1, b - 1}, shadow);
            appendLine(s, {r - 1, b - 1}, {r - 1, t}, shadow);
        }
    }
    // Taken from rect and not from the deflated f, so bitmap and label stay put when the button is
    // pushed or selected: 100 x 30 leaves 92 x 22 in every state.
    frame.inner = rect;
    frame.inner.Deflate(4);
    return frame;
}

ButtonLayout layoutButton(const ButtonLayoutInput& input)
{
    ButtonLayout out;
    const wxRect& r = input.rect;
    // Without an image, a width of 1 and a gap of -1 cancel out. The group is then exactly as wide
    // as the label and the label starts at gx, so the wxLEFT case below serves text-only buttons
    // too.
    int bw = 1, bh = 1, my = 0, gap = -1;
    int direction = wxLEFT;
    if (input.hasImage) {
        bw = input.bitmap.x;
        bh = input.bitmap.y;
        my = input.marginY;
        gap = input.charWidth * 2 / 3;
        direction = input.direction;
    }
    out.drawBitmap = input.hasImage;
    out.labelRect = r;
    if (!input.labelShown) {
        out.bitmapAt = wxPoint(r.x + (r.width - bw) / 2, r.y + (r.height - bh) / 2);
        return out;
    }
    const int w = input.labelExtent.x;
    // With a 16 pixel bitmap, a character width of 7 (gap 4) and a label of 40, the group is 60
    // wide; centred in 100 it starts at 20 and the label at 40. A group wider than the rectangle
    // is not clipped: centred, it sticks out on both sides.
    const int groupWidth = bw + gap + w;
    // Side by side, the group goes where the label is aligned across.
    int gx = r.x + (r.width - groupWidth) / 2;
    // wxALIGN_LEFT is zero in wxWidgets and cannot be tested for, so left is what remains when
    // neither the right nor the centre flag is set.
    if (input.labelAlignment & wxALIGN_RIGHT)
        gx = r.x + r.width - groupWidth;
    else if (!(input.labelAlignment & wxALIGN_CENTER_HORIZONTAL))
        gx = r.x;
    const int gy = r.y + (r.height - bh) / 2;
    switch (direction) {
    case wxRIGHT:
        out.labelRect = wxRect(gx, r.y, w, r.height);
        out.bitmapAt = wxPoint(gx + w + gap, gy);
        break;
    case wxTOP:
        out.bitmapAt = wxPoint(r.x + (r.width - bw) / 2, r.y + my);
        out.labelRect = wxRect(r.x, r.y + bh + 2 * my, r.width, r.height - bh - 2 * my);
        break;
    case wxBOTTOM:
        out.bitmapAt = wxPoint(r.x + (r.width - bw) / 2, r.y + r.height - 1 - bh - my);
        out.labelRect = wxRect(r.x, r.y, r.width, r.height - bh - 2 * my);
        break;
    default:
        out.invalidDirection = direction != wxLEFT;
        out.bitmapAt = wxPoint(gx, gy);
        out.labelRect = wxRect(gx + bw + gap, r.y + 1, w, r.height);
        break;
    }
    return out;
}

// An extent larger than the rectangle gives a negative offset and overhangs evenly: 60 in a width
// of 40 starts 10 pixels to the left.
wxRect centredLabelRect(const wxRect& labelRect, const wxSize& extent)
{
    return wxRect(labelRect.x + labelRect.width / 2 - extent.x / 2,
                  labelRect.y + labelRect.height / 2 - extent.y / 2, extent.x, extent.y);
}

int buttonLabelAlignment(long style)
{
    // Left and top add no bits, as their wxALIGN_* values are zero, yet their branches matter:
    // they keep the centre flag from being set. Style 0 gives wxALIGN_CENTER, and wxBU_LEFT wins
    // if wxBU_RIGHT is set as well.
    int alignment = 0;
    if (style & wxBU_LEFT)
        alignment |= wxALIGN_LEFT;
    else if (style & wxBU_RIGHT)
        alignment |= wxALIGN_RIGHT;
    else
        alignment |= wxALIGN_CENTER_HORIZONTAL;
    if (style & wxBU_TOP)
        alignment |= wxALIGN_TOP;
    else if (style & wxBU_BOTTOM)
        alignment |= wxALIGN_BOTTOM;
    else
        alignment |= wxALIGN_CENTER_VERTICAL;
    return alignment;
}

wxRect alignedLabelRect(const wxRect& labelRect, const wxSize& extent, int alignment)
{
    // Starts centred on both axes; each axis is then overridden only where the alignment asks for
    // a side.
    wxRect r = centredLabelRect(labelRect, extent);
    if (alignment & wxALIGN_RIGHT)
        r.x = labelRect.x + labelRect.width - extent.x;
    else if (!(alignment & wxALIGN_CENTER_HORIZONTAL))
        r.x = labelRect.x;
    if (alignment & wxALIGN_BOTTOM)
        r.y = labelRect.y + labelRect.height - extent.y;
    else if (!(alignment & wxALIGN_CENTER_VERTICAL))
        r.y = labelRect.y;
    return r;
}

wxRect buttonFocusBounds(const wxRect& rect, ButtonLook look, bool selected)
{
    // The extra pixel in the deflation is the clearance from the frame, so the inset is 4 for
    // native, 3 for classic (4 when selected) and 2 for dark.
    int frame = 1;
    if (look == ButtonLook::Native)
        frame = 3;
    else if (look == ButtonLook::Classic)
        frame = selected ? 3 : 2;
    return wxRect(rect).Deflate(frame + 1);
}

wxRect buttonFocusRect(const ButtonLayoutInput& input, const ButtonLayout& layout,
                       const wxRect& bounds, int gap)
{
    wxRect content;
    if (layout.drawBitmap)
        content = wxRect(layout.bitmapAt, input.bitmap);
    if (input.labelShown) {
        const wxRect text =
            alignedLabelRect(layout.labelRect, input.labelExtent, input.labelAlignment);
        // An empty content means there is no bitmap, and the text then stands alone, so that the
        // default rectangle at the origin never enters the union.
        content = content.IsEmpty() ? text : content.Union(text);
    }
    if (content.IsEmpty())
        return wxRect();
    // The line itself one pixel further out than the gap it keeps clear.
    return content.Inflate(gap + 1).Intersect(bounds);
}

std::vector<ButtonSpan> focusDots(const wxRect& rect, const wxRect& keepClear,
                                  const wxColour& colour)
{
    std::vector<ButtonSpan> dots;
    if (rect.IsEmpty())
        return dots;
    // Parity is taken from absolute coordinates, so the dots keep alternating around the corners.
    // A 4 x 3 rectangle at the origin gets (0,0), (2,0), (0,2), (2,2) and (3,1).
    const auto dot = [&](int x, int y) {
        if ((x + y) % 2 == 0 && !keepClear.Contains(x, y))
            dots.push_back({wxRect(x, y, 1, 1), colour});
    };
    const int left = rect.GetLeft(), right = rect.GetRight();
    const int top = rect.GetTop(), bottom = rect.GetBottom();
    for (int x = left; x <= right; ++x) {
        dot(x, top);
        if (bottom != top)
            dot(x, bottom);
    }
    // The corners were handled by the rows above, so the columns skip them; the comparisons of
    // opposite edges keep a rectangle one pixel thick from getting its dots twice.
    for (int y = top + 1; y < bottom; ++y) {
        dot(left, y);
        if (right != left)
            dot(right, y);
    }
    return dots;
}

double meanIconLuminance(const wxImage& image)
{
    if (!image.IsOk())
        return -1;
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    const bool alpha = image.HasAlpha();
    const bool mask = image.HasMask();
    double weighted = 0;
    double weights = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double weight = alpha ? image.GetAlpha(x, y) / 255.0 : 1.0;
            // IsTransparent is asked only when there is a mask, because for an image with alpha it
            // also reports pixels below its alpha threshold, which should count here with their
            // partial weight.
            if (mask && image.IsTransparent(x, y))
                weight = 0;
            if (weight <= 0)
                continue;
            // Passed as opaque, since the alpha already counts through the weight. An opaque white
            // pixel and a black one of alpha 51 (weight 0.2) average 1 / 1.2, about 0.83.
            const RgbaColour pixel{image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y),
                                   255};
            weighted += weight * ui::relativeLuminance(pixel);
            weights += weight;
        }
    return weights > 0 ? weighted / weights : -1;
}

bool useLightIconForm(ButtonLook look, double iconLuminance, double lightFormLuminance,
                      const wxColour& face)
{
    // A negative luminance means no visible pixel, so there is nothing to compare.
    if (look != ButtonLook::Dark || iconLuminance < 0 || lightFormLuminance < 0)
        return false;
    const double surface = ui::relativeLuminance(RgbaColour::fromWxColour(face));
    const auto contrast = [surface](double luminance) {
        return (std::max(luminance, surface) + 0.05) / (std::min(luminance, surface) + 0.05);
    };
    // On a face of 0.02, an icon of 0.01 has a contrast of 0.07 / 0.06, about 1.2, and a light
    // form of 0.8 reaches about 12, so the light form is used. An icon of 0.2 already has about
    // 3.6 and stays as it is.
    const double icon = contrast(iconLuminance);
    return icon < 3.0 && contrast(lightFormLuminance) > icon;
}

wxSize defaultButtonSize(int charWidth, int charHeight)
{
    // Multiplying before the integer division keeps the precision: a 6 x 13 character gives 350 /
    // 4 = 87 by 184 / 8 = 23.
    return wxSize((charWidth + 1) * 50 / 4, (charHeight * 14 + 2) / 8);
}

wxSize buttonBestSize(const ButtonBestSizeInput& input)
{
    wxSize size(0, 0);
    if (input.labelShown) {
        size =
            wxSize(input.labelExtent.x + 3 * input.charWidth, (input.labelExtent.y + 8) * 11 / 10);
        // The minimum applies to the label part alone, before the image is added, so an image
        // widens even a button of default width: 87 plus a bitmap of 16 and margins of 4 makes
        // 111.
        if (!input.exactFit)
            size.IncTo(input.defaultSize);
    }
    if (input.hasImage) {
        // Stacked, the heights add up and the wider part sets the width; any other direction
        // counts as side by side, matching the default case of layoutButton.
        if (input.direction == wxTOP || input.direction == wxBOTTOM) {
            size.y += input.bitmap.y;
            size.x = std::max(size.x, input.bitmap.x);
        } else {
            size.x += input.bitmap.x;
            size.y = std::max(size.y, input.bitmap.y);
        }
        size += input.margin * 2;
    }
    if (!input.borderless) {
        if (input.look == ButtonLook::Native) {
            // The minimum of 8 x 8 comes before the margins are added, so an empty native button
            // still keeps its full margins around it.
            size.IncTo(wxSize(8, 8));
            size += input.nativeContentMargins + wxSize(2, 2);
        } else {
            size += wxSize(4, 4);
        }
    }
    return size;
}

} // namespace korr::gui::wx
