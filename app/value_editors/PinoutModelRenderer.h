#pragma once
// vellora::PinoutModelRenderer: the grid cell renderer of the pinout model.
// It draws the wire column (drawCell) and leaves every other cell, and every
// cell while it has no model, to the default drawing.
//
// The wire (drawCell), with d the context's horizontal DPI percentage (100 at
// 96 DPI): the cell is filled with its background colour; a wire without
// colours shows nothing more. Otherwise the drawing rectangle is the cell
// inset by d * 5 / 100 pixels left and right, at most two thirds of the
// font's character height high and centred vertically. The bands (see
// WireBandPainter.h and vellora::wireBandTable) are painted into an image of
// that rectangle at the window's content scale with an outline of d / 100
// pixels: one colour or the solid pattern fill the band; Diagonal turns the
// stripes by 45 degrees with a period of d * 20 / 100 pixels, Transverse by 90
// degrees with d * 30 / 100, Longitudinal and Line run along the band with
// half the rectangle's height, Line starting its pattern at the outline's
// width.
//
// The model is held through a guarded pointer. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/models/model/GridCellRenderer.h"
#include "core/models/model/ModelIndex.h"
#include "ecu/objects/extensions/EcuDefExtension.h"
#include "ecu/pins/PinoutModel.h"

class wxDC;
class wxColour;
class wxRect;

namespace vellora {

class PinoutModelRenderer : public korr::AbstractBitmapGridCellRenderer
{
public:
    explicit PinoutModelRenderer(PinoutModel* model);

    PinoutModel* model() const { return model_.get(); }
    // Pixels added to the base class's best width.
    int extraWidth() const { return extraWidth_; }
    void setExtraWidth(int pixels) { extraWidth_ = pixels; }

    void draw(korr::ui::GridCellRenderInfo& info) override;
    int bestWidth(korr::ui::GridCellRenderInfo& info) override;
    // The background, then the base class's default drawing.
    void drawDefault(korr::ui::GridCellRenderInfo& info) override;
    // Draws the wire of a wire cell (index in the model's terms) whose pin is
    // alive and answers true; false, drawing nothing, for any other cell.
    bool drawCell(const korr::ModelIndex& index, korr::ui::GridCellRenderInfo& info);

    // What lets every PinoutModel make its renderer (PinoutModel::renderer),
    // for a guard of PinoutModel::RendererFactoryHook.
    static PinoutModel::RendererFactory factory();

private:
    korr::GuardedPtr<PinoutModel> model_;
    int extraWidth_ = 0;
};

// Draws a wire into `cell` of the context as drawCell does: `background` is
// the cell's colour, `dpiPercent` d and `scale` the window's content scale.
void drawWire(wxDC& dc, const wxRect& cell, const wxColour& background,
              const EcuDefExtension::Wire& wire, int dpiPercent, double scale);

} // namespace vellora
