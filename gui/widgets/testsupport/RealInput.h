#pragma once
// Input as a user gives it, for tests that must see what the display does:
// the pointer moved and buttons clicked through the display's test extension
// (the GUI library's UI action simulator), then the event loop run until the
// window has heard the input. Without a window manager the display gives
// the keys to the window under the pointer, so pointing at a window also
// aims the keys at it.
//
// The waits are bounded (korr::testing::kDisplayWait for the display to
// answer); a false answer means the display never delivered the input. Main
// thread only, outside any modal loop (the waits run the event loop).
// PointerSteps does the same from a timer inside a modal loop, one step per
// call.
#include <memory>
#include <wx/gdicmn.h>
#include <wx/weakref.h>
#include <wx/window.h>

namespace korr::testing {

// The centre of the window on the screen.
wxPoint screenCentre(const wxWindow& window);

// Moves the pointer into the window and waits until it heard the pointer
// arrive.
bool pointInto(wxWindow& window);

// pointInto, then a left click; waits until the window heard the release.
bool clickWithPointer(wxWindow& window);

// The same click, for a test whose window runs a modal loop: a timer of the
// loop calls step() until it answers true. Each call does one thing: aims
// the pointer, clicks once the window heard it arrive, and answers true once
// the window heard the release.
class PointerClick
{
public:
    explicit PointerClick(wxWindow& window);
    ~PointerClick();
    PointerClick(const PointerClick&) = delete;
    PointerClick& operator=(const PointerClick&) = delete;

    bool step();

    class Watch;

private:
    wxWeakRef<wxWindow> window_;
    std::unique_ptr<Watch> watch_;
    bool clicked_ = false;
};

} // namespace korr::testing
