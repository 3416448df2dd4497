#include "gui/graphics/SystemColours.h"

#include "core/foundation/ui/SystemColour.h"
#include "gui/graphics/Colours.h"

#include <algorithm>
#include <wx/settings.h>

namespace korr::gui::wx {
namespace {

unsigned char mixChannel(unsigned char first, unsigned char second, double fraction)
{
    const double v = first + (double(second) - double(first)) * fraction;
    return static_cast<unsigned char>(std::clamp(v, 0.0, 255.0));
}

} // namespace

RgbaColour platformSystemColour(int entry)
{
    if (entry < 0 || entry >= ui::kSystemColourCount)
        return RgbaColour{0, 0, 0, 255};
    return toRgba(wxSystemSettings::GetColour(static_cast<wxSystemColour>(entry)));
}

void installPlatformSystemColours()
{
    ui::setSystemColourSource(&platformSystemColour);
    refreshSystemColours();
}

void ensureSystemColourSource()
{
    if (!ui::hasSystemColourSource())
        installPlatformSystemColours();
}

wxColour systemColour(int entry)
{
    ensureSystemColourSource();
    return toColour(ui::systemColour(entry));
}

wxColour mixColours(const wxColour& first, const wxColour& second, double fraction)
{
    return wxColour(mixChannel(first.Red(), second.Red(), fraction),
                    mixChannel(first.Green(), second.Green(), fraction),
                    mixChannel(first.Blue(), second.Blue(), fraction), first.Alpha());
}

wxColour toColour(const SmartColour& colour)
{
    return colour.isSet() ? toColour(colour.value()) : wxColour();
}

SmartColour toSmartColour(const wxColour& colour)
{
    return colour.IsOk() ? SmartColour(colourWord(toRgba(colour))) : SmartColour();
}

} // namespace korr::gui::wx
