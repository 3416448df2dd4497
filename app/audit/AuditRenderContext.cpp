/*
 * Draws the nodes, junctions and edges of an audit graph with Anti-Grain Geometry and works out
 * the curves and colours they need. The drawing methods of nodes, junctions and edges add the
 * scroll offset themselves and hand an AuditRenderContext finished canvas coordinates. Rectangles,
 * circles and lines go through target(), which is the canvas or, within drawAlike, a sprite
 * shifted by the origin; texts and edges go straight to the canvas. The font size is shared state,
 * so setNodeFonts has to run before text is measured or drawn, and drawing a junction changes it.
 */
#include "app/audit/AuditRenderContext.h"

#include "app/audit/AuditNode.h"
#include "app/audit/AuditNodeKinds.h"
#include "gui/graphics/AggCanvas.h"

#include <agg2/agg_conv_curve.h>
#include <agg2/agg_conv_shorten_path.h>
#include <agg2/agg_conv_stroke.h>
#include <agg2/agg_ellipse.h>
#include <agg2/agg_path_storage.h>
#include <agg2/agg_rounded_rect.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace txcore {

namespace wxg = korr::gui::wx;

// From (0, 0) leaving right to (200, 100) entering left, the length is about 224, so c is 64, kx
// is max(100, 64) = 100 and ky is max(50, 64) = 64. The control points become (100, 0) and (100,
// 100).
AuditEdgeCurve auditEdgeCurve(AuditPoint start, AuditJunction::Side fromSide, AuditPoint end,
                              AuditJunction::Side toSide)
{
    AuditEdgeCurve curve;
    curve.start = start;
    curve.end = end;
    const double dx = end.x - start.x;
    const double dy = end.y - start.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    // Written as a negated comparison so that a NaN length is caught along with zero; isfinite
    // catches coordinates whose squares overflow. The curve keeps drawable false, which drawEdge
    // checks first.
    if (!(length > 0.0) || !std::isfinite(length)) {
        curve.control1 = start;
        curve.control2 = end;
        return curve; // no direction to leave or enter by
    }
    const double c = std::min(64.0, length);
    // dx and dy keep their sign, so an end lying to the left or above gives a negative half and c
    // wins. As c is above zero here, both offsets point outward from the junction's side.
    const double kx = std::max(dx / 2, c);
    const double ky = std::max(dy / 2, c);
    const auto offset = [&](AuditJunction::Side side) -> AuditPoint {
        switch (side) {
        case AuditJunction::left:
            return {-kx, 0};
        case AuditJunction::right:
            return {kx, 0};
        case AuditJunction::top:
            return {0, -ky};
        case AuditJunction::bottom:
            return {0, ky};
        }
        // Reached only by a side value outside the four: the control point then coincides with its
        // end, which drawEdge copes with when it picks the arrow's direction.
        return {0, 0};
    };
    const AuditPoint a = offset(fromSide);
    const AuditPoint b = offset(toSide);
    curve.control1 = {start.x + a.x, start.y + a.y};
    curve.control2 = {end.x + b.x, end.y + b.y};
    curve.drawable = true;
    return curve;
}

// The alpha stays that of `colour`, so a translucent outline remains as translucent when its node
// is selected.
korr::ColourRgba auditSelectedColour(const korr::ColourRgba& colour,
                                     const korr::ColourRgba& highlight)
{
    // The difference is taken in int because it can be negative. From 240 toward 51: -189 * 128 /
    // 255 truncates to -94, giving 146.
    const auto half = [](std::uint8_t a, std::uint8_t b) {
        return std::uint8_t(a + ((int(b) - int(a)) * 128) / 255);
    };
    return {half(colour.red, highlight.red), half(colour.green, highlight.green),
            half(colour.blue, highlight.blue), colour.alpha};
}

