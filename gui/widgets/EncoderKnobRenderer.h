#pragma once
// korr::gui::gfx::EncoderKnobRenderer: a knob drawn as a rotary encoder, for
// the dashboard's dial, the signal generator and the pot-box dialogs, which
// hand it to their knob when they make it.
//
// The knob is drawn in the square of side s = min(width, height) at the top
// left of its window: a ring track of 280 degrees open at the bottom, the
// two zones outside the knob's highlight range (its limits), a thick value
// arc and a pointer at the position, and an optional caption in the middle.
// Angles are measured from straight down, clockwise on the screen: the
// position q stands at 40° + 280° × q; 180° is straight up.
//
// Layout (encoderKnobLayout): margin m = dpiPercent × 2 / 100 (integer),
// value arc width w = max(m, 0.08 s), radius r = s/2 − m − w/2, track width
// k = max(m, w/2). When m ≥ s/2 − m only the background is drawn (a side of
// 8 or less at 100 %).
//
// The value arc runs from the zero point to the position when the knob has
// a zero inside (z = −offset/scale above 1e-20), else from the start of the
// track; pieces that cross the top are split there, so no piece spans more
// than 180°. It is drawn in lineColour, or limitLineColour while the
// position lies outside the limits. A zero point past the end of the track
// (a knob whose values are all negative) and limits beyond either end are
// clamped to the track: the arc then runs from the position to the end, the
// zone covers the whole side it lies on.
//
// Colours (encoderKnobColours), taken afresh at every paint from the knob's
// background and the theme colours "Preferences/GaugeLine" and
// "Preferences/GaugeLimitLine": contrast is black on a light background
// (luma above 127), white on a dark one; the track lies 30 % of the way from
// the background to the contrast colour. Blends use AGG's 8-bit rounding
// (encoderMix). While hovered the track is lightened by 13/255; while the
// knob is dragged the pointer is drawn in lineColour, else it moves toward
// it by pointerHighlight.
//
// The caption, "Arial" bold at s/2 pixels (the toolkit falls back to a face
// it has), is drawn in the contrast colour moved toward the highlight colour
// by captionHighlight. The font is made again only when s/2 changes.
//
// Reference counted like every knob renderer; main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/ui/ColourText.h"
#include "gui/widgets/KnobRenderer.h"

#include <optional>
#include <utility>
#include <vector>

#include <wx/font.h>

class wxBitmap;
class wxImage;
class wxSize;

namespace korr::gui::gfx {

// AGG's 8-bit linear interpolation, every channel alpha included, from
// `from` toward `to` by amount/255.
RgbaColour encoderMix(const RgbaColour& from, const RgbaColour& to, int amount);
// A fraction 0..1 as the amount of encoderMix: ⌊x × 255 + 0.5⌋.
int encoderAmount(double fraction);

struct EncoderKnobColours
{
    RgbaColour background;
    RgbaColour contrast;
    RgbaColour track;
    RgbaColour line;
    RgbaColour limitLine;
    RgbaColour captionHighlight;
};

EncoderKnobColours encoderKnobColours(const RgbaColour& background, const RgbaColour& line,
                                      const RgbaColour& limitLine);

struct EncoderKnobLayout
{
    int side = 0;
    double cx = 0;
    double cy = 0;
    int margin = 0;
    double width = 0;      // w, the value arc
    double radius = 0;     // r, the centre line of every arc
    double trackWidth = 0; // k
    // Whether anything but the background is drawn.
    bool drawn = false;
};

EncoderKnobLayout encoderKnobLayout(int side, int dpiPercent);

// What the renderer reads of its knob.
struct EncoderKnobState
{
    double position = 0;
    double offset = 0;
    double scale = 1;
    // Normalised limits, lower first; none when the knob has none.
    std::optional<std::pair<double, double>> limits;
    bool dragging = false;
    bool hovered = false;
    double pointerHighlight = 0;
    double captionHighlight = 0;
};

// One arc, in degrees, from `from` clockwise to `to`.
struct EncoderArc
{
    double from = 0;
    double to = 0;
    friend bool operator==(const EncoderArc&, const EncoderArc&) = default;
};

// The figure before it is rasterised: what is stroked, where, in which
// colour.
struct EncoderKnobFigure
{
    RgbaColour trackColour;
    std::vector<EncoderArc> zones;
    RgbaColour zoneColour;
    // The pointer: distances from the centre on the ray at pointerAngle.
    double pointerAngle = 0;
    double pointerInner = 0;
    double pointerOuter = 0;
    RgbaColour pointerColour;
    std::vector<EncoderArc> value;
    RgbaColour valueColour;
    RgbaColour captionColour;
};

// The angle of a position q.
double encoderAngle(double q);

EncoderKnobFigure encoderKnobFigure(const EncoderKnobLayout& layout,
                                    const EncoderKnobColours& colours,
                                    const EncoderKnobState& state);

class EncoderKnobRenderer : public KnobRenderer
{
public:
    EncoderKnobRenderer();

    void attach(wx::Canvas& canvas, wx::Knob* knob) override;
    void updateColours(wxWindow* window) override;

    // The canvas's draw routine: the whole picture into the bitmap.
    void paint(wxBitmap& bitmap);
    // The picture of the attached knob (background only without one) at
    // that size, the knob in the square of `side` (by default the smaller
    // of width and height).
    wxImage picture(const wxSize& size, int side = -1);

    // Owner's settings; the knob is refreshed by its owner after a change.
    korr::String caption;
    double captionHighlight = 0;
    double pointerHighlight = 0;

    const EncoderKnobColours& colours() const { return colours_; }
    int fontSize() const { return fontSize_; }
    wx::Knob* knob() const { return knob_; }
    // What the attached knob shows now.
    EncoderKnobState knobState() const;

private:
    wx::Knob* knob_ = nullptr;
    EncoderKnobColours colours_{};
    int fontSize_ = 0;
    wxFont font_;
};

} // namespace korr::gui::gfx
