/*
 * Holds the fixed tables of the 3D map graph and the rules that keep its state drawable. The
 * tables are indexed by the header's enums, so row order and enum order have to change together.
 * MapGraphState merges two colour layers, the scheme's and the user's, into one effective set, and
 * derives its model matrix from the rotation. MapGraphLayout is a detached copy of the values a
 * layout stores: of() takes it, serializeCamera() reads or writes its camera part and applies the
 * limits, and applyTo() puts it back and rebuilds the matrix.
 */
#include "app/graphs/MapGraphState.h"

#include "core/foundation/base/NumberText.h"
#include "core/foundation/archive/Archive.h"
#include "core/models/properties/ChoicePolicies.h"
#include "core/foundation/ui/SmartColour.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/PresetGradients.h"
#include "gui/graphics/SmartGradient.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace korr {

namespace gw = gui::wx;

// Indexed by MapRenderOption. The entries that start off are 4 (bounding box), 9 (normals), 13
// (translucent cursor), 15 (cursor sphere), 16 (cursor lines) and 19 (trails on fill); an
// enumerator inserted in the middle shifts the meaning of each later entry.
const std::array<bool, kMapRenderOptionCount> kMapRenderOptionDefaults = {
    true, true, true, true,  false, true,  true,  true, true, false,
    true, true, true, false, true,  false, false, true, true, false};

void registerEnum(EnumRegistry<ScaleMode>& registry)
{
    registry.setDefault(ScaleDefault);
    registry.add(ScaleDefault, "ScaleDefault");
    registry.add(ScaleFit, "ScaleFit");
    registry.add(ScaleEvenSpace, "ScaleEvenSpace");
    registry.add(ScaleNonLinear, "ScaleNonLinear");
}

void registerEnum(EnumRegistry<ColourGraphMode>& registry)
{
    registry.setDefault(ColourGraphDefault);
    registry.add(ColourGraphDefault, "Default");
    registry.add(ColourGraphSolid, "Solid");
    registry.add(ColourGraphState, "State");
    registry.add(ColourGraphGradient, "Gradient");
    registry.add(ColourGraphStateAndGradient, "State and Gradient");
}