namespace {

// Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted by how
// bright the eye sees it. Black gives 0 and white 1; alpha plays no part.
double relativeLuminance(const korr::ColourRgba& c)
{
    const auto channel = [](std::uint8_t v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red) + 0.7152 * channel(c.green) + 0.0722 * channel(c.blue);
}

double contrastRatio(const korr::ColourRgba& a, const korr::ColourRgba& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// With the default colours, white text on the title's grey 171 reaches only about 1.05 / 0.457 =
// 2.3, so it is replaced; black reaches about 9.1 there and wins. The replacement keeps the alpha
// of `text`.
korr::ColourRgba auditReadableText(const korr::ColourRgba& text,
                                   const korr::ColourRgba& background)
{
    if (contrastRatio(text, background) >= 3.0)
        return text;
    const korr::ColourRgba black{0, 0, 0, text.alpha};
    const korr::ColourRgba white{255, 255, 255, text.alpha};
    return contrastRatio(black, background) >= contrastRatio(white, background) ? black : white;
}

AuditRenderContext::AuditRenderContext(wxg::AggCanvas& canvas, const AuditGraphMetrics& graphMetrics,
                                       int scalePercent)
    : canvas_(canvas), target_(&canvas), metrics_(graphMetrics),
      scalePercent_(std::max(1, scalePercent))
{
    metrics_.junctionRadius = graphMetrics.junctionRadius * scalePercent_ / 100.0;
    metrics_.margin = graphMetrics.margin * scalePercent_ / 100;
    metrics_.gripSize = graphMetrics.gripSize * scalePercent_ / 100;
    bold_ = std::make_unique<wxg::AggCanvas>();
    // The bold canvas borrows the pixel address, size and stride as they are now. The canvas must
    // therefore have its final size before the context is built, and its pixels must stay in place
    // while the context is used.
    bold_->attach(const_cast<std::uint8_t*>(canvas_.pixels()), canvas_.width(), canvas_.height(),
                  canvas_.stride());
    const std::wstring face = metrics_.fontFace.ToStdWstring();
    wxg::textEngine(canvas_).fontName = face;
    wxg::textEngine(canvas_).weight = 400;
    wxg::textEngine(*bold_).fontName = face;
    wxg::textEngine(*bold_).weight = 700;
    // fontPixels_ starts at 0 and a wanted size is at least 4, so this call always creates both
    // fonts. The face and weight have to be set before it.
    setNodeFonts(1.0);
}

// Defined here because the header only forward-declares AggCanvas, and destroying the unique_ptr
// members needs the complete type.
AuditRenderContext::~AuditRenderContext() = default;

// At 100 percent and scale 1, 9 points become 9 * 96 / 72 = 12 pixels; at 150 percent they become
// 18.
void AuditRenderContext::setNodeFonts(double scale)
{
    // Points to pixels at the device's resolution.
    const double wanted = metrics_.fontPointSize * scale * 96.0 / 72.0 * scalePercent_ / 100.0;
    // A NaN or infinite size cannot be converted to int, so 12 stands in for it. The fraction is
    // dropped before the clamp to 4..200.
    const int pixels = std::clamp(int(std::isfinite(wanted) ? wanted : 12.0), 4, 200);
    if (pixels == fontPixels_)
        return;
    fontPixels_ = pixels;
    // Both engines change together, so a bold title and the normal text after it have the same
    // pixel size.
    for (wxg::AggCanvas* target : {&canvas_, bold_.get()}) {
        wxg::AggTextEngine& engine = wxg::textEngine(*target);
        engine.height = engine.lineHeight = engine.width = pixels;
        engine.createFont();
    }
    // The cached height belongs to the previous font; -1 makes digitHeight measure again.
    digitHeight_ = -1;
}

AuditTextSize AuditRenderContext::measure(const korr::String& text, bool bold)
{
    // An empty text still gets the font's pixel size as its height, so layouts that use the height
    // do not collapse.
    if (text.empty())
        return {0, fontPixels_};
    const wxg::AggTextSize size = wxg::measureText(bold ? *bold_ : canvas_, text.ToStdWstring());
    return {size.width, size.height};
}

int AuditRenderContext::digitHeight()
{
    if (digitHeight_ < 0)
        digitHeight_ = wxg::measureText(canvas_, L"8").height;
    return digitHeight_;
}

// Draws on the canvas or its bold twin without regard to target() or the origin. Text therefore
// does not belong in a drawAlike callback: it would miss the sprite and not be repeated with it.
void AuditRenderContext::drawText(int x, int y, const korr::String& text, bool bold,
                                  const korr::ColourRgba& colour)
{
    if (text.empty())
        return;
    wxg::AggCanvas& target = bold ? *bold_ : canvas_;
    target.setColour(wxg::aggColour(colour));
    wxg::drawText(target, x, y, text.ToStdWstring());
}

korr::String AuditRenderContext::ellipsize(const korr::String& text, int width, bool bold)
{
    if (measure(text, bold).width <= width)
        return text;
    const korr::String dots = L"...";
    // The longest prefix that fits with the dots (binary search over length).
    std::size_t low = 0;
    std::size_t high = text.length();
    while (low < high) {
        // Rounding up keeps the search moving: with low 0 and high 1, mid is 1, so either low
        // rises or high falls. Rounded down, mid would be 0 and a fitting prefix would loop
        // forever.
        const std::size_t mid = (low + high + 1) / 2;
        if (measure(korr::String(text.Left(mid)) + dots, bold).width <= width)
            low = mid;
        else
            high = mid - 1;
    }
    // Length 0 was never tested in the loop, so the dots alone are checked here; if even they are
    // too wide, nothing is shown.
    if (low == 0 && measure(dots, bold).width > width)
        return {};
    return korr::String(text.Left(low)) + dots;
}

void AuditRenderContext::fillRoundedRect(double x1, double y1, double x2, double y2, double r,
                                         const korr::ColourRgba& colour)
{
    agg::rounded_rect shape(x1 - originX_, y1 - originY_, x2 - originX_, y2 - originY_, r);
    // Shrinks a corner radius that is too large for the rectangle, so that opposite corners do not
    // overlap in a very small node.
    shape.normalize_radius();
    target().resetPath();
    target().addPath(shape);
    target().setColour(wxg::aggColour(colour));
    target().fillSolid();
}

void AuditRenderContext::strokeRoundedRect(double x1, double y1, double x2, double y2, double r,
                                           double width, const korr::ColourRgba& colour)
{
    agg::rounded_rect shape(x1 - originX_, y1 - originY_, x2 - originX_, y2 - originY_, r);
    shape.normalize_radius();
    target().strokePath(shape, wxg::aggColour(colour), width);
}

void AuditRenderContext::fillCircle(double cx, double cy, double r, const korr::ColourRgba& colour)
{
    // The circle is a polygon of 24 steps, here and in strokeCircle, so the fill and its outline
    // share the same corners.
    agg::ellipse shape(cx - originX_, cy - originY_, r, r, 24);
    target().resetPath();
    target().addPath(shape);
    target().setColour(wxg::aggColour(colour));
    target().fillSolid();
}

void AuditRenderContext::strokeCircle(double cx, double cy, double r, double width,
                                      const korr::ColourRgba& colour)
{
    agg::ellipse shape(cx - originX_, cy - originY_, r, r, 24);
    target().strokePath(shape, wxg::aggColour(colour), width);
}

void AuditRenderContext::strokeLine(double x1, double y1, double x2, double y2, double width,
                                    const korr::ColourRgba& colour)
{
    agg::path_storage path;
    path.move_to(x1 - originX_, y1 - originY_);
    path.line_to(x2 - originX_, y2 - originY_);
    target().strokePath(path, wxg::aggColour(colour), width);
}

// Expects canvas coordinates with the scroll offset already added and ignores the sprite origin.
// The arrowhead's measures scale with k, which grows more slowly than the line: width 1 gives 1
// and width 2 about 1.62.
void AuditRenderContext::drawEdge(const AuditEdgeCurve& curve, double width,
                                  const korr::ColourRgba& colour)
{
    if (!curve.drawable)
        return;
    const double k = std::pow(width, 0.7);
    agg::path_storage path;
    path.move_to(curve.start.x, curve.start.y);
    path.curve4(curve.control1.x, curve.control1.y, curve.control2.x, curve.control2.y,
                curve.end.x, curve.end.y);
    // conv_curve turns the Bézier command into short straight segments; the shortening works on
    // those vertices, so it has to come after.
    agg::conv_curve<agg::path_storage> smooth(path);
    agg::conv_shorten_path<agg::conv_curve<agg::path_storage>> shortened(smooth);
    // Cuts the line by the same 5.6 * k that places the arrowhead's notch, so the stroke ends
    // there and does not show beside the pointed tip.
    shortened.shorten(5.6 * k);
    canvas_.strokePath(shortened, wxg::aggColour(colour), width);

    // The arrowhead points along the curve's last stretch: from the second
    // control point, or the first, or the start, whichever differs from the
    // end (the end and start differ, or the curve would not be drawable).
    AuditPoint from = curve.control2;
    for (const AuditPoint& p : {curve.control2, curve.control1, curve.start}) {
        from = p;
        if (p.x != curve.end.x || p.y != curve.end.y)
            break;
    }
    double ux = curve.end.x - from.x;
    double uy = curve.end.y - from.y;
    const double length = std::sqrt(ux * ux + uy * uy);
    // Protects the division below: two points can differ by so little that their squared distance
    // underflows to 0.
    if (!(length > 0.0))
        return;
    ux /= length;
    uy /= length;
    const double nx = -uy;
    const double ny = ux;
    // For width 1 and an edge arriving rightward at (100, 50), the notch is (94.4, 50), the back
    // is (93, 50) and the rear corners are (93, 53.5) and (93, 46.5).
    const AuditPoint tip = curve.end;
    const AuditPoint notch{tip.x - 5.6 * k * ux, tip.y - 5.6 * k * uy};
    const AuditPoint back{tip.x - 7.0 * k * ux, tip.y - 7.0 * k * uy};
    agg::path_storage head;
    head.move_to(tip.x, tip.y);
    head.line_to(back.x + 3.5 * k * nx, back.y + 3.5 * k * ny);
    head.line_to(notch.x, notch.y);
    head.line_to(back.x - 3.5 * k * nx, back.y - 3.5 * k * ny);
    head.close_polygon();
    canvas_.resetPath();
    canvas_.addPath(head);
    canvas_.setColour(wxg::aggColour(colour));
    canvas_.fillSolid();
}

void AuditRenderContext::setClip(int x1, int y1, int x2, int y2)
{
    // Inside a sprite the box is shifted like the shapes. On the canvas both twins get it, since
    // otherwise bold text would ignore the clip. No earlier box is remembered, so clips do not
    // nest.
    if (target_ != &canvas_) {
        target_->setClipBox(x1 - originX_, y1 - originY_, x2 - originX_, y2 - originY_);
        return;
    }
    canvas_.setClipBox(x1, y1, x2, y2);
    bold_->setClipBox(x1, y1, x2, y2);
}

void AuditRenderContext::resetClip()
{
    if (target_ != &canvas_) {
        target_->resetClipBox();
        return;
    }
    canvas_.resetClipBox();
    bold_->resetClipBox();
}

// The order of the words matters to the result. Multiplication carries bits only upward, so the
// last step folds high bits into the low ones. Keys are still compared in full, so a collision
// costs time, not a wrong sprite.
std::size_t AuditRenderContext::SpriteKeyHash::operator()(const SpriteKey& key) const
{
    std::uint64_t h = 1469598103934665603ull;
    for (const std::uint64_t v : key)
        h = (h ^ v) * 1099511628211ull;
    return std::size_t(h ^ (h >> 29));
}

// The key has to hold everything that affects the pixels, such as sizes, colours and line widths,
// but not the position. When the key is found `draw` is not called at all, so it must do nothing
// besides drawing.
void AuditRenderContext::drawAlike(const SpriteKey& key, int x, int y, int width, int height,
                                   const std::function<void()>& draw)
{
    // Enough for the kinds of one paint; a graph of many more differently
    // sized and coloured nodes draws the rest directly.
    constexpr std::size_t kMostSprites = 512;
    // A nested call must draw directly into the outer sprite, because the reset below would
    // otherwise send the rest of the outer drawing to the canvas.
    if (!spritesOn || target_ != &canvas_ || width <= 0 || height <= 0 || width > 1024 ||
        height > 1024) {
        draw();
        return;
    }
    auto found = sprites_.find(key);
    if (found == sprites_.end()) {
        // Nothing is evicted: once the map is full, known keys keep using their sprites and new
        // ones are drawn directly.
        if (sprites_.size() >= kMostSprites) {
            draw();
            return;
        }
        auto sprite = std::make_unique<wxg::AggCanvas>();
        sprite->resize(width, height);
        sprite->clear(agg::rgba8(0, 0, 0, 0));
        // From here the shape calls subtract the origin: with x = 90, a point at 93.5 lands at 3.5
        // in the sprite.
        target_ = sprite.get();
        originX_ = x;
        originY_ = y;
        draw();
        // The target and origin have to be back on the canvas before anything else is drawn.
        target_ = &canvas_;
        originX_ = originY_ = 0;
        found = sprites_.emplace(key, std::move(sprite)).first;
    }
    // Reached by new and known sprites alike, so the first use also goes through the blend and
    // looks like the later ones.
    canvas_.blendOver(*found->second, x, y);
}

namespace {

// Puts four values into 16 bits each, `a` lowest. The cast to uint16_t comes first so that a
// negative value stays in its own field: -1 is stored as 65535 rather than filling the higher
// bits.
std::uint64_t auditPack(int a, int b, int c, int d)
{
    return std::uint64_t(std::uint16_t(a)) | std::uint64_t(std::uint16_t(b)) << 16 |
           std::uint64_t(std::uint16_t(c)) << 32 | std::uint64_t(std::uint16_t(d)) << 48;
}

std::uint64_t auditPackColour(const korr::ColourRgba& colour)
{
    return std::uint64_t(colour.red) | std::uint64_t(colour.green) << 8 |
           std::uint64_t(colour.blue) << 16 | std::uint64_t(colour.alpha) << 24;
}

} // namespace

void drawAuditLayoutPicture(AuditGraph& graph, AuditLayoutPicture kind,
                            const korr::ColourRgba& face, int scalePercent, wxg::AggCanvas& canvas)
{
    const int percent = std::clamp(scalePercent, 1, 1000);
    // 150 percent gives 81 pixels; 1 percent would give 0, so the side is kept at 1 or more.
    const int side = std::max(1, 54 * percent / 100);
    // The resize comes before the context is built, because the context attaches its bold canvas
    // to these pixels.
    canvas.resize(side, side);
    canvas.clear(wxg::aggColour(face));
    AuditRenderContext context(canvas, graph.metrics, percent);
    const double radius = context.metrics().junctionRadius;
    // The radius is already scaled by the context. A radius of 3.5 gives 4 + 1 = 5; one that is
    // zero, negative or not finite gives 1.
    const int inset = (std::isfinite(radius) && radius > 0 ? int(std::ceil(radius)) : 0) + 1;
    AuditNodeOperator node(&graph);
    switch (kind) {
    case AuditLayoutPicture::Horizontal:
        node.addJunction(AuditJunction::in, korr::String())->side = AuditJunction::left;
        node.addJunction(AuditJunction::in, korr::String())->side = AuditJunction::left;
        node.addJunction(AuditJunction::out, korr::String())->side = AuditJunction::right;
        break;
    case AuditLayoutPicture::Vertical:
        node.addJunction(AuditJunction::in, korr::String())->side = AuditJunction::top;
        node.addJunction(AuditJunction::in, korr::String())->side = AuditJunction::top;
        node.addJunction(AuditJunction::out, korr::String())->side = AuditJunction::bottom;
        break;
    case AuditLayoutPicture::User:
        node.text = korr::translate(L"User");
        break;
    }
    node.setPixelPosition(inset, inset);
    node.setPixelSize(std::max(1, side - 2 * inset), std::max(1, side - 2 * inset));
    // Runs once the junctions, sides, text, position and size are all set, and before the node is
    // drawn.
    node.layout(context);
    node.draw(context);
}

// ---- the drawing of nodes, junctions and edges ---------------------------------

void AuditNode::drawFrame(AuditRenderContext& context, const korr::String& title,
                          const korr::String& text)
{
    // Comes before any measuring, as the title height and the text widths below depend on this
    // node's font size.
    context.setNodeFonts(fontScale);
    const AuditColours& colours = context.colours;
    const AuditGraphMetrics& m = context.metrics();
    const int x = pixelX() + context.scrollX;
    const int y = pixelY() + context.scrollY;
    const int w = pixelWidth();
    const int h = pixelHeight();
    const int M = m.margin;
    // A node without a title still gets a title strip one digit high.
    const int t = title.empty() ? context.digitHeight() : context.measure(title, true).height;

    korr::ColourRgba fill = untitled ? colours.titleBg : fillColour(context);
    korr::ColourRgba outline = colours.nodeOutline;
    korr::ColourRgba titleColour = colours.titleBg;
    // Blended before the sprite key and the text colour are worked out, so both follow the
    // selected look.
    if (selected) {
        fill = auditSelectedColour(fill, colours.highlight);
        outline = auditSelectedColour(outline, colours.highlight);
        titleColour = auditSelectedColour(titleColour, colours.highlight);
    }
    const double w1 = m.outlineWidth;
    const AuditRect grip = gripRect();
    const int gx = grip.x + context.scrollX;
    const int gy = grip.y + context.scrollY;
    const int g = grip.width;
    // The order is by layers: the fill covers the inside of the shadow, the title colour covers
    // the top of the fill, and the outline and grip line lie over both. The half-pixel offsets put
    // the lines on pixel centres.
    const auto frame = [&] {
        context.strokeRoundedRect(x - 0.5, y + 1.5, x + w + 1.5, y + h + 1.5, 2.0, w1,
                                  colours.shadow);
        context.fillRoundedRect(x + 0.5, y + 0.5, x + w + 0.5, y + h + 0.5, 2.0, fill);
        if (!untitled) {
            // The title strip is the whole rounded rectangle in another colour, clipped to its
            // top, so it keeps the rounded upper corners and has a straight lower edge.
            context.setClip(x, y, x + w + 2, y + M + t + 2);
            context.fillRoundedRect(x + 0.5, y + 0.5, x + w + 0.5, y + h + 0.5, 2.0, titleColour);
            context.resetClip();
        }
        context.strokeRoundedRect(x + 0.5, y + 0.5, x + w + 0.5, y + h + 0.5, 2.0, w1, outline);
        context.strokeLine(gx, gy + g - 1, gx + g - 1, gy, w1, titleColour);
    };
    // Nodes of one size and colouring share one drawing of their frame;
    // the sprite holds the shadow, the outline and the grip whole.
    const int pad = std::isfinite(w1) && w1 >= 0 && w1 < 64 ? int(std::ceil(w1)) + 3 : -1;
    // A grip reaching outside the frame could be cut off by the sprite, so such a node is drawn
    // directly. The leading 1 in the key, against 2 for junctions, keeps the two kinds apart.
    if (pad > 0 && gx >= x && gy >= y && gx + g <= x + w && gy + g <= y + h)
        context.drawAlike({auditPack(1, w, h, untitled ? -1 : M + t),
                           auditPack(gx - x, gy - y, g, 0), auditPackColour(fill),
                           auditPackColour(outline), auditPackColour(titleColour),
                           auditPackColour(colours.shadow), std::bit_cast<std::uint64_t>(w1), 0},
                          x - pad, y - pad, w + 2 * pad + 2, h + 2 * pad + 2, frame);
    else
        frame();

    korr::String first = title;
    korr::String second = text;
    const int titleWidth = context.measure(title, true).width;
    const int textWidth = context.measure(text, false).width;
    // Title and text are centred as one line. With w = 100, M = 4 and widths of 60 and 50, tx
    // would be x - 5, so the line starts at x + 4 instead and the text is shortened to the
    // remaining 36 pixels.
    int tx = x + (w - titleWidth - textWidth) / 2;
    if (tx < x + M) {
        tx = x + M;
        first = context.ellipsize(title, w - M, true);
        // Tests the full title's width: a title that had to be shortened leaves no room for the
        // text.
        if (titleWidth > w - M)
            second.clear();
        else
            second = context.ellipsize(text, w - M - titleWidth, false);
    }
    const int ty = untitled ? y + (h - t) / 2 : y + M;
    // The contrast is judged against what lies behind the letters: the fill of an untitled node,
    // otherwise the title strip.
    const korr::ColourRgba textColour =
        auditReadableText(colours.nodeText, untitled ? fill : titleColour);
    context.drawText(tx, ty, first, true, textColour);
    if (!second.empty())
        context.drawText(tx + context.measure(first, true).width, ty, second, false, textColour);
    for (const AuditJunction* junction : junctions)
        junction->draw(context);
    // Drawing the junctions leaves the font at scale 1, so the node's own size is put back for
    // whatever is drawn or measured next.
    context.setNodeFonts(fontScale);
}

void AuditJunction::draw(AuditRenderContext& context) const
{
    // Junction names are drawn at scale 1 whatever the font scale of their node.
    context.setNodeFonts(1.0);
    const AuditColours& colours = context.colours;
    const double R = context.metrics().junctionRadius;
    const double lw = context.metrics().junctionLineWidth;
    const int cx = pixelX() + context.scrollX;
    const int cy = pixelY() + context.scrollY;
    // Hovering takes precedence over the direction's colour. The colour is part of the sprite key,
    // so a hovered junction gets a sprite of its own.
    const korr::ColourRgba circle = node->graph->hoveredJunction == this
                                        ? colours.hover
                                        : (direction == out ? colours.output : colours.input);
    const auto rings = [&] {
        context.strokeCircle(cx + 1, cy + 1, R, lw, colours.shadow);
        context.fillCircle(cx, cy, R, circle);
        context.strokeCircle(cx, cy, R, lw, colours.nodeOutline);
    };
    // Every junction of one colouring shares one drawing.
    const double reach = R + lw;
    // A radius of 4 and a line width of 1 give a reach of 5 and a pad of 8, so the sprite is 18
    // pixels square.
    const int pad = std::isfinite(reach) && reach >= 0 && reach < 256 ? int(std::ceil(reach)) + 3 : -1;
    if (pad > 0)
        context.drawAlike({auditPack(2, 0, 0, 0), auditPackColour(circle),
                           auditPackColour(colours.shadow), auditPackColour(colours.nodeOutline),
                           std::bit_cast<std::uint64_t>(R), std::bit_cast<std::uint64_t>(lw), 0,
                           0},
                          cx - pad, cy - pad, 2 * pad + 2, 2 * pad + 2, rings);
    else
        rings();
    // The name is drawn outside the sprite, which lets differently named junctions share one.
    if (name.empty())
        return;
    const AuditTextSize size = context.measure(name, false);
    // The name keeps 2 pixels off the circle. On the left side with cx = 100, R = 4 and a text 30
    // wide, d is 6 and lx is 64, so the text ends at 94.
    const double d = R + 2;
    double lx = 0;
    double ly = 0;
    switch (side) {
    case left:
        lx = cx - d - size.width;
        ly = cy - size.height / 2.0;
        break;
    case right:
        lx = cx + d;
        ly = cy - size.height / 2.0;
        break;
    case top:
        lx = cx - size.width / 2.0;
        ly = cy - d - size.height;
        break;
    case bottom:
        lx = cx - size.width / 2.0;
        ly = cy + d;
        break;
    }
    // The alpha is set to 127 whatever the configured colour holds, so what lies under the name
    // shows through.
    korr::ColourRgba background = colours.inOutTextBg;
    background.alpha = 127;
    context.fillRoundedRect(lx - 1, ly, lx + size.width + 2, ly + size.height, 3.0, background);
    context.drawText(int(lx), int(ly), name, false, colours.inOutText);
}

void AuditEdge::draw(AuditRenderContext& context) const
{
    // An edge lacking either junction has no position or side to draw from and is skipped.
    if (!from || !to)
        return;
    const AuditPoint s{double(from->pixelX() + context.scrollX),
                       double(from->pixelY() + context.scrollY)};
    const AuditPoint e{double(to->pixelX() + context.scrollX),
                       double(to->pixelY() + context.scrollY)};
    context.drawEdge(auditEdgeCurve(s, from->side, e, to->side), context.metrics().edgeWidth,
                     context.colours.edge);
}

} // namespace txcore
