// Arbitrary bytes as the value texts a layout file gives a grid panel's
// properties: each choice reads as one of its table's values (an unknown
// name as the fallback), numbers read through the properties' policies and
// the panel's limits hold them (font sizes 7 to 24, cell sizes 0 to 2000,
// trail time not negative and finite), the model grid's style names give
// only its three flags and its header sizes hold to 1 to 9999 pixels or
// none. The windows themselves need a
// display; the texts reach them only through these readers.
#include "app/grids/CellPainting.h"
#include "app/grids/GridPanelTypes.h"
#include "app/grids/MetaGrid.h"
#include "app/settings/PreferenceTypes.h"
#include "core/models/properties/ChoicePolicies.h"
#include "core/models/properties/NumberPolicies.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

template <class E>
void choice(const korr::String& text)
{
    bool found = false;
    const E value = korr::EnumRegistry<E>::instance().fromText(text, &found);
    bool known = false;
    for (const auto& entry : korr::EnumRegistry<E>::instance().entries())
        known = known || entry.second == value;
    require(known);
    require(found || value == korr::EnumRegistry<E>::instance().defaultValue());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1u << 16)
        return 0;
    const korr::String text =
        korr::String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    choice<korr::FollowMode>(text);
    choice<korr::TrailMode>(text);
    choice<korr::PositionBoxMode>(text);
    choice<korr::TextContrastMode>(text);
    choice<korr::ScalingMode>(text);
    choice<korr::UserTextAlign>(text);
    choice<korr::DecimalPlaces>(text);
    choice<korr::YesNoDefault>(text);
    choice<txcore::ColourMode>(text);
    double real = 0.0;
    if (korr::RealPropertyPolicy().fromText(text, real)) {
        const double font = korr::clampFontSize(real);
        require(font >= 7.0 && font <= 24.0);
        const double seconds = korr::clampTrailSeconds(real);
        require(std::isfinite(seconds) && seconds >= 0.0);
    }
    int cells = 0;
    if (korr::SignedIntPolicy().fromText(text, cells)) {
        const int clamped = korr::clampCellSize(cells);
        require(clamped >= 0 && clamped <= 2000);
        const int header = korr::headerSizeFromLayout(cells);
        require(header == -1 || (header >= 1 && header <= 9999));
    }
    require((korr::cell_painting::gridStyleFromText(text) & ~7) == 0);
    return 0;
}
