#pragma once
// How the grids and graphs of calibration objects colour their cells: the
// "grid_colour_mode" preference and the values the colour-mode commands pass
// to a view. In settings files and editors value 1 reads "Solid" (the
// preference texts, PreferenceTypes.h).
namespace txcore {

enum class ColourMode : int
{
    Default = 0,
    None = 1,
    State = 2,
    StateText = 3,
    Gradient = 4,
    StateAndGradient = 5,
};

} // namespace txcore
