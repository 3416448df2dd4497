#pragma once
// txcore::DockButton: a small button of a dock caption (close, pin, a view's
// own). Buttons are no windows: reference-counted records that the caption
// lays out, paints and hit-tests itself. A push button calls its click
// callback after a click; a toggle button inverts its state and calls its
// toggle callback with the new state, and shows its toggled icon while on.
//
// A click counts only when the release happens inside the button: the
// caption keeps a pressed button as its hot button until the release,
// wherever the pointer goes meanwhile, and release() clears `pressed`
// wherever it happens. The callbacks may destroy the caption and drop the
// caption's references to the button; whoever calls release() keeps a
// reference of its own across the call.
//
// The icons are painted in one colour (the caption's text colour), each
// pixel's alpha kept; DockButtonIcon keeps the bitmap made for the last
// display resolution. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "gui/graphics/Icon.h"

#include <functional>
#include <optional>
#include <vector>
#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>

class wxDC;
class wxWindow;

namespace txcore {

// An icon shown in one colour, with the bitmap last made for a display
// resolution: made again when a window's DPI percentage differs from the
// last one, and dropped when the colour changes.
class DockButtonIcon
{
public:
    DockButtonIcon() = default;
    explicit DockButtonIcon(korr::gui::wx::Icon icon) : icon_(std::move(icon)) {}

    const korr::gui::wx::Icon& icon() const { return icon_; }
    bool isEmpty() const { return icon_.isEmpty(); }
    const wxColour& colour() const { return colour_; }
    void setColour(const wxColour& colour);

    // The icon at the window's DPI percentage, every pixel in the colour;
    // invalid for an empty icon.
    const wxBitmap& bitmapFor(const wxWindow* window);
    // The same at a DPI percentage.
    const wxBitmap& bitmapAt(int dpiPercent);

private:
    korr::gui::wx::Icon icon_;
    wxColour colour_{0, 0, 0, 0};
    wxBitmap bitmap_;
    int percent_ = 0;
};

// How a button's rectangle is filled: the pressed colour while pressed with
// the pointer over it, the hover colour (20 % of the way from the
// background to the icon colour) while pressed elsewhere or hovered,
// nothing otherwise.
std::optional<wxColour> dockButtonFill(bool pressed, bool hover, const wxColour& background,
                                       const wxColour& iconColour);
// Red 102, green 153, blue 204.
wxColour dockButtonPressedColour();

class DockButton : public korr::RCObject
{
public:
    using ClickCallback = std::function<void()>;
    using ToggleCallback = std::function<void(bool)>;

    // A push button.
    DockButton(korr::gui::wx::Icon icon, ClickCallback onClick);
    // A toggle button, initially `toggled`; `toggledIcon` may be empty.
    DockButton(korr::gui::wx::Icon icon, korr::gui::wx::Icon toggledIcon, ToggleCallback onToggle,
               bool toggled = false);

    const wxColour& iconColour() const { return iconColour_; }
    const wxRect& rect() const { return rect_; }
    bool isHover() const { return hover_; }
    bool isPressed() const { return pressed_; }
    bool isToggled() const { return toggled_; }
    bool isVisible() const { return visible_; }
    const korr::String& tooltip() const { return tooltip_; }
    void setTooltip(const korr::String& tooltip) { tooltip_ = tooltip; }

    // Store the flag and emit changed.
    void setToggled(bool on);
    void setVisible(bool on);
    // Stored in the button and in both icons when it differs.
    void setIconColour(const wxColour& colour);

    void setRect(const wxRect& rect) { rect_ = rect; }
    // hover = the rectangle contains the point.
    void updateHover(const wxPoint& point) { hover_ = rect_.Contains(point); }
    void clearHover() { hover_ = false; }
    void press() { pressed_ = true; }
    // The press ends without a click (the caption lost the mouse).
    void cancelPress();

    // Ends a press at `point`: nothing when not pressed; otherwise `pressed`
    // is cleared and, when the point is inside the rectangle, a toggle button
    // inverts its state and calls its toggle callback, then the click
    // callback runs. Either callback may destroy the caption.
    void release(const wxPoint& point);
    // The reference count's release stays available beside it.
    using korr::RCObject::release;

    // Fills the rectangle as dockButtonFill says and draws the icon (the
    // toggled one while toggled, when there is one) at its top-left corner.
    void draw(wxDC& dc, const wxWindow* window, const wxColour& background);

    // The bitmap draw() shows for the window now.
    const wxBitmap& currentBitmap(const wxWindow* window);

    // setToggled and setVisible; the caption repaints on it.
    korr::Signal0 changed;

private:
    wxColour iconColour_{0, 0, 0, 0};
    wxRect rect_{0, 0, 16, 16};
    DockButtonIcon icon_;
    DockButtonIcon toggledIcon_;
    bool hover_ = false;
    bool pressed_ = false;
    bool toggled_ = false;
    bool visible_ = true;
    ClickCallback onClick_;
    ToggleCallback onToggle_;
    korr::String tooltip_;
};

// The buttons among a tab's records (a tab keeps its buttons through their
// counted base); records of another kind are left out.
std::vector<korr::RCPtr<DockButton>>
dockButtonsOf(const std::vector<korr::RCPtr<korr::RCObject>>& records);

} // namespace txcore
