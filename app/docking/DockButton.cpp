/*
 * Keeps the press, hover and toggle state of a caption button and paints the button from it. The
 * caption sets the rectangle while painting and passes mouse events on as press, updateHover and
 * release; release decides whether the press was a click and runs the callbacks. A new icon colour
 * goes to both icons, whose bitmaps are made again when next asked for.
 */
#include "app/docking/DockButton.h"

#include "gui/graphics/DcDpi.h"
#include "gui/graphics/SystemColours.h"

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/pen.h>

namespace txcore {

using korr::gui::wx::Icon;

void DockButtonIcon::setColour(const wxColour& colour)
{
    if (colour == colour_)
        return;
    colour_ = colour;
    bitmap_ = wxBitmap();
    percent_ = 0;
}

const wxBitmap& DockButtonIcon::bitmapFor(const wxWindow* window)
{
    return bitmapAt(korr::gui::wx::dpiPercent(window));
}

const wxBitmap& DockButtonIcon::bitmapAt(int dpiPercent)
{
    // The returned reference is to the one kept bitmap, so a later call with another percentage
    // changes what it shows.
    if (percent_ != dpiPercent || !bitmap_.IsOk()) {
        bitmap_ = icon_.isEmpty() ? wxBitmap()
                                  : korr::gui::wx::colourisedBitmap(icon_, dpiPercent, colour_);
        percent_ = dpiPercent;
    }
    return bitmap_;
}

std::optional<wxColour> dockButtonFill(bool pressed, bool hover, const wxColour& background,
                                       const wxColour& iconColour)
{
    if (pressed && hover)
        return dockButtonPressedColour();
    // With a channel of 200 in the background and 0 in the icon colour the fill gets 160.
    if (pressed || hover)
        return korr::gui::wx::mixColours(background, iconColour, 0.2);
    return std::nullopt;
}

wxColour dockButtonPressedColour()
{
    return wxColour(102, 153, 204, 255);
}

DockButton::DockButton(Icon icon, ClickCallback onClick)
    : icon_(std::move(icon)), onClick_(std::move(onClick))
{}

DockButton::DockButton(Icon icon, Icon toggledIcon, ToggleCallback onToggle, bool toggled)
    : icon_(std::move(icon)), toggledIcon_(std::move(toggledIcon)), toggled_(toggled),
      onToggle_(std::move(onToggle))
{}

void DockButton::setToggled(bool on)
{
    toggled_ = on;
    changed.emit();
}

void DockButton::setVisible(bool on)
{
    visible_ = on;
    changed.emit();
}

void DockButton::setIconColour(const wxColour& colour)
{
    if (colour == iconColour_)
        return;
    // No changed signal here: the caption sets this colour while painting and repaints on that
    // signal.
    iconColour_ = colour;
    icon_.setColour(colour);
    toggledIcon_.setColour(colour);
}

void DockButton::cancelPress()
{
    pressed_ = false;
    hover_ = false;
}

void DockButton::release(const wxPoint& point)
{
    if (!pressed_)
        return;
    // Cleared before the callbacks run, so they see a finished press and a nested release returns
    // at once.
    pressed_ = false;
    if (!rect_.Contains(point))
        return;
    // Copies: a callback may replace the button's callbacks or drop the
    // caption's reference; the caller keeps the button alive.
    if (onToggle_) {
        // Inverted before the call, so the callback's argument and isToggled() agree. The changed
        // signal is not emitted; the caption refreshes by itself after a release.
        toggled_ = !toggled_;
        ToggleCallback toggle = onToggle_;
        toggle(toggled_);
    }
    if (onClick_) {
        ClickCallback click = onClick_;
        click();
    }
}

const wxBitmap& DockButton::currentBitmap(const wxWindow* window)
{
    // A toggled button without a toggled icon keeps showing its normal one.
    if (toggled_ && !toggledIcon_.isEmpty())
        return toggledIcon_.bitmapFor(window);
    return icon_.bitmapFor(window);
}

void DockButton::draw(wxDC& dc, const wxWindow* window, const wxColour& background)
{
    if (const std::optional<wxColour> fill =
            dockButtonFill(pressed_, hover_, background, iconColour_)) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(*fill));
        dc.DrawRectangle(rect_);
    }
    const wxBitmap& bitmap = currentBitmap(window);
    if (bitmap.IsOk())
        dc.DrawBitmap(bitmap, rect_.GetTopLeft(), true);
}

std::vector<korr::RCPtr<DockButton>>
dockButtonsOf(const std::vector<korr::RCPtr<korr::RCObject>>& records)
{
    std::vector<korr::RCPtr<DockButton>> buttons;
    for (const korr::RCPtr<korr::RCObject>& record : records) {
        // The cast gives null for another kind and for an empty record, so both are skipped; the
        // order of the rest is kept.
        if (auto* button = dynamic_cast<DockButton*>(record.get()))
            buttons.emplace_back(button);
    }
    return buttons;
}

} // namespace txcore
