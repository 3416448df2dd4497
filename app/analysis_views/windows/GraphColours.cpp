/*
 * Resolves graph colour names in two stages: graphColour tries the preference first, and if
 * parsing fails, defaultGraphColour converts the answer of standIn. That helper tests the
 * theme-derived names in turn, then searches a fixed table. No result is kept, so each fallback
 * reads the system colours afresh.
 */
#include "app/analysis_views/windows/GraphColours.h"

#include "core/foundation/base/String.h"
#include "core/foundation/ui/SmartColour.h"
#include "core/foundation/ui/SystemColour.h"
#include "gui/graphics/Colours.h"

#include <cstring>
#include <string>

namespace lumo {
namespace lvcolours {

constexpr int kFace = 15;
constexpr int kFaceText = 18;
constexpr int kSelection = 13;

korr::RgbaColour opaque(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return korr::RgbaColour{r, g, b, 255};
}

korr::RgbaColour standIn(const char* entry)
{
    using korr::ui::systemColour;
    // Compares contents exactly, case included: "graphcursor" matches no name and ends at the
    // magenta below. entry must not be null, since strcmp reads it.
    const auto is = [entry](const char* name) { return std::strcmp(entry, name) == 0; };
    const korr::RgbaColour face = systemColour(kFace);
    const korr::RgbaColour text = systemColour(kFaceText);
    const korr::RgbaColour line = korr::RgbaColour::mix(face, text, 0.5);
    if (is("GraphBackground") || is("GraphMarginBackground") || is("GraphLegend"))
        return face;
    if (is("GraphText") || is("GraphLegendText"))
        return text;
    if (is("GraphAxis") || is("GraphZeroGrid"))
        return line;
    // The grids are mixed towards line, not towards text. As line is itself halfway to the text
    // colour, 0.1 here moves about 5% of the way from face to text, and 0.05 for the minor grid
    // about 2.5%.
    if (is("GraphMajorGrid"))
        return korr::RgbaColour::mix(face, line, 0.1);
    if (is("GraphMinorGrid"))
        return korr::RgbaColour::mix(face, line, 0.05);
    if (is("GraphLaneHighlight"))
        return systemColour(kSelection);
    const struct
    {
        const char* name;
        korr::RgbaColour colour;
    } fixed[] = {
        {"GraphCursor", opaque(0x1E, 0x90, 0xFF)},              // DodgerBlue
        {"GraphFlashChannel", opaque(0xFF, 0xFF, 0xFF)},        // White
        {"GraphNonPrimaryHighlight", opaque(0xDC, 0xDC, 0xDC)}, // Gainsboro
        {"GraphSeparatorLine", opaque(0x80, 0x80, 0x80)},       // Gray
        {"GraphMarginText", opaque(0xFF, 0xFF, 0xFF)},          // White
        {"GraphSelection", opaque(0x00, 0x53, 0xA6)},
        {"GraphAlarm", opaque(0xFF, 0x00, 0x00)},       // Red
        {"GraphAlarmBounds", opaque(0xCD, 0x5C, 0x5C)}, // IndianRed
        {"GraphViewBox", opaque(0x22, 0x8B, 0x22)},     // ForestGreen
        {"GraphXYRegressionLine", opaque(0xFF, 0x00, 0x00)},
    };
    // Names in the table are unique, so its order does not matter.
    for (const auto& f : fixed)
        if (is(f.name))
            return f.colour;
    return opaque(0xFF, 0x00, 0xFF);
}

} // namespace lvcolours
using namespace lvcolours;

wxColour defaultGraphColour(const char* entry)
{
    return korr::gui::wx::toColour(standIn(entry));
}

wxColour graphColour(const char* entry)
{
    korr::gui::wx::SmartColour colour;
    if (colour.parse(korr::String("Preferences/") + korr::String(entry)))
        return colour.toWxColour();
    return defaultGraphColour(entry);
}

} // namespace lumo
