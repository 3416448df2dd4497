#pragma once
// The data a 3D map graph keeps for its canvas and renderer: the camera
// (rotation, translation and the model matrix derived from them), the site
// selection, the display switches, the axis ranges, the colours and the
// gradient (MapGraphState), and the fifteen lighting parameters of the view
// (MapParameter) with the names, labels and ranges they are shown, edited
// and saved under.
//
// Camera, ranges and switches are read from layout files through
// MapGraphLayout: numbers that are not finite keep what the state holds,
// ranges are held to 0..200 and the camera's z to the zoom limits
// (-163..-7), so a layout can neither turn the surface into NaNs nor move
// the camera where nothing is drawn.
//
// The colours are read from the colour scheme's "Preferences/MapGraph..."
// entries when the scheme publishes them, else built-in defaults of the
// dark or the light scheme; reloadColours() reads them again (the canvas
// calls it when the theme changes). The view keeps them live: it follows
// the entries and writes each change, with the user's choices over them,
// into the state. Main thread only.
#include "app/calmodel/SiteSelection.h"
#include "core/foundation/base/String.h"
#include "core/foundation/ui/ColourText.h"
#include "gui/graphics/Gradient.h"

#include <array>
#include <cstdint>
#include <optional>

namespace korr {

class Archive;
template <class E>
class EnumRegistry;

enum ScaleMode : int
{
    ScaleDefault = 0,
    ScaleFit = 1,
    ScaleEvenSpace = 2,
    ScaleNonLinear = 3,
};

enum ColourGraphMode : int
{
    ColourGraphDefault = 0,
    ColourGraphSolid = 1,
    ColourGraphState = 2,
    ColourGraphGradient = 3,
    ColourGraphStateAndGradient = 4,
};

// Their text tables ("ScaleDefault" ...; "Default", "Solid", "State",
// "Gradient", "State and Gradient"), the properties' choices.
void registerEnum(EnumRegistry<ScaleMode>& registry);
void registerEnum(EnumRegistry<ColourGraphMode>& registry);

enum MapRenderOption : int
{
    RenderLighting = 0,
    RenderPerspective,
    RenderFill,
    RenderWireframe,
    RenderBoundingBox,
    RenderShadow,
    RenderColour,
    RenderSmoothShading,
    RenderAntialiasing,
    RenderShowNormals,
    RenderShowAxes,
    RenderShowGrid,
    RenderShowEcuPosition,
    RenderTranslucentCursor,
    RenderSpecular,
    RenderCursorSphere,
    RenderCursorLines,
    RenderCursorCross,
    RenderSelectionLines,
    RenderTrailsOnFill,
    kMapRenderOptionCount
};

// The defaults of the twenty switches, and their property names.
extern const std::array<bool, kMapRenderOptionCount> kMapRenderOptionDefaults;
const char* mapRenderOptionName(int option);

enum MapColour : int
{
    MapColourBackground = 0,
    MapColourFill,
    MapColourWireframe,
    MapColourText,
    MapColourTextShadow,
    MapColourTextX,
    MapColourTextY,
    MapColourTextZ,
    MapColourAxisLine,
    MapColourWireNoFill,
    MapColourWireframeSelected,
    MapColourWireframeNoTexture,
    MapColourWireframeSelectedNoTexture,
    MapColourBoundingBoxLine,
    kMapColourCount
};

// "Preferences/MapGraphBackground" and so on; the property name ("colour_bg"
// ...) or null for the colours that are no property.
const char* mapColourKey(int colour);
const char* mapColourProperty(int colour);
ColourRgba mapColourDefault(int colour);

// One lighting parameter: shown from offset to offset + scale.
struct MapParameter
{
    String name;
    String label;
    String description;
    double offset = 0.0;
    double scale = 1.0;
    double value = 0.0;
    double defaultValue = 0.0;

