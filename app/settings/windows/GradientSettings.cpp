/*
 * Turns a constant table into published, observed gradient entries and reads their saved values
 * back. Construction walks the rows once: each gradient is defined under its name, given its own
 * stops if it follows nothing, then added as an entry. The base class drives saving, resetting and
 * reading; it calls readItem only for entries whose element is found, after all have been reset. A
 * row that follows another entry stands after it in the table.
 */
#include "app/settings/windows/GradientSettings.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "core/models/properties/PropertyModel.h"
#include "gui/controls/SmartGradientProperty.h"

namespace korr {

using gui::wx::Gradient;
using gui::wx::GradientNode;
using gui::wx::SmartColour;
using gui::wx::SmartGradient;

namespace {

// A two-stop default: the first stop's colour and midpoint, then the last
// stop's colour ("Named/..." or a fixed "#RRGGBB").
struct GradientStops
{
    const wchar_t* first;
    double midpoint;
    const wchar_t* last;
};

struct GradientRow
{
    const wchar_t* groupKey;
    const wchar_t* groupCaption;
    // Also the saved element's name and the part after "Preferences/" in a reference, so renaming
    // a row makes its saved elements ignored and breaks rows that follow it.
    const wchar_t* name;
    const wchar_t* key;
    const wchar_t* caption;
    const wchar_t* help;
    // Followed by default (the table's order lets every reference resolve),
    // or null for a gradient of its own.
    const wchar_t* follows;
    // Used only when follows is null; rows written with {} hold null pointers here.
    GradientStops stops;
};

// Follows can chain: TableGrid follows MapGrid, which follows MapGraph, which follows
// Predefined/LightHueShift, so by default a change to MapGraph reaches all three entries.
const GradientRow kGradientRows[] = {
    {L"map_graph",
     L"Map Graph",
     L"MapGraph",
     L"fill_gradient",
     L"Fill",
     L"Map 3D view gradient fill colour.",
     L"Predefined/LightHueShift",
     {}},
    {L"map_grid",
     L"Map Grid",
     L"MapGrid",
     L"fill_gradient",
     L"Fill",
     L"Map grid view gradient fill colour.",
     L"Preferences/MapGraph",
     {}},
    {L"map_grid",
     L"Map Grid",
     L"MapGridAxis",
     L"axis_fill_gradient",
     L"Axis Fill",
     L"Map grid axis gradient fill colour.",
     L"Predefined/ButtonFace",
     {}},
    {L"table_graph",
     L"Table Graph",
     L"TableGraph",
     L"fill_gradient",
     L"Fill",
     L"Table graph view gradient fill colour.",
     L"Preferences/MapGraph",
     {}},
    {L"table_grid",
     L"Table Grid",
     L"TableGrid",
     L"fill_gradient",
     L"Fill",
     L"Table grid view gradient fill colour.",
     L"Preferences/MapGrid",
     {}},
    {L"table_grid",
     L"Table Grid",
     L"TableGridAxis",
     L"axis_fill_gradient",
     L"Axis Fill",
     L"Table grid axis gradient fill colour.",
     L"Preferences/MapGridAxis",
     {}},
    {L"tacho_base",
     L"Tacho",
     L"TachoFace",
     L"tacho_face",
     L"Tacho Face",
     L"",
     L"Predefined/ButtonFace",
     {}},
    {L"tacho_base",
     L"Tacho",
     L"TachoArmatureBaseBevel",
     L"arm_base_bevel",
     L"Tacho Armature Base Bevel",
     L"",
     nullptr,
     {L"Named/Charcoal", 0.5, L"Named/CharcoalDark"}},
    {L"tacho_base",
     L"Tacho",
     L"TachoArmatureBase",
     L"arm_base",
     L"Tacho Armature Base",
     L"",
     nullptr,
     {L"Named/CharcoalDark", 0.1, L"#7C9CA3"}},
    {L"tacho_base",
     L"Tacho",
     L"TachoBezel",
     L"bezel",
     L"Tacho Bezel",
     L"",
     nullptr,
     {L"#5A787E", 0.8, L"Named/CharcoalDark"}},
    {L"tacho_base",
     L"Tacho",
     L"TachoBezelInner",
     L"bezel_inner",
     L"Tacho Bezel Inner",
     L"",
     nullptr,
     {L"Named/White", 0.9, L"Named/CharcoalDark"}},
    {L"gauge",
     L"Gauge",
     L"GaugeFill",
     L"fill_gradient",
     L"Fill",
     L"Fill gradient for gauges such as the Bar Gauge.",
     L"Predefined/YellowToRed",
     {}},
};

void setTwoStopGradient(SmartGradient& gradient, const GradientStops& stops)
{
    // The midpoint goes with the first stop: TachoBezel runs from #5A787E to Named/CharcoalDark
    // with midpoint 0.8.
    const Gradient literal(GradientNode(SmartColour(String(stops.first)), stops.midpoint),
                           GradientNode(SmartColour(String(stops.last))));
    gradient.setGradient(literal);
    // Without this the entry would count as changed, so it would be saved although the user never
    // touched it.
    gradient.makeCurrentDefault();
}

String translated(const wchar_t* text)
{
    // The tacho rows have no help text; it stays empty without a lookup.
    return text[0] ? translate(String(text)) : String();
}

} // namespace

GradientSettings::GradientSettings()
{
    ++quiet_;
    for (const GradientRow& row : kGradientRows) {
        // The entry stores this gradient's address, while published_ owns the object.
        SmartGradient& gradient =
            published_.define(String(row.name), row.follows ? String(row.follows) : String());
        if (!row.follows)
            setTwoStopGradient(gradient, row.stops);
        // Watching starts here, after the stops and their default are in place.
        addItem(gradient, String(row.name), String(row.key), translated(row.caption),
                translated(row.help), translated(row.groupKey), translated(row.groupCaption));
    }
    --quiet_;
}

GradientSettings::~GradientSettings()
{
    // Must run while published_ is alive: the base destructor runs after the members are gone, and
    // finds an empty watch list because this call cleared it.
    stopWatching();
}

void GradientSettings::defineProperties(PropertyModel& model)
{
    defineItemProperties<SmartGradientProperty>(model);
}

void GradientSettings::readItem(SmartGradient& gradient, const String& name, Archive& archive)
{
    String text;
    transferAttribute(archive, L"value", text);
    if (text.empty()) {
        // A gradient of its own: its stops. A stop whose position or midpoint
        // is no number leaves the entry at its default, and the rest of the
        // table is still read.
        try {
            gradient.serialize(archive);
        } catch (const BadStringConversion& e) {
            // Only number errors end here; a CircularReferenceError passes on to the base class's
            // serialize, which keeps the first and throws it after the loop.
            logging::logError("Gradient settings: \"", name, "\" is not read: ", e.what());
        }
        return;
    }
    // A refused reference (CircularReferenceError) changes nothing: the entry
    // keeps its default.
    SmartGradient read;
    // Parsing goes into a scratch gradient, so the entry itself changes only through setSource.
    if (read.parse(text))
        gradient.setSource(read.source());
    else
        gradient.setSource(&gui::wx::InvalidGradientSource::instance());
}

} // namespace korr
