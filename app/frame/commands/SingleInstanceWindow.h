#pragma once
// SingleInstanceWindow: a top-level window of which at most one lives at a
// time (the ECU simulator windows), made by a factory hook that the window's
// own subsystem installs. show() makes the window when none lives, then
// shows and raises it; while it lives, it is the one shown again. Once it is
// closed (destroyed, or waiting to be destroyed at the next idle time) the
// next show() makes a new one. The window is held weakly: whoever destroys
// it needs not tell. Without a factory nothing is made and show() answers
// null.
//
// Main thread only.
#include <functional>
#include <wx/weakref.h>
#include <wx/window.h>

namespace txcore {

class SingleInstanceWindow
{
public:
    // Makes the window, or answers null.
    using Factory = std::function<wxWindow*()>;

    // Installs the factory (an empty one removes it) and answers the one
    // installed before. A window made by the old factory stays the instance.
    Factory setFactory(Factory factory);
    // A factory is installed.
    bool available() const { return static_cast<bool>(factory_); }
    // The live window, or null (also while it waits to be destroyed).
    wxWindow* window() const;
    // The live window, made first when there is none; shown and raised.
    wxWindow* show();

private:
    Factory factory_;
    wxWeakRef<wxWindow> window_;
};

} // namespace txcore
