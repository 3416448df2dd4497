#pragma once
// The choice of a grid cell's background and text colours from the grid's
// ten colours (numbered as in AbstractGrid: 0 grid lines, 1 alternate row
// background, 2 background, 3 text, 4 selection background, 5 selection
// text, 6 dimmed background, 7 dimmed text, 8 dimmed selection background,
// 9 dimmed selection text), the cell's row and state flags and the grid's
// look. A pure function of its inputs.
//
//  1. Dimmed look (dim when disabled, and the grid disabled or in the
//     read-only look): a selected cell 8/9 unless the selection is hidden
//     when unfocused, every other cell 6/7; nothing else applies.
//  2. The row background: 1 for odd rows with alternate shading, else 2.
//  3. Selected: text 5; background 4 with the focus within the grid or
//     without dimming; unfocused with dimming, 2/3 when the selection is
//     hidden, else mix(2, 4, 0.5) with text 5, or with text 3 when text 5
//     stands less than 4.5 : 1 from that mix and text 3 stands further.
//  4. Not selected: the row background with text 3.
//  5. Grayed (0x20): text 9 when selected, else 7.
//  6. Hover (0x80): a background equal to the row background becomes
//     mix(background, 4, 0.5); any other mix(background, row background, 0.5).
// mix works on each RGBA byte: a + (b - a) * f, truncated toward zero.
//
// The toolkit's own tree expander (drawn in the custom themes) takes its
// colour from the row it is drawn on (expanderColour): softer than the row's
// text yet standing at least 3 : 1 from the row's background.
#include "core/foundation/ui/ColourText.h"

namespace korr::gui::wx {

struct GridCellColourInput
{
    RgbaColour colours[10];
    int row = 0;
    int state = 0;
    bool dimmedLook = false;
    bool focusWithin = false;
    bool alternateRowShading = false;
    bool dimSelectionWhenUnfocused = true;
    bool hideSelectionWhenUnfocused = false;
};

struct GridCellColourChoice
{
    RgbaColour background;
    RgbaColour text;
};

GridCellColourChoice chooseCellColours(const GridCellColourInput& input);

// The least mix from `background` toward `text`, from 60 % on in steps of
// 5 %, that stands 3 : 1 from the background; when even the text does not,
// black or white, whichever stands out more. Opaque.
RgbaColour expanderColour(const RgbaColour& background, const RgbaColour& text);

} // namespace korr::gui::wx