namespace {

// In MapRenderOption order. The view registers its switches under these words, so changing one
// changes the property's name as well as this table.
constexpr const char* kOptionNames[kMapRenderOptionCount] = {"lighting",
                                                             "perspective",
                                                             "fill",
                                                             "wireframe",
                                                             "bounding_box",
                                                             "shadow",
                                                             "colour",
                                                             "smooth_shading",
                                                             "antialiasing",
                                                             "show_normals",
                                                             "show_axes",
                                                             "show_grid",
                                                             "show_ecu_position",
                                                             "translucent_cursor",
                                                             "specular",
                                                             "cursor_sphere",
                                                             "cursor_lines",
                                                             "cursor_cross",
                                                             "selection_lines",
                                                             "trails_on_fill"};

struct ColourEntry
{
    const char* key;
    // Null for a colour that no property shows; its scheme entry still applies.
    const char* property;
    // The defaults on a dark and on a light scheme.
    ColourRgba dark;
    ColourRgba light;
};

// In MapColour order. An enumerator added without a row would still compile and leave a
// zero-filled entry, whose null key reloadColours() would then turn into a String.
const ColourEntry kColours[kMapColourCount] = {
    {"Preferences/MapGraphBackground", "colour_bg", {36, 38, 46, 255}, {250, 250, 250, 255}},
    {"Preferences/MapGraphFill", "colour_solid", {150, 160, 175, 255}, {150, 160, 175, 255}},
    {"Preferences/MapGraphWireframe", "colour_wire", {20, 20, 20, 255}, {20, 20, 20, 255}},
    {"Preferences/MapGraphText", "colour_text", {235, 235, 235, 255}, {30, 30, 30, 255}},
    {"Preferences/MapGraphTextShadow", "colour_text_shadow", {0, 0, 0, 255}, {255, 255, 255, 255}},
    {"Preferences/MapGraphTextX", nullptr, {255, 150, 150, 255}, {190, 30, 30, 255}},
    {"Preferences/MapGraphTextY", nullptr, {150, 235, 150, 255}, {20, 130, 20, 255}},
    {"Preferences/MapGraphTextZ", nullptr, {150, 190, 255, 255}, {30, 80, 200, 255}},
    {"Preferences/MapGraphAxisLine", nullptr, {210, 210, 210, 255}, {70, 70, 70, 255}},
    {"Preferences/MapGraphWireNoFill",
     "colour_wire_no_fill",
     {200, 200, 200, 255},
     {60, 60, 60, 255}},
    {"Preferences/MapGraphWireframeSelected",
     "colour_wire_selected",
     {255, 255, 255, 255},
     {0, 0, 0, 255}},
    {"Preferences/MapGraphWireframeNoTexture",
     "colour_wire_no_texture",
     {225, 225, 225, 255},
     {40, 40, 40, 255}},
    {"Preferences/MapGraphWireframeSelectedNoTexture",
     "colour_wire_selected_no_texture",
     {255, 230, 0, 255},
     {200, 110, 0, 255}},
    {"Preferences/MapGraphBoundingBoxLine", nullptr, {128, 128, 128, 255}, {128, 128, 128, 255}},
};

ColourRgba schemeDefault(const ColourEntry& entry)
{
    return gw::isDarkTheme() ? entry.dark : entry.light;
}

// Column by column, so the first three numbers are m00, m10 and m20 and not the top row.
constexpr std::array<float, 9> kDefaultRotation = {0.78290701f,   0.25635001f, -0.56686997f,
                                                   -0.62213600f,  0.32539499f, -0.71208501f,
                                                   0.0019133900f, 0.91016603f, 0.41423899f};

constexpr std::array<float, 9> kIdentity3 = {1, 0, 0, 0, 1, 0, 0, 0, 1};

struct ParameterRow
{
    const char* label;
    const char* name;
    // The starting value in real units, not normalised: Light1 Z starts at 40 in the span -40 to
    // 40, which normalises to (40 + 40) / 80 = 1.
    double value;
    double offset;
    double scale;
};

const ParameterRow kParameters[kMapParameterCount] = {
    {"Light1 X", "light1x", 0.0, -20.0, 40.0},
    {"Light1 Y", "light1y", 0.0, -20.0, 40.0},
    {"Light1 Z", "light1z", 40.0, -40.0, 80.0},
    {"Light0 Ambient", "light0ambient", 0.5, -1.0, 2.0},
    {"Light0 Diffuse", "light0diffuse", 0.5, -1.0, 2.0},
    {"Light0 Specular", "light0specular", 0.0, -1.0, 2.0},
    {"Light1 Ambient", "light1ambient", 0.1, -1.0, 2.0},
    {"Light1 Diffuse", "light1diffuse", 1.0, -1.0, 2.0},
    {"Light1 Specular", "light1specular", 0.0, -1.0, 2.0},
    {"Model Ambient", "model_ambient", 0.0, -1.0, 2.0},
    {"Material Ambient", "material_ambient", 0.0, -1.0, 2.0},
    {"Material Diffuse", "material_diffuse", 0.0, -1.0, 2.0},
    {"Material Specular", "material_specular", 0.0, -1.0, 2.0},
    {"Material Emission", "material_emission", 0.0, -1.0, 2.0},
    {"Material Shininess", "material_shininess", 0.0, -1.0, 2.0},
};

gw::Gradient graphGradient()
{
    gw::SmartGradient gradient;
    if (gradient.parse("Preferences/MapGraph") && gradient.isSet())
        return gradient.value();
    gw::addPresetGradients();
    gradient.parse("Predefined/LightHueShift");
    return gradient.value();
}

float heldFloat(float read, float previous)
{
    return std::isfinite(read) ? read : previous;
}

} // namespace

const char* mapRenderOptionName(int option)
{
    return option >= 0 && option < kMapRenderOptionCount ? kOptionNames[option] : "";
}

const char* mapColourKey(int colour)
{
    return colour >= 0 && colour < kMapColourCount ? kColours[colour].key : "";
}

const char* mapColourProperty(int colour)
{
    // Null has two causes: an index out of range and a colour that has no property. Code that
    // builds a property name from it has to keep to the colours with a name, as the view's colour
    // table does.
    return colour >= 0 && colour < kMapColourCount ? kColours[colour].property : nullptr;
}

