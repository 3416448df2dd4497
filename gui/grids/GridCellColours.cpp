/*
 * Builds the two colours of a cell in layers: the row's colours first, then selection, grayed text
 * and hover, each working on what the layers before it left. The order therefore matters, and only
 * the dimmed look returns early. The expander's colour is worked out separately, from a finished
 * background and text.
 */
#include "gui/grids/GridCellColours.h"

#include "core/foundation/ui/ColourContrast.h"

namespace korr::gui::wx {

namespace {
constexpr int kGrayed = 0x20;
constexpr int kSelected = 0x40;
constexpr int kHover = 0x80;
constexpr double kSelectionTextContrast = 4.5;
} // namespace

GridCellColourChoice chooseCellColours(const GridCellColourInput& in)
{
    const RgbaColour* c = in.colours;
    const bool selected = (in.state & kSelected) != 0;
    if (in.dimmedLook) {
        if (selected && !in.hideSelectionWhenUnfocused)
            return {c[8], c[9]};
        return {c[6], c[7]};
    }
    const RgbaColour rowBackground = in.alternateRowShading && (in.row & 1) != 0 ? c[1] : c[2];
    GridCellColourChoice out{rowBackground, c[3]};
    if (selected) {
        out.text = c[5];
        if (in.focusWithin || !in.dimSelectionWhenUnfocused) {
            out.background = c[4];
        } else if (in.hideSelectionWhenUnfocused) {
            out.background = c[2];
            out.text = c[3];
        } else {
            out.background = RgbaColour::mix(c[2], c[4], 0.5);
            // Half way to the cells' colour the selection text may no longer
            // read (GTK's white on its light blue: 1.9 : 1); the cells' text
            // then reads better.
            const double selectionText = ui::contrastRatio(c[5], out.background);
            if (selectionText < kSelectionTextContrast &&
                ui::contrastRatio(c[3], out.background) > selectionText)
                out.text = c[3];
        }
    }
    // Comes after the selection so that it also replaces a text colour picked there for contrast.
    if (in.state & kGrayed)
        out.text = selected ? c[9] : c[7];
    // Hover moves the background halfway toward the other colour, so it shows on selected cells
    // too. With a row channel of 255 and a selection channel of 0, a plain cell and a focused
    // selected one both come to 127.
    if (in.state & kHover) {
        out.background = out.background == rowBackground
                             ? RgbaColour::mix(out.background, c[4], 0.5)
                             : RgbaColour::mix(out.background, rowBackground, 0.5);
    }
    return out;
}

RgbaColour expanderColour(const RgbaColour& background, const RgbaColour& text)
{
    constexpr double kLeast = 3.0;
    RgbaColour ground = background;
    ground.alpha = 255;
    RgbaColour ink = text;
    ink.alpha = 255;
    if (ui::contrastRatio(ink, ground) >= kLeast)
        return ui::mixWithContrast(ground, ink, 0.6, kLeast);
    const RgbaColour black{0, 0, 0, 255};
    const RgbaColour white{255, 255, 255, 255};
    // On equal contrast black wins.
    return ui::contrastRatio(black, ground) >= ui::contrastRatio(white, ground) ? black : white;
}

} // namespace korr::gui::wx
