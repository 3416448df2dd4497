#pragma once
// The icons that mark layers: a rounded square in the layer's colour,
// inset and rounded by 2 % of the scale's 16 pixels, outlined in black, with
// the layer's number centred on it in black or white (whichever contrasts
// with the colour) at 60 % of the icon's height. A numbered stand-alone icon
// is made fully opaque inside a 3 % inset, so its number stays crisp.
//
// Geometry and colours are plain functions; the drawing (Anti-Grain
// Geometry for the shape, the GUI font for the number) runs on the main
// thread.
#include "analysis/logdata/Layers.h"
#include "core/foundation/ui/ColourText.h"

#include <wx/bitmap.h>

namespace lumo {

struct LayerIconGeometry
{
    int size = 16;
    int inset = 2;
    int radius = 2;
    int numberHeight = 9;
    // Made opaque inside this inset.
    int opaqueInset = 3;
};

// The screen's scale in percent: dpi x 100 / 96.
int scaleForDpi(int dpi);
LayerIconGeometry layerIconGeometry(int scalePercent);
// Black text when 255 - (0.299 red + 0.587 green + 0.114 blue) is below
// 128, else white.
bool blackTextOn(const korr::RgbaColour& colour);

// The icon at the scale; `number` 0 draws none.
wxBitmap drawLayerIcon(const korr::RgbaColour& colour, int number, int scalePercent);

// The layers' icon maker: icons that draw at the scale they are asked for.
class WxLayerIconMaker : public LayerIconMaker
{
public:
    korr::ui::Icon layerIcon(ColourWord colour, int number) override;
};

} // namespace lumo
