#pragma once
// The interface of windows and objects that follow colours: told when a
// colour they use changes its value, or when its source is replaced (the
// theme switched, or the colour itself goes). Main thread only.
//
// It lives in the core so that code below the GUI toolkit (the analysis
// layers, which follow their layer colours) can observe colours too; the
// toolkit keeps its own name for it.
namespace korr::gui::wx {

class IColourObserver
{
public:
    virtual ~IColourObserver() = default;
    // A followed colour has a new value.
    virtual void colourChanged() = 0;
    // A followed colour now follows another source, or is going away.
    virtual void colourSourceReplaced() = 0;
};

} // namespace korr::gui::wx
