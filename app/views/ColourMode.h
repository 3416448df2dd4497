#pragma once
// How the grids and graphs of calibration objects colour their cells: the
// values the colour-mode commands pass to a view.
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