ColourRgba mapColourDefault(int colour)
{
    return colour >= 0 && colour < kMapColourCount ? schemeDefault(kColours[colour]) : ColourRgba{};
}

double MapParameter::normalised() const
{
    // A parameter of no span sits at its offset: its normalised value is 0
    // rather than a division by zero.
    if (scale == 0.0 || !std::isfinite(scale))
        return 0.0;
    // Not held to 0..1: with offset -20 and scale 40, a value of 10 gives 0.75 and a value of 60
    // gives 2.
    return (value - offset) / scale;
}

void fillMapParameters(MapParameters& parameters)
{
    for (int i = 0; i < kMapParameterCount; ++i) {
        const ParameterRow& row = kParameters[i];
        MapParameter& p = parameters[std::size_t(i)];
        p.name = String(row.name);
        p.label = String(row.label);
        p.description = String();
        p.offset = row.offset;
        p.scale = row.scale;
        p.value = row.value;
        p.defaultValue = row.value;
    }
}

String mapParameterText(double value)
{
    // Adding 0.5 before floor() rounds to the nearest millionth, halves upwards: 0.1234567 becomes
    // 0.123457. It also removes a negative zero: -0.0000001 gives floor(0.4) = 0, where printing
    // it directly would show "-0.000000".
    const double rounded = std::floor(value * 1e6 + 0.5) / 1e6;
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", rounded);
    std::string s(text);
    // Trailing zeros and a bare point go: 0.5, 40, -0.25.
    trimFixedDecimals(s);
    return String(s);
}

// ---- MapGraphState ----

MapGraphState::MapGraphState()
{
    // The camera's arrays start zeroed, and a zero rotation would collapse the surface to a point,
    // so a new state gets a usable camera here along with its first colours.
    reloadColours();
    resetCamera();
}

const std::array<float, 9>& MapGraphState::defaultRotation()
{
    return kDefaultRotation;
}

void MapGraphState::resetCamera()
{
    translation = {0.0f, 0.0f, 0.0f};
    panStart = {0.0f, 0.0f, 0.0f};
    // Elements 12 to 14 hold the pan, which deriveModelMatrix() leaves alone; setting the whole
    // matrix to identity is what clears it on a reset.
    modelMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    savedRotation = kIdentity3;
    rotation = kIdentity3;
    translation = {3.0f, 2.0f, -55.0f};
    rotation = kDefaultRotation;
    deriveModelMatrix();
}

void MapGraphState::deriveModelMatrix()
{
    // The 3 x 3 rotation goes into a 4 x 4 matrix, so the strides differ: column 1, row 2 is
    // rotation[5] and modelMatrix[6].
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            modelMatrix[std::size_t(column * 4 + row)] = rotation[std::size_t(column * 3 + row)];
    modelMatrix[3] = modelMatrix[7] = modelMatrix[11] = 0.0f;
    modelMatrix[15] = 1.0f;
}

void MapGraphState::clampCamera()
{
    float z = translation[2];
    // Tested first because std::clamp() returns a NaN unchanged. An infinite z also goes to the
    // default -55, not to the nearer limit.
    if (!std::isfinite(z))
        z = -55.0f;
    // z is mapped to a zoom value, limited to -1.3..1.3 and mapped back: -55 gives 0.5 and stays
    // -55, 0 gives 1.417 and ends at 60 x 1.3 - 85 = -7, and -200 ends at -163.
    const float v = std::clamp((z + 85.0f) / 60.0f, -1.3f, 1.3f);
    translation[2] = 60.0f * v - 85.0f;
}

bool MapGraphState::followScheme()
{
    if (coloursTheme == gw::themeMode())
        return false;
    reloadColours();
    return true;
}

void MapGraphState::reloadColours()
{
    coloursTheme = gw::themeMode();
    for (int i = 0; i < kMapColourCount; ++i) {
        gw::SmartColour colour;
        // Each colour falls back by itself, so a scheme that publishes a few of the entries has
        // those used and the rest filled from the built-in defaults.
        if (colour.parse(String(kColours[i].key)) && colour.isSet())
            schemeColours[std::size_t(i)] = colour.value();
        else
            schemeColours[std::size_t(i)] = schemeDefault(kColours[i]);
    }
    schemeGradient = graphGradient();
    applyChoices();
}

