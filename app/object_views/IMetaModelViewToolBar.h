#pragma once
// What an object view tells its tool bar: the object tool bar implements it
// (a child window of the view) and the view hands it in with setToolBar.
namespace txcore {
class IViewSession;
}

namespace korr {

// What a view tells its tool bar (the object tool bar implements it; it is a
// child window of the view).
class IMetaModelViewToolBar
{
public:
    virtual ~IMetaModelViewToolBar() = default;
    // The tools again from the view's state (follow mode, trails, overlay).
    virtual void refreshTools() = 0;
    // The value modes the view's proxy offers, and the current one.
    virtual void refreshValueModes() = 0;
    // The session whose object lists the overlay selector offers (or none).
    virtual void setSession(txcore::IViewSession* session) = 0;
};

} // namespace korr
