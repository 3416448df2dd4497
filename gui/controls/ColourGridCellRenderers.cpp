/*
 * Puts a colour or gradient swatch in front of a grid cell's text. Measuring and painting both ask
 * swatchFor, so they decide by the same rule whether a cell has a swatch. swatchFor sets defaults
 * and lets the provider override them. The providers at the end find the grid's root model, map
 * the cell's index to it and read the entry there; an unset entry gives no swatch and leaves the
 * text its full width.
 */
#include "gui/controls/ColourGridCellRenderers.h"

#include "core/models/model/Model.h"
#include "gui/controls/ColourModels.h"
#include "gui/controls/GradientModels.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/DrawGradient.h"

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/pen.h>

#include <typeinfo>

namespace korr::gui::wx {

namespace {
// Cuts `width` off the content rect's left end (plus the margin) and answers
// the swatch rectangle.
wxRect takeSwatch(wxRect& content, int width, int margin)
{
    // The swatch is copied before the content moves. With content at x 4 and 100 wide, a 20-pixel
    // swatch and a margin of 2 put the swatch at 4 and leave the content at 26, 78 wide.
    const wxRect swatch(content.x, content.y, width, content.height);
    content.x += margin + width;
    content.width -= margin + width;
    return swatch;
}

// The grid's root model as `M`; null without a model, std::bad_cast for
// another model type.
template <class M>
const M* rootModelOf(GridCellRenderInfo& info)
{
    const Model* model = info.model();
    if (!model)
        return nullptr;
    // A model that reports no root counts as the root itself.
    const Model* root = model->rootModel();
    return &dynamic_cast<const M&>(root ? *root : *model);
}

ModelIndex rootIndexOf(GridCellRenderInfo& info)
{
    // The cell's index belongs to the grid's model, so it has to be mapped before the root model
    // is asked with it.
    const Model* model = info.model();
    return model ? model->mapToRoot(info.index()) : ModelIndex();
}
} // namespace

int colourSwatchWidth(const GridCellRenderInfo& info)
{
    // A printer's or a bitmap's context has its own resolution.
    return colourSwatchWidth(info.dc ? dcDpiPercent(*info.dc).x : dpiPercent(info.window()));
}

wxPoint swatchShift(const GridCellRenderInfo& info, const wxPoint& point, int margin)
{
    // At 150 % with a margin of 2, x 50 becomes 50 + 2 + 30 = 82; measure passes the text width as
    // x to get the widened cell.
    return wxPoint(point.x + margin + colourSwatchWidth(info), point.y);
}

void drawColourSwatch(GridCellRenderInfo& info, const ColourRgba& colour, int margin)
{
    const int width = colourSwatchWidth(info);
    // The content rect is cut even without a context, so the layout does not depend on whether
    // anything is painted.
    const wxRect swatch = takeSwatch(info.contentRect, width, margin);
    if (!info.dc)
        return;
    info.dc->SetBrush(wxBrush(wxColour(colour.red, colour.green, colour.blue, colour.alpha)));
    info.dc->SetPen(wxPen(*wxBLACK, 1));
    info.dc->DrawRectangle(swatch);
}

void drawGradientCellSwatch(GridCellRenderInfo& info, const Gradient& gradient, bool draw,
                            int margin)
{
    // Returning before the rect is cut lets the text start where it would without a swatch.
    if (!draw)
        return;
    const wxRect swatch = takeSwatch(info.contentRect, kGradientSwatchWidth, margin);
    if (info.dc)
        drawGradientSwatch(gradient, *wxBLACK, *info.dc, swatch);
}

bool ColourGridCellRenderPolicy::swatchFor(GridCellRenderInfo& info, ColourRgba& value) const
{
    // The fixed colour and a true flag go in first, so a provider that changes neither still gets
    // a swatch in that colour.
    value = colour;
    bool draw = true;
    if (provider)
        provider(info, value, draw);
    return draw;
}

void ColourGridCellRenderPolicy::background(GridCellRenderInfo& info)
{
    // The base class runs first, so the swatch lies over whatever it paints.
    BasicGridCellRenderPolicy::background(info);
    ColourRgba value;
    if (swatchFor(info, value))
        drawColourSwatch(info, value, horizontalMargin);
}

wxSize ColourGridCellRenderPolicy::measure(GridCellRenderInfo& info) const
{
    wxSize size = BasicGridCellRenderPolicy::measure(info);
    ColourRgba value;
    if (swatchFor(info, value))
        size.x = swatchShift(info, wxPoint(size.x, 0), horizontalMargin).x;
    return size;
}

bool GradientGridCellRenderPolicy::swatchFor(GridCellRenderInfo& info, Gradient& gradient) const
{
    gradient = Gradient();
    // The default is the opposite of the colour policy's: a provider must set the flag to get a
    // swatch.
    bool draw = false;
    if (provider)
        provider(info, gradient, &draw);
    return draw;
}

void GradientGridCellRenderPolicy::background(GridCellRenderInfo& info)
{
    BasicGridCellRenderPolicy::background(info);
    Gradient gradient;
    const bool draw = swatchFor(info, gradient);
    drawGradientCellSwatch(info, gradient, draw, horizontalMargin);
}

wxSize GradientGridCellRenderPolicy::measure(GridCellRenderInfo& info) const
{
    wxSize size = BasicGridCellRenderPolicy::measure(info);
    Gradient gradient;
    if (swatchFor(info, gradient))
        size.x += horizontalMargin + kGradientSwatchWidth;
    return size;
}

namespace {
template <class M>
void fillColour(GridCellRenderInfo& info, ColourRgba& colour, bool& draw)
{
    const M* model = rootModelOf<M>(info);
    if (!model) {
        // The flag has to be cleared here, because swatchFor hands it in as true.
        draw = false;
        return;
    }
    const SmartColour value = model->colourAt(rootIndexOf(info));
    colour = value.colour();
    draw = value.isSet();
}

template <class M>
void fillGradient(GridCellRenderInfo& info, Gradient& gradient, bool* draw)
{
    const M* model = rootModelOf<M>(info);
    bool set = false;
    if (model) {
        const SmartGradient value = model->gradientAt(rootIndexOf(info));
        gradient = value.gradient();
        set = value.isSet();
    }
    // With a null flag pointer the caller gets the gradient alone.
    if (draw)
        *draw = set;
}
} // namespace

void colourGroupCellInfo(GridCellRenderInfo& info, ColourRgba& colour, bool& draw)
{
    fillColour<ColourModelGroupModel>(info, colour, draw);
}

void colourCompletionCellInfo(GridCellRenderInfo& info, ColourRgba& colour, bool& draw)
{
    fillColour<ColourModelAutoComplete>(info, colour, draw);
}

void gradientGroupCellInfo(GridCellRenderInfo& info, Gradient& gradient, bool* draw)
{
    fillGradient<GradientModelGroupModel>(info, gradient, draw);
}

void gradientCompletionCellInfo(GridCellRenderInfo& info, Gradient& gradient, bool* draw)
{
    fillGradient<GradientModelAutoComplete>(info, gradient, draw);
}

} // namespace korr::gui::wx
