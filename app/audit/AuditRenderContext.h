#pragma once
// AuditRenderContext: what one paint of an audit graph draws with. The view
// builds it for every paint over the bitmap's pixels (an AggCanvas, so every
// shape is anti-aliased by Anti-Grain Geometry), from the shown graph's
// metrics (radius, margin and grip scaled to the paint device's pixels per
// inch; the line widths are not scaled), the scroll offset and the colours
// of the view's preferences. Texts are drawn with the canvas's FreeType
// engine: the normal font on the canvas itself, the bold one on a second
// canvas over the same pixels, so that neither font is made again while the
// wanted size stays.
//
// auditEdgeCurve gives an edge's Bézier control points: each end leaves its
// junction perpendicular to the junction's side by max(d / 2, min(64, L)),
// L the distance of the ends and d the distance along that axis. Ends that
// coincide have no direction: the curve is not drawn, so no NaN reaches the
// rasteriser.
//
// Main thread only; needs no display.
#include "app/audit/AuditGraph.h"
#include "app/audit/AuditJunction.h"
#include "core/foundation/ui/ColourText.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

namespace korr::gui::wx {
class AggCanvas;
}

namespace txcore {

// The colours of the drawing, one per role ("Preferences/Audit..." keys).
struct AuditColours
{
    korr::ColourRgba background{240, 240, 240, 255};
    korr::ColourRgba edge{105, 105, 105, 255};
    korr::ColourRgba output{60, 179, 113, 255};
    korr::ColourRgba input{255, 223, 0, 255};
    korr::ColourRgba hover{255, 255, 255, 255};
    korr::ColourRgba shadow{0, 0, 0, 51};
    korr::ColourRgba titleBg{171, 171, 171, 255};
    korr::ColourRgba nodeFill{0, 0, 0, 255};
    korr::ColourRgba moduleFill{240, 240, 240, 255};
    korr::ColourRgba nodeOutline{0, 0, 0, 127};
    korr::ColourRgba nodeText{255, 255, 255, 255};
    korr::ColourRgba inOutText{255, 255, 255, 255};
    korr::ColourRgba inOutTextBg{105, 105, 105, 127};
    // The system's selection colour; selected nodes move half-way to it.
    korr::ColourRgba highlight{51, 153, 255, 255};
};

struct AuditPoint
{
    double x = 0.0;
    double y = 0.0;
};

struct AuditEdgeCurve
{
    AuditPoint start;
    AuditPoint control1;
    AuditPoint control2;
    AuditPoint end;
    // False when the ends coincide: nothing to draw.
    bool drawable = false;
};

AuditEdgeCurve auditEdgeCurve(AuditPoint start, AuditJunction::Side fromSide, AuditPoint end,
                              AuditJunction::Side toSide);

// A colour half-way (alpha 128 of 255) toward the highlight, channel by channel.
korr::ColourRgba auditSelectedColour(const korr::ColourRgba& colour,
                                     const korr::ColourRgba& highlight);

// The text colour as given where it stands out from `background` (a
// contrast ratio of 3 or more), else black or white, whichever stands out
// more: the title and node colours follow the desktop's system colours, and
// a light desktop's workspace colour is as white as the text's default.
korr::ColourRgba auditReadableText(const korr::ColourRgba& text,
                                   const korr::ColourRgba& background);

// The pictures of the node dialogs' three layout choices.
enum class AuditLayoutPicture
{
    Horizontal, // two unnamed inputs on the left, one output on the right
    Vertical,   // two inputs on top, one output at the bottom
    User,       // the text "User", no junctions
};

// Draws the picture of `kind` on `canvas`, made a square of 54 pixels at
// `scalePercent` filled with `face`: a temporary operator of `graph` (not
// added to it) with the graph's metrics, inset on every side by the
// junction radius rounded up and one pixel.
void drawAuditLayoutPicture(AuditGraph& graph, AuditLayoutPicture kind,
                            const korr::ColourRgba& face, int scalePercent,
                            korr::gui::wx::AggCanvas& canvas);

struct AuditTextSize
{
    int width = 0;
    int height = 0;
};

class AuditRenderContext
{
public:
    // Draws on `canvas` (not owned) at `scalePercent` of the paint device.
    AuditRenderContext(korr::gui::wx::AggCanvas& canvas, const AuditGraphMetrics& graphMetrics,
                       int scalePercent = 100);
    ~AuditRenderContext();
    AuditRenderContext(const AuditRenderContext&) = delete;
    AuditRenderContext& operator=(const AuditRenderContext&) = delete;

    korr::gui::wx::AggCanvas& canvas() { return canvas_; }
    const AuditGraphMetrics& metrics() const { return metrics_; }

    // The fonts for a node's font scale; made again only when the size changes.
    void setNodeFonts(double scale);
    AuditTextSize measure(const korr::String& text, bool bold);
    void drawText(int x, int y, const korr::String& text, bool bold, const korr::ColourRgba& colour);
    // The text shortened with "..." to fit `width` pixels.
    korr::String ellipsize(const korr::String& text, int width, bool bold);
    int digitHeight(); // the height of "8" in the normal font

    // Shapes (in canvas pixels).
    void fillRoundedRect(double x1, double y1, double x2, double y2, double r,
                         const korr::ColourRgba& colour);
    void strokeRoundedRect(double x1, double y1, double x2, double y2, double r, double width,
                           const korr::ColourRgba& colour);
    void fillCircle(double cx, double cy, double r, const korr::ColourRgba& colour);
    void strokeCircle(double cx, double cy, double r, double width, const korr::ColourRgba& colour);
    void strokeLine(double x1, double y1, double x2, double y2, double width,
                    const korr::ColourRgba& colour);
    void drawEdge(const AuditEdgeCurve& curve, double width, const korr::ColourRgba& colour);
    void setClip(int x1, int y1, int x2, int y2);
    void resetClip();

    // Shapes drawn alike again and again in one paint (the junctions of a
    // kind, nodes of one size and colouring): `draw` draws them once, with
    // the shape calls above, on a transparent sprite of `width` x `height`
    // whose top left corner is (x, y) on the canvas; the sprite is then laid
    // over the canvas there, and wherever the same `key` is drawn again.
    // Whole-pixel offsets keep the pixels those of a direct drawing (up to a
    // rounding step). Past a bound of sprites, or inside a sprite, `draw`
    // draws directly.
    using SpriteKey = std::array<std::uint64_t, 8>;
    void drawAlike(const SpriteKey& key, int x, int y, int width, int height,
                   const std::function<void()>& draw);
    // Off: every shape is drawn directly (for comparing the two).
    bool spritesOn = true;

    int scrollX = 0;
    int scrollY = 0;
    AuditColours colours;

private:
    struct SpriteKeyHash
    {
        std::size_t operator()(const SpriteKey& key) const;
    };
    korr::gui::wx::AggCanvas& target() { return *target_; }

    korr::gui::wx::AggCanvas& canvas_;
    // What the shapes draw on: the canvas, or a sprite whose top left
    // corner lies at (originX_, originY_) of the canvas.
    korr::gui::wx::AggCanvas* target_ = nullptr;
    int originX_ = 0;
    int originY_ = 0;
    std::unordered_map<SpriteKey, std::unique_ptr<korr::gui::wx::AggCanvas>, SpriteKeyHash>
        sprites_;
    std::unique_ptr<korr::gui::wx::AggCanvas> bold_;
    AuditGraphMetrics metrics_;
    int scalePercent_;
    int fontPixels_ = 0;
    int digitHeight_ = -1;
};

} // namespace txcore
