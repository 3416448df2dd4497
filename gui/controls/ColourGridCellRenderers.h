#pragma once
// Cell renderers that draw a swatch in front of the cell's text: a colour
// swatch (ColourGridCellRenderer) or a gradient swatch
// (GradientGridCellRenderer). The grid's owner supplies a provider that
// answers, cell by cell, what to draw and whether to draw a swatch at all.
//
// Colour: the swatch is dcDpiPercent × 20 / 100 pixels wide at the drawing
// context's resolution (30 at 150 %; the window's without a context), as
// high as the content rect, filled with the colour and outlined in black;
// without a provider every cell gets the fixed colour (opaque black until
// setColour). Gradient: the swatch is 20 pixels wide at every DPI; without a
// provider no cell gets one. Either way the text follows the swatch after
// the horizontal margin, and measure counts the swatch when one is drawn.
//
// The providers of the picker grids read the grid's root model; a root
// model of another type throws std::bad_cast. Main thread only.
#include "core/foundation/ui/ColourText.h"
#include "gui/graphics/Gradient.h"
#include "gui/grids/BasicGridCellRenderPolicy.h"
#include "gui/grids/TemplateGridCellRenderer.h"

#include <functional>

namespace korr::gui::wx {

using ColourCellProvider = std::function<void(GridCellRenderInfo&, ColourRgba&, bool&)>;
using GradientCellProvider = std::function<void(GridCellRenderInfo&, Gradient&, bool*)>;

// The colour swatch width at a DPI percentage.
inline int colourSwatchWidth(int dpiPercent)
{
    return dpiPercent * 20 / 100;
}
inline constexpr int kGradientSwatchWidth = 20;

// The colour swatch width for the cell's context (its window's resolution
// when it has none).
int colourSwatchWidth(const GridCellRenderInfo& info);
// Draws the swatch at the content rect's left end and moves the content rect
// right past it and the margin.
void drawColourSwatch(GridCellRenderInfo& info, const ColourRgba& colour, int margin);
// `point` moved right past a colour swatch and the margin.
wxPoint swatchShift(const GridCellRenderInfo& info, const wxPoint& point, int margin);
// Nothing when `draw` is false; else the gradient swatch as above.
void drawGradientCellSwatch(GridCellRenderInfo& info, const Gradient& gradient, bool draw,
                            int margin = 2);

class ColourGridCellRenderPolicy : public BasicGridCellRenderPolicy
{
public:
    ColourGridCellRenderPolicy() : BasicGridCellRenderPolicy(2, 2) {}
    explicit ColourGridCellRenderPolicy(ColourCellProvider provider)
        : BasicGridCellRenderPolicy(2, 2), provider(std::move(provider))
    {}

    void background(GridCellRenderInfo& info);
    wxSize measure(GridCellRenderInfo& info) const;
    // The swatch colour for the cell; false when the cell has none.
    bool swatchFor(GridCellRenderInfo& info, ColourRgba& colour) const;

    ColourCellProvider provider;
    ColourRgba colour;
};

class GradientGridCellRenderPolicy : public BasicGridCellRenderPolicy
{
public:
    GradientGridCellRenderPolicy() : BasicGridCellRenderPolicy(2, 2) {}
    explicit GradientGridCellRenderPolicy(GradientCellProvider provider)
        : BasicGridCellRenderPolicy(2, 2), provider(std::move(provider))
    {}

    void background(GridCellRenderInfo& info);
    wxSize measure(GridCellRenderInfo& info) const;
    bool swatchFor(GridCellRenderInfo& info, Gradient& gradient) const;

    GradientCellProvider provider;
};

class ColourGridCellRenderer : public TemplateGridCellRenderer<ColourGridCellRenderPolicy>
{
public:
    ColourGridCellRenderer() = default;
    explicit ColourGridCellRenderer(ColourCellProvider provider)
        : TemplateGridCellRenderer(ColourGridCellRenderPolicy(std::move(provider)))
    {}
    void setProvider(ColourCellProvider provider) { policy_.provider = std::move(provider); }
    void setColour(const ColourRgba& colour) { policy_.colour = colour; }
};

class GradientGridCellRenderer : public TemplateGridCellRenderer<GradientGridCellRenderPolicy>
{
public:
    GradientGridCellRenderer() = default;
    explicit GradientGridCellRenderer(GradientCellProvider provider)
        : TemplateGridCellRenderer(GradientGridCellRenderPolicy(std::move(provider)))
    {}
    void setProvider(GradientCellProvider provider) { policy_.provider = std::move(provider); }
};

// The providers of the picker grids, over the grid's root model.
void colourGroupCellInfo(GridCellRenderInfo& info, ColourRgba& colour, bool& draw);
void colourCompletionCellInfo(GridCellRenderInfo& info, ColourRgba& colour, bool& draw);
void gradientGroupCellInfo(GridCellRenderInfo& info, Gradient& gradient, bool* draw);
void gradientCompletionCellInfo(GridCellRenderInfo& info, Gradient& gradient, bool* draw);

} // namespace korr::gui::wx
