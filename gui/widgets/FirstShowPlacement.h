#pragma once
// korr::gui::wx::FirstShowPlacement: keeps a top-level window where the
// program put it (centred on its parent, a restored geometry) when it first
// shows.
//
// Under a window manager GTK at times maps a new window at the screen's
// top-left corner instead: a configure notice that reaches the freshly made
// window before GTK's first placement of it makes GTK skip the move it owed,
// and the GUI library then takes the corner for the window's position. The
// keeper notes the position at the show (the owner calls aboutToShow, and
// programMoved after each move or size the program makes) and watches the
// window from then on: once the window is on the screen, the first position
// reported that differs is taken back to the one the program gave, once. A
// move while a mouse button is held is the user's drag and is kept; a
// maximized or full-screen window is left alone. The watch ends with the
// first such report, a drag, or when the window is hidden; a window that
// shows again is watched again.
//
// Main thread only; the keeper is a member of its window (it unbinds
// itself when it goes).
#include <functional>
#include <wx/gdicmn.h>

class wxMoveEvent;
class wxShowEvent;
class wxTopLevelWindow;

namespace korr::gui::wx {

class FirstShowPlacement
{
public:
    // `buttonHeld` tells whether a mouse button is down (the display's
    // pointer state when empty).
    explicit FirstShowPlacement(wxTopLevelWindow& window, std::function<bool()> buttonHeld = {});
    ~FirstShowPlacement();
    FirstShowPlacement(const FirstShowPlacement&) = delete;
    FirstShowPlacement& operator=(const FirstShowPlacement&) = delete;

    // The window is about to show (it is not shown yet).
    void aboutToShow();
    // A move or size of the program's (the window's own DoSetSize runs it):
    // the position it leaves is the one kept, and the move events it sends
    // are the program's.
    template <class Move>
    void programMove(Move&& move)
    {
        const bool outer = !moving_;
        moving_ = true;
        move();
        if (outer) {
            moving_ = false;
            programMoved();
        }
    }

    bool watching() const { return watching_; }
    const wxPoint& placed() const { return placed_; }

private:
    void programMoved();
    void onShow(wxShowEvent& event);
    void onMove(wxMoveEvent& event);
    // Takes the window back when it stands elsewhere; ends the watch then.
    void check();

    wxTopLevelWindow& window_;
    std::function<bool()> buttonHeld_;
    wxPoint placed_;
    bool watching_ = false;
    bool onScreen_ = false;
    bool moving_ = false;
};

} // namespace korr::gui::wx
