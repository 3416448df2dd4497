#pragma once
// The interface of windows, colours and other objects that follow colour
// sources: told when a followed source has a new colour, and when a source
// goes and hands its observers a replacement. Main thread only.
//
// It lives in the core so that code below the GUI toolkit (the analysis
// layers, which follow their layer colours) can observe colours too.
namespace korr::gui::wx {

class IColourSource;

class IColourObserver
{
public:
    virtual ~IColourObserver() = default;
    // The source has a new colour.
    virtual void onColourChanged(IColourSource* source) = 0;
    // The old source is being destroyed and hands its observers the
    // replacement (which may be null) to follow from now on. The old source
    // may still be asked to remove observers, nothing else.
    virtual void onColourSourceReplaced(IColourSource* old, IColourSource* replacement) = 0;
};

} // namespace korr::gui::wx
