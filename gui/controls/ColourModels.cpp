/*
 * Supplies the default colour dialog and the order in which swatches are sorted. sortSwatches
 * compares through swatchLess, which derives a saturation, value and hue key from each colour on
 * every comparison.
 */
#include "gui/controls/ColourModels.h"

#include <wx/colordlg.h>

#include <algorithm>

namespace korr::gui::wx {

namespace {
int runSystemColourDialog(wxWindow* parent, ColourRgba& colour)
{
    wxColourData data;
    data.SetColour(wxColour(colour.red, colour.green, colour.blue, colour.alpha));
    data.SetChooseFull(true);
    wxColourDialog dialog(parent, &data);
    dialog.Centre();
    const int result = dialog.ShowModal();
    // On cancel the caller's colour stays as it was.
    if (result != wxID_CANCEL) {
        const wxColour chosen = dialog.GetColourData().GetColour();
        colour = ColourRgba{chosen.Red(), chosen.Green(), chosen.Blue(), chosen.Alpha()};
    }
    return result;
}

} // namespace

std::function<int(wxWindow*, ColourRgba&)> ColourChoiceTraits::defaultDialogRunner()
{
    return runSystemColourDialog;
}

// --- Swatch order --------------------------------------------------------

SwatchKey swatchKey(const ColourRgba& colour)
{
    const int r = colour.red, g = colour.green, b = colour.blue;
    const int v = std::max({r, g, b});
    const int d = v - std::min({r, g, b});
    SwatchKey key;
    key.value = v;
    if (v == 0)
        return key; // black: saturation 0, hue -1
    key.saturation = static_cast<float>(d) / static_cast<float>(v);
    if (d == 0) {
        key.hue = 0.0f; // a grey: its hue never decides the order
        return key;
    }
    // The largest channel picks the 60-degree sector, red winning ties. For 255, 0, 128 the
    // quotient is -128/255, about -30 degrees, which wraps to about 330.
    float h = 0.0f;
    if (r == v)
        h = static_cast<float>(g - b) / static_cast<float>(d);
    else if (g == v)
        h = static_cast<float>(b - r) / static_cast<float>(d) + 2.0f;
    else
        h = static_cast<float>(r - g) / static_cast<float>(d) + 4.0f;
    h *= 60.0f;
    if (h < 0.0f)
        h += 360.0f;
    key.hue = h;
    return key;
}

// Saturation decides first, so black and the greys lead, dark to light, before any tinted colour.
// Alpha is ignored: colours differing only in alpha count as equal, and std::sort may leave them
// in either order.
bool swatchLess(const ColourRgba& a, const ColourRgba& b)
{
    const SwatchKey ka = swatchKey(a);
    const SwatchKey kb = swatchKey(b);
    if (ka.saturation != kb.saturation)
        return ka.saturation < kb.saturation;
    if (ka.value != kb.value)
        return ka.value < kb.value;
    return ka.hue < kb.hue;
}

void sortSwatches(std::vector<ColourRgba>& colours)
{
    std::sort(colours.begin(), colours.end(), swatchLess);
}

} // namespace korr::gui::wx
