#pragma once
// MapRendererAgg: draws a map mesh as a shaded 3D surface into an off-screen
// RGB image with the Anti-Grain Geometry rasteriser, with no window and no
// 3D hardware. Every cell becomes a quad, every grid line an edge, the live
// ECU position a marker; all are projected with one 4 x 4 matrix (30 degree
// perspective, near 1, far 500, then the viewport), sorted far to near and
// filled (painter's algorithm). Triangles are filled without anti-aliasing
// (no seams between neighbours), lines and the marker with it. Then the
// axes with their ticks and de-cluttered labels, the cursor range, the
// percent-change preview and the texts: labels, gradient bar, axis legend,
// cursor readout, the axes warning and the percent banner. The texts are
// collected as plain records (texts()) and drawn by drawOverlay on a device
// context of the GUI library over the image; everything before is headless.
//
// Indexes are 32-bit: a map of any size the mesh holds is drawn. Arrays keep
// their capacity between frames (growths() counts the frames in which one
// had to grow). The image is shared by all renderers of the process
// (sharedImage()); a frame is sized from the window and its scale only.
// Main thread only.
#include "app/graphs/MapGraphState.h"
#include "app/graphs/MapMeshAgg.h"
#include "core/foundation/base/String.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class wxDC;

namespace korr {

namespace gui::wx {
class AxisTickGen;
class AxisTickGenMetrics;
} // namespace gui::wx

// A 24-bit RGB image, rows top down, no padding (the layout of wxImage).
struct MapImage
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    void resize(int w, int h);
    ColourRgba at(int x, int y) const;
};

struct MapTextSize
{
    int width = 0;
    int height = 0;
};

// What the frame needs of the view beyond the state and the mesh.
struct MapRenderContext
{
    // The view is connected and its ECU position shown.
    bool online = false;
    bool trailsShown = false;
    // ModelOrient flags: 1 swapped, 2 invert X, 4 invert Y.
    int orientation = 4;
    int dpiPercent = 100;
    int lineHeight = 13;
    std::function<MapTextSize(const String&)> measure;
    // Axis 0/1 breakpoint texts by model index; the value text.
    std::function<String(int axis, int index)> axisText;
    std::function<String(double value)> valueText;
    String axisNames[3];
    String axisUnits[3];
    // "Two states" and enumerations label only their values.
    int valueStates = 0;
};

enum class MapPrimitiveKind : std::uint8_t
{
    Quad = 0,
    Edge = 1,
    Marker = 2,
};

struct MapPrimitive
{
    MapPrimitiveKind kind = MapPrimitiveKind::Quad;
    std::int32_t a = 0;
    std::int32_t b = 0;
    std::int32_t c = 0;
    std::int32_t d = -1;
    double depth = 0.0;
};

struct ScreenPoint
{
    float x = 0.0f;
    float y = 0.0f;
    float depth = 0.0f;
};

// A text of the overlay: left-aligned at x, or its right end at x, or
// centred on x; y is its top.
struct MapText
{
    enum Align : std::uint8_t
    {
        Left,
        Right,
        Centre
    };
    String text;
    int x = 0;
    int y = 0;
    ColourRgba colour;
    Align align = Left;
    bool large = false;
    bool shadow = true;
};

class MapRendererAgg
{
public:
    MapRendererAgg(const MapGraphState& state, const MapMeshAgg& mesh);
    virtual ~MapRendererAgg();

    static MapImage& sharedImage();

    void setContext(MapRenderContext context);
    const MapRenderContext& context() const { return context_; }

    // One frame of the size into the image (the shared one by default).
    void render(int width, int height, MapImage* image = nullptr);
    // The texts of the last frame over the image on a device context.
    void drawOverlay(wxDC& dc) const;

    // The steps of a frame.
    void project();
    void sortPrimitives();
    void buildAxes();
    void drawPrimitives();
    void drawLiveMarker(int alpha);
    void drawCursorRange();
    void drawPercentPreview();
    void collectTexts();

    const std::array<float, 16>& viewMatrix() const { return matrix_; }
    ScreenPoint transform(float x, float y, float z) const;
    const std::vector<ScreenPoint>& screenPoints() const { return screen_; }
    const std::vector<MapPrimitive>& primitives() const { return primitives_; }
    const std::vector<std::uint32_t>& drawOrder() const { return order_; }
    const std::vector<MapText>& texts() const { return texts_; }
    bool liveValid() const { return liveValid_; }
    // Marker colour of the live point (red, yellow or green).
    ColourRgba markerColour() const;
    // The frames in which an array had to grow.
    int growths() const { return growths_; }
    int dpi(int pixels) const { return pixels * context_.dpiPercent / 100; }
    // The map colour at a scalar through the table.
    ColourRgba tableColour(float scalar, bool trails) const;
    // The labels placed on an axis in the last frame (candidate indexes).
    const std::vector<int>& placedLabels(int axis) const { return placed_[axis]; }

    // The percent text of a change: "+12.50%", "-3.00%".
    static String percentText(double change);
    // The de-cluttering order of n candidates given a test of a batch.
    static std::vector<int> declutter(int count, const std::function<bool(int)>& fits,
                                      const std::function<void(int)>& place);

private:
    struct Impl;
    void computeLive();
    void buildAxis(int axis, bool nearPass);
    void triangleGradient(const ScreenPoint& p0, float s0, const ScreenPoint& p1, float s1,
                          const ScreenPoint& p2, float s2);
    void thinLine(float x0, float y0, float x1, float y1, double width, ColourRgba colour);
    void triangleSolid(const ScreenPoint& p0, const ScreenPoint& p1, const ScreenPoint& p2,
                       ColourRgba colour);
    void line(float x0, float y0, float x1, float y1, double width, ColourRgba colour);
    bool edgeVisible(float x0, float y0, float x1, float y1) const;

    const MapGraphState& state_;
    const MapMeshAgg& mesh_;
    MapRenderContext context_;
    std::unique_ptr<Impl> impl_;
    MapImage* image_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    std::array<float, 16> matrix_{};
    bool liveValid_ = false;
    MeshPoint live_;
    double liveX_ = 0.0;
    double liveY_ = 0.0;
    bool showAxes_ = false;
    bool colourOn_ = false;
    bool gradientShading_ = true;
    bool siteColours_ = false;
    bool trailsOnFill_ = false;
    bool trailsOnWire_ = false;
    ColourRgba surfaceColour_{255, 255, 255, 255};
    ColourRgba wireColour_{255, 255, 255, 255};
    std::vector<ScreenPoint> screen_;
    std::vector<ScreenPoint> floor_;
    std::vector<float> scalars_;
    std::vector<ColourRgba> siteColourArray_;
    std::vector<std::uint8_t> selected_;
    std::vector<MapPrimitive> primitives_;
    std::vector<std::uint32_t> order_;
    std::vector<ScreenPoint> preview_;
    std::vector<std::uint8_t> moved_;
    std::vector<MapText> texts_;
    std::vector<MapText> labels_;
    struct Box
    {
        int x, y, w, h;
    };
    std::vector<Box> placedBoxes_;
    std::vector<int> placed_[3];
    std::array<ColourRgba, 256> mapTable_{};
    std::array<ColourRgba, 256> trailTable_{};
    int growths_ = 0;
};

} // namespace korr
