#pragma once
// korr::gui::gfx::SimpleKnobRenderer: the standard knob look, anti-aliased:
// a grey track of 300 degrees open at the bottom, a red arc from the start of
// the track to the knob's position and a pointer from the centre to the
// position.
//
// The pointer and the track follow the background, so that the knob reads
// in the light and the dark theme alike (knobPalette): the pointer is black
// or white, whichever stands out more from the background (at least 4.5 : 1
// on any background), the track a grey at least 3 : 1 from the background
// and from the pointer. The arc stays red.
//
// Geometry in a W × H picture: centre (W/2, H/2), R = min(W/2, H/2) − 1,
// track width R/2 on radius 0.75 R (its outer edge touches R), value arc
// width R/2 + 1 on the same radius, pointer width 2 and length R. Angles run
// clockwise on the screen from straight down; the track spans 30° to 330°,
// the position v stands at 30° + v × 300°. A picture of 2 × 2 pixels or less
// shows only the background.
//
// The background colour (palette entry 0), and the pointer and the track
// with it, are read from the knob window at every paint, so a new background
// colour shows at the next paint. Main
// thread only.
#include "gui/widgets/KnobRenderer.h"

#include <array>

class wxBitmap;
class wxImage;

namespace korr::gui::gfx {

struct KnobRgba
{
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
    friend bool operator==(const KnobRgba&, const KnobRgba&) = default;
};

// The palette (entries as SimpleKnobRenderer numbers them) over the
// background. Pure.
std::array<KnobRgba, 4> knobPalette(const KnobRgba& background);

class SimpleKnobRenderer : public KnobRenderer
{
public:
    static constexpr int kBackground = 0;
    static constexpr int kPointer = 1;
    static constexpr int kTrack = 2;
    static constexpr int kValue = 3;

    SimpleKnobRenderer();

    void attach(wx::Canvas& canvas, wx::Knob* knob) override;
    void updateColours(wxWindow* window) override;

    // The canvas's draw routine: the knob's background, then the figure at
    // the knob's position.
    void draw(wxBitmap& bitmap);

    // The figure at position v (0 to 1) over what the RGB image holds.
    void render(wxImage& image, double v) const;

    const std::array<KnobRgba, 4>& palette() const { return palette_; }
    wx::Knob* knob() const { return knob_; }

private:
    std::array<KnobRgba, 4> palette_;
    wx::Knob* knob_ = nullptr;
};

} // namespace korr::gui::gfx
