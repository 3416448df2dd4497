#pragma once
// The interface of windows and objects that follow colours: told when a
// colour they use changes its value, or when its source is replaced (the
// theme switched). Main thread only.
namespace korr::gui::wx {

class IColourObserver
{
public:
    virtual ~IColourObserver() = default;
    // A followed colour has a new value.
    virtual void colourChanged() = 0;
    // A followed colour now follows another source.
    virtual void colourSourceReplaced() = 0;
};

} // namespace korr::gui::wx
