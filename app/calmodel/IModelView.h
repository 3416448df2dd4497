#pragma once
// What a calibration object model needs of a view attached to it: telling
// the view whether the object is available (the view shows or hides its
// notice), and closing the view when the model goes while the view still
// shows it (the view leaves the work page that holds it). The object views
// implement it; tests use a fake. Main thread only.
namespace korr {

class IModelView
{
public:
    virtual ~IModelView() = default;

    // The object's availability flag changed (or the view was attached).
    virtual void setObjectAvailable(bool available) = 0;
    // The model is being destroyed: the view takes itself off its page. It
    // must not call the model back.
    virtual void closeView() = 0;
};

} // namespace korr
