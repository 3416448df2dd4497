/*
 * Holds a window at the position the program chose for it while it first appears, by listening to
 * its show and move events. aboutToShow starts the watch, the show event sets onScreen_, and check
 * then compares the live position with placed_ and moves the window back at most once per watch.
 */
#include "gui/widgets/FirstShowPlacement.h"

#include <wx/toplevel.h>
#include <wx/utils.h>

namespace korr::gui::wx {

FirstShowPlacement::FirstShowPlacement(wxTopLevelWindow& window, std::function<bool()> buttonHeld)
    : window_(window), buttonHeld_(std::move(buttonHeld))
{
    if (!buttonHeld_)
        buttonHeld_ = [] { return wxGetMouseState().ButtonIsDown(wxMOUSE_BTN_ANY); };
    window.Bind(wxEVT_SHOW, &FirstShowPlacement::onShow, this);
    window.Bind(wxEVT_MOVE, &FirstShowPlacement::onMove, this);
}

FirstShowPlacement::~FirstShowPlacement()
{
    window_.Unbind(wxEVT_SHOW, &FirstShowPlacement::onShow, this);
    window_.Unbind(wxEVT_MOVE, &FirstShowPlacement::onMove, this);
}

void FirstShowPlacement::aboutToShow()
{
    placed_ = window_.GetPosition();
    watching_ = true;
    onScreen_ = false;
}

void FirstShowPlacement::programMoved()
{
    placed_ = window_.GetPosition();
}

void FirstShowPlacement::onShow(wxShowEvent& event)
{
    event.Skip();
    if (!event.IsShown()) {
        watching_ = false;
        onScreen_ = false;
        return;
    }
    // The GUI library tells of the show once GTK has mapped the window.
    onScreen_ = true;
    check();
}

void FirstShowPlacement::onMove(wxMoveEvent& event)
{
    event.Skip();
    // moving_ is set while programMove runs, so the program's own moves are neither taken for a
    // drag nor corrected.
    if (!watching_ || moving_ || !onScreen_)
        return;
    if (buttonHeld_()) {
        watching_ = false;
        return;
    }
    check();
}

void FirstShowPlacement::check()
{
    if (!watching_ || !onScreen_)
        return;
    if (window_.IsMaximized() || window_.IsFullScreen() || window_.IsIconized()) {
        watching_ = false;
        return;
    }
    if (window_.GetPosition() == placed_)
        return;
    // Cleared before the move, so that the move events it causes cannot start a second correction.
    watching_ = false;
    const wxPoint placed = placed_;
    programMove([&] { window_.Move(placed); });
}

} // namespace korr::gui::wx