    // (value - offset) / scale; 0 when the scale is 0.
    double normalised() const;
    // value = t x scale + offset.
    double fromNormalised(double t) const { return t * scale + offset; }
};

inline constexpr int kMapParameterCount = 15;
using MapParameters = std::array<MapParameter, kMapParameterCount>;
// The view's fifteen parameters at their defaults. "Light1 Y" is saved as
// "light1y".
void fillMapParameters(MapParameters& parameters);
// The value text of a parameter: rounded to 6 decimal places.
String mapParameterText(double value);

class MapGraphState
{
public:
    MapGraphState();

    // The default camera: translation (3, 2, -55), the default rotation.
    void resetCamera();
    // The model matrix's rotation part from the rotation (its translation
    // column, the pan, is kept).
    void deriveModelMatrix();
    // The camera's z held to -163..-7.
    void clampCamera();
    // The colours from the colour scheme, else their defaults; the gradient
    // from "Preferences/MapGraph", else the preset the preferences default to.
    void reloadColours();
    // Reads the colours again when the theme changed since they were read
    // (the built-in defaults are the dark or the light scheme's); true
    // when it did.
    bool followScheme();
    // The colours and the gradient from the scheme's, with the view's own
    // choices over them.
    void applyChoices();

    bool option(int index) const
    {
        return index >= 0 && index < kMapRenderOptionCount && options[std::size_t(index)];
    }
    const ColourRgba& colour(int index) const { return colours[std::size_t(index)]; }

    static const std::array<float, 9>& defaultRotation();

    SiteSelection selection;
    // Column by column.
    std::array<float, 9> rotation{};
    std::array<float, 3> translation{};
    // 4 x 4, column by column.
    std::array<float, 16> modelMatrix{};
    std::array<float, 9> savedRotation{};
    std::array<float, 3> panStart{};
    int xScaleMode = ScaleDefault;
    int yScaleMode = ScaleDefault;
    double xRange = 20.0;
    double yRange = 20.0;
    double zRange = 20.0;
    int liveIndex[2] = {0, 0};
    double liveFraction[2] = {0.0, 0.0};
    std::array<ColourRgba, kMapColourCount> colours{};
    // The theme mode the colours were read for.
    int coloursTheme = -1;
    gui::wx::Gradient gradient;
    // What the scheme gives, and what the view's user chose instead (the
    // colour and gradient properties).
    std::array<ColourRgba, kMapColourCount> schemeColours{};
    gui::wx::Gradient schemeGradient;
    std::array<std::optional<ColourRgba>, kMapColourCount> chosenColours{};
    std::optional<gui::wx::Gradient> chosenGradient;
    bool rotateMode = false;
    bool showHoverMarker = false;
    bool axesValid = false;
    bool showGradientBar = true;
    bool showAxisLegend = true;
    bool showAxisLabels = true;
    bool showValueLabels = true;
    std::array<bool, kMapRenderOptionCount> options = kMapRenderOptionDefaults;
    bool percentPreview = false;
    double percentChange = 0.0;
    int colourMode = ColourGraphDefault;
    int decimalPlaces[3] = {-1, -1, -1};
};

// Camera, ranges and switches as a layout keeps them (the camera as its own
// elements, the rest as the view's properties), read with the limits above.
struct MapGraphLayout
{
    static constexpr double kMaxRange = 200.0;

    std::array<float, 9> rotation{};
    std::array<float, 3> translation{};
    double ranges[3] = {20.0, 20.0, 20.0};
    std::array<bool, kMapRenderOptionCount> options = kMapRenderOptionDefaults;
    int colourMode = 0;
    int scaleModes[2] = {0, 0};

    static MapGraphLayout of(const MapGraphState& state);
    void applyTo(MapGraphState& state) const;
    // "rotation" (m00, m10, m20, m01, m11, m21, m02, m12, m22) and
    // "translation" (x, y, z).
    void serializeCamera(Archive& archive);
    // The limits applied to values read.
    void hold(const MapGraphLayout& previous);

    // The same limits for the values the view's properties read: a range
    // within 0..200 (not a number: the previous one), a scale mode in its
    // table (else "ScaleFit"), a colour mode in its table (else the
    // previous one).
    static double heldRange(double value, double previous);
    static int heldScaleMode(int mode);
    static int heldColourMode(int mode, int previous);
};

} // namespace korr