void MapGraphState::applyChoices()
{
    // A choice wins over the scheme, and clearing it to nullopt brings the scheme's colour back on
    // the next call, because both layers are kept.
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = chosenColours[i].value_or(schemeColours[i]);
    gradient = chosenGradient.value_or(schemeGradient);
}

// ---- MapGraphLayout ----

MapGraphLayout MapGraphLayout::of(const MapGraphState& state)
{
    // The model matrix and the pan are left out: the rotation part can be derived again, and the
    // pan is not part of a layout.
    MapGraphLayout layout;
    layout.rotation = state.rotation;
    layout.translation = state.translation;
    layout.ranges[0] = state.xRange;
    layout.ranges[1] = state.yRange;
    layout.ranges[2] = state.zRange;
    layout.options = state.options;
    layout.colourMode = state.colourMode;
    layout.scaleModes[0] = state.xScaleMode;
    layout.scaleModes[1] = state.yScaleMode;
    return layout;
}

void MapGraphLayout::applyTo(MapGraphState& state) const
{
    state.rotation = rotation;
    state.translation = translation;
    // The camera's z is limited here even for a layout that skipped hold(), while the ranges and
    // modes below are copied as they are.
    state.clampCamera();
    state.deriveModelMatrix();
    state.xRange = ranges[0];
    state.yRange = ranges[1];
    state.zRange = ranges[2];
    state.options = options;
    state.colourMode = colourMode;
    state.xScaleMode = scaleModes[0];
    state.yScaleMode = scaleModes[1];
}

void MapGraphLayout::hold(const MapGraphLayout& previous)
{
    for (std::size_t i = 0; i < rotation.size(); ++i)
        rotation[i] = heldFloat(rotation[i], previous.rotation[i]);
    for (std::size_t i = 0; i < translation.size(); ++i)
        translation[i] = heldFloat(translation[i], previous.translation[i]);
    {
        const float z = translation[2];
        const float v = std::clamp((z + 85.0f) / 60.0f, -1.3f, 1.3f);
        translation[2] = 60.0f * v - 85.0f;
    }
    for (int i = 0; i < 3; ++i)
        ranges[i] =
            std::isfinite(ranges[i]) ? std::clamp(ranges[i], 0.0, kMaxRange) : previous.ranges[i];
    // An unknown colour mode falls back to the previous one, whereas an unknown scale mode below
    // becomes ScaleFit whatever it was before.
    if (colourMode < 0 || colourMode > ColourGraphStateAndGradient)
        colourMode = previous.colourMode;
    for (int& mode : scaleModes)
        if (mode < ScaleDefault || mode > ScaleNonLinear)
            mode = ScaleFit;
}

void MapGraphLayout::serializeCamera(Archive& archive)
{
    // Copied before the transfers overwrite the members, so that hold() can restore a number the
    // archive gave as NaN.
    const MapGraphLayout previous = *this;
    {
        // Row digit first, then column digit, in storage order: rotation[1] is m10 and rotation[5]
        // is m21.
        static const wchar_t* names[9] = {L"m00", L"m10", L"m20", L"m01", L"m11",
                                          L"m21", L"m02", L"m12", L"m22"};
        ArchiveElement element(L"rotation", archive);
        if (element)
            for (int i = 0; i < 9; ++i)
                transferElement(archive, names[i], rotation[std::size_t(i)]);
    }
    {
        ArchiveElement element(L"translation", archive);
        if (element) {
            transferElement(archive, L"x", translation[0]);
            transferElement(archive, L"y", translation[1]);
            transferElement(archive, L"z", translation[2]);
        }
    }
    if (archive.loading())
        hold(previous);
}

double MapGraphLayout::heldRange(double value, double previous)
{
    // 250 becomes 200, -5 becomes 0, and NaN or infinity gives the previous range.
    return std::isfinite(value) ? std::clamp(value, 0.0, kMaxRange) : previous;
}

int MapGraphLayout::heldScaleMode(int mode)
{
    return mode < ScaleDefault || mode > ScaleNonLinear ? int(ScaleFit) : mode;
}

int MapGraphLayout::heldColourMode(int mode, int previous)
{
    return mode < ColourGraphDefault || mode > ColourGraphStateAndGradient ? previous : mode;
}

} // namespace korr
