/*
 * Paints the pinout grid's cells: a cell for which the model returns a pin gets that pin's wire
 * bands, the others go to the base renderer. draw translates the grid's index into the pinout
 * model's terms, paints the background and asks drawCell; a false answer sends the cell on to
 * drawDefault. drawCell gathers pin, colours, DPI and content scale for drawWire, which sizes the
 * band in the context's units, takes stripe angle and period from wireLayout and paints an image
 * at pixel resolution.
 */
#include "app/value_editors/PinoutModelRenderer.h"

#include "app/value_editors/WireBandPainter.h"
#include "ecu/pins/PinoutModel.h"
#include "gui/graphics/Colours.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/GridCellRenderInfo.h"

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/window.h>

#include <algorithm>
#include <cmath>

namespace vellora {

namespace {

korr::ui::IGridCellRenderer* makePinoutRenderer(PinoutModel& model)
{
    return new PinoutModelRenderer(&model);
}

// The lengths returned here are not yet multiplied by the content scale; drawWire does that. The
// integer divisions truncate: d = 125 gives a Diagonal period of 25 and a Transverse one of 37,
// not 37.5.
WireBandLayout wireLayout(const EcuDefExtension::Wire& wire, int d, int rectHeight, double outline)
{
    WireBandLayout layout;
    layout.outline = outline;
    switch (wire.pattern) {
    case EcuDefExtension::WirePattern::Solid:
        layout.solid = true;
        break;
    case EcuDefExtension::WirePattern::Diagonal:
        layout.angle = 45;
        layout.period = d * 20 / 100;
        break;
    case EcuDefExtension::WirePattern::Transverse:
        layout.angle = 90;
        layout.period = d * 30 / 100;
        break;
    case EcuDefExtension::WirePattern::Line:
        layout.offset = outline;
        [[fallthrough]];
    case EcuDefExtension::WirePattern::Longitudinal:
        layout.period = rectHeight / 2;
        break;
    }
    // Overrides the pattern's choice, since stripes of a single colour could not be told apart.
    if (wire.colours.size() == 1)
        layout.solid = true;
    return layout;
}

} // namespace

void drawWire(wxDC& dc, const wxRect& cell, const wxColour& background,
              const EcuDefExtension::Wire& wire, int dpiPercent, double scale)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(background));
    dc.DrawRectangle(cell);
    if (wire.colours.empty())
        return;

    const int d = dpiPercent;
    // With d = 125, a cell 24 high and a character height of 18, the inset is 6, the height
    // min(24, 12) = 12, and the band starts 6 below the cell's top.
    const int inset = d * 5 / 100;
    const int height = std::min(cell.height, dc.GetCharHeight() * 2 / 3);
    const wxRect rect(cell.x + inset, cell.y + (cell.height - height) / 2, cell.width - 2 * inset,
                      height);
    if (rect.width <= 0 || rect.height <= 0)
        return;
    // Written as a negation so that a NaN scale is replaced too; "scale <= 0" would let it
    // through.
    if (!(scale > 0))
        scale = 1;

    std::vector<wxColour> colours;
    colours.reserve(wire.colours.size());
    for (std::uint32_t colour : wire.colours)
        colours.push_back(korr::gui::wx::toColour(colour));
    WireBandLayout layout = wireLayout(wire, d, rect.height, d / 100.0);
    // The image has the window's pixels: every length scales with it.
    layout.period *= scale;
    layout.offset *= scale;
    layout.outline *= scale;
    // At a scale of 1.5 a 90 by 12 rectangle becomes an image of 135 by 18 pixels. The bitmap
    // below is given the same scale, so the two must stay in step.
    const wxSize pixels(static_cast<int>(std::lround(rect.width * scale)),
                        static_cast<int>(std::lround(rect.height * scale)));
    const wxImage image = paintWireBands(pixels, background, colours, wireBandTable(wire), layout);
    if (!image.IsOk())
        return;
    dc.DrawBitmap(wxBitmap(image, -1, scale), rect.x, rect.y);
}

PinoutModelRenderer::PinoutModelRenderer(PinoutModel* model) : model_(model) {}

PinoutModel::RendererFactory PinoutModelRenderer::factory()
{
    return &makePinoutRenderer;
}

void PinoutModelRenderer::draw(korr::ui::GridCellRenderInfo& info)
{
    PinoutModel* model = model_.get();
    if (model) {
        // The grid may show another model than the renderer's own, so the index is mapped before
        // drawCell looks up a pin with it.
        korr::ModelIndex index = cellIndex(info);
        if (const korr::Model* shown = gridModel(info))
            index = shown->mapIndexTo(index, model);
        drawBackground(info);
        if (drawCell(index, info))
            return;
    }
    drawDefault(info);
}

int PinoutModelRenderer::bestWidth(korr::ui::GridCellRenderInfo& info)
{
    return korr::AbstractBitmapGridCellRenderer::bestWidth(info) + extraWidth_;
}

void PinoutModelRenderer::drawDefault(korr::ui::GridCellRenderInfo& info)
{
    drawBackground(info);
    korr::AbstractBitmapGridCellRenderer::draw(info);
}

bool PinoutModelRenderer::drawCell(const korr::ModelIndex& index,
                                   korr::ui::GridCellRenderInfo& context)
{
    PinoutModel* model = model_.get();
    if (!model)
        return false;
    // The shared pointer keeps the pin, and the wire drawWire takes by reference, alive until the
    // drawing is done.
    const std::shared_ptr<const EcuDefExtension::Pin> pin = model->wirePinAt(index);
    if (!pin)
        return false;
    korr::gui::wx::GridCellRenderInfo& info = korr::gui::wx::GridCellRenderInfo::of(context);
    // Answering true without a context claims the wire cell, so draw does not go on to the default
    // drawing.
    if (!info.dc)
        return true;
    // A record drawn without the background step first has no colours yet.
    if (!info.background.IsOk())
        info.gridColours(info.background, info.textColour);
    double scale = 1;
    if (wxWindow* window = info.window())
        scale = window->GetContentScaleFactor();
    drawWire(*info.dc, info.cellRect, info.background, pin->wire,
             korr::gui::wx::dcDpiPercent(*info.dc).x, scale);
    return true;
}

} // namespace vellora
